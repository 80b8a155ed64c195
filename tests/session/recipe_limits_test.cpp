// Every limit of the recipe reader, from both sides: a recipe at the limit
// itself is read, the first value beyond it is refused with its message;
// every setting at both ends of its range likewise. And the values a
// session records itself at those limits (a turn of exactly the limit, a
// drag beyond it, the zoom's ends, the largest scene file) are written as
// a recipe that reads back to the same events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "painter/shading/view.h"
#include "painter/scenes/scenes.h"
#include "painter/session/commands.h"
#include "painter/session/recipe.h"
#include "painter/session/settings.h"
#include "common/image_file.h"
#include "tests/support/case_name.h"
#include "tests/support/sessions.h"
#include "tests/support/temp_dir_test.h"

namespace {

// Shared by the tests below: parse_message fills recipe, and a written recipe is read back into
// again so that the two can be compared. Each test must parse afresh before it uses them.
Recipe recipe;
Recipe again;
// One byte more than the longest recipe, for the terminator.
char text[maxRecipeText + 1];

const std::string header = "painter-recipe 2 size=8x8 brushes=1 seed=1\n";

// The events of two recipes field by field (their padding is no part of
// them): the index of the first that differs, or -1.
int first_different_event(const Recipe& a, const Recipe& b)
{
    // Covers only the events both recipes have; a difference in their number is settled by the
    // return below.
    for (int i = 0; i < a.eventCount && i < b.eventCount; i++) {
        const RecipeEvent& x = a.events[i];
        const RecipeEvent& y = b.events[i];
        // The floats are compared as bytes, so a value must come back bit for bit: even 0 and -0
        // count as different.
        if (x.kind != y.kind || x.command != y.command || x.setting != y.setting ||
            x.colour != y.colour || x.dx != y.dx || x.dy != y.dy || x.width != y.width ||
            x.height != y.height || x.count != y.count ||
            memcmp(&x.value, &y.value, sizeof x.value) != 0 ||
            memcmp(&x.across, &y.across, sizeof x.across) != 0 ||
            memcmp(&x.up, &y.up, sizeof x.up) != 0) {
            return i;
        }
    }
    // When one list is the start of the other, the first difference is the index just past the
    // shorter one.
    return a.eventCount == b.eventCount ? -1 : std::min(a.eventCount, b.eventCount);
}

// The message of parsing source, "" when it is read.
std::string parse_message(const std::string& source)
{
    // Leaves the parsed recipe in the shared recipe, which the write-back test goes on to use.
    char message[1024] = "";
    if (parse_recipe(source.data(), source.size(), "r.recipe", recipe, message, sizeof message)) {
        return "";
    }
    // A refusal without text must not look like success, which is the empty string.
    return message[0] != '\0' ? message : "refused with no message";
}

std::string with_header(const std::string& settings)
{
    return "painter-recipe 2 " + settings + "\n";
}

std::string repeated(const std::string& text, int times)
{
    std::string s;
    for (int i = 0; i < times; i++) {
        s += text;
    }
    return s;
}

// Header, then comment lines that make the recipe exactly bytes long.
std::string recipe_of_bytes(size_t bytes)
{
    std::string s = header;
    while (s.size() < bytes) {
        // Each filler line takes at most 500 bytes with its newline, which keeps it within the
        // line limit, so only the total size is under test.
        const size_t line = std::min<size_t>(bytes - s.size(), 500);
        // A comment needs two bytes, the # and the newline. A remainder of one becomes an empty
        // line, since line - 2 would wrap round to a huge count.
        s += line == 1 ? std::string("\n") : "#" + std::string(line - 2, 'x') + "\n";
    }
    return s;
}

// A scene file of one ball and comment lines, exactly bytes long with its
// last newline.
std::string scene_of_bytes(size_t bytes)
{
    // These two lines take 47 bytes, the least this can return; a smaller request still gets all
    // 47.
    std::string s = "painter-scene 1\nsphere centre 0 0 0 radius 0.5\n";
    while (s.size() < bytes) {
        // Filled with lines as long as a scene allows, so the largest scenes need few recipe
        // lines.
        const size_t line = std::min<size_t>(bytes - s.size(), maxSceneLine);
        s += line == 1 ? std::string("\n") : "#" + std::string(line - 2, 'x') + "\n";
    }
    return s;
}

// A recipe carrying scene as its scene block, named name.
std::string carrying(const std::string& scene, const std::string& name = "s.scene")
{
    std::string s = header + "scene-file " + name + "\n";
    size_t start = 0;
    while (start < scene.size()) {
        // The scene must end in a newline. Without one, find returns npos, stop + 1 wraps to 0 and
        // the loop starts over.
        const size_t stop = scene.find('\n', start);
        const std::string line = scene.substr(start, stop - start);
        // Every scene line gets a bar in front, and an empty one the bar alone, so the block keeps
        // the scene's line count.
        s += line.empty() ? "|\n" : "| " + line + "\n";
        start = stop + 1;
    }
    return s;
}

std::string paints(int lines, long last)
{
    return header + "resume\n" + repeated("paint 100000000\n", lines) + "paint " +
           std::to_string(last) + "\n";
}

// One limit seen from both sides. The strings are owned because many of them are put together at
// run time, from the limits and the table of settings.
struct LimitCase {
    std::string name;
    std::string atLimit;  // read
    std::string beyond;   // refused
    std::string message;  // with this message
};

// Builds the cases for both parameterised tests: a fixed list for the header, the commands and the
// sizes, then two for each entry of settingTable, so a new setting is covered without an edit
// here.
std::vector<LimitCase> limit_cases()
{
    // The message is assembled as opening, refused value, then a range that starts with the
    // closing quote.
    const std::string notASize = "r.recipe:1: size \"";
    const std::string sizeRange = "\" is not WxH with sides from 1 to 100000";
    const std::string brushesRange = "\" is not a whole number from 1 to 65536";
    const std::string seedRange = "\" is not a whole number from 0 to 4294967295";
    const std::string colourRange = "\" is not #rrggbb or R,G,B from 0 to 255";
    // A bad background line is answered with its whole form and does not quote the value, so both
    // ends share one message. The resize line works the same way.
    const std::string backgroundLine =
        "r.recipe:2: \"background\" takes one colour, #rrggbb or R,G,B from 0 to 255";
    const std::string resizeLine = "r.recipe:2: \"resize\" takes the new size as WxH";
    std::vector<LimitCase> cases = {
        {"LargestWidth", with_header("size=100000x1 brushes=1 seed=1"),
         with_header("size=100001x1 brushes=1 seed=1"), notASize + "100001x1" + sizeRange},
        {"LargestHeight", with_header("size=1x100000 brushes=1 seed=1"),
         with_header("size=1x100001 brushes=1 seed=1"), notASize + "1x100001" + sizeRange},
        {"SmallestSize", with_header("size=1x1 brushes=1 seed=1"),
         with_header("size=1x0 brushes=1 seed=1"), notASize + "1x0" + sizeRange},
        {"MostBrushes", with_header("size=8x8 brushes=65536 seed=1"),
         with_header("size=8x8 brushes=65537 seed=1"), "r.recipe:1: brushes \"65537" + brushesRange},
        {"FewestBrushes", with_header("size=8x8 brushes=1 seed=1"),
         with_header("size=8x8 brushes=0 seed=1"), "r.recipe:1: brushes \"0" + brushesRange},
        {"LargestSeed", with_header("size=8x8 brushes=1 seed=4294967295"),
         with_header("size=8x8 brushes=1 seed=4294967296"),
         "r.recipe:1: seed \"4294967296" + seedRange},
        {"SmallestSeed", with_header("size=8x8 brushes=1 seed=0"),
         with_header("size=8x8 brushes=1 seed=-1"), "r.recipe:1: seed \"-1" + seedRange},
        {"HeaderBackgroundLargest", with_header("size=8x8 brushes=1 seed=1 background=255,255,255"),
         with_header("size=8x8 brushes=1 seed=1 background=255,256,255"),
         "r.recipe:1: background \"255,256,255" + colourRange},
        {"HeaderBackgroundSmallest", with_header("size=8x8 brushes=1 seed=1 background=0,0,0"),
         with_header("size=8x8 brushes=1 seed=1 background=0,0,-1"),
         "r.recipe:1: background \"0,0,-1" + colourRange},
        {"LongestPaint", header + "resume\npaint 100000000\n", header + "resume\npaint 100000001\n",
         "r.recipe:3: count 100000001 is beyond the limit of 100000000"},
        {"ShortestPaint", header + "resume\npaint 1\n", header + "resume\npaint 0\n",
         "r.recipe:3: count 0 is not positive"},
        {"FramesInAll", paints(9, 100000000), paints(10, 1),
         "r.recipe:13: more than 1000000000 frames in all"},
        {"TurnRight", header + "menu Rotate\nturn 10000 10000\n", header + "menu Rotate\nturn 10001 0\n",
         "r.recipe:3: turn 10001 is beyond the limit of 10000 pixels"},
        {"TurnLeft", header + "menu Rotate\nturn -10000 -10000\n",
         header + "menu Rotate\nturn 0 -10001\n",
         "r.recipe:3: turn -10001 is beyond the limit of 10000 pixels"},
        {"LargestResize", header + "resize 100000x100000\n", header + "resize 100000x100001\n",
         resizeLine},
        {"SmallestResize", header + "resize 1x1\n", header + "resize 0x1\n", resizeLine},
        {"LargestZoom", header + "zoom 100\n", header + "zoom 100.000008\n",
         "r.recipe:2: zoom \"100.000008\" is not a number from 0.01 to 100"},
        {"SmallestZoom", header + "zoom 0.01\n", header + "zoom 0.00999999885\n",
         "r.recipe:2: zoom \"0.00999999885\" is not a number from 0.01 to 100"},
        {"ShiftAcross", header + "shift 10 -10\n", header + "shift 10.000001 0\n",
         "r.recipe:2: shift \"10.000001\" is not a number from -10 to 10"},
        {"ShiftUp", header + "shift -10 10\n", header + "shift 0 -10.000001\n",
         "r.recipe:2: shift \"-10.000001\" is not a number from -10 to 10"},
        {"BackgroundLargest", header + "background 255,255,255\n", header + "background 256,0,0\n",
         backgroundLine},
        {"BackgroundSmallest", header + "background 0,0,0\n", header + "background 0,-1,0\n",
         backgroundLine},
        {"Commands", header + repeated("resume\npause\n", maxRecipeEvents / 2),
         header + repeated("resume\npause\n", maxRecipeEvents / 2) + "resume\n",
         "r.recipe:20002: more than 20000 commands"},
        {"LineBytes", header + "#" + std::string(510, 'x') + "\n",
         header + "#" + std::string(511, 'x') + "\n", "r.recipe:2: line too long"},
        {"TextBytes", recipe_of_bytes(maxRecipeText), recipe_of_bytes(maxRecipeText + 1),
         "r.recipe: too long for a recipe (over 1 MiB)"},
        {"SceneName", carrying(scene_of_bytes(100), std::string(255, 'n')),
         carrying(scene_of_bytes(100), std::string(256, 'n')),
         "r.recipe:2: the scene's name is longer than 255 bytes"},
        // The lines' text, without the newline that ends the last.
        {"SceneText", carrying(scene_of_bytes(maxSceneFileBytes + 1)),
         carrying(scene_of_bytes(maxSceneFileBytes + 2)),
         "r.recipe:47: the scene's text is larger than a scene file (over 64 KiB)"},
        {"SceneLineBytes", carrying(scene_of_bytes(100) + "#" + std::string(1534, 'x') + "\n"),
         carrying(scene_of_bytes(100) + "#" + std::string(1535, 'x') + "\n"),
         "r.recipe:6: line too long"},
    };
    // Each setting at both ends of its range, and the first value beyond.
    for (int i = 0; i < settingCount; i++) {
        const SettingEntry& s = settingTable[i];
        // A non-null whole marks a setting that takes whole numbers, whose first value outside the
        // range is 1 away. For the others it is the next float, the smallest step there is.
        const bool whole = s.whole != nullptr;
        // The first index picks the end, least or most; the second picks the value at the limit or
        // the one just past it.
        const float ends[2][2] = {
            {s.min, whole ? s.min - 1.0f : std::nextafter(s.min, -INFINITY)},
            {s.max, whole ? s.max + 1.0f : std::nextafter(s.max, INFINITY)}};
        for (int end = 0; end < 2; end++) {
            char at[32];
            char past[32];
            char range[64];
            // The text comes from the program's own formatter, which has to write neighbouring
            // floats differently: if past read the same as the limit, the recipe would be accepted
            // and the case would fail.
            format_setting_value(ends[end][0], at, sizeof at);
            format_setting_value(ends[end][1], past, sizeof past);
            // Taken from the table like the limits, so that a changed range needs no new message
            // here.
            format_setting_range(s, range, sizeof range);
            cases.push_back({std::string("Setting_") + s.name + (end == 0 ? "_Least" : "_Most"),
                             header + "set " + s.name + " " + at + "\n",
                             header + "set " + s.name + " " + past + "\n",
                             std::string("r.recipe:2: ") + s.name + " \"" + past + "\" is not " +
                                 range});
        }
    }
    return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LimitCase. It keeps failure output to the name, as a case can hold recipes of over 1 MiB.
void PrintTo(const LimitCase& c, std::ostream* out)
{
    *out << c.name;
}

// Holds no state of its own; what the tests share is in the variables at the top.
class RecipeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RecipeLimit, IsReadAtTheLimitAndRefusedBeyondIt)
{
    const LimitCase& c = GetParam();
    // The accepted text goes first and the refused one second, both into the same recipe, so a
    // refusal is also tried on a recipe that already holds something.
    EXPECT_EQ(parse_message(c.atLimit), "");
    EXPECT_EQ(parse_message(c.beyond), c.message);
}

// Read at the limit, written, and read again: the same events, the same
// text.
TEST_P(RecipeLimit, WritesAtTheLimitTextThatReadsBack)
{
    const LimitCase& c = GetParam();
    // Parsed again here, not taken over from the test above, so that this test can run alone or in
    // any order.
    ASSERT_EQ(parse_message(c.atLimit), "");
    const long length = format_recipe(recipe, text, sizeof text);
    // Stops on a failed or empty write before the length is cast to an unsigned size.
    ASSERT_GT(length, 0);
    char message[1024] = "";
    ASSERT_TRUE(parse_recipe(text, static_cast<size_t>(length), "written.recipe", again, message,
                             sizeof message))
        << message;
    EXPECT_EQ(first_different_event(again, recipe), -1);
    // The event comparison does not look at the scene, so its text is checked here, by length and
    // not up to a terminator.
    EXPECT_EQ(std::string(again.scene.text, again.scene.length),
              std::string(recipe.scene.text, recipe.scene.length));
}

std::string limit_name(const ::testing::TestParamInfo<LimitCase>& info)
{
    // GoogleTest allows only letters, digits and underscores in these names, and setting names may
    // hold hyphens.
    std::string name = info.param.name;
    for (char& ch : name) {
        if (ch == '-') {
            ch = '_';
        }
    }
    return name;
}

// ValuesIn copies the cases, so the temporary vector need not outlive this statement.
INSTANTIATE_TEST_SUITE_P(Limits, RecipeLimit, ::testing::ValuesIn(limit_cases()), limit_name);

// A PNG carries a recipe of the largest size, which reads back from the
// file and from memory (the page's way); one byte more is refused.
using RecipeLimitInAPng = TempDirTest;

TEST_F(RecipeLimitInAPng, TheLargestRecipeReadsBackAndOneByteMoreIsRefused)
{
    // Four black pixels: the picture only has to be valid, as the recipe text is what is measured.
    const unsigned char pixels[2 * 2 * 3] = {};
    const RgbImage image = {pixels, 2, 2, topRowFirst};
    for (size_t bytes : {maxRecipeText, maxRecipeText + 1}) {
        SCOPED_TRACE(bytes);
        const std::string source = recipe_of_bytes(bytes);
        FileError error;
        // Saving succeeds for both sizes, in the file and in memory; the limit is applied when the
        // recipe is read.
        ASSERT_TRUE(save_png(path("r.png").c_str(), image, recipeTextKey, source.c_str(), &error))
            << error.reason;
        unsigned char* png = nullptr;
        size_t size = 0;
        ASSERT_TRUE(encode_png_memory(image, recipeTextKey, source.c_str(), &png, &size, &error))
            << error.reason;
        char message[1024] = "";
        const bool fromFile = load_recipe(path("r.png").c_str(), recipe, message, sizeof message);
        // Kept as a copy because the second read reuses the buffer.
        const std::string fileMessage = message;
        // Cleared so that text left by the first read cannot pass for a message of the second.
        message[0] = '\0';
        const bool fromMemory = read_recipe_bytes(png, size, "r.png", recipe, message, sizeof message);
        // The encoder's buffer belongs to the caller. It is released before the checks, since
        // nothing below needs it.
        free(png);
        if (bytes == maxRecipeText) {
            EXPECT_TRUE(fromFile) << fileMessage;
            EXPECT_TRUE(fromMemory) << message;
        } else {
            EXPECT_FALSE(fromFile);
            // The file is named by its full path, the bytes in memory by the name passed in.
            // 1048577 is 1 MiB and one byte.
            EXPECT_EQ(fileMessage, path("r.png") +
                                       ": painter-recipe text too long (1048577 bytes, at most 1048576)");
            EXPECT_FALSE(fromMemory);
            EXPECT_STREQ(message, "r.png: painter-recipe text too long (1048577 bytes, at most 1048576)");
        }
    }
}

// What a session records, written and read back: the same events.
void expect_recording_reads_back(Session& session)
{
    // Leaves its results behind on purpose: the written recipe in text and the one read back in
    // again, which callers inspect further.
    const Recipe& recorded = session_recipe(session);
    const long length = format_recipe(recorded, text, sizeof text);
    ASSERT_GT(length, 0);
    char message[1024] = "";
    ASSERT_TRUE(parse_recipe(text, static_cast<size_t>(length), "recorded.recipe", again, message,
                             sizeof message))
        << message << "\n" << text;
    // Checked against the session's own recipe, so a value changed either in writing or in reading
    // shows up.
    EXPECT_EQ(first_different_event(again, recorded), -1) << text;
}

TEST(RecipeLimitRecorded, TurnsOfTheLimitAndBeyondReadBack)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> drags;  // the moves of one drag
        std::string lines;                       // the turn lines recorded
    };
    // Moves of one drag add up while the sum stays within the limit: 6000 + 4000 makes one line of
    // 10000, and the next pixel opens a second. A larger move is split on each axis separately:
    // 25000 across gives 10000, 10000 and 5000, while -10001 up gives -10000, -1 and 0.
    const Case cases[] = {
        {"one move of the limit", {{maxTurn, -maxTurn}}, "turn 10000 -10000\n"},
        {"moves that add up to the limit", {{6000, 1}, {4000, -1}}, "turn 10000 0\n"},
        {"a move past the limit", {{6000, 0}, {4000, 0}, {1, 0}}, "turn 10000 0\nturn 1 0\n"},
        {"one move beyond the limit", {{25000, -10001}},
         "turn 10000 -10000\nturn 10000 -1\nturn 5000 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionPtr session = new_session();
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(begin_session(*session, RecipeHeader{8, 8, 1, 1}));
        // Rotation is entered by its menu command, which is recorded ahead of the turns.
        session_menu(*session, rotateCommand);
        for (const std::pair<int, int>& d : c.drags) {
            session_turn(*session, d.first, d.second);
        }
        session_leave_rotate(*session);
        // A fatal failure inside the helper returns only from the helper; this wrapper ends the
        // test as well, before text is used.
        ASSERT_NO_FATAL_FAILURE(expect_recording_reads_back(*session));
        const std::string written = text;
        // The lines on either side are part of the search, so a missing, extra or differently
        // split turn is not found.
        EXPECT_NE(written.find("menu Rotate\n" + c.lines + "leave-rotate\n"), std::string::npos)
            << written;
    }
}

TEST(RecipeLimitRecorded, ZoomShiftAndSettingsAtTheirEndsReadBack)
{
    SessionPtr session = new_session();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(begin_session(*session, RecipeHeader{8, 8, 1, 1}));
    session_zoom(*session, maxZoom);
    session_zoom(*session, minZoom);
    // Opposite signs test both ends of the range in one call.
    session_shift(*session, maxShift, -maxShift);
    for (int i = 0; i < settingCount; i++) {
        // Both ends of every setting go into one recording, so they must also read back correctly
        // one after another.
        session_set(*session, i, settingTable[i].min);
        session_set(*session, i, settingTable[i].max);
    }
    expect_recording_reads_back(*session);
}

// The largest scene file a painting takes, with lines of the longest length
// and without a newline at its end, goes into the recipe and reads back.
TEST(RecipeLimitRecorded, TheLargestSceneFileReadsBack)
{
    const size_t lastLine = 100;
    // Leaves room for exactly two more lines: one of maxSceneLine bytes with its newline and one
    // of 100 bytes without. Together the three parts make maxSceneFileBytes.
    std::string scene = scene_of_bytes(maxSceneFileBytes - maxSceneLine - lastLine);
    scene += "#" + std::string(maxSceneLine - 2, 'x') + "\n";
    scene += "#" + std::string(lastLine - 1, 'y');
    // Guards the arithmetic above, should one of the limits change.
    ASSERT_EQ(scene.size(), maxSceneFileBytes);
    // Static because it holds the text of a whole scene file in place, which is a lot for the
    // stack.
    static SceneText source;
    snprintf(source.name, sizeof source.name, "%s", std::string(maxSceneName - 1, 'n').c_str());
    // Copies no terminator; the length set below says where the text ends.
    memcpy(source.text, scene.data(), scene.size());
    source.length = scene.size();
    SessionPtr session = new_session();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(begin_session(*session, RecipeHeader{8, 8, 1, 1}));
    char message[maxSceneMessage] = "";
    // The scene has to be handed to the session first; the menu command below then selects it.
    ASSERT_TRUE(session_use_scene(*session, source, message, sizeof message)) << message;
    session_menu(*session, sceneFileSceneId);
    ASSERT_NO_FATAL_FAILURE(expect_recording_reads_back(*session));
    // Read from again, which the helper has just filled.
    EXPECT_TRUE(again.sceneGiven);
    EXPECT_STREQ(again.scene.name, source.name);
    // Equality here includes the end: the scene had no final newline and must not gain one on its
    // way through the recipe.
    EXPECT_EQ(std::string(again.scene.text, again.scene.length), scene);
}

}  // namespace
