// The primitives the stroke code really emits, read back through GL feedback
// mode in a real window: the two triangles of a patch, the facet's corner
// order, the tube's 2n triangles, and whole frames in both styles.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "painter/brush/advance.h"
#include "painter/brush/brush.h"
#include "painter/frame/frame_step.h"
#include "painter/shading/stroke.h"
#include "painter/shading/view.h"
#include "tests/support/glut_window.h"

namespace {

// The window, the viewport and the mapping back in capture all use these two sizes, so they have
// to change together.
const int width = 800;
const int height = 800;

struct Vertex {
    Vec3 p;  // object coordinates under the identity transform
    Rgba c;
};

// The corners stand in the order GL returned them, which may start at another corner than the one
// drawn first; expect_triangle allows for that.
struct Triangle {
    Vertex v[3];
};

// Each axis is compared by itself, so this is a box and not a distance. A coordinate that is not a
// number matches nothing.
bool same_point(const Vec3& a, const Vec3& b, float tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

// Tests draw through capture, which turns GL feedback into triangles, and compare these with
// values worked out on the CPU. The window and its GL state are shared by the tests; the painting
// and the frame state are new for each.
class FeedbackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // FrameFeedbackTest inherits this function, so gtest calls it once per suite. The flag
        // keeps the second suite in the window the first one opened.
        static bool open = false;
        if (open) {
            return;
        }
        open_plain_window("stroke_feedback_test", "stroke feedback", width, height);
        open = true;
    }

    // A painting of the test's own, as a fresh process has it.
    std::unique_ptr<Painting> owned = std::make_unique<Painting>();
    // Members are initialised in the order of declaration, so this reference has to stay below
    // owned.
    Painting& painting = *owned;
    std::unique_ptr<FrameState> frameState = std::make_unique<FrameState>();
    const ViewParams view = defaultViewParams;

    void SetUp() override
    {
        // GL state outlives a test. Mapping window coordinates back is right only with the full
        // viewport and both matrices at identity, so each test starts from these.
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // Runs draw in feedback mode and returns its triangles. Window
    // coordinates are mapped back through the identity transform; with
    // another camera they stay window coordinates.
    template <typename Draw>
    std::vector<Triangle> capture(Draw draw, bool identity = true)
    {
        // A triangle takes 23 floats: the token, the count and three vertices of seven values. The
        // 4194304 floats here hold about 182000 triangles.
        std::vector<GLfloat> buffer(1 << 22);
        // GL wants the buffer named before feedback mode is entered. GL_3D_COLOR gives x, y, z and
        // then four colour values per vertex.
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        // Leaving feedback mode returns the number of floats written, or a negative value on
        // overflow. In that case the loop below does not run and the result is empty.
        const GLint used = glRenderMode(GL_RENDER);
        EXPECT_GE(used, 0) << "feedback buffer overflow";
        std::vector<Triangle> triangles;
        GLint i = 0;
        while (i < used) {
            const GLint token = static_cast<GLint>(buffer[i++]);
            // Other tokens are followed by a different number of values, so after one of them the
            // position in the buffer could not be trusted and the walk stops.
            if (token != GL_POLYGON_TOKEN) {
                ADD_FAILURE() << "unexpected feedback token " << token;
                break;
            }
            const GLint count = static_cast<GLint>(buffer[i++]);
            EXPECT_EQ(count, 3);
            Triangle t;
            for (GLint k = 0; k < count; k++, i += 7) {
                // Surplus vertices are skipped without writing past v, while i still moves on by
                // seven for each. After a polygon of four, i has advanced by 28 and stands on the
                // next token.
                if (k >= 3) {
                    continue;
                }
                Vec3 p = {buffer[i], buffer[i + 1], buffer[i + 2]};
                if (identity) {
                    // This undoes the viewport and the default depth range 0 to 1. A window x of
                    // 200 gives 200 / 400 - 1 = -0.5, and a depth of 0.55 gives 0.1.
                    p = Vec3{p.x / (width / 2.0f) - 1.0f, p.y / (height / 2.0f) - 1.0f,
                             2.0f * p.z - 1.0f};
                }
                t.v[k].p = p;
                t.v[k].c = Rgba{buffer[i + 3], buffer[i + 4], buffer[i + 5], buffer[i + 6]};
            }
            triangles.push_back(t);
        }
        return triangles;
    }
};

// Feedback may hand a polygon's vertices back rotated: compare up to that.
void expect_triangle(const Triangle& got, const Vec3 points[3], const Rgba colours[3])
{
    int shift = -1;
    for (int r = 0; r < 3; r++) {
        bool all = true;
        for (int k = 0; k < 3; k++) {
            // The three rotations keep the winding, so a triangle with two corners swapped matches
            // none of them and fails.
            all = all && same_point(got.v[(k + r) % 3].p, points[k], 1e-5f);
        }
        if (all) {
            shift = r;
        }
    }
    // A failed assertion returns from this function, which also keeps shift = -1 out of the index
    // below, where (0 - 1) % 3 would be -1.
    ASSERT_GE(shift, 0) << "vertices (" << got.v[0].p.x << ", " << got.v[0].p.y << ") ("
                        << got.v[1].p.x << ", " << got.v[1].p.y << ") (" << got.v[2].p.x
                        << ", " << got.v[2].p.y << ") are not the expected triangle in order";
    for (int k = 0; k < 3; k++) {
        // The colours are read with the rotation found from the points, so a right colour on the
        // wrong corner fails.
        const Rgba& c = got.v[(k + shift) % 3].c;
        EXPECT_NEAR(c.r, colours[k].r, 1e-5f) << "vertex " << k;
        EXPECT_NEAR(c.g, colours[k].g, 1e-5f) << "vertex " << k;
        EXPECT_NEAR(c.b, colours[k].b, 1e-5f) << "vertex " << k;
        EXPECT_NEAR(c.a, colours[k].a, 1e-5f) << "vertex " << k;
    }
}

// The alpha of 0.9 differs from the opacities the tests pass, so a corner that took its alpha from
// the base colour would show.
const Rgba base = {0.6f, 0.5f, 0.4f, 0.9f};

TEST_F(FeedbackTest, QuadIsTwoTrianglesOverTheDiagonalFromCornerZero)
{
    // The corners are uneven in x, y and z, so a split over the other diagonal or a different
    // corner order gives other triangles.
    const Vec3 positions[4] = {
        {-0.5f, -0.5f, 0.0f}, {0.5f, -0.4f, 0.1f}, {-0.4f, 0.5f, -0.1f}, {0.45f, 0.55f, 0.2f}};
    const Vec3 normals[4] = {
        {0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.36f, 0.48f, 0.8f}};
    std::vector<Triangle> t =
        capture([&] { draw_shaded_quad(positions, normals, base, 0.75f); });
    ASSERT_EQ(t.size(), 2u);
    const int order[2][3] = {{0, 2, 3}, {0, 3, 1}};
    for (int i = 0; i < 2; i++) {
        Vec3 p[3];
        Rgba c[3];
        for (int k = 0; k < 3; k++) {
            p[k] = positions[order[i][k]];
            // The expected colour comes from shade_corner itself. What is tested here is that each
            // corner gets its own normal and the opacity of the call, not the lighting formula.
            c[k] = shade_corner(normals[order[i][k]], base, 0.75f);
        }
        expect_triangle(t[i], p, c);
    }
    EXPECT_FLOAT_EQ(t[0].v[0].c.a, 0.75f);
}

TEST_F(FeedbackTest, EveryCornerTakesTheOpacityOfItsCall)
{
    const Vec3 positions[4] = {
        {-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
    // Zero normals leave just the ambient part, so red is 0.2 * 0.6 = 0.12 at each corner whatever
    // the opacity.
    const Vec3 normals[4] = {};
    std::vector<Triangle> t = capture([&] {
        draw_shaded_quad(positions, normals, base, 0.25f);
        draw_shaded_quad(positions, normals, base, 1.0f);
    });
    ASSERT_EQ(t.size(), 4u);
    for (int i = 0; i < 4; i++) {
        for (int k = 0; k < 3; k++) {
            EXPECT_FLOAT_EQ(t[i].v[k].c.a, i < 2 ? 0.25f : 1.0f);
            EXPECT_NEAR(t[i].v[k].c.r, 0.2f * base.r, 1e-6f);
        }
    }
}

TEST_F(FeedbackTest, FacetDrawsABCThenACDWithNormalisedNormals)
{
    const Vec3 a = {-0.5f, -0.5f, 0.0f};
    const Vec3 b = {0.5f, -0.5f, 0.0f};
    const Vec3 c = {0.5f, 0.5f, 0.0f};
    const Vec3 d = {-0.5f, 0.5f, 0.0f};
    // Lengths 2, 0.5, 3 and 1: the shading sees the unit directions.
    const Vec3 na = {-2.0f, 0.0f, 0.0f};
    const Vec3 nb = {0.0f, 0.5f, 0.0f};
    const Vec3 nc = {0.0f, 0.0f, 3.0f};
    const Vec3 nd = {0.36f, 0.48f, 0.8f};
    const Vec3 na0 = na;
    // shade_corner prints sums that exceed 1, as the normal of length 2 would make them. Empty
    // output therefore shows that the lengths were removed before shading.
    testing::internal::CaptureStdout();
    std::vector<Triangle> t = capture([&] { draw_shaded_facet(a, b, c, d, na, nb, nc, nd, base, 1.0f); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The caller's normal must keep its length of 2: the facet may normalise a copy but not the
    // argument.
    EXPECT_EQ(memcmp(&na, &na0, sizeof na), 0);
    ASSERT_EQ(t.size(), 2u);
    const Rgba ca = shade_corner(Vec3{-1.0f, 0.0f, 0.0f}, base, 1.0f);
    const Rgba cb = shade_corner(Vec3{0.0f, 1.0f, 0.0f}, base, 1.0f);
    const Rgba cc = shade_corner(Vec3{0.0f, 0.0f, 1.0f}, base, 1.0f);
    const Rgba cd = shade_corner(nd, base, 1.0f);
    const Vec3 first[3] = {a, b, c};
    const Rgba firstColours[3] = {ca, cb, cc};
    const Vec3 second[3] = {a, c, d};
    const Rgba secondColours[3] = {ca, cc, cd};
    expect_triangle(t[0], first, firstColours);
    expect_triangle(t[1], second, secondColours);
}

TEST_F(FeedbackTest, FacetWithAZeroNormalFallsBackToTheFloor)
{
    const Vec3 a = {-0.5f, -0.5f, 0.0f};
    const Vec3 b = {0.5f, -0.5f, 0.0f};
    const Vec3 c = {0.5f, 0.5f, 0.0f};
    const Vec3 d = {-0.5f, 0.5f, 0.0f};
    const Vec3 zero = {0.0f, 0.0f, 0.0f};
    const Vec3 unit = {0.0f, 1.0f, 0.0f};
    testing::internal::CaptureStdout();
    std::vector<Triangle> t =
        capture([&] { draw_shaded_facet(a, b, c, d, zero, unit, unit, unit, base, 1.0f); });
    // Corner a belongs to both triangles, yet the message is expected once, so its normal is
    // normalised once per facet and not once per triangle.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "sqrt=0.000000 \n");
    ASSERT_EQ(t.size(), 2u);
    const Rgba ambient = shade_corner(zero, base, 1.0f);
    const Rgba lit = shade_corner(unit, base, 1.0f);
    const Vec3 first[3] = {a, b, c};
    const Rgba firstColours[3] = {ambient, lit, lit};
    expect_triangle(t[0], first, firstColours);
}

// A brush with both samples inside the view volume.
void place_tube_brush(Brush& b)
{
    // The ring points stay well inside -1 to 1. Clipping at the edge would change the vertices and
    // the triangle counts the tests expect.
    b.position[0] = Vec3{-0.3f, 0.1f, 0.0f};
    b.position[1] = Vec3{0.2f, -0.1f, 0.1f};
    b.width[0] = 0.1f;
    b.width[1] = 0.15f;
    b.up[0] = Vec3{0.0f, 1.0f, 0.0f};
    b.side[0] = Vec3{0.0f, 0.0f, 1.0f};
    // This pair is of unit length and perpendicular, 0.6 * -0.8 + 0.8 * 0.6 = 0, so the second
    // ring is a circle turned against the first.
    b.up[1] = Vec3{0.0f, 0.6f, 0.8f};
    b.side[1] = Vec3{0.0f, -0.8f, 0.6f};
    b.colour = Rgba{0.7f, 0.6f, 0.5f, 0.4f};
}

TEST_F(FeedbackTest, TubeOfEightFacetsClosingFacetLast)
{
    Brush& b = painting.brushes[0];
    place_tube_brush(b);
    Brush before;
    memcpy(&before, &b, sizeof before);
    std::vector<Triangle> t = capture([&] { draw_paint_stroke(b, 8, 0, 1, false, 1.0f); });
    EXPECT_EQ(memcmp(&before, &b, sizeof before), 0);
    ASSERT_EQ(t.size(), 16u);
    Vec3 d[maxFacets][2];
    Vec3 p[maxFacets][2];
    // The expected points come from the same ring function and arguments as the drawing, so this
    // test covers the order and shading of the facets.
    ASSERT_EQ(paint_stroke_rings(b, 8, 0, 1, false, d, p), 8);
    for (int i = 0; i < 8; i++) {
        // For the last facet j wraps from 7 to 0, which closes the tube.
        const int j = (i + 1) % 8;
        // The corners run round the facet: start and end of i, then end and start of j. The
        // triangles are then corners 0, 1, 2 and 0, 2, 3, as draw_shaded_facet splits them.
        Vec3 n[4] = {d[i][0], d[i][1], d[j][1], d[j][0]};
        Rgba c[4];
        for (int k = 0; k < 4; k++) {
            normalize3(n[k]);
            c[k] = shade_corner(n[k], b.colour, 1.0f);
        }
        const Vec3 first[3] = {p[i][0], p[i][1], p[j][1]};
        const Rgba firstColours[3] = {c[0], c[1], c[2]};
        const Vec3 second[3] = {p[i][0], p[j][1], p[j][0]};
        const Rgba secondColours[3] = {c[0], c[2], c[3]};
        SCOPED_TRACE(testing::Message() << "facet " << i);
        expect_triangle(t[2 * i], first, firstColours);
        expect_triangle(t[2 * i + 1], second, secondColours);
    }
}

TEST_F(FeedbackTest, TubeTriangleCountFollowsTheClampedFacetCount)
{
    struct Case {
        int n;
        size_t triangles;
    };
    // Counts above 20 are cut to 20, so 21 and 64 both give 40 triangles. Zero and negative counts
    // draw nothing.
    const Case cases[] = {{3, 6}, {20, 40}, {21, 40}, {64, 40}, {0, 0}, {-1, 0}};
    place_tube_brush(painting.brushes[0]);
    for (const Case& c : cases) {
        std::vector<Triangle> t = capture([&] { draw_paint_stroke(painting.brushes[0], c.n, 0, 1, false, 1.0f); });
        EXPECT_EQ(t.size(), c.triangles) << "n " << c.n;
    }
}

// Whole frames under the painting camera: brushes start on the sphere.
class FrameFeedbackTest : public FeedbackTest {
protected:
    // Position, orientation and width are set for slot 0 alone, so currentSlot has to be 0 when
    // the next frame runs.
    void place_on_sphere(int count)
    {
        painting.params.brushCount = count;
        for (int b = 0; b < count; b++) {
            const float a = 0.7f * b;
            painting.brushes[b].position[0] = Vec3{0.6f * std::cos(a), 0.2f * b - 0.1f, 0.6f * std::sin(a)};
            painting.brushes[b].orientation = Vec3{0.0f, 0.0f, 1.0f};
            painting.brushes[b].width[0] = 0.025f;
            painting.brushes[b].tint = Rgba{0.5f, 0.5f, 0.5f, 0.5f};
        }
    }

    std::vector<Triangle> frame()
    {
        // With the painting camera the mapping back would be wrong, so the points stay in window
        // coordinates and can be compared only between frames.
        return capture(
            [this] {
                glPushMatrix();
                frame_step(painting, *frameState, view);
                glPopMatrix();
            },
            false);
    }
};

TEST_F(FrameFeedbackTest, RibbonFrameDrawsEachBrushsQuadInOrder)
{
    place_on_sphere(3);
    frame();  // slot 1 gets sides and normals
    std::vector<Triangle> t = frame();
    ASSERT_EQ(t.size(), 6u);
    for (int b = 0; b < 3; b++) {
        const Rgba& c = painting.brushes[b].colour;
        // Any corner serves here, since the ambient floor holds at each of them; a rotated
        // triangle does no harm.
        const Rgba& got = t[2 * b].v[0].c;
        // Shaded from the brush's own colour: the ambient floor at least.
        EXPECT_GE(got.r, 0.2f * c.r - 1e-6f) << "brush " << b;
        EXPECT_NEAR(got.a, 1.0f, 1e-6f);
    }
}

TEST_F(FrameFeedbackTest, CurrentSlotCyclesThroughTheRing)
{
    struct Case {
        int ringLength;
    };
    const Case cases[] = {{8}, {3}, {1}};
    for (const Case& c : cases) {
        painting.params.ringLength = c.ringLength;
        painting.currentSlot = 0;
        place_on_sphere(2);
        // The frames pass the wrap twice and go one further. A ring of 3 gives 1, 2, 0, 1, 2, 0,
        // 1, and a ring of 1 stays at 0.
        for (int f = 1; f <= 2 * c.ringLength + 1; f++) {
            frame();
            EXPECT_EQ(painting.currentSlot, f % c.ringLength) << "ring " << c.ringLength;
        }
    }
}

TEST_F(FrameFeedbackTest, SuccessiveTubesShareTheirEndRings)
{
    painting.params.style = paint;
    place_on_sphere(2);
    frame();
    frame();  // both slots in use now carry an up and a side
    std::vector<Triangle> first = frame();
    std::vector<Triangle> second = frame();
    // Two brushes of eight facets give 2 * 8 * 2 = 32 triangles, 16 in a row for each brush.
    ASSERT_EQ(first.size(), 32u);
    ASSERT_EQ(second.size(), 32u);
    for (int b = 0; b < 2; b++) {
        // Facet i's second triangle is (P[i][0], P[j][1], P[j][0]): every end
        // point appears in it, so compare the vertex sets per ring.
        int shared = 0;
        for (int i = 0; i < 8; i++) {
            const Triangle& a = first[16 * b + 2 * i];
            for (int k = 0; k < 3; k++) {
                bool found = false;
                for (int m = 0; m < 16 && !found; m++) {
                    const Triangle& s = second[16 * b + m];
                    for (int q = 0; q < 3; q++) {
                        // The match is exact because the end ring of one frame and the start ring
                        // of the next come from the same slot. Any difference would mean that the
                        // tubes do not meet.
                        found = found || (s.v[q].p.x == a.v[k].p.x && s.v[q].p.y == a.v[k].p.y &&
                                          s.v[q].p.z == a.v[k].p.z);
                    }
                }
                // Each of the eight end points is a corner of two neighbouring facets and is
                // counted twice, which gives the 16 expected below. The eight start points are not
                // found.
                shared += found ? 1 : 0;
            }
        }
        // First triangles (P[i][0], P[i][1], P[j][1]): one start point and
        // two end points each; only the end points reappear, exactly.
        EXPECT_EQ(shared, 16) << "brush " << b;
    }
}

}  // namespace
