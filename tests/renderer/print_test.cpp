// painter-render for print, as a program with no display: smooth edges
// (--samples), pages (--paper, the PNG's pHYs, PDF through cairo read back
// with poppler-utils), pictures in tiles against the whole, a mural's
// peak memory, and the refusals of bad print options.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/driver_limit.h"
#include "tests/support/files.h"
#include "tests/support/painter_render.h"
#include "tests/support/pictures.h"
#include "tests/support/run_program.h"
#include "tests/support/signal_while_writing.h"
#include "tests/support/temp_dir_test.h"

namespace {

using PrintTest = ProgramDirTest;

// The torus framed, strokes only on its surface: edges against the
// background all round.
const std::vector<std::string> torus = {"--scene", "Torus", "--surface-only", "--fit", "--frames", "300"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Alpha values of an RGBA PNG: how many are 0, 255 and in between.
struct AlphaCounts {
    long clear = 0;
    long opaque = 0;
    long partial = 0;
};

AlphaCounts alpha_counts(const std::string& path)
{
    AlphaCounts counts;
    unsigned char* rgba = nullptr;
    int width = 0;
    int height = 0;
    FileError error;
    if (!load_png_rgba(path.c_str(), &rgba, &width, &height, &error)) {
        ADD_FAILURE() << path << ": " << error.reason;
        return counts;
    }
    for (long i = 0; i < static_cast<long>(width) * height; i++) {
        const unsigned char a = rgba[4 * i + 3];
        (a == 0 ? counts.clear : a == 255 ? counts.opaque : counts.partial)++;
    }
    free(rgba);
    return counts;
}

// The data of the first chunk of that type in a PNG file, or "".
std::string png_chunk(const std::string& png, const char* type)
{
    for (size_t at = 8; at + 12 <= png.size();) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(png.data() + at);
        const uint32_t length = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
        if (png.compare(at + 4, 4, type) == 0) {
            return png.substr(at + 8, length);
        }
        at += 12 + length;
    }
    return "";
}

uint32_t big_endian(const std::string& bytes, size_t at)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Pixels that differ between two pictures of one size.
long differing_pixels(const Picture& a, const Picture& b)
{
    long count = 0;
    for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3) {
        count += a.rgb.compare(i, 3, b.rgb, i, 3) != 0 ? 1 : 0;
    }
    return count;
}

// At 1 sample a pixel the bytes are the default's, and a transparent
// picture's alpha is 0 or 255; at 4 and 16 its edges take partial alpha,
// and the painted area stays the same within a few per cent.
TEST_F(PrintTest, SamplesSmoothEdgesAndOneKeepsTheBytes)
{
    const std::vector<std::string> args = with(torus, {"--size", "200", "--transparent"});
    ASSERT_EQ(run_painter_render(with(args, {"-o", "default.png"}), inDir).status, 0);
    ASSERT_EQ(run_painter_render(with(args, {"--samples", "1", "-o", "one.png"}), inDir).status, 0);
    EXPECT_EQ(read_file(path("one.png")), read_file(path("default.png")));
    const AlphaCounts one = alpha_counts(path("one.png"));
    EXPECT_EQ(one.partial, 0);
    ASSERT_GT(one.opaque, 5000);
    for (const char* samples : {"2", "4", "8", "16"}) {
        SCOPED_TRACE(samples);
        const std::string name = std::string("s") + samples + ".png";
        const ProgramRun run = run_painter_render(with(args, {"--samples", samples, "-o", name}), inDir);
        ASSERT_EQ(run.status, 0) << run.err;
        const AlphaCounts smooth = alpha_counts(path(name));
        EXPECT_GT(smooth.partial, 300);
        EXPECT_NEAR(static_cast<double>(smooth.opaque + smooth.partial), static_cast<double>(one.opaque),
                    0.08 * one.opaque);
    }
}

// A4 at 300 dpi: a page of 2480 x 3508 pixels whose pHYs says 11811 pixels
// a metre both ways; the background around a square of 2244 pixels, 118
// from the left and 632 from the top, which holds the picture --size 2244
// paints, pixel for pixel.
TEST_F(PrintTest, APageOfA4At300DpiHoldsThePictureWithItsResolution)
{
    const std::vector<std::string> args = {"--scene", "Face", "--frames", "40", "--background", "#204060"};
    ASSERT_EQ(run_painter_render(with(args, {"--paper", "A4", "-o", "page.png"}), inDir).status, 0);
    ASSERT_EQ(run_painter_render(with(args, {"--size", "2244", "-o", "picture.png"}), inDir).status, 0);
    const std::string bytes = read_file(path("page.png"));
    const std::string phys = png_chunk(bytes, "pHYs");
    ASSERT_EQ(phys.size(), 9u);
    EXPECT_EQ(big_endian(phys, 0), 11811u);
    EXPECT_EQ(big_endian(phys, 4), 11811u);
    EXPECT_EQ(phys[8], 1);
    EXPECT_NE(png_recipe(path("page.png")).find("size=2244x2244"), std::string::npos);
    const Picture page = load_png_picture(path("page.png"));
    const Picture picture = load_png_picture(path("picture.png"));
    ASSERT_EQ(page.width, 2480);
    ASSERT_EQ(page.height, 3508);
    ASSERT_EQ(picture.width, 2244);
    long wrong = 0;
    long background = 0;
    for (int y = 0; y < page.height; y++) {
        for (int x = 0; x < page.width; x++) {
            const size_t at = (static_cast<size_t>(y) * page.width + x) * 3;
            const bool inside = x >= 118 && x < 118 + 2244 && y >= 632 && y < 632 + 2244;
            if (inside) {
                const size_t in = (static_cast<size_t>(y - 632) * 2244 + (x - 118)) * 3;
                wrong += page.rgb.compare(at, 3, picture.rgb, in, 3) != 0 ? 1 : 0;
            } else {
                background += page.rgb.compare(at, 3, "\x20\x40\x60", 3) != 0 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(background, 0);
}

// The value of a "Name: value" line of pdfinfo.
std::string info_line(const std::string& info, const std::string& name)
{
    std::istringstream lines(info);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, name.size() + 1, name + ":") == 0) {
            const size_t value = line.find_first_not_of(' ', name.size() + 1);
            return value == std::string::npos ? "" : line.substr(value);
        }
    }
    return "";
}

// The width, height and resolution pdfimages lists for a PDF's images.
std::vector<std::string> pdf_images(const std::string& path)
{
    const ProgramRun run = run_program({"/usr/bin/pdfimages", "-list", path});
    std::vector<std::string> images;
    std::istringstream lines(run.out);
    std::string line;
    for (int n = 0; std::getline(lines, line); n++) {
        if (n < 2) {
            continue;  // the headings
        }
        std::istringstream fields(line);
        std::vector<std::string> f;
        std::string word;
        while (fields >> word) {
            f.push_back(word);
        }
        if (f.size() >= 14) {
            images.push_back(f[3] + "x" + f[4] + " " + f[5] + " " + f[8] + " " + f[12] + "x" + f[13]);
        }
    }
    return images;
}

// A PDF of a paper is the paper's size in points with one image of the
// picture's pixels at the resolution asked for; without --paper the page is
// the picture at --dpi. Its picture is the PNG's.
TEST_F(PrintTest, PdfPagesHaveThePapersSizeAndThePictureAtItsResolution)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string pageSize;  // pdfinfo's "Page size"
        std::string image;     // pdfimages: WxH colour encoding xppixyppi
    };
    const Case cases[] = {
        {"A4 at 100 dpi", {"--paper", "A4", "--dpi", "100", "-o", "a4.pdf"}, "595.276 x 841.89 pts (A4)",
         "748x748 rgb image 100x100"},
        {"A5 landscape", {"--paper", "148x210mm", "--landscape", "--dpi", "60", "--margin", "5", "-o", "a5.pdf"},
         "595.276 x 419.528 pts", "325x325 rgb image 60x60"},
        {"the picture's own page", {"--size", "300x150", "--dpi", "150", "-o", "own.pdf"}, "144 x 72 pts",
         "300x150 rgb image 150x150"},
        {"transparent", {"--size", "120", "--transparent", "-o", "clear.pdf"}, "28.8 x 28.8 pts",
         "120x120 rgb image 300x300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = run_painter_render(with({"--frames", "40"}, c.args), inDir);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string file = path(c.args.back());
        const ProgramRun info = run_program({"/usr/bin/pdfinfo", file});
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_EQ(info_line(info.out, "Pages"), "1");
        EXPECT_EQ(info_line(info.out, "Page size"), c.pageSize);
        const std::vector<std::string> images = pdf_images(file);
        ASSERT_GE(images.size(), 1u);
        EXPECT_EQ(images[0], c.image);
    }
    // The embedded image is the picture's pixels.
    ASSERT_EQ(run_painter_render({"--frames", "40", "--size", "300x150", "-o", "own.png"}, inDir).status, 0);
    ASSERT_EQ(run_program({"/usr/bin/pdfimages", "-png", path("own.pdf"), path("image")}).status, 0);
    EXPECT_TRUE(same_picture(load_png_picture(path("image-000.png")), load_png_picture(path("own.png"))));
    EXPECT_EQ(pdf_images(path("clear.pdf")).size(), 2u) << "the image and its soft mask";
}

// A picture made in tiles against the same picture made whole: one tile of
// the whole size is the same bytes; in 16 tiles, a few edge pixels of the
// strokes differ where a vertex lands on the other side of a rounding
// (llvmpipe snaps positions to 1/256 pixel after the float transform a
// tile changes): measured 0.04 % of the pixels, 58 dB. No seam: the
// pixels along the tiles' borders differ no more than elsewhere.
TEST_F(PrintTest, TiledPicturesAreTheWholeOnes)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"opaque", {"--scene", "Face", "--style", "paint", "--brushes", "400", "--frames", "200"}},
        {"transparent", {"--scene", "Torus", "--surface-only", "--fit", "--transparent", "--frames", "200"}},
        {"supersampled", {"--scene", "Chicken", "--surface-only", "--fit", "--samples", "16", "--frames", "200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> args = with(c.args, {"--size", "512"});
        ASSERT_EQ(run_painter_render(with(args, {"-o", "whole.png"}), inDir).status, 0);
        ASSERT_EQ(run_painter_render(with(args, {"--tile", "512", "-o", "one.png"}), inDir).status, 0);
        const ProgramRun tiled = run_painter_render(with(args, {"--tile", "128", "-o", "tiled.png"}), inDir);
        ASSERT_EQ(tiled.status, 0) << tiled.err;
        EXPECT_EQ(read_file(path("one.png")), read_file(path("whole.png")));
        const Picture whole = load_png_picture(path("whole.png"));
        const Picture tiles = load_png_picture(path("tiled.png"));
        ASSERT_EQ(tiles.width, 512);
        EXPECT_GT(psnr(tiles, whole), 50.0);
        EXPECT_LT(differing_pixels(tiles, whole), 512 * 512 / 500);
        long atSeams = 0;
        for (int y = 0; y < 512; y++) {
            for (int x = 0; x < 512; x++) {
                const bool seam = x % 128 == 0 || x % 128 == 127 || y % 128 == 0 || y % 128 == 127;
                const size_t at = (static_cast<size_t>(y) * 512 + x) * 3;
                atSeams += seam && tiles.rgb.compare(at, 3, whole.rgb, at, 3) != 0 ? 1 : 0;
            }
        }
        EXPECT_LE(atSeams, 40) << "the borders are 3 % of the pixels";
    }
}

// Peak resident memory of a program run to its end, in bytes, and its
// exit status.
long peak_memory(const std::vector<std::string>& args, const std::string& dir, int& status)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) == 0) {
            exec_program(args);
        }
        _exit(127);
    }
    int wstatus = 0;
    struct rusage usage;
    if (pid < 0 || wait4(pid, &wstatus, 0, &usage) != pid) {
        status = -1;
        return -1;
    }
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return usage.ru_maxrss * 1024L;
}

// A 32768 x 32768 picture, beyond the driver's 16384, in tiles of 16384 x
// 4096 streamed row by row into the file: at most 1.5 GB at its peak
// (measured 1.26 GB). A cheap painting, written as PPM to /dev/null, so
// that the tiles and the rows, not the painting or the compression, take
// the time. AddressSanitizer's shadow of every allocation takes more.
TEST_F(PrintTest, AMuralOf32768PixelsPeaksUnderOneAndAHalfGigabytes)
{
    ASSERT_LT(driver_limit(), 32768);
    int status = -1;
    const long peak = peak_memory({PAINTER_RENDER_BINARY, "--brushes", "1", "--frames", "1", "--size", "32768",
                                   "-q", "--format", "ppm", "-o", "/dev/null"},
                                  dir, status);
    EXPECT_EQ(status, 0);
#if defined(__SANITIZE_ADDRESS__)
    const long limit = 3000L * 1000 * 1000;
#else
    const long limit = 1500L * 1000 * 1000;
#endif
    EXPECT_GT(peak, 0);
    EXPECT_LE(peak, limit) << peak / 1000000 << " MB";
    EXPECT_TRUE(dir_entries(dir).empty());
}

// SIGTERM while a tiled picture is written: the temporary file goes, what
// was at the name stays, the exit status is 143.
TEST_F(PrintTest, SigtermWhileTilesAreWrittenLeavesNoTemporary)
{
    ASSERT_TRUE(write_bytes(path("t.png"), "old"));
    const SignalledWrite run = signal_while_writing(
        {PAINTER_RENDER_BINARY, "--frames", "200", "--size", "1024", "--tile", "64", "-q", "-o", "t.png"}, dir,
        "t.png", SIGTERM);
    EXPECT_TRUE(run.midWrite);
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
    EXPECT_EQ(read_file(path("t.png")), "old");
    EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"t.png"});
}

struct BadCase {
    std::vector<std::string> args;
    std::string message;  // after "painter-render: "
};

// Every bad print or plot option: one line naming it, status 2, nothing
// written (a FIFO named like a PDF is left as it is, unread).
TEST_F(PrintTest, BadPrintOptionsAreRefusedWithOneLineAndNothingWritten)
{
    ASSERT_EQ(mkfifo(path("fifo.pdf").c_str(), 0600), 0);
    const std::string papers = "(A4, A3, A2, A1, A0, letter or WxHmm, sides 10 to 5000 mm)";
    const int limit = driver_limit();
    ASSERT_EQ(limit, 16384) << "the tile cases below are worked out for 16384";
    std::vector<BadCase> cases = {
        {{"--paper", "B5"}, "--paper: unknown paper \"B5\" " + papers},
        {{"--paper", "210x297"}, "--paper: unknown paper \"210x297\" " + papers},
        {{"--paper", "A4\x1b"}, "--paper: unknown paper \"A4\\x1b\" " + papers},
        {{"--paper", "A0", "--dpi", "2000"},
         "--dpi: 841 x 1189 mm at 2000 dpi is 66220 x 93622 pixels, beyond 65536 a side"},
        {{"--paper", "A4", "--landscape", "--margin", "105"},
         "--margin: 105 mm on each side leaves no room on 297 x 210 mm"},
        {{"--dpi", "5000"}, "--dpi: \"5000\" is not a number from 10 to 4800"},
        {{"--dpi", "9"}, "--dpi: \"9\" is not a number from 10 to 4800"},
        {{"--dpi", "3e2"}, "--dpi: \"3e2\" is not a number from 10 to 4800"},
        {{"--margin", "5"}, "--margin: needs --paper"},
        {{"--landscape"}, "--landscape: needs --paper"},
        {{"--paper", "A4", "--margin", "-1"}, "--margin: \"-1\" is not a number of millimetres from 0 to 1000"},
        {{"--paper", "A4", "--size", "100"}, "--paper: cannot be combined with --size: the page sizes the picture"},
        {{"--paper", "A4", "--video", "v.mp4"}, "--video: cannot be combined with --paper"},
        {{"--tile", "64", "--every", "10"}, "--every: cannot be combined with --tile"},
        {{"-o", "x.pdf", "--video", "v.mp4"}, "--video: cannot be combined with a PDF"},
        {{"--dpi", "300", "--video", "v.mp4"}, "--video: cannot be combined with --dpi"},
        {{"--dpi", "300", "-o", "x.ppm"}, "--dpi: a PPM file holds no resolution (--paper prints a page)"},
        {{"--size", "65537"}, "--size: \"65537\" is not N or WxH with sides from 1 to 65536"},
        {{"--size", "20000", "-o", "x.pdf"},
         "--output: a PDF's picture is at most 16384 x 16384 pixels, not 20000x20000"},
        {{"-o", "fifo.pdf"}, "--output: \"fifo.pdf\" is a device or FIFO; a PDF is written only to a file"},
        {{"--format", "pdf", "-o", "-"}, "--format: \"pdf\" is not png or ppm"},
        {{"-o", "x.jpg"}, "--output: \"x.jpg\" does not end in .png, .ppm or .pdf"},
        {{"--samples", "3"}, "--samples: \"3\" is not 1, 2, 4, 8 or 16"},
        {{"--samples", "32"}, "--samples: \"32\" is not 1, 2, 4, 8 or 16"},
        {{"--samples", "0"}, "--samples: \"0\" is not 1, 2, 4, 8 or 16"},
        {{"--tile", "8"}, "--tile: \"8\" is not a whole number from 16 to 65536"},
        {{"--tile", "20000"}, "--tile: 20000 is beyond this driver's largest tile, 16384"},
        {{"--tile", "10000", "--samples", "16"}, "--tile: 10000 is beyond this driver's largest tile, 8192"},
        {{"--size", "20000", "--video", "v.mp4"},
         "--video: cannot be combined with a picture painted in 10 tiles of 16384x4096"},
        {{"--samples", "16", "--every", "10"},
         "--every: cannot be combined with --samples 16, beyond this driver's 4: the picture is painted larger "
         "and reduced"},
        {{"--plot", "p.png"}, "--plot: \"p.png\" does not end in .svg"},
        {{"--plot", "-"}, "--plot: \"-\" does not end in .svg"},
        {{"--plot", ".svg"}, "--plot: \".svg\" does not end in .svg"},
        {{"--pens", "3"}, "--pens: needs --plot"},
        {{"--min-length", "3"}, "--min-length: needs --plot"},
        {{"--plot", "p.svg", "--pens", "17"}, "--pens: \"17\" is not a whole number from 1 to 16"},
        {{"--plot", "p.svg", "--pens", "0"}, "--pens: \"0\" is not a whole number from 1 to 16"},
        {{"--plot", "p.svg", "--min-length", "x"},
         "--min-length: \"x\" is not a number of millimetres from 0 to 1000"},
    };
    ASSERT_TRUE(write_bytes(path("big.recipe"), "painter-recipe 1 size=70000x100 brushes=1 seed=1\nresume\npause\n"));
    const ProgramRun big = run_painter_render({"--recipe", "big.recipe"}, inDir);
    EXPECT_EQ(big.status, 2);
    EXPECT_EQ(big.err, "painter-render: --recipe: its picture of 70000x100 is beyond the largest, 65536x65536; "
                       "give --size\n");
    ASSERT_EQ(unlink(path("big.recipe").c_str()), 0);
    const ProgramRun autoFrames = run_painter_render({"--tile", "64", "--frames", "auto"}, inDir);
    EXPECT_EQ(autoFrames.status, 2);
    EXPECT_EQ(autoFrames.err,
              "painter-render: --frames auto: cannot be combined with a picture painted in 169 tiles of 64x64\n");
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.message);
        const ProgramRun run = run_painter_render(with(c.args, {"--frames", "1"}), inDir);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "painter-render: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"fifo.pdf"});
    }
}

}  // namespace
