// The OpenGL driver's largest framebuffer side, for tests of the headless
// renderers, whose size limits depend on it. Asked from a headless context
// of the test's own, closed again before the answer is returned; when no
// context opens the test fails and the answer is 0. Link vp_egl.
#ifndef TESTS_SUPPORT_DRIVER_LIMIT_H
#define TESTS_SUPPORT_DRIVER_LIMIT_H

#include <gtest/gtest.h>

#include "egl/gl_context.h"

inline int driver_limit()
{
    GlContextError error;
    if (!open_gl_context(anyEglPlatform, &error)) {
        ADD_FAILURE() << error.message;
        return 0;
    }
    const int limit = max_framebuffer_size();
    close_gl_context();
    return limit;
}

#endif
