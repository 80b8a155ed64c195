// painter-render's files, run as a program with no display: PNG and PPM of
// one run hold the same pixels, every PNG carries the recipe of its own run
// and replays from it, failed writes keep the earlier file, a signal while
// writing leaves no temporary file, "-o -" writes to standard output, a
// device or FIFO is written in place, the time-lapse pictures are the
// frames they are named after, the progress bar on a terminal runs once
// from 0 to the whole.
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/run_program.h"
#include "tests/support/signal_while_writing.h"
#include "tests/support/temp_dir_test.h"

#ifndef PAINTER_RENDER_BINARY
#error "PAINTER_RENDER_BINARY must name the painter-render executable"
#endif

namespace {

ProgramRun render(std::vector<std::string> args, const RunSetting& setting = RunSetting())
{
    args.insert(args.begin(), PAINTER_RENDER_BINARY);
    args.push_back("--quiet");
    return run_program(args, setting);
}

// Pixels that are not the canvas background.
int painted_pixels(const Picture& p)
{
    int painted = 0;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
        painted += p.rgb.compare(i, 3, "\x7f\x66\x4c", 3) != 0;
    }
    return painted;
}

class RenderOutputTest : public ProgramDirTest {
protected:
    // Renders into dir; a failed run fails the test.
    void render_ok(std::vector<std::string> args)
    {
        const ProgramRun run = render(args, inDir);
        ASSERT_EQ(run.status, 0) << joined_args(args) << ": " << run.err;
        EXPECT_EQ(run.err, "") << joined_args(args);
        EXPECT_EQ(run.out, "") << joined_args(args);
    }
};

struct OptionRun {
    const char* name;
    std::vector<std::string> args;
    const char* recipe;  // the recipe the run's PNG carries
};

const OptionRun optionRuns[] = {
    {"sphere ribbon", {"--frames", "200", "--size", "320x240"},
     "painter-recipe 1 size=320x240 brushes=100 seed=1\nresume\npaint 200\npause\n"},
    {"face paint wider", {"--scene", "Face", "--style", "paint", "--menu", "Wider", "--frames", "60",
                          "--size", "200x300"},
     "painter-recipe 1 size=200x300 brushes=100 seed=1\nmenu Paint\nmenu Face\nmenu Wider\n"
     "resume\npaint 60\npause\n"},
    {"cowboy few brushes", {"--scene", "cowboy", "--brushes", "7", "--seed", "99", "--frames",
                            "150", "--size", "64"},
     "painter-recipe 1 size=64x64 brushes=7 seed=99\nmenu Cowboy\nresume\npaint 150\npause\n"},
    {"the most brushes", {"--scene", "Torus", "--brushes", "65536", "--frames", "3", "--size", "96"},
     "painter-recipe 1 size=96x96 brushes=65536 seed=1\nmenu Torus\nresume\npaint 3\npause\n"},
};

TEST_F(RenderOutputTest, PngAndPpmHoldTheSamePixelsAndThePngReplaysItsOwnRecipe)
{
    for (const OptionRun& r : optionRuns) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> png = r.args;
        png.insert(png.end(), {"-o", "a.png"});
        std::vector<std::string> ppm = r.args;
        ppm.insert(ppm.end(), {"-o", "a.PPM"});
        render_ok(png);
        render_ok(ppm);
        const Picture fromPng = load_png_picture(path("a.png"));
        const Picture fromPpm = load_ppm_picture(path("a.PPM"));
        ASSERT_GT(fromPpm.width, 0);
        EXPECT_TRUE(same_picture(fromPng, fromPpm)) << "PNG and PPM pixels differ";
        EXPECT_GT(painted_pixels(fromPpm), fromPpm.width * fromPpm.height / 50);
        EXPECT_EQ(png_recipe(path("a.png")), r.recipe);

        // Replayed from the PNG: the same bytes, and a PNG with the same recipe.
        render_ok({"--recipe", "a.png", "-o", "b.ppm"});
        EXPECT_TRUE(read_file(path("b.ppm")) == read_file(path("a.PPM"))) << "replay differs";
        render_ok({"--recipe", "a.png", "-o", "c.png"});
        EXPECT_EQ(png_recipe(path("c.png")), r.recipe);
        remove_dir(dir);
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    }
}

// The brushes are advanced and shaded in chunks spread over the threads:
// one thread, the default and an odd count paint the same bytes (the
// recipe inside the PNG included, which does not name the threads).
TEST_F(RenderOutputTest, AnyThreadCountPaintsTheSameBytes)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"face paint", {"--scene", "Face", "--style", "paint", "--brushes", "300"}},
        {"sphere ribbon", {"--scene", "Sphere", "--brushes", "300"}},
        {"cowboy paint, a short last chunk", {"--scene", "Cowboy", "--style", "paint", "--brushes", "41"}},
        {"face paint past 16-bit indices", {"--scene", "Face", "--style", "paint", "--brushes", "5000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> base = c.args;
        base.insert(base.end(), {"--frames", "40", "--size", "128x96"});
        const std::vector<std::string> threads[] = {{"--threads", "1"}, {}, {"--threads", "7"}};
        std::string first;
        for (const std::vector<std::string>& t : threads) {
            std::vector<std::string> args = base;
            args.insert(args.end(), t.begin(), t.end());
            args.insert(args.end(), {"-o", "t.png"});
            render_ok(args);
            const std::string bytes = read_file(path("t.png"));
            if (first.empty()) {
                first = bytes;
                EXPECT_GT(painted_pixels(load_png_picture(path("t.png"))), 128 * 96 / 50);
            } else {
                EXPECT_TRUE(bytes == first) << joined_args(args) << " paints other bytes";
            }
        }
    }
}

TEST_F(RenderOutputTest, APngFromARecipeFileCarriesTheRecipeAsItWasReplayed)
{
    // Comments, blank lines, odd spacing and case: the PNG carries the
    // recipe as the session recorded it.
    const char text[] =
        "# a torus, widened\n"
        "painter-recipe 1 seed=5 brushes=40 size=96x80\n"
        "\n"
        "menu   torus  \n"
        "  menu WIDER\n"
        "resume\n"
        "paint 30\n"
        "paint 20\n"
        "pause\n"
        "menu Rotate\n"
        "turn 30 -12\n"
        "turn 5 0\n"
        "leave-rotate\n"
        "resume\n"
        "paint 25\n"
        "pause\n";
    const char recorded[] =
        "painter-recipe 1 size=96x80 brushes=40 seed=5\n"
        "menu Torus\nmenu Wider\nresume\npaint 50\npause\n"
        "menu Rotate\nturn 35 -12\nleave-rotate\nresume\npaint 25\npause\n";
    ASSERT_TRUE(write_bytes(path("t.recipe"), text));
    render_ok({"--recipe", "t.recipe", "-o", "t.png"});
    EXPECT_EQ(png_recipe(path("t.png")), recorded);
    render_ok({"--recipe", "t.recipe", "-o", "t.ppm"});
    EXPECT_TRUE(same_picture(load_png_picture(path("t.png")), load_ppm_picture(path("t.ppm"))));

    // --size paints the recipe at another size, and says so in its PNG.
    render_ok({"--recipe", "t.recipe", "--size", "48x40", "-o", "small.png"});
    const Picture small = load_png_picture(path("small.png"));
    EXPECT_EQ(small.width, 48);
    EXPECT_EQ(small.height, 40);
    std::string resized = recorded;
    resized.replace(resized.find("96x80"), 5, "48x40");
    EXPECT_EQ(png_recipe(path("small.png")), resized);
}

TEST_F(RenderOutputTest, FailedWritesGiveStatus1AndKeepTheEarlierFile)
{
    const std::string earlier = "an earlier picture\n";
    struct FailedWrite {
        const char* name;
        const char* file;
        std::vector<std::string> args;
        bool unwritableDir;  // else a file-size limit
        const char* failing; // the file that cannot be written
        const char* reason;
    };
    const FailedWrite cases[] = {
        {"unwritable directory, PNG", "out.png", {}, true, "out.png", "Permission denied"},
        {"unwritable directory, PPM", "out.ppm", {}, true, "out.ppm", "Permission denied"},
        {"unwritable directory, time-lapse", "out.png", {"--every", "2"}, true, "out-000002.png",
         "Permission denied"},
        {"file size limit, PNG", "out.png", {}, false, "out.png", "File too large"},
        {"file size limit, PPM", "out.ppm", {}, false, "out.ppm", "File too large"},
    };
    for (const FailedWrite& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_bytes(path(c.file), earlier));
        RunSetting setting;
        if (c.unwritableDir) {
            ASSERT_TRUE(deny_writes(dir, setting));
        } else {
            setting.fileSizeLimit = 50;
        }
        std::vector<std::string> args = {"--frames", "4", "--size", "64", "-o", path(c.file)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = render(args, setting);
        chmod(dir.c_str(), 0700);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "painter-render: cannot write " + path(c.failing) + ": " + c.reason + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(read_file(path(c.file)), earlier);
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{c.file});
        unlink(path(c.file).c_str());
    }
    const std::string missing = path("no/such/dir/out.png");
    const ProgramRun run = render({"--size", "8", "--frames", "1", "-o", missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "painter-render: cannot write " + missing + ": No such file or directory\n");
}

TEST_F(RenderOutputTest, SignalsWhileWritingRemoveTheTemporaryAndExitWith128PlusTheSignal)
{
    // A large PPM is written row by row, long enough to be caught at it; a
    // run that was stopped too late is tried again.
    const int attempts = 5;
    const std::vector<std::string> args = {PAINTER_RENDER_BINARY, "--size", "6000", "--frames", "0",
                                           "-q", "-o", "big.ppm"};
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        SignalledWrite run;
        for (int i = 0; i < attempts && !run.midWrite; i++) {
            ASSERT_TRUE(write_bytes(path("big.ppm"), "an earlier picture"));
            run = signal_while_writing(args, dir, "big.ppm", signal);
        }
        ASSERT_TRUE(run.midWrite) << "never caught while writing: " << run.err;
        EXPECT_EQ(run.status, 128 + signal);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"big.ppm"});
        EXPECT_EQ(read_file(path("big.ppm")), "an earlier picture");
    }
}

TEST_F(RenderOutputTest, DashWritesThePictureToStandardOutputAndNothingElse)
{
    struct Case {
        const char* name;
        std::vector<std::string> format;
        const char* file;  // the same picture written to a file
    };
    const Case cases[] = {
        {"PNG by default", {}, "a.png"},
        {"--format PNG", {"--format", "PNG"}, "a.png"},
        {"--format ppm", {"--format", "ppm"}, "a.ppm"},
    };
    const std::vector<std::string> painting = {"--scene", "Torus", "--frames", "40", "--size",
                                               "96x64"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = render(joined(joined(painting, {"-o", "-"}), c.format), inDir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(dir_entries(dir).empty());
        render_ok(joined(painting, {"-o", c.file}));
        EXPECT_TRUE(run.out == read_file(path(c.file))) << "standard output is not the file's bytes";

        // What a pipeline's next program reads decodes as the picture.
        ASSERT_TRUE(write_bytes(path("piped"), run.out));
        const bool ppm = std::string(c.file) == "a.ppm";
        const Picture piped = ppm ? load_ppm_picture(path("piped")) : load_png_picture(path("piped"));
        EXPECT_EQ(piped.width, 96);
        EXPECT_EQ(piped.height, 64);
        if (!ppm) {
            EXPECT_EQ(png_recipe(path("piped")),
                      "painter-recipe 1 size=96x64 brushes=100 seed=1\nmenu Torus\nresume\n"
                      "paint 40\npause\n");
        }
        ASSERT_TRUE(remove_dir(dir));
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    }
}

TEST_F(RenderOutputTest, ADeviceOrFifoIsWrittenInPlaceWhateverItsName)
{
    const std::vector<std::string> painting = {"--frames", "20", "--size", "48"};
    render_ok(joined(painting, {"-o", "a.png"}));
    render_ok(joined(painting, {"-o", "a.ppm"}));
    struct Case {
        std::vector<std::string> format;
        const char* same;  // the file with the same bytes
    };
    const Case cases[] = {{{}, "a.png"}, {{"--format", "ppm"}, "a.ppm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.same);
        HeldFifo fifo;
        ASSERT_TRUE(hold_fifo(path("pipe"), fifo));
        render_ok(joined(joined(painting, {"-o", "pipe"}), c.format));
        EXPECT_TRUE(drain_fifo(fifo) == read_file(path(c.same))) << "the FIFO got other bytes";
        EXPECT_EQ(file_kind(path("pipe")), "fifo");
        ASSERT_EQ(unlink(path("pipe").c_str()), 0);
    }

    // A FIFO nobody reads fails at once; its name cannot name time-lapse pictures.
    ASSERT_EQ(mkfifo(path("lonely").c_str(), 0600), 0);
    RunSetting guarded = inDir;
    guarded.alarmSeconds = 60;
    ProgramRun run = render(joined(painting, {"-o", "lonely"}), guarded);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "painter-render: cannot write lonely: FIFO has no reader\n");
    run = render(joined(painting, {"-o", "lonely", "--every", "5"}), guarded);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "painter-render: --every: cannot be combined with a device or FIFO as output: the "
              "pictures are named after the output file\n");
    EXPECT_EQ(file_kind(path("lonely")), "fifo");

    if (mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "mknod of a null device failed (" << strerror(errno)
                     << "): making a device needs root; the device case is not run";
    }
    render_ok(joined(painting, {"-o", "null"}));
    EXPECT_EQ(file_kind(path("null")), "char");
    EXPECT_EQ(dir_entries(dir), (std::vector<std::string>{"a.png", "a.ppm", "lonely", "null"}));
}

TEST_F(RenderOutputTest, TimeLapsePicturesAreTheFramesTheyAreNamedAfter)
{
    render_ok({"--frames", "300", "--every", "100", "--size", "160", "-o", "t.png"});
    EXPECT_EQ(dir_entries(dir),
              (std::vector<std::string>{"t-000100.png", "t-000200.png", "t-000300.png", "t.png"}));
    // The count is a multiple of N: the last one is the final picture.
    EXPECT_TRUE(same_picture(load_png_picture(path("t-000300.png")), load_png_picture(path("t.png"))));
    for (int frames : {100, 200}) {
        SCOPED_TRACE(frames);
        char name[32];
        snprintf(name, sizeof name, "t-%06d.png", frames);
        render_ok({"--frames", std::to_string(frames), "--size", "160", "-o", "f.ppm"});
        const Picture frame = load_ppm_picture(path("f.ppm"));
        EXPECT_TRUE(same_picture(load_png_picture(path(name)), frame)) << name;
        // Its recipe paints that frame again.
        render_ok({"--recipe", name, "-o", "r.ppm"});
        EXPECT_TRUE(same_picture(load_ppm_picture(path("r.ppm")), frame)) << name << " replayed";
    }
    EXPECT_FALSE(same_picture(load_png_picture(path("t-000100.png")),
                              load_png_picture(path("t-000200.png"))));

    // Not a multiple: no picture for the last frames but the final one; PPM
    // names keep their suffix.
    remove_dir(dir);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    render_ok({"--frames", "250", "--every", "100", "--size", "32", "-o", "s.ppm"});
    EXPECT_EQ(dir_entries(dir),
              (std::vector<std::string>{"s-000100.ppm", "s-000200.ppm", "s.ppm"}));
}

// What painter-render run in dir on a terminal of its own wrote there, its
// standard output and error together; its exit status in status.
std::string run_on_terminal(std::vector<std::string> args, const std::string& dir, int& status)
{
    args.insert(args.begin(), PAINTER_RENDER_BINARY);
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (chdir(dir.c_str()) == 0) {
            exec_program(args);
        }
        _exit(127);
    }
    std::string text;
    if (pid < 0) {
        status = -1;
        return text;
    }
    char buffer[4096];
    ssize_t got = 0;
    // The terminal's end reads EIO once the program has closed its side.
    while ((got = read(terminal, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        text.append(buffer, static_cast<size_t>(got > 0 ? got : 0));
    }
    close(terminal);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return text;
}

// The bar's "DONE/TOTAL frames" counts, in the order drawn.
std::vector<std::pair<long, long>> bar_counts(const std::string& text)
{
    std::vector<std::pair<long, long>> counts;
    const std::regex count("([0-9]+)/([0-9]+) frames");
    for (std::sregex_iterator m(text.begin(), text.end(), count), end; m != end; ++m) {
        counts.emplace_back(std::stol((*m)[1]), std::stol((*m)[2]));
    }
    return counts;
}

TEST_F(RenderOutputTest, TheProgressBarOnATerminalRunsOnceFromStartToWhole)
{
    struct BarCase {
        const char* name;
        std::vector<std::string> args;
        long total;
    };
    const BarCase cases[] = {
        {"one painting", {"--frames", "1200", "--size", "48", "-o", "a.png"}, 1200},
        {"transparent: two paintings", {"--frames", "1200", "--size", "48", "--transparent", "-o", "t.png"},
         2400},
        {"nine tiles", {"--frames", "1200", "--size", "48", "--tile", "16", "-o", "n.png"}, 9 * 1200},
        {"nine transparent tiles",
         {"--frames", "1200", "--size", "48", "--tile", "16", "--transparent", "-o", "u.png"}, 18 * 1200},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        int status = -1;
        const std::string shown = run_on_terminal(c.args, dir, status);
        EXPECT_EQ(status, 0) << shown;
        const std::vector<std::pair<long, long>> counts = bar_counts(shown);
        ASSERT_GE(counts.size(), 2u) << shown;
        for (size_t i = 0; i < counts.size(); i++) {
            EXPECT_EQ(counts[i].second, c.total) << shown;
            if (i > 0) {
                EXPECT_GE(counts[i].first, counts[i - 1].first) << "the bar went back: " << shown;
            }
        }
        EXPECT_EQ(counts.back().first, c.total) << shown;
        EXPECT_EQ(shown.back(), '\n') << "the finished bar ends its line";
    }
    // -q: no bar at all.
    int status = -1;
    EXPECT_EQ(run_on_terminal({"--frames", "5", "--size", "16", "-q", "-o", "q.png"}, dir, status), "");
    EXPECT_EQ(status, 0);
}

}  // namespace
