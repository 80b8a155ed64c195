// Command line of the two window programs. GLUT's own options (-display,
// -geometry, -direct, -indirect, -iconic, -gldebug, -sync) are left in argv
// for glutInit; the rest are the program's: --help and --version print and
// exit 0, an unknown option is refused with one line on standard error and
// exit status 2. painter also takes --recipe FILE.
#ifndef COMMON_WINDOW_OPTIONS_H
#define COMMON_WINDOW_OPTIONS_H

#include <cstddef>

struct WindowOptions {
    const char* program;      // "painter"
    const char* description;  // one sentence for --help
    bool takesRecipe;         // offer --recipe
    char recipe[4096];        // the --recipe file, "" when none
};

// Reads the program's options. Returns -1 to go on; otherwise the exit
// status (0 after --help or --version, 2 after a usage error), the text
// already printed.
int parse_window_options(int argc, char** argv, WindowOptions& options);

#endif
