// Scene files read into definitions: each kind of row, each join and each
// group gives the field its keys describe (value, gradient and colour at a
// point worked out by hand), and every file prints to a text that reads
// back to the same field and prints the same again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "painter/scenes/scene_field.h"
#include "painter/scenes/scene_file.h"
#include "tests/support/case_name.h"
#include "tests/support/formula_answers.h"
#include "tests/support/near.h"

namespace {

// Feeds short scene texts to the parser and samples the resulting field at chosen points. A table
// of cases drives two parameterised tests: one compares value, gradient and colour with numbers
// worked out by hand, the other prints the definition, parses the print and asks for identical
// text and identical bits from both. Single tests then cover formatting differences, number
// conversion, extreme sizes, copying and formula gradients. They fill their definitions through
// parsed, which writes into an object the caller owns, so one static definition can serve case
// after case. The colour fill is what a row gets when it names none.
const Rgba fill = {0.95f, 0.95f, 0.95f, 0.5f};
// Red and green differ in alpha as well, so a sample that took its colour from one row and its
// alpha from another would fail.
const Rgba red = {1.0f, 0.0f, 0.0f, 0.5f};
const Rgba green = {0.0f, 1.0f, 0.0f, 0.25f};

struct FieldCase {
    const char* name;
    const char* rows;  // after the header line
    Vec3 position;
    // Negative inside, positive outside. A sphere gives squared distance less squared radius: in
    // the Sphere case the point is (0.5, 0.3, 0) from the centre, so 0.34 - 0.25 = 0.09. An
    // expression is divided by the length of its gradient: x^2+y^2+z^2-0.36 at x = 1 gives 0.64 /
    // 2 = 0.32, and multiplying the formula by 100 leaves that unchanged.
    float value;
    // Scaled differently from kind to kind. A sphere gives the offset from its centre, half the
    // derivative of its value; a ring gives the full derivative, 0.2 at 0.1 from its plane; an
    // expression gives a unit vector. A subtracted row has its sign flipped.
    Vec3 gradient;
    // Comes from the row that decides the value, except that blends combine colours and the hollow
    // of a shell alters the row's own: 0.8 in the row is 0.1 there.
    Rgba colour;
};

const FieldCase fieldCases[] = {
    // Kinds.
    {"Sphere", "sphere centre 0.1 0 0 radius 0.5 colour 0.2 0.4 0.6 0.8\n", {0.6f, 0.3f, 0.0f},
     0.09f, {0.5f, 0.3f, 0.0f}, {0.2f, 0.4f, 0.6f, 0.8f}},
    {"SphereRadiusSquared", "sphere radius-squared 0.09 centre 0 0 0\n", {0.5f, 0.0f, 0.0f},
     0.16f, {0.5f, 0.0f, 0.0f}, fill},
    {"SphereShellInsideTheWall",
     "sphere-shell centre 0 0 0 radius 0.5 inner-centre 0 0 0 inner-radius 0.3 "
     "colour 0.8 0.8 0.8 0.8\n",
     {0.1f, 0.0f, 0.0f}, 0.08f, {-0.1f, 0.0f, 0.0f}, {0.1f, 0.1f, 0.1f, 0.1f}},
    {"Box", "box centre 0 0 0 half-size 0.5 0.25 1\n", {0.25f, 0.0f, 0.0f}, -0.5f,
     {2.0f, 0.0f, 0.0f}, fill},
    {"PyramidTieKeepsTheBase", "pyramid base 0 0 0 size 0.5 1 0.5\n", {0.0f, 0.5f, 0.0f}, -0.5f,
     {0.0f, -1.0f, 0.0f}, fill},
    {"TwoPlane", "two-plane point 0 0 0\n", {1.0f, 0.0f, 0.0f}, -0.8f, {-0.8f, 0.6f, 0.0f},
     fill},
    {"Cylinder", "cylinder from 0 0 0 to 0 2 0 radius 0.5\n", {0.3f, 1.0f, 0.0f}, -0.16f,
     {0.3f, 0.0f, 0.0f}, fill},
    {"Cone", "cone apex 0 0 0 base 0 0 2 slope 0.5\n", {0.1f, 0.0f, 1.0f}, -0.24f,
     {0.1f, 0.0f, -0.25f}, fill},
    {"TubeInTheBore", "tube from 0 0 0 to 0 1 0 radius 0.5 inner-radius 0.2 colour 1 1 1 1\n",
     {0.1f, 0.5f, 0.0f}, 0.03f, {-0.1f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f, 0.2f}},
    {"EllipsoidAxesNeedNotBeUnit", "ellipsoid centre 0 0 0 axes 2 0 0 0 3 0 radii 0.5 0.25 1\n",
     {0.25f, 0.25f, 0.5f}, 0.5f, {1.0f, 4.0f, 0.5f}, fill},
    {"EllipsoidShellInsideTheWall",
     "ellipsoid-shell centre 0 0 0 axes 1 0 0 0 1 0 radii 0.5 0.5 0.5 inner-centre 0 0 0 "
     "inner-axes 1 0 0 0 1 0 inner-radii 0.25 0.25 0.25 colour 0.9 0.9 0.9 0.9\n",
     {0.1f, 0.0f, 0.0f}, 0.84f, {-1.6f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.5f}},
    {"TorusAboutY", "torus centre 0 1 0 axis y major-radius 0.5 minor-radius 0.1\n",
     {0.5f, 1.0f, 0.0f}, -0.0099f, {-0.02f, 0.0f, 0.0f}, fill},
    {"TorusSquaredRadii",
     "torus centre 0 0 0 axis z major-radius-squared 0.25 minor-radius-squared 0.01\n",
     {0.0f, 0.5f, 0.0f}, -0.0099f, {0.0f, -0.02f, 0.0f}, fill},
    {"RingAboutX", "ring centre 0 0 0 axis x radius 0.5\n", {0.1f, 0.5f, 0.0f}, 0.01f,
     {0.2f, 0.0f, 0.0f}, fill},
    {"ExpressionIsADistance", "expression \"x^2+y^2+z^2-0.36\" colour 0.1 0.2 0.3 0.4\n",
     {1.0f, 0.0f, 0.0f}, 0.32f, {1.0f, 0.0f, 0.0f}, {0.1f, 0.2f, 0.3f, 0.4f}},
    {"ExpressionScaledUp", "expression \"100*(x^2+y^2+z^2-0.36)\"\n", {0.0f, -1.0f, 0.0f}, 0.32f,
     {0.0f, -1.0f, 0.0f}, fill},
    {"ExpressionScaledDown", "expression \"0.01*(x^2 + y^2 + z^2 - 0.36)\"\n",
     {0.0f, 0.0f, 0.3f}, -0.45f, {0.0f, 0.0f, 1.0f}, fill},
    {"ExpressionPlane", "expression \"-2*y + 1\"\n", {0.3f, 0.0f, -0.7f}, 0.5f,
     {0.0f, -1.0f, 0.0f}, fill},
    // Joins.
    {"UnionTakesTheSmaller",
     "sphere centre 0 0 0 radius 0.5 colour 1 0 0 0.5\n"
     "union sphere centre 1 0 0 radius 0.5 colour 0 1 0 0.25\n",
     {0.9f, 0.0f, 0.0f}, -0.24f, {-0.1f, 0.0f, 0.0f}, green},
    {"IntersectTakesTheLarger",
     "sphere centre 0 0 0 radius 0.5 colour 1 0 0 0.5\n"
     "intersect sphere centre 1 0 0 radius 0.5 colour 0 1 0 0.25\n",
     {0.9f, 0.0f, 0.0f}, 0.56f, {0.9f, 0.0f, 0.0f}, red},
    {"SubtractCutsTheRowsAbove",
     "sphere centre 0 0 0 radius 1 colour 1 0 0 0.5\n"
     "subtract sphere centre 0 0 0 radius 0.5 colour 0 1 0 0.25\n",
     {0.1f, 0.0f, 0.0f}, 0.24f, {-0.1f, 0.0f, 0.0f}, green},
    {"SubtractCutsNoRowBelow",
     "sphere centre 0 0 0 radius 1 colour 1 0 0 0.5\n"
     "subtract sphere centre 0 0 0 radius 0.5\n"
     "union sphere centre 0 0 0 radius 0.2 colour 0 1 0 0.25\n",
     {0.1f, 0.0f, 0.0f}, -0.03f, {0.1f, 0.0f, 0.0f}, green},
    {"UnionOutsideAddsEverythingOutside",
     "sphere centre 0 0 0 radius 0.5 colour 1 0 0 0.5\n"
     "union-outside sphere centre 0 0 0 radius 2 colour 0 1 0 0.25\n",
     {2.5f, 0.0f, 0.0f}, -2.25f, {-2.5f, 0.0f, 0.0f}, green},
    {"TieKeepsTheRowAbove",
     "sphere centre 0 0 0 radius 0.5 colour 1 0 0 0.5\n"
     "union sphere centre 0 0 0 radius 0.5 colour 0 1 0 0.25\n",
     {0.2f, 0.0f, 0.0f}, -0.21f, {0.2f, 0.0f, 0.0f}, red},
    // Groups.
    {"GroupOffsetThickens",
     "group offset 0.1\n"
     "  sphere centre 0 0 0 radius 0.5\n"
     "  union sphere centre 1 0 0 radius 0.5 colour 0 1 0 0.25\n"
     "end\n",
     {0.9f, 0.0f, 0.0f}, -0.34f, {-0.1f, 0.0f, 0.0f}, green},
    {"GroupJoinsAsOneRow",
     "sphere centre 0 0 0 radius 1 colour 1 0 0 0.5\n"
     "subtract group\n"
     "  sphere centre 0.5 0 0 radius 0.2 colour 0 1 0 0.25\n"
     "  union sphere centre -0.5 0 0 radius 0.2\n"
     "end\n",
     {0.5f, 0.0f, 0.0f}, 0.04f, {0.0f, 0.0f, 0.0f}, green},
    {"BlendOfOne",
     "blend\n"
     "  ellipsoid centre 0 0 0 axes 1 0 0 0 1 0 radii 1 1 1 weight 1 colour 1 0 0 0.5\n"
     "end\n",
     {0.0f, 0.0f, 0.0f}, -(std::exp(1.0f) - 1.0f), {0.0f, 0.0f, 0.0f}, red},
    {"BlendCarves",
     "blend\n"
     "  ellipsoid centre 0 0 0 axes 1 0 0 0 1 0 radii 1 1 1 weight 1 colour 1 0 0 0.5\n"
     "  ellipsoid centre 0 0 0 axes 1 0 0 0 1 0 radii 0.5 0.5 0.5 weight -2 colour 0 0 1 0.5\n"
     "end\n",
     {0.0f, 0.0f, 0.0f}, std::exp(1.0f) + 1.0f, {0.0f, 0.0f, 0.0f}, {0.75f, 0.0f, 0.25f, 0.5f}},
    {"PairBlendMeetsBetween",
     "pair-blend colour 0.5 0.5 0.5 1\n"
     "  sphere centre 0 0 0 radius 1 colour 1 0 0 0.5\n"
     "  sphere centre 2 0 0 radius 1\n"
     "end\n",
     {1.0f, 0.0f, 0.0f}, -1.0f, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 1.0f}},
    // A mesh or volume row is outside everywhere until its model is loaded
    // (painter/scenes/scene_models.h); every key prints and reads back.
    {"MeshUnloaded",
     "mesh \"models/bunny.obj\" size 1.2 centre 0.1 0 -0.2 turn 0 90 0 voxels 128 shell 0.02 "
     "colour 1 0 0 0.5\n",
     {0.0f, 0.0f, 0.0f}, 1.0f, {0.0f, 0.0f, 0.0f}, red},
    {"MeshInItsOwnCoordinates", "mesh \"/abs/teapot.stl\" own-coordinates shell\n",
     {0.0f, 0.0f, 0.0f}, 1.0f, {0.0f, 0.0f, 0.0f}, fill},
    {"VolumeUnloaded", "volume \"cloud.vdb\" grid \"level set\" size 1 turn 10 20 30\n",
     {0.0f, 0.0f, 0.0f}, 1.0f, {0.0f, 0.0f, 0.0f}, fill},
    {"BlendJoinsAsOneRow",
     "sphere centre 3 0 0 radius 0.5\n"
     "union blend\n"
     "  ellipsoid centre 0 0 0 axes 1 0 0 0 1 0 radii 1 1 1 weight 1 colour 1 0 0 0.5\n"
     "end\n",
     {0.0f, 0.0f, 0.0f}, -(std::exp(1.0f) - 1.0f), {0.0f, 0.0f, 0.0f}, red},
};

// Keep definitions static: they are large.
SceneDefinition& parsed(const std::string& text, SceneDefinition& scene)
{
    char message[maxSceneMessage];
    // EXPECT, because GoogleTest's ASSERT macros cannot be used in a function that returns a
    // value. After a failed parse the test is marked as failed but goes on with whatever the scene
    // holds.
    EXPECT_TRUE(parse_scene_file(text.data(), text.size(), "case.scene", scene, message,
                                 sizeof message))
        << message << "\n" << text;
    return scene;
}

class SceneFileField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SceneFileField, GivesTheFieldItsRowsDescribe)
{
    static SceneDefinition scene;
    const FieldCase& c = GetParam();
    parsed(std::string("painter-scene 1\n") + c.rows, scene);
    Vec3 gradient;
    Rgba colour = {0.0f, 0.0f, 0.0f, 0.0f};
    const float value = scene_definition_field(scene, 0, c.position, gradient, colour);
    // Hand-worked decimals such as 0.09 have no exact float, so these comparisons allow a
    // tolerance, unlike the bit-for-bit ones in the next test.
    EXPECT_FIELD_NEAR(value, c.value);
    EXPECT_VEC3_NEAR(gradient, c.gradient);
    EXPECT_RGBA_NEAR(colour, c.colour);
}

// Equal text alone would miss a property that the printer leaves out on both passes, so the two
// definitions are sampled against each other as well.
TEST_P(SceneFileField, PrintsToTextThatReadsBackTheSame)
{
    static SceneDefinition scene;
    static SceneDefinition again;
    static char text[maxSceneFileBytes];
    static char text2[maxSceneFileBytes];
    const FieldCase& c = GetParam();
    parsed(std::string("painter-scene 1\n") + c.rows, scene);
    const long length = format_scene_definition(scene, text, sizeof text);
    ASSERT_GT(length, 0);
    // The returned length leaves out the terminating zero, which has to be there because the
    // buffer is read as a C string from here on.
    EXPECT_EQ(static_cast<size_t>(length), strlen(text));
    parsed(text, again);
    ASSERT_EQ(format_scene_definition(again, text2, sizeof text2), length);
    EXPECT_STREQ(text2, text);
    // A case's own point is often a centre or lies on an axis, where a difference can vanish, so
    // two points off the axes are added.
    const Vec3 probes[] = {c.position, {0.3f, -0.2f, 0.1f}, {-1.0f, 0.7f, 0.4f}};
    for (const Vec3& p : probes) {
        Vec3 g1;
        Vec3 g2;
        Rgba c1;
        Rgba c2;
        const float v1 = scene_definition_field(scene, 0, p, g1, c1);
        const float v2 = scene_definition_field(again, 1, p, g2, c2);
        // No tolerance is needed: numbers that read back to the same floats go through the same
        // arithmetic. The samples must agree even though the two calls pass different second
        // arguments, 0 and 1.
        EXPECT_TRUE(same_bits(v1, v2) && same_bits(g1, g2) && same_bits(c1, c2)) << text;
    }
}

// GoogleTest requires parameter names to be unique and free of spaces and punctuation, so a new
// case needs such a name.
INSTANTIATE_TEST_SUITE_P(Rows, SceneFileField, ::testing::ValuesIn(fieldCases),
                         case_name<FieldCase>);

// Texts that differ only in what the reader ignores or fills in read alike.
TEST(SceneFileText, CommentsBlankLinesCrlfAndKeyOrderDoNotMatter)
{
    static SceneDefinition plain;
    static SceneDefinition dressed;
    parsed("painter-scene 1\nsphere centre 0 0 0 radius 0.6\nunion box centre 1 0 0 "
           "half-size 0.1 0.2 0.3\n",
           plain);
    // Packs in every difference at once: comments and a blank line before the header, CRLF mixed
    // with LF, a leading tab, doubled and trailing spaces, reordered keys, and the default colour
    // written out.
    parsed("# a ball and a box\r\n\r\npainter-scene 1\r\n  # the ball\r\n"
           "\tsphere radius 0.6 centre 0 0 0 colour 0.95 0.95 0.95 0.5  \r\n\n"
           "union  box half-size 0.1 0.2 0.3 centre 1 0 0\n",
           dressed);
    static char a[maxSceneFileBytes];
    static char b[maxSceneFileBytes];
    ASSERT_GT(format_scene_definition(plain, a, sizeof a), 0);
    ASSERT_GT(format_scene_definition(dressed, b, sizeof b), 0);
    EXPECT_STREQ(a, b);
    // Fixes the printed form itself, which two equal but wrong texts would not: LF endings, keys
    // in the printer's order, no comments, and no colour where it is the default.
    EXPECT_STREQ(a, "painter-scene 1\nsphere centre 0 0 0 radius 0.6\n"
                    "union box centre 1 0 0 half-size 0.1 0.2 0.3\n");
}

// A decimal in a file is the float the compiler makes of the same literal,
// and the printer writes the fewest digits that read back to it.
TEST(SceneFileText, NumbersAreTheFloatsOfTheirLiterals)
{
    static SceneDefinition scene;
    parsed("painter-scene 1\nsphere centre 0.1 -0.35 1e-3 radius 0.6\n"
           "union sphere centre 0.30000001 3.4028e5 -0 radius 0.100000009\n",
           scene);
    const SceneComponent& a = scene.rows[0].component;
    EXPECT_TRUE(same_bits(a.points[0], Vec3{0.1f, -0.35f, 1e-3f}));
    EXPECT_TRUE(same_bits(a.numbers[0], 0.6f));
    const SceneComponent& b = scene.rows[1].component;
    // Compared by bits because -0 and 0 are equal as floats, and a lost sign would otherwise go
    // unnoticed.
    EXPECT_TRUE(same_bits(b.points[0], Vec3{0.30000001f, 3.4028e5f, -0.0f}));
    EXPECT_TRUE(same_bits(b.numbers[0], 0.100000009f));
    static char text[maxSceneFileBytes];
    ASSERT_GT(format_scene_definition(scene, text, sizeof text), 0);
    // 0.30000001 is the same float as 0.3 and so prints as 0.3. 0.100000009 is the next float
    // above 0.1, and 0.10000001 is the shortest decimal that still tells the two apart.
    EXPECT_STREQ(text, "painter-scene 1\nsphere centre 0.1 -0.35 0.001 radius 0.6\n"
                       "union sphere centre 0.3 3.4028e+05 -0 radius 0.10000001\n");
}

// The smallest sizes and directions the reader takes, next to the largest
// numbers: every sample is a finite number.
TEST(SceneFileText, RowsAtTheLimitsSampleFinitely)
{
    // The axis lengths of 1e-19 are the hard part: squared they give 1e-38, below the smallest
    // normal float of about 1.18e-38, so a length worked out carelessly in float could lose its
    // digits or reach zero and turn a division into infinity or NaN.
    const char* const rows[] = {
        "box centre 0 0 0 half-size 1e-6 1 1000000\n",
        "pyramid base 0 0 0 size 1e-6 1e-6 1e-6\n",
        "ellipsoid centre 0 0 0 axes 1e-19 0 0 0 1000000 1 radii 1e-6 1e-6 1000000\n",
        "ellipsoid-shell centre 0 0 0 axes 1 0 0 0 1 0 radii 1 1 1 inner-centre 0 0 0 "
        "inner-axes 0 0 1e-19 1e-19 1e-19 0 inner-radii 1e-6 1e-6 1e-6\n",
        "cylinder from 0 0 0 to 1e-19 0 0 radius 1e-6\n",
        "cone apex -1000000 0 0 base 1000000 1e-19 0 slope 1000000\n",
        "tube from 0 0 0 to 0 0 -1e-19 radius 1e-6 inner-radius 1e-6\n",
        "torus centre 0 0 0 axis y major-radius 1e-6 minor-radius-squared 1e-12\n",
        "sphere centre 0 0 0 radius-squared 1e-12\n",
    };
    // The origin is the centre of several of these rows and lies on the axis of others, where the
    // offset from the centre or axis has no length to divide by.
    const Vec3 points[] = {{0.1f, 0.2f, 0.3f}, {0.0f, 0.0f, 0.0f}, {-1.0f, 1.0f, 0.5f}};
    static SceneDefinition scene;
    for (const char* row : rows) {
        parsed(std::string("painter-scene 1\n") + row, scene);
        for (const Vec3& p : points) {
            Vec3 g;
            Rgba c;
            const float v = scene_definition_field(scene, 0, p, g, c);
            EXPECT_TRUE(std::isfinite(v) && std::isfinite(g.x) && std::isfinite(g.y) &&
                        std::isfinite(g.z))
                << row << " at " << p.x << " " << p.y << " " << p.z;
        }
    }
}

// A copy of a definition evaluates alike with formulas of its own.
TEST(SceneFileText, CopiesEvaluateAlike)
{
    static SceneDefinition scene;
    parsed("painter-scene 1\nexpression \"sin(3*x)*cos(2*y)+z\"\nunion sphere centre 1 0 0 "
           "radius 0.2\n",
           scene);
    static SceneDefinition copy;
    copy = scene;
    // Has to come after the copy and before the sample: a copy that shared its formulas with the
    // original would now be left with cleared ones.
    clear_scene_definition(scene);
    // Here 3x = 0.6 and 2y = 0.2. The expression row gives about 0.2534 / 2.634 = 0.096 and the
    // sphere 0.74 - 0.04 = 0.70, so the union returns the expression's value.
    const Vec3 p = {0.2f, 0.1f, -0.3f};
    Vec3 g;
    Rgba c;
    const float v = scene_definition_field(copy, 2, p, g, c);
    const float expected = std::sin(0.6) * std::cos(0.2) - 0.3;
    // The sample is F / |g|, so multiplying by |g| brings back F. The gradient is (3 cos 3x cos
    // 2y, -2 sin 3x sin 2y, 1), and the three terms under the root are the squares of its
    // components.
    EXPECT_NEAR(v * std::sqrt(9.0 * std::pow(std::cos(0.6) * std::cos(0.2), 2) +
                              4.0 * std::pow(std::sin(0.6) * std::sin(0.2), 2) + 1.0),
                expected, 1e-6);
}

// An expression row of a formula whose variables mix samples F / |g| and
// g / |g| of the exact gradient, within a float's rounding; a formula of x
// and y alone has no slope along z.
TEST(SceneFileText, ExpressionRowsWhoseVariablesMixMatchTheExactGradient)
{
    static SceneDefinition scene;
    for (const FormulaAnswer& a : formulaAnswers) {
        // Names the formula in any failure below, including one raised inside parsed, which the
        // loop would otherwise leave unidentified.
        SCOPED_TRACE(a.name);
        parsed(std::string("painter-scene 1\nexpression \"") + a.text + "\"\n", scene);
        // The field is sampled at float coordinates, so the point is narrowed before the call.
        const Vec3 p = {static_cast<float>(a.at[0]), static_cast<float>(a.at[1]),
                        static_cast<float>(a.at[2])};
        Vec3 g;
        Rgba c;
        const float v = scene_definition_field(scene, 0, p, g, c);
        // Widened to double so that measuring the error adds no float rounding of its own.
        const double direction[3] = {g.x, g.y, g.z};
        // An error that came out as NaN would fail here too, since no ordered comparison with NaN
        // holds.
        EXPECT_LE(unit_sample_error(a, v, direction, 3), floatAnswerBound);
    }
}

}  // namespace
