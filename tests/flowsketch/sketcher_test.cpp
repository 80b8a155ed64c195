// The drawing helpers and the shell's callbacks in a real GLUT window: GL
// feedback for the primitives sent, pixels read back for what shows.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cmath>
#include <vector>

#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"
#include "flowsketch/sketcher.h"
#include "tests/support/pixels.h"
#include "tests/support/sketcher_shell.h"
#include "tests/support/sketches.h"

namespace {

const int holdClock = 1 << 30;  // lastTraceTime this far ahead keeps idle from tracing

const int colourTolerance = 2;  // 8-bit steps a drawn colour may be off

Rgb to_pixel(const Rgba& c)
{
    return {static_cast<int>(std::lround(c.r * 255.0f)), static_cast<int>(std::lround(c.g * 255.0f)),
            static_cast<int>(std::lround(c.b * 255.0f))};
}

// One feedback line segment: two vertices with their colours.
struct FeedbackLine {
    float x[2];
    float y[2];
    float colour[2][4];
};

// One window for the suite, showing a sketch of its own; every test traces
// and draws a new sketch of its own into the window's drawable.
class SketcherTest : public ::testing::Test {
protected:
    // Once for the process: GLUT starts only once.
    static void SetUpTestSuite()
    {
        if (shown.sketch != nullptr) {
            return;
        }
        shown.sketch = new_sketch();
        ASSERT_NE(shown.sketch, nullptr);
        open_sketcher_window("sketcher_test", shown);
    }

    // The view as the reshape callback left it, whatever projection an
    // earlier test drew in.
    void SetUp() override
    {
        ASSERT_NE(sketch, nullptr);
        shown.lastTraceTime = glutGet(GLUT_ELAPSED_TIME) + holdClock;
        set_sketch_view(shown.width, shown.height);
    }

    static SketchWindow shown;
    SketchHolder sketch = make_sketch();

    static int count_colour(const std::vector<unsigned char>& pixels, const Rgba& colour)
    {
        return count_near(pixels, to_pixel(colour), colourTolerance);
    }

    // Lines sent while draw runs, in window coordinates, with colours.
    template <typename Draw>
    static std::vector<FeedbackLine> feedback_lines(Draw draw)
    {
        static GLfloat buffer[1 << 16];
        glFeedbackBuffer(sizeof buffer / sizeof buffer[0], GL_3D_COLOR, buffer);
        glRenderMode(GL_FEEDBACK);
        draw();
        int used = glRenderMode(GL_RENDER);
        std::vector<FeedbackLine> lines;
        const int vertexSize = 7;  // x, y, z, r, g, b, a
        for (int i = 0; i < used;) {
            int token = static_cast<int>(buffer[i]);
            EXPECT_TRUE(token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) << "token " << token;
            if (token != GL_LINE_TOKEN && token != GL_LINE_RESET_TOKEN) {
                break;
            }
            FeedbackLine line;
            for (int v = 0; v < 2; v++) {
                const GLfloat* vertex = &buffer[i + 1 + v * vertexSize];
                line.x[v] = vertex[0];
                line.y[v] = vertex[1];
                for (int c = 0; c < 4; c++) {
                    line.colour[v][c] = vertex[3 + c];
                }
            }
            lines.push_back(line);
            i += 1 + 2 * vertexSize;
        }
        return lines;
    }

    static void use_projection(double left, double right, double bottom, double top)
    {
        glViewport(0, 0, shown.width, shown.height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(left, right, bottom, top);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // The view the reshape callback sets up.
    static void use_sketch_view() { use_projection(-0.5, 0.5, -0.5, 0.5); }
};

SketchWindow SketcherTest::shown;

TEST(RotateVector2d, UsesTheOldValuesForBoth)
{
    float u = 1.0f;
    float v = 2.0f;
    rotate_vector_2d(u, v, 0.0f, 1.0f);  // a quarter turn
    EXPECT_FLOAT_EQ(u, -2.0f);
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_FLOAT_EQ(markerCos, static_cast<float>(std::cos(0.19635)));
    EXPECT_FLOAT_EQ(markerSin, static_cast<float>(std::sin(0.19635)));
}

TEST_F(SketcherTest, CircleIsOneClosedLoopOf32CounterClockwiseVertices)
{
    use_projection(0.0, shown.width, 0.0, shown.height);
    const float cx = 400.0f;
    const float cy = 380.0f;
    const float r = 300.0f;
    std::vector<FeedbackLine> lines = feedback_lines([&] { draw_circle(cx, cy, r); });
    ASSERT_EQ(lines.size(), static_cast<size_t>(markerVertexCount));
    for (int k = 0; k < markerVertexCount; k++) {
        SCOPED_TRACE(k);
        double angle = k * 0.19635;
        EXPECT_NEAR(lines[k].x[0], cx + r * std::cos(angle), 0.01);
        EXPECT_NEAR(lines[k].y[0], cy + r * std::sin(angle), 0.01);
        // Each segment ends where the next begins; the last closes the loop.
        const FeedbackLine& next = lines[(k + 1) % markerVertexCount];
        EXPECT_FLOAT_EQ(lines[k].x[1], next.x[0]);
        EXPECT_FLOAT_EQ(lines[k].y[1], next.y[0]);
    }
}

TEST_F(SketcherTest, StoreDrawsEachMarkerThenItsPolylineInStoreOrder)
{
    use_sketch_view();
    Trajectory* store = sketch->trajectories;
    sketch->trajectoryCount = 2;
    store[0].points[0] = {0.1f, 0.1f};
    store[0].points[1] = {0.2f, 0.1f};
    store[0].points[2] = {0.2f, 0.2f};
    store[0].pointCount = 3;
    store[1].points[0] = {-0.3f, -0.2f};
    store[1].pointCount = 1;

    std::vector<FeedbackLine> lines = feedback_lines([&] { draw_trajectory_store(*sketch); });
    // Marker, two polyline segments, marker; a one-point strip sends nothing.
    ASSERT_EQ(lines.size(), static_cast<size_t>(2 * markerVertexCount + 2));
    auto to_window = [](float c, int size) { return (c + 0.5f) * size; };
    struct Part {
        int first;
        int count;
        const Rgba* colour;
        float cx;  // marker centre in view units
        float cy;
    };
    const Part parts[] = {
        {0, markerVertexCount, &markerColour, 0.1f, 0.1f},
        {markerVertexCount, 2, &trajectoryColour, 0.0f, 0.0f},
        {markerVertexCount + 2, markerVertexCount, &markerColour, -0.3f, -0.2f},
    };
    for (const Part& part : parts) {
        for (int i = part.first; i < part.first + part.count; i++) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(lines[i].colour[0][0], part.colour->r, 1e-3);
            EXPECT_NEAR(lines[i].colour[0][1], part.colour->g, 1e-3);
            EXPECT_NEAR(lines[i].colour[0][2], part.colour->b, 1e-3);
            if (part.colour == &markerColour) {
                float dx = lines[i].x[0] - to_window(part.cx, shown.width);
                float dy = lines[i].y[0] - to_window(part.cy, shown.height);
                EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), markerRadius * shown.width, 0.01);
            }
        }
    }
    const FeedbackLine& first = lines[markerVertexCount];
    const FeedbackLine& second = lines[markerVertexCount + 1];
    EXPECT_NEAR(first.x[0], to_window(0.1f, shown.width), 0.01);
    EXPECT_NEAR(first.x[1], to_window(0.2f, shown.width), 0.01);
    EXPECT_NEAR(second.y[1], to_window(0.2f, shown.height), 0.01);
}

TEST_F(SketcherTest, IdleTracesOncePer20MillisecondsAlsoWhenFull)
{
    // The idle tick of a window state of the test's own.
    SketchWindow ticking;
    ticking.sketch = sketch.get();
    ticking.lastTraceTime = 1000;
    struct Tick {
        int now;
        bool due;
        int count;
    };
    const Tick ticks[] = {
        {1019, false, 0},  // too early
        {1020, true, 1},   // 20 ms after the start
        {1039, false, 1},  // measured from the last trace, not the start
        {1045, true, 2},
        {1045, false, 2},
    };
    for (const Tick& tick : ticks) {
        SCOPED_TRACE(tick.now);
        EXPECT_EQ(trace_when_due(ticking, tick.now), tick.due);
        EXPECT_EQ(sketch->trajectoryCount, tick.count);
    }
    EXPECT_EQ(ticking.lastTraceTime, 1045);

    while (sketch->trajectoryCount < maxTrajectories) {
        trace_trajectory(*sketch);
    }
    EXPECT_TRUE(trace_when_due(ticking, 2000));  // redraws go on at the same pace
    EXPECT_EQ(sketch->trajectoryCount, maxTrajectories);
}

TEST_F(SketcherTest, DisplayShowsTrajectoriesAndMarkersAndChoosingAFieldEmptiesIt)
{
    for (int i = 0; i < 20; i++) {
        trace_trajectory(*sketch);
    }
    std::vector<unsigned char> pixels = sketch_pixels(shown, *sketch);
    EXPECT_GT(count_colour(pixels, trajectoryColour), 1000);
    EXPECT_GT(count_colour(pixels, markerColour), 20 * 10);

    select_flow_field(*sketch, squareField);
    pixels = sketch_pixels(shown, *sketch);
    EXPECT_EQ(count_colour(pixels, backgroundColour), shown.width * shown.height);
}

// The "Functions" sub-menu: the nine fields by number, and "Curve" last only
// for a sketch that has a curve.
TEST_F(SketcherTest, FunctionsMenuListsTheCurveLastWhenThereIsOne)
{
    const char* const builtIn[] = {"Circle", "noname1", "Parabola", "noname2", "noname3",
                                   "noname4", "Square", "Triangle", "Four Circles"};
    for (bool withCurve : {false, true}) {
        SCOPED_TRACE(withCurve ? "with a curve" : "without");
        if (withCurve) {
            char message[maxCurveMessage];
            ASSERT_TRUE(compile_curve("x^2-y", 5, sketch->curve, message, sizeof message)) << message;
        }
        FunctionEntry entries[maxFunctionEntries];
        const int count = function_entries(*sketch, entries);
        ASSERT_EQ(count, withCurve ? 10 : 9);
        for (int i = 0; i < 9; i++) {
            EXPECT_STREQ(entries[i].label, builtIn[i]);
            EXPECT_EQ(entries[i].value, i);
        }
        if (withCurve) {
            EXPECT_STREQ(entries[9].label, "Curve");
            EXPECT_EQ(entries[9].value, curveField);
        }
    }
}

TEST_F(SketcherTest, ReshapeStretchesTheUnitSquareOverTheWindow)
{
    // One horizontal polyline at y = 0.25 from x = -0.25 to 0.25.
    sketch->trajectoryCount = 1;
    sketch->trajectories[0].points[0] = {-0.25f, 0.25f};
    sketch->trajectories[0].points[1] = {0.25f, 0.25f};
    sketch->trajectories[0].pointCount = 2;
    struct Size {
        int w;
        int h;
    };
    const Size sizes[] = {{600, 300}, {800, 800}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.w);
        resize_sketcher_window(shown, size.w, size.h);
        ASSERT_EQ(shown.width, size.w);
        ASSERT_EQ(shown.height, size.h);
        std::vector<unsigned char> pixels = sketch_pixels(shown, *sketch);
        const Rgb line = to_pixel(trajectoryColour);
        // Columns a quarter and three quarters across, row three quarters up.
        int row = size.h * 3 / 4;
        int lineColumns = 0;
        for (int x = 0; x < size.w; x++) {
            bool onLine = false;
            for (int y = row - 1; y <= row + 1; y++) {
                onLine = onLine ||
                         near_rgb(&pixels[(static_cast<size_t>(y) * size.w + x) * 3], line, colourTolerance);
            }
            if (onLine) {
                lineColumns++;
                EXPECT_GE(x, size.w / 4 - 2);
                EXPECT_LE(x, size.w * 3 / 4 + 2);
            }
        }
        EXPECT_GE(lineColumns, size.w / 2 - 4);
    }
}

}  // namespace
