// The command line of the two window programs, painter and flowsketch:
// --help and --version print and exit 0 with no display, an unknown option
// is refused with one line and status 2, and GLUT's own -display still
// reaches GLUT: with no DISPLAY variable, "-display" names the test's
// virtual X server and the window opens there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/painter_window.h"
#include "tests/support/run_program.h"

#ifndef PAINTER_BINARY
#error "PAINTER_BINARY must name the painter executable"
#endif
#ifndef FLOWSKETCH_BINARY
#error "FLOWSKETCH_BINARY must name the flowsketch executable"
#endif
#ifndef VP_VERSION
#error "VP_VERSION must give the programs' version"
#endif

namespace {

struct WindowProgramCase {
    const char* name;         // the program's name in its messages
    const char* binary;
    const char* windowName;   // part of its window title
    std::vector<const char*> helpLines;  // lines --help shows, beyond the common ones
};

const WindowProgramCase programs[] = {
    {"painter", PAINTER_BINARY, "VOLUME PAINTING", {"  --recipe "}},
    {"flowsketch", FLOWSKETCH_BINARY, "STATIC", {}},
};

TEST(WindowOptions, HelpAndVersionPrintAndExit0)
{
    for (const WindowProgramCase& p : programs) {
        SCOPED_TRACE(p.name);
        const ProgramRun help = run_program({p.binary, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        std::vector<const char*> lines = {"Usage: ", "  -h,--help ", "  --version ",
                                          "GLUT's options (-display, -geometry, ...) work as usual."};
        lines.insert(lines.end(), p.helpLines.begin(), p.helpLines.end());
        for (const char* line : lines) {
            EXPECT_NE(help.out.find(line), std::string::npos) << line << "\n" << help.out;
        }
        EXPECT_EQ(help.out.find("--recipe") != std::string::npos, !p.helpLines.empty());

        const ProgramRun version = run_program({p.binary, "--version"});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.err, "");
        EXPECT_EQ(version.out, std::string(p.name) + " " + VP_VERSION + "\n");
    }
}

TEST(WindowOptions, UnknownOptionsAreRefusedWithOneLineAndStatus2)
{
    struct Refused {
        const char* program;  // "painter", "flowsketch" or null for both
        std::vector<std::string> args;
        const char* message;  // after "PROGRAM: "
    };
    const Refused cases[] = {
        {nullptr, {"--bogus"}, "unknown option \"--bogus\""},
        {nullptr, {"-display", ":0", "picture.png"},
         "unexpected argument \"picture.png\""},
        {"painter", {"--recipe"}, "--recipe: 1 required TEXT missing"},
        {"flowsketch", {"--recipe=x.recipe"},
         "unknown option \"--recipe=x.recipe\""},
    };
    for (const WindowProgramCase& p : programs) {
        for (const Refused& c : cases) {
            if (c.program != nullptr && std::string(c.program) != p.name) {
                continue;
            }
            std::vector<std::string> args = {p.binary};
            args.insert(args.end(), c.args.begin(), c.args.end());
            SCOPED_TRACE(std::string(p.name) + " " + c.args[0]);
            const ProgramRun run = run_program(args);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, std::string(p.name) + ": " + c.message + "\n");
            EXPECT_EQ(run.out, "");
        }
    }
}

TEST(WindowOptions, DisplayOptionOpensTheWindowOnThatDisplay)
{
    const char* display = getenv("DISPLAY");
    ASSERT_NE(display, nullptr) << "no X display";
    for (const WindowProgramCase& p : programs) {
        SCOPED_TRACE(p.name);
        WindowProgram program;
        ASSERT_EQ(prepare_window_program(program, "window_options_test"), "");
        EXPECT_TRUE(start_window_program(program, {p.binary, "-display", display}, p.windowName,
                                         true))
            << "no window on " << display;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(window_size(program, width, height));
        EXPECT_GT(width, 0);
        EXPECT_TRUE(press_key(program, "Escape"));
        EXPECT_EQ(wait_exit_status(program), 0);
        close_window_program(program);
    }
}

}  // namespace
