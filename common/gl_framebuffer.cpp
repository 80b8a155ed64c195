// The offscreen drawable; see gl_framebuffer.h.
#include "common/gl_framebuffer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

// Draws into an offscreen framebuffer object and copies the result to the window. The entry points
// are shared by the whole process, so look_up_framebuffer_functions must succeed before anything
// is made, bound or shown; make_framebuffer then builds the colour and depth storage and leaves
// the new framebuffer bound, with its viewport and clip origin set. The bindings and the clip
// origin are state of the current context, which these functions change without saving what was
// there.
static const int clipControlMajor = 4;  // glClipControl is core from OpenGL 4.5
static const int clipControlMinor = 5;
static const int fboMajor = 3;          // framebuffer objects are core from OpenGL 3.0
static const int maxPendingErrors = 16;  // earlier GL errors cleared before a framebuffer is made
// Tried in this order by attach_depth, so the deeper format must stay first.
static const GLenum depthFormats[] = {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT24};

// The process's entry points: looked up when the first context opens, the
// same for every context. The lock keeps a second context opening on
// another thread from writing them while they are in use; once all are
// found they never change.
static std::mutex entryPointLock;
static PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
static PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
static PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
static PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
static PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
static PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
static PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
static PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
static PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
static PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
static PFNGLCLIPCONTROLPROC clipControl = nullptr;

static bool fail(char* message, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Cuts the message to size bytes, terminator included, and returns false so that a failing caller
// can return the call itself.
static bool fail(char* message, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(message, size, format, args);
    va_end(args);
    return false;
}

// Matches whole names in a list separated by spaces: GL_ARB_clip_control is not found inside a
// longer name that begins with it, and the search goes on from the next byte. A null list, which
// glGetString gives for GL_EXTENSIONS in a core profile, counts as having no extensions.
bool has_extension(const char* list, const char* name)
{
    if (list == nullptr) {
        return false;
    }
    const size_t length = strlen(name);
    for (const char* p = strstr(list, name); p != nullptr; p = strstr(p + 1, name)) {
        const bool starts = p == list || p[-1] == ' ';
        const bool ends = p[length] == '\0' || p[length] == ' ';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

// Major and minor version of the current context, from GL_VERSION.
static void gl_version(int* major, int* minor)
{
    *major = 0;
    *minor = 0;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Text after the two numbers is ignored, so "4.6.0" gives 4 and 6. A string that does not
    // start with them leaves 0.0, which passes no version test, and the extension list alone
    // decides.
    if (version == nullptr || sscanf(version, "%d.%d", major, minor) != 2) {
        *major = 0;
        *minor = 0;
    }
}

static bool at_least(int major, int minor, int wantMajor, int wantMinor)
{
    // The minor version counts only when the majors are equal: 5.0 satisfies 4.5, while 3.3 does
    // not.
    return major > wantMajor || (major == wantMajor && minor >= wantMinor);
}

// Points proc at the entry point name. The window systems give a pointer
// for any gl* name, so the caller checks the version or extension first.
template <typename Proc>
static bool look_up(GlFunctionLookup lookUp, const char* name, Proc& proc, char* message,
                    size_t size)
{
    proc = reinterpret_cast<Proc>(lookUp(name));
    if (proc == nullptr) {
        return fail(message, size, "no %s in this OpenGL", name);
    }
    return true;
}

bool look_up_framebuffer_functions(GlFunctionLookup lookUp, char* message, size_t size)
{
    int major = 0;
    int minor = 0;
    gl_version(&major, &minor);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!at_least(major, minor, fboMajor, 0) && !has_extension(extensions, "GL_ARB_framebuffer_object")) {
        return fail(message, size, "no glGenFramebuffers: OpenGL %d.%d has no framebuffer objects",
                    major, minor);
    }
    // Checked before the lookup because a non-null pointer alone does not prove that the context
    // supports the function.
    if (!at_least(major, minor, clipControlMajor, clipControlMinor) &&
        !has_extension(extensions, "GL_ARB_clip_control")) {
        return fail(message, size, "no glClipControl: OpenGL %d.%d has no GL_ARB_clip_control",
                    major, minor);
    }
    std::lock_guard<std::mutex> hold(entryPointLock);
    if (clipControl != nullptr) {
        return true;  // all found, by an earlier context: the last one is looked up last
    }
    // The chain stops at the first missing function, which leaves clipControl null, so a later
    // call looks everything up again. glClipControl has to stay last for the early return above to
    // hold.
    return look_up(lookUp, "glGenFramebuffers", genFramebuffers, message, size) &&
           look_up(lookUp, "glDeleteFramebuffers", deleteFramebuffers, message, size) &&
           look_up(lookUp, "glBindFramebuffer", bindFramebuffer, message, size) &&
           look_up(lookUp, "glGenRenderbuffers", genRenderbuffers, message, size) &&
           look_up(lookUp, "glDeleteRenderbuffers", deleteRenderbuffers, message, size) &&
           look_up(lookUp, "glBindRenderbuffer", bindRenderbuffer, message, size) &&
           look_up(lookUp, "glRenderbufferStorage", renderbufferStorage, message, size) &&
           look_up(lookUp, "glFramebufferRenderbuffer", framebufferRenderbuffer, message, size) &&
           look_up(lookUp, "glCheckFramebufferStatus", checkFramebufferStatus, message, size) &&
           look_up(lookUp, "glBlitFramebuffer", blitFramebuffer, message, size) &&
           look_up(lookUp, "glClipControl", clipControl, message, size);
}

// The largest side that both the storage and the viewport allow: limits of 16384 for renderbuffers
// and 16384 x 8192 for the viewport give 8192. The zeros set beforehand remain if the queries
// fail, and make_framebuffer then refuses every size.
int max_framebuffer_size()
{
    GLint renderbufferSize = 0;
    GLint viewportDims[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportDims);
    int size = renderbufferSize;
    size = viewportDims[0] < size ? viewportDims[0] : size;
    size = viewportDims[1] < size ? viewportDims[1] : size;
    return size;
}

void delete_framebuffer(Framebuffer& fb)
{
    // A zero object means nothing was made, so no entry point is called and this works even before
    // the lookup. Otherwise the window's framebuffer is bound first, and the names are zeroed
    // afterwards so that a second call does nothing.
    if (fb.object != 0) {
        bindFramebuffer(GL_FRAMEBUFFER, 0);
        deleteFramebuffers(1, &fb.object);
        deleteRenderbuffers(1, &fb.colour);
        deleteRenderbuffers(1, &fb.depth);
    }
    fb = Framebuffer{0, 0, 0, 0, 0};
}

// Gives the bound framebuffer a depth attachment, 32 bits where it can.
static bool attach_depth(const Framebuffer& fb, int width, int height)
{
    for (GLenum format : depthFormats) {
        bindRenderbuffer(GL_RENDERBUFFER, fb.depth);
        renderbufferStorage(GL_RENDERBUFFER, format, width, height);
        framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fb.depth);
        // Reading the error also clears it, so a refused 32-bit format does not count against the
        // 24-bit attempt that follows on the same renderbuffer.
        if (glGetError() == GL_NO_ERROR &&
            checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            return true;
        }
    }
    return false;
}

// fb must be zeroed or hold an earlier framebuffer of the current context, because whatever it
// holds is deleted first, even when the new size is then refused.
bool make_framebuffer(Framebuffer& fb, int width, int height, char* message, size_t size)
{
    delete_framebuffer(fb);
    const int limit = max_framebuffer_size();
    if (width < 1 || height < 1 || width > limit || height > limit) {
        return fail(message, size, "a framebuffer of %d x %d pixels: each side must be 1 to %d",
                    width, height, limit);
    }
    // Errors left by earlier calls would otherwise be taken for failures of the calls below. The
    // count is bounded so that a context which keeps reporting errors cannot hold the loop
    // forever.
    for (int i = 0; i < maxPendingErrors && glGetError() != GL_NO_ERROR; i++) {
    }
    genFramebuffers(1, &fb.object);
    genRenderbuffers(1, &fb.colour);
    genRenderbuffers(1, &fb.depth);
    bindFramebuffer(GL_FRAMEBUFFER, fb.object);
    bindRenderbuffer(GL_RENDERBUFFER, fb.colour);
    renderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
    framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fb.colour);
    const GLenum status = checkFramebufferStatus(GL_FRAMEBUFFER);
    // Depth is attached only once the colour attachment is complete by itself.
    if (glGetError() != GL_NO_ERROR || status != GL_FRAMEBUFFER_COMPLETE ||
        !attach_depth(fb, width, height)) {
        // The status is asked for again here, while the framebuffer is still bound, so it also
        // reflects a failed depth attachment; deleting first would report on the window instead.
        fail(message, size, "a framebuffer of %d x %d pixels is incomplete (status 0x%x)", width,
             height, checkFramebufferStatus(GL_FRAMEBUFFER));
        delete_framebuffer(fb);
        return false;
    }
    bindRenderbuffer(GL_RENDERBUFFER, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, width, height);
    fb.width = width;
    fb.height = height;
    set_clip_origin(lowerLeftOrigin);
    return true;
}

void bind_framebuffer(const Framebuffer& fb)
{
    // Only the binding changes: the viewport and clip origin stay as they were, so a caller
    // switching between targets of different sizes sets them itself.
    bindFramebuffer(GL_FRAMEBUFFER, fb.object);
}

void bind_window_framebuffer()
{
    bindFramebuffer(GL_FRAMEBUFFER, 0);
}

void set_clip_origin(ClipOrigin origin)
{
    // The depth range stays at -1 to 1 for both origins, so switching flips only the vertical
    // direction.
    clipControl(origin == upperLeftOrigin ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
}

void set_lower_left_origin()
{
    set_clip_origin(lowerLeftOrigin);
}

void set_upper_left_origin()
{
    set_clip_origin(upperLeftOrigin);
}

// Memory row 0 holds the picture's top row: it goes to the window's row
// height - 1, from the bottom.
void show_framebuffer(const Framebuffer& fb, int x, int y, int width, int height)
{
    // At equal size each pixel is copied unchanged; at another size linear filtering blends
    // neighbours.
    const bool sameSize = width == fb.width && height == fb.height;
    bindFramebuffer(GL_READ_FRAMEBUFFER, fb.object);
    bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The destination's vertical bounds are given from high to low, which makes the blit mirror
    // the rows.
    blitFramebuffer(0, 0, fb.width, fb.height, x, y + height, x + width, y, GL_COLOR_BUFFER_BIT,
                    sameSize ? GL_NEAREST : GL_LINEAR);
    // Binds both the read and the draw target back to fb, so later drawing goes offscreen again,
    // whichever framebuffer was bound before.
    bindFramebuffer(GL_FRAMEBUFFER, fb.object);
}
