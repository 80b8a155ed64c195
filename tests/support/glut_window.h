// Test helpers for a GLUT window opened in the test process: GLUT started
// with a one-word command line, a plain window of the test's own (or of a
// benchmark that started GLUT itself), window-system events let through,
// and the window's pixels read back.
//
// Pixels read here are RGB, 3 bytes a pixel, rows back to back with no
// padding, bottom row first as OpenGL gives them; pixel_at counts (x, y)
// from the window's top-left corner, as the window system does. Reads come
// from the current read buffer (glReadBuffer) and leave GL_PACK_ALIGNMENT as
// they found it. Link GLUT and OpenGL.
#ifndef TESTS_SUPPORT_GLUT_WINDOW_H
#define TESTS_SUPPORT_GLUT_WINDOW_H

#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/pixels.h"

// glutInit with the command line "name", for a test whose own arguments
// are not GLUT's.
inline void init_glut_as(const char* name)
{
    int argc = 1;
    char* argv[] = {const_cast<char*>(name), nullptr};
    glutInit(&argc, argv);
}

// rounds passes of GLUT's event loop, each followed by a pause of pauseMs,
// so that a new or resized window gets its events through.
inline void pump_events(int rounds, int pauseMs = 0)
{
    for (int i = 0; i < rounds; i++) {
        glutMainLoopEvent();
        if (pauseMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
    }
}

const int plainWindowPumpRounds = 5;  // event-loop passes that show a new plain window

// With GLUT already started: a single-buffered RGB window with a depth
// buffer, width x height, titled title, whose display callback draws
// nothing; shown before it returns. For a program that hands GLUT its own
// command line.
inline void create_plain_window(const char* title, int width, int height)
{
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutCreateWindow(title);
    glutDisplayFunc([] {});
    pump_events(plainWindowPumpRounds);
}

// A window of the test's own instead of a program's: GLUT started as name,
// then create_plain_window.
inline void open_plain_window(const char* name, const char* title, int width, int height)
{
    init_glut_as(name);
    create_plain_window(title, width, height);
}

// The width x height pixels from the read buffer's lower-left corner.
inline std::vector<unsigned char> read_window_rgb(int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return pixels;
}

// The pixel at (x, y) from the top-left of a width x height read.
inline Rgb pixel_at(const std::vector<unsigned char>& pixels, int width, int height, int x, int y)
{
    const unsigned char* p = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
}

// The same pixels with the top row first, as picture files hold them.
inline std::vector<unsigned char> top_row_first(const std::vector<unsigned char>& pixels, int width,
                                                int height)
{
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < height; y++) {
        std::copy_n(&pixels[(height - 1 - y) * rowBytes], rowBytes, &flipped[y * rowBytes]);
    }
    return flipped;
}

#endif
