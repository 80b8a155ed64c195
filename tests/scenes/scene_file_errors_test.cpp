// Bad scene files: each is refused with its one-line message, naming the
// file and line (and for a formula or a quote the column); load_scene_file
// refuses what is not a regular file before opening it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "painter/scenes/scene_file.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_dir_test.h"

namespace {

// One refused input: name labels the generated test, text is the whole file content, and message
// is the exact line the parser must give back. A row with a single fault keeps the expected
// message unambiguous, since parsing reports just one.
struct BadCase {
    const char* name;
    // A std::string rather than a C string because it carries its own length: the NulByte case
    // holds "sphere" followed by a zero byte, which a const char* would cut short.
    std::string text;
    // Compared whole, so line and column numbers count. Both start at 1. In a formula row without
    // indentation the opening quote stands in column 12 and the formula starts in column 13, so in
    // "x**2" the second star is column 15. An indent shifts this: with two spaces before it,
    // "x^2+" starts in column 15 and ends too early at column 19. A missing closing quote is
    // reported at the opening one, hence column 12.
    const char* message;
};

const std::string header = "painter-scene 1\n";
// A valid row that starts with its kind word and ends with a newline, so a join word can be put in
// front ("union " + ball) and further lines can follow directly.
const std::string ball = "sphere centre 0 0 0 radius 0.5\n";

std::string repeated(const std::string& line, int times)
{
    std::string s;
    for (int i = 0; i < times; i++) {
        s += line;
    }
    return s;
}

std::string nested_groups(int depth)
{
    std::string s = header;
    for (int i = 0; i < depth; i++) {
        // No join word is needed at any depth, because each group is the first row of the scene or
        // of the group around it.
        s += "group\n";
    }
    // The ball keeps the innermost group from being refused as empty, and the matching count of
    // end lines keeps the others from being refused as unclosed.
    return s + ball + repeated("end\n", depth);
}

// Where a fault is reported depends on when it shows. An unclosed group names the line that opened
// it, a pair-blend of one row the line of its end, and a row too many its own line. Several blend
// cases therefore need no end: the refusal comes earlier. Zero and negative sizes are "not
// positive", while the lower limit speaks for small positive ones: 0.000001 for a length and its
// square, 1e-12, for a squared radius. The oversized file also has an overlong line, so its
// message pins that the size is checked first.
const BadCase badCases[] = {
    // Header.
    {"Empty", "", "bad.scene:1: not a scene file: no \"painter-scene 1\" header line"},
    {"OnlyComments", "# nothing\n\n",
     "bad.scene:1: not a scene file: no \"painter-scene 1\" header line"},
    {"WrongHeaderWord", "painter-recipe 1\n" + ball,
     "bad.scene:1: not a scene file: the first line must be \"painter-scene 1\""},
    {"NoVersion", "painter-scene\n" + ball, "bad.scene:1: the header has no format version"},
    {"VersionNotANumber", "painter-scene one\n" + ball,
     "bad.scene:1: the header has no format version"},
    {"WrongVersion", "painter-scene 2\n" + ball,
     "bad.scene:1: format version 2 is not 1, the one this program reads"},
    {"HeaderWithMore", "painter-scene 1 size=1\n" + ball,
     "bad.scene:1: the header is \"painter-scene 1\" and nothing more"},
    {"NoRows", header + "# none\n", "bad.scene:1: the scene has no rows"},
    // Kinds and keys.
    {"UnknownKind", header + "spere centre 0 0 0 radius 1\n",
     "bad.scene:2: unknown row kind \"spere\""},
    {"UnknownKey", header + "sphere centre 0 0 0 radius 1 size 2\n",
     "bad.scene:2: sphere has no key \"size\""},
    {"KeyOfAnotherKind", header + "box centre 0 0 0 radius 1\n",
     "bad.scene:2: box has no key \"radius\""},
    {"MissingKey", header + "cylinder from 0 0 0 radius 1\n", "bad.scene:2: cylinder needs to"},
    {"MissingChoice", header + "sphere centre 0 0 0\n",
     "bad.scene:2: sphere needs radius or radius-squared"},
    {"BothChoices", header + "torus centre 0 0 0 axis z major-radius 1 major-radius-squared 1 "
                             "minor-radius 0.1\n",
     "bad.scene:2: torus takes major-radius or major-radius-squared, not both"},
    {"RepeatedKey", header + "sphere centre 0 0 0 radius 1 radius 2\n",
     "bad.scene:2: repeated key \"radius\""},
    {"RepeatedColour", header + "sphere centre 0 0 0 radius 1 colour 1 1 1 1 colour 0 0 0 0\n",
     "bad.scene:2: repeated key \"colour\""},
    {"TooFewValues", header + "sphere centre 0 0 radius 1\n",
     "bad.scene:2: centre takes 3 numbers, not 2"},
    {"TooManyValues", header + "sphere centre 0 0 0 0 radius 1\n",
     "bad.scene:2: centre takes 3 numbers, not 4"},
    {"NoValue", header + "sphere centre 0 0 0 radius\n",
     "bad.scene:2: radius takes 1 number, not 0"},
    {"TooFewAxes", header + "ellipsoid centre 0 0 0 axes 1 0 0 radii 1 1 1\n",
     "bad.scene:2: axes takes 6 numbers, not 3"},
    {"ColourOfThree", header + "sphere centre 0 0 0 radius 1 colour 1 0 0\n",
     "bad.scene:2: colour takes 4 numbers, not 3"},
    {"NotANumber", header + "sphere centre 0 0 0 radius 1,5\n",
     "bad.scene:2: radius \"1,5\" is not a number"},
    {"HexNumber", header + "sphere centre 0x1 0 0 radius 1\n",
     "bad.scene:2: centre \"0x1\" is not a number"},
    {"TwoPoints", header + "sphere centre 0 0 0 radius 1..5\n",
     "bad.scene:2: radius \"1..5\" is not a number"},
    {"NaN", header + "sphere centre 0 nan 0 radius 1\n",
     "bad.scene:2: centre \"nan\" is not a finite number"},
    {"Infinity", header + "sphere centre 0 0 -inf radius 1\n",
     "bad.scene:2: centre \"-inf\" is not a finite number"},
    {"Overflow", header + "sphere centre 0 0 0 radius 1e999\n",
     "bad.scene:2: radius \"1e999\" is not a finite number"},
    {"BeyondLimit", header + "sphere centre 2e6 0 0 radius 1\n",
     "bad.scene:2: centre \"2e6\" is beyond the limit of 1000000"},
    {"ZeroRadius", header + "sphere centre 0 0 0 radius 0\n",
     "bad.scene:2: radius \"0\" is not positive"},
    {"NegativeHalfSize", header + "box centre 0 0 0 half-size 1 -1 1\n",
     "bad.scene:2: half-size \"-1\" is not positive"},
    {"ColourAbove", header + "sphere centre 0 0 0 radius 1 colour 1 0 255 1\n",
     "bad.scene:2: colour \"255\" is outside 0 to 1"},
    {"BadAxis", header + "ring centre 0 0 0 axis w radius 1\n",
     "bad.scene:2: axis takes x, y or z"},
    {"SameAxisEnds", header + "cylinder from 1 2 3 to 1 2 3 radius 1\n",
     "bad.scene:2: cylinder: from and to are the same point"},
    {"SameConeEnds", header + "cone apex 0 0 0 base 0 0 0 slope 1\n",
     "bad.scene:2: cone: apex and base are the same point"},
    {"ZeroAxis", header + "ellipsoid centre 0 0 0 axes 1 0 0 0 0 0 radii 1 1 1\n",
     "bad.scene:2: axes: the second axis has length zero"},
    // Sizes and directions too small for the field's arithmetic.
    {"TinyHalfSize", header + "box centre 0 0 0 half-size 1e-40 1 1\n",
     "bad.scene:2: half-size \"1e-40\" is below the limit of 0.000001"},
    {"TinyEllipsoidRadius", header + "ellipsoid centre 0 0 0 axes 1 0 0 0 1 0 radii 1e-20 1 1\n",
     "bad.scene:2: radii \"1e-20\" is below the limit of 0.000001"},
    {"TinyPyramidSize", header + "pyramid base 0 0 0 size 1 1 9.9e-7\n",
     "bad.scene:2: size \"9.9e-7\" is below the limit of 0.000001"},
    {"TinyTorusRadius", header + "torus centre 0 0 0 axis z major-radius 1 minor-radius 1e-30\n",
     "bad.scene:2: minor-radius \"1e-30\" is below the limit of 0.000001"},
    {"TinySquaredRadius", header + "sphere centre 0 0 0 radius-squared 9e-13\n",
     "bad.scene:2: radius-squared \"9e-13\" is below the limit of 1e-12"},
    {"TinyAxis", header + "ellipsoid centre 0 0 0 axes 1e-30 0 0 0 1 0 radii 1 1 1\n",
     "bad.scene:2: axes: the first axis is too short to give a direction"},
    {"TinyInnerAxis", header + "ellipsoid-shell centre 0 0 0 axes 1 0 0 0 1 0 radii 1 1 1 "
                               "inner-centre 0 0 0 inner-axes 1 0 0 0 0 -1e-25 "
                               "inner-radii 0.5 0.5 0.5\n",
     "bad.scene:2: inner-axes: the second axis is too short to give a direction"},
    {"ParallelAxes", header + "ellipsoid centre 0 0 0 axes 1 0 0 -2 0 0 radii 1 1 1\n",
     "bad.scene:2: axes: the two axes are parallel, so they span no plane"},
    {"NearlyParallelInnerAxes",
     header + "ellipsoid-shell centre 0 0 0 axes 1 0 0 0 1 0 radii 1 1 1 "
              "inner-centre 0 0 0 inner-axes 0 0 3 0 1e-7 1 inner-radii 0.5 0.5 0.5\n",
     "bad.scene:2: inner-axes: the two axes are parallel, so they span no plane"},
    {"CloseCylinderEnds", header + "cylinder from 0 0 0 to 1e-30 0 0 radius 1\n",
     "bad.scene:2: cylinder: from and to are too close together to give a direction"},
    {"CloseTubeEnds", header + "tube from 0 0 0 to 0 0 -1e-25 radius 1 inner-radius 0.5\n",
     "bad.scene:2: tube: from and to are too close together to give a direction"},
    {"CloseConeEnds", header + "cone apex 0 0 0 base 0 1e-30 0 slope 1\n",
     "bad.scene:2: cone: apex and base are too close together to give a direction"},
    // Joins.
    {"JoinOnTheFirstRow", header + "union " + ball,
     "bad.scene:2: the first row takes no join word (\"union\")"},
    {"NoJoinOnALaterRow", header + ball + ball,
     "bad.scene:3: \"sphere\" needs a join word first: union, intersect, subtract or "
     "union-outside"},
    {"JoinAlone", header + ball + "subtract\n",
     "bad.scene:3: \"subtract\" needs a row kind after it"},
    {"JoinOnAGroupsFirstRow", header + "group\nunion " + ball + "end\n",
     "bad.scene:3: the first row of a group takes no join word (\"union\")"},
    // Limits.
    {"TooManyRows", header + ball + repeated("union " + ball, 100),
     "bad.scene:102: more than 100 rows"},
    {"TooManyExpressions", header + "expression \"x\"\n" + repeated("union expression \"y\"\n", 8),
     "bad.scene:10: more than 8 expression rows"},
    {"LineTooLong", header + "sphere centre 0 0 0 radius 1" + std::string(1600, ' ') + "\n",
     "bad.scene:2: line longer than 1535 bytes"},
    {"FileTooLarge", header + ball + "#" + std::string(maxSceneFileBytes, 'x') + "\n",
     "bad.scene: too large for a scene file (over 64 KiB)"},
    {"ControlByte", header + "sphere centre 0 0 0\x01 radius 1\n",
     "bad.scene:2: not text (a control byte)"},
    {"NulByte", header + std::string("sphere\0", 7) + "\n",
     "bad.scene:2: not text (a control byte)"},
    {"TooManyWords", header + "sphere" + repeated(" 0", 64) + "\n",
     "bad.scene:2: more than 64 words on a line"},
    // Formulas.
    {"FormulaOperator", header + "expression \"x**2\"\n",
     "bad.scene:2:15: unexpected operator \"*\""},
    {"FormulaUnknownName", header + "expression \"x+w\"\n",
     "bad.scene:2:15: unexpected token \"w\""},
    {"FormulaMissingParenthesis", header + "expression \"sin(x\"\n",
     "bad.scene:2:18: missing parenthesis"},
    {"FormulaEndsEarly", header + "  expression \"x^2+\" colour 1 1 1 1\n",
     "bad.scene:2:19: unexpected end of expression"},
    {"FormulaEmpty", header + "expression \"\"\n", "bad.scene:2:13: expression is empty"},
    {"FormulaTooFewArguments", header + "expression \"sin()\"\n",
     "bad.scene:2:17: too few parameters for function \"sin\""},
    {"FormulaNumberAndName", header + "expression \"2x\"\n",
     "bad.scene:2:14: unexpected variable \"x\""},
    {"FormulaSeveralValues", header + "expression \"x,y\"\n",
     "bad.scene:2:14: a formula is one value, not several separated by commas"},
    {"FormulaAssignment", header + "expression \"x=1\"\n",
     "bad.scene:2:14: unexpected operator \"=\""},
    {"FormulaTooLong", header + "expression \"" + repeated("x+", 500) + "x\"\n",
     "bad.scene:2:13: formula longer than 1000 bytes"},
    {"UnterminatedQuote", header + "expression \"x^2 colour 1 1 1 1\n",
     "bad.scene:2:12: unterminated quote"},
    {"FormulaNotQuoted", header + "expression x^2\n",
     "bad.scene:2: expression needs its formula in double quotes"},
    {"QuoteElsewhere", header + "sphere \"x\" centre 0 0 0 radius 1\n",
     "bad.scene:2: quoted text belongs to an expression only"},
    // Groups.
    {"EndWithoutGroup", header + ball + "end\n", "bad.scene:3: \"end\" closes no group"},
    {"EndWithMore", header + "group\n" + ball + "end group\n",
     "bad.scene:4: \"end\" takes nothing after it"},
    {"GroupNotClosed", header + ball + "union group\n" + ball,
     "bad.scene:3: group is not closed: \"end\" missing"},
    {"EmptyGroup", header + "group\nend\n", "bad.scene:3: group has no rows"},
    {"GroupsTooDeep", nested_groups(5), "bad.scene:6: groups nested deeper than 4"},
    {"OffsetWithoutValue", header + "group offset\n" + ball + "end\n",
     "bad.scene:2: offset takes 1 number, not 0"},
    {"BlendRowWithJoin", header + "blend\nsphere centre 0 0 0 radius 1 weight 1\nunion " + ball,
     "bad.scene:4: a row of a blend takes no join word (\"union\")"},
    {"BlendRowWithoutWeight", header + "blend\n" + ball + "end\n",
     "bad.scene:3: a row of a blend needs weight"},
    {"BlendRowIsAGroup", header + "blend\ngroup\n",
     "bad.scene:3: a row of a blend cannot be a group"},
    {"WeightNotWhole", header + "blend\nsphere centre 0 0 0 radius 1 weight 1.5\nend\n",
     "bad.scene:3: weight takes one whole number from -100 to 100"},
    {"WeightTooLarge", header + "blend\nsphere centre 0 0 0 radius 1 weight -101\nend\n",
     "bad.scene:3: weight takes one whole number from -100 to 100"},
    {"WeightOutsideABlend", header + "sphere centre 0 0 0 radius 1 weight 1\n",
     "bad.scene:2: weight belongs to the rows of a blend"},
    {"BlendTooLarge", header + "blend\n" + repeated("sphere centre 0 0 0 radius 1 weight 1\n", 15),
     "bad.scene:17: a blend takes at most 14 rows"},
    {"PairBlendOfOne", header + "pair-blend\n" + ball + "end\n",
     "bad.scene:4: pair-blend has one row; it takes two"},
    {"PairBlendOfThree", header + "pair-blend\n" + ball + ball + ball + "end\n",
     "bad.scene:5: a pair-blend takes two rows"},
    {"GroupTakesNoColour", header + "group colour 1 1 1 1\n" + ball + "end\n",
     "bad.scene:2: group has no key \"colour\""},
};

// Holds no state of its own. It exists to give TEST_P a BadCase parameter.
class BadSceneFile : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSceneFile, IsRefusedWithItsMessage)
{
    // Static storage keeps the definition off the stack. When several cases run in one process
    // they share it, so a parse may start from what an earlier refused file left behind.
    static SceneDefinition scene;
    const BadCase& c = GetParam();
    char message[maxSceneMessage];
    // The size is passed explicitly, so bytes after an embedded zero still reach the parser.
    // "bad.scene" is just a label here, repeated at the start of each expected message.
    EXPECT_FALSE(parse_scene_file(c.text.data(), c.text.size(), "bad.scene", scene, message,
                                  sizeof message));
    // Compares characters; EXPECT_EQ on these two would compare addresses.
    EXPECT_STREQ(message, c.message);
}

// Makes one test for each table row. GoogleTest needs the generated names to be unique and made of
// letters, digits or underscores, which binds the name of a new row too.
INSTANTIATE_TEST_SUITE_P(Files, BadSceneFile, ::testing::ValuesIn(badCases), case_name<BadCase>);

// A file name is shown with its control characters escaped, once, so that
// the message stays one line and cannot drive a terminal.
TEST(SceneFileNames, AreShownWithTheirControlCharactersEscaped)
{
    struct Named {
        const char* fileName;
        std::string text;
        const char* message;
    };
    // The cases cover the message shapes: with a line, with line and column, and with neither.
    // Newline and tab come out as \n and \t, other control bytes as \x and two hex digits, so byte
    // 7 shows as \x07. When adding a name, mind that a hex escape in a C++ literal swallows every
    // hex digit after it; here a bracket or the closing quote ends it.
    const Named cases[] = {
        {"\x1b[31mred.scene", header + "cube\n",
         "\\x1b[31mred.scene:2: unknown row kind \"cube\""},
        {"a\nb.scene", header + "expression \"x**2\"\n",
         "a\\nb.scene:2:15: unexpected operator \"*\""},
        {"tab\there", "", "tab\\there:1: not a scene file: no \"painter-scene 1\" header line"},
        {"\x1b]0;big\x07", header + ball + "#" + std::string(maxSceneFileBytes, 'x') + "\n",
         "\\x1b]0;big\\x07: too large for a scene file (over 64 KiB)"},
    };
    static SceneDefinition scene;
    for (const Named& c : cases) {
        char message[maxSceneMessage];
        EXPECT_FALSE(parse_scene_file(c.text.data(), c.text.size(), c.fileName, scene, message,
                                      sizeof message));
        EXPECT_STREQ(message, c.message);
    }
}

// Runs load_scene_file on real paths, with dir and path() taken from TempDirTest.
class SceneFileLoad : public TempDirTest {
protected:
    // Returns the message and puts the verdict in ok, so a test can compare the text first and
    // check ok in the next statement.
    std::string load(const std::string& file, bool& ok)
    {
        static SceneDefinition scene;
        // Starts empty so that a successful load has a defined string to return.
        char message[maxSceneMessage] = "";
        ok = load_scene_file(file.c_str(), scene, message, sizeof message);
        // The conversion to std::string copies the text before the local buffer goes away.
        return message;
    }
};

TEST_F(SceneFileLoad, ReadsARegularFile)
{
    // An ASSERT, because without the file the checks below would fail for a misleading reason.
    ASSERT_TRUE(write_bytes(path("ball.scene"), header + ball));
    bool ok = false;
    EXPECT_EQ(load(path("ball.scene"), ok), "");
    EXPECT_TRUE(ok);
}

TEST_F(SceneFileLoad, NamesTheFileInParseMessages)
{
    ASSERT_TRUE(write_bytes(path("bad.scene"), header + "cube\n"));
    bool ok = true;
    // The prefix is the path as it was handed in, directory included, not just the file name.
    EXPECT_EQ(load(path("bad.scene"), ok), path("bad.scene") + ":2: unknown row kind \"cube\"");
    EXPECT_FALSE(ok);
}

TEST_F(SceneFileLoad, EscapesTheControlCharactersOfThePath)
{
    bool ok = true;
    // This file is never created, so the message comes from the failed file access and not from
    // the parser. The expected text escapes only the last part of the path, which relies on the
    // directory's own name having no control characters.
    EXPECT_EQ(load(path("\x1b[2Jgone.scene"), ok),
              path("\\x1b[2Jgone.scene") + ": No such file or directory");
    EXPECT_FALSE(ok);
    ASSERT_TRUE(write_bytes(path("\x1b[2Jbad.scene"), header + "cube\n"));
    EXPECT_EQ(load(path("\x1b[2Jbad.scene"), ok),
              path("\\x1b[2Jbad.scene") + ":2: unknown row kind \"cube\"");
    EXPECT_FALSE(ok);
}

TEST_F(SceneFileLoad, RefusesWhatIsNotARegularFileBeforeOpeningIt)
{
    const std::string fifo = path("pipe.scene");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    bool ok = true;
    // Opening a FIFO with no writer for reading would hang: the refusal
    // comes first.
    EXPECT_EQ(load(fifo, ok), fifo + ": not a regular file");
    EXPECT_FALSE(ok);
    // On POSIX systems a directory can be opened for reading and fails only at the read, so a
    // successful open alone would not tell it apart.
    EXPECT_EQ(load(dir, ok), dir + ": not a regular file");
    EXPECT_FALSE(ok);
    // /dev/null opens and reads as empty. Without the check of the file type it would be reported
    // as a file with no header line.
    EXPECT_EQ(load("/dev/null", ok), "/dev/null: not a regular file");
    EXPECT_FALSE(ok);
}

TEST_F(SceneFileLoad, RefusesAMissingOrTooLargeFile)
{
    bool ok = true;
    // The wording after the colon is the system's own text for ENOENT.
    EXPECT_EQ(load(path("none.scene"), ok), path("none.scene") + ": No such file or directory");
    EXPECT_FALSE(ok);
    // Header and ball add 47 bytes to a filler that already has the maximum size, so the file is
    // 47 bytes over. The filler is one long comment line after a valid scene, and it also breaks
    // the line limit, so the expected message shows that size wins here as well.
    const std::string big = header + ball + std::string(maxSceneFileBytes, '#');
    ASSERT_TRUE(write_bytes(path("big.scene"), big));
    EXPECT_EQ(load(path("big.scene"), ok),
              path("big.scene") + ": too large for a scene file (over 64 KiB)");
    EXPECT_FALSE(ok);
}

}  // namespace
