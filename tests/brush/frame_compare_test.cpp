// The frame step's three stages against its immediate-mode reference in a
// real window: the same frames painted both ways leave the same pixels, the
// same depth buffer, the same standard output, the same brushes and the same
// random source, bit for bit. Both styles, three scenes (two of them writing
// only red, green and blue), one thread and several.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/random.h"
#include "painter/brush/brush.h"
#include "painter/frame/frame_step.h"
#include "painter/shading/view.h"
#include "painter/scenes/scenes.h"
#include "painter/session/session.h"
#include "tests/support/case_name.h"
#include "tests/support/glut_window.h"

namespace {

// Window, viewport and read-back buffers all use this size, so they must change together.
const int width = 800;
const int height = 800;
const int frames = 12;  // past one turn of the history ring

// One scene and style painted by both emission modes; threads applies to both runs.
struct CompareCase {
    const char* name;
    int sceneId;
    int style;
    int brushCount;
    int mosaic;
    int threads;
};

const CompareCase compareCases[] = {
    {"FaceRibbon", faceSceneId, ribbon, 4000, 0, 8},
    {"FacePaint", faceSceneId, paint, 4000, 0, 8},
    {"HouseRibbonMosaic", houseSceneId, ribbon, 3000, 1, 8},
    {"HousePaint", houseSceneId, paint, 2000, 0, 5},
    {"CylindersRibbon", cylindersSceneId, ribbon, 2500, 0, 16},
    {"CylindersPaint", cylindersSceneId, paint, 1500, 0, 8},
    {"FaceRibbonOneThread", faceSceneId, ribbon, 1000, 0, 1},
    {"CylindersPaintOneThread", cylindersSceneId, paint, 700, 0, 1},
    // Past the vertices 16-bit indices name: 4096 tubes, 16,384 ribbons.
    {"FacePaintLongIndices", faceSceneId, paint, 6000, 0, 8},
    {"FaceRibbonLongIndices", faceSceneId, ribbon, 20000, 0, 8},
    {"SpherePaintMostBrushes", sphereSceneId, paint, maxBrushes, 0, 8},
};

// Everything a run leaves behind that the two modes must agree on, copied out before the next run
// clears the window.
struct Outcome {
    std::vector<unsigned char> pixels;
    std::vector<unsigned int> depth;
    std::string printed;
    std::vector<Brush> brushes;
    unsigned int randomState;
    int currentSlot;
};

// Returns void because ASSERT_TRUE leaves the function with a plain return.
void start(Painting& painting, const CompareCase& c)
{
    PaintParams& params = painting.params;
    params.sceneId = c.sceneId;
    params.style = c.style;
    // Sizing comes before seeding and before the loop below, which writes to brushCount brushes.
    ASSERT_TRUE(size_painting(painting, c.brushCount));
    params.mosaic = c.mosaic;
    params.widthSwing = 0.01f;
    params.widthRate = 0.004f;
    params.opacity = 0.8f;
    seed_brushes(painting, true);
    // Start normals longer than one: the first ribbons report their sums.
    for (int b = 0; b < c.brushCount; b++) {
        // The x and z parts alone give a length of about 1.75, so every start normal exceeds one;
        // b % 7 varies y from 0 to 1.2.
        painting.brushes[b].normal[0] = Vec3{-1.5f, 0.2f * (b % 7), 0.9f};
    }
    // Both runs paint into the same window, so without this the second would be drawn over the
    // first one's colours and depths.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The frames painted by a painting of their own.
Outcome paint_frames(const CompareCase& c, int emission)
{
    std::unique_ptr<Painting> owned = std::make_unique<Painting>();
    Painting& painting = *owned;
    std::unique_ptr<FrameState> frame = std::make_unique<FrameState>();
    const ViewParams view = defaultViewParams;
    start(painting, c);
    // The only setting that differs between the two runs of a case.
    frame->emission = emission;
    set_frame_threads(c.threads);
    testing::internal::CaptureStdout();
    for (int f = 0; f < frames; f++) {
        // The matrix is restored after each frame, so changes frame_step makes to it do not build
        // up from frame to frame.
        glPushMatrix();
        frame_step(painting, *frame, view);
        glPopMatrix();
    }
    // Waits until all drawing has completed before the results are collected.
    glFinish();
    Outcome o;
    o.printed = testing::internal::GetCapturedStdout();
    o.pixels.resize(width * height * 4);
    o.depth.resize(width * height);
    // Rows are packed without padding, matching buffers sized as width * height * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, o.pixels.data());
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, o.depth.data());
    o.brushes.assign(painting.brushes + 0, painting.brushes + c.brushCount);
    o.randomState = painting.random.state;
    o.currentSlot = painting.currentSlot;
    return o;
}

// Counts pixels, not bytes: four bytes are compared at a time, so a pixel wrong in several
// channels counts once. Both vectors must have the same size.
long count_differences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    long n = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        n += memcmp(&a[i], &b[i], 4) != 0 ? 1 : 0;
    }
    return n;
}

long count_differences(const std::vector<unsigned int>& a, const std::vector<unsigned int>& b)
{
    long n = 0;
    for (size_t i = 0; i < a.size(); i++) {
        n += a[i] != b[i] ? 1 : 0;
    }
    return n;
}

class FrameCompareTest : public ::testing::TestWithParam<CompareCase> {
protected:
    static void SetUpTestSuite()
    {
        // GoogleTest calls this again when the tests are repeated; the flag keeps the first window
        // and its GL state in use.
        static bool open = false;
        if (open) {
            return;
        }
        open_plain_window("frame_compare_test", "frame compare", width, height);
        init_gl_state(defaultViewParams);
        glViewport(0, 0, width, height);
        open = true;
    }
};

TEST_P(FrameCompareTest, ArraysPaintExactlyWhatImmediateModePaints)
{
    const CompareCase& c = GetParam();
    // The thread count outlives a single painting, so it is saved here and put back after both
    // runs.
    const int threads = frame_threads();
    const Outcome reference = paint_frames(c, immediateEmission);
    const Outcome staged = paint_frames(c, arrayEmission);
    set_frame_threads(threads);

    // Not an empty comparison: paint reached the window and lines were printed.
    std::vector<unsigned char> blank(reference.pixels.size());
    // The bottom left pixel stands for the background, which relies on the paint not reaching that
    // corner.
    const unsigned char bg[4] = {static_cast<unsigned char>(reference.pixels[0]),
                                 reference.pixels[1], reference.pixels[2], reference.pixels[3]};
    for (size_t i = 0; i < blank.size(); i++) {
        blank[i] = bg[i % 4];
    }
    // More than 20,000 of the 640,000 pixels, about 3 percent, must differ from the background.
    EXPECT_GT(count_differences(reference.pixels, blank), 20000);
    EXPECT_NE(reference.printed, "");

    EXPECT_EQ(count_differences(reference.pixels, staged.pixels), 0);
    EXPECT_EQ(count_differences(reference.depth, staged.depth), 0);
    // EXPECT_TRUE with the two sizes keeps a failure short, where EXPECT_EQ would print both texts
    // in full.
    EXPECT_TRUE(reference.printed == staged.printed)
        << "printed " << reference.printed.size() << " and " << staged.printed.size()
        << " bytes";
    // Comparing bytes is stricter than comparing floats, since it also tells 0 from -0.
    EXPECT_EQ(memcmp(reference.brushes.data(), staged.brushes.data(),
                     reference.brushes.size() * sizeof(Brush)),
              0);
    // Catches a mode that draws more or fewer random numbers even when the pixels agree.
    EXPECT_EQ(reference.randomState, staged.randomState);
    EXPECT_EQ(reference.currentSlot, staged.currentSlot);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameCompareTest, ::testing::ValuesIn(compareCases),
                         case_name<CompareCase>);

}  // namespace
