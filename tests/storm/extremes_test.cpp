// Every multiplying menu command 1,000 times in a row while painting, then
// a few hundred painting frames, in a real GLUT window. The commands keep
// their unbounded effect: a parameter reaches infinity or (next to) zero, and the
// brushes' numbers may turn to NaN. Afterwards the program still paints, and
// the canvas, Save Image, Clean and Start Again still do their work.
//
// The frame times are printed against the default parameters' in the same
// run; they are measured, not asserted.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "painter/app/menu.h"
#include "painter/app/shell.h"
#include "painter/brush/brush.h"
#include "painter/session/save_image.h"
#include "painter/shading/view.h"
#include "painter/session/canvas.h"
#include "painter/session/recipe.h"
#include "tests/support/files.h"
#include "tests/support/glut_window.h"
#include "tests/support/painter_shell.h"
#include "tests/support/sessions.h"

namespace {

const int repeats = 1000;        // times each command is applied in a row
const int warmFrames = 20;       // painted before the commands
const int measuredFrames = 300;  // painted after them, timed
const int recoveryFrames = 60;   // painted after Start Again with the defaults
const int width = 800;
const int height = 800;
const char ppmHeader[] = "P6 800 800\n255\n";
const long savedImageBytes = 1920015;

enum Extreme {
    toInfinity,
    toTiny,  // zero, or a subnormal float that the factor no longer moves
    severalParameters  // a row of several commands: not checked one by one
};

struct ExtremeCase {
    const char* name;
    std::vector<int> commands;  // each applied `repeats` times, in this order
    float PaintParams::*parameter;
    Extreme extreme;
};

const ExtremeCase cases[] = {
    {"More Random", {moreRandomCommand}, &PaintParams::orientationJitter, toInfinity},
    {"Less Random", {lessRandomCommand}, &PaintParams::orientationJitter, toTiny},
    {"Wider", {widerCommand}, &PaintParams::baseWidth, toInfinity},
    {"Thinner", {thinnerCommand}, &PaintParams::baseWidth, toTiny},
    {"Faster Width Changing", {fasterWidthChangingCommand}, &PaintParams::widthRate, toInfinity},
    {"Slower Width Changing", {slowerWidthChangingCommand}, &PaintParams::widthRate, toTiny},
    {"More Changing Width", {moreChangingWidthCommand}, &PaintParams::widthSwing, toInfinity},
    {"Less Changing Width", {lessChangingWidthCommand}, &PaintParams::widthSwing, toTiny},
    {"More Transparent", {moreTransparentCommand}, &PaintParams::opacity, toTiny},
    {"More Opaque", {moreOpaqueCommand}, &PaintParams::opacity, toInfinity},
    {"Faster", {fasterCommand}, &PaintParams::stepLength, toInfinity},
    {"Slower", {slowerCommand}, &PaintParams::stepLength, toTiny},
    {"every factor up",
     {moreRandomCommand, widerCommand, fasterWidthChangingCommand, moreChangingWidthCommand,
      moreOpaqueCommand, fasterCommand},
     nullptr, severalParameters},
    {"every factor down",
     {lessRandomCommand, thinnerCommand, slowerWidthChangingCommand, lessChangingWidthCommand,
      moreTransparentCommand, slowerCommand},
     nullptr, severalParameters},
    {"up, then down",
     {widerCommand, thinnerCommand, fasterCommand, slowerCommand, moreOpaqueCommand,
      moreTransparentCommand},
     nullptr, severalParameters},
};

bool canvas_is_background()
{
    for (size_t i = 0; i < static_cast<size_t>(width) * height; i++) {
        for (int k = 0; k < 3; k++) {
            if (window_session().canvas.pixels[3 * i + k] != colour_to_byte(window_session().view.background[k])) {
                return false;
            }
        }
    }
    return true;
}

long pixels_off_background()
{
    long count = 0;
    for (size_t i = 0; i < static_cast<size_t>(width) * height; i++) {
        for (int k = 0; k < 3; k++) {
            if (window_session().canvas.pixels[3 * i + k] != colour_to_byte(window_session().view.background[k])) {
                count++;
                break;
            }
        }
    }
    return count;
}

// Milliseconds for the frames, the last one finished.
double paint_frames(int frames)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; i++) {
        display();
    }
    glFinish();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

class ExtremesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(enter_temp_dir("vp_extremes", work));  // Save Image writes here
    }

    static void TearDownTestSuite() { ASSERT_TRUE(leave_temp_dir(work)); }

    // The start-up state, painting, with the width swinging so that the
    // width commands have something to multiply.
    void start_painting()
    {
        SessionPtr fresh = new_session();
        fresh->appState.mainMenu = window_session().appState.mainMenu;
        set_window_session(*fresh);
        painting = std::move(fresh);
        apply_menu_attachment();
        ASSERT_TRUE(begin_session(*painting,
                                  RecipeHeader{width, height, defaultPaintParams.brushCount, 1}));
        menu_command(widthChangingCommand);
        keyboard(' ', 0, 0);
        ASSERT_EQ(current_view_mode(window_session()), paintingView);
        paint_frames(warmFrames);
    }

    static TempWorkDir work;
    SessionPtr painting;  // the window session of the case, fresh for each
};

TempWorkDir ExtremesTest::work;

// Saving writes the canvas, top row first, at the window's size.
void expect_save_writes_the_canvas(const char* name)
{
    unlink(imageFileName);
    menu_command(saveImageCommand);
    const std::string data = read_file(imageFileName);
    ASSERT_EQ(static_cast<long>(data.size()), savedImageBytes) << name;
    ASSERT_EQ(data.compare(0, strlen(ppmHeader), ppmHeader), 0) << name;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; y++) {
        const unsigned char* fileRow =
            reinterpret_cast<const unsigned char*>(data.data()) + strlen(ppmHeader) + y * rowBytes;
        const Canvas& canvas = window_session().canvas;
        const int memoryRow = canvas.rowOrder == topRowFirst ? y : height - 1 - y;
        ASSERT_EQ(memcmp(fileRow, canvas.pixels + memoryRow * rowBytes, rowBytes), 0)
            << name << ": row " << y;
    }
}

void expect_fresh_brushes(const char* name)
{
    EXPECT_EQ(window_session().painting.currentSlot, 0) << name;
    for (int i = 0; i < window_session().painting.params.brushCount; i++) {
        const Brush& b = window_session().painting.brushes[i];
        const Vec3& p = b.position[0];
        ASSERT_TRUE(std::fabs(p.x) <= 1.0f && std::fabs(p.y) <= 1.0f && std::fabs(p.z) <= 1.0f)
            << name << ": brush " << i;
        const float length = std::sqrt(b.orientation.x * b.orientation.x +
                                       b.orientation.y * b.orientation.y +
                                       b.orientation.z * b.orientation.z);
        ASSERT_NEAR(length, 1.0f, 1e-4f) << name << ": brush " << i;
        ASSERT_EQ(b.width[0], 0.005f) << name << ": brush " << i;
    }
}

TEST_F(ExtremesTest, EveryMultiplierAThousandTimesWhilePaintingKeepsThePainterWorking)
{
    start_painting();
    const double normalMs = paint_frames(measuredFrames);
    printf("extremes: %-22s %8.1f ms for %d frames\n", "default parameters", normalMs,
           measuredFrames);

    for (const ExtremeCase& c : cases) {
        start_painting();
        for (int command : c.commands) {
            for (int i = 0; i < repeats; i++) {
                menu_command(command);
            }
        }
        EXPECT_EQ(current_view_mode(window_session()), paintingView) << c.name;
        if (c.extreme == toInfinity) {
            EXPECT_TRUE(std::isinf(window_session().painting.params.*c.parameter)) << c.name;
        } else if (c.extreme == toTiny) {
            EXPECT_TRUE(window_session().painting.params.*c.parameter >= 0.0f && window_session().painting.params.*c.parameter < FLT_MIN)
                << c.name;
        }
        const long framesBefore = window_session().paintedFrames;
        const double ms = paint_frames(measuredFrames);
        EXPECT_EQ(window_session().paintedFrames - framesBefore, measuredFrames) << c.name;
        printf("extremes: %-22s %8.1f ms for %d frames, %.2f x the defaults' time\n", c.name, ms,
               measuredFrames, ms / normalMs);

        keyboard(' ', 0, 0);  // the snapshot of whatever was painted
        ASSERT_EQ(current_view_mode(window_session()), pausedView) << c.name;
        expect_save_writes_the_canvas(c.name);

        menu_command(cleanCommand);
        EXPECT_TRUE(canvas_is_background()) << c.name;
        EXPECT_TRUE(window_session().appState.clearPending) << c.name;

        menu_command(randomCommand);
        expect_fresh_brushes(c.name);

        // Back on the defaults, the reseeded brushes paint strokes again.
        window_session().painting.params = defaultPaintParams;
        keyboard(' ', 0, 0);
        paint_frames(recoveryFrames);
        keyboard(' ', 0, 0);
        EXPECT_GT(pixels_off_background(), 1000) << c.name;
        expect_save_writes_the_canvas(c.name);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Session* windowOwner = create_session();
    open_painter_window(&argc, argv, *windowOwner);
    if (!begin_session(*windowOwner,
                       RecipeHeader{width, height, defaultPaintParams.brushCount, 1})) {
        fprintf(stderr, "extremes_test: no memory for the canvas\n");
        return 1;
    }
    pump_events(20);
    const int result = RUN_ALL_TESTS();
    destroy_session(windowOwner);
    return result;
}
