// painter-render's --frames auto, run as a program with no display: it
// paints until the surface is covered (painter/session/coverage_watch.h),
// says how many frames that took and keeps the count in the recipe, so that
// the recipe, and --frames with that count, paint the same bytes; a sparse
// painting (few brushes) takes longer than a dense one of the same scene;
// --settle, --every, --video and --transparent go with it as with a count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "painter/session/coverage_watch.h"
#include "tests/support/files.h"
#include "tests/support/painter_render.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir_test.h"
#include "tests/support/video_frames.h"

namespace {

using FramesAutoTest = ProgramDirTest;

// The count of painter-render's line for a --frames auto run that settled,
// or -1 when the line is not that.
long settled_count(const std::string& err)
{
    static const std::regex line(
        "painter-render: --frames auto: ([0-9]+) frames \\(fewer than 3% of the changed pixels "
        "newly covered, 2 checks running\\)\n");
    std::smatch match;
    return std::regex_match(err, match, line) ? std::stol(match[1]) : -1;
}

std::string paint_lines(long frames)
{
    return "\nresume\npaint " + std::to_string(frames) + "\npause\n";
}

struct AutoCase {
    const char* name;
    std::vector<std::string> args;
    long least;  // frames it takes at least, and at most
    long most;
};

TEST_F(FramesAutoTest, PaintsUntilCoveredAndTheRecipeSaysHowLong)
{
    const std::vector<std::string> cowboy = {"--scene", "Cowboy", "--surface-only", "--fit",
                                             "--size", "120"};
    std::vector<AutoCase> cases = {
        {"sparse: 100 brushes", cowboy, 2000, 10000},
        {"dense: 1000 brushes", cowboy, 300, 1500},
        {"the window's painting of the face", {"--scene", "Face", "--size", "100"}, 600, 3000},
    };
    cases[1].args.insert(cases[1].args.end(), {"--brushes", "1000"});
    std::vector<ProgramRun> runs(cases.size());
    std::vector<std::thread> threads;
    for (size_t c = 0; c < cases.size(); c++) {
        threads.emplace_back([&, c] {
            std::vector<std::string> args = cases[c].args;
            args.insert(args.end(), {"--frames", "auto", "-o", std::to_string(c) + "-auto.png"});
            runs[c] = run_painter_render(args, inDir);
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    std::vector<long> counts;
    for (size_t c = 0; c < cases.size(); c++) {
        SCOPED_TRACE(cases[c].name);
        const std::string name = std::to_string(c);
        ASSERT_EQ(runs[c].status, 0) << runs[c].err;
        EXPECT_EQ(runs[c].out, "");
        const long frames = settled_count(runs[c].err);
        ASSERT_GT(frames, 0) << runs[c].err;
        counts.push_back(frames);
        EXPECT_EQ(frames % coverageCheckFrames, 0);
        EXPECT_GE(frames, cases[c].least);
        EXPECT_LE(frames, cases[c].most);
        const std::string recipe = png_recipe(path(name + "-auto.png"));
        EXPECT_NE(recipe.find(paint_lines(frames)), std::string::npos) << recipe;

        // The recipe and the count paint the same picture again.
        ProgramRun again = run_painter_render({"--recipe", name + "-auto.png", "-q", "-o",
                                               name + "-again.png"}, inDir);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.err, "");
        std::vector<std::string> args = cases[c].args;
        args.insert(args.end(), {"--frames", std::to_string(frames), "-q", "-o", name + "-count.png"});
        const ProgramRun count = run_painter_render(args, inDir);
        ASSERT_EQ(count.status, 0) << count.err;
        const Picture picture = load_png_picture(path(name + "-auto.png"));
        EXPECT_TRUE(same_picture(picture, load_png_picture(path(name + "-again.png"))));
        EXPECT_TRUE(read_file(path(name + "-auto.png")) == read_file(path(name + "-count.png")))
            << "the same picture and recipe as the count given";
    }
    ASSERT_EQ(counts.size(), cases.size());
    EXPECT_GT(counts[0], 2 * counts[1]) << "a tenth of the brushes takes longer to cover the scene";
}

TEST_F(FramesAutoTest, GoesWithSettleEveryVideoAndTransparent)
{
    const std::vector<std::string> face = {"--scene", "Face", "--size", "64", "--surface-only",
                                           "--fit", "--settle", "30"};
    std::vector<std::string> args = face;
    args.insert(args.end(), {"--frames", "auto", "--every", "100", "--video", "v.webm",
                             "--video-every", "7", "-o", "a.png"});
    const ProgramRun run = run_painter_render(args, inDir);
    ASSERT_EQ(run.status, 0) << run.err;
    const long frames = settled_count(run.err);
    ASSERT_GT(frames, 0) << run.err;
    EXPECT_NE(png_recipe(path("a.png")).find("\nresume\npaint 30\nmenu Clean" + paint_lines(frames)),
              std::string::npos)
        << png_recipe(path("a.png"));

    // The settling frames count for --every and --video as for a count.
    const Picture picture = load_png_picture(path("a.png"));
    std::vector<std::string> expected = {"a.png", "v.webm"};
    for (long f = 100; f <= frames + 30; f += 100) {
        char name[32];
        snprintf(name, sizeof name, "a-%06ld.png", f);
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir_entries(dir), expected);
    const DecodedVideo video = decode_video(path("v.webm"));
    ASSERT_TRUE(video.ok) << video.failure;
    EXPECT_EQ(static_cast<long>(video.frames.size()), (frames + 30 + 6) / 7);
    ASSERT_FALSE(video.frames.empty());
    EXPECT_GE(psnr(video.frames.back(), picture), 35.0) << "the last frame is the picture";

    // Transparent: the painting on black finds the count (on its own
    // background), and the one on white takes it.
    args = face;
    args.insert(args.end(), {"--frames", "auto", "--transparent", "-o", "t-auto.png"});
    const ProgramRun transparent = run_painter_render(args, inDir);
    ASSERT_EQ(transparent.status, 0) << transparent.err;
    const long onBlack = settled_count(transparent.err);
    ASSERT_GT(onBlack, 0) << transparent.err;
    args = face;
    args.insert(args.end(), {"--frames", std::to_string(onBlack), "--transparent", "-q", "-o", "t.png"});
    ASSERT_EQ(run_painter_render(args, inDir).status, 0);
    EXPECT_TRUE(read_file(path("t-auto.png")) == read_file(path("t.png")));

    // Quiet: no line, the same count.
    args = face;
    args.insert(args.end(), {"--frames", "auto", "-q", "-o", "q.png"});
    const ProgramRun quiet = run_painter_render(args, inDir);
    ASSERT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_TRUE(same_picture(load_png_picture(path("q.png")), picture));
}

}  // namespace
