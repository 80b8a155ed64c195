// The painter's window opened in the test process, as the painter's main
// opens it: GLUT started with the test's command line, the window at the
// session's canvas size with the shell's callbacks and its picture, the
// menus, and the session's OpenGL state; session is the window session. No
// session is begun and nothing is drawn; pump_events (glut_window.h) then
// lets the window show. Link vp_app.
//
// The session draws into the window's picture, which is bound for drawing
// and reading; read_shown_window reads what the window shows instead.
#ifndef TESTS_SUPPORT_PAINTER_SHELL_H
#define TESTS_SUPPORT_PAINTER_SHELL_H

#include <GL/freeglut.h>
#include <GL/glext.h>

#include <cstdlib>
#include <vector>

#include "common/gl_framebuffer.h"

#include "painter/app/menu.h"
#include "painter/app/shell.h"
#include "painter/session/session.h"
#include "tests/support/glut_window.h"

inline void open_painter_window(int* argc, char** argv, Session& session)
{
    glutInit(argc, argv);
    if (!open_window(session)) {
        exit(1);
    }
    create_menus();
    init_gl_state(session.view);
}

// The window's own pixels (what it shows), width x height from its
// lower-left corner, bottom row first as read_window_rgb gives them; the
// picture stays bound.
inline std::vector<unsigned char> read_shown_window(int width, int height)
{
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    bind_window_framebuffer();
    std::vector<unsigned char> pixels = read_window_rgb(width, height);
    typedef void (*BindFramebuffer)(GLenum target, GLuint framebuffer);
    const BindFramebuffer bind =
        reinterpret_cast<BindFramebuffer>(glutGetProcAddress("glBindFramebuffer"));
    bind(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    return pixels;
}

#endif
