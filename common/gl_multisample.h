// A multisampled drawable over a plain one, for smooth edges: the picture
// is drawn into a framebuffer object of several samples a pixel and
// resolved (each pixel the mean of its samples, glBlitFramebuffer) into the
// plain framebuffer of common/gl_framebuffer.h, from which it is read.
//
// While a multisampled buffer is in use the plain framebuffer stays bound
// for reading and the multisampled one for drawing, so that glClear,
// glDrawPixels and every stroke reach the samples, and glReadPixels reads
// what the last resolve left: resolve before every read.
//
// Its colour is RGB8 and its depth 32 bits where the driver takes them,
// else 24, as the plain framebuffer's are; the driver may give more
// samples than asked for (Mesa's llvmpipe gives 4 for 2), never fewer.
// The entry points (OpenGL 3.0) are looked up once with a current context,
// as gl_framebuffer.h's are. Every function that can fail returns false
// with a one-line reason (no program name, no newline) in message.
#ifndef COMMON_GL_MULTISAMPLE_H
#define COMMON_GL_MULTISAMPLE_H

#include <cstddef>

#include "common/gl_framebuffer.h"

struct MultisampleBuffer {
    unsigned int object;  // 0: none made
    unsigned int colour;
    unsigned int depth;
    int width;
    int height;
    int samples;  // what the driver gave
};

bool look_up_multisample_functions(GlFunctionLookup lookUp, char* message, size_t messageSize);

// GL_MAX_SAMPLES: the most samples a pixel the driver draws (4 with
// llvmpipe); 1 without multisampling.
int max_framebuffer_samples();

// Makes a multisampled buffer of plain's size with at least samples
// samples a pixel (2 .. max_framebuffer_samples()), an earlier one in ms
// deleted first, and binds it for drawing and plain for reading; the
// viewport and the clip origin stay as they were.
bool make_multisample_buffer(MultisampleBuffer& ms, const Framebuffer& plain, int samples,
                             char* message, size_t messageSize);
// Deletes it and binds plain for drawing and reading again.
void delete_multisample_buffer(MultisampleBuffer& ms, const Framebuffer& plain);

// Resolves the samples into plain; ms stays bound for drawing, plain for
// reading.
void resolve_multisample_buffer(const MultisampleBuffer& ms, const Framebuffer& plain);

#endif
