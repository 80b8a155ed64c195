// The painter's shell against a real GLUT window: start-up picture, the
// state table, every menu command, the rotate drag, the canvas round trip and
// the orientation cage read back through feedback mode.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/random.h"
#include "painter/session/cage.h"
#include "painter/session/canvas.h"
#include "painter/app/menu.h"
#include "painter/app/shell.h"
#include "painter/brush/brush.h"
#include "painter/render/view.h"
#include "tests/support/glut_window.h"
#include "tests/support/painter_shell.h"
#include "tests/support/painter_state.h"
#include "tests/support/pixels.h"

namespace {

const int width = 800;
const int height = 800;

const Rgb canvasBackground = {127, 102, 76};

std::vector<unsigned char> read_window()
{
    return read_window_rgb(width, height);
}

// (x, y) from the window's top-left corner.
Rgb pixel_at(const std::vector<unsigned char>& pixels, int x, int y)
{
    return ::pixel_at(pixels, width, height, x, y);
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appState.paused = true;
        appState.rotateMode = false;
        appState.clearPending = true;
        appState.canvasRestorePending = false;
        appState.lastButton = 0;
        appState.lastX = 0;
        appState.lastY = 0;
        appState.menuAttached = true;
        apply_menu_attachment();
        reset_painting_params();
        fill_canvas();
        glViewport(0, 0, width, height);
    }

};

TEST_F(ShellTest, WindowHasTheCanvasSizeAndTitle)
{
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), width);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), height);
    EXPECT_STREQ(windowTitle, "VOLUME PAINTING  (Press <SPACE> to start/pause)");
}

TEST_F(ShellTest, StartUpShowsTheBackgroundAndTheBlackPrompt)
{
    display();
    glFinish();
    std::vector<unsigned char> pixels = read_window();
    int black = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const Rgb p = pixel_at(pixels, x, y);
            if (same_rgb(p, canvasBackground)) {
                continue;
            }
            // Only the prompt, drawn from (20, 30) on its baseline, differs.
            ASSERT_TRUE(x >= 20 && x < 360 && y >= 8 && y <= 36)
                << "stray pixel at " << x << "," << y;
            if (p.r == 0 && p.g == 0 && p.b == 0) {
                black++;
            }
        }
    }
    EXPECT_GT(black, 300);
}

// The state table: each row is an event sequence from Paused and the state
// it leads to.
enum Event { space, rotateMenu, rightPress, cleanMenu };

struct StateCase {
    const char* name;
    std::vector<Event> events;
    bool paused;
    bool rotateMode;
    bool menuAttached;
};

const StateCase stateCases[] = {
    {"start", {}, true, false, true},
    {"space starts painting", {space}, false, false, false},
    {"space twice pauses again", {space, space}, true, false, true},
    {"rotate from paused", {rotateMenu}, true, true, false},
    {"right press leaves rotate", {rotateMenu, rightPress}, true, false, true},
    {"space in rotate runs it", {rotateMenu, space}, false, true, false},
    {"space again pauses rotate", {rotateMenu, space, space}, true, true, true},
    {"right press in running rotate paints with menu", {rotateMenu, space, rightPress},
     false, false, true},
    {"clean pauses painting", {space, cleanMenu}, true, false, true},
    {"clean keeps rotate", {rotateMenu, space, cleanMenu}, true, true, true},
    {"right press outside rotate changes nothing", {rightPress}, true, false, true},
};

void send(Event e)
{
    switch (e) {
    case space:
        keyboard(' ', 0, 0);
        break;
    case rotateMenu:
        menu_command(rotateCommand);
        break;
    case rightPress:
        mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 10, 10);
        break;
    case cleanMenu:
        menu_command(cleanCommand);
        break;
    }
}

TEST_F(ShellTest, StateTable)
{
    for (const StateCase& c : stateCases) {
        SetUp();
        for (Event e : c.events) {
            send(e);
        }
        EXPECT_EQ(appState.paused, c.paused) << c.name;
        EXPECT_EQ(appState.rotateMode, c.rotateMode) << c.name;
        EXPECT_EQ(appState.menuAttached, c.menuAttached) << c.name;
        EXPECT_EQ(current_view_mode(), c.rotateMode ? rotateView
                                       : c.paused   ? pausedView
                                                    : paintingView)
            << c.name;
    }
}

TEST_F(ShellTest, PauseRequestsARestoreAndCleanCancelsIt)
{
    keyboard(' ', 0, 0);
    EXPECT_FALSE(appState.canvasRestorePending);
    keyboard(' ', 0, 0);
    EXPECT_TRUE(appState.canvasRestorePending);
    appState.clearPending = false;
    canvas[0] = 1;
    menu_command(cleanCommand);
    EXPECT_TRUE(appState.clearPending);
    EXPECT_FALSE(appState.canvasRestorePending);
    EXPECT_EQ(canvas[0], 127);
}

// Every parameter command from the defaults, as a change of PaintParams.
struct CommandCase {
    int value;
    void (*expect)(PaintParams& p);
};

const CommandCase commandCases[] = {
    {1, [](PaintParams& p) { p.sceneId = 1; }},
    {2, [](PaintParams& p) { p.sceneId = 2; }},
    {3, [](PaintParams& p) { p.sceneId = 3; }},
    {4, [](PaintParams& p) { p.sceneId = 4; }},
    {5, [](PaintParams& p) { p.sceneId = 5; }},
    {6, [](PaintParams& p) { p.sceneId = 6; }},
    {7, [](PaintParams& p) { p.sceneId = 7; }},
    {8, [](PaintParams& p) { p.sceneId = 8; }},
    {10, [](PaintParams& p) { p.sceneId = 10; }},
    {12, [](PaintParams& p) { p.sceneId = 12; }},
    {ribbonCommand, [](PaintParams& p) { p.style = ribbon; }},
    {paintCommand, [](PaintParams& p) { p.style = paint; }},
    {straightCommand, [](PaintParams& p) { p.orientationJitter = 0.0f; }},
    {rotatingCommand, [](PaintParams& p) { p.orientationJitter = 0.5f; }},
    {widthConstantCommand, [](PaintParams& p) { p.widthSwing = 0.0f; }},
    {widthChangingCommand, [](PaintParams& p) { p.widthSwing = 0.005f; }},
    {moreRandomCommand, [](PaintParams& p) { p.orientationJitter = 1.0f; }},
    {lessRandomCommand, [](PaintParams& p) { p.orientationJitter = 0.25f; }},
    {widerCommand, [](PaintParams& p) { p.baseWidth = 0.05f; }},
    {thinnerCommand, [](PaintParams& p) { p.baseWidth = 0.0125f; }},
    {fasterWidthChangingCommand, [](PaintParams& p) { p.widthRate = 0.002f; }},
    {slowerWidthChangingCommand, [](PaintParams& p) { p.widthRate = 0.0005f; }},
    {moreChangingWidthCommand, [](PaintParams&) {}},  // 0 doubled stays 0
    {lessChangingWidthCommand, [](PaintParams&) {}},
    {mosaicCommand, [](PaintParams& p) { p.mosaic = 1; }},
    {moreTransparentCommand, [](PaintParams& p) { p.opacity = 0.9f; }},
    {moreOpaqueCommand, [](PaintParams& p) { p.opacity = 1.1f; }},
    {fasterCommand, [](PaintParams& p) { p.attraction = 0.2f * 1.6f; p.stepLength = 0.02f * 1.6f; }},
    {slowerCommand, [](PaintParams& p) { p.attraction = 0.2f * 0.8f; p.stepLength = 0.02f * 0.8f; }},
    {rotateCommand, [](PaintParams&) {}},
    {cleanCommand, [](PaintParams&) {}},
};

void expect_params_equal(const PaintParams& a, const PaintParams& b, int value)
{
    EXPECT_EQ(a.brushCount, b.brushCount) << value;
    EXPECT_EQ(a.ringLength, b.ringLength) << value;
    EXPECT_EQ(a.sceneId, b.sceneId) << value;
    EXPECT_EQ(a.style, b.style) << value;
    EXPECT_FLOAT_EQ(a.orientationJitter, b.orientationJitter) << value;
    EXPECT_FLOAT_EQ(a.baseWidth, b.baseWidth) << value;
    EXPECT_FLOAT_EQ(a.widthSwing, b.widthSwing) << value;
    EXPECT_FLOAT_EQ(a.widthRate, b.widthRate) << value;
    EXPECT_FLOAT_EQ(a.attraction, b.attraction) << value;
    EXPECT_FLOAT_EQ(a.stepLength, b.stepLength) << value;
    EXPECT_FLOAT_EQ(a.opacity, b.opacity) << value;
    EXPECT_EQ(a.mosaic, b.mosaic) << value;
}

TEST_F(ShellTest, EachCommandChangesExactlyItsParameter)
{
    for (const CommandCase& c : commandCases) {
        SetUp();
        PaintParams expected = defaultPaintParams;
        c.expect(expected);
        menu_command(c.value);
        expect_params_equal(paintParams, expected, c.value);
    }
}

TEST_F(ShellTest, CommandSequences)
{
    menu_command(mosaicCommand);
    menu_command(mosaicCommand);
    EXPECT_EQ(paintParams.mosaic, 0);

    menu_command(straightCommand);
    menu_command(moreRandomCommand);
    EXPECT_EQ(paintParams.orientationJitter, 0.0f);
    menu_command(rotatingCommand);
    EXPECT_EQ(paintParams.orientationJitter, 0.5f);

    menu_command(widthChangingCommand);
    menu_command(moreChangingWidthCommand);
    EXPECT_FLOAT_EQ(paintParams.widthSwing, 0.01f);
    menu_command(widthChangingCommand);
    EXPECT_FLOAT_EQ(paintParams.widthSwing, 0.005f);

    for (int i = 0; i < 3; i++) {
        menu_command(fasterCommand);
    }
    EXPECT_NEAR(paintParams.attraction, 0.8192f, 1e-6f);
    EXPECT_NEAR(paintParams.stepLength, 0.08192f, 1e-7f);

    menu_command(moreTransparentCommand);
    menu_command(moreOpaqueCommand);
    EXPECT_NEAR(paintParams.opacity, 0.99f, 1e-6f);

    menu_command(7);
    menu_command(7);
    EXPECT_EQ(paintParams.sceneId, 7);
}

TEST_F(ShellTest, StartAgainReseedsWithOrWithoutRandomOrientation)
{
    currentSlot = 3;
    menu_command(notRandomCommand);
    EXPECT_EQ(currentSlot, 0);
    for (int i = 0; i < paintParams.brushCount; i++) {
        ASSERT_EQ(brushes[i].orientation.z, 1.0f);
        ASSERT_EQ(brushes[i].orientation.x, 0.0f);
    }
    Vec3 before = brushes[0].position[0];
    menu_command(randomCommand);
    EXPECT_NE(brushes[0].orientation.z, 1.0f);
    EXPECT_NE(brushes[0].position[0].x, before.x);
}

struct DragCase {
    const char* name;
    bool rotate;
    int button;
    int dx;
    int dy;
    int angleX;
    int angleY;
};

const DragCase dragCases[] = {
    {"left drag right turns about y", true, GLUT_LEFT_BUTTON, 10, 0, -100, 460},
    {"left drag down turns about x", true, GLUT_LEFT_BUTTON, 0, 7, -93, 450},
    {"left drag up and left", true, GLUT_LEFT_BUTTON, -5, -3, -103, 445},
    {"middle drag changes nothing", true, GLUT_MIDDLE_BUTTON, 10, 10, -100, 450},
    {"painting mode only records", false, GLUT_LEFT_BUTTON, 10, 10, -100, 450},
};

TEST_F(ShellTest, DragTurnsTheViewOnlyInRotateMode)
{
    for (const DragCase& c : dragCases) {
        SetUp();
        if (c.rotate) {
            menu_command(rotateCommand);
        } else {
            keyboard(' ', 0, 0);
        }
        mouse(c.button, GLUT_DOWN, 100, 100);
        motion(100 + c.dx / 2, 100 + c.dy / 2);
        motion(100 + c.dx, 100 + c.dy);
        EXPECT_EQ(viewParams.angleX, c.angleX) << c.name;
        EXPECT_EQ(viewParams.angleY, c.angleY) << c.name;
        EXPECT_EQ(appState.lastX, 100 + c.dx) << c.name;
        EXPECT_EQ(appState.lastY, 100 + c.dy) << c.name;
    }
}

TEST_F(ShellTest, ReshapeKeepsTheCanvasViewport)
{
    reshape(400, 300);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
}

// Paints a marker into the window as a painting frame would leave it.
void paint_marker()
{
    glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.5f, 0.4f, 0.3f, 0.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, height - 1, 1, 1);  // the top-left pixel
    glClearColor(1.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.5f, 0.4f, 0.3f, 0.0f);
    glFinish();
}

TEST_F(ShellTest, PauseSnapshotHoldsThePaintingWithoutThePrompt)
{
    paintParams.brushCount = 0;  // painting frames draw no strokes
    keyboard(' ', 0, 0);
    appState.clearPending = false;
    paint_marker();
    keyboard(' ', 0, 0);
    // Canvas row 799 is the window's top row.
    const unsigned char* top = canvas + 799 * width * 3;
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[1], 0);
    EXPECT_EQ(top[2], 0);
    for (int i = 1; i < width * height; i++) {
        if (i == 799 * width) {
            continue;
        }
        ASSERT_EQ(canvas[3 * i + 2], 255) << i;
        ASSERT_EQ(canvas[3 * i], 0) << i;
    }

    display();  // paused: canvas and prompt
    glFinish();
    std::vector<unsigned char> shown = read_window();
    EXPECT_EQ(pixel_at(shown, 0, 0).r, 255);
    int prompt = 0;
    for (int y = 8; y <= 36; y++) {
        for (int x = 20; x < 360; x++) {
            const Rgb p = pixel_at(shown, x, y);
            prompt += p.r == 0 && p.g == 0 && p.b == 0;
        }
    }
    EXPECT_GT(prompt, 300);

    keyboard(' ', 0, 0);
    EXPECT_TRUE(appState.canvasRestorePending);
    display();  // painting: the canvas comes back, prompt gone
    glFinish();
    EXPECT_FALSE(appState.canvasRestorePending);
    std::vector<unsigned char> restored = read_window();
    EXPECT_EQ(memcmp(restored.data(), canvas, width * height * 3), 0);
}

TEST_F(ShellTest, FirstPaintingFrameClearsToTheBackground)
{
    paintParams.brushCount = 0;  // painting frames draw no strokes
    paint_marker();
    keyboard(' ', 0, 0);
    display();
    glFinish();
    EXPECT_FALSE(appState.clearPending);
    std::vector<unsigned char> pixels = read_window();
    for (int y = 0; y < height; y += 37) {
        for (int x = 0; x < width; x += 41) {
            const Rgb p = pixel_at(pixels, x, y);
            // The clear converts the float colour itself: within a step of
            // the canvas bytes.
            ASSERT_LE(std::abs(p.r - 127), 1);
            ASSERT_LE(std::abs(p.g - 102), 1);
            ASSERT_LE(std::abs(p.b - 76), 1);
        }
    }
}

TEST_F(ShellTest, RotateViewShowsTheCageAndItsLabelAndPausingStoresIt)
{
    menu_command(rotateCommand);
    display();
    glFinish();
    std::vector<unsigned char> pixels = read_window();
    int cage = 0;
    int label = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const Rgb p = pixel_at(pixels, x, y);
            if (p.r == 51 && p.g == 51 && p.b == 51) {
                cage++;
            }
            if (p.r == 0 && p.g == 0 && p.b == 0 && x < 100 && y < 40) {
                label++;
            }
        }
    }
    EXPECT_GT(cage, 2000);
    EXPECT_GT(label, 50);
    keyboard(' ', 0, 0);  // Rotate, running
    keyboard(' ', 0, 0);  // paused again: the window, cage included, is stored
    int stored = 0;
    for (int i = 0; i < width * height; i++) {
        if (canvas[3 * i] == 51 && canvas[3 * i + 1] == 51 && canvas[3 * i + 2] == 51) {
            stored++;
        }
    }
    EXPECT_EQ(stored, cage);
}

// The cage in feedback mode, under identity matrices: window x = (x + 1) *
// 400, window y = (y + 1) * 400, depth (z + 1) / 2.
TEST_F(ShellTest, CageEmitsTwentySevenSegmentsInOrder)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    std::vector<GLfloat> buffer(4096);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw_orientation_cage();
    GLint count = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.2f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);

    // Each token: type, then two vertices of x, y, z, r, g, b, a.
    const int tokenSize = 1 + 2 * 7;
    ASSERT_EQ(count, 27 * tokenSize);
    std::vector<std::string> seen;
    int index = 0;
    const float l[3] = {-1.0f, 0.0f, 1.0f};
    for (int family = 0; family < 3; family++) {
        for (float outer : l) {
            for (float inner : l) {
                const GLfloat* t = &buffer[index * tokenSize];
                ASSERT_TRUE(t[0] == GL_LINE_RESET_TOKEN || t[0] == GL_LINE_TOKEN);
                float from[3];
                float to[3];
                const GLfloat* v0 = t + 1;
                const GLfloat* v1 = t + 8;
                for (int k = 0; k < 2; k++) {
                    from[k] = v0[k] / 400.0f - 1.0f;
                    to[k] = v1[k] / 400.0f - 1.0f;
                }
                from[2] = v0[2] * 2.0f - 1.0f;
                to[2] = v1[2] * 2.0f - 1.0f;
                const int along[3] = {2, 1, 0};
                const int outerAxis[3] = {0, 0, 1};
                const int innerAxis[3] = {1, 2, 2};
                int a = along[family];
                EXPECT_NEAR(from[a], -1.0f, 1e-5f) << index;
                EXPECT_NEAR(to[a], 1.0f, 1e-5f) << index;
                EXPECT_NEAR(from[outerAxis[family]], outer, 1e-5f) << index;
                EXPECT_NEAR(to[outerAxis[family]], outer, 1e-5f) << index;
                EXPECT_NEAR(from[innerAxis[family]], inner, 1e-5f) << index;
                EXPECT_NEAR(to[innerAxis[family]], inner, 1e-5f) << index;
                EXPECT_NEAR(v0[3], 0.2f, 1e-6f);
                index++;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    open_painter_window(&argc, argv);
    reset_random();
    seed_brushes(true);
    init_canvas();
    fill_canvas();
    pump_events(20);
    return RUN_ALL_TESTS();
}
