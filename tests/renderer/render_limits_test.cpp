// painter-render's limits from both sides: every bounded option taken at
// its limit (read as that value) and refused with its message one step
// beyond, through the option parser itself, since most of those values
// would run for hours; the largest pictures through the program.
// And what the program writes at those limits replays: the recipe of a
// picture painted with --turn 10000 0 (and the other picture controls at
// their ends) paints the same picture again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "painter/renderer/render_options.h"
#include "painter/session/settings.h"
#include "tests/support/driver_limit.h"
#include "tests/support/files.h"
#include "tests/support/painter_render.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir_test.h"

namespace {

// Exercises painter-render's options at and just past their bounds in two ways. The parameterised
// test calls the parser in-process: parse() fills the file-wide options and message, the row's
// getter reads the accepted value, and a second parse must fail with the exact text. Rows come
// from a fixed table plus two generated for each entry of settingTable. The other tests start the
// program in the test's directory and inspect its status, errors, picture size and embedded
// recipe. Since options and message are shared, a result must be read before the next parse.
RenderOptions options;
// Holds the text of the latest parse only; the tests compare it whole, so it has to be roomy
// enough for the longest refusal.
char message[16384];

// Parses args after the program's name.
RenderParseResult parse(const std::vector<std::string>& args)
{
    // The first slot stands for the program's name, as in main's argv, so the real arguments start
    // at index 1.
    std::vector<const char*> argv = {"painter-render"};
    for (const std::string& a : args) {
        // These pointers borrow the strings in args, which the caller keeps alive for the whole
        // call.
        argv.push_back(a.c_str());
    }
    // Cleared first, so a parse that writes no message cannot leave the text of an earlier refusal
    // to be compared or printed.
    message[0] = '\0';
    return parse_render_options(static_cast<int>(argv.size()), argv.data(), options, message,
                                sizeof message);
}

// Repeats a group of arguments in order, for options limited by how often they are given. times(2,
// {"--menu", "Wider"}) gives four strings: --menu, Wider, --menu, Wider. A count of zero gives an
// empty list.
std::vector<std::string> times(int count, const std::vector<std::string>& args)
{
    std::vector<std::string> all;
    for (int i = 0; i < count; i++) {
        all.insert(all.end(), args.begin(), args.end());
    }
    return all;
}

// A name of exactly length bytes ending in ending, in short directories.
std::string path_of(size_t length, const std::string& ending)
{
    // Needs length to be at least ending's size; with a shorter length both steps below are
    // skipped and ending comes back alone, longer than asked.
    std::string path;
    // Adds two bytes at a time while they still fit. For length 9 and ".png" the sums are 6, 8 and
    // 10, so the loop stops at "a/a/" with 8 of the 9 bytes used.
    while (path.size() + ending.size() + 2 <= length) {
        path += "a/";
    }
    // Fills the one byte left when the remainder is odd: length 9 gives "a/a/b.png", while length
    // 8 needs no filler and gives "a/a/.png".
    if (path.size() + ending.size() < length) {
        path += "b";
    }
    return path + ending;
}

// One row of the parameterised test: arguments that must parse, how to read the value back, and
// arguments that must be refused with exactly this message.
struct OptionLimit {
    // Becomes part of the test's name, so it must be unique among the rows and hold only letters,
    // digits and underscores.
    std::string name;
    std::vector<std::string> atLimit;
    double (*parsed)(const RenderOptions&);  // the value read
    // A double holds every 32-bit whole number and every float exactly, so one type serves all
    // rows and the comparison needs no tolerance.
    double expected;
    std::vector<std::string> beyond;
    std::string message;
};

// The getters share one signature so that a row can store any of them as a plain function pointer.
double brushes(const RenderOptions& o) { return o.brushes; }
double frames(const RenderOptions& o) { return static_cast<double>(o.frames); }
double settle(const RenderOptions& o) { return static_cast<double>(o.settle); }
double every(const RenderOptions& o) { return static_cast<double>(o.every); }
double width(const RenderOptions& o) { return o.width; }
double height(const RenderOptions& o) { return o.height; }
double seed(const RenderOptions& o) { return o.seed; }
double threads(const RenderOptions& o) { return o.threads; }
double video_every(const RenderOptions& o) { return static_cast<double>(o.videoEvery); }
double fps(const RenderOptions& o) { return o.fps; }
// A float widened to double keeps its exact value, which is why SmallestZoom expects 0.01f; the
// double 0.01 is a slightly different number and would not compare equal.
double zoom(const RenderOptions& o) { return o.zoom; }
double turn_x(const RenderOptions& o) { return o.turnX; }
double turn_y(const RenderOptions& o) { return o.turnY; }
// Reads the component that the row pushes out of range: BrightestBackground goes from 255 to 256
// in the first place, DarkestBackground from 0 to -1 in the last.
double red(const RenderOptions& o) { return o.background[0]; }
double blue(const RenderOptions& o) { return o.background[2]; }
// Index 0 is enough because each generated row gives a single --set.
double first_setting(const RenderOptions& o) { return o.settingValues[0]; }
double menu_count(const RenderOptions& o) { return o.menuCount; }
double setting_count(const RenderOptions& o) { return o.settingCount; }
// Measuring the stored name shows that it was kept whole: a name cut short at the limit would come
// back with a smaller length.
double output_length(const RenderOptions& o) { return static_cast<double>(strlen(o.output)); }
double recipe_length(const RenderOptions& o) { return static_cast<double>(strlen(o.recipe)); }
double scene_file_length(const RenderOptions& o) { return static_cast<double>(strlen(o.sceneFile)); }
double video_length(const RenderOptions& o) { return static_cast<double>(strlen(o.video)); }

// Builds the whole parameter list. The fixed rows come first, then the generated ones, which
// follow settingTable and so cover a setting added there without a new row here.
std::vector<OptionLimit> option_limits()
{
    // These endings begin with the quote that closes the refused value, so a row writes the
    // opening quote and the value and then appends one. Only --frames adds " or auto" after it.
    const std::string frameRange = "\" is not a whole number from 0 to 100000000";
    const std::string sizeRange = "\" is not N or WxH with sides from 1 to 65536";
    const std::string turnRange = "\" is not two whole numbers from -10000 to 10000";
    const std::string colourRange = "\" is not #rrggbb or R,G,B from 0 to 255";
    const std::string longest = std::to_string(maxPathLength - 1);
    // The two argument lists of a row differ just in the value under test, so nothing else can
    // cause the refusal. The video rows carry --video in both, since --fps and --video-every are
    // refused without it. For zoom the refused values are the neighbouring floats written to nine
    // digits: the float after 100 is about 100.0000076, given as 100.000008. Path rows stop at
    // maxPathLength - 1 bytes, and one byte more is too long.
    std::vector<OptionLimit> cases = {
        {"MostBrushes", {"--brushes", "65536"}, brushes, 65536, {"--brushes", "65537"},
         "--brushes: \"65537\" is not a whole number from 1 to 65536"},
        {"FewestBrushes", {"--brushes", "1"}, brushes, 1, {"--brushes", "0"},
         "--brushes: \"0\" is not a whole number from 1 to 65536"},
        {"MostFrames", {"--frames", "100000000"}, frames, 1e8, {"--frames", "100000001"},
         "--frames: \"100000001" + frameRange + " or auto"},
        {"FewestFrames", {"--frames", "0"}, frames, 0, {"--frames", "-1"}, "--frames: \"-1" + frameRange + " or auto"},
        {"LongestSettle", {"--settle", "100000000"}, settle, 1e8, {"--settle", "100000001"},
         "--settle: \"100000001" + frameRange},
        {"NoSettle", {"--settle", "0"}, settle, 0, {"--settle", "-1"}, "--settle: \"-1" + frameRange},
        {"LongestEvery", {"--every", "100000000"}, every, 1e8, {"--every", "100000001"},
         "--every: \"100000001" + frameRange},
        {"NoEvery", {"--every", "0"}, every, 0, {"--every", "-1"}, "--every: \"-1" + frameRange},
        {"WidestSize", {"--size", "65536x1"}, width, 65536, {"--size", "65537x1"},
         "--size: \"65537x1" + sizeRange},
        {"TallestSize", {"--size", "1x65536"}, height, 65536, {"--size", "1x65537"},
         "--size: \"1x65537" + sizeRange},
        {"SmallestSize", {"--size", "1"}, width, 1, {"--size", "0"}, "--size: \"0" + sizeRange},
        {"LargestSeed", {"--seed", "4294967295"}, seed, 4294967295.0, {"--seed", "4294967296"},
         "--seed: \"4294967296\" is not a whole number from 0 to 4294967295"},
        {"SmallestSeed", {"--seed", "0"}, seed, 0, {"--seed", "-1"},
         "--seed: \"-1\" is not a whole number from 0 to 4294967295"},
        {"MostThreads", {"--threads", "16"}, threads, 16, {"--threads", "17"},
         "--threads: \"17\" is not a whole number from 1 to 16"},
        {"FewestThreads", {"--threads", "1"}, threads, 1, {"--threads", "0"},
         "--threads: \"0\" is not a whole number from 1 to 16"},
        {"LongestVideoEvery", {"--video", "v.mp4", "--video-every", "100000000"}, video_every, 1e8,
         {"--video", "v.mp4", "--video-every", "100000001"},
         "--video-every: \"100000001\" is not a whole number from 1 to 100000000"},
        {"ShortestVideoEvery", {"--video", "v.mp4", "--video-every", "1"}, video_every, 1,
         {"--video", "v.mp4", "--video-every", "0"},
         "--video-every: \"0\" is not a whole number from 1 to 100000000"},
        {"MostFps", {"--video", "v.webm", "--fps", "120"}, fps, 120, {"--video", "v.webm", "--fps", "121"},
         "--fps: \"121\" is not a whole number from 1 to 120"},
        {"FewestFps", {"--video", "v.mp4", "--fps", "1"}, fps, 1, {"--video", "v.mp4", "--fps", "0"},
         "--fps: \"0\" is not a whole number from 1 to 120"},
        {"MostGifFps", {"--video", "v.gif", "--fps", "50"}, fps, 50, {"--video", "v.gif", "--fps", "51"},
         "--fps: a GIF shows at most 50 frames a second"},
        {"LargestZoom", {"--zoom", "100"}, zoom, 100, {"--zoom", "100.000008"},
         "--zoom: \"100.000008\" is not a number from 0.01 to 100"},
        {"SmallestZoom", {"--zoom", "0.01"}, zoom, 0.01f, {"--zoom", "0.00999999885"},
         "--zoom: \"0.00999999885\" is not a number from 0.01 to 100"},
        {"TurnRight", {"--turn", "10000", "0"}, turn_x, 10000, {"--turn", "10001", "0"},
         "--turn: \"10001 0" + turnRange},
        {"TurnDown", {"--turn", "0", "-10000"}, turn_y, -10000, {"--turn", "0", "-10001"},
         "--turn: \"0 -10001" + turnRange},
        {"BrightestBackground", {"--background", "255,255,255"}, red, 255,
         {"--background", "256,255,255"}, "--background: \"256,255,255" + colourRange},
        {"DarkestBackground", {"--background", "0,0,0"}, blue, 0, {"--background", "0,0,-1"},
         "--background: \"0,0,-1" + colourRange},
        {"MostMenuCommands", times(maxMenuOptions, {"--menu", "Wider"}), menu_count, maxMenuOptions,
         times(maxMenuOptions + 1, {"--menu", "Wider"}), "--menu: more than 10000 commands"},
        {"MostSettings", times(maxSettingOptions, {"--set", "width=0.5"}), setting_count,
         maxSettingOptions, times(maxSettingOptions + 1, {"--set", "width=0.5"}),
         "--set: more than 1000 settings"},
        {"LongestOutput", {"-o", path_of(maxPathLength - 1, ".png")}, output_length,
         maxPathLength - 1, {"-o", path_of(maxPathLength, ".png")}, "--output: path too long"},
        {"LongestRecipe", {"--recipe", path_of(maxPathLength - 1, ".recipe")}, recipe_length,
         maxPathLength - 1, {"--recipe", path_of(maxPathLength, ".recipe")},
         "--recipe: path too long"},
        {"LongestSceneFile", {"--scene-file", path_of(maxPathLength - 1, ".scene")},
         scene_file_length, maxPathLength - 1, {"--scene-file", path_of(maxPathLength, ".scene")},
         "--scene-file: path too long"},
        {"LongestVideo", {"--video", path_of(maxPathLength - 1, ".mp4")}, video_length,
         maxPathLength - 1, {"--video", path_of(maxPathLength, ".mp4")}, "--video: path too long"},
    };
    // Each setting at both ends of its range, and the first value beyond.
    for (int i = 0; i < settingCount; i++) {
        const SettingEntry& s = settingTable[i];
        // A non-null whole marks a setting that takes whole numbers only, so its next value is a
        // full step away and not the next float.
        const bool whole = s.whole != nullptr;
        // Each pair is the limit, then the first value outside it. A whole setting from 0 to 1
        // gives 0 with -1 and 1 with 2; a fractional one gives 1 with about 1.00000012. The float
        // arguments select the float nextafter; a step of double size would round back to the
        // limit when stored.
        const float ends[2][2] = {
            {s.min, whole ? s.min - 1.0f : std::nextafter(s.min, -INFINITY)},
            {s.max, whole ? s.max + 1.0f : std::nextafter(s.max, INFINITY)}};
        for (int end = 0; end < 2; end++) {
            char at[32];
            char past[32];
            char range[64];
            // The text must read back as the very same float, because the row expects the parsed
            // value to equal the limit exactly.
            format_setting_value(ends[end][0], at, sizeof at);
            format_setting_value(ends[end][1], past, sizeof past);
            // Supplies the wording that ends the refusal, such as "0 to 1" or "a whole number 0 to
            // 1".
            format_setting_range(s, range, sizeof range);
            std::string name = std::string("Set_") + s.name + (end == 0 ? "_Least" : "_Most");
            // GoogleTest does not accept hyphens in parameter names, so width-swing at its lower
            // end becomes Set_width_swing_Least.
            for (char& ch : name) {
                ch = ch == '-' ? '_' : ch;
            }
            cases.push_back({name, {"--set", std::string(s.name) + "=" + at}, first_setting,
                             ends[end][0], {"--set", std::string(s.name) + "=" + past},
                             std::string("--set: ") + s.name + " \"" + past + "\" is not " + range});
        }
    }
    return cases;
}

// GoogleTest finds this overload through the argument's namespace and uses it to describe a row;
// otherwise it would fall back to dumping the object's bytes.
void PrintTo(const OptionLimit& c, std::ostream* out)
{
    *out << c.name;
}

// Names each test after its row instead of its index, so a failure or a filter shows the limit
// concerned.
std::string limit_name(const ::testing::TestParamInfo<OptionLimit>& info)
{
    return info.param.name;
}

// Carries no state of its own; what a parse leaves behind lives in the file-wide options and
// message.
class RenderOptionLimit : public ::testing::TestWithParam<OptionLimit> {};

TEST_P(RenderOptionLimit, IsTakenAtTheLimitAndRefusedBeyondIt)
{
    const OptionLimit& c = GetParam();
    // Stops the test on a refusal, since the value read next would not come from an accepted
    // command line.
    ASSERT_EQ(parse(c.atLimit), renderRun) << message;
    // Has to run before the second parse, which writes into the same options.
    EXPECT_EQ(c.parsed(options), c.expected);
    EXPECT_EQ(parse(c.beyond), renderUsageError);
    EXPECT_EQ(std::string(message), c.message);
}

INSTANTIATE_TEST_SUITE_P(Limits, RenderOptionLimit, ::testing::ValuesIn(option_limits()),
                         limit_name);

using RenderLimitRun = ProgramDirTest;

// The largest side, the driver's own and one more, is painted (beyond the
// driver's, in tiles); one more than the largest is refused before any work.
TEST_F(RenderLimitRun, TheLargestSidesArePaintedAndOneMoreRefused)
{
    const int limit = driver_limit();
    // Every size below is built from this number, so without a usable limit there is nothing to
    // paint.
    ASSERT_GT(limit, 0);
    const std::vector<std::string> sides = {std::to_string(limit), std::to_string(limit + 1),
                                            "65536"};
    for (const std::string& side : sides) {
        // Both orientations are tried, so width and height each reach the limit while the picture
        // stays one pixel thin.
        for (const std::string& size : {side + "x1", "1x" + side}) {
            SCOPED_TRACE(size);
            const ProgramRun run = run_painter_render(
                {"--size", size, "--brushes", "1", "--frames", "1", "-q", "-o", "p.ppm"}, inDir);
            EXPECT_EQ(run.status, 0) << run.err;
            // Every run writes the same p.ppm. Consecutive sizes always differ, so a picture left
            // by the previous run cannot pass for this one.
            const Picture picture = load_ppm_picture(path("p.ppm"));
            EXPECT_EQ(std::to_string(picture.width) + "x" + std::to_string(picture.height), size);
        }
    }
    // Uses a file name that no earlier run wrote, so the check for its absence below proves that
    // this run created nothing.
    const ProgramRun run =
        run_painter_render({"--size", "1x65537", "--frames", "1", "-q", "-o", "q.ppm"}, inDir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "painter-render: --size: \"1x65537\" is not N or WxH with sides from 1 to 65536\n");
    EXPECT_EQ(file_kind(path("q.ppm")), "none");
}

// A picture painted with the picture controls at their limits carries a
// recipe that paints it again, bit for bit.
TEST_F(RenderLimitRun, APictureAtTheLimitsReplaysFromItsRecipe)
{
    // A sphere too small to frame: --fit's zoom stops at its limit.
    ASSERT_TRUE(write_bytes(path("dot.scene"), "painter-scene 1\nsphere centre 0.5 0 0 radius 0.000001\n"));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* recipeLine;  // a line the recipe must hold
    };
    // Each recipeLine ends in a newline, so "zoom 100" cannot be satisfied by a longer number such
    // as 1000. The second row sets many controls together but looks for its turn line only; the
    // replay comparison covers the rest.
    const Case cases[] = {
        {"turn of the limit", {"--turn", "10000", "0"}, "turn 10000 0\n"},
        {"every control at an end",
         {"--turn", "-10000", "10000", "--zoom", "100", "--seed", "4294967295", "--brushes", "65536",
          "--background", "255,255,255", "--set", "jitter=100", "--set", "opacity=10", "--set",
          "width=1", "--settle", "1"},
         "turn -10000 10000\n"},
        {"the smallest zoom", {"--zoom", "0.01", "--surface-only"}, "zoom 0.01\n"},
        {"a fit beyond the largest zoom", {"--scene-file", "dot.scene", "--fit", "--zoom", "100"},
         "zoom 100\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A small picture and three frames keep even the row with 65536 brushes short. The row's
        // own arguments follow these.
        std::vector<std::string> args = {"--size", "24", "--frames", "3", "-q", "-o", "a.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun painted = run_painter_render(args, inDir);
        // Must stop here on failure, or the replay would use the a.png of the previous row.
        ASSERT_EQ(painted.status, 0) << painted.err;
        const std::string recipe = png_recipe(path("a.png"));
        EXPECT_NE(recipe.find(c.recipeLine), std::string::npos) << recipe;
        // The PNG itself serves as the recipe file. No size, seed or control is repeated, so
        // whatever the replay paints comes from what the picture carries.
        const ProgramRun replayed =
            run_painter_render({"--recipe", "a.png", "-q", "-o", "b.png"}, inDir);
        ASSERT_EQ(replayed.status, 0) << replayed.err << recipe;
        EXPECT_TRUE(same_picture(load_png_picture(path("a.png")), load_png_picture(path("b.png"))));
        // The copy must carry the same recipe too, so a replayed picture can be replayed again.
        EXPECT_EQ(png_recipe(path("b.png")), recipe);
    }
}

}  // namespace
