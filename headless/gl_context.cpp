// EGL context without a window, and its framebuffer object; see gl_context.h.
#include "headless/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Opens an OpenGL context without a window through EGL, gives it a framebuffer object to draw into
// and reads the pixels back. open_gl_context tries the surfaceless platform, then the EGL devices,
// and looks up the entry points that the framebuffer and clip functions call through. It must
// therefore succeed before create_framebuffer, and that before read_framebuffer_rgb. The display,
// context, object names, size and clip origin are statics of the file, so one context and one
// framebuffer exist at a time. Failures come back as text in the caller's GlContextError.
static const int maxEglDevices = 16;    // devices asked of EGL_EXT_device_enumeration
static const int requestedMajor = 2;    // a compatibility context, so immediate mode works
static const int requestedMinor = 1;
static const int clipControlMajor = 4;  // glClipControl is core from OpenGL 4.5
static const int clipControlMinor = 5;
static const int fboMajor = 3;          // framebuffer objects are core from OpenGL 3.0
static const int maxPendingErrors = 16;  // earlier GL errors cleared before the framebuffer is made
// Tried in this order by attach_depth, which keeps the first that gives a complete framebuffer.
static const GLenum depthFormats[] = {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT24};

static EGLDisplay eglDisplay = EGL_NO_DISPLAY;
static EGLContext eglContext = EGL_NO_CONTEXT;
static const char* platformName = "";
// Mirrors the origin last given to glClipControl; read_framebuffer_rgb derives its row order from
// it.
static ClipOrigin clipOrigin = lowerLeftOrigin;
static int framebufferWidth = 0;
static int framebufferHeight = 0;
// 0 means no framebuffer, and delete_framebuffer then calls nothing through the pointers below,
// which may still be null.
static GLuint framebuffer = 0;
static GLuint colourBuffer = 0;
static GLuint depthBuffer = 0;

static PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
static PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
static PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
static PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
static PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
static PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
static PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
static PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
static PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
static PFNGLCLIPCONTROLPROC clipControl = nullptr;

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
    return "unknown EGL error";
}

// A message longer than the buffer is cut and still ends in a null.
static void set_message(GlContextError* error, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(error->message, sizeof error->message, format, args);
    va_end(args);
}

// Whether the blank-separated list holds name as a whole word.
static bool has_word(const char* list, const char* name)
{
    // The EGL and GL string queries return null on failure, which counts here as an empty list.
    if (list == nullptr) {
        return false;
    }
    size_t length = strlen(name);
    // A hit inside a longer name must not end the search: for "GL_ARB_clip" in
    // "GL_ARB_clip_control GL_ARB_clip" the first hit is followed by '_' and refused, the second
    // is accepted.
    for (const char* p = strstr(list, name); p != nullptr; p = strstr(p + 1, name)) {
        bool starts = p == list || p[-1] == ' ';
        bool ends = p[length] == '\0' || p[length] == ' ';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

// The reason an EGL call failed: its name and the error code's.
static void egl_failure(GlContextError* error, const char* call)
{
    // eglGetError reports on the latest EGL call only, so this has to run before any clean-up
    // call.
    set_message(error, "%s failed (%s)", call, egl_error_name(eglGetError()));
}

static void end_display()
{
    if (eglDisplay != EGL_NO_DISPLAY) {
        eglTerminate(eglDisplay);
    }
    eglDisplay = EGL_NO_DISPLAY;
}

// On an initialised eglDisplay: a compatibility context with no config,
// made current with no surface. Ends the display on failure.
static bool make_context_current(GlContextError* error)
{
    const char* extensions = eglQueryString(eglDisplay, EGL_EXTENSIONS);
    // The first lets a context be created without an EGLConfig, the second lets it be current
    // without a surface.
    const char* needed[] = {"EGL_KHR_no_config_context", "EGL_KHR_surfaceless_context"};
    for (const char* name : needed) {
        if (!has_word(extensions, name)) {
            set_message(error, "no %s", name);
            end_display();
            return false;
        }
    }
    // EGL's default API is OpenGL ES, so without this eglCreateContext would not make a desktop
    // OpenGL context.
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
        egl_failure(error, "eglMakeCurrent");
        eglDestroyContext(eglDisplay, eglContext);
        // Cleared so that a later attempt, or close_gl_context, does not take the destroyed
        // context for a live one.
        eglContext = EGL_NO_CONTEXT;
        end_display();
        return false;
    }
    return true;
}

// Initialises display and makes a context current on it.
static bool use_display(EGLDisplay display, GlContextError* error)
{
    // The caller passes eglGetPlatformDisplay's result straight in, so the error code read here is
    // still that call's.
    if (display == EGL_NO_DISPLAY) {
        egl_failure(error, "eglGetPlatformDisplay");
        return false;
    }
    eglDisplay = display;
    if (!eglInitialize(eglDisplay, nullptr, nullptr)) {
        egl_failure(error, "eglInitialize");
        // The display was never initialised, so it is just forgotten, not terminated through
        // end_display.
        eglDisplay = EGL_NO_DISPLAY;
        return false;
    }
    return make_context_current(error);
}

static bool open_surfaceless(const char* clientExtensions, GlContextError* error)
{
    if (!has_word(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        set_message(error, "no EGL_MESA_platform_surfaceless");
        return false;
    }
    return use_display(eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr),
                       error);
}

// Each device in turn; the first that gives a current context wins.
static bool open_device(const char* clientExtensions, GlContextError* error)
{
    if (!has_word(clientExtensions, "EGL_EXT_platform_device")) {
        set_message(error, "no EGL_EXT_platform_device");
        return false;
    }
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (queryDevices == nullptr) {
        set_message(error, "no eglQueryDevicesEXT");
        return false;
    }
    // EGL writes at most maxEglDevices entries and returns the number written, so the loop below
    // stays inside the array.
    EGLDeviceEXT devices[maxEglDevices];
    EGLint deviceCount = 0;
    if (!queryDevices(maxEglDevices, devices, &deviceCount)) {
        egl_failure(error, "eglQueryDevicesEXT");
        return false;
    }
    if (deviceCount == 0) {
        set_message(error, "no EGL device");
        return false;
    }
    for (int i = 0; i < deviceCount; i++) {
        // A failed use_display leaves neither display nor context behind, so the next device
        // starts afresh.
        GlContextError attempt;
        if (use_display(eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr), &attempt)) {
            return true;
        }
        // Overwritten at each failure, so the last device's reason remains, as in "2 devices, the
        // last: eglInitialize failed (EGL_NOT_INITIALIZED)".
        set_message(error, "%d device%s, the last: %s", deviceCount, deviceCount == 1 ? "" : "s",
                    attempt.message);
    }
    return false;
}

// Major and minor version of the current context, from GL_VERSION.
static void gl_version(int* major, int* minor)
{
    *major = 0;
    *minor = 0;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // "4.6 (Compatibility Profile)" gives 4 and 6, the rest being ignored. Text that does not
    // start with two numbers gives 0.0, which leaves the extension list to decide in
    // look_up_entry_points.
    if (version == nullptr || sscanf(version, "%d.%d", major, minor) != 2) {
        *major = 0;
        *minor = 0;
    }
}

static bool at_least(int major, int minor, int wantMajor, int wantMinor)
{
    // The minor version counts only when the majors are equal: for 4.5 wanted, 4.6 and 5.0 pass,
    // 4.4 and 3.9 do not.
    return major > wantMajor || (major == wantMajor && minor >= wantMinor);
}

// Points proc at the entry point name. eglGetProcAddress gives a pointer for
// any gl* name, so the caller checks the version or extension first.
template <typename Proc>
static bool look_up(const char* name, Proc& proc, GlContextError* error)
{
    proc = reinterpret_cast<Proc>(eglGetProcAddress(name));
    if (proc == nullptr) {
        set_message(error, "no %s in this OpenGL", name);
        return false;
    }
    return true;
}

static bool look_up_entry_points(GlContextError* error)
{
    int major = 0;
    int minor = 0;
    gl_version(&major, &minor);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The ARB extension uses the same unsuffixed names as OpenGL 3.0, so the same look-ups serve
    // both cases.
    if (!at_least(major, minor, fboMajor, 0) && !has_word(extensions, "GL_ARB_framebuffer_object")) {
        set_message(error, "no glGenFramebuffers: OpenGL %d.%d has no framebuffer objects", major, minor);
        return false;
    }
    if (!at_least(major, minor, clipControlMajor, clipControlMinor) &&
        !has_word(extensions, "GL_ARB_clip_control")) {
        set_message(error, "no glClipControl: OpenGL %d.%d has no GL_ARB_clip_control", major, minor);
        return false;
    }
    // Stops at the first name not found, which is the one left in error.
    return look_up("glGenFramebuffers", genFramebuffers, error) &&
           look_up("glDeleteFramebuffers", deleteFramebuffers, error) &&
           look_up("glBindFramebuffer", bindFramebuffer, error) &&
           look_up("glGenRenderbuffers", genRenderbuffers, error) &&
           look_up("glDeleteRenderbuffers", deleteRenderbuffers, error) &&
           look_up("glBindRenderbuffer", bindRenderbuffer, error) &&
           look_up("glRenderbufferStorage", renderbufferStorage, error) &&
           look_up("glFramebufferRenderbuffer", framebufferRenderbuffer, error) &&
           look_up("glCheckFramebufferStatus", checkFramebufferStatus, error) &&
           look_up("glClipControl", clipControl, error);
}

bool open_gl_context(EglPlatformChoice choice, GlContextError* error)
{
    // Opening again replaces the earlier context, and its framebuffer goes with it.
    close_gl_context();
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // This text stays in the final message for a platform that choice rules out.
    GlContextError surfaceless = {"not tried"};
    GlContextError device = {"not tried"};
    // A choice that names neither platform tries surfaceless first and falls back to the devices.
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
    if (!look_up_entry_points(&lookUp)) {
        // The message is built before close_gl_context, which empties platformName.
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

int max_framebuffer_size()
{
    GLint renderbufferSize = 0;
    GLint viewportDims[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportDims);
    // The smallest of the three limits holds for both sides: a renderbuffer limit of 16384 with
    // viewport limits of 16384 and 8192 gives 8192.
    int size = renderbufferSize;
    size = viewportDims[0] < size ? viewportDims[0] : size;
    size = viewportDims[1] < size ? viewportDims[1] : size;
    return size;
}

static void delete_framebuffer()
{
    // The three objects are generated together, so one test covers them all. The context must
    // still be current here.
    if (framebuffer != 0) {
        bindFramebuffer(GL_FRAMEBUFFER, 0);
        deleteFramebuffers(1, &framebuffer);
        deleteRenderbuffers(1, &colourBuffer);
        deleteRenderbuffers(1, &depthBuffer);
    }
    framebuffer = 0;
    colourBuffer = 0;
    depthBuffer = 0;
    framebufferWidth = 0;
    framebufferHeight = 0;
}

// Gives the bound framebuffer a depth attachment, 32 bits where it can.
static bool attach_depth(int width, int height)
{
    for (GLenum format : depthFormats) {
        bindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        renderbufferStorage(GL_RENDERBUFFER, format, width, height);
        framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        // glGetError also clears the error of a refused format, so the next one is judged on its
        // own.
        if (glGetError() == GL_NO_ERROR && checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            return true;
        }
    }
    return false;
}

bool create_framebuffer(int width, int height, GlContextError* error)
{
    // The old framebuffer goes first, so after any failure below there is none and the recorded
    // size is 0 x 0.
    delete_framebuffer();
    int limit = max_framebuffer_size();
    if (width < 1 || height < 1 || width > limit || height > limit) {
        set_message(error, "a framebuffer of %d x %d pixels: each side must be 1 to %d", width, height,
                    limit);
        return false;
    }
    // Clears errors left by earlier drawing, which the check below would blame on this
    // framebuffer. The bound ends the loop even if glGetError keeps returning an error.
    for (int i = 0; i < maxPendingErrors && glGetError() != GL_NO_ERROR; i++) {
    }
    genFramebuffers(1, &framebuffer);
    genRenderbuffers(1, &colourBuffer);
    genRenderbuffers(1, &depthBuffer);
    bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    bindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
    renderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
    framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    GLenum status = checkFramebufferStatus(GL_FRAMEBUFFER);
    // Colour errors are tested before attach_depth runs, since its own glGetError would consume
    // them.
    if (glGetError() != GL_NO_ERROR || status != GL_FRAMEBUFFER_COMPLETE || !attach_depth(width, height)) {
        // The status is queried before delete_framebuffer, which binds framebuffer 0 in place of
        // the failed one.
        set_message(error, "a framebuffer of %d x %d pixels is incomplete (status 0x%x)", width, height,
                    checkFramebufferStatus(GL_FRAMEBUFFER));
        delete_framebuffer();
        return false;
    }
    bindRenderbuffer(GL_RENDERBUFFER, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Made current without a surface, the context had no window size to take a viewport from.
    glViewport(0, 0, width, height);
    framebufferWidth = width;
    framebufferHeight = height;
    // Each new framebuffer starts with the lower left origin, whatever was set for the one before.
    set_clip_origin(lowerLeftOrigin);
    return true;
}

void set_clip_origin(ClipOrigin origin)
{
    clipOrigin = origin;
    // GL_NEGATIVE_ONE_TO_ONE is OpenGL's default depth range, so only the origin changes.
    clipControl(origin == upperLeftOrigin ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
}

RowOrder read_framebuffer_rgb(unsigned char* pixels)
{
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // Rows are packed without padding: at width 5 a row takes 15 bytes, where an alignment of 4
    // would make it 16. The buffer must hold width x height x 3 bytes, and the caller's alignment
    // is put back afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, framebufferWidth, framebufferHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    // glReadPixels starts at window row 0, which holds the picture's top row when the clip origin
    // is upper left.
    return clipOrigin == upperLeftOrigin ? topRowFirst : bottomRowFirst;
}

void close_gl_context()
{
    // The order matters: deleting GL objects needs the context current, and a context still
    // current would only be marked for destruction. The display is ended last.
    if (eglContext != EGL_NO_CONTEXT) {
        delete_framebuffer();
        eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(eglDisplay, eglContext);
    }
    eglContext = EGL_NO_CONTEXT;
    end_display();
    // Drops EGL's per-thread state, the bound API included, which make_context_current binds anew.
    eglReleaseThread();
    platformName = "";
    clipOrigin = lowerLeftOrigin;
}
