// Bad recipe files from outside, through both programs that read them:
// painter-render --recipe and painter --recipe each refuse one with one
// line naming the file (and the line, for text) and exit status 2, before
// painting or writing anything. The test runs with no display: a painter
// that got as far as opening its window would fail there with another
// message and status.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/image_file.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

#ifndef PAINTER_BINARY
#error "PAINTER_BINARY must name the painter executable"
#endif
#ifndef PAINTER_RENDER_BINARY
#error "PAINTER_RENDER_BINARY must name the painter-render executable"
#endif

namespace {

const std::string header = "painter-recipe 1 size=800x800 brushes=100 seed=1\n";

struct BadRecipeFile {
    const char* name;
    const char* file;
    std::string bytes;    // what the file holds; unused for the PNG cases
    std::string message;  // after "PROGRAM: "
};

// A small PNG, with a recipe chunk or without one.
bool write_png(const std::string& path, bool withRecipe)
{
    static const unsigned char pixels[4 * 4 * 3] = {};
    const RgbImage image = {pixels, 4, 4, topRowFirst};
    const char text[] = "painter-recipe 1 size=4x4 brushes=1 seed=1\nresume\npaint 1\npause\n";
    FileError error;
    return save_png(path.c_str(), image, withRecipe ? recipeTextKey : nullptr,
                    withRecipe ? text : nullptr, &error);
}

TEST(BadRecipe, BothProgramsRefuseItWithOneLineAndStatus2AndWriteNothing)
{
    const BadRecipeFile cases[] = {
        {"missing header", "a.recipe", "resume\npaint 10\npause\n",
         "a.recipe:1: not a recipe: the first line must start with \"painter-recipe\""},
        {"empty file", "e.recipe", "", "e.recipe:1: not a recipe: no \"painter-recipe\" header line"},
        {"unknown command", "b.recipe", header + "resume\njump 3\n",
         "b.recipe:3: unknown command \"jump\""},
        {"unknown menu label on line 7", "face.recipe",
         header + "# the face, wider\n\nmenu Face\nresume\npaint 5\nmenu Wider!\npause\n",
         "face.recipe:7: unknown menu label \"Wider!\""},
        {"negative count", "c.recipe", header + "resume\npaint -5\npause\n",
         "c.recipe:3: count -5 is not positive"},
        {"count beyond the limit", "d.recipe", header + "resume\npaint 100000001\n",
         "d.recipe:3: count 100000001 is beyond the limit of 100000000"},
        {"truncated in the header", "t.recipe", "painter-recipe 1 size=800x800 brushes=100 se",
         "t.recipe:1: header setting \"se\" is not key=value"},
        {"truncated in a menu label", "u.recipe", header + "menu Fac",
         "u.recipe:2: unknown menu label \"Fac\""},
        {"binary junk after the header", "j.recipe",
         header + std::string("\x00\x01\xfe\xff\x13\x37", 6), "j.recipe:2: not text (a control byte)"},
        {"binary junk from the start", "k.recipe", std::string("\x1f\x8b\x08\x00\xff\x00", 6),
         "k.recipe:1: not text (a control byte)"},
        {"missing file", "missing.recipe", "", "missing.recipe: No such file or directory"},
        {"PNG without a recipe chunk", "x.png", "", "x.png: no painter-recipe text chunk"},
        {"PNG cut short", "cut.png", "", "cut.png: damaged PNG: file ends early"},
    };
    const std::string dir = make_temp_dir("bad_recipe_test");
    ASSERT_FALSE(dir.empty());
    RunSetting inDir;
    inDir.workDir = dir;
    for (const BadRecipeFile& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.file;
        if (std::string(c.file) == "x.png") {
            ASSERT_TRUE(write_png(path, false));
        } else if (std::string(c.file) == "cut.png") {
            ASSERT_TRUE(write_png(path, true));
            ASSERT_TRUE(write_bytes(path, read_file(path).substr(0, 60)));
        } else if (std::string(c.file) != "missing.recipe") {
            ASSERT_TRUE(write_bytes(path, c.bytes));
        }
        const std::vector<std::string> before = dir_entries(dir);
        const std::string bytes = read_file(path);
        const std::vector<std::string> runs[] = {
            {PAINTER_RENDER_BINARY, "--recipe", c.file, "-o", "out.png"},
            {PAINTER_RENDER_BINARY, "--recipe", c.file},
            {PAINTER_BINARY, "--recipe", c.file},
        };
        for (const std::vector<std::string>& args : runs) {
            const ProgramRun run = run_program(args, inDir);
            const std::string program = args[0] == PAINTER_BINARY ? "painter" : "painter-render";
            EXPECT_EQ(run.status, 2) << program;
            EXPECT_EQ(run.err, program + ": " + c.message + "\n");
            EXPECT_EQ(run.out, "") << program;
            EXPECT_EQ(dir_entries(dir), before) << program;
            EXPECT_TRUE(read_file(path) == bytes) << program << " changed the recipe file";
        }
        unlink(path.c_str());
    }
    remove_dir(dir);
}

}  // namespace
