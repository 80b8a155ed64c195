// Writing "normalized.ppm": format, atomic replacement and failures.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "painter/session/canvas.h"
#include "painter/session/commands.h"
#include "painter/session/recipe.h"
#include "painter/session/save_image.h"
#include "painter/shading/view.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace {

// Checks what saving leaves on disk: the exact bytes, the file's kind and mode, and the state of
// the directory after a failure. The fixture gives each of its tests an empty working directory
// and a canvas filled with the background, and the tests then read the results back by relative
// name. Cases that need a resource limit or fewer rights run the save in a child process, so that
// these never touch the test process. Failure cases put old content in place first and compare it
// afterwards.
const long defaultFileBytes = 1920015;
// These are 15 bytes; 800 * 800 pixels of 3 bytes add 1920000, which gives the 1920015 above.
const char defaultHeader[] = "P6 800 800\n255\n";

// Each test runs in a fresh temporary directory, which is the current one.
class CanvasFileTest : public ::testing::Test {
protected:
    // The directory is entered before anything is saved, because the tests save and read under
    // relative names.
    void SetUp() override
    {
        ASSERT_TRUE(enter_temp_dir("canvas_file_test", work));
        dir = work.dir;
        ASSERT_TRUE(init_canvas(canvas, view.canvasWidth, view.canvasHeight));
        fill_canvas(canvas, view.background);
    }
    void TearDown() override
    {
        free_canvas(canvas);
        ASSERT_TRUE(leave_temp_dir(work));
    }
    TempWorkDir work;
    std::string dir;
    const ViewParams view = defaultViewParams;
    Canvas canvas = {nullptr, 0, 0, 0, bottomRowFirst};
};

// Scales by 255 and drops the fraction: 0.5 gives 127.5 and so 127, and 0.999 gives 254.745 and so
// 254. Rounding to nearest would fail both. Values outside 0..1 end at 0 or 255.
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
    ASSERT_TRUE(save_canvas(canvas));
    std::string data = read_file(imageFileName);
    ASSERT_EQ(static_cast<long>(data.size()), defaultFileBytes);
    ASSERT_EQ(data.compare(0, strlen(defaultHeader), defaultHeader), 0);
    // Steps through whole pixels after the header. The expected 127, 102, 76 are what the test
    // above gives for 0.5, 0.4 and 0.3.
    for (size_t i = strlen(defaultHeader); i < data.size(); i += 3) {
        ASSERT_EQ(static_cast<unsigned char>(data[i]), 127) << i;
        ASSERT_EQ(static_cast<unsigned char>(data[i + 1]), 102) << i;
        ASSERT_EQ(static_cast<unsigned char>(data[i + 2]), 76) << i;
    }
    // The listing puts a space after each name, so this also shows that no temporary file remains.
    EXPECT_EQ(dir_listing("."), "normalized.ppm ");
    struct stat st;
    ASSERT_EQ(stat(imageFileName, &st), 0);
    // umask can only be read by setting it, so the old value is put back at once. With a mask of
    // 022 the expected mode is 0644.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// The file holds the top row first; canvas rows are bottom-up.
TEST_F(CanvasFileTest, TopRowComesFirstAndRowsAreBackToBack)
{
    const int rowBytes = 800 * 3;
    const size_t header = strlen(defaultHeader);
    // Row 799 is the top one in memory, so its first pixel is at 799 * 2400 = 1917600 in the
    // canvas but directly after the header in the file.
    unsigned char* topLeft = canvas.pixels + 799 * rowBytes;
    topLeft[0] = 1;
    topLeft[1] = 2;
    topLeft[2] = 3;
    // The last pixel of row 0, at offset 2397 in memory; in the file it takes the final three
    // bytes.
    unsigned char* bottomRight = canvas.pixels + 799 * 3;
    bottomRight[0] = 9;
    canvas.pixels[798 * rowBytes + 5] = 77;  // second row from the top, pixel 1, blue
    ASSERT_TRUE(save_canvas(canvas));
    std::string data = read_file(imageFileName);
    ASSERT_EQ(static_cast<long>(data.size()), defaultFileBytes);
    EXPECT_EQ(data[header], 1);
    EXPECT_EQ(data[header + 1], 2);
    EXPECT_EQ(data[header + 2], 3);
    // The second file row starts 2400 bytes after the header, and blue of pixel 1 is 3 + 2 = 5
    // bytes further on.
    EXPECT_EQ(data[header + rowBytes + 5], 77);
    EXPECT_EQ(data[data.size() - 3], 9);
}

TEST_F(CanvasFileTest, SavingTwiceOverwrites)
{
    ASSERT_TRUE(save_canvas(canvas));
    canvas.pixels[0] = 200;
    ASSERT_TRUE(save_canvas(canvas));
    std::string data = read_file(imageFileName);
    ASSERT_EQ(static_cast<long>(data.size()), defaultFileBytes);
    // Canvas byte 0 is the bottom-left pixel, which starts the last file row. The cast is needed
    // because 200 would be negative where char is signed.
    EXPECT_EQ(static_cast<unsigned char>(data[strlen(defaultHeader) + 799 * 800 * 3]), 200);
    EXPECT_EQ(dir_listing("."), "normalized.ppm ");
}

TEST_F(CanvasFileTest, SymbolicLinkIsReplacedNotWrittenThrough)
{
    std::string target = dir + "/target.txt";
    ASSERT_TRUE(write_bytes(target, "keep me"));
    ASSERT_EQ(symlink(target.c_str(), imageFileName), 0);
    ASSERT_TRUE(save_canvas(canvas));
    struct stat st;
    // lstat looks at the name itself; stat would follow a link and could not tell whether it had
    // been replaced.
    ASSERT_EQ(lstat(imageFileName, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, defaultFileBytes);
    EXPECT_EQ(read_file(target), "keep me");
}

// Runs save_canvas in a child process prepared by setup, and reports the
// child's result: 1 saved, 0 failed, -1 the child died.
template <typename Setup>
int save_in_child(const Canvas& canvas, Setup setup, std::string* errorText)
{
    const ProgramRun run = run_in_child([&] {
        setup();
        return save_canvas(canvas) ? 1 : 0;
    });
    *errorText = run.err;
    return run.status;
}

TEST_F(CanvasFileTest, AFifoOrDeviceAtTheNameIsWrittenInPlaceNotReplaced)
{
    ASSERT_TRUE(save_canvas(canvas));
    const std::string picture = read_file(imageFileName);
    ASSERT_EQ(unlink(imageFileName), 0);
    {
        HeldFifo fifo;
        ASSERT_TRUE(hold_fifo(imageFileName, fifo));
        ASSERT_TRUE(save_canvas(canvas));
        // Compared inside EXPECT_TRUE so that a mismatch does not print nearly two megabytes
        // twice.
        EXPECT_TRUE(drain_fifo(fifo) == picture) << "the FIFO got other bytes";
        EXPECT_EQ(file_kind(imageFileName), "fifo");
        EXPECT_EQ(dir_listing(dir), std::string(imageFileName) + " ");
    }
    ASSERT_EQ(unlink(imageFileName), 0);
    // Without the right to make devices the test is reported as skipped, but only after the FIFO
    // half has run.
    if (mknod(imageFileName, S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "mknod of a null device failed (" << strerror(errno)
                     << "): making a device needs root; the device case is not run";
    }
    ASSERT_TRUE(save_canvas(canvas));
    EXPECT_EQ(file_kind(imageFileName), "char");
    EXPECT_EQ(dir_listing(dir), std::string(imageFileName) + " ");
}

TEST_F(CanvasFileTest, UnwritableDirectoryKeepsTheOldFileAndSaysWhy)
{
    ASSERT_TRUE(write_bytes(imageFileName, "old picture"));
    ASSERT_EQ(chmod(imageFileName, 0644), 0);
    // Mode 0555 does not stop root from creating files, which is why the child is given drop_root
    // as its setup.
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    std::string err;
    int result = save_in_child(canvas, drop_root, &err);
    // Restored before any check, so that the directory can be emptied again even when a check
    // fails.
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
    int result = save_in_child(canvas, 
        [] {
            // 100000 bytes is well below the picture's 1920015, so the save starts and then fails.
            // Crossing this limit raises SIGXFSZ, which by default ends the process, so the
            // expected 0 instead of -1 also requires the child to survive it.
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

// Save Image's pair in a child: the canvas and a small recipe.
int save_pair_in_child(const Canvas& canvas, void (*setup)(), std::string* errorText)
{
    const ProgramRun run = run_in_child([&] {
        setup();
        std::unique_ptr<Recipe> recipe(new Recipe);
        // These four numbers appear in the recipe's first line as size=800x800 brushes=100 seed=1.
        recipe->header = RecipeHeader{800, 800, 100, 1};
        recipe->eventCount = 1;
        recipe->events[0] = menu_event(cleanCommand);
        return save_canvas_and_recipe(canvas, recipe.get()) ? 1 : 0;
    });
    *errorText = run.err;
    return run.status;
}

// The picture and its recipe are saved together or not at all: whichever
// fails, the old pair stays as it was, no temporary is left, and one line
// says which file failed and why.
TEST_F(CanvasFileTest, SaveImageWritesThePairOrNeither)
{
    std::string err;
    ASSERT_EQ(save_pair_in_child(canvas, [] {}, &err), 1) << err;
    EXPECT_EQ(file_size(imageFileName), defaultFileBytes);
    EXPECT_EQ(read_file(recipeFileName),
              "painter-recipe 1 size=800x800 brushes=100 seed=1\nmenu Clean\n");

    // prepare runs in the test process and changes the directory; setup runs in the child and
    // changes only that process. A null reason means that just the file's name is checked.
    struct Failure {
        const char* name;
        void (*prepare)();
        void (*setup)();
        const char* file;     // named in the message
        const char* reason;
    };
    const Failure failures[] = {
        {"picture beyond the file size limit", [] {},
         [] {
             struct rlimit limit = {100000, 100000};
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         "normalized.ppm", strerror(EFBIG)},
        {"a directory at the recipe's name", [] { mkdir(recipeFileName, 0755); }, [] {},
         "normalized.recipe", nullptr},
        {"a read-only directory", [] { chmod(".", 0555); }, drop_root, "normalized.ppm",
         strerror(EACCES)},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(write_bytes(imageFileName, "old picture"));
        ASSERT_TRUE(write_bytes(recipeFileName, "old recipe"));
        chmod(imageFileName, 0644);
        chmod(recipeFileName, 0644);
        const bool directory = std::string(f.file) == recipeFileName;
        if (directory) {
            // The old recipe has to go first, since mkdir fails on a name that is taken.
            ASSERT_EQ(unlink(recipeFileName), 0);
        }
        f.prepare();
        // Taken after prepare, so that a directory placed at the recipe's name counts as part of
        // the expected state.
        const std::string before = dir_listing(".");
        EXPECT_EQ(save_pair_in_child(canvas, f.setup, &err), 0);
        // Gives write permission back after the read-only case, for the clean-up that follows.
        chmod(".", 0700);
        const std::string start = std::string("painter: cannot save ") + f.file + ": ";
        EXPECT_EQ(err.compare(0, start.size(), start), 0) << err;
        if (f.reason != nullptr) {
            EXPECT_NE(err.find(f.reason), std::string::npos) << err;
        }
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(read_file(imageFileName), "old picture");
        EXPECT_EQ(dir_listing("."), before) << "a temporary is left";
        if (directory) {
            // Frees the name, so that a later round can write its old recipe there as a file.
            rmdir(recipeFileName);
        } else {
            EXPECT_EQ(read_file(recipeFileName), "old recipe");
        }
    }
}

// The obstacle is already on disk, so the child needs no setup. A result of 0 means the save
// reported failure; a child that died would give -1.
TEST_F(CanvasFileTest, DirectoryInTheWayIsAFailureNotACrash)
{
    ASSERT_EQ(mkdir(imageFileName, 0755), 0);
    std::string err;
    EXPECT_EQ(save_in_child(canvas, [] {}, &err), 0);
    EXPECT_NE(err.find("normalized.ppm"), std::string::npos) << err;
    EXPECT_EQ(dir_listing("."), "normalized.ppm ");
}

}  // namespace
