// Each front end that takes a scene file by name opens it once: the file is
// read once, checked and painted from what was read, never opened again to
// paint it. inotify counts the opens of the file (IN_OPEN), whoever opens
// it, while painter-render paints it (one painting, and the two of a
// transparent picture), painter shows its window on it, and painter refuses
// a bad one. The page is given a scene's text, never a file.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/painter_render.h"
#include "tests/support/painter_window.h"
#include "tests/support/run_program.h"

#ifndef PAINTER_BINARY
#error "PAINTER_BINARY must name the painter executable"
#endif

namespace {

const char ballScene[] = "painter-scene 1\nsphere centre 0 0 0 radius 0.5\n"
                         "subtract cylinder from 0 -1 0 to 0 1 0 radius 0.2\n";
const char badScene[] = "painter-scene 1\nsphere centre 0 0 0 radius 0.5\nunion cube\n";

// Counts the opens of one file from the moment it is made. The closes are
// watched too: inotify folds an event into the one before it when the two
// are the same and the first is not read yet, and an open comes after a
// close.
class OpenCount {
public:
    explicit OpenCount(const std::string& path)
        : watch_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ok_ = watch_ >= 0 && inotify_add_watch(watch_, path.c_str(), IN_OPEN | IN_CLOSE) >= 0;
    }

    ~OpenCount()
    {
        if (watch_ >= 0) {
            close(watch_);
        }
    }

    bool ok() const { return ok_; }

    // The opens reported so far.
    int opens()
    {
        alignas(inotify_event) char events[4096];
        ssize_t got = 0;
        while ((got = read(watch_, events, sizeof events)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(events + at);
                count_ += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count_;
    }

private:
    int watch_;
    bool ok_ = false;
    int count_ = 0;
};

class SceneFileOpensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(prepare_window_program(painter, "scene_file_opens"), "");
        ASSERT_TRUE(write_bytes(painter.dir + "/ball.scene", ballScene));
        ASSERT_TRUE(write_bytes(painter.dir + "/bad.scene", badScene));
        setting.workDir = painter.dir;
    }

    void TearDown() override { close_window_program(painter); }

    WindowProgram painter;
    RunSetting setting;
};

TEST_F(SceneFileOpensTest, PainterRenderOpensItOncePerRun)
{
    const std::vector<std::vector<std::string>> runs = {
        {"--scene-file", "ball.scene", "--size", "64", "--frames", "20", "-q", "-o", "one.png"},
        {"--scene-file", "ball.scene", "--size", "64", "--frames", "20", "--transparent", "--fit",
         "-q", "-o", "two.png"},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args.back());
        OpenCount count(painter.dir + "/ball.scene");
        ASSERT_TRUE(count.ok());
        const ProgramRun run = run_painter_render(args, setting);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(count.opens(), 1);
    }
    OpenCount count(painter.dir + "/bad.scene");
    ASSERT_TRUE(count.ok());
    const ProgramRun run = run_painter_render({"--scene-file", "bad.scene", "-o", "bad.png"}, setting);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "painter-render: bad.scene:3: unknown row kind \"cube\"\n");
    EXPECT_EQ(count.opens(), 1);
}

TEST_F(SceneFileOpensTest, PainterOpensItOnceForItsWindow)
{
    OpenCount count(painter.dir + "/ball.scene");
    ASSERT_TRUE(count.ok());
    ASSERT_TRUE(start_window_program(painter, {PAINTER_BINARY, "--scene-file", "ball.scene"},
                                     "VOLUME PAINTING"))
        << "no painter window";
    EXPECT_EQ(count.opens(), 1);
    OpenCount refused(painter.dir + "/bad.scene");
    ASSERT_TRUE(refused.ok());
    const ProgramRun run = run_program({PAINTER_BINARY, "--scene-file", "bad.scene"}, setting);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "painter: bad.scene:3: unknown row kind \"cube\"\n");
    EXPECT_EQ(refused.opens(), 1);
}

}  // namespace
