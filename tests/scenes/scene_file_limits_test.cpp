// Every limit of the scene-file reader, from both sides: a file at the
// limit itself is read, the first value beyond it is refused with its
// message. And a file at the limits prints to text that reads back the
// same, as --print-scene and the recipes' scene blocks rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "painter/scenes/scene_file.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir_test.h"

namespace {

const std::string header = "painter-scene 1\n";
const std::string ball = "sphere centre 0 0 0 radius 0.5\n";

// Zero times gives an empty string, so a builder that writes its first row itself can pass count -
// 1.
std::string repeated(const std::string& text, int times)
{
    std::string s;
    for (int i = 0; i < times; i++) {
        s += text;
    }
    return s;
}

// A scene of one ball and comment lines that make it exactly bytes long.
std::string file_of_bytes(size_t bytes)
{
    std::string s = header + ball;
    // Filler lines stay at 1000 bytes or less so that the 1535-byte line limit is not met first,
    // and comments add no rows, which leaves the file's size as the only limit in play. The header
    // and ball take 47 bytes, so a request of 1048 adds one full line and leaves 1 byte.
    while (s.size() < bytes) {
        const size_t line = std::min<size_t>(bytes - s.size(), 1000);
        // The # and the newline use two of the line's bytes. A remainder of 1 has room for the
        // newline alone; there line - 2 would wrap round to a huge unsigned count.
        s += line == 1 ? std::string("\n") : "#" + std::string(line - 2, 'x') + "\n";
    }
    return s;
}

std::string rows(int count)
{
    return header + ball + repeated("union " + ball, count - 1);
}

std::string expressions(int count)
{
    return header + "expression \"x^2+y^2+z^2-0.25\"\n" +
           repeated("union expression \"x^2+y^2+z^2-0.16\"\n", count - 1);
}

std::string nested_groups(int depth)
{
    return header + repeated("group\n", depth) + ball + repeated("end\n", depth);
}

std::string blend(int count)
{
    return header + "blend\n" + repeated("sphere centre 0 0 0 radius 0.5 weight 1\n", count) +
           "end\n";
}

std::string weighted(const std::string& weight)
{
    return header + "blend\nsphere centre 0 0 0 radius 0.5 weight 1\n"
                    "sphere centre 0.2 0 0 radius 0.5 weight " + weight + "\nend\n";
}

// An expression row whose formula is exactly bytes long.
std::string formula_of_bytes(size_t bytes)
{
    std::string formula = "x";
    // Grows as x, x+x, x+x+x, so the length stays odd. For 1000 bytes it stops at 999 and a
    // trailing space makes up the last byte; 1001 is reached without one. Both remain valid
    // formulas, so only the length can be refused.
    while (formula.size() + 2 <= bytes) {
        formula += "+x";
    }
    if (formula.size() < bytes) {
        formula += " ";
    }
    return header + "expression \"" + formula + "\"\n";
}

struct LimitCase {
    const char* name;
    std::string atLimit;         // read
    std::string atLimitMessage;  // "" when it is read; else the message of a later check
    std::string beyond;          // refused
    std::string message;         // with this message
};

std::vector<LimitCase> limit_cases()
{
    return {
        {"FileBytes", file_of_bytes(maxSceneFileBytes), "", file_of_bytes(maxSceneFileBytes + 1),
         "bad.scene: too large for a scene file (over 64 KiB)"},
        {"LineBytes", header + ball + "#" + std::string(1534, 'x') + "\n", "",
         header + ball + "#" + std::string(1535, 'x') + "\n",
         "bad.scene:3: line longer than 1535 bytes"},
        // No row takes 64 words; the limit lets the line through to the row's own check.
        {"WordsOnALine", header + "sphere" + repeated(" 0", 63) + "\n",
         "bad.scene:2: sphere has no key \"0\"", header + "sphere" + repeated(" 0", 64) + "\n",
         "bad.scene:2: more than 64 words on a line"},
        {"Rows", rows(maxSceneRows), "", rows(maxSceneRows + 1), "bad.scene:102: more than 100 rows"},
        {"ExpressionRows", expressions(maxSceneExpressions), "", expressions(maxSceneExpressions + 1),
         "bad.scene:10: more than 8 expression rows"},
        {"GroupDepth", nested_groups(maxSceneGroupDepth), "", nested_groups(maxSceneGroupDepth + 1),
         "bad.scene:6: groups nested deeper than 4"},
        {"BlendRows", blend(maxBlendRows), "", blend(maxBlendRows + 1),
         "bad.scene:17: a blend takes at most 14 rows"},
        {"WeightAbove", weighted("100"), "", weighted("101"),
         "bad.scene:4: weight takes one whole number from -100 to 100"},
        {"WeightBelow", weighted("-100"), "", weighted("-101"),
         "bad.scene:4: weight takes one whole number from -100 to 100"},
        {"NumberAbove", header + "sphere centre 1000000 0 0 radius 1\n", "",
         header + "sphere centre 1000000.06 0 0 radius 1\n",
         "bad.scene:2: centre \"1000000.06\" is beyond the limit of 1000000"},
        {"NumberBelow", header + "group offset -1000000\n" + ball + "end\n", "",
         header + "group offset -1000000.06\n" + ball + "end\n",
         "bad.scene:2: offset \"-1000000.06\" is beyond the limit of 1000000"},
        {"Size", header + "sphere centre 0 0 0 radius 0.000001\n", "",
         header + "sphere centre 0 0 0 radius 9.99999884e-07\n",
         "bad.scene:2: radius \"9.99999884e-07\" is below the limit of 0.000001"},
        {"SquaredSize", header + "sphere centre 0 0 0 radius-squared 1e-12\n", "",
         header + "sphere centre 0 0 0 radius-squared 9.99999888e-13\n",
         "bad.scene:2: radius-squared \"9.99999888e-13\" is below the limit of 1e-12"},
        {"ColourAbove", header + "sphere centre 0 0 0 radius 1 colour 1 1 1 1\n", "",
         header + "sphere centre 0 0 0 radius 1 colour 1 1.00000012 1 1\n",
         "bad.scene:2: colour \"1.00000012\" is outside 0 to 1"},
        {"ColourBelow", header + "sphere centre 0 0 0 radius 1 colour 0 0 0 0\n", "",
         header + "sphere centre 0 0 0 radius 1 colour 0 0 0 -1.40129846e-45\n",
         "bad.scene:2: colour \"-1.40129846e-45\" is outside 0 to 1"},
        {"FormulaBytes", formula_of_bytes(maxFormulaLength), "", formula_of_bytes(maxFormulaLength + 1),
         "bad.scene:2:13: formula longer than 1000 bytes"},
    };
}

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const LimitCase& c, std::ostream* out)
{
    *out << c.name;
}

class SceneFileLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SceneFileLimit, IsReadAtTheLimitAndRefusedBeyondIt)
{
    // Both parses fill this one object, and it carries over from case to case, so the outcome must
    // not depend on what it held before.
    static SceneDefinition scene;
    const LimitCase& c = GetParam();
    char message[maxSceneMessage] = "";
    const bool read = parse_scene_file(c.atLimit.data(), c.atLimit.size(), "bad.scene", scene,
                                       message, sizeof message);
    EXPECT_EQ(read, c.atLimitMessage.empty()) << message;
    if (!read) {
        EXPECT_EQ(message, c.atLimitMessage);
    }
    EXPECT_FALSE(parse_scene_file(c.beyond.data(), c.beyond.size(), "bad.scene", scene, message,
                                  sizeof message));
    EXPECT_EQ(message, c.message);
}

// A definition at the limits prints to text that reads back to the same
// definition: printed again, the same text.
TEST_P(SceneFileLimit, PrintsAtTheLimitToTextThatReadsBack)
{
    const LimitCase& c = GetParam();
    // Only WordsOnALine stops here: its text is refused at the limit too, so there is no
    // definition to print.
    if (!c.atLimitMessage.empty()) {
        GTEST_SKIP() << "no file at this limit is read";
    }
    static SceneDefinition scene;
    static SceneDefinition again;
    // The extra byte leaves room for the terminating zero after a text of full size.
    static char text[maxSceneFileBytes + 1];
    static char textAgain[maxSceneFileBytes + 1];
    char message[maxSceneMessage] = "";
    ASSERT_TRUE(parse_scene_file(c.atLimit.data(), c.atLimit.size(), "limit.scene", scene, message,
                                 sizeof message))
        << message;
    const long length = format_scene_definition(scene, text, sizeof text);
    // Has to hold before the cast below, where a negative length would become a huge size_t.
    ASSERT_GT(length, 0);
    ASSERT_TRUE(parse_scene_file(text, static_cast<size_t>(length), "printed.scene", again, message,
                                 sizeof message))
        << message << "\n" << text;
    ASSERT_EQ(format_scene_definition(again, textAgain, sizeof textAgain), length);
    EXPECT_STREQ(textAgain, text);
}

INSTANTIATE_TEST_SUITE_P(Limits, SceneFileLimit, ::testing::ValuesIn(limit_cases()),
                         case_name<LimitCase>);

// The file readers' own size check, before parsing: a file of exactly the
// limit is read, one byte more refused.
using SceneFileLimitOnDisk = TempDirTest;

TEST_F(SceneFileLimitOnDisk, AFileOfTheLargestSizeIsReadAndOneByteMoreRefused)
{
    static SceneDefinition scene;
    static SceneText text;
    char message[maxSceneMessage] = "";
    ASSERT_TRUE(write_bytes(path("limit.scene"), file_of_bytes(maxSceneFileBytes)));
    EXPECT_TRUE(load_scene_file(path("limit.scene").c_str(), scene, message, sizeof message))
        << message;
    ASSERT_TRUE(read_scene_file(path("limit.scene").c_str(), text, message, sizeof message))
        << message;
    // The full count shows that the last byte was kept and the text not cut to fit.
    EXPECT_EQ(text.length, maxSceneFileBytes);
    ASSERT_TRUE(write_bytes(path("over.scene"), file_of_bytes(maxSceneFileBytes + 1)));
    // The message begins with the path exactly as it was passed in, so the expected text is built
    // from the temporary directory's path.
    const std::string refused = path("over.scene") + ": too large for a scene file (over 64 KiB)";
    EXPECT_FALSE(load_scene_file(path("over.scene").c_str(), scene, message, sizeof message));
    EXPECT_EQ(message, refused);
    EXPECT_FALSE(read_scene_file(path("over.scene").c_str(), text, message, sizeof message));
    EXPECT_EQ(message, refused);
}

}  // namespace
