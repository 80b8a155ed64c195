// painter-render's command line, run as a program with no display: bad
// options each refused with one line and status 2 and nothing written,
// --help with every option and its default, scenes by label or number, the
// default file name, and standard output left empty without --diagnostics.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/driver_limit.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"

#ifndef PAINTER_RENDER_BINARY
#error "PAINTER_RENDER_BINARY must name the painter-render executable"
#endif

namespace {

const char goodRecipe[] = "painter-recipe 1 size=32x32 brushes=10 seed=1\nresume\npaint 3\npause\n";

ProgramRun render(std::vector<std::string> args, const RunSetting& setting)
{
    args.insert(args.begin(), PAINTER_RENDER_BINARY);
    return run_program(args, setting);
}

using RenderOptionsTest = ProgramDirTest;

struct BadOptions {
    std::vector<std::string> args;
    std::string message;  // after "painter-render: "
};

TEST_F(RenderOptionsTest, BadOptionsGiveOneLineStatus2AndNoFile)
{
    ASSERT_TRUE(write_bytes(dir + "/r.recipe", goodRecipe));
    const std::string scenes =
        " (Sphere, Torus, Two Toroids, Four Spheres, Cylinders, Cowboy, House, Blinn, Chicken, "
        "Face)";
    const char* windowOnly = "\" needs a window; a render cannot use it";
    std::vector<BadOptions> cases = {
        {{"--brushes", "0"}, "--brushes: \"0\" is not a whole number from 1 to 4000"},
        {{"--brushes", "4001"}, "--brushes: \"4001\" is not a whole number from 1 to 4000"},
        {{"--brushes", "x"}, "--brushes: \"x\" is not a whole number from 1 to 4000"},
        {{"--brushes", "1.5"}, "--brushes: \"1.5\" is not a whole number from 1 to 4000"},
        {{"--brushes"}, "--brushes: 1 required TEXT missing"},
        {{"--frames", "-1"}, "--frames: \"-1\" is not a whole number from 0 to 100000000"},
        {{"--frames", "100000001"},
         "--frames: \"100000001\" is not a whole number from 0 to 100000000"},
        {{"--size", "0"}, "--size: \"0\" is not N or WxH with sides from 1 to 100000"},
        {{"--size", "12x"}, "--size: \"12x\" is not N or WxH with sides from 1 to 100000"},
        {{"--size", "x12"}, "--size: \"x12\" is not N or WxH with sides from 1 to 100000"},
        {{"--size", "8x8x8"}, "--size: \"8x8x8\" is not N or WxH with sides from 1 to 100000"},
        {{"--size", "100001"}, "--size: \"100001\" is not N or WxH with sides from 1 to 100000"},
        {{"--scene", "Nowhere"}, "--scene: unknown scene \"Nowhere\"" + scenes},
        {{"--scene", "9"}, "--scene: unknown scene \"9\"" + scenes},  // a gap in the numbers
        {{"--scene", "13"}, "--scene: unknown scene \"13\"" + scenes},
        {{"--scene", " Face"}, "--scene: unknown scene \" Face\"" + scenes},
        {{"--scene", "Rotate"}, "--scene: unknown scene \"Rotate\"" + scenes},
        {{"--scene", "Torus", "--scene", "House"}, "--scene: At Most 1 required but received 2"},
        {{"--style", "crayon"}, "--style: crayon not in {ribbon,paint}"},
        {{"--menu", "Wider!"}, "--menu: unknown menu label \"Wider!\""},
        {{"--menu", "Save Image"}, std::string("--menu: \"Save Image") + windowOnly},
        {{"--menu", "Rotate"}, std::string("--menu: \"Rotate") + windowOnly},
        {{"--menu", "[Esc] Exit"}, std::string("--menu: \"[Esc] Exit") + windowOnly},
        {{"--menu", "Wider", "--menu", "rotate "}, std::string("--menu: \"rotate ") + windowOnly},
        {{"--seed", "-1"}, "--seed: \"-1\" is not a whole number from 0 to 4294967295"},
        {{"--seed", "4294967296"},
         "--seed: \"4294967296\" is not a whole number from 0 to 4294967295"},
        {{"--settle", "x"}, "--settle: \"x\" is not a whole number from 0 to 100000000"},
        {{"--settle", "-1"}, "--settle: \"-1\" is not a whole number from 0 to 100000000"},
        {{"--recipe", "r.recipe", "--settle", "40"}, "--settle: cannot be combined with --recipe"},
        {{"--every", "x"}, "--every: \"x\" is not a whole number from 0 to 100000000"},
        {{"--every", "-5"}, "--every: \"-5\" is not a whole number from 0 to 100000000"},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"picture.png"}, "unexpected argument \"picture.png\""},
        {{"--recipe", "r.recipe", "--scene", "Face"}, "--scene: cannot be combined with --recipe"},
        {{"--frames=20", "--recipe", "r.recipe"}, "--frames: cannot be combined with --recipe"},
        {{"--recipe", "r.recipe", "--menu", "Wider"}, "--menu: cannot be combined with --recipe"},
        {{"--recipe", "missing.recipe"}, "missing.recipe: No such file or directory"},
    };
    // Beyond the driver's largest picture: known only once a context says.
    const int limit = driver_limit();
    ASSERT_GT(limit, 0);
    const std::string side = std::to_string(limit);
    const std::string over = std::to_string(limit + 1);
    const std::string beyond = " is beyond this driver's largest picture, " + side + "x" + side;
    cases.push_back({{"--size", "20000"}, "--size: 20000x20000" + beyond});
    cases.push_back({{"--size", over + "x8"}, "--size: " + over + "x8" + beyond});
    cases.push_back({{"--size", "8x" + over, "-o", "out.ppm"}, "--size: 8x" + over + beyond});
    ASSERT_LT(limit, 20000) << "the 20000 case no longer exceeds the limit";

    for (const BadOptions& c : cases) {
        SCOPED_TRACE(joined_args(c.args));
        const ProgramRun run = render(c.args, inDir);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "painter-render: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"r.recipe"});
    }
}

TEST_F(RenderOptionsTest, HelpListsEveryOptionWithItsDefault)
{
    const ProgramRun run = render({"--help"}, inDir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    struct Listed {
        const char* option;
        const char* text;  // on the option's line: its default, or what it says instead
    };
    const Listed listed[] = {
        {"--scene", "=Sphere"},
        {"--style", "=ribbon"},
        {"--brushes", "=100"},
        {"--frames", "=1000"},
        {"--size", "=800"},
        {"--seed", "=1"},
        {"--every", "=0"},
        {"--settle", "=0"},
        {"--menu", "not Save Image, Rotate or [Esc] Exit"},
        {"-o,--output", "default: SCENE-STYLE.png"},
        {"--recipe", "recipe"},
        {"--diagnostics", "diagnostic"},
        {"-q,--quiet", "progress"},
        {"-h,--help", "help"},
    };
    for (const Listed& l : listed) {
        const size_t at = run.out.find(std::string("  ") + l.option + " ");
        ASSERT_NE(at, std::string::npos) << l.option << "\n" << run.out;
        // A long first column puts the description on the next line.
        size_t end = run.out.find('\n', at);
        if (end != std::string::npos && run.out.compare(end + 1, 10, std::string(10, ' ')) == 0) {
            end = run.out.find('\n', end + 1);
        }
        const std::string entry = run.out.substr(at, end - at);
        EXPECT_NE(entry.find(l.text), std::string::npos) << l.option << ": " << entry;
    }
    EXPECT_NE(run.out.find("Sphere, Torus, Two Toroids, Four Spheres, Cylinders, Cowboy, House, "
                           "Blinn, Chicken, Face"),
              std::string::npos);
    EXPECT_TRUE(dir_entries(dir).empty());
}

TEST_F(RenderOptionsTest, ScenesMatchByLabelOrNumberAndNameTheDefaultFile)
{
    struct SceneCase {
        std::vector<std::string> args;
        const char* file;
        const char* menus;  // the recipe's menu lines
    };
    const SceneCase cases[] = {
        {{}, "sphere-ribbon.png", ""},
        {{"--scene", "1"}, "sphere-ribbon.png", ""},
        {{"--scene", "face  "}, "face-ribbon.png", "menu Face\n"},
        {{"--scene", "FACE"}, "face-ribbon.png", "menu Face\n"},
        {{"--scene", "12"}, "face-ribbon.png", "menu Face\n"},
        {{"--scene", "two toroids"}, "two-toroids-ribbon.png", "menu Two Toroids\n"},
        {{"--scene", "5", "--style", "PAINT"}, "two-toroids-paint.png",
         "menu Paint\nmenu Two Toroids\n"},
        {{"--scene", "Four Spheres ", "--style", "paint", "--menu", "wider", "--menu", "Clean"},
         "four-spheres-paint.png", "menu Paint\nmenu Four Spheres\nmenu Wider\nmenu Clean\n"},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(joined_args(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--size", "48x32", "--frames", "4"});
        const ProgramRun run = render(args, inDir);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "");
        ASSERT_EQ(dir_entries(dir), std::vector<std::string>{c.file});
        const std::string path = dir + "/" + c.file;
        const Picture picture = load_png_picture(path);
        EXPECT_EQ(picture.width, 48);
        EXPECT_EQ(picture.height, 32);
        EXPECT_EQ(png_recipe(path), std::string("painter-recipe 1 size=48x32 brushes=100 seed=1\n") +
                                        c.menus + "resume\npaint 4\npause\n");
        unlink(path.c_str());
    }
}

TEST_F(RenderOptionsTest, StandardOutputHoldsDiagnosticsOnlyWhenAskedFor)
{
    // The paint style's first frame prints a line for every facet.
    const std::vector<std::string> args = {"--style", "paint", "--frames", "30", "--size", "64",
                                           "-o", "p.png"};
    const ProgramRun quiet = render(args, inDir);
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");

    std::vector<std::string> loud = args;
    loud.push_back("--diagnostics");
    const ProgramRun run = render(loud, inDir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    size_t lines = 0;
    for (char c : run.out) {
        lines += c == '\n';
    }
    EXPECT_GT(lines, 1000u);
    EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"p.png"});
}

}  // namespace
