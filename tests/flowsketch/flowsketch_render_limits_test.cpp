// flowsketch-render's limits from both sides, through the program: every
// bounded option at its limit draws its picture (status 0), one step
// beyond it is refused with one line and status 2 before anything is
// written. The longest output names go to a device and a FIFO, which are
// written in place.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/formula.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"

#ifndef FLOWSKETCH_RENDER_BINARY
#error "FLOWSKETCH_RENDER_BINARY must name the flowsketch-render program"
#endif

namespace {

// Linux's PATH_MAX of 4096 counts the ending null byte, so this is the longest name a system call
// takes. The refused names below are one slash longer.
const size_t longestName = 4095;  // bytes of -o's and --video's names

// Puts the program's path in front of args, so the cases list options alone.
ProgramRun render(const std::vector<std::string>& args, const RunSetting& setting)
{
    std::vector<std::string> all = {FLOWSKETCH_RENDER_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    return run_program(all, setting);
}

// A formula of x alone, exactly bytes long.
std::string formula_of_bytes(size_t bytes)
{
    // Starts at one byte and grows by two, so the loop stops at the largest odd length that fits;
    // for an even count a trailing space fills the last byte. For 4 bytes: x, then x+x, then 3 + 2
    // is over 4 and the space is added. bytes must be at least 1, as 0 still gives x.
    std::string formula = "x";
    while (formula.size() + 2 <= bytes) {
        formula += "+x";
    }
    return formula.size() < bytes ? formula + " " : formula;
}

struct OptionLimit {
    const char* name;
    // The run at the limit then needs a reader held on the FIFO, and what arrived there is checked
    // after it.
    bool toFifo;                       // v.gif is a FIFO the test reads
    std::vector<std::string> atLimit;  // draws, status 0
    std::vector<std::string> beyond;   // refused, status 2
    std::string message;               // after "flowsketch-render: "
};

using FlowRenderLimit = ProgramDirTest;

// Each case runs the program twice: at the limit, then, in an emptied directory, beyond it.
TEST_F(FlowRenderLimit, EachOptionIsTakenAtItsLimitAndRefusedBeyondIt)
{
    const std::string nullDevice = path_of_length("/dev/null", longestName);
    const std::string fifoPath = path_of_length(path("v.gif"), longestName);
    // These endings begin with the closing quote of the refused value, so a row supplies the
    // option, the opening quote and the value.
    const std::string trajectories = "\" is not a whole number from 1 to 10000";
    const std::string sizes = "\" is not N or WxH with sides from 1 to 1000000 pixels";
    const std::string seeds = "\" is not a whole number from 0 to 4294967295";
    const std::string threads = "\" is not a whole number from 1 to 16";
    const std::string fps = "\" is not a whole number from 1 to 120";
    // The GIF row's 51 is well inside the 120 that --fps takes otherwise, so it is the GIF's own
    // limit that refuses it.
    const std::vector<OptionLimit> cases = {
        {"most trajectories", false, {"--trajectories", "10000"}, {"--trajectories", "10001"},
         "--trajectories: \"10001" + trajectories},
        {"fewest trajectories", false, {"--trajectories", "1"}, {"--trajectories", "0"},
         "--trajectories: \"0" + trajectories},
        {"widest picture", false, {"--size", "1000000x1"}, {"--size", "1000001x1"},
         "--size: \"1000001x1" + sizes},
        {"tallest picture", false, {"--size", "1x1000000"}, {"--size", "1x1000001"},
         "--size: \"1x1000001" + sizes},
        {"smallest picture", false, {"--size", "1"}, {"--size", "0"}, "--size: \"0" + sizes},
        {"largest seed", false, {"--seed", "4294967295"}, {"--seed", "4294967296"},
         "--seed: \"4294967296" + seeds},
        {"smallest seed", false, {"--seed", "0"}, {"--seed", "-1"}, "--seed: \"-1" + seeds},
        {"most threads", false, {"--threads", "16"}, {"--threads", "17"}, "--threads: \"17" + threads},
        {"fewest threads", false, {"--threads", "1"}, {"--threads", "0"}, "--threads: \"0" + threads},
        {"longest video step", false, {"--video", "v.gif", "--video-every", "10000"},
         {"--video", "v.gif", "--video-every", "10001"},
         "--video-every: \"10001\" is not a whole number from 1 to 10000"},
        {"shortest video step", false, {"--video", "v.gif", "--video-every", "1"},
         {"--video", "v.gif", "--video-every", "0"},
         "--video-every: \"0\" is not a whole number from 1 to 10000"},
        {"most frames a second", false, {"--video", "v.webm", "--fps", "120"},
         {"--video", "v.webm", "--fps", "121"}, "--fps: \"121" + fps},
        {"fewest frames a second", false, {"--video", "v.webm", "--fps", "1"},
         {"--video", "v.webm", "--fps", "0"}, "--fps: \"0" + fps},
        {"most GIF frames a second", false, {"--video", "v.gif", "--fps", "50"},
         {"--video", "v.gif", "--fps", "51"}, "--fps: a GIF shows at most 50 frames a second"},
        {"longest curve", false, {"--curve", formula_of_bytes(maxFormulaLength)},
         {"--curve", formula_of_bytes(maxFormulaLength + 1)},
         "--curve: 1:1: formula longer than 1000 bytes"},
        {"longest output name", false, {"--format", "svg", "-o", nullDevice},
         {"--format", "svg", "-o", nullDevice + "/"}, "-o: the name is longer than 4095 bytes"},
        {"longest video name", true, {"--video", fifoPath}, {"--video", "/" + fifoPath},
         "--video: path too long"},
    };
    for (const OptionLimit& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the if, so that the reader is still held while the program runs and
        // until the FIFO is drained.
        HeldFifo fifo;
        if (c.toFifo) {
            ASSERT_TRUE(hold_fifo(path("v.gif"), fifo));
        }
        // A small, quick drawing. A row's own --size or --trajectories comes later on the command
        // line and is the one that counts.
        std::vector<std::string> args = {"--size", "8", "--trajectories", "3", "-q"};
        // The default output is an SVG, which needs no OpenGL, so a side of 1000000 pixels does
        // not meet the driver's framebuffer limit. Only atLimit is searched, so a row with -o must
        // have it in both lists.
        if (std::find(c.atLimit.begin(), c.atLimit.end(), "-o") == c.atLimit.end()) {
            args.insert(args.end(), {"-o", "a.svg"});
        }
        const size_t common = args.size();
        args.insert(args.end(), c.atLimit.begin(), c.atLimit.end());
        const ProgramRun taken = render(args, inDir);
        EXPECT_EQ(taken.status, 0) << taken.err;
        EXPECT_EQ(taken.err, "");
        if (c.toFifo) {
            // The six-byte signature shows that the GIF itself reached the FIFO.
            EXPECT_EQ(drain_fifo(fifo).substr(0, 6), "GIF89a");
        }
        // Cuts the arguments back to the shared ones, dropping the row's accepted values before
        // the refused ones go in.
        args.resize(common);
        args.insert(args.end(), c.beyond.begin(), c.beyond.end());
        // Removes the first run's picture and FIFO, so that the empty listing below proves the
        // refused run wrote nothing.
        ASSERT_TRUE(remove_dir(dir));
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        const ProgramRun refused = render(args, inDir);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, "flowsketch-render: " + c.message + "\n");
        EXPECT_EQ(dir_listing(dir), "");
    }
}

}  // namespace
