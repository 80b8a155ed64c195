// Writing "normalized.ppm": format, atomic replacement and failures.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "painter/session/canvas.h"
#include "painter/render/view.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace {

const long defaultFileBytes = 1920015;
const char defaultHeader[] = "P6 800 800\n255\n";

// Each test runs in a fresh temporary directory, which is the current one.
class CanvasFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewParams = defaultViewParams;
        ASSERT_TRUE(enter_temp_dir("canvas_file_test", work));
        dir = work.dir;
        ASSERT_TRUE(init_canvas());
        fill_canvas();
    }
    void TearDown() override { ASSERT_TRUE(leave_temp_dir(work)); }
    TempWorkDir work;
    std::string dir;
};

TEST(ColourToByte, TruncatesThenClamps)
{
    struct Case {
        float x;
        int expected;
    };
    const Case cases[] = {
        {0.5f, 127}, {0.4f, 102}, {0.3f, 76}, {0.0f, 0},    {1.0f, 255},
        {-0.5f, 0},  {2.0f, 255}, {0.999f, 254}, {-0.001f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colour_to_byte(c.x), c.expected) << c.x;
    }
}

TEST_F(CanvasFileTest, StartUpCanvasIsTheBackgroundInEveryPixel)
{
    ASSERT_TRUE(save_canvas());
    std::string data = read_file(imageFileName);
    ASSERT_EQ(static_cast<long>(data.size()), defaultFileBytes);
    ASSERT_EQ(data.compare(0, strlen(defaultHeader), defaultHeader), 0);
    for (size_t i = strlen(defaultHeader); i < data.size(); i += 3) {
        ASSERT_EQ(static_cast<unsigned char>(data[i]), 127) << i;
        ASSERT_EQ(static_cast<unsigned char>(data[i + 1]), 102) << i;
        ASSERT_EQ(static_cast<unsigned char>(data[i + 2]), 76) << i;
    }
    EXPECT_EQ(dir_listing("."), "normalized.ppm ");
    struct stat st;
    ASSERT_EQ(stat(imageFileName, &st), 0);
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// The file holds the top row first; canvas rows are bottom-up.
TEST_F(CanvasFileTest, TopRowComesFirstAndRowsAreBackToBack)
{
    const int rowBytes = 800 * 3;
    const size_t header = strlen(defaultHeader);
    unsigned char* topLeft = canvas + 799 * rowBytes;
    topLeft[0] = 1;
    topLeft[1] = 2;
    topLeft[2] = 3;
    unsigned char* bottomRight = canvas + 799 * 3;
    bottomRight[0] = 9;
    canvas[798 * rowBytes + 5] = 77;  // second row from the top, pixel 1, blue
    ASSERT_TRUE(save_canvas());
    std::string data = read_file(imageFileName);
    ASSERT_EQ(static_cast<long>(data.size()), defaultFileBytes);
    EXPECT_EQ(data[header], 1);
    EXPECT_EQ(data[header + 1], 2);
    EXPECT_EQ(data[header + 2], 3);
    EXPECT_EQ(data[header + rowBytes + 5], 77);
    EXPECT_EQ(data[data.size() - 3], 9);
}

TEST_F(CanvasFileTest, SavingTwiceOverwrites)
{
    ASSERT_TRUE(save_canvas());
    canvas[0] = 200;
    ASSERT_TRUE(save_canvas());
    std::string data = read_file(imageFileName);
    ASSERT_EQ(static_cast<long>(data.size()), defaultFileBytes);
    EXPECT_EQ(static_cast<unsigned char>(data[strlen(defaultHeader) + 799 * 800 * 3]), 200);
    EXPECT_EQ(dir_listing("."), "normalized.ppm ");
}

TEST_F(CanvasFileTest, SymbolicLinkIsReplacedNotWrittenThrough)
{
    std::string target = dir + "/target.txt";
    ASSERT_TRUE(write_bytes(target, "keep me"));
    ASSERT_EQ(symlink(target.c_str(), imageFileName), 0);
    ASSERT_TRUE(save_canvas());
    struct stat st;
    ASSERT_EQ(lstat(imageFileName, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, defaultFileBytes);
    EXPECT_EQ(read_file(target), "keep me");
}

// Runs save_canvas in a child process prepared by setup, and reports the
// child's result: 1 saved, 0 failed, -1 the child died.
template <typename Setup>
int save_in_child(Setup setup, std::string* errorText)
{
    const ProgramRun run = run_in_child([&] {
        setup();
        return save_canvas() ? 1 : 0;
    });
    *errorText = run.err;
    return run.status;
}

TEST_F(CanvasFileTest, UnwritableDirectoryKeepsTheOldFileAndSaysWhy)
{
    ASSERT_TRUE(write_bytes(imageFileName, "old picture"));
    ASSERT_EQ(chmod(imageFileName, 0644), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    std::string err;
    int result = save_in_child(drop_root, &err);
    chmod(dir.c_str(), 0700);
    EXPECT_EQ(result, 0);
    EXPECT_NE(err.find("normalized.ppm"), std::string::npos) << err;
    EXPECT_NE(err.find(strerror(EACCES)), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(read_file(imageFileName), "old picture");
    EXPECT_EQ(dir_listing("."), "normalized.ppm ");
}

TEST_F(CanvasFileTest, WriteFailingPartWayKeepsTheOldFileAndLeavesNoTemporary)
{
    ASSERT_TRUE(write_bytes(imageFileName, "old picture"));
    std::string err;
    int result = save_in_child(
        [] {
            struct rlimit limit = {100000, 100000};
            setrlimit(RLIMIT_FSIZE, &limit);
        },
        &err);
    EXPECT_EQ(result, 0);
    EXPECT_NE(err.find("normalized.ppm"), std::string::npos) << err;
    EXPECT_NE(err.find(strerror(EFBIG)), std::string::npos) << err;
    EXPECT_EQ(read_file(imageFileName), "old picture");
    EXPECT_EQ(dir_listing("."), "normalized.ppm ");
}

TEST_F(CanvasFileTest, DirectoryInTheWayIsAFailureNotACrash)
{
    ASSERT_EQ(mkdir(imageFileName, 0755), 0);
    std::string err;
    EXPECT_EQ(save_in_child([] {}, &err), 0);
    EXPECT_NE(err.find("normalized.ppm"), std::string::npos) << err;
    EXPECT_EQ(dir_listing("."), "normalized.ppm ");
}

}  // namespace
