// The headless context against real Mesa with no display: each EGL path opens
// a context that draws immediate-mode triangles into the framebuffer object,
// and what is read back (colour, depth, row order) is what was drawn.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "egl/gl_context.h"
#include "tests/support/pixels.h"

namespace {

const int width = 64;
const int height = 48;
const float clearGrey = 0.25f;

const Rgb clearColour = {64, 64, 64};  // clearGrey in 8 bits
const Rgb red = {255, 0, 0};
const Rgb green = {0, 255, 0};

Rgb pixel_at(const std::vector<unsigned char>& pixels, int column, int memoryRow)
{
    const unsigned char* p = &pixels[(static_cast<size_t>(memoryRow) * width + column) * 3];
    return {p[0], p[1], p[2]};
}

// Identity matrices: vertices are in clip coordinates.
void reset_matrices()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void clear_frame()
{
    glClearColor(clearGrey, clearGrey, clearGrey, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Rectangle from (x0, y0) to (x1, y1) at depth z, as two triangles.
void draw_rectangle(float x0, float y0, float x1, float y1, float z, const Rgb& colour)
{
    glColor3ub(static_cast<GLubyte>(colour.r), static_cast<GLubyte>(colour.g), static_cast<GLubyte>(colour.b));
    glBegin(GL_TRIANGLES);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}

class GlContextTest : public ::testing::TestWithParam<EglPlatformChoice> {
protected:
    static void SetUpTestSuite() { unsetenv("DISPLAY"); }

    void SetUp() override
    {
        GlContextError error = {""};
        ASSERT_TRUE(open_gl_context(GetParam(), &error)) << error.message;
        ASSERT_TRUE(create_framebuffer(width, height, &error)) << error.message;
        reset_matrices();
    }

    void TearDown() override { close_gl_context(); }

    static std::vector<unsigned char> read_rgb(RowOrder expected)
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
        EXPECT_EQ(read_framebuffer_rgb(pixels.data()), expected);
        return pixels;
    }
};

TEST_P(GlContextTest, OpensTheChosenPathWithAWindowLikeFramebuffer)
{
    const char* wanted = GetParam() == deviceEglPlatform ? "device" : "surfaceless";
    EXPECT_STREQ(gl_context_platform(), wanted);
    GLint bits[5] = {0, 0, 0, 0, 0};
    const GLenum names[5] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS, GL_STENCIL_BITS};
    for (int i = 0; i < 5; i++) {
        glGetIntegerv(names[i], &bits[i]);
    }
    EXPECT_EQ(bits[0], 8);
    EXPECT_EQ(bits[1], 8);
    EXPECT_EQ(bits[2], 8);
    EXPECT_EQ(bits[3], 0);
    EXPECT_EQ(bits[4], 0);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);
    EXPECT_GE(max_framebuffer_size(), 4096);

    // No alpha channel: a clear with alpha 0 reads back as opaque.
    clear_frame();
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[3], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(GlContextTest, DrawsDepthTestedTrianglesAndReadsBackColourAndDepth)
{
    clear_frame();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Red over the left half at depth 0 (window 0.5); green behind it, over
    // the middle half at z 0.5 (window 0.75): only its right part shows.
    draw_rectangle(-1.0f, -1.0f, 0.0f, 1.0f, 0.0f, red);
    draw_rectangle(-0.5f, -1.0f, 0.5f, 1.0f, 0.5f, green);
    glDisable(GL_DEPTH_TEST);
    glFinish();

    std::vector<unsigned char> pixels = read_rgb(bottomRowFirst);
    struct Probe {
        int column;
        Rgb colour;
        float depth;
    };
    const Probe probes[] = {
        {width / 8, red, 0.5f},           // red alone
        {width * 3 / 8, red, 0.5f},       // red in front of green
        {width * 5 / 8, green, 0.75f},    // green alone
        {width * 7 / 8, clearColour, 1.0f},  // cleared
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.column);
        for (int row : {0, height / 2, height - 1}) {
            EXPECT_TRUE(same_rgb(pixel_at(pixels, probe.column, row), probe.colour));
            float depth = -1.0f;
            glReadPixels(probe.column, row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
            EXPECT_NEAR(depth, probe.depth, 1e-6);
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(GlContextTest, UpperLeftOriginPutsThePicturesTopRowFirst)
{
    struct Case {
        ClipOrigin origin;
        RowOrder order;
        int firstRedRow;  // memory rows of the picture's top half
    };
    const Case cases[] = {
        {upperLeftOrigin, topRowFirst, 0},
        {lowerLeftOrigin, bottomRowFirst, height / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        set_clip_origin(c.origin);
        clear_frame();
        // The top half of the picture, drawn counter-clockwise and with back
        // faces culled: the flip keeps the winding's sense.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        draw_rectangle(-1.0f, 0.0f, 1.0f, 1.0f, 0.0f, red);
        glDisable(GL_CULL_FACE);
        std::vector<unsigned char> pixels = read_rgb(c.order);
        for (int row = 0; row < height; row++) {
            bool inRed = row >= c.firstRedRow && row < c.firstRedRow + height / 2;
            EXPECT_TRUE(same_rgb(pixel_at(pixels, width / 2, row), inRed ? red : clearColour)) << "row " << row;
        }
    }
}

TEST_P(GlContextTest, PixelsDrawnWithTheLowerLeftOriginLandOnMemoryRowZero)
{
    set_clip_origin(upperLeftOrigin);
    clear_frame();
    const unsigned char block[2 * 2 * 3] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // Upper-left: the lower-left corner's raster position is flipped to
    // window row height, so the block lands above the buffer.
    glRasterPos2f(-1.0f, -1.0f);
    GLfloat where[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, where);
    EXPECT_FLOAT_EQ(where[1], static_cast<float>(height));
    glDrawPixels(2, 2, GL_RGB, GL_UNSIGNED_BYTE, block);
    std::vector<unsigned char> untouched = read_rgb(topRowFirst);
    for (size_t i = 0; i < untouched.size(); i++) {
        ASSERT_EQ(untouched[i], 64) << "byte " << i;
    }

    set_clip_origin(lowerLeftOrigin);
    glRasterPos2f(-1.0f, -1.0f);
    GLint valid = 0;
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    EXPECT_EQ(valid, 1);
    glDrawPixels(2, 2, GL_RGB, GL_UNSIGNED_BYTE, block);
    set_clip_origin(upperLeftOrigin);

    std::vector<unsigned char> pixels = read_rgb(topRowFirst);
    EXPECT_TRUE(same_rgb(pixel_at(pixels, 0, 0), red));
    EXPECT_TRUE(same_rgb(pixel_at(pixels, 1, 1), red));
    EXPECT_TRUE(same_rgb(pixel_at(pixels, 2, 2), clearColour));
    EXPECT_TRUE(same_rgb(pixel_at(pixels, 0, height - 1), clearColour));
}

TEST_P(GlContextTest, RefusesSizesOutsideTheDriversRange)
{
    const int limit = max_framebuffer_size();
    struct Size {
        int w;
        int h;
    };
    const Size bad[] = {{0, 10}, {10, 0}, {-1, 10}, {limit + 1, 10}, {10, limit + 1}};
    for (const Size& size : bad) {
        SCOPED_TRACE(size.w);
        GlContextError error = {""};
        EXPECT_FALSE(create_framebuffer(size.w, size.h, &error));
        char expected[128];
        snprintf(expected, sizeof expected, "a framebuffer of %d x %d pixels: each side must be 1 to %d", size.w,
                 size.h, limit);
        EXPECT_STREQ(error.message, expected);
    }
    // A failed request leaves none bound; a good one after it works.
    GlContextError error = {""};
    ASSERT_TRUE(create_framebuffer(3, 2, &error)) << error.message;
    clear_frame();
    std::vector<unsigned char> pixels(3 * 2 * 3);
    read_framebuffer_rgb(pixels.data());
    for (size_t i = 0; i < pixels.size(); i++) {
        EXPECT_EQ(pixels[i], 64);
    }
}

// Pixels neither the clear colour, red nor green: where an edge covers part
// of a pixel.
int blended_pixels(const std::vector<unsigned char>& pixels)
{
    int count = 0;
    for (size_t i = 0; i < pixels.size(); i += 3) {
        const Rgb p = {pixels[i], pixels[i + 1], pixels[i + 2]};
        count += !same_rgb(p, clearColour) && !same_rgb(p, red) && !same_rgb(p, green) ? 1 : 0;
    }
    return count;
}

// A slanted triangle: with one sample a pixel every pixel is red or the
// clear colour; with several its edge pixels are in between, its inside
// and outside are as before, depth still hides what is behind, and pixels
// drawn by glDrawPixels reach every sample.
TEST_P(GlContextTest, MultisamplingSmoothsEdgesAndKeepsEverythingElse)
{
    const int most = max_samples();
    ASSERT_GE(most, 4);
    EXPECT_EQ(framebuffer_samples(), 1);
    for (int samples : {1, 2, 4}) {
        SCOPED_TRACE(samples);
        GlContextError error = {""};
        ASSERT_TRUE(create_framebuffer(width, height, &error)) << error.message;
        ASSERT_TRUE(use_multisampling(samples, &error)) << error.message;
        EXPECT_GE(framebuffer_samples(), samples);
        clear_frame();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        draw_rectangle(-0.5f, -1.0f, 0.5f, 1.0f, -0.5f, green);  // in front of the triangle's right half
        glColor3ub(255, 0, 0);
        glBegin(GL_TRIANGLES);
        glVertex3f(-0.9f, -0.9f, 0.0f);
        glVertex3f(-0.1f, -0.9f, 0.0f);
        glVertex3f(-0.9f, 0.7f, 0.0f);
        glEnd();
        glDisable(GL_DEPTH_TEST);
        const unsigned char block[2 * 2 * 3] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glRasterPos2f(0.9f, 0.9f);
        glDrawPixels(2, 2, GL_RGB, GL_UNSIGNED_BYTE, block);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        std::vector<unsigned char> pixels = read_rgb(bottomRowFirst);
        EXPECT_TRUE(same_rgb(pixel_at(pixels, width / 8, height / 4), red));
        EXPECT_TRUE(same_rgb(pixel_at(pixels, width * 7 / 8, height / 8), clearColour));
        EXPECT_TRUE(same_rgb(pixel_at(pixels, width / 2, height / 2), green));
        EXPECT_TRUE(same_rgb(pixel_at(pixels, width * 19 / 20 + 1, height * 19 / 20 + 1), red));
        const int edge = blended_pixels(pixels);
        if (samples == 1) {
            EXPECT_EQ(edge, 0);
        } else {
            EXPECT_GT(edge, height / 2);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    GlContextError error = {""};
    EXPECT_FALSE(use_multisampling(most + 1, &error));
    char expected[96];
    snprintf(expected, sizeof expected, "%d samples a pixel: this driver draws 2 to %d", most + 1, most);
    EXPECT_STREQ(error.message, expected);
}

std::string platform_name(const ::testing::TestParamInfo<EglPlatformChoice>& info)
{
    const char* const names[] = {"Any", "Surfaceless", "Device"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EglPaths, GlContextTest,
                         ::testing::Values(anyEglPlatform, surfacelessEglPlatform, deviceEglPlatform),
                         platform_name);

}  // namespace
