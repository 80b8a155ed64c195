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
#include "painter/shading/view.h"
#include "tests/support/glut_window.h"
#include "tests/support/painter_shell.h"
#include "tests/support/sessions.h"
#include "tests/support/pixels.h"

namespace {

// The window and the canvas share this size, so the tests can compare their bytes directly: three
// bytes a pixel, width * height * 3 in all.
const int width = 800;
const int height = 800;

// The clear colour 0.5, 0.4, 0.3 times 255, cut down to whole bytes: 127.5 gives 127, 102 stays
// and 76.5 gives 76.
const Rgb canvasBackground = {127, 102, 76};

// What the window shows, bottom row first.
std::vector<unsigned char> read_window()
{
    return read_shown_window(width, height);
}

// (x, y) from the window's top-left corner.
Rgb pixel_at(const std::vector<unsigned char>& pixels, int x, int y)
{
    // The leading :: is needed: inside this namespace the three-argument pixel_at hides the global
    // helper, and an unqualified call would not compile.
    return ::pixel_at(pixels, width, height, x, y);
}

// The session that opened the window, kept for the menus' ids.
Session* windowOwner = nullptr;

// Every test drives a fresh window session, begun as the painter's main
// begins one; SetUp starts another for each case of a table.
class ShellTest : public ::testing::Test {
protected:
    // Besides running before each test, this is called directly by the table tests, so it must
    // bring a used window back to the start and not count on a new one.
    void SetUp() override
    {
        owned = new_session();
        session = owned.get();
        // This session did not open the window, so it borrows the id of the menu built with it.
        // The id must be in place before apply_menu_attachment below.
        session->appState.mainMenu = windowOwner->appState.mainMenu;
        ASSERT_TRUE(begin_session(*session, RecipeHeader{width, height, 100, 1}));
        // keyboard, mouse, display and the other shell functions take no session argument. From
        // here on they act on this one, and the checks read it through the session pointer.
        set_window_session(*session);
        apply_menu_attachment();
        reshape(width, height);  // the window's own size, whatever a case told the shell
        // The GL context is shared by all the tests, so its viewport outlives a session and has to
        // be put back by hand.
        glViewport(0, 0, width, height);
    }

    // owned keeps the session alive and session is a plain pointer to the same object. SetUp
    // replaces both, so a pointer or reference into a session must not be kept across a call to
    // it.
    SessionPtr owned;
    Session* session = nullptr;
};

TEST_F(ShellTest, WindowHasTheCanvasSizeAndTitle)
{
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), width);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), height);
    EXPECT_STREQ(windowTitle, "VOLUME PAINTING  (Press <SPACE> to start/pause)");
}

// A fresh session is paused, so one display draws the untouched canvas with the prompt over it.
// Each pixel must be exact background or lie inside the prompt's box.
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
            // Other colours inside the box are let through but not counted. The total is held to a
            // floor, not to an exact number of glyph pixels.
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

// The three flags are the state expected after the last event; states passed on the way are not
// checked. The name marks the failing row, since the whole table runs as one test.
struct StateCase {
    const char* name;
    std::vector<Event> events;
    bool paused;
    bool rotateMode;
    bool menuAttached;
};

// menuAttached has its own column because it does not follow from the other two. Rotate from
// paused gives true, true, false, while a clean after it gives true, true, true: the menu is back
// though rotate mode goes on.
const StateCase stateCases[] = {
    {"start", {}, true, false, true},
    {"space starts painting", {space}, false, false, false},
    {"space twice pauses again", {space, space}, true, false, true},
    {"rotate from paused", {rotateMenu}, true, true, false},
    {"right press leaves rotate", {rotateMenu, rightPress}, true, false, true},
    {"space in rotate does nothing", {rotateMenu, space}, true, true, false},
    {"space twice in rotate does nothing", {rotateMenu, space, space}, true, true, false},
    {"right press after space in rotate is paused again", {rotateMenu, space, rightPress},
     true, false, true},
    {"clean pauses painting", {space, cleanMenu}, true, false, true},
    {"clean keeps rotate", {rotateMenu, cleanMenu}, true, true, true},
    {"right press outside rotate changes nothing", {rightPress}, true, false, true},
};

// Calls the shell's handlers directly, so an event has taken full effect on return and no GLUT
// event loop has to run.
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
        // The press alone leaves rotate mode; no release is sent.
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
        EXPECT_EQ(session->appState.paused, c.paused) << c.name;
        EXPECT_EQ(session->appState.rotateMode, c.rotateMode) << c.name;
        EXPECT_EQ(session->appState.menuAttached, c.menuAttached) << c.name;
        // Rotate mode is tested first because it wins over paused: a rotating session has both
        // flags set and must report rotateView.
        EXPECT_EQ(current_view_mode(*session), c.rotateMode ? rotateView
                                       : c.paused   ? pausedView
                                                    : paintingView)
            << c.name;
    }
}

TEST_F(ShellTest, PauseRequestsARestoreAndCleanCancelsIt)
{
    keyboard(' ', 0, 0);
    // Starting for the first time has no earlier painting to bring back; the restore is asked for
    // by the pause that follows.
    EXPECT_FALSE(session->appState.canvasRestorePending);
    keyboard(' ', 0, 0);
    EXPECT_TRUE(session->appState.canvasRestorePending);
    // Both values are spoiled by hand so the checks after the clean prove something: the flag
    // might still be up from the start, and 1 differs from the background's first byte, 127.
    session->appState.clearPending = false;
    session->canvas.pixels[0] = 1;
    menu_command(cleanCommand);
    EXPECT_TRUE(session->appState.clearPending);
    EXPECT_FALSE(session->appState.canvasRestorePending);
    EXPECT_EQ(session->canvas.pixels[0], 127);
}

// Every parameter command from the defaults, as a change of PaintParams.
struct CommandCase {
    // value is the menu id to send. expect edits a copy of the defaults; it is a plain function
    // pointer, which lambdas without captures convert to.
    int value;
    void (*expect)(PaintParams& p);
};

// For scenes the menu id is the scene number itself. Scaling commands multiply the current value,
// so their rows hold the default times a factor: attraction becomes 0.2 * 1.6 = 0.32 when faster
// and 0.2 * 0.8 = 0.16 when slower. Rotate and clean change the session's state and must leave the
// parameters alone.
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

// Fields are compared one by one, so a field added to PaintParams is unchecked until it gets a
// line here. No command in the table changes brushCount or ringLength; they are compared to catch
// a stray write. value names the command in a failure.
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
        // Starting from the full defaults makes the test strict both ways: the row's field must
        // change, and the other compared fields must not.
        PaintParams expected = defaultPaintParams;
        c.expect(expected);
        menu_command(c.value);
        expect_params_equal(session->painting.params, expected, c.value);
    }
}

TEST_F(ShellTest, CommandSequences)
{
    // Mosaic is a toggle: 0, then 1, then 0 again.
    menu_command(mosaicCommand);
    menu_command(mosaicCommand);
    EXPECT_EQ(session->painting.params.mosaic, 0);

    // Straight sets the jitter to 0, and scaling 0 leaves 0, so More Random cannot bring it back.
    // Rotating can, because it sets 0.5 outright.
    menu_command(straightCommand);
    menu_command(moreRandomCommand);
    EXPECT_EQ(session->painting.params.orientationJitter, 0.0f);
    menu_command(rotatingCommand);
    EXPECT_EQ(session->painting.params.orientationJitter, 0.5f);

    // The swing goes from 0.005 to 0.01 by doubling; choosing Width Changing again sets 0.005
    // instead of scaling further.
    menu_command(widthChangingCommand);
    menu_command(moreChangingWidthCommand);
    EXPECT_FLOAT_EQ(session->painting.params.widthSwing, 0.01f);
    menu_command(widthChangingCommand);
    EXPECT_FLOAT_EQ(session->painting.params.widthSwing, 0.005f);

    // Three steps multiply by 1.6 * 1.6 * 1.6 = 4.096, so 0.2 becomes 0.8192 and 0.02 becomes
    // 0.08192. The tolerance allows for rounding at each step.
    for (int i = 0; i < 3; i++) {
        menu_command(fasterCommand);
    }
    EXPECT_NEAR(session->painting.params.attraction, 0.8192f, 1e-6f);
    EXPECT_NEAR(session->painting.params.stepLength, 0.08192f, 1e-7f);

    // The two factors do not undo each other: 1 * 0.9 * 1.1 = 0.99.
    menu_command(moreTransparentCommand);
    menu_command(moreOpaqueCommand);
    EXPECT_NEAR(session->painting.params.opacity, 0.99f, 1e-6f);

    // Unlike mosaic, a scene chosen twice stays chosen.
    menu_command(7);
    menu_command(7);
    EXPECT_EQ(session->painting.params.sceneId, 7);
}

TEST_F(ShellTest, StartAgainReseedsWithOrWithoutRandomOrientation)
{
    // Moved off 0 by hand so that the reset by the command shows.
    session->painting.currentSlot = 3;
    menu_command(notRandomCommand);
    EXPECT_EQ(session->painting.currentSlot, 0);
    for (int i = 0; i < session->painting.params.brushCount; i++) {
        ASSERT_EQ(session->painting.brushes[i].orientation.z, 1.0f);
        ASSERT_EQ(session->painting.brushes[i].orientation.x, 0.0f);
    }
    // A copy, because the next start writes new positions into the same brushes. That start must
    // turn the first brush away from z and put it somewhere else.
    Vec3 before = session->painting.brushes[0].position[0];
    menu_command(randomCommand);
    EXPECT_NE(session->painting.brushes[0].orientation.z, 1.0f);
    EXPECT_NE(session->painting.brushes[0].position[0].x, before.x);
}

// dx and dy are the whole drag in pixels from the press, with y growing downwards; the angles are
// the view's values after it.
struct DragCase {
    const char* name;
    bool rotate;
    int button;
    int dx;
    int dy;
    int angleX;
    int angleY;
};

// The view starts at angles -100 and 450, and a pixel counts as one unit: dx is added to angleY
// and dy to angleX. Dragging by (-5, -3) therefore gives -103 and 445.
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
            // Space leaves the paused state for painting, where a drag must not turn the view.
            keyboard(' ', 0, 0);
        }
        mouse(c.button, GLUT_DOWN, 100, 100);
        // Two motions show that a turn is measured from the last position, not from the press. For
        // (-5, -3) the pointer goes to (98, 99) and then (95, 97), steps of (-2, -1) and (-3, -2).
        // Measured from the press, angleY would move by -7 instead of -5.
        motion(100 + c.dx / 2, 100 + c.dy / 2);
        motion(100 + c.dx, 100 + c.dy);
        EXPECT_EQ(session->view.angleX, c.angleX) << c.name;
        EXPECT_EQ(session->view.angleY, c.angleY) << c.name;
        // The pointer position is recorded in all the cases, even where the view stays still.
        EXPECT_EQ(session->appState.lastX, 100 + c.dx) << c.name;
        EXPECT_EQ(session->appState.lastY, 100 + c.dy) << c.name;
    }
}

TEST_F(ShellTest, ReshapeKeepsTheCanvasViewport)
{
    // Only the shell is told this size; the real window is not resized. The viewport must stay the
    // canvas's, or the picture would be scaled to the window.
    reshape(400, 300);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
}

// Paints a marker into the window's picture as a painting frame would leave
// it: blue, and red at the top-left pixel. The picture's top row is its
// memory row 0 (scissor boxes address memory rows).
void paint_marker()
{
    glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.5f, 0.4f, 0.3f, 0.0f);
    // glClear obeys the scissor box, which limits the second clear to one pixel. The test must be
    // switched off afterwards, or later clears would touch that pixel alone.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);  // the top-left pixel
    glClearColor(1.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // The clear colour is context state that outlives this function, so it goes back to the
    // background.
    glClearColor(0.5f, 0.4f, 0.3f, 0.0f);
    glFinish();
}

TEST_F(ShellTest, PauseSnapshotHoldsThePaintingWithoutThePrompt)
{
    session->painting.params.brushCount = 0;  // painting frames draw no strokes
    keyboard(' ', 0, 0);
    // No painting frame runs before the marker is drawn, so the flag is lowered here as the first
    // such frame would lower it.
    session->appState.clearPending = false;
    paint_marker();
    // Pausing copies the window's picture into the canvas. No display has run since the marker was
    // drawn, and the prompt appears only with the next one.
    keyboard(' ', 0, 0);
    // The canvas holds the picture top row first.
    ASSERT_EQ(session->canvas.rowOrder, topRowFirst);
    const unsigned char* top = session->canvas.pixels;
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[1], 0);
    EXPECT_EQ(top[2], 0);
    // Pixel i fills bytes 3 * i to 3 * i + 2 as red, green, blue. The loop starts at 1 to pass
    // over the red corner.
    for (int i = 1; i < width * height; i++) {
        ASSERT_EQ(session->canvas.pixels[3 * i + 2], 255) << i;
        ASSERT_EQ(session->canvas.pixels[3 * i], 0) << i;
    }

    display();  // paused: canvas and prompt
    glFinish();
    std::vector<unsigned char> shown = read_window();
    // The red corner is at the top left again, so the canvas was drawn back the right way up.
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
    EXPECT_TRUE(session->appState.canvasRestorePending);
    display();  // painting: the canvas comes back, prompt gone
    glFinish();
    EXPECT_FALSE(session->appState.canvasRestorePending);
    // The window is read bottom row first and the canvas is kept top row first, so the rows are
    // turned over before comparing. The match must be exact: a pause and resume may not alter a
    // byte.
    std::vector<unsigned char> restored = top_row_first(read_window(), width, height);
    EXPECT_EQ(memcmp(restored.data(), session->canvas.pixels, width * height * 3), 0);
}

TEST_F(ShellTest, FirstPaintingFrameClearsToTheBackground)
{
    session->painting.params.brushCount = 0;  // painting frames draw no strokes
    // Gives the first frame something to wipe; without it a missing clear could go unseen.
    paint_marker();
    keyboard(' ', 0, 0);
    display();
    glFinish();
    EXPECT_FALSE(session->appState.clearPending);
    std::vector<unsigned char> pixels = read_window();
    // A coarse grid of 22 rows by 20 columns is enough for a flat colour. It starts at (0, 0), so
    // the marker's red corner is among the samples.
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

TEST_F(ShellTest, RotateViewShowsTheCageAndItsLabelAndSpaceThereKeepsThePainting)
{
    keyboard(' ', 0, 0);
    for (int i = 0; i < 30; i++) {
        display();
    }
    keyboard(' ', 0, 0);  // paused: the painting is in the canvas
    // A copy of the bytes, since a snapshot taken later would overwrite the canvas itself.
    const std::vector<unsigned char> painting(
        session->canvas.pixels, session->canvas.pixels + width * height * 3);
    const Recipe& before = session_recipe(*session);
    // The count is saved as a number because the recipe can grow while the reference to it stays
    // the same.
    const int eventsBefore = before.eventCount;

    menu_command(rotateCommand);
    display();
    glFinish();
    std::vector<unsigned char> pixels = read_window();
    int cage = 0;
    int label = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const Rgb p = pixel_at(pixels, x, y);
            // The cage is drawn in grey 0.2, and 0.2 * 255 = 51.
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
    // Space neither resumes nor pauses here, and takes no snapshot of the
    // cage: the canvas keeps the painting, and nothing is recorded.
    keyboard(' ', 0, 0);
    EXPECT_TRUE(session->appState.paused);
    display();
    // Two presses are needed to catch a fault: had the first resumed painting, the second would
    // pause and save the cage over the painting.
    keyboard(' ', 0, 0);
    EXPECT_TRUE(session->appState.paused);
    EXPECT_TRUE(session->appState.rotateMode);
    EXPECT_EQ(memcmp(session->canvas.pixels, painting.data(), painting.size()), 0);
    EXPECT_EQ(session_recipe(*session).eventCount, eventsBefore + 1);  // menu Rotate alone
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
    // Ample room: the cage needs 405 values. Had the buffer been too small, glRenderMode would
    // return a negative count. The buffer must be handed over before feedback mode is entered.
    std::vector<GLfloat> buffer(4096);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    // As a window draws, y up: the picture's upper-left origin aside.
    set_clip_origin(lowerLeftOrigin);
    // In feedback mode primitives are written to the buffer and not rasterised, so the window's
    // picture is untouched.
    glRenderMode(GL_FEEDBACK);
    draw_orientation_cage();
    // Leaving feedback mode returns how many values were written.
    GLint count = glRenderMode(GL_RENDER);
    // Origin and both matrix stacks are put back here, since later tests draw in the same context.
    set_clip_origin(upperLeftOrigin);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    // Popping the matrices does not restore the current colour, so it still holds what the cage
    // set.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.2f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);

    // Each token: type, then two vertices of x, y, z, r, g, b, a.
    const int tokenSize = 1 + 2 * 7;
    // 27 * 15 = 405 values. This must be fatal, as the loops below index the buffer on the
    // strength of it.
    ASSERT_EQ(count, 27 * tokenSize);
    std::vector<std::string> seen;
    int index = 0;
    const float l[3] = {-1.0f, 0.0f, 1.0f};
    // Three families of nine parallel lines: along z, then y, then x. The two fixed coordinates
    // run through -1, 0 and 1, the inner one fastest.
    for (int family = 0; family < 3; family++) {
        for (float outer : l) {
            for (float inner : l) {
                const GLfloat* t = &buffer[index * tokenSize];
                // GL marks a line with the reset token when the stipple pattern restarts there, so
                // both kinds are accepted.
                ASSERT_TRUE(t[0] == GL_LINE_RESET_TOKEN || t[0] == GL_LINE_TOKEN);
                float from[3];
                float to[3];
                const GLfloat* v0 = t + 1;
                const GLfloat* v1 = t + 8;
                for (int k = 0; k < 2; k++) {
                    // Undoes the viewport mapping: window 0, 400 and 800 give -1, 0 and 1.
                    from[k] = v0[k] / 400.0f - 1.0f;
                    to[k] = v1[k] / 400.0f - 1.0f;
                }
                from[2] = v0[2] * 2.0f - 1.0f;
                to[2] = v1[2] * 2.0f - 1.0f;
                // Axis numbers by family, 0 for x, 1 for y, 2 for z. Segment 10 is family 1 with
                // outer -1 and inner 0, so it runs from (-1, -1, 0) to (-1, 1, 0).
                const int along[3] = {2, 1, 0};
                const int outerAxis[3] = {0, 0, 1};
                const int innerAxis[3] = {1, 2, 2};
                int a = along[family];
                // The ends are checked in order, so a segment drawn backwards fails.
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
    // Must be set before the tests run, because SetUp reads the menu id from it. GoogleTest has
    // already taken its own flags out of argv, leaving the rest for the window's start-up.
    windowOwner = create_session();
    open_painter_window(&argc, argv, *windowOwner);
    pump_events(20);
    return RUN_ALL_TESTS();
}
