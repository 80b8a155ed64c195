// The frame step painting the real window: after a few hundred frames on the
// sphere the paint laid after the first frames lies on the sphere's projected
// disc and covers much of it, in both stroke styles.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "painter/app/shell.h"
#include "painter/brush/brush.h"
#include "painter/frame/frame_step.h"
#include "painter/shading/view.h"
#include "tests/support/glut_window.h"

namespace {

const int width = 800;
const int height = 800;
const int settleFrames = 30;  // the start points reach the surface by then
const int frames = 300;
const double sphereRadius = 0.6;
const int showRounds = 5;  // event-loop passes that show the new window

struct Coverage {
    long painted;        // pixels that differ from the background at the end
    long changed;        // pixels that changed after the settling frames
    long changedInside;  // ... of them within the disc (plus a margin)
    long disc;           // pixels of the disc
    long discPainted;    // ... of them painted
};

const ViewParams view = defaultViewParams;

double tan_half_fovy()
{
    const double halfFovy = std::atan(1.0 / view.focalLength) * 360.0 / 3.14 / 2.0;
    return std::tan(halfFovy * 3.14159265358979 / 180.0);
}

// The disc the sphere projects to under the painting camera, in pixels.
double disc_radius_pixels()
{
    const double d = view.cameraDistance;
    const double tanHalfAngle = sphereRadius / std::sqrt(d * d - sphereRadius * sphereRadius);
    return tanHalfAngle / tan_half_fovy() * width / 2.0;
}

// How far a stroke reaches off the surface, in pixels at the sphere's centre
// depth, plus a pixel: half the width for a ribbon, the full width for a tube.
double stroke_margin_pixels(const PaintParams& params)
{
    const double reach = params.style == ribbon ? 0.5 * params.baseWidth : params.baseWidth;
    const double pixelsPerUnit = width / 2.0 / (view.cameraDistance * tan_half_fovy());
    return reach * pixelsPerUnit + 1.0;
}

bool differs(const unsigned char* p, const unsigned char* q)
{
    return std::abs(p[0] - q[0]) > 2 || std::abs(p[1] - q[1]) > 2 || std::abs(p[2] - q[2]) > 2;
}

Coverage measure(const PaintParams& params, const std::vector<unsigned char>& settled,
                 const std::vector<unsigned char>& pixels, const unsigned char bg[3])
{
    const double r = disc_radius_pixels();
    const double margin = stroke_margin_pixels(params);
    Coverage c = {0, 0, 0, 0, 0};
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const int at = (y * width + x) * 3;
            const bool painted = differs(&pixels[at], bg);
            const bool changed = differs(&pixels[at], &settled[at]);
            const double dist = std::hypot(x + 0.5 - width / 2.0, y + 0.5 - height / 2.0);
            if (dist <= r) {
                c.disc++;
                c.discPainted += painted ? 1 : 0;
            }
            c.painted += painted ? 1 : 0;
            if (changed) {
                c.changed++;
                c.changedInside += dist <= r + margin ? 1 : 0;
            }
        }
    }
    return c;
}

void paint_frames(Painting& painting, FrameState& frame, int count)
{
    for (int f = 0; f < count; f++) {
        glPushMatrix();
        frame_step(painting, frame, view);
        glPopMatrix();
    }
    glFinish();
}

// The painter's window, opened once for the whole suite; each test paints
// a painting of its own into it.
class FramePictureTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        static Session* windowSession = nullptr;
        if (windowSession != nullptr) {
            return;
        }
        windowSession = create_session();
        init_glut_as("frame_picture_test");
        open_window(*windowSession);
        init_gl_state(view);
        pump_events(showRounds);
    }
};

TEST_P(FramePictureTest, PaintLiesOnTheSpheresDisc)
{
    std::unique_ptr<Painting> owned = std::make_unique<Painting>();
    Painting& painting = *owned;
    std::unique_ptr<FrameState> frame = std::make_unique<FrameState>();
    painting.params.style = GetParam();
    seed_brushes(painting, true);
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    paint_frames(painting, *frame, settleFrames);
    const std::vector<unsigned char> settled = read_window_rgb(width, height);
    paint_frames(painting, *frame, frames - settleFrames);
    const std::vector<unsigned char> pixels = read_window_rgb(width, height);

    unsigned char bg[3];
    for (int i = 0; i < 3; i++) {
        bg[i] = static_cast<unsigned char>(std::lround(view.background[i] * 255.0f));
    }
    const Coverage c = measure(painting.params, settled, pixels, bg);
    ASSERT_GT(c.changed, 0);
    const double insideShare = static_cast<double>(c.changedInside) / c.changed;
    const double discShare = static_cast<double>(c.discPainted) / c.disc;
    // The first strokes run from the start points towards the surface; once
    // there, the brushes paint only the disc.
    EXPECT_GT(insideShare, 0.995) << "changed " << c.changed << " inside " << c.changedInside;
    EXPECT_GT(discShare, 0.9) << "disc " << c.disc << " painted " << c.discPainted;
}

INSTANTIATE_TEST_SUITE_P(Styles, FramePictureTest, ::testing::Values(ribbon, paint),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == ribbon ? "Ribbon" : "Paint");
                         });

}  // namespace
