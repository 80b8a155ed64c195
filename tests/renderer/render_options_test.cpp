// painter-render's command line, run as a program with no display: bad
// options each refused with one line and status 2 and nothing written,
// --help with every option and its default, --version, scenes by label or
// number, the default file name, and standard output left empty without
// --diagnostics.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/driver_limit.h"
#include "tests/support/files.h"
#include "tests/support/painter_render.h"
#include "tests/support/pictures.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"

#ifndef PAINTER_RENDER_BINARY
#error "PAINTER_RENDER_BINARY must name the painter-render executable"
#endif
#ifndef VP_VERSION
#error "VP_VERSION must give the programs' version"
#endif

namespace {

// Runs the painter-render executable with chosen arguments and judges it by what a user can see:
// exit status, standard error, standard output and the files left in the test's directory.
// Accepted options are checked through their results, mainly the recipe stored in the PNG, which
// records how each option was understood, and through pixel comparisons between two ways of asking
// for the same picture. Several tests compare the complete directory listing, so a file left by
// one run affects the checks of the next.
const char goodRecipe[] = "painter-recipe 1 size=32x32 brushes=10 seed=1\nresume\npaint 3\npause\n";

using RenderOptionsTest = ProgramDirTest;

// One command line that must be refused, with the text expected for it. The program's name and the
// final newline are left out here and added when comparing.
struct BadOptions {
    std::vector<std::string> args;
    std::string message;  // after "painter-render: "
};

TEST_F(RenderOptionsTest, BadOptionsGiveOneLineStatus2AndNoFile)
{
    // The recipe is a valid one, so the rows that combine it with another option are refused for
    // the combination and not for the file. It is also the one entry the directory may hold after
    // each run.
    ASSERT_TRUE(write_bytes(dir + "/r.recipe", goodRecipe));
    // Ends every unknown-scene message. The order is the menu's and not numeric, and 9 and 11 are
    // absent, which is why "9" is refused although 10 and 12 exist.
    const std::string scenes =
        " (Sphere (1), Torus (4), Two Toroids (5), Four Spheres (6), Cylinders (7), Cowboy (2), "
        "House (3), Blinn (8), Chicken (10), Face (12))";
    // Like windowOnly below, this starts with the quote that closes the value, so a row supplies
    // the opening quote and the value as the user typed it.
    const std::string notAFormat = "\" does not end in .png, .ppm or .pdf";
    // Being a plain pointer, it cannot be added to a string literal, so the rows that use it wrap
    // their first part in std::string.
    const char* windowOnly = "\" needs a window; a render cannot use it";
    // Besides values outside a range, the rows try empty text, trailing characters, fractions,
    // nan, inf and missing values. Messages quote the user's spelling even where matching is
    // looser: "styles" and "rotate " are recognised despite case and a trailing blank, yet " Face"
    // with a leading blank is unknown. In the rows with control characters the argument holds the
    // raw byte and the message its visible escape, so a newline arrives as a backslash and an n.
    std::vector<BadOptions> cases = {
        {{"--brushes", "0"}, "--brushes: \"0\" is not a whole number from 1 to 65536"},
        {{"--brushes", "65537"}, "--brushes: \"65537\" is not a whole number from 1 to 65536"},
        {{"--brushes", "x"}, "--brushes: \"x\" is not a whole number from 1 to 65536"},
        {{"--brushes", "1.5"}, "--brushes: \"1.5\" is not a whole number from 1 to 65536"},
        {{"--brushes"}, "--brushes: 1 required N missing"},
        {{"--frames", "-1"}, "--frames: \"-1\" is not a whole number from 0 to 100000000 or auto"},
        {{"--frames", "100000001"},
         "--frames: \"100000001\" is not a whole number from 0 to 100000000 or auto"},
        {{"--frames", "Auto"}, "--frames: \"Auto\" is not a whole number from 0 to 100000000 or auto"},
        {{"--frames", "auto1"}, "--frames: \"auto1\" is not a whole number from 0 to 100000000 or auto"},
        {{"--frames", ""}, "--frames: \"\" is not a whole number from 0 to 100000000 or auto"},
        {{"--size", "0"}, "--size: \"0\" is not N or WxH with sides from 1 to 65536"},
        {{"--size", "12x"}, "--size: \"12x\" is not N or WxH with sides from 1 to 65536"},
        {{"--size", "x12"}, "--size: \"x12\" is not N or WxH with sides from 1 to 65536"},
        {{"--size", "8x8x8"}, "--size: \"8x8x8\" is not N or WxH with sides from 1 to 65536"},
        {{"--size", "65537"}, "--size: \"65537\" is not N or WxH with sides from 1 to 65536"},
        {{"--scene", "Nowhere"}, "--scene: unknown scene \"Nowhere\"" + scenes},
        {{"--scene", "9"}, "--scene: unknown scene \"9\"" + scenes},  // a gap in the numbers
        {{"--scene", "13"}, "--scene: unknown scene \"13\"" + scenes},
        {{"--scene", " Face"}, "--scene: unknown scene \" Face\"" + scenes},
        {{"--scene", "Rotate"}, "--scene: unknown scene \"Rotate\"" + scenes},
        {{"--scene", "Torus", "--scene", "House"}, "--scene: At Most 1 required but received 2"},
        {{"--style", "crayon"}, "--style: crayon not in {ribbon,paint}"},
        {{"--menu", "Wider!"}, "--menu: unknown menu label \"Wider!\""},
        {{"--menu", "Transparency"},
         "--menu: \"Transparency\" is a submenu; give one of its entries: More Transparent, More "
         "Opaque"},
        {{"--menu", "Transparancy"},
         "--menu: \"Transparancy\" is a submenu; give one of its entries: More Transparent, More "
         "Opaque"},
        {{"--menu", "styles"},
         "--menu: \"styles\" is a submenu; give one of its entries: Mosaic Mode, More Random, Less "
         "Random, Wider, Thinner, Faster Width Changing, Slower Width Changing, More Changing "
         "Width, Less Changing Width"},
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
        {{"--threads", "0"}, "--threads: \"0\" is not a whole number from 1 to 16"},
        {{"--threads", "17"}, "--threads: \"17\" is not a whole number from 1 to 16"},
        {{"--threads", "-2"}, "--threads: \"-2\" is not a whole number from 1 to 16"},
        {{"--threads", "4x"}, "--threads: \"4x\" is not a whole number from 1 to 16"},
        {{"--threads", ""}, "--threads: \"\" is not a whole number from 1 to 16"},
        {{"--threads"}, "--threads: 1 required N missing"},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"picture.png"}, "unexpected argument \"picture.png\""},
        {{"--recipe", "r.recipe", "--scene", "Face"}, "--scene: cannot be combined with --recipe"},
        {{"--frames=20", "--recipe", "r.recipe"}, "--frames: cannot be combined with --recipe"},
        {{"--recipe", "r.recipe", "--frames", "auto"}, "--frames: cannot be combined with --recipe"},
        {{"--recipe", "r.recipe", "--menu", "Wider"}, "--menu: cannot be combined with --recipe"},
        {{"--recipe", "missing.recipe"}, "missing.recipe: No such file or directory"},
        {{"--set", "width"}, "--set: \"width\" is not NAME=VALUE"},
        {{"--set", "wideness=2"}, "--set: unknown setting \"wideness\" (--print-settings lists them)"},
        {{"--set", "width=2"}, "--set: width \"2\" is not 0 to 1"},
        {{"--set", "width="}, "--set: width \"\" is not 0 to 1"},
        {{"--set", "opacity=-1"}, "--set: opacity \"-1\" is not 0 to 10"},
        {{"--set", "jitter=nan"}, "--set: jitter \"nan\" is not 0 to 100"},
        {{"--set", "jitter=inf"}, "--set: jitter \"inf\" is not 0 to 100"},
        {{"--set", "surface-only=2"}, "--set: surface-only \"2\" is not a whole number 0 to 1"},
        {{"--set", "mosaic=0.5"}, "--set: mosaic \"0.5\" is not a whole number 0 to 1"},
        {{"--set", "width=0.05", "--recipe", "r.recipe"}, "--set: cannot be combined with --recipe"},
        {{"--video", "v.avi"}, "--video: \"v.avi\" does not end in .mp4, .webm or .gif"},
        {{"--video", "mp4"}, "--video: \"mp4\" does not end in .mp4, .webm or .gif"},
        {{"--video", "v.mp4.png"}, "--video: \"v.mp4.png\" does not end in .mp4, .webm or .gif"},
        {{"--video", ""}, "--video: \"\" does not end in .mp4, .webm or .gif"},
        {{"--video"}, "--video: 1 required FILE missing"},
        {{"--video", "v.mp4", "--video-every", "0"},
         "--video-every: \"0\" is not a whole number from 1 to 100000000"},
        {{"--video", "v.mp4", "--fps", "0"}, "--fps: \"0\" is not a whole number from 1 to 120"},
        {{"--video", "v.webm", "--fps", "121"},
         "--fps: \"121\" is not a whole number from 1 to 120"},
        {{"--video", "v.GIF", "--fps", "51"}, "--fps: a GIF shows at most 50 frames a second"},
        {{"--fps", "24"}, "--fps: needs --video"},
        {{"--video-every", "2", "-o", "p.png"}, "--video-every: needs --video"},
        // The output's name decides its format; "-" is standard output.
        {{"-o", "out.jpg"}, "--output: \"out.jpg" + notAFormat},
        {{"-o", "out.svg"}, "--output: \"out.svg" + notAFormat},
        {{"-o", "out"}, "--output: \"out" + notAFormat},
        {{"-o", "out.png.tmp"}, "--output: \"out.png.tmp" + notAFormat},
        {{"-o", ""}, "--output: \"" + notAFormat},
        {{"--output=--"}, "--output: \"--" + notAFormat},
        {{"-o", "."}, "--output: \".\" is a directory"},
        {{"-o", "./"}, "--output: \"./\" is a directory"},
        {{"--format", "jpg"}, "--format: \"jpg\" is not png or ppm"},
        {{"--format", "svg", "-o", "-"}, "--format: \"svg\" is not png or ppm"},
        {{"--format", "ppm", "-o", "a.png"}, "--format: \"ppm\" does not match \"a.png\""},
        {{"--format", "png", "-o", "a.PPM"}, "--format: \"png\" does not match \"a.PPM\""},
        {{"-o", "-", "--diagnostics"},
         "--diagnostics: cannot be combined with -o -: both would go to standard output"},
        {{"-o", "-", "--every", "10"},
         "--every: cannot be combined with -o -: the pictures are named after the output file"},
        // What the user typed is quoted with its control characters escaped.
        {{"--scene", "a\nb"}, "--scene: unknown scene \"a\\nb\"" + scenes},
        {{"--menu", "Wi\tder"}, "--menu: unknown menu label \"Wi\\tder\""},
        {{"--size", "\x1b[2J"}, "--size: \"\\x1b[2J\" is not N or WxH with sides from 1 to 65536"},
        {{"--brushes", "1\r"}, "--brushes: \"1\\r\" is not a whole number from 1 to 65536"},
        {{"--bogus\x7f"}, "unknown option \"--bogus\\x7f\""},
        {{"picture\n.png"}, "unexpected argument \"picture\\n.png\""},
        {{"-o", "a\nb.jpg"}, "--output: \"a\\nb.jpg" + notAFormat},
        {{"--recipe", "r\n.recipe"}, "r\\n.recipe: No such file or directory"},
        {{"--set", "wi\ndth"}, "--set: \"wi\\ndth\" is not NAME=VALUE"},
        {{"--set", "wi\ndth=1"}, "--set: unknown setting \"wi\\ndth\" (--print-settings lists them)"},
        {{"--set", "width=\x1b[2J"}, "--set: width \"\\x1b[2J\" is not 0 to 1"},
        {{"--zoom", "2\n"}, "--zoom: \"2\\n\" is not a number from 0.01 to 100"},
        {{"--turn", "1\t", "2"}, "--turn: \"1\\t 2\" is not two whole numbers from -10000 to 10000"},
        {{"--background", "#ffffff\r"}, "--background: \"#ffffff\\r\" is not #rrggbb or R,G,B from 0 to 255"},
        {{"--print-scene", "Sphere\n"}, "--print-scene: unknown scene \"Sphere\\n\"" + scenes},
        {{"--video", "v\n.avi"}, "--video: \"v\\n.avi\" does not end in .mp4, .webm or .gif"},
    };
    // All rows run in one directory with no cleaning between them, so a file written by one row
    // makes the later rows fail as well; the first failure is the one to look at.
    for (const BadOptions& c : cases) {
        // Adds the row's arguments to any failure, as the checks below are the same for every row.
        SCOPED_TRACE(joined_args(c.args));
        const ProgramRun run = run_painter_render(c.args, inDir);
        EXPECT_EQ(run.status, 2);
        // Compares all of standard error, so a second line, a usage text or an unescaped newline
        // from the argument would each fail here.
        EXPECT_EQ(run.err, "painter-render: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
        // The listing must match exactly: no picture, temporary file or video may appear, and the
        // recipe must still be there.
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"r.recipe"});
    }
}

TEST_F(RenderOptionsTest, HelpListsEveryOptionWithWhatItTakesAndItsDefault)
{
    const ProgramRun run = run_painter_render({"--help"}, inDir);
    EXPECT_EQ(run.status, 0);
    // Help that was asked for is a result and not an error, so it belongs on standard output with
    // status 0.
    EXPECT_EQ(run.err, "");
    struct Listed {
        const char* option;  // as the help shows it, with what it takes
        const char* text;    // on the option's line: its default, or what it says instead
    };
    // Defaults are written as "=VALUE", the way the help prints them. Options without such a
    // default are recognised by a few words of their description.
    const Listed listed[] = {
        {"--scene LABEL|N", "=Sphere"},
        {"--style STYLE", "=ribbon"},
        {"--brushes N", "=100"},
        {"--frames N|auto", "=1000"},
        {"--size N|WxH", "=800"},
        {"--seed N", "=1"},
        {"--every N", "=0"},
        {"--settle N", "=0"},
        {"--menu LABEL", "not Save Image, Rotate or [Esc] Exit"},
        {"-o,--output FILE", "default: SCENE-STYLE.png); - for standard output"},
        {"--format png|ppm", "(default png)"},
        {"--recipe FILE", "recipe"},
        {"--video FILE", ".mp4, .webm or .gif"},
        {"--video-every N", "=3"},
        {"--fps N", "=30"},
        {"--set NAME=VALUE", "--print-settings lists them"},
        {"--surface-only", "on the surface"},
        {"--fit", "fills"},
        {"--zoom F", "=1"},
        {"--turn DX DY", "a tenth of"},
        {"--background COLOUR", "#rrggbb"},
        {"--transparent", "alpha is 0"},
        {"--print-settings", "default value"},
        {"--threads N", "the same for any N"},
        {"--diagnostics", "diagnostic"},
        {"-q,--quiet", "progress"},
        {"--version", "version"},
        {"-h,--help", "help"},
    };
    for (const Listed& l : listed) {
        // The two blanks tie the match to the option column; a mention of the option inside a
        // sentence normally follows a single blank.
        const size_t at = run.out.find(std::string("  ") + l.option);
        // Has to stop the test, because substr throws when asked to start at npos.
        ASSERT_NE(at, std::string::npos) << l.option << "\n" << run.out;
        // A long first column puts the description on the next line.
        size_t end = run.out.find('\n', at);
        // Ten leading blanks mark the following line as a continuation of this entry and not a new
        // option. If the newline was the last character, the comparison sees an empty piece and
        // does not match.
        if (end != std::string::npos && run.out.compare(end + 1, 10, std::string(10, ' ')) == 0) {
            // Takes in one continuation line only, so the expected words must stand within the
            // first two lines of an entry.
            end = run.out.find('\n', end + 1);
        }
        // When no newline follows, end is npos and the length is huge; substr then cuts it off at
        // the end of the text.
        const std::string entry = run.out.substr(at, end - at);
        EXPECT_NE(entry.find(l.text), std::string::npos) << l.option << ": " << entry;
    }
    // The scene numbers are the menu's values, beside the labels in menu order.
    EXPECT_NE(run.out.find("Sphere (1), Torus (4), Two Toroids (5), Four Spheres (6), Cylinders (7), "
                           "Cowboy (2), House (3), Blinn (8), Chicken (10), Face (12)"),
              std::string::npos)
        << run.out;
    // Values are shown under telling names such as FILE, LABEL or COLOUR. The search covers the
    // entire help, so the capitalised word TEXT may not occur in a description either.
    EXPECT_EQ(run.out.find("TEXT"), std::string::npos) << run.out;
    // Asking for help must not paint the default picture on the side.
    EXPECT_TRUE(dir_entries(dir).empty());
}

TEST_F(RenderOptionsTest, VersionPrintsTheProgramAndItsVersion)
{
    const ProgramRun run = run_painter_render({"--version"}, inDir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The expected version comes from the build through VP_VERSION, so a new version needs no
    // change here. The whole output is compared, which rules out extra lines.
    EXPECT_EQ(run.out, std::string("painter-render ") + VP_VERSION + "\n");
    EXPECT_TRUE(dir_entries(dir).empty());
}

TEST_F(RenderOptionsTest, ScenesMatchByLabelOrNumberAndNameTheDefaultFile)
{
    // A way to name a scene, the file the program should choose for it, and the menu lines its
    // recipe should contain.
    struct SceneCase {
        std::vector<std::string> args;
        const char* file;
        const char* menus;  // the recipe's menu lines
    };
    // The file name is the scene's label in lower case with hyphens for blanks, then the style:
    // Two Toroids with PAINT gives two-toroids-paint.png. The default scene and style leave no
    // menu line. Otherwise the style comes first, then the scene, then the --menu commands in the
    // order given, all in the menu's own spelling, so "wider" is recorded as Wider.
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
        // Unequal sides would reveal width and height being swapped, and four frames keep each run
        // short.
        args.insert(args.end(), {"--size", "48x32", "--frames", "4"});
        const ProgramRun run = run_painter_render(args, inDir);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "");
        // Checks the chosen name and that nothing else was written. It must stop on a mismatch,
        // since the picture is opened under that name next.
        ASSERT_EQ(dir_entries(dir), std::vector<std::string>{c.file});
        const std::string path = dir + "/" + c.file;
        const Picture picture = load_png_picture(path);
        EXPECT_EQ(picture.width, 48);
        EXPECT_EQ(picture.height, 32);
        // The complete recipe is compared. The size and "paint 4" come from the options added
        // above, while brushes=100 and seed=1 are the defaults, so changing a default breaks every
        // row.
        EXPECT_EQ(png_recipe(path), std::string("painter-recipe 1 size=48x32 brushes=100 seed=1\n") +
                                        c.menus + "resume\npaint 4\npause\n");
        // The next row expects its picture to be alone in the directory, so this one has to go
        // first.
        unlink(path.c_str());
    }
}

// Every setting with its default, in the form a recipe takes: the lines
// set the defaults again, so a recipe made of them paints the default
// picture.
TEST_F(RenderOptionsTest, PrintSettingsGivesEverySettingAndItsDefaultAsRecipeLines)
{
    const ProgramRun run = run_painter_render({"--print-settings"}, inDir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Both the values and their order are fixed here; a new setting or a changed default needs
    // this text updated.
    EXPECT_EQ(run.out,
              "set width 0.025\nset width-swing 0\nset width-rate 0.001\nset jitter 0.5\n"
              "set opacity 1\nset attraction 0.2\nset step-length 0.02\nset mosaic 0\n"
              "set surface-only 0\nset surface-tolerance 0.01\n");
    // Each printed line ends in a newline, so the output fits between the header and resume as it
    // stands. The header says version 2, the form that holds set lines.
    ASSERT_TRUE(write_bytes(dir + "/d.recipe", "painter-recipe 2 size=40x40 brushes=50 seed=3\n" +
                                                   run.out + "resume\npaint 20\npause\n"));
    ASSERT_EQ(run_painter_render({"--recipe", "d.recipe", "-o", "d.ppm"}, inDir).status, 0);
    // Gives the recipe's header and paint count as options: size=40x40 is --size 40, and paint 20
    // is --frames 20. The two runs then differ only in whether the defaults are spelled out.
    ASSERT_EQ(run_painter_render({"--size", "40", "--brushes", "50", "--seed", "3", "--frames", "20", "-o",
                      "e.ppm"}, inDir).status, 0);
    // Compares the files byte for byte. EXPECT_TRUE on the comparison keeps a failure from
    // printing two whole binary files.
    EXPECT_TRUE(read_file(dir + "/d.ppm") == read_file(dir + "/e.ppm"));
}

// A setting given the value a menu command makes of it paints exactly what
// the command paints; a recipe keeps the settings, as version 2.
TEST_F(RenderOptionsTest, SettingByValueIsTheMenuCommandItStandsFor)
{
    // Two routes to the same settings: commands given in order, and the values they should lead
    // to.
    struct Case {
        std::vector<std::string> menus;
        std::vector<std::string> sets;
    };
    // The values follow from the defaults and the commands: Wider takes width from 0.025 to 0.05,
    // More Transparent takes opacity from 1 to 0.9. Width Changing alone gives a swing of 0.005,
    // as the last row shows, and More Changing Width raises that to 0.01. A change to a default or
    // to a command's step must be carried over here.
    const Case cases[] = {
        {{"Wider"}, {"width=0.05"}},
        {{"Width Changing", "More Changing Width"}, {"width-swing=0.01"}},
        {{"More Transparent"}, {"opacity=0.9"}},
        {{"Straight"}, {"jitter=0"}},
        {{"Mosaic Mode"}, {"mosaic=1"}},
        {{"Faster Width Changing", "Width Changing"}, {"width-rate=0.002", "width-swing=0.005"}},
    };
    for (const Case& c : cases) {
        // The first setting is enough to identify a row, as no two rows begin with the same one.
        SCOPED_TRACE(c.sets[0]);
        std::vector<std::string> byMenu = {"--scene", "Face", "--style", "paint", "--size", "96",
                                           "--frames", "40", "-o", "menu.png"};
        // Must stay the same as byMenu apart from the file name, or the pictures could differ for
        // a reason unrelated to the settings.
        std::vector<std::string> bySet = {"--scene", "Face", "--style", "paint", "--size", "96",
                                          "--frames", "40", "-o", "set.png"};
        for (const std::string& m : c.menus) {
            // Appending keeps the row's order, which is the order the commands reach the program.
            byMenu.insert(byMenu.end(), {"--menu", m});
        }
        for (const std::string& v : c.sets) {
            bySet.insert(bySet.end(), {"--set", v});
        }
        // Both runs must succeed before comparing, because the file names are reused and a failed
        // run would leave the previous row's picture in place.
        ASSERT_EQ(run_painter_render(byMenu, inDir).status, 0);
        ASSERT_EQ(run_painter_render(bySet, inDir).status, 0);
        // Only the pixels are compared. The files themselves need not match, since one was asked
        // for by menu commands and the other by values.
        EXPECT_TRUE(load_png_picture(dir + "/menu.png").rgb == load_png_picture(dir + "/set.png").rgb);
        const std::string recipe = png_recipe(dir + "/set.png");
        // Looks at the first 17 characters, the length of the expected start. The blank after the
        // 2 keeps a version such as 20 from matching.
        EXPECT_EQ(recipe.compare(0, 17, "painter-recipe 2 "), 0) << recipe;
        // The recipe in the PNG paints it again.
        ASSERT_EQ(run_painter_render({"--recipe", "set.png", "-o", "again.png"}, inDir).status, 0);
        // Completes the chain: the command, the value and the recipe kept from the value all lead
        // to the same pixels.
        EXPECT_TRUE(load_png_picture(dir + "/again.png").rgb == load_png_picture(dir + "/set.png").rgb);
    }
}

TEST_F(RenderOptionsTest, StandardOutputHoldsDiagnosticsOnlyWhenAskedFor)
{
    // The paint style's first frame prints a line for every facet.
    const std::vector<std::string> args = {"--style", "paint", "--frames", "30", "--size", "64",
                                           "-o", "p.png"};
    // This run without the flag is the reference: the same arguments must leave both output
    // streams empty.
    const ProgramRun quiet = run_painter_render(args, inDir);
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");

    // Copies the arguments so that the two runs differ in nothing but the added flag.
    std::vector<std::string> loud = args;
    loud.push_back("--diagnostics");
    const ProgramRun run = run_painter_render(loud, inDir);
    EXPECT_EQ(run.status, 0) << run.err;
    // Diagnostics belong on standard output; standard error stays empty even when they are
    // switched on.
    EXPECT_EQ(run.err, "");
    size_t lines = 0;
    for (char c : run.out) {
        // The comparison counts as 1 for a newline and 0 otherwise, so this adds up the lines.
        lines += c == '\n';
    }
    // A loose lower bound and not an exact count: it shows that the per-facet lines arrived
    // without tying the test to the number of facets.
    EXPECT_GT(lines, 1000u);
    // Both runs write p.png, so a single entry shows that the diagnostics did not create a file of
    // their own.
    EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"p.png"});
}

}  // namespace
