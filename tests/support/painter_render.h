// Running the build's painter-render (PAINTER_RENDER_BINARY, which the test
// target defines) in a test: the program's path goes before args.
#ifndef TESTS_SUPPORT_PAINTER_RENDER_H
#define TESTS_SUPPORT_PAINTER_RENDER_H

#include <string>
#include <vector>

#include "tests/support/run_program.h"

#ifndef PAINTER_RENDER_BINARY
#error "PAINTER_RENDER_BINARY must name the painter-render executable"
#endif

inline ProgramRun run_painter_render(std::vector<std::string> args, const RunSetting& setting)
{
    args.insert(args.begin(), PAINTER_RENDER_BINARY);
    return run_program(args, setting);
}

#endif
