// Command line of the two window programs. GLUT's own options (-display,
// -geometry, -direct, -indirect, -iconic, -gldebug, -sync) are left in argv
// for glutInit; the rest are the program's: --help and --version print and
// exit 0, an unknown option is refused with one line on standard error and
// exit status 2, the option as typed with its control characters escaped.
// painter also takes --recipe FILE, --scene-file FILE, --surface-only,
// --background COLOUR and the framing of painter-render: --fit, --zoom F
// and --turn DX DY (their texts, which painter reads); --recipe goes with
// none of the others, the recipe saying all they would. flowsketch
// takes --curve F (the formula is only read here; the program compiles it).
#ifndef COMMON_WINDOW_OPTIONS_H
#define COMMON_WINDOW_OPTIONS_H

#include <cstddef>

#include "common/formula.h"

struct WindowOptions {
    const char* program;        // "painter"
    const char* description;    // one sentence for --help
    bool takesRecipe;           // offer painter's options
    char recipe[4096] = "";     // the --recipe file, "" when none
    char sceneFile[4096] = "";  // the --scene-file file, "" when none
    bool surfaceOnly = false;   // --surface-only
    char background[64] = "";   // --background as typed, "" when none
    bool fit = false;           // --fit
    char zoom[64] = "";         // --zoom as typed, "" when none
    bool turnGiven = false;     // --turn DX DY, as typed
    char turnX[64] = "";
    char turnY[64] = "";
    bool takesCurve = false;    // offer --curve
    bool curveGiven = false;    // --curve was given
    // The --curve text; cut to one byte more than a formula may hold, so
    // that a longer text is still refused as too long.
    char curve[maxFormulaLength + 2] = "";
};

// Reads the program's options. Returns -1 to go on; otherwise the exit
// status (0 after --help or --version, 2 after a usage error), the text
// already printed.
int parse_window_options(int argc, char** argv, WindowOptions& options);

#endif
