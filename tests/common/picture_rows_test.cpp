// Pictures written a row at a time: the bytes of the whole-picture writers,
// the resolution chunk, and the failures that leave nothing behind.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/image_file.h"
#include "common/picture_rows.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"

namespace {

const char note[] = "painter-recipe 1 size=40x30 brushes=1 seed=1\nresume\npause\n";

// Noise from a fixed seed, the same bytes on each run. Bits 16 to 23 are taken because the low
// bits of such a generator repeat quickly. Noise hardly compresses, which the file size limit
// further down relies on: a plain pattern could make a PNG small enough to fit under it.
std::vector<unsigned char> test_pixels(int width, int height, int channels)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * channels);
    unsigned int state = 777;
    for (unsigned char& byte : pixels) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 16);
    }
    return pixels;
}

// Writes the picture's rows top row first; false with error on a failure.
bool write_rows(const std::string& path, RowFormat format, const std::vector<unsigned char>& pixels,
                int width, int height, int channels, const PictureNotes& notes, FileError* error)
{
    // Begin, one call for each row, then finish. A failed step ends the sequence at once and
    // leaves its reason in error.
    PictureRows rows;
    if (!begin_picture_rows(&rows, format, path.c_str(), nullptr, width, height, channels, notes,
                            error)) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * channels;
    for (int y = 0; y < height; y++) {
        if (!add_picture_row(&rows, &pixels[y * rowBytes], error)) {
            return false;
        }
    }
    return finish_picture_rows(&rows, error);
}

// The data of the first chunk of that type in a PNG file, or "" when none.
std::string png_chunk(const std::string& png, const char* type)
{
    // Chunks start after the 8-byte signature. Each has 4 bytes of length, 4 of type, the data and
    // 4 of CRC, so 12 bytes must remain for another one to be there. The CRC is not checked.
    for (size_t at = 8; at + 12 <= png.size();) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(png.data() + at);
        // PNG stores its numbers with the highest byte first. Each byte is widened before the
        // shift, so that a high bit does not run into the sign of an int.
        const uint32_t length = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
        if (png.compare(at + 4, 4, type) == 0) {
            return png.substr(at + 8, length);
        }
        // Length counts the data alone, hence the 12 for the rest: the 13-byte header chunk at 8
        // leads to the next one at 33.
        at += 12 + length;
    }
    return "";
}

using PictureRowsTest = TempDirTest;

// Row by row, the bytes save_png and save_ppm write for the whole picture,
// RGB and RGBA, with a text chunk and without.
TEST_F(PictureRowsTest, RowsMakeTheBytesOfTheWholePictureWriters)
{
    const int width = 40;
    const int height = 30;
    for (int channels : {3, 4}) {
        for (bool withText : {false, true}) {
            SCOPED_TRACE(std::to_string(channels) + (withText ? " channels, text" : " channels"));
            const std::vector<unsigned char> pixels = test_pixels(width, height, channels);
            // The image points into pixels and is used by both whole-picture writers below, so
            // pixels must stay alive and unchanged until they are done.
            RgbImage image = {pixels.data(), width, height, topRowFirst};
            image.channels = channels;
            const char* key = withText ? recipeTextKey : nullptr;
            // save_png is given no resolution, so the notes carry 0.0 in its place. Key and text
            // are both set or both null.
            const PictureNotes notes = {key, withText ? note : nullptr, 0.0};
            FileError error;
            ASSERT_TRUE(save_png(path("whole.png").c_str(), image, key, notes.text, &error)) << error.reason;
            ASSERT_TRUE(write_rows(path("rows.png"), pngRows, pixels, width, height, channels, notes, &error))
                << error.reason;
            // The whole files are compared, not just the decoded pixels, so a difference in
            // compression settings or chunk order fails too.
            EXPECT_EQ(read_file(path("rows.png")), read_file(path("whole.png")));
            // PPM is compared only for three channels, since it refuses alpha, and only without
            // text, as save_ppm takes none.
            if (channels == 3 && !withText) {
                ASSERT_TRUE(save_ppm(path("whole.ppm").c_str(), image, &error));
                ASSERT_TRUE(write_rows(path("rows.ppm"), ppmRows, pixels, width, height, 3, notes, &error));
                EXPECT_EQ(read_file(path("rows.ppm")), read_file(path("whole.ppm")));
            }
        }
    }
}

// pHYs holds the resolution in pixels per metre, the unit byte 1 (metre).
TEST_F(PictureRowsTest, ResolutionGoesInThePhysChunk)
{
    struct Case {
        double dpi;
        uint32_t perMetre;
    };
    // Dots per inch divided by 0.0254 and rounded to the nearest: 72 gives 2834.6 and so 2835, 300
    // gives 11811.02 and so 11811, and 25.4 gives exactly 1000.
    const Case cases[] = {{300.0, 11811}, {72.0, 2835}, {600.0, 23622}, {25.4, 1000}};
    const std::vector<unsigned char> pixels = test_pixels(4, 3, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(pixels_per_metre(c.dpi), c.perMetre);
        FileError error;
        ASSERT_TRUE(write_rows(path("p.png"), pngRows, pixels, 4, 3, 3, PictureNotes{nullptr, nullptr, c.dpi},
                               &error));
        const std::string phys = png_chunk(read_file(path("p.png")), "pHYs");
        // Two numbers of 4 bytes, across and down, and the unit byte. The size is asserted because
        // the bytes are indexed directly below.
        ASSERT_EQ(phys.size(), 9u);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(phys.data());
        // Both axes hold the same number, highest byte first: 11811 is stored as 0, 0, 46, 35.
        for (int axis = 0; axis < 2; axis++) {
            const uint32_t value = uint32_t{p[4 * axis]} << 24 | uint32_t{p[4 * axis + 1]} << 16 |
                                   uint32_t{p[4 * axis + 2]} << 8 | p[4 * axis + 3];
            EXPECT_EQ(value, c.perMetre);
        }
        EXPECT_EQ(p[8], 1);
        unsigned char* decoded = nullptr;
        int w = 0;
        int h = 0;
        // Decoding the file again shows that the added chunk leaves the picture as it was. The
        // loader allocates the buffer, and the test has to free it.
        ASSERT_TRUE(load_png_rgb(path("p.png").c_str(), &decoded, &w, &h, &error)) << error.reason;
        EXPECT_EQ(memcmp(decoded, pixels.data(), pixels.size()), 0);
        free(decoded);
    }
    EXPECT_EQ(png_chunk(read_file(path("p.png")), "pHYs").size(), 9u);
}

// A picture that ends short, more rows than it has, a write that fails
// part-way: false with the reason, the earlier file kept, no temporary.
TEST_F(PictureRowsTest, FailuresKeepTheEarlierFileAndLeaveNoTemporary)
{
    // 200 x 200 x 3 is 120000 bytes of noise, well over the 10000 allowed to the child below, as
    // PNG and as PPM.
    const int width = 200;
    const int height = 200;
    const std::vector<unsigned char> pixels = test_pixels(width, height, 3);
    for (RowFormat format : {pngRows, ppmRows}) {
        SCOPED_TRACE(format == pngRows ? "PNG" : "PPM");
        const std::string name = path("p.out");
        // The target exists before each attempt, so a writer that opened it directly would be
        // caught by the lost text.
        ASSERT_TRUE(write_bytes(name, "old picture"));
        FileError error;
        PictureRows rows;
        ASSERT_TRUE(begin_picture_rows(&rows, format, name.c_str(), nullptr, width, height, 3,
                                       PictureNotes{nullptr, nullptr, 0.0}, &error));
        ASSERT_TRUE(add_picture_row(&rows, pixels.data(), &error));
        EXPECT_FALSE(finish_picture_rows(&rows, &error));
        EXPECT_STREQ(error.reason, "picture ended after 1 of 200 rows");
        // After a failed finish the rows are closed to more data: another row is refused, not
        // added to a picture already given up.
        EXPECT_FALSE(add_picture_row(&rows, pixels.data(), &error));
        // Abandoning after the failed finish must change nothing more: the old text and the single
        // directory entry are checked right after it.
        abandon_picture_rows(&rows);
        EXPECT_EQ(read_file(name), "old picture");
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"p.out"});

        // The limit holds for a whole process, so it is set in a child and the test's own later
        // writes stay free of it. Going over it also raises SIGXFSZ, which ends a process by
        // default, so the EFBIG reason can only be reported where that signal does not kill the
        // child.
        const ProgramRun run = run_in_child([&] {
            struct rlimit limit = {10000, 10000};
            FileError childError;
            const bool written = setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                                 write_rows(name, format, pixels, width, height, 3,
                                            PictureNotes{nullptr, nullptr, 0.0}, &childError);
            // The reason goes back through the child's output, as its FileError cannot be seen
            // from here. If the write went through, "written" would come back and fail the
            // comparison.
            return fputs(written ? "written" : childError.reason, stdout) >= 0 ? 0 : 4;
        });
        EXPECT_EQ(run.out, strerror(EFBIG));
        EXPECT_EQ(read_file(name), "old picture");
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"p.out"});
    }
    FileError error;
    PictureRows rows;
    // Four channels are refused at the start, before any row, and a.ppm must not appear in the
    // directory.
    EXPECT_FALSE(begin_picture_rows(&rows, ppmRows, path("a.ppm").c_str(), nullptr, 2, 2, 4,
                                    PictureNotes{nullptr, nullptr, 0.0}, &error));
    EXPECT_STREQ(error.reason, "a PPM file has no alpha");
    EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"p.out"});
}

}  // namespace
