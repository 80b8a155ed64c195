// The window programs' fatal errors as one line each on standard error,
// "PROGRAM: reason", and exit status 1, where freeglut and Xlib would print
// their own forms: freeglut's errors ("failed to open display ':9'", a GL
// context that cannot be made, as with -indirect on a server without
// indirect GLX) and X protocol errors, which Xlib prints as a dump of six
// lines, and a lost connection to the X server. Control characters in the
// reason are escaped (common/text_escape.h).
//
// Called once by main before glutInit, so that it covers opening the
// display. program must outlive the process (a string literal).
#ifndef COMMON_WINDOW_ERRORS_H
#define COMMON_WINDOW_ERRORS_H

void report_window_errors_in_one_line(const char* program);

#endif
