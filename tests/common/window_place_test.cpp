// Where a window shows its picture: whole and centred, scaled down to fit a
// smaller window by the tighter of its two ratios, never scaled up.
#include <gtest/gtest.h>

#include "common/window_place.h"
#include "tests/support/case_name.h"

namespace {

struct FitCase {
    const char* name;
    int windowWidth, windowHeight;   // for an 800 x 800 picture
    int x, y, width, height;         // the place expected
};

const FitCase fitCases[] = {
    {"SameSize", 800, 800, 0, 0, 800, 800},
    {"LargerBothWays", 1000, 900, 100, 50, 800, 800},
    {"OddSpareLeavesTheExtraPixelRightAndBelow", 801, 803, 0, 1, 800, 800},
    {"LowerAndWider", 1000, 600, 200, 0, 600, 600},
    {"NarrowerAndTaller", 400, 1000, 0, 300, 400, 400},
    {"SmallerBothWays", 500, 300, 100, 0, 300, 300},
    {"NarrowerOnly", 700, 800, 0, 50, 700, 700},
    {"OddNarrowWindow", 333, 900, 0, 283, 333, 333},
    {"NoWindowLeftStillOnePixel", 0, 0, 0, 0, 1, 1},
};

class FitPictureTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitPictureTest, PlacesThePictureWholeAndCentred)
{
    const FitCase& c = GetParam();
    const PicturePlace place = fit_picture(800, 800, c.windowWidth, c.windowHeight);
    EXPECT_EQ(place.x, c.x);
    EXPECT_EQ(place.y, c.y);
    EXPECT_EQ(place.width, c.width);
    EXPECT_EQ(place.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Windows, FitPictureTest, ::testing::ValuesIn(fitCases),
                         case_name<FitCase>);

// A picture that is not square keeps its proportions, its other side
// rounded to the nearest pixel.
TEST(FitPicture, KeepsAWidePicturesProportions)
{
    const PicturePlace place = fit_picture(1920, 1080, 960, 1000);
    EXPECT_EQ(place.width, 960);
    EXPECT_EQ(place.height, 540);
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 230);
    const PicturePlace rounded = fit_picture(1000, 701, 500, 500);  // 350.5 rows
    EXPECT_EQ(rounded.width, 500);
    EXPECT_EQ(rounded.height, 351);
}

}  // namespace
