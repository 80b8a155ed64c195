// Bad recipe files from outside, through both programs that read them:
// painter-render --recipe and painter --recipe each refuse one with one
// line naming the file (and the line, for text) and exit status 2, before
// painting or writing anything. Bad scene files and picture options alike,
// through --scene-file and the painter's own options. The test runs with no display: a painter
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

// One row of the table. The file field is the name made in the temporary directory, the argument
// both programs get, and the key that picks how the file is made.
struct BadRecipeFile {
    const char* name;
    const char* file;
    // Also unused for the FIFO, the directory and the missing files. A std::string, since some
    // rows hold zero bytes.
    std::string bytes;    // what the file holds; unused for the PNG cases
    // Without the program's name and the closing newline, which the test adds before comparing.
    std::string message;  // after "PROGRAM: "
};

// A small PNG, with a recipe chunk or without one.
bool write_png(const std::string& path, bool withRecipe)
{
    static const unsigned char pixels[4 * 4 * 3] = {};
    const RgbImage image = {pixels, 4, 4, topRowFirst};
    // The recipe runs from resume to pause in order, so a refusal of the cut file comes from the
    // cut and not from this text.
    const char text[] = "painter-recipe 1 size=4x4 brushes=1 seed=1\nresume\npaint 1\npause\n";
    FileError error;
    return save_png(path.c_str(), image, withRecipe ? recipeTextKey : nullptr,
                    withRecipe ? text : nullptr, &error);
}

// Each row's file is made, the directory listed, three command lines run against it, and the file
// removed again before the next row.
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
        {"the rotate view left running with no leave-rotate", "r.recipe",
         header + "menu Rotate\nresume\npaint 300\n",
         "r.recipe:3: \"resume\" in the rotate view, where the space bar does nothing"},
        {"painting with no resume", "p.recipe", header + "paint 5\n",
         "p.recipe:2: \"paint\" while paused: \"resume\" comes first"},
        {"a turn outside the rotate view", "v.recipe", header + "turn 40 -12\n",
         "v.recipe:2: \"turn\" outside the rotate view: \"menu Rotate\" comes first"},
        {"missing file", "missing.recipe", "", "missing.recipe: No such file or directory"},
        {"missing file, a newline in its name", "missing\n.recipe", "",
         "missing\\n.recipe: No such file or directory"},
        {"PNG without a recipe chunk", "x.png", "", "x.png: no painter-recipe text chunk"},
        {"PNG cut short", "cut.png", "", "cut.png: damaged PNG: file ends early"},
        {"FIFO", "fifo.recipe", "", "fifo.recipe: not a regular file"},
        {"directory", "folder.recipe", "", "folder.recipe: Is a directory"},
    };
    const std::string dir = make_temp_dir("bad_recipe_test");
    // With an empty dir the paths below would start at the root, as "/a.recipe".
    ASSERT_FALSE(dir.empty());
    RunSetting inDir;
    // The programs get bare file names, so they must run in dir to find them, and the messages
    // then carry no directory.
    inDir.workDir = dir;
    inDir.alarmSeconds = 60;  // a program that waits on the FIFO fails instead of hanging
    for (const BadRecipeFile& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.file;
        if (std::string(c.file) == "x.png") {
            ASSERT_TRUE(write_png(path, false));
        } else if (std::string(c.file) == "cut.png") {
            // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so keeping 60 leaves 27
            // bytes of what follows: enough to be known as a PNG, too short to be whole.
            ASSERT_TRUE(write_png(path, true));
            ASSERT_TRUE(write_bytes(path, read_file(path).substr(0, 60)));
        } else if (std::string(c.file) == "fifo.recipe") {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else if (std::string(c.file) == "folder.recipe") {
            // Matches by prefix, so both missing files, with and without the newline in the name,
            // are left unmade. The empty file is still written, with no bytes.
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        } else if (std::string(c.file).compare(0, 7, "missing") != 0) {
            ASSERT_TRUE(write_bytes(path, c.bytes));
        }
        // Taken after the row's file is made, so the listing holds that file and an added or
        // removed name shows as a difference.
        const std::vector<std::string> before = dir_entries(dir);
        const bool regular = c.name != std::string("FIFO");  // reading it would wait for a writer
        const std::string bytes = regular ? read_file(path) : "";
        // Run with -o and without, so that neither a named output nor one under a name of the
        // program's own choosing may turn up in dir.
        const std::vector<std::string> runs[] = {
            {PAINTER_RENDER_BINARY, "--recipe", c.file, "-o", "out.png"},
            {PAINTER_RENDER_BINARY, "--recipe", c.file},
            {PAINTER_BINARY, "--recipe", c.file},
        };
        for (const std::vector<std::string>& args : runs) {
            const ProgramRun run = run_program(args, inDir);
            const std::string program = args[0] == PAINTER_BINARY ? "painter" : "painter-render";
            EXPECT_EQ(run.status, 2) << program;
            // The whole of standard error must match, so a second line or an extra warning fails
            // too.
            EXPECT_EQ(run.err, program + ": " + c.message + "\n");
            EXPECT_EQ(run.out, "") << program;
            EXPECT_EQ(dir_entries(dir), before) << program;
            // The listing compares names only, so the contents need their own check. For the FIFO
            // the first operand is true and read_file is not called.
            EXPECT_TRUE(!regular || read_file(path) == bytes) << program << " changed the recipe file";
        }
        // unlink does not remove a directory. The unlink below then finds nothing, as for the
        // missing files, and its result is not looked at.
        if (std::string(c.file) == "folder.recipe") {
            rmdir(path.c_str());
        }
        unlink(path.c_str());
    }
    remove_dir(dir);
}

// A scene file's faults, or a picture option's, are the same usage error
// in both programs; a recipe says all these options would, so neither goes
// with one.
TEST(BadSceneFile, BothProgramsRefuseItWithOneLineAndStatus2AndWriteNothing)
{
    const std::string dir = make_temp_dir("bad_scene_test");
    ASSERT_FALSE(dir.empty());
    // The column counts from 1: expression fills 1 to 10, the quote is at 12, x at 13, the plus at
    // 16 and the refused * at 17.
    ASSERT_TRUE(write_bytes(dir + "/star.scene", "painter-scene 1\nexpression \"x^2+*y\"\n"));
    // This scene and the recipe below serve the rows that combine options, where the expected
    // refusal is of the combination and not of a file's contents.
    ASSERT_TRUE(write_bytes(dir + "/good.scene", "painter-scene 1\nsphere centre 0 0 0 radius 1\n"));
    ASSERT_TRUE(write_bytes(dir + "/r.recipe", header + "resume\npaint 1\npause\n"));
    ASSERT_EQ(mkdir((dir + "/shapes").c_str(), 0700), 0);
    RunSetting inDir;
    inDir.workDir = dir;
    inDir.alarmSeconds = 60;
    // "#fff" is not in the #rrggbb form either, yet beside --recipe the combination is the fault
    // expected. "#12345" is one digit short, and 300 is past 255.
    const struct {
        std::vector<std::string> args;
        std::string message;  // after "PROGRAM: "
    } cases[] = {
        {{"--scene-file", "star.scene"}, "star.scene:2:17: unexpected operator \"*\""},
        {{"--scene-file", "none.scene"}, "none.scene: No such file or directory"},
        {{"--scene-file", "shapes"}, "shapes: not a regular file"},
        {{"--scene-file", ""}, "--scene-file: the file name is empty"},
        {{"--scene-file", "good.scene", "--recipe", "r.recipe"},
         "--scene-file: cannot be combined with --recipe"},
        {{"--surface-only", "--recipe", "r.recipe"}, "--surface-only: cannot be combined with --recipe"},
        {{"--background", "#fff", "--recipe", "r.recipe"},
         "--background: cannot be combined with --recipe"},
        {{"--background", "#12345"}, "--background: \"#12345\" is not #rrggbb or R,G,B from 0 to 255"},
        {{"--background", "1,2,300"}, "--background: \"1,2,300\" is not #rrggbb or R,G,B from 0 to 255"},
    };
    // One listing serves all the rows, since the loop itself makes and removes no files.
    const std::vector<std::string> before = dir_entries(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        for (const char* binary : {PAINTER_RENDER_BINARY, PAINTER_BINARY}) {
            std::vector<std::string> args = {binary};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const ProgramRun run = run_program(args, inDir);
            // binary is a plain pointer, so one side is made a std::string to compare the text and
            // not the addresses.
            const std::string program = binary == std::string(PAINTER_BINARY) ? "painter"
                                                                               : "painter-render";
            EXPECT_EQ(run.status, 2) << program;
            EXPECT_EQ(run.err, program + ": " + c.message + "\n");
            EXPECT_EQ(dir_entries(dir), before) << program;
        }
    }
    rmdir((dir + "/shapes").c_str());
    remove_dir(dir);
}

}  // namespace
