// One-line fatal errors for the window programs; see window_errors.h.
#include "common/window_errors.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "common/text_escape.h"

static const int failureStatus = 1;   // exit status of a failure while running
static const int maxReason = 1024;    // bytes of a reason before it is escaped

static const char* programName = "";

// Prints "PROGRAM: reason" and ends the process at once: freeglut's own
// exit would close the display, and a pending X error would then print
// Xlib's dump after all.
static void fail_in_one_line(const char* reason)
{
    char shown[maxReason * 4];
    escape_control_chars(reason, shown, sizeof shown);
    fflush(stdout);
    fprintf(stderr, "%s: %s\n", programName, shown);
    _exit(failureStatus);
}

static void glut_error(const char* format, va_list args)
{
    char reason[maxReason];
    vsnprintf(reason, sizeof reason, format, args);
    fail_in_one_line(reason);
}

static int x_error(Display* display, XErrorEvent* event)
{
    char text[256];
    XGetErrorText(display, event->error_code, text, sizeof text);
    char reason[maxReason];
    snprintf(reason, sizeof reason, "X error: %s, in request %d.%d", text, event->request_code,
             event->minor_code);
    fail_in_one_line(reason);
    return 0;
}

static int x_connection_lost(Display* display)
{
    char reason[maxReason];
    snprintf(reason, sizeof reason, "lost the connection to the X server %s",
             DisplayString(display));
    fail_in_one_line(reason);
    return 0;
}

void report_window_errors_in_one_line(const char* program)
{
    programName = program;
    glutInitErrorFunc(glut_error);
    XSetErrorHandler(x_error);
    XSetIOErrorHandler(x_connection_lost);
}
