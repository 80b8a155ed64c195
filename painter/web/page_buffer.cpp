// The page's drawables; see page_buffer.h.
#define GL_GLEXT_PROTOTYPES
#include "painter/web/page_buffer.h"

#include <GL/gl.h>

#include "painter/session/session.h"  // begin_overlay, end_overlay
#include "painter/web/canvas_transfer.h"

// Renders to a texture and shows it by drawing that texture over framebuffer 0, with the buffer's
// GL names and size carried in the caller's PageBuffer. Binding and showing end with the given
// buffer bound, so later painting lands in it. Deleting a made buffer ends with framebuffer 0
// bound, so a caller that goes on painting must bind another buffer first.
bool make_page_buffer(PageBuffer& buffer, int width, int height)
{
    // The old names are overwritten, not deleted, so the caller passes an empty buffer.
    buffer = noPageBuffer;
    glGenTextures(1, &buffer.colour);
    glBindTexture(GL_TEXTURE_2D, buffer.colour);
    // WebGL samples a texture of any size only without mipmaps and clamped.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Left bound, the texture could be sampled while it is also the draw target, a feedback loop
    // WebGL refuses.
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &buffer.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_STENCIL, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &buffer.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, buffer.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, buffer.colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              buffer.depth);
    buffer.width = width;
    buffer.height = height;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        delete_page_buffer(buffer);
        return false;
    }
    return true;
}

void delete_page_buffer(PageBuffer& buffer)
{
    // An empty buffer makes no GL call, so the current binding stays; in a partly made one, the
    // delete calls ignore names of 0.
    if (buffer.framebuffer != 0 || buffer.colour != 0 || buffer.depth != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &buffer.framebuffer);
        glDeleteRenderbuffers(1, &buffer.depth);
        glDeleteTextures(1, &buffer.colour);
    }
    buffer = noPageBuffer;
}

void bind_page_buffer(const PageBuffer& buffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER, buffer.framebuffer);
}

void show_page_buffer(const PageBuffer& buffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLboolean blending = glIsEnabled(GL_BLEND);
    // Blending would mix the canvas's old pixels in by the texture's alpha; the copy must replace
    // them.
    glDisable(GL_BLEND);
    ViewParams view = defaultViewParams;
    view.canvasWidth = buffer.width;
    view.canvasHeight = buffer.height;
    begin_overlay(view);
    draw_texture_over_overlay(buffer.colour, buffer.width, buffer.height);
    end_overlay();
    if (blending) {
        glEnable(GL_BLEND);
    }
    glFlush();
    glBindFramebuffer(GL_FRAMEBUFFER, buffer.framebuffer);
}
