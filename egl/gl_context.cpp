// EGL context without a window, and its framebuffer object; see gl_context.h.
#include "egl/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/gl_multisample.h"

// Also the size of the array the query fills; devices beyond the sixteenth are not tried.
static const int maxEglDevices = 16;    // devices asked of EGL_EXT_device_enumeration
static const int requestedMajor = 2;    // a compatibility context, so immediate mode works
static const int requestedMinor = 1;

// The calling thread's context and framebuffer.
static thread_local EGLDisplay eglDisplay = EGL_NO_DISPLAY;
// EGL_NO_CONTEXT doubles as the sign that this thread has nothing to delete, which
// close_gl_context relies on.
static thread_local EGLContext eglContext = EGL_NO_CONTEXT;
static thread_local const char* platformName = "";
static thread_local Framebuffer framebuffer = {0, 0, 0, 0, 0};
static thread_local MultisampleBuffer multisampled = {0, 0, 0, 0, 0, 0};

// EGL gives every thread the same display for a platform: it is initialised
// by the first context opened on it and ended with the last one closed.
static std::mutex displayMutex;
// Meaningful only while displayUsers is above 0; both are read and changed under displayMutex.
static EGLDisplay sharedDisplay = EGL_NO_DISPLAY;
static int displayUsers = 0;

// EGL error codes and their names, for messages.
struct EglErrorName {
    EGLint code;
    const char* name;
};
static const EglErrorName eglErrorNames[] = {
    {EGL_NOT_INITIALIZED, "EGL_NOT_INITIALIZED"}, {EGL_BAD_ACCESS, "EGL_BAD_ACCESS"},
    {EGL_BAD_ALLOC, "EGL_BAD_ALLOC"},             {EGL_BAD_ATTRIBUTE, "EGL_BAD_ATTRIBUTE"},
    {EGL_BAD_CONFIG, "EGL_BAD_CONFIG"},           {EGL_BAD_CONTEXT, "EGL_BAD_CONTEXT"},
    {EGL_BAD_CURRENT_SURFACE, "EGL_BAD_CURRENT_SURFACE"},
    {EGL_BAD_DISPLAY, "EGL_BAD_DISPLAY"},         {EGL_BAD_MATCH, "EGL_BAD_MATCH"},
    {EGL_BAD_NATIVE_PIXMAP, "EGL_BAD_NATIVE_PIXMAP"},
    {EGL_BAD_NATIVE_WINDOW, "EGL_BAD_NATIVE_WINDOW"},
    {EGL_BAD_PARAMETER, "EGL_BAD_PARAMETER"},     {EGL_BAD_SURFACE, "EGL_BAD_SURFACE"},
    {EGL_CONTEXT_LOST, "EGL_CONTEXT_LOST"},
};

static const char* egl_error_name(EGLint code)
{
    for (const EglErrorName& entry : eglErrorNames) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    // Reached for any code outside the table, EGL_SUCCESS included.
    return "unknown EGL error";
}

static void set_message(GlContextError* error, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(error->message, sizeof error->message, format, args);
    va_end(args);
}

// The reason an EGL call failed: its name and the error code's.
static void egl_failure(GlContextError* error, const char* call)
{
    // eglGetError reports on the thread's latest EGL call and then resets, so this has to run
    // before any clean-up that calls EGL again.
    set_message(error, "%s failed (%s)", call, egl_error_name(eglGetError()));
}

// Gives back the calling thread's share of the display. A thread holds a share exactly while its
// eglDisplay is set, so calling this twice does not count down twice.
static void end_display()
{
    if (eglDisplay != EGL_NO_DISPLAY) {
        std::lock_guard<std::mutex> lock(displayMutex);
        // With three threads open the count goes 3, 2, 1 and only the last close terminates; doing
        // so earlier would end the display under the other threads' contexts.
        if (--displayUsers == 0) {
            eglTerminate(sharedDisplay);
            sharedDisplay = EGL_NO_DISPLAY;
        }
    }
    eglDisplay = EGL_NO_DISPLAY;
}

// Initialises display for the calling thread, or counts one more user of
// it when another thread has.
static bool initialise_display(EGLDisplay display)
{
    std::lock_guard<std::mutex> lock(displayMutex);
    // A further user of the same display only raises the count; each such share is given back by
    // end_display.
    if (displayUsers > 0 && sharedDisplay == display) {
        displayUsers++;
        return true;
    }
    // One display is shared at a time: while it has users, a different one is refused without
    // being initialised.
    if (displayUsers > 0 || !eglInitialize(display, nullptr, nullptr)) {
        return false;
    }
    sharedDisplay = display;
    displayUsers = 1;
    return true;
}

// On an initialised eglDisplay: a compatibility context with no config,
// made current with no surface. Ends the display on failure.
static bool make_context_current(GlContextError* error)
{
    const char* extensions = eglQueryString(eglDisplay, EGL_EXTENSIONS);
    const char* needed[] = {"EGL_KHR_no_config_context", "EGL_KHR_surfaceless_context"};
    for (const char* name : needed) {
        // Checked before the context is made, because creating it without a config and making it
        // current without a surface each depend on one of these extensions.
        if (!has_extension(extensions, name)) {
            set_message(error, "no %s", name);
            end_display();
            return false;
        }
    }
    // The bound API is state of the calling thread and decides what eglCreateContext makes;
    // without this call it would be OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        egl_failure(error, "eglBindAPI(EGL_OPENGL_API)");
        end_display();
        return false;
    }
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION, requestedMajor,
        EGL_CONTEXT_MINOR_VERSION, requestedMinor,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
        EGL_NONE,
    };
    eglContext = eglCreateContext(eglDisplay, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (eglContext == EGL_NO_CONTEXT) {
        egl_failure(error, "eglCreateContext");
        end_display();
        return false;
    }
    if (!eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext)) {
        // The reason is recorded first, since eglDestroyContext would replace the error code. The
        // handle is then reset, so that a later close does not destroy the context again.
        egl_failure(error, "eglMakeCurrent");
        eglDestroyContext(eglDisplay, eglContext);
        eglContext = EGL_NO_CONTEXT;
        end_display();
        return false;
    }
    return true;
}

// Initialises display and makes a context current on it.
static bool use_display(EGLDisplay display, GlContextError* error)
{
    if (display == EGL_NO_DISPLAY) {
        egl_failure(error, "eglGetPlatformDisplay");
        return false;
    }
    if (!initialise_display(display)) {
        egl_failure(error, "eglInitialize");
        return false;
    }
    // Set only once initialise_display has counted this thread, so that end_display never gives
    // back a share that was not taken.
    eglDisplay = display;
    return make_context_current(error);
}

static bool open_surfaceless(const char* clientExtensions, GlContextError* error)
{
    // Tells apart a platform that is not offered from one that fails to open, and so gives a
    // clearer reason.
    if (!has_extension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        set_message(error, "no EGL_MESA_platform_surfaceless");
        return false;
    }
    return use_display(eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr),
                       error);
}

// Each device in turn; the first that gives a current context wins.
static bool open_device(const char* clientExtensions, GlContextError* error)
{
    if (!has_extension(clientExtensions, "EGL_EXT_platform_device")) {
        set_message(error, "no EGL_EXT_platform_device");
        return false;
    }
    // An extension's function is fetched at run time, as the EGL library need not export it for
    // linking.
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (queryDevices == nullptr) {
        set_message(error, "no eglQueryDevicesEXT");
        return false;
    }
    EGLDeviceEXT devices[maxEglDevices];
    EGLint deviceCount = 0;
    // Writes at most maxEglDevices handles and sets deviceCount to the number written, so the loop
    // below stays inside the array.
    if (!queryDevices(maxEglDevices, devices, &deviceCount)) {
        egl_failure(error, "eglQueryDevicesEXT");
        return false;
    }
    if (deviceCount == 0) {
        set_message(error, "no EGL device");
        return false;
    }
    for (int i = 0; i < deviceCount; i++) {
        GlContextError attempt;
        // A failed attempt leaves no share of the display behind, which lets the next device be
        // initialised in the same slot.
        if (use_display(eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr), &attempt)) {
            return true;
        }
        // Overwritten by each failure, so the caller sees the last one, such as "2 devices, the
        // last: eglCreateContext failed (EGL_BAD_MATCH)".
        set_message(error, "%d device%s, the last: %s", deviceCount, deviceCount == 1 ? "" : "s",
                    attempt.message);
    }
    return false;
}

static GlFunction egl_lookup(const char* name)
{
    // Adapts eglGetProcAddress to the function type that the shared framebuffer and multisampling
    // look-ups take.
    return reinterpret_cast<GlFunction>(eglGetProcAddress(name));
}

// Tries the surfaceless platform and then the devices, unless choice rules one of them out, and
// leaves the thread with a current context and its framebuffer functions looked up. The
// framebuffer itself is made separately, by create_framebuffer.
bool open_gl_context(EglPlatformChoice choice, GlContextError* error)
{
    // Whatever the thread had open goes first, so that opening again does not leave a context or a
    // display share behind.
    close_gl_context();
    // Asked without a display, this gives the client extensions, which say what platforms can be
    // opened.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // The text stays for a platform that choice excludes, and so shows up in the combined message
    // below.
    GlContextError surfaceless = {"not tried"};
    GlContextError device = {"not tried"};
    // The device branch is reached both when surfaceless was excluded and when it was tried and
    // failed.
    if (choice != deviceEglPlatform && open_surfaceless(clientExtensions, &surfaceless)) {
        platformName = "surfaceless";
    } else if (choice != surfacelessEglPlatform && open_device(clientExtensions, &device)) {
        platformName = "device";
    } else {
        set_message(error, "no headless OpenGL: surfaceless EGL: %s; EGL devices: %s", surfaceless.message,
                    device.message);
        return false;
    }
    GlContextError lookUp;
    if (!look_up_framebuffer_functions(egl_lookup, lookUp.message, sizeof lookUp.message)) {
        // Written before the close, which resets platformName to an empty string.
        set_message(error, "headless OpenGL on the %s EGL platform: %s", platformName, lookUp.message);
        close_gl_context();
        return false;
    }
    return true;
}

const char* gl_context_platform()
{
    return platformName;
}

bool create_framebuffer(int width, int height, GlContextError* error)
{
    // The multisample buffer belongs to the framebuffer about to be replaced, so it is dropped
    // first. A caller that wants multisampling has to ask for it again after this call.
    delete_multisample_buffer(multisampled, framebuffer);
    return make_framebuffer(framebuffer, width, height, error->message, sizeof error->message);
}

int max_samples()
{
    return max_framebuffer_samples();
}

bool use_multisampling(int samples, GlContextError* error)
{
    // One sample or fewer means plain drawing, which needs none of the multisampling functions, so
    // they are not looked up.
    if (samples <= 1) {
        delete_multisample_buffer(multisampled, framebuffer);
        return true;
    }
    // The order matters: the buffer is made with the functions found by the look-up, and && skips
    // it when they are missing.
    return look_up_multisample_functions(egl_lookup, error->message, sizeof error->message) &&
           make_multisample_buffer(multisampled, framebuffer, samples, error->message,
                                   sizeof error->message);
}

int framebuffer_samples()
{
    // Without a multisample buffer the framebuffer counts as having one sample a pixel.
    return multisampled.object != 0 ? multisampled.samples : 1;
}

void resolve_multisampling()
{
    if (multisampled.object != 0) {
        resolve_multisample_buffer(multisampled, framebuffer);
    }
}

// Resolves the samples if there are any, then reads the whole framebuffer, tightly packed. pixels
// must hold width x height x 3 bytes. The result tells the caller which row came first, as the
// rows are not reordered here.
RowOrder read_framebuffer_rgb(unsigned char* pixels)
{
    resolve_multisampling();
    // Preset to OpenGL's default: where the context does not know GL_CLIP_ORIGIN, the query fails
    // and leaves the value alone.
    GLint origin = GL_LOWER_LEFT;
    glGetIntegerv(GL_CLIP_ORIGIN, &origin);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // Rows without padding: at width 5 a row is 15 bytes, which the default alignment of 4 would
    // stretch to 16 and so write past a packed buffer. The previous alignment is put back after
    // the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, framebuffer.width, framebuffer.height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    // With an upper-left clip origin the picture is drawn flipped in the framebuffer, so the first
    // row read is its top one.
    return origin == GL_UPPER_LEFT ? topRowFirst : bottomRowFirst;
}

void close_gl_context()
{
    // The GL objects go while the context is still current, since deleting them needs it. The
    // context is then released before it is destroyed, because EGL puts off destroying one that is
    // current.
    if (eglContext != EGL_NO_CONTEXT) {
        delete_multisample_buffer(multisampled, framebuffer);
        delete_framebuffer(framebuffer);
        eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(eglDisplay, eglContext);
    }
    eglContext = EGL_NO_CONTEXT;
    // Follows the context's destruction, which needs a live display; this may be the call that
    // terminates it.
    end_display();
    // Drops the thread's remaining EGL state, the bound API included, which make_context_current
    // binds anew at the next open.
    eglReleaseThread();
    platformName = "";
}
