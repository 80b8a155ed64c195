// flowsketch-render's --video, run as a program with no display and checked
// with FFmpeg's own decoders: each container has its codec, size, frame rate
// and one frame every N traced trajectories; the frames are the pictures of
// runs with that many trajectories, they grow, and the last is the final
// picture, whose file --video leaves byte for byte as it was; a video that
// cannot be written fails with one line and keeps the earlier file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"
#include "tests/support/video_frames.h"

#ifndef FLOWSKETCH_RENDER_BINARY
#error "FLOWSKETCH_RENDER_BINARY must name the flowsketch-render program"
#endif

namespace {

const int backgroundLuma = 198;  // the background's BT.709 luma, 0.7 0.8 0.8
const int inkMargin = 25;        // darker than the background by this much: a line or a marker

ProgramRun render(std::vector<std::string> args, const RunSetting& setting)
{
    args.insert(args.begin(), FLOWSKETCH_RENDER_BINARY);
    args.push_back("--quiet");
    return run_program(args, setting);
}

std::vector<std::string> sketch(const std::string& size, int trajectories)
{
    return {"--field", "Four Circles", "--seed", "3", "--size", size, "--trajectories",
            std::to_string(trajectories)};
}

// Pixels of a decoded frame that are trajectory lines or start markers.
long ink_pixels(const Picture& picture)
{
    long count = 0;
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
        const double luma = 0.2126 * static_cast<unsigned char>(picture.rgb[i]) +
                            0.7152 * static_cast<unsigned char>(picture.rgb[i + 1]) +
                            0.0722 * static_cast<unsigned char>(picture.rgb[i + 2]);
        count += luma < backgroundLuma - inkMargin ? 1 : 0;
    }
    return count;
}

struct VideoRun {
    const char* name;
    const char* file;
    const char* still;              // -o
    std::vector<std::string> args;  // after the sketch's
    const char* size;
    int trajectories;
    int every;       // the --video-every given, or the default
    int fps;         // the --fps given, or the default
    AVCodecID codec;
    int videoWidth;  // the decoded frames' size: odd sides of 4:2:0 padded
    int videoHeight;
    double minPsnr;  // a frame against the picture of its trajectories
};

// H.264 and VP9 halve the colour resolution (4:2:0), which costs one-pixel
// coloured lines more the denser they lie: the conversion to 4:2:0 alone
// gives 38 dB for 40 trajectories at 320 x 240 but 31.5 dB for the default
// 500 at 800 x 800, so 35 dB is asked of sparse pictures, a few dozen
// trajectories. A GIF keeps every colour of these pictures.

void PrintTo(const VideoRun& r, std::ostream* out)
{
    *out << r.name;
}

const VideoRun videoRuns[] = {
    {"h264_default_every_and_rate", "v.mp4", "v.png", {}, "320x240", 48, 5, 30, AV_CODEC_ID_H264, 320,
     240, 35.0},
    {"h264_odd_size", "v.MP4", "v.png", {"--video-every", "7", "--fps", "24"}, "321x241", 50, 7, 24,
     AV_CODEC_ID_H264, 322, 242, 35.0},
    {"vp9", "v.webm", "v.ppm", {"--video-every", "6", "--fps", "25"}, "320x240", 50, 6, 25,
     AV_CODEC_ID_VP9, 320, 240, 35.0},
    {"vp9_with_an_svg_still", "v.webm", "v.svg", {"--video-every", "10"}, "321x240", 30, 10, 30,
     AV_CODEC_ID_VP9, 322, 240, 35.0},
    {"gif", "v.gif", "v.png", {"--video-every", "6", "--fps", "50"}, "161x121", 50, 6, 50,
     AV_CODEC_ID_GIF, 161, 121, 30.0},
    {"gif_every_trajectory", "v.Gif", "v.png", {"--video-every", "1"}, "96x64", 12, 1, 30,
     AV_CODEC_ID_GIF, 96, 64, 30.0},
    {"only_the_final_picture", "v.mp4", "v.png", {"--video-every", "500"}, "320x240", 30, 500, 30,
     AV_CODEC_ID_H264, 320, 240, 35.0},
};

class FlowVideoTest : public ProgramDirTest, public ::testing::WithParamInterface<VideoRun> {
protected:
    // The PNG picture of a run with the row's field and size and `trajectories`
    // trajectories, and no video.
    Picture picture_after(int trajectories)
    {
        const VideoRun& r = GetParam();
        std::vector<std::string> args = sketch(r.size, trajectories);
        args.insert(args.end(), {"-o", "ref.png"});
        const ProgramRun run = render(args, inDir);
        EXPECT_EQ(run.status, 0) << run.err;
        return load_png_picture(path("ref.png"));
    }
};

TEST_P(FlowVideoTest, FramesAreTheTrajectoriesAppearingAndTheLastIsThePicture)
{
    const VideoRun& r = GetParam();
    std::vector<std::string> args = sketch(r.size, r.trajectories);
    args.insert(args.end(), r.args.begin(), r.args.end());
    args.insert(args.end(), {"--video", r.file, "-o", r.still});
    const ProgramRun run = render(args, inDir);
    ASSERT_EQ(run.status, 0) << joined_args(args) << ": " << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");

    // The still's bytes are those of the same run without --video.
    std::vector<std::string> stillArgs = sketch(r.size, r.trajectories);
    const std::string alone = std::string("alone") + strrchr(r.still, '.');
    stillArgs.insert(stillArgs.end(), {"-o", alone});
    ASSERT_EQ(render(stillArgs, inDir).status, 0);
    EXPECT_TRUE(read_file(path(r.still)) == read_file(path(alone))) << "--video changed the still";

    const DecodedVideo video = decode_video(path(r.file));
    ASSERT_TRUE(video.ok) << video.failure;
    EXPECT_EQ(video.codec, r.codec);
    EXPECT_EQ(video.width, r.videoWidth);
    EXPECT_EQ(video.height, r.videoHeight);
    const size_t expected = static_cast<size_t>((r.trajectories + r.every - 1) / r.every);
    ASSERT_EQ(video.frames.size(), expected);
    // A GIF counts its time in hundredths of a second.
    const double tolerance = r.codec == AV_CODEC_ID_GIF ? 0.005 : 0.001;
    for (size_t k = 0; k < video.frames.size(); k++) {
        EXPECT_NEAR(video.times[k] - video.times[0], static_cast<double>(k) / r.fps, tolerance)
            << "frame " << k;
    }

    const Picture final = picture_after(r.trajectories);
    ASSERT_GT(final.width, 0);
    const auto frame = [&](size_t k) { return cropped(video.frames[k], final.width, final.height); };
    const size_t last = video.frames.size() - 1;
    EXPECT_GE(psnr(frame(last), final), r.minPsnr) << "the last frame against the picture";
    // A GIF of these three colours keeps every pixel.
    const bool lossless = r.codec == AV_CODEC_ID_GIF;
    EXPECT_TRUE(!lossless || same_picture(frame(last), final));
    // The first frame and one in the middle are the pictures after that many
    // trajectories: a GIF's exactly, the others' closer to it than to the
    // picture of one trajectory more or fewer.
    for (size_t k : {static_cast<size_t>(0), video.frames.size() / 2}) {
        if (k == last) {
            continue;
        }
        const int traced = static_cast<int>(k + 1) * r.every;
        SCOPED_TRACE("frame " + std::to_string(k) + ", " + std::to_string(traced) + " trajectories");
        const Picture shown = frame(k);
        const double score = psnr(shown, picture_after(traced));
        EXPECT_GE(score, r.minPsnr);
        if (lossless) {
            EXPECT_EQ(score, 100.0) << "not the same pixels";
        } else if (k > 0) {
            EXPECT_GT(score, psnr(shown, picture_after(traced + 1)));
            EXPECT_GT(score, psnr(shown, picture_after(traced - 1)));
        }
    }
    for (size_t k = 1; k < video.frames.size(); k++) {
        EXPECT_GT(ink_pixels(video.frames[k]), ink_pixels(video.frames[k - 1])) << "frame " << k << " grows";
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, FlowVideoTest, ::testing::ValuesIn(videoRuns), case_name<VideoRun>);

using FlowVideoFileTest = ProgramDirTest;

TEST_F(FlowVideoFileTest, TheSummarySaysWhatTheVideoIs)
{
    const ProgramRun run = run_program({FLOWSKETCH_RENDER_BINARY, "--field", "Square", "--trajectories", "21",
                                        "--size", "65x40", "--video", "s.mp4", "-o", "s.png"},
                                       inDir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "s.png: 65 x 40 PNG, 21 trajectories of Square\ns.mp4: 66 x 40 H.264, 5 frames at 30 fps\n");
    const ProgramRun one = run_program({FLOWSKETCH_RENDER_BINARY, "--trajectories", "3", "--size", "32",
                                        "--video", "o.gif", "--fps", "12", "-o", "o.png"},
                                       inDir);
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "o.png: 32 x 32 PNG, 3 trajectories of Four Circles\no.gif: 32 x 32 GIF, 1 frame at 12 fps\n");
}

TEST_F(FlowVideoFileTest, AVideoThatCannotBeWrittenGivesStatus1AndKeepsTheEarlierFile)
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
        std::vector<std::string> args = sketch("64", 200);
        args.insert(args.end(), {"--video-every", "1", "--video", path(c.file), "-o", path("v.png")});
        const ProgramRun run = render(args, setting);
        chmod(dir.c_str(), 0700);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "flowsketch-render: cannot write " + path(c.file) + ": " + c.reason + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(read_file(path(c.file)), earlier);
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{c.file}) << "no picture, no temporary";
        unlink(path(c.file).c_str());
    }
    // The message is one line, whatever the name holds.
    std::vector<std::string> args = sketch("32", 4);
    args.insert(args.end(), {"--video", path("no\ndir/v.mp4"), "-o", path("v.png")});
    const ProgramRun run = render(args, RunSetting());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "flowsketch-render: cannot write " + path("no\\ndir/v.mp4") + ": No such file or directory\n");
    EXPECT_TRUE(dir_entries(dir).empty());
}

}  // namespace
