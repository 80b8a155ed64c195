// painter-render's --video, run as a program with no display and checked
// with FFmpeg's own decoders: each container has its codec, size, frame
// rate and one frame every N painting frames, those frames are the
// time-lapse pictures of the same run and the last one is the final
// picture; a recipe replays as a video; a video that cannot be written
// fails with one line and keeps the earlier file, and a killed run leaves
// nothing at the final name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/run_program.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir_test.h"
#include "tests/support/video_frames.h"

#ifndef PAINTER_RENDER_BINARY
#error "PAINTER_RENDER_BINARY must name the painter-render executable"
#endif

namespace {

const int killTimeoutMs = 60000;  // a loaded machine may take long to start encoding

ProgramRun render(std::vector<std::string> args, const RunSetting& setting)
{
    args.insert(args.begin(), PAINTER_RENDER_BINARY);
    args.push_back("--quiet");
    return run_program(args, setting);
}

// The face in paint style, small and short enough for a test.
std::vector<std::string> face(const std::string& size, const std::string& frames)
{
    return {"--scene", "Face", "--style", "paint", "--size", size, "--frames", frames};
}

struct VideoRun {
    const char* name;
    const char* file;
    std::vector<std::string> args;  // after the face's
    const char* size;
    long frames;
    long every;       // the --video-every given, or the default
    int fps;          // the --fps given, or the default
    AVCodecID codec;
    int videoWidth;   // the decoded frames' size: odd sides of 4:2:0 padded
    int videoHeight;
    double minPsnr;   // each frame against the picture of its painting frame
};

void PrintTo(const VideoRun& r, std::ostream* out)
{
    *out << r.name;
}

const VideoRun videoRuns[] = {
    {"h264_default_rate", "v.mp4", {"--video-every", "7"}, "320x240", 60, 7, 30, AV_CODEC_ID_H264,
     320, 240, 35.0},
    {"h264_odd_size", "v.MP4", {"--video-every", "7", "--fps", "24"}, "321x241", 63, 7, 24,
     AV_CODEC_ID_H264, 322, 242, 35.0},
    {"h264_default_every", "v.mp4", {}, "320x240", 20, 3, 30, AV_CODEC_ID_H264, 320, 240, 35.0},
    {"vp9", "v.webm", {"--video-every", "7", "--fps", "24"}, "320x240", 60, 7, 24,
     AV_CODEC_ID_VP9, 320, 240, 35.0},
    {"gif", "v.gif", {"--video-every", "7", "--fps", "25"}, "161x121", 60, 7, 25,
     AV_CODEC_ID_GIF, 161, 121, 30.0},
    {"only_the_final_picture", "v.webm", {"--video-every", "100"}, "320x240", 60, 100, 30,
     AV_CODEC_ID_VP9, 320, 240, 35.0},
};

class RenderVideoTest : public ProgramDirTest, public ::testing::WithParamInterface<VideoRun> {};

TEST_P(RenderVideoTest, FramesAreThePaintingAsItGrowsAndTheLastIsThePicture)
{
    const VideoRun& r = GetParam();
    // The same run with time-lapse pictures at every video frame.
    std::vector<std::string> args = face(r.size, std::to_string(r.frames));
    args.insert(args.end(), r.args.begin(), r.args.end());
    args.insert(args.end(),
                {"--video", r.file, "--every", std::to_string(r.every), "-o", "v.png"});
    const ProgramRun run = render(args, inDir);
    ASSERT_EQ(run.status, 0) << joined_args(args) << ": " << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");

    // The still picture is the one a run without --video paints.
    const ProgramRun still = render(face(r.size, std::to_string(r.frames)), inDir);
    ASSERT_EQ(still.status, 0) << still.err;
    const Picture picture = load_png_picture(path("v.png"));
    ASSERT_GT(picture.width, 0);
    EXPECT_TRUE(same_picture(picture, load_png_picture(path("face-paint.png"))));

    const DecodedVideo video = decode_video(path(r.file));
    ASSERT_TRUE(video.ok) << video.failure;
    EXPECT_EQ(video.codec, r.codec);
    EXPECT_EQ(video.width, r.videoWidth);
    EXPECT_EQ(video.height, r.videoHeight);
    const long expected = (r.frames + r.every - 1) / r.every;  // the last is the final picture
    ASSERT_EQ(static_cast<long>(video.frames.size()), expected);
    // A GIF counts its time in hundredths of a second.
    const double tolerance = r.codec == AV_CODEC_ID_GIF ? 0.005 : 0.001;
    for (size_t k = 0; k < video.frames.size(); k++) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(video.times[k] - video.times[0], static_cast<double>(k) / r.fps, tolerance);
        const Picture frame = cropped(video.frames[k], picture.width, picture.height);
        if (k + 1 < video.frames.size()) {
            char name[32];
            snprintf(name, sizeof name, "v-%06ld.png", static_cast<long>(k + 1) * r.every);
            EXPECT_GE(psnr(frame, load_png_picture(path(name))), r.minPsnr) << name;
        } else {
            EXPECT_GE(psnr(frame, picture), r.minPsnr) << "the last frame against the picture";
        }
    }
    if (video.frames.size() > 2) {
        EXPECT_LT(psnr(video.frames[0], video.frames.back()), r.minPsnr - 5.0)
            << "the painting grows";
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, RenderVideoTest, ::testing::ValuesIn(videoRuns),
                         case_name<VideoRun>);

using RenderVideoFileTest = ProgramDirTest;

TEST_F(RenderVideoFileTest, ARecipeReplaysAsAVideoOfItsPicture)
{
    std::vector<std::string> args = face("120x90", "40");
    args.insert(args.end(), {"--menu", "Wider", "-o", "r.png"});
    ASSERT_EQ(render(args, inDir).status, 0);
    const ProgramRun run = render(
        {"--recipe", "r.png", "--video", "r.webm", "--video-every", "10", "-o", "again.png"}, inDir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Picture picture = load_png_picture(path("r.png"));
    EXPECT_TRUE(same_picture(picture, load_png_picture(path("again.png"))));
    const DecodedVideo video = decode_video(path("r.webm"));
    ASSERT_TRUE(video.ok) << video.failure;
    ASSERT_EQ(video.frames.size(), 4u);
    EXPECT_GE(psnr(video.frames.back(), picture), 35.0);
}

TEST_F(RenderVideoFileTest, AVideoThatCannotBeWrittenGivesStatus1AndKeepsTheEarlierFile)
{
    const std::string earlier = "an earlier video\n";
    struct FailedVideo {
        const char* name;
        const char* file;
        bool unwritableDir;  // else a file-size limit met while encoding
        const char* reason;
    };
    const FailedVideo cases[] = {
        {"unwritable directory, H.264", "v.mp4", true, "Permission denied"},
        {"unwritable directory, VP9", "v.webm", true, "Permission denied"},
        {"unwritable directory, GIF", "v.gif", true, "Permission denied"},
        {"file size limit, H.264", "v.mp4", false, "File too large"},
        {"file size limit, VP9", "v.webm", false, "File too large"},
        {"file size limit, GIF", "v.gif", false, "File too large"},
    };
    for (const FailedVideo& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_bytes(path(c.file), earlier));
        RunSetting setting;
        if (c.unwritableDir) {
            ASSERT_TRUE(deny_writes(dir, setting));
        } else {
            setting.fileSizeLimit = 3000;
        }
        std::vector<std::string> args = face("64", "40");
        args.insert(args.end(), {"--video-every", "1", "--video", path(c.file), "-o", path("v.png")});
        const ProgramRun run = render(args, setting);
        chmod(dir.c_str(), 0700);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "painter-render: cannot write " + path(c.file) + ": " + c.reason + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(read_file(path(c.file)), earlier);
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{c.file}) << "no picture, no temporary";
        unlink(path(c.file).c_str());
    }
    // The message is one line, whatever the name holds.
    std::vector<std::string> args = face("32", "4");
    args.insert(args.end(), {"--video", path("no\ndir/v.mp4"), "-o", path("v.png")});
    const ProgramRun run = render(args, RunSetting());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "painter-render: cannot write " + path("no\\ndir/v.mp4") + ": No such file or directory\n");
    EXPECT_TRUE(dir_entries(dir).empty());
}

// A FIFO takes a WebM or a GIF as it is encoded; an MP4, which is finished
// by seeking back, is refused before anything is written.
TEST_F(RenderVideoFileTest, AFifoTakesAWebmOrGifAndRefusesAnMp4)
{
    struct FifoCase {
        const char* file;
        bool taken;
    };
    for (const FifoCase& c : {FifoCase{"v.webm", true}, FifoCase{"v.gif", true}, FifoCase{"v.mp4", false}}) {
        SCOPED_TRACE(c.file);
        HeldFifo fifo;
        ASSERT_TRUE(hold_fifo(path(c.file), fifo));
        std::vector<std::string> args = face("64", "12");
        args.insert(args.end(), {"--video-every", "4", "--video", path(c.file), "-o", path("v.png")});
        const ProgramRun run = render(args, RunSetting());
        const std::string bytes = drain_fifo(fifo);
        EXPECT_EQ(file_kind(path(c.file)), "fifo");
        if (c.taken) {
            EXPECT_EQ(run.status, 0) << run.err;
            ASSERT_TRUE(write_bytes(path("got") + c.file, bytes));
            const DecodedVideo video = decode_video(path("got") + c.file);
            ASSERT_TRUE(video.ok) << video.failure;
            EXPECT_EQ(video.frames.size(), 3u);
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, "painter-render: cannot write " + path(c.file) +
                                   ": an MP4 needs a regular file, not a FIFO or device (.webm and .gif can go to one)\n");
            EXPECT_EQ(bytes, "");
        }
        unlink(path(c.file).c_str());
    }
}

// Starts painter-render with args in dir, its output thrown away; its pid.
pid_t start_render(const std::vector<std::string>& args, const std::string& dir)
{
    std::vector<std::string> all = args;
    all.insert(all.begin(), PAINTER_RENDER_BINARY);
    all.push_back("--quiet");
    RunSetting setting;
    setting.workDir = dir;
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        exec_child(all, setting);
    }
    return pid;
}

// The size of the one file in dir that starts with prefix and is longer
// than it (a temporary file beside the final name); -1 when there is none.
long temporary_size(const std::string& dir, const std::string& prefix)
{
    for (const std::string& name : dir_entries(dir)) {
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            return file_size(dir + "/" + name);
        }
    }
    return -1;
}

TEST_F(RenderVideoFileTest, AKilledRunLeavesNothingAtTheFinalName)
{
    const std::string earlier = "an earlier video\n";
    for (const char* file : {"k.mp4", "k.webm", "k.gif"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(write_bytes(path(file), earlier));
        std::vector<std::string> args = face("200x150", "1000000");
        args.insert(args.end(), {"--video-every", "1", "--video", file, "-o", "k.png"});
        const pid_t pid = start_render(args, dir);
        ASSERT_GT(pid, 0);
        // Killed part-way: once the video's temporary file has grown.
        const bool encoding = wait_until([&] { return temporary_size(dir, file) > 20000; },
                                         killTimeoutMs);
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(encoding) << dir_listing(dir);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(read_file(path(file)), earlier);
        EXPECT_EQ(file_size(path("k.png")), -1);
        remove_dir(dir);
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    }
}

}  // namespace
