// The video writer against FFmpeg's own decoders: each format decodes to
// its codec, size, frame times and pictures, in either row order, at odd
// sizes too; bad calls fail with their exact reasons and leave nothing;
// a failed or abandoned video keeps the file that was there; the writer's
// threads write exactly the packets, frames and file that every step in the
// calling thread writes.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "common/video_file.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"
#include "tests/support/video_frames.h"

namespace {

// Encodes small synthetic clips through open_video, add_video_frame and finish_video, then reads
// them back with decode_video and compares the pictures by PSNR. The parameterised test keeps its
// source pictures, so each decoded frame can be held against both its own picture and the next
// one. The other tests check names, error texts and the directory's contents, because a
// half-written file would show up there. write_clip folds a writer's whole life into one string,
// which lets a child process report its outcome as text.
const int testFps = 25;       // 4 hundredths of a second: a GIF keeps it exactly
const int testFrames = 6;

// Frame k of a test clip, top row first: a soft gradient with a disc that
// moves down and right, so that a frame turned upside down, shifted or
// mixed with another is far from it.
Picture test_picture(int width, int height, int k)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.rgb.resize(static_cast<size_t>(width) * height * 3);
    // For k from 0 to 5 the centre goes from (0.25, 0.2) to (0.65, 0.7) of the size. At 96 x 64
    // that is (24, 12.8) to (62.4, 44.8) with radius 11.52, so the disc is never cut by an edge. A
    // larger k would push it out of the picture.
    const double cx = width * (0.25 + 0.08 * k);
    const double cy = height * (0.2 + 0.1 * k);
    const double radius = 0.18 * (width < height ? width : height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const double inside = std::hypot(x - cx, y - cy) < radius ? 1.0 : 0.0;
            const size_t i = (static_cast<size_t>(y) * width + x) * 3;
            // Red grows with x and green with y, so a mirrored or flipped frame differs even away
            // from the disc. The disc adds 60 to red and takes 120 from blue.
            p.rgb[i] = static_cast<char>(40 + 150 * x / width + 60 * inside);
            p.rgb[i + 1] = static_cast<char>(30 + 180 * y / height);
            p.rgb[i + 2] = static_cast<char>(200 - 120 * inside - 40 * y / height);
        }
    }
    return p;
}

// The picture's rows in the given order, as an RgbImage would hold them.
std::string in_row_order(const Picture& p, RowOrder order)
{
    if (order == topRowFirst) {
        return p.rgb;
    }
    std::string rows;
    const size_t rowBytes = static_cast<size_t>(p.width) * 3;
    // Only whole rows change place; the pixels within a row keep their order. Three rows come out
    // as 2, 1, 0.
    for (int y = p.height - 1; y >= 0; y--) {
        rows.append(p.rgb, y * rowBytes, rowBytes);
    }
    return rows;
}

// The picture grown to width x height by repeating its last column and row.
Picture padded(const Picture& p, int width, int height)
{
    Picture out;
    out.width = width;
    out.height = height;
    for (int y = 0; y < height; y++) {
        // Clamping the index repeats the edge: growing 95 x 63 to 96 x 64 fills row 63 from row 62
        // and column 95 from column 94. With equal sizes, as in the GIF cases, the result is a
        // plain copy.
        const int from = y < p.height ? y : p.height - 1;
        for (int x = 0; x < width; x++) {
            const int column = x < p.width ? x : p.width - 1;
            out.rgb.append(p.rgb, (static_cast<size_t>(from) * p.width + column) * 3, 3);
        }
    }
    return out;
}

// One clip to write and what must come back. The H.264 and VP9 cases expect odd sides rounded up
// to even ones, 81 to 82 for instance, while GIF keeps 75 x 51.
struct ClipCase {
    const char* name;
    // The extension alone selects the format, so its mixed case here also tests the name matching.
    const char* file;
    AVCodecID codec;
    int width;        // the pictures'
    int height;
    int videoWidth;   // the decoded frames'
    int videoHeight;
    RowOrder order;
    double minPsnr;   // every frame against its picture, padding included
};

// The lowest PSNR at the default quality: the test pictures' saturated disc
// edges keep VP9 near 34 dB (a painting is near 40 dB), a GIF's palettes
// above 30.
const ClipCase clipCases[] = {
    {"h264_even_top_row_first", "c.mp4", AV_CODEC_ID_H264, 96, 64, 96, 64, topRowFirst, 35.0},
    {"h264_odd_bottom_row_first", "c.MP4", AV_CODEC_ID_H264, 95, 63, 96, 64, bottomRowFirst, 35.0},
    {"vp9_odd_width_top_row_first", "c.webm", AV_CODEC_ID_VP9, 81, 64, 82, 64, topRowFirst, 32.0},
    {"vp9_odd_height_bottom_row_first", "c.WebM", AV_CODEC_ID_VP9, 64, 49, 64, 50, bottomRowFirst,
     32.0},
    {"gif_odd_bottom_row_first", "c.gif", AV_CODEC_ID_GIF, 75, 51, 75, 51, bottomRowFirst, 30.0},
    {"gif_even_top_row_first", "c.Gif", AV_CODEC_ID_GIF, 64, 48, 64, 48, topRowFirst, 30.0},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in ClipCase's namespace;
// otherwise a failure prints the case as raw bytes.
void PrintTo(const ClipCase& c, std::ostream* out)
{
    *out << c.name;
}

// TempDirTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class VideoClipTest : public TempDirTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(VideoClipTest, DecodesToItsCodecSizeTimesAndPictures)
{
    const ClipCase& c = GetParam();
    const std::string file = path(c.file);
    FileError error;
    VideoWriter* writer = open_video(file.c_str(), c.width, c.height, testFps, &error);
    ASSERT_NE(writer, nullptr) << error.reason;
    std::vector<Picture> pictures;
    for (int k = 0; k < testFrames; k++) {
        pictures.push_back(test_picture(c.width, c.height, k));
        // The image below only points at these bytes, so they need a named string that lives until
        // add_video_frame returns. It is gone before the next frame is added.
        const std::string rows = in_row_order(pictures.back(), c.order);
        const RgbImage image = {reinterpret_cast<const unsigned char*>(rows.data()), c.width,
                                c.height, c.order};
        ASSERT_TRUE(add_video_frame(writer, image, &error)) << error.reason;
    }
    EXPECT_EQ(video_frame_count(writer), testFrames);
    EXPECT_EQ(dir_entries(dir).size(), 1u) << "only the temporary file while writing";
    EXPECT_EQ(file_size(file), -1) << "nothing at the final name before the end";
    ASSERT_TRUE(finish_video(writer, &error)) << error.reason;
    EXPECT_EQ(dir_entries(dir), std::vector<std::string>{c.file});

    const DecodedVideo video = decode_video(file);
    ASSERT_TRUE(video.ok) << video.failure;
    EXPECT_EQ(video.codec, c.codec);
    EXPECT_EQ(video.width, c.videoWidth);
    EXPECT_EQ(video.height, c.videoHeight);
    // Fatal, because the loop indexes up to testFrames. The times need no check of their own:
    // receive_frames appends one for every frame.
    ASSERT_EQ(video.frames.size(), static_cast<size_t>(testFrames));
    for (int k = 0; k < testFrames; k++) {
        SCOPED_TRACE(k);
        // Times are taken relative to the first frame, so a stream that starts late still passes.
        // Frame 3 is due at 3 / 25 = 0.12 s, give or take a millisecond.
        EXPECT_NEAR(video.times[k] - video.times[0], static_cast<double>(k) / testFps, 1e-3);
        const Picture expected = padded(pictures[k], c.videoWidth, c.videoHeight);
        EXPECT_GE(psnr(video.frames[k], expected), c.minPsnr);
        // The next frame's picture is clearly worse: frames are not shifted.
        if (k + 1 < testFrames) {
            EXPECT_LT(psnr(video.frames[k], padded(pictures[k + 1], c.videoWidth, c.videoHeight)),
                      c.minPsnr - 5.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoClipTest, ::testing::ValuesIn(clipCases),
                         case_name<ClipCase>);

using VideoFileTest = TempDirTest;

TEST_F(VideoFileTest, FormatsFollowTheExtensionInAnyCase)
{
    struct Name {
        const char* path;
        bool known;
        VideoFormat format;
    };
    // The last extension decides: "dir.webm/A.MP4" is MP4 despite its directory, and "a.mp4.png"
    // is no video. A bare "mp4" without a dot is refused too. The format in the false rows is a
    // filler that is not compared.
    const Name names[] = {
        {"a.mp4", true, mp4Video},       {"dir.webm/A.MP4", true, mp4Video},
        {"x.webm", true, webmVideo},     {"x.WEBM", true, webmVideo},
        {"y.gif", true, gifVideo},       {"y.GiF", true, gifVideo},
        {"a.mp4.png", false, mp4Video},  {"mp4", false, mp4Video},
        {"a.gifs", false, mp4Video},     {"a.avi", false, mp4Video},
        {"", false, mp4Video},           {"clip.mkv", false, mp4Video},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.path);
        VideoFormat format = mp4Video;
        EXPECT_EQ(video_format_for_path(n.path, &format), n.known);
        if (n.known) {
            EXPECT_EQ(format, n.format);
        }
    }
    EXPECT_STREQ(video_codec_label(mp4Video), "H.264");
    EXPECT_STREQ(video_codec_label(webmVideo), "VP9");
    EXPECT_STREQ(video_codec_label(gifVideo), "GIF");
}

TEST_F(VideoFileTest, BadCallsFailWithTheirReasonAndLeaveNothing)
{
    struct BadOpen {
        const char* file;
        int width;
        int height;
        int fps;
        const char* reason;
    };
    const BadOpen opens[] = {
        {"clip.avi", 8, 8, 30, "not a video file name: .mp4, .webm or .gif"},
        {"clip", 8, 8, 30, "not a video file name: .mp4, .webm or .gif"},
        {"clip.mp4", 0, 8, 30, "no video of 0x8 pictures at 30 frames a second"},
        {"clip.gif", 8, -1, 30, "no video of 8x-1 pictures at 30 frames a second"},
        {"clip.webm", 8, 8, 0, "no video of 8x8 pictures at 0 frames a second"},
        {"no/such/dir/clip.mp4", 8, 8, 30, "No such file or directory"},
        {"clip.webm", 16384, 16384, 30,
         "a video's pictures are at most 67108864 pixels (8192x8192), these are 16384x16384"},
        {"clip.gif", 8193, 8192, 30,
         "a video's pictures are at most 67108864 pixels (8192x8192), these are 8193x8192"},
    };
    for (const BadOpen& b : opens) {
        SCOPED_TRACE(b.file);
        FileError error;
        EXPECT_EQ(open_video(path(b.file).c_str(), b.width, b.height, b.fps, &error), nullptr);
        EXPECT_STREQ(error.reason, b.reason);
        EXPECT_TRUE(dir_entries(dir).empty());
    }

    const Picture small = test_picture(8, 6, 0);
    for (const char* file : {"a.mp4", "a.webm", "a.gif"}) {
        SCOPED_TRACE(file);
        FileError error;
        VideoWriter* writer = open_video(path(file).c_str(), 8, 8, 30, &error);
        ASSERT_NE(writer, nullptr) << error.reason;
        const RgbImage wrong = {reinterpret_cast<const unsigned char*>(small.rgb.data()), 8, 6,
                                topRowFirst};
        EXPECT_FALSE(add_video_frame(writer, wrong, &error));
        EXPECT_STREQ(error.reason, "picture is 8x6, the video's pictures are 8x8");
        EXPECT_FALSE(finish_video(writer, &error));
        EXPECT_STREQ(error.reason, "no frames to write");
        EXPECT_TRUE(dir_entries(dir).empty());
    }
}

// Writes frames pictures of 64 x 64 to path; "finished", or the reason.
std::string write_clip(const std::string& path, int frames, bool finish)
{
    FileError error;
    VideoWriter* writer = open_video(path.c_str(), 64, 64, testFps, &error);
    if (writer == nullptr) {
        return error.reason;
    }
    for (int k = 0; k < frames; k++) {
        // The pictures repeat after testFrames, so frame 7 shows picture 1 and the disc stays in
        // view however long the clip is.
        const Picture p = test_picture(64, 64, k % testFrames);
        const RgbImage image = {reinterpret_cast<const unsigned char*>(p.rgb.data()), 64, 64,
                                topRowFirst};
        if (!add_video_frame(writer, image, &error)) {
            // A failed add leaves the writer open, so it is abandoned here. The reason is in the
            // local error and can still be returned afterwards.
            abandon_video(writer);
            return error.reason;
        }
    }
    if (!finish) {
        abandon_video(writer);
        return "abandoned";
    }
    return finish_video(writer, &error) ? "finished" : error.reason;
}

// Writes pictures (top row first) to path, every step in the calling
// thread or on the writer's threads; "finished", or the reason.
std::string write_pictures(const std::string& path, const std::vector<Picture>& pictures,
                           bool inCallingThread)
{
    FileError error;
    const Picture& first = pictures.front();
    VideoWriter* writer =
        open_video(path.c_str(), first.width, first.height, testFps, &error, inCallingThread);
    if (writer == nullptr) {
        return error.reason;
    }
    for (const Picture& p : pictures) {
        const RgbImage image = {reinterpret_cast<const unsigned char*>(p.rgb.data()), p.width,
                                p.height, topRowFirst};
        if (!add_video_frame(writer, image, &error)) {
            abandon_video(writer);
            return error.reason;
        }
    }
    return finish_video(writer, &error) ? "finished" : error.reason;
}

// One demuxed packet: what a decoder reads.
struct Packet {
    int64_t pts;
    int64_t dts;
    int64_t duration;
    int flags;
    std::string data;

    bool operator==(const Packet& o) const
    {
        return pts == o.pts && dts == o.dts && duration == o.duration && flags == o.flags &&
               data == o.data;
    }
};

std::vector<Packet> read_packets(const std::string& path)
{
    std::vector<Packet> packets;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
        return packets;
    }
    AVPacket* packet = av_packet_alloc();
    while (packet != nullptr && av_read_frame(input, packet) >= 0) {
        packets.push_back(Packet{packet->pts, packet->dts, packet->duration, packet->flags,
                                 std::string(reinterpret_cast<const char*>(packet->data),
                                             static_cast<size_t>(packet->size))});
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return packets;
}

// More pictures than the queue holds and the GIF's palette threads take at
// once, each with colours of its own: the threads' frames come out of
// order and are put back in it.
TEST_F(VideoFileTest, ThreadsWriteWhatTheCallingThreadWrites)
{
    const int frames = 40;
    std::vector<Picture> pictures;
    for (int k = 0; k < frames; k++) {
        Picture p = test_picture(161, 120, k % testFrames);
        for (size_t i = 0; i < p.rgb.size(); i += 7) {
            p.rgb[i] = static_cast<char>(p.rgb[i] + 3 * k);
        }
        pictures.push_back(p);
    }
    struct Case {
        const char* file;
        bool sameBytes;  // a WebM's segment and track numbers are random in every file
    };
    const Case cases[] = {{"t.mp4", true}, {"t.webm", false}, {"t.gif", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string one = path(std::string("one-") + c.file);
        const std::string threaded = path(std::string("threads-") + c.file);
        ASSERT_EQ(write_pictures(one, pictures, true), "finished");
        ASSERT_EQ(write_pictures(threaded, pictures, false), "finished");
        const std::vector<Packet> expected = read_packets(one);
        ASSERT_EQ(expected.size(), static_cast<size_t>(frames));
        const std::vector<Packet> got = read_packets(threaded);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t k = 0; k < got.size(); k++) {
            EXPECT_TRUE(got[k] == expected[k]) << "packet " << k;
        }
        if (c.sameBytes) {
            EXPECT_TRUE(read_file(one) == read_file(threaded)) << "the files differ";
        }
        const DecodedVideo a = decode_video(one);
        const DecodedVideo b = decode_video(threaded);
        ASSERT_TRUE(a.ok && b.ok);
        ASSERT_EQ(a.frames.size(), b.frames.size());
        for (size_t k = 0; k < a.frames.size(); k++) {
            EXPECT_TRUE(same_picture(a.frames[k], b.frames[k])) << "frame " << k;
        }
    }
}

// Past 4K UHD the encoders keep fewer frames (no look-ahead, no B-frames),
// and every format still writes what decodes to its pictures.
TEST_F(VideoFileTest, LargePicturesAreWrittenWithFewerFramesKept)
{
    const int width = 3841;
    const int height = 2160;
    std::vector<Picture> pictures;
    for (int k = 0; k < 3; k++) {
        pictures.push_back(test_picture(width, height, k));
    }
    struct Case {
        const char* file;
        double minPsnr;
    };
    const Case cases[] = {{"l.mp4", 35.0}, {"l.webm", 32.0}, {"l.gif", 30.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = path(c.file);
        ASSERT_EQ(write_pictures(file, pictures, false), "finished");
        const DecodedVideo video = decode_video(file);
        ASSERT_TRUE(video.ok) << video.failure;
        ASSERT_EQ(video.frames.size(), pictures.size());
        for (size_t k = 0; k < pictures.size(); k++) {
            const Picture expected = padded(pictures[k], video.width, video.height);
            EXPECT_GE(psnr(video.frames[k], expected), c.minPsnr) << "frame " << k;
        }
        // Without B-frames every packet is decoded in the order it is shown.
        for (const Packet& p : read_packets(file)) {
            EXPECT_EQ(p.pts, p.dts);
        }
    }
}

TEST_F(VideoFileTest, FailedOrAbandonedVideosKeepTheEarlierFile)
{
    const std::string earlier = "an earlier video\n";
    for (const char* name : {"v.mp4", "v.webm", "v.gif"}) {
        SCOPED_TRACE(name);
        const std::string file = path(name);
        ASSERT_TRUE(write_bytes(file, earlier));
        EXPECT_EQ(write_clip(file, 3, false), "abandoned");
        EXPECT_EQ(read_file(file), earlier);
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{name});

        // A file-size limit met part-way: while encoding or at the trailer.
        const ProgramRun run = run_in_child([&] {
            // Set in a child because the limit holds for the whole process, and an unprivileged
            // one cannot raise its hard limit again; the later clips would fail as well. Past the
            // limit a write gives EFBIG only if SIGXFSZ does not kill the process first, which the
            // status check would show.
            struct rlimit limit = {2000, 2000};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return 3;
            }
            // The child's memory is not shared with the test, so the outcome travels through
            // stdout. Codes 3 and 4 tell a failed setrlimit or a failed print from a wrong
            // outcome.
            return fputs(write_clip(file, 40, true).c_str(), stdout) >= 0 ? 0 : 4;
        });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, strerror(EFBIG));
        EXPECT_EQ(read_file(file), earlier);
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{name});

        // The same name without the limit: now the earlier file must be replaced, and decoding
        // proves it, since the earlier text is no video.
        EXPECT_EQ(write_clip(file, 3, true), "finished");
        EXPECT_TRUE(decode_video(file).ok);
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{name});
        // The next format's checks expect its own file to be the only entry in the directory.
        unlink(file.c_str());
    }
}

}  // namespace
