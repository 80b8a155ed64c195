// A session's brush arrays are sized by its brush count: 100 brushes do not
// carry the memory of 65,536. The arrays of the painting and of the frame
// hold exactly the header's count, their index tables are 16-bit while the
// strokes' vertices fit them and 32-bit beyond; the memory the session takes
// grows with the count; and a count the memory cannot hold is refused with
// one message, the session left to try a smaller one.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "painter/shading/stroke_arrays.h"
#include "painter/session/session.h"
#include "tests/support/case_name.h"
#include "tests/support/sessions.h"

namespace {

const int canvasSide = 8;  // the canvas is not what is measured

struct CountCase {
    const char* name;
    int brushes;
    bool longPaintIndices;   // beyond 4096 tubes of 16 vertices
    bool longRibbonIndices;  // beyond 16,384 ribbons of 4
};

const CountCase countCases[] = {
    {"One", 1, false, false},
    {"Default", 100, false, false},
    {"FormerMost", 4000, false, false},
    {"ShortIndicesLastTubes", 4096, false, false},
    {"LongTubes", 4097, true, false},
    {"LongTubesShortRibbons", 16384, true, false},
    {"LongBoth", 16385, true, true},
    {"Most", maxBrushes, true, true},
};

SessionPtr begun_session(int brushes, char* message, size_t messageSize, bool* begun)
{
    SessionPtr session = new_session();
    if (session == nullptr) {
        *begun = false;
        return session;
    }
    session->view.canvasWidth = canvasSide;
    session->view.canvasHeight = canvasSide;
    *begun = begin_session(*session, RecipeHeader{canvasSide, canvasSide, brushes, 1}, message,
                           messageSize);
    return session;
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime: the bytes its allocator has handed out.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes malloc has handed out and not had back, mapped blocks included
// (the sanitizer's allocator's count, where it stands in for malloc).
size_t allocated_bytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

class BrushCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(BrushCountTest, ArraysHoldTheHeadersCount)
{
    const CountCase& c = GetParam();
    char message[128] = "";
    bool begun = false;
    SessionPtr session = begun_session(c.brushes, message, sizeof message, &begun);
    ASSERT_TRUE(begun) << message;
    const size_t n = static_cast<size_t>(c.brushes);
    const Painting& painting = session->painting;
    EXPECT_EQ(painting.params.brushCount, c.brushes);
    EXPECT_EQ(painting.brushes.size(), n);
    EXPECT_EQ(painting.ribbonCorners.positions.size(), n);
    EXPECT_EQ(painting.ribbonCorners.normals.size(), n);
    EXPECT_EQ(painting.hidden.size(), n);
    const FrameState& frame = session->frame;
    EXPECT_EQ(frame.draws.size(), n);
    EXPECT_EQ(frame.batch.brushes, c.brushes);
    EXPECT_EQ(frame.batch.vertices.size(), n * maxStrokeVertices);
    EXPECT_EQ(frame.batch.noteCounts.size(), n);
    const bool longIndices[2] = {c.longPaintIndices, c.longRibbonIndices};
    for (int style : {paint, ribbon}) {
        SCOPED_TRACE(style == paint ? "paint" : "ribbon");
        const StrokeIndexTable& table = frame.batch.indices[style];
        const size_t indices = n * 3 * stroke_triangles(style);
        EXPECT_EQ(table.longIndices.size(), longIndices[style] ? indices : 0);
        EXPECT_EQ(table.shortIndices.size(), longIndices[style] ? 0 : indices);
        // The last brush's last corner, named as the emission names it.
        const size_t last = indices - 1;
        const int expected = batch_triangle_vertex(style, static_cast<int>(last / 3),
                                                   static_cast<int>(last % 3));
        const long named = longIndices[style] ? static_cast<long>(table.longIndices[last])
                                              : static_cast<long>(table.shortIndices[last]);
        EXPECT_EQ(named, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, BrushCountTest, ::testing::ValuesIn(countCases),
                         case_name<CountCase>);

// What a session takes grows with its brushes: a default one takes a
// small fraction of what the most brushes take.
TEST(BrushCount, MemoryGrowsWithTheCount)
{
    struct Taken {
        int brushes;
        size_t bytes;
    };
    Taken taken[] = {{100, 0}, {maxBrushes, 0}};
    for (Taken& t : taken) {
        const size_t before = allocated_bytes();
        char message[128] = "";
        bool begun = false;
        SessionPtr session = begun_session(t.brushes, message, sizeof message, &begun);
        ASSERT_TRUE(begun) << message;
        t.bytes = allocated_bytes() - before;
    }
    const size_t perBrush = sizeof(Brush);
    EXPECT_LT(taken[0].bytes, 10 * 1024 * 1024) << "a default session";
    EXPECT_GT(taken[1].bytes, static_cast<size_t>(maxBrushes) * perBrush);
    EXPECT_GT(taken[1].bytes - taken[0].bytes, static_cast<size_t>(maxBrushes - 100) * perBrush);
}

#if defined(__SANITIZE_ADDRESS__)
#define VP_ADDRESS_SPACE_LIMIT_WORKS 0  // the sanitizer's shadow memory needs the address space
#else
#define VP_ADDRESS_SPACE_LIMIT_WORKS 1
#endif

// The process's address space in use now, from /proc/self/statm.
size_t mapped_bytes()
{
    FILE* f = fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (f != nullptr) {
        if (fscanf(f, "%lu", &pages) != 1) {
            pages = 0;
        }
        fclose(f);
    }
    return pages * 4096;
}

// In a child whose address space has room for a default painting but not
// for the most brushes: the large one is refused with its message, then a
// default one begins.
void refuse_then_begin_small()
{
    const rlim_t room = 64 * 1024 * 1024;
    const struct rlimit limit = {mapped_bytes() + room, mapped_bytes() + room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        exit(3);
    }
    char message[128] = "";
    bool begun = true;
    SessionPtr large = begun_session(maxBrushes, message, sizeof message, &begun);
    if (large == nullptr || begun) {
        exit(4);
    }
    fprintf(stderr, "%s\n", message);
    large.reset();
    SessionPtr small = begun_session(defaultPaintParams.brushCount, message, sizeof message, &begun);
    exit(small != nullptr && begun ? 0 : 5);
}

TEST(BrushCount, TooManyForTheMemoryIsRefusedWithOneMessage)
{
    if (!VP_ADDRESS_SPACE_LIMIT_WORKS) {
        GTEST_SKIP() << "an address space limit leaves the sanitizer no room";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(refuse_then_begin_small(), ::testing::ExitedWithCode(0),
                "^not enough memory for 65536 brushes\n$");
}

}  // namespace
