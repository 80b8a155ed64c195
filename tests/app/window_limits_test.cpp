// The window programs' limits from both sides: each bounded option at its
// limit passes every check and the program goes on to open its window (on
// a display that is not there, so it stops with that one line, status 1);
// one step beyond it is refused with its own line and status 2 first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/formula.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"

#ifndef PAINTER_BINARY
#error "PAINTER_BINARY must name the painter executable"
#endif
#ifndef FLOWSKETCH_BINARY
#error "FLOWSKETCH_BINARY must name the flowsketch executable"
#endif

namespace {

// One less than Linux's PATH_MAX of 4096, which counts the closing null byte.
const size_t longestName = 4095;  // bytes of --recipe's and --scene-file's names
const char noDisplay[] = "nowhere:0";

// A formula of x alone, exactly bytes long.
std::string formula_of_bytes(size_t bytes)
{
    // Starts at 1 byte and grows by 2, so odd lengths come out exact and an even one gets a
    // trailing space. For 1000 the loop stops at 999 bytes and the space makes 1000; for 1001 it
    // ends exactly. The result is never shorter than 1 byte, so bytes must be at least 1.
    std::string formula = "x";
    while (formula.size() + 2 <= bytes) {
        formula += "+x";
    }
    return formula.size() < bytes ? formula + " " : formula;
}

// Both argument lists hold the option's name as well as its values, since they are appended as
// they are to the words shared by each run.
struct OptionLimit {
    const char* name;
    const char* program;  // as it names itself
    const char* binary;
    std::vector<std::string> atLimit;
    std::vector<std::string> beyond;
    std::string message;  // after "PROGRAM: "
};

using WindowLimit = ProgramDirTest;

TEST_F(WindowLimit, EachOptionIsTakenAtItsLimitAndRefusedBeyondIt)
{
    // Both files really exist, so a failure in the runs at the limit cannot come from a missing
    // file.
    ASSERT_TRUE(write_bytes(path("r.recipe"),
                            "painter-recipe 1 size=800x800 brushes=100 seed=1\nresume\npaint 2\npause\n"));
    ASSERT_TRUE(write_bytes(path("s.scene"), "painter-scene 1\nsphere centre 0 0 0 radius 0.5\n"));
    const std::string recipe = path_of_length(path("r.recipe"), longestName);
    const std::string scene = path_of_length(path("s.scene"), longestName);
    // Begins with the quote that closes the refused value; each case supplies the opening quote
    // and the value before it.
    const std::string colours = "\" is not #rrggbb or R,G,B from 0 to 255";
    // The zooms beyond the limits are the nearest single-precision neighbours: floats near 100 are
    // about 0.0000076 apart, which gives 100.000008, and the one just below 0.01 is 0.00999999885.
    // The "/" put before a name makes it 4096 bytes.
    const std::vector<OptionLimit> cases = {
        {"brightest background", "painter", PAINTER_BINARY, {"--background", "255,255,255"},
         {"--background", "255,256,255"}, "--background: \"255,256,255" + colours},
        {"darkest background", "painter", PAINTER_BINARY, {"--background", "0,0,0"},
         {"--background", "-1,0,0"}, "--background: \"-1,0,0" + colours},
        {"turn right and up", "painter", PAINTER_BINARY, {"--turn", "10000", "-10000"},
         {"--turn", "10001", "0"}, "--turn: \"10001 0\" is not two whole numbers from -10000 to 10000"},
        {"turn left and down", "painter", PAINTER_BINARY, {"--turn", "-10000", "10000"},
         {"--turn", "0", "-10001"}, "--turn: \"0 -10001\" is not two whole numbers from -10000 to 10000"},
        {"largest zoom", "painter", PAINTER_BINARY, {"--zoom", "100"}, {"--zoom", "100.000008"},
         "--zoom: \"100.000008\" is not a number from 0.01 to 100"},
        {"smallest zoom", "painter", PAINTER_BINARY, {"--zoom", "0.01"}, {"--zoom", "0.00999999885"},
         "--zoom: \"0.00999999885\" is not a number from 0.01 to 100"},
        {"longest recipe name", "painter", PAINTER_BINARY, {"--recipe", recipe},
         {"--recipe", "/" + recipe}, "--recipe: path too long"},
        {"longest scene file name", "painter", PAINTER_BINARY, {"--scene-file", scene},
         {"--scene-file", "/" + scene}, "--scene-file: path too long"},
        {"longest curve", "flowsketch", FLOWSKETCH_BINARY,
         {"--curve", formula_of_bytes(maxFormulaLength)},
         {"--curve", formula_of_bytes(maxFormulaLength + 1)},
         "--curve: 1:1: formula longer than 1000 bytes"},
    };
    for (const OptionLimit& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {c.binary, "-display", noDisplay};
        args.insert(args.end(), c.atLimit.begin(), c.atLimit.end());
        const ProgramRun taken = run_program(args, inDir);
        // Status 1 with the display's message shows that the option was accepted, as a refused one
        // ends with 2.
        EXPECT_EQ(taken.status, 1);
        EXPECT_EQ(taken.err, std::string(c.program) + ": failed to open display '" + noDisplay + "'\n");
        // Keeps the program, -display and its value, and drops the words of the run at the limit.
        args.resize(3);
        args.insert(args.end(), c.beyond.begin(), c.beyond.end());
        const ProgramRun refused = run_program(args, inDir);
        EXPECT_EQ(refused.status, 2);
        // The whole of standard error is compared, so a display failure printed as well would fail
        // the case: the refusal has to come before the window is tried.
        EXPECT_EQ(refused.err, std::string(c.program) + ": " + c.message + "\n");
    }
}

}  // namespace
