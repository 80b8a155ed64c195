// One-page PDFs through cairo, read back with Debian's poppler-utils: the
// page size (pdfinfo), the one embedded image at the picture's own pixels
// and resolution (pdfimages), the page drawn back (pdftoppm) with the
// picture in its place on the background; and the refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/paper.h"
#include "common/pdf_file.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"

namespace {

// Three different values, and unlike any of the four block colours used below, so swapped channels
// or a page left white would show.
const unsigned char background[3] = {200, 100, 50};

// Red follows the column, green the row and blue their sum, so a shifted row or swapped channels
// change the bytes. Values wrap at 256: column 37 gives 259, stored as 3. A fourth channel is
// opaque.
std::vector<unsigned char> test_pixels(int width, int height, int channels)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * channels];
            p[0] = static_cast<unsigned char>(x * 7);
            p[1] = static_cast<unsigned char>(y * 5);
            p[2] = static_cast<unsigned char>((x + y) * 3);
            if (channels == 4) {
                p[3] = 255;
            }
        }
    }
    return pixels;
}

// Takes one PDF through its whole sequence: begin, one call for each row from the top down,
// finish. It stops at the first call that fails and returns false, with the reason that call left
// in error.
bool write_pdf(const std::string& path, const PdfPage& page, const std::vector<unsigned char>& pixels,
               int width, int height, int channels, FileError* error)
{
    PdfFile pdf;
    if (!begin_pdf(&pdf, path.c_str(), page, width, height, channels, error)) {
        return false;
    }
    for (int y = 0; y < height; y++) {
        // Rows are packed without padding, so row y starts y * width * channels bytes in. The cast
        // comes first so that the product is worked out in size_t and not in int.
        if (!add_pdf_row(&pdf, &pixels[static_cast<size_t>(y) * width * channels], error)) {
            return false;
        }
    }
    return finish_pdf(&pdf, error);
}

// The value of a "Name: value" line of pdfinfo.
std::string info_line(const std::string& info, const std::string& name)
{
    std::istringstream lines(info);
    std::string line;
    while (std::getline(lines, line)) {
        // The colon is part of the comparison, so asking for "Page" would match neither "Pages:"
        // nor "Page size:".
        if (line.compare(0, name.size() + 1, name + ":") == 0) {
            // pdfinfo pads the values into a column, so the spaces after the colon are skipped. A
            // line with no value gives "", the same as a line that is not there.
            const size_t value = line.find_first_not_of(' ', name.size() + 1);
            return value == std::string::npos ? "" : line.substr(value);
        }
    }
    return "";
}

using PdfFileTest = TempDirTest;

// A 120 x 90 picture centred on a 100 x 80 mm page at 100 dpi: the page is
// 283.465 x 226.772 points; the image its own 120 x 90 pixels at 100 dpi;
// drawn back at 100 dpi, the picture's pixels where they were put and the
// background around them.
TEST_F(PdfFileTest, OnePageOfThePaperWithThePictureLosslessInItsPlace)
{
    const int width = 120;
    const int height = 90;
    const double dpi = 100;
    // Sizes are in millimetres: 120 pixels at 100 dpi are 30.48 mm and 90 pixels are 22.86 mm.
    // This ratio of pixels to drawn size is what pdfimages reports as 100 ppi further down.
    PdfPage page = {100.0, 80.0, {background[0], background[1], background[2]}, false,
                    0.0, 0.0, width / dpi * mmPerInch, height / dpi * mmPerInch, "pdf_file_test"};
    // Centring puts the left edge at 34.76 mm, which is 136.85 pixels at 100 dpi. That does not
    // matter for the embedded image, but the drawing test below needs whole pixels and sets its
    // own place.
    page.pictureXMm = (page.widthMm - page.pictureWidthMm) / 2;
    page.pictureYMm = (page.heightMm - page.pictureHeightMm) / 2;
    const std::vector<unsigned char> pixels = test_pixels(width, height, 3);
    FileError error;
    ASSERT_TRUE(write_pdf(path("p.pdf"), page, pixels, width, height, 3, &error)) << error.reason;
    // The finished file has to be the only entry, so a temporary left beside it fails the test.
    EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"p.pdf"});

    const ProgramRun info = run_program({"/usr/bin/pdfinfo", path("p.pdf")});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info_line(info.out, "Pages"), "1");
    EXPECT_EQ(info_line(info.out, "Page size"), "283.465 x 226.772 pts");
    EXPECT_EQ(info_line(info.out, "Creator"), "pdf_file_test");

    const ProgramRun images = run_program({"/usr/bin/pdfimages", "-list", path("p.pdf")});
    ASSERT_EQ(images.status, 0) << images.err;
    std::istringstream rows(images.out);
    std::string line;
    std::vector<std::string> listed;
    while (std::getline(rows, line)) {
        listed.push_back(line);
    }
    ASSERT_EQ(listed.size(), 3u) << images.out;  // two heading lines and one image
    // The columns are read in order, split at white space. The object and its id are two separate
    // numbers, so both need a variable or the two resolutions would be read from the wrong
    // columns.
    std::istringstream fields(listed[2]);
    std::string pageNumber, number, type, w, h, colour, components, bits, encoding, interpolate, object, id, xppi, yppi;
    fields >> pageNumber >> number >> type >> w >> h >> colour >> components >> bits >> encoding >> interpolate >> object >>
        id >> xppi >> yppi;
    EXPECT_EQ(type, "image");
    EXPECT_EQ(w, "120");
    EXPECT_EQ(h, "90");
    EXPECT_EQ(colour, "rgb");
    EXPECT_EQ(encoding, "image");  // Flate: lossless
    EXPECT_EQ(xppi, "100");
    EXPECT_EQ(yppi, "100");

    // The image as embedded: the picture's bytes.
    const ProgramRun extracted = run_program({"/usr/bin/pdfimages", "-png", path("p.pdf"), path("image")});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    // pdfimages takes a root name and adds a number from 000, so the first image extracted is
    // image-000.png.
    const Picture image = load_png_picture(path("image-000.png"));
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    EXPECT_EQ(image.rgb, std::string(pixels.begin(), pixels.end()));

    // Drawn back at 100 dpi (poppler smooths an image a little even at its
    // own resolution), four blocks of colour put on whole pixels: each block
    // where it was put, the background around them.
    const unsigned char blocks[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    std::vector<unsigned char> quarters(pixels.size());
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // The index counts the quarters by row: 0 red at top left, 1 green at top right, 2
            // blue at bottom left, 3 white at bottom right. Column 60 of row 0 gives 1, and column
            // 0 of row 45 gives 2.
            const unsigned char* colour = blocks[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
            memcpy(&quarters[(static_cast<size_t>(y) * width + x) * 3], colour, 3);
        }
    }
    // Whole pixels at the resolution used for drawing, so that the picture's edges fall on pixel
    // edges and the checks near them are exact.
    const int left = 137;
    const int top = 112;
    page.pictureXMm = left / dpi * mmPerInch;
    page.pictureYMm = top / dpi * mmPerInch;
    ASSERT_TRUE(write_pdf(path("q.pdf"), page, quarters, width, height, 3, &error)) << error.reason;
    // With -singlefile pdftoppm leaves out the page number, so the output is drawn.png.
    const ProgramRun drawn = run_program({"/usr/bin/pdftoppm", "-r", "100", "-png", "-singlefile",
                                          path("q.pdf"), path("drawn")});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const Picture back = load_png_picture(path("drawn.png"));
    ASSERT_EQ(back.width, 394);   // 100 mm at 100 dpi
    ASSERT_EQ(back.height, 315);
    // Points at the three bytes of one pixel of the page drawn back. Nothing checks the range, so
    // x and y must lie inside the page.
    auto at = [&](int x, int y) { return reinterpret_cast<const unsigned char*>(&back.rgb[(static_cast<size_t>(y) * back.width + x) * 3]); };
    for (int block = 0; block < 4; block++) {
        SCOPED_TRACE(block);
        // The middle of each block, far from the edges that smoothing could mix. Block 3 is read
        // at x = 137 + 30 + 60 = 227 and y = 112 + 22 + 45 = 179.
        const int x = left + width / 4 + (block % 2) * width / 2;
        const int y = top + height / 4 + (block / 2) * height / 2;
        EXPECT_EQ(memcmp(at(x, y), blocks[block], 3), 0);
    }
    // One point beyond each side of the picture, and two corners of the page. Those beside the
    // picture skip the pixel that touches it, which smoothing could tint: left - 2, not left - 1.
    const int outside[][2] = {{left - 2, top + 5}, {left + 5, top - 2}, {left + width + 1, top + height - 5},
                              {left + 5, top + height + 1}, {0, 0}, {back.width - 1, back.height - 1}};
    for (const auto& xy : outside) {
        SCOPED_TRACE(xy[0]);
        EXPECT_EQ(memcmp(at(xy[0], xy[1]), background, 3), 0);
    }
    // The second pixel in from two opposite corners. With the points outside, this pins the
    // picture's place to within a pixel or two.
    EXPECT_EQ(memcmp(at(left + 1, top + 1), blocks[0], 3), 0);
    EXPECT_EQ(memcmp(at(left + width - 2, top + height - 2), blocks[3], 3), 0);
}

// A transparent page has no background; the picture keeps its alpha as a
// soft mask.
TEST_F(PdfFileTest, TransparentPicturesKeepTheirAlpha)
{
    // The picture covers the whole page: 200 pixels over 50.8 mm, which is 100 dpi.
    PdfPage page = {50.8, 50.8, {0, 0, 0}, true, 0.0, 0.0, 50.8, 50.8, nullptr};
    std::vector<unsigned char> pixels = test_pixels(200, 200, 4);
    // Byte 3 is the first pixel's alpha and a step of 8 bytes skips one pixel, so every second
    // pixel becomes fully transparent. The alpha thus varies, and a mask is really needed to keep
    // it.
    for (size_t i = 3; i < pixels.size(); i += 8) {
        pixels[i] = 0;
    }
    FileError error;
    ASSERT_TRUE(write_pdf(path("t.pdf"), page, pixels, 200, 200, 4, &error)) << error.reason;
    const ProgramRun images = run_program({"/usr/bin/pdfimages", "-list", path("t.pdf")});
    ASSERT_EQ(images.status, 0);
    // pdfimages lists a soft mask as a row of its own, with smask as its type.
    EXPECT_NE(images.out.find("smask"), std::string::npos) << images.out;
}

TEST_F(PdfFileTest, RefusalsAndFailuresLeaveNothingBehind)
{
    PdfPage page = {100.0, 100.0, {0, 0, 0}, false, 0.0, 0.0, 100.0, 100.0, nullptr};
    const std::vector<unsigned char> pixels = test_pixels(10, 10, 3);
    FileError error;
    // Nobody reads this FIFO, so an ordinary open for writing would wait for a reader. The refusal
    // has to come before that.
    ASSERT_EQ(mkfifo(path("fifo.pdf").c_str(), 0600), 0);
    EXPECT_FALSE(write_pdf(path("fifo.pdf"), page, pixels, 10, 10, 3, &error));
    EXPECT_STREQ(error.reason, "a PDF is written only to a file");
    // The pixels hold only 10 x 10, far less than one row of this width, so the size must be
    // refused before a row is read.
    EXPECT_FALSE(write_pdf(path("big.pdf"), page, pixels, maxPdfSide + 1, 10, 3, &error));
    EXPECT_STREQ(error.reason, "a PDF's picture is 1 to 16384 pixels a side, not 16385 x 10");

    ASSERT_TRUE(write_bytes(path("old.pdf"), "old"));
    PdfFile pdf;
    // Called step by step and not through write_pdf, so that finish comes after one row of ten.
    // The earlier file must still hold its old bytes afterwards.
    ASSERT_TRUE(begin_pdf(&pdf, path("old.pdf").c_str(), page, 10, 10, 3, &error));
    ASSERT_TRUE(add_pdf_row(&pdf, pixels.data(), &error));
    EXPECT_FALSE(finish_pdf(&pdf, &error));
    EXPECT_STREQ(error.reason, "picture ended after 1 of 10 rows");
    EXPECT_EQ(read_file(path("old.pdf")), "old");
    ASSERT_EQ(mkdir(path("dir.pdf").c_str(), 0755), 0);
    EXPECT_FALSE(write_pdf(path("dir.pdf"), page, pixels, 10, 10, 3, &error));
    EXPECT_STREQ(error.reason, "Is a directory");
    // The refused big.pdf must not appear, nor any temporary. The extra parentheses keep the macro
    // from splitting the list at its commas.
    EXPECT_EQ(dir_entries(dir), (std::vector<std::string>{"dir.pdf", "fifo.pdf", "old.pdf"}));
}

}  // namespace
