// painter-render at other sizes paints the same strokes: a picture painted
// at twice the size, filtered down, is close to the one at the default size,
// closer than a picture of another scene could be. Runs with no display.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/run_program.h"

#ifndef PAINTER_RENDER_BINARY
#error "PAINTER_RENDER_BINARY must name the painter-render executable"
#endif

namespace {

// A 1600 x 1600 picture halved by 2 x 2 means against the 800 x 800 one,
// as mean absolute difference per channel value. Measured for the same
// scene: 0.44 (sphere ribbon), 0.55 (face ribbon), 0.54 (sphere paint);
// against the torus: 8.8, 11.5, 9.6 (and 2.8 for the sphere painted with
// another seed). The bound is about four times the same-scene figures and
// under a quarter of the other-scene ones.
const double sameSceneBound = 2.0;

TEST(RenderSize, TwiceTheSizeFilteredDownIsThePictureAtTheDefaultSize)
{
    const std::string dir = make_temp_dir("render_size_test");
    ASSERT_FALSE(dir.empty());
    RunSetting inDir;
    inDir.workDir = dir;
    auto render_ok = [&](std::vector<std::string> args) {
        args.insert(args.begin(), PAINTER_RENDER_BINARY);
        args.push_back("--quiet");
        const ProgramRun run = run_program(args, inDir);
        EXPECT_EQ(run.status, 0) << run.err;
    };
    auto path = [&](const char* name) { return dir + "/" + name; };
    struct SizeCase {
        const char* name;
        std::vector<std::string> args;
    };
    const SizeCase cases[] = {
        {"sphere ribbon", {}},
        {"face ribbon", {"--scene", "Face"}},
        {"sphere paint", {"--style", "paint"}},
    };
    render_ok({"--scene", "Torus", "-o", "torus.ppm"});
    const Picture torus = load_ppm_picture(path("torus.ppm"));
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> small = c.args;
        small.insert(small.end(), {"-o", "small.ppm"});
        std::vector<std::string> large = c.args;
        large.insert(large.end(), {"--size", "1600", "-o", "large.ppm"});
        render_ok(small);
        render_ok(large);
        const Picture at800 = load_ppm_picture(path("small.ppm"));
        const std::vector<double> halved = box_filtered_half(load_ppm_picture(path("large.ppm")));
        const double same = mean_difference(halved, at800);
        const double other = mean_difference(halved, torus);
        printf("%s: mean difference %.3f to its own 800 x 800 picture, %.3f to the torus\n",
               c.name, same, other);
        EXPECT_LT(same, sameSceneBound);
        EXPECT_GT(other, sameSceneBound) << "the bound does not tell another scene apart";
    }
    remove_dir(dir);
}

}  // namespace
