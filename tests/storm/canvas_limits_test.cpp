// The canvas at the limits outside input can set, and the colour
// conversion at the limits of a float: no write past the canvas for any
// size a recipe or painter-render's --size gives (each side 1 .. 100000),
// no undefined conversion for NaN, infinities or huge values.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "painter/brush/brush.h"
#include "painter/shading/view.h"
#include "painter/session/canvas.h"
#include "painter/session/recipe.h"
#include "painter/session/session.h"

#if defined(__SANITIZE_ADDRESS__)
#define VP_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VP_UNDER_ASAN 1
#endif
#endif

#ifdef VP_UNDER_ASAN
// A canvas too large for the limit below is refused by malloc, as without
// the sanitizer, instead of ending the process.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=8192";
}
#endif

namespace {

TEST(ColourToByte, ClampsEveryFloatWithoutUndefinedConversion)
{
    struct Case {
        const char* name;
        float x;
        int expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"NaN", nan, 0},
        {"negative NaN", -nan, 0},
        {"plus infinity", inf, 255},
        {"minus infinity", -inf, 0},
        {"largest float", FLT_MAX, 255},
        {"most negative float", -FLT_MAX, 0},
        {"beyond int once scaled", 1e8f, 255},
        {"below int once scaled", -1e8f, 0},
        {"just past 1", 1.0039216f, 255},
        {"smallest denormal", 1e-45f, 0},
        {"tiny negative", -1e-30f, 0},
        {"minus zero", -0.0f, 0},
        {"zero", 0.0f, 0},
        {"half", 0.5f, 127},
        {"background green", 0.4f, 102},
        {"background blue", 0.3f, 76},
        {"one", 1.0f, 255},
        {"just below one", 0.999f, 254},
        {"two", 2.0f, 255},
        {"minus half", -0.5f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colour_to_byte(c.x), c.expected) << c.name;
    }
}

// Every float whose scaled value an int holds converts as x * 255 truncated
// toward zero, then clamped to 0..255: one float in every 97 bit patterns,
// of both signs, and the floats around every step from one byte to the next.
TEST(ColourToByte, InRangeValuesConvertAsTruncationThenClamp)
{
    const float intLimit = 2147483520.0f;  // the largest float below 2^31
    auto reference = [](float x) {
        const int v = static_cast<int>(x * 255.0f);
        return v < 0 ? 0 : v > 255 ? 255 : v;
    };
    long compared = 0;
    for (uint64_t bits = 0; bits <= 0xffffffffULL; bits += 97) {
        const uint32_t b = static_cast<uint32_t>(bits);
        float x;
        memcpy(&x, &b, sizeof x);
        if (std::isnan(x) || !(std::fabs(x * 255.0f) <= intLimit)) {
            continue;
        }
        ASSERT_EQ(colour_to_byte(x), reference(x)) << x;
        compared++;
    }
    const int ulpsAround = 64;  // floats on each side of every byte boundary
    for (int k = -1; k <= 257; k++) {
        float x = static_cast<float>(k) / 255.0f;
        for (int i = 0; i < ulpsAround; i++) {
            x = std::nextafter(x, -1.0f);
        }
        for (int i = 0; i < 2 * ulpsAround; i++) {
            ASSERT_EQ(colour_to_byte(x), reference(x)) << x;
            x = std::nextafter(x, 2.0f);
        }
    }
    EXPECT_GT(compared, 10000000);  // the sampled range is not empty
}

// Exit statuses of the size case below, run in a child process.
enum SizeCaseStatus {
    sessionStarted = 0,
    sessionRefused = 10,
    wrongImage = 11,
    notFilled = 12,
    noMemoryLimit = 13
};

// Starts a session on a canvas of width x height as painter-render does,
// under a memory limit, and checks every byte it filled at the rows' ends.
[[noreturn]] void start_session_at(int width, int height)
{
#ifndef VP_UNDER_ASAN
    const rlim_t bytes = static_cast<rlim_t>(8) << 30;  // as max_allocation_size_mb above
    const rlimit limit = {bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        _exit(noMemoryLimit);
    }
#endif
    Session* session = create_session();
    if (session == nullptr) {
        _exit(sessionRefused);
    }
    ViewParams& view = session->view;
    view.canvasWidth = width;
    view.canvasHeight = height;
    if (!begin_session(*session, RecipeHeader{width, height, defaultPaintParams.brushCount, 1})) {
        _exit(sessionRefused);
    }
    const RgbImage image = canvas_image(session->canvas);
    const unsigned char* canvas = session->canvas.pixels;
    if (image.pixels != canvas || image.width != width || image.height != height) {
        _exit(wrongImage);
    }
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const size_t rowStep = height > 1000 ? static_cast<size_t>(height) / 1000 : 1;
    for (size_t row = 0; row < static_cast<size_t>(height); row += rowStep) {
        for (const size_t at : {row * rowBytes, (row + 1) * rowBytes - 3}) {
            for (int k = 0; k < 3; k++) {
                if (canvas[at + k] != colour_to_byte(view.background[k])) {
                    _exit(notFilled);
                }
            }
        }
    }
    const size_t last = rowBytes * static_cast<size_t>(height) - 1;
    _exit(canvas[last] == colour_to_byte(view.background[2]) ? sessionStarted : notFilled);
}

TEST(CanvasSize, EverySizeARecipeOrTheRendererGivesFitsOrIsRefused)
{
    struct Case {
        const char* name;
        int width;
        int height;
        int status;
    };
    const Case cases[] = {
        {"one pixel", 1, 1, sessionStarted},
        {"one column at the recipe limit", 1, maxRecipeSize, sessionStarted},
        {"one row at the recipe limit", maxRecipeSize, 1, sessionStarted},
        {"odd sides", 3, 7, sessionStarted},
        {"more bytes than an int counts", 30000, 26000, sessionStarted},
        {"the recipe limit, beyond the memory limit", maxRecipeSize, maxRecipeSize,
         sessionRefused},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(start_session_at(c.width, c.height), ::testing::ExitedWithCode(c.status), "")
            << c.name;
    }
}

}  // namespace
