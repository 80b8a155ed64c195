// Papers and pages: the named sizes and WxHmm, the square picture inside
// the margins, landscape, the limits and their messages.
#include <gtest/gtest.h>

#include <string>

#include "common/paper.h"

namespace {

// One table row: the first four fields after the name go into parse_paper and lay_out_page, with
// the margin in millimetres, and the rest are the pixels expected back. One side is enough for the
// picture because it is square.
struct LayoutCase {
    const char* name;
    const char* paper;
    bool landscape;
    double dpi;
    double margin;
    int pageWidth;
    int pageHeight;
    // The shorter page side less both margins, turned into pixels and rounded down, while the
    // page's own sides round to the nearest. A3 at 150 dpi shows both: 297 mm is 1753.9 pixels and
    // gives 1754, but the 277 mm inside the margins is 1635.8 and gives 1635.
    int side;
    // Half of what the picture leaves free, rounded down, so an odd pixel falls to the right or
    // the bottom. On A3 at 150 dpi, 1754 - 1635 = 119 gives 59 on the left and 60 on the right.
    int x;
    int y;
};

class LayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, PageAndPictureInPixels)
{
    const LayoutCase& c = GetParam();
    Paper paper;
    char message[256] = "";
    // Asserted, not expected: the layout below needs a filled paper, and the message tells why a
    // table row failed to parse.
    ASSERT_TRUE(parse_paper(c.paper, &paper, message, sizeof message)) << message;
    PageLayout layout;
    ASSERT_TRUE(lay_out_page(paper, c.landscape, c.dpi, c.margin, &layout, message, sizeof message)) << message;
    EXPECT_EQ(layout.pageWidth, c.pageWidth);
    EXPECT_EQ(layout.pageHeight, c.pageHeight);
    EXPECT_EQ(layout.pictureWidth, c.side);
    EXPECT_EQ(layout.pictureHeight, c.side);
    EXPECT_EQ(layout.pictureX, c.x);
    EXPECT_EQ(layout.pictureY, c.y);
    EXPECT_DOUBLE_EQ(layout.dpi, c.dpi);
}

// A4 at 300 dpi: 210 mm is 2480.3 pixels, 297 mm 3507.9; inside 10 mm
// margins 190 mm is 2244.1 pixels, so the square is 2244, 118 pixels from
// the left and 632 from the top.
const LayoutCase layoutCases[] = {
    {"A4At300", "A4", false, 300, 10, 2480, 3508, 2244, 118, 632},
    {"A4Landscape", "a4", true, 300, 10, 3508, 2480, 2244, 632, 118},
    {"A4NoMargin", "A4", false, 300, 0, 2480, 3508, 2480, 0, 514},
    {"A3At150", "A3", false, 150, 10, 1754, 2480, 1635, 59, 422},
    {"A2", "A2", false, 300, 10, 4961, 7016, 4724, 118, 1146},
    {"A1", "A1", false, 100, 20, 2339, 3311, 2181, 79, 565},
    {"A0At72", "A0", false, 72, 10, 2384, 3370, 2327, 28, 521},
    {"Letter", "Letter", false, 300, 10, 2550, 3300, 2313, 118, 493},
    {"CustomMm", "100x50mm", false, 254, 5, 1000, 500, 400, 300, 50},
    {"CustomDecimals", "120.5X80.25MM", false, 100, 0, 474, 316, 315, 79, 0},
    {"OddPixelGoesRight", "11x10mm", false, 254, 0, 110, 100, 100, 5, 0},
};

// The case name becomes part of the test's name, so googletest needs it unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Paper, LayoutTest, testing::ValuesIn(layoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(Paper, UnknownPapersAreRefusedWithTheList)
{
    // Every refusal ends with this text and is compared whole, so a new paper name or a changed
    // limit in the message has to be changed here too.
    const std::string list = "(A4, A3, A2, A1, A0, letter or WxHmm, sides 10 to 5000 mm)";
    struct Case {
        const char* text;
        // Kept apart from the text because the message shows control characters escaped: the
        // newline after A4 comes back as a backslash and an n.
        std::string shown;
    };
    // Near misses: a missing unit or side, 9 and 5001 mm just outside 10 to 5000, a sign, an
    // exponent, and extra characters at the end.
    const Case cases[] = {
        {"B5", "B5"}, {"", ""}, {"A4 ", "A4 "}, {"210x297", "210x297"}, {"x297mm", "x297mm"},
        {"210xmm", "210xmm"}, {"9x297mm", "9x297mm"}, {"210x5001mm", "210x5001mm"},
        {"-210x297mm", "-210x297mm"}, {"1e3x297mm", "1e3x297mm"}, {"210x297mmm", "210x297mmm"},
        {"A4\n", "A4\\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Paper paper;
        // Emptied for each case, so that the text compared below comes from this call and not from
        // the one before.
        char message[256] = "";
        EXPECT_FALSE(parse_paper(c.text, &paper, message, sizeof message));
        EXPECT_EQ(std::string(message), "--paper: unknown paper \"" + c.shown + "\" " + list);
    }
    Paper paper;
    char message[256] = "";
    EXPECT_TRUE(parse_paper("10x5000mm", &paper, message, sizeof message)) << "the limits themselves";
}

TEST(Paper, PagesBeyondTheLimitsAreRefused)
{
    Paper paper;
    char message[256] = "";
    ASSERT_TRUE(parse_paper("A4", &paper, message, sizeof message));
    PageLayout layout;
    // 210 / 25.4 * 9000 is 74409.4 and 297 / 25.4 * 9000 is 105236.2; the message gives them as
    // whole pixels.
    EXPECT_FALSE(lay_out_page(paper, false, 9000, 10, &layout, message, sizeof message));
    EXPECT_STREQ(message, "--dpi: 210 x 297 mm at 9000 dpi is 74409 x 105236 pixels, beyond 65536 a side");
    // Two margins of 105 mm use up the whole 210 mm width. A width of exactly zero is refused even
    // though 87 mm of height would remain.
    EXPECT_FALSE(lay_out_page(paper, false, 300, 105, &layout, message, sizeof message));
    EXPECT_STREQ(message, "--margin: 105 mm on each side leaves no room on 210 x 297 mm");
    // A0 at 1400 dpi is 46358 x 65535 pixels: at the limit.
    ASSERT_TRUE(parse_paper("A0", &paper, message, sizeof message));
    // The height decides here: 1189 / 25.4 * 1400 is 65535.4, which rounds to 65535 and still fits
    // within 65536.
    ASSERT_TRUE(lay_out_page(paper, false, 1400, 10, &layout, message, sizeof message)) << message;
    EXPECT_EQ(layout.pageHeight, 65535);
}

TEST(Paper, DecimalsAreDigitsAndOnePointInRange)
{
    double value = 0;
    EXPECT_TRUE(parse_decimal("300", 10, 4800, &value));
    EXPECT_DOUBLE_EQ(value, 300);
    EXPECT_TRUE(parse_decimal("72.5", 10, 4800, &value));
    EXPECT_DOUBLE_EQ(value, 72.5);
    // Both ends of the range belong to it; 9.99 and 4800.5 below lie just outside.
    EXPECT_TRUE(parse_decimal("4800", 10, 4800, &value));
    EXPECT_TRUE(parse_decimal("10", 10, 4800, &value));
    // Several of these, such as 1e3, +300, a leading space, nan and inf, are forms strtod would
    // take. 1e3 would even be in range as 1000, so it is the form that is refused and not the
    // value.
    for (const char* bad : {"", "9.99", "4800.5", "1e3", "-300", "+300", "300dpi", " 300", "1.2.3", "nan", "inf"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_decimal(bad, 10, 4800, &value));
    }
}

TEST(Paper, APicturesOwnPageIsThePictureAtTheResolution)
{
    // The page is worked back from the pixels: 600 / 300 * 25.4 is 50.8 mm and 300 / 300 * 25.4 is
    // 25.4 mm. The picture fills it, hence the zero offsets.
    const PageLayout page = picture_page(600, 300, 300);
    EXPECT_DOUBLE_EQ(page.paper.widthMm, 50.8);
    EXPECT_DOUBLE_EQ(page.paper.heightMm, 25.4);
    EXPECT_EQ(page.pageWidth, 600);
    EXPECT_EQ(page.pictureWidth, 600);
    EXPECT_EQ(page.pictureHeight, 300);
    EXPECT_EQ(page.pictureX, 0);
    EXPECT_EQ(page.pictureY, 0);
}

}  // namespace
