// The multisampled drawable; see gl_multisample.h.
#include "common/gl_multisample.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <mutex>

// Keeps a multisampled framebuffer object, with one colour and one depth renderbuffer, beside a
// plain framebuffer and averages its samples into that one on request. The entry points must be
// looked up first, because making, resolving and deleting all call through the static pointers
// below. Making takes the size from the plain framebuffer and leaves drawing on the samples and
// reading on the plain one; resolving swaps these two bindings for one blit and restores them. The
// object names live in the caller's structure, so the pointers are shared but no buffer is.
static const GLenum depthFormats[] = {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT24};
static const int maxPendingErrors = 16;  // earlier GL errors cleared before a buffer is made

// The process's entry points, looked up by the first context, the same for
// every context; the lock keeps a second context on another thread from
// writing them while they are read.
static std::mutex entryPointLock;
static PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
static PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
static PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
static PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
static PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
static PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
static PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
static PFNGLGETRENDERBUFFERPARAMETERIVPROC getRenderbufferParameter = nullptr;
static PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
static PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
static PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

// Stores the result in proc even when it is null, so a pointer that was not found stays null and
// the message names the entry point.
template <typename Proc>
static bool look_up(GlFunctionLookup lookUp, const char* name, Proc& proc, char* message,
                    size_t size)
{
    proc = reinterpret_cast<Proc>(lookUp(name));
    if (proc == nullptr) {
        snprintf(message, size, "no %s in this OpenGL", name);
        return false;
    }
    return true;
}

bool look_up_multisample_functions(GlFunctionLookup lookUp, char* message, size_t size)
{
    std::lock_guard<std::mutex> hold(entryPointLock);
    if (blitFramebuffer != nullptr) {
        return true;  // all found, by an earlier context: the last one is looked up last
    }
    // The && chain stops at the first missing name, so message holds that one. blitFramebuffer is
    // then still null, and a later call starts again from the first name.
    return look_up(lookUp, "glGenFramebuffers", genFramebuffers, message, size) &&
           look_up(lookUp, "glDeleteFramebuffers", deleteFramebuffers, message, size) &&
           look_up(lookUp, "glBindFramebuffer", bindFramebuffer, message, size) &&
           look_up(lookUp, "glGenRenderbuffers", genRenderbuffers, message, size) &&
           look_up(lookUp, "glDeleteRenderbuffers", deleteRenderbuffers, message, size) &&
           look_up(lookUp, "glBindRenderbuffer", bindRenderbuffer, message, size) &&
           look_up(lookUp, "glRenderbufferStorageMultisample", renderbufferStorageMultisample,
                   message, size) &&
           look_up(lookUp, "glGetRenderbufferParameteriv", getRenderbufferParameter, message, size) &&
           look_up(lookUp, "glFramebufferRenderbuffer", framebufferRenderbuffer, message, size) &&
           look_up(lookUp, "glCheckFramebufferStatus", checkFramebufferStatus, message, size) &&
           look_up(lookUp, "glBlitFramebuffer", blitFramebuffer, message, size);
}

int max_framebuffer_samples()
{
    // Starts at 0 so that a query the driver rejects, which writes nothing, ends as 1.
    GLint samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    return samples > 1 ? samples : 1;
}

// Storage of samples for the bound renderbuffer; false on a GL error.
static bool store_samples(GLenum format, int samples, int width, int height)
{
    renderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    return glGetError() == GL_NO_ERROR;
}

// Works on the framebuffer bound at the time, whose colour must already be attached for the status
// check to pass. A format is given up when its storage fails or the framebuffer is incomplete with
// it; the next one then replaces the storage of the same renderbuffer.
static bool attach_depth(const MultisampleBuffer& ms, int samples)
{
    bindRenderbuffer(GL_RENDERBUFFER, ms.depth);
    for (GLenum format : depthFormats) {
        if (store_samples(format, samples, ms.width, ms.height)) {
            framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ms.depth);
            if (checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
                return true;
            }
        }
    }
    return false;
}

void delete_multisample_buffer(MultisampleBuffer& ms, const Framebuffer& plain)
{
    if (ms.object != 0) {
        // Plain is bound before the deletion, since deleting a bound framebuffer object would send
        // drawing and reading to the window's framebuffer 0.
        bindFramebuffer(GL_FRAMEBUFFER, plain.object);
        deleteFramebuffers(1, &ms.object);
        deleteRenderbuffers(1, &ms.colour);
        deleteRenderbuffers(1, &ms.depth);
    }
    // The zeroed object makes a second call do nothing.
    ms = MultisampleBuffer{0, 0, 0, 0, 0, 0};
}

bool make_multisample_buffer(MultisampleBuffer& ms, const Framebuffer& plain, int samples,
                             char* message, size_t size)
{
    // Reads ms.object, so ms must be zeroed or hold a live buffer on entry. This comes before the
    // sample check: even a refused count leaves no earlier buffer behind.
    delete_multisample_buffer(ms, plain);
    const int most = max_framebuffer_samples();
    if (samples < 2 || samples > most) {
        snprintf(message, size, "%d samples a pixel: this driver draws 2 to %d", samples, most);
        return false;
    }
    // An error left by earlier calls would be taken by store_samples for a failed allocation.
    // glGetError hands out one at a time, and the limit ends the loop even if errors keep coming.
    for (int i = 0; i < maxPendingErrors && glGetError() != GL_NO_ERROR; i++) {
    }
    ms.width = plain.width;
    ms.height = plain.height;
    genFramebuffers(1, &ms.object);
    genRenderbuffers(1, &ms.colour);
    genRenderbuffers(1, &ms.depth);
    bindFramebuffer(GL_FRAMEBUFFER, ms.object);
    bindRenderbuffer(GL_RENDERBUFFER, ms.colour);
    GLint given = 0;
    bool complete = store_samples(GL_RGB8, samples, ms.width, ms.height);
    if (complete) {
        getRenderbufferParameter(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &given);
        framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ms.colour);
        // Depth is asked for with the count colour was given, because a framebuffer whose
        // attachments differ in samples is incomplete. Asked for 2 and given 4, colour has 4, so
        // depth must be requested with 4.
        complete = glGetError() == GL_NO_ERROR && attach_depth(ms, given);
    }
    bindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!complete || given < samples) {
        snprintf(message, size, "a framebuffer of %d x %d pixels with %d samples is incomplete",
                 ms.width, ms.height, samples);
        delete_multisample_buffer(ms, plain);
        return false;
    }
    ms.samples = given;
    // The draw buffer is state of the bound framebuffer object, so it is set while ms is still
    // bound for drawing.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    bindFramebuffer(GL_DRAW_FRAMEBUFFER, ms.object);
    bindFramebuffer(GL_READ_FRAMEBUFFER, plain.object);
    return true;
}

// The blit needs equal rectangles when it reads from samples, so plain must still have the size it
// had when ms was made; after a change of size ms has to be made again. Depth is not copied.
void resolve_multisample_buffer(const MultisampleBuffer& ms, const Framebuffer& plain)
{
    bindFramebuffer(GL_READ_FRAMEBUFFER, ms.object);
    bindFramebuffer(GL_DRAW_FRAMEBUFFER, plain.object);
    blitFramebuffer(0, 0, ms.width, ms.height, 0, 0, plain.width, plain.height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
    bindFramebuffer(GL_DRAW_FRAMEBUFFER, ms.object);
    bindFramebuffer(GL_READ_FRAMEBUFFER, plain.object);
}
