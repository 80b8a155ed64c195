// Video files: a painting as it grows, one picture a frame, encoded with
// FFmpeg's libraries (libavformat, libavcodec, libswscale, libavfilter).
//
// The format follows the file name's extension, in any case:
//   .mp4   H.264 (libx264, CRF 18, preset fast), 4:2:0 chroma (yuv420p)
//   .webm  VP9 (libvpx-vp9, CRF 24 constant quality, cpu-used 5), 4:2:0 chroma
//   .gif   each frame with a palette of its own, made for that picture by
//          FFmpeg's palettegen (stats_mode=single) and paletteuse (new=1)
// H.264 and VP9 colours are converted with the BT.709 matrix to limited
// range, and the stream says so. A 4:2:0 picture needs even sides: an odd
// width or height is padded by one column or row that repeats the last
// one, so such a video is one pixel wider or taller than its pictures. A
// GIF keeps the pictures' size. Frame i is shown at i / fps seconds; a GIF
// rounds that to its hundredths of a second.
//
// The file is written atomically (common/image_file.h): into a temporary
// file beside its final name, renamed over it by finish_video only after
// the encoder has been flushed and the trailer written. Any failure, or
// abandon_video, removes the temporary file and keeps what was at the
// final name.
//
// The encoding runs on threads of the writer's own: add_video_frame copies
// the picture into a bounded queue (four pictures, fewer of a large one)
// and returns, waiting only while the queue is full; the encoder thread
// converts and encodes the pictures in order, and a GIF's palettes, each
// made for its one picture, are made by several threads at once (as many as
// half the processor's threads, at most 8, fewer for large pictures). The
// frames and the file are exactly those the same pictures give when every
// step runs in the calling thread. Nothing is buffered beyond the queue and
// what the encoders keep (a few dozen frames of look-ahead), so a long
// video costs no more memory than a short one.
//
// Every function that can fail returns false (open_video: null) and puts a
// one-line reason in FileError, without the file name: the system's
// message for a file that cannot be written ("Permission denied", "File
// too large"), else the step and FFmpeg's message, e.g. "cannot open the
// H.264 encoder (libx264): Invalid argument". FFmpeg's own log is silenced
// by open_video for the whole process: its failures come back here.
// After a failed add_video_frame the writer is good only for
// abandon_video; finish_video ends the writer whether it succeeds or not.
// One writer is used from one thread at a time; writers are independent.
#ifndef COMMON_VIDEO_FILE_H
#define COMMON_VIDEO_FILE_H

#include <cstddef>

#include "common/image_file.h"

enum VideoFormat {
    mp4Video,   // H.264 in MP4
    webmVideo,  // VP9 in WebM
    gifVideo    // GIF with a palette per frame
};

// The accepted extensions, for messages: ".mp4, .webm or .gif".
extern const char videoExtensions[];

const int defaultVideoFps = 30;
const int maxVideoFps = 120;  // a renderer's --fps beyond this is refused
const int maxGifFps = 50;     // a GIF's delays are hundredths; players slow down below 2
// Pictures of this many pixels and more (beyond 4K UHD, 3840 x 2160) are
// encoded to keep the encoders' memory bounded: H.264 and VP9 look no
// frame ahead, H.264 keeps no B-frames and its threads share each frame's
// slices; every format queues one picture, and a GIF's palettes are made
// one at a time. A video's pictures are at most maxVideoPixels.
const long long largeVideoPixels = 3840LL * 2160 + 1;
const long long maxVideoPixels = 8192LL * 8192;

// A renderer's video options as its command line gave them.
struct VideoOptionText {
    const char* path;  // --video FILE; null when --video was not given
    bool everyGiven;   // --video-every N was given
    bool fpsGiven;     // --fps N was given
    int fps;           // --fps's number, already checked to be 1 .. maxVideoFps
};

// The checks every renderer makes of its video options, in this order; the
// first that fails puts its one-line message, naming the option (no
// program name, no newline), in message and gives false:
//   --video: "v.avi" does not end in .mp4, .webm or .gif
//   --video: path too long               (capacity bytes or more)
//   --video-every: needs --video         (and the same for --fps)
//   --fps: a GIF shows at most 50 frames a second
bool check_video_options(const VideoOptionText& text, size_t capacity, char* message,
                         size_t messageSize);

// The format that path's extension names; false for any other name.
bool video_format_for_path(const char* path, VideoFormat* format);

// The codec's name for messages: "H.264", "VP9" or "GIF".
const char* video_codec_label(VideoFormat format);

// Width and height of the video that pictures of width x height make (an
// odd side of an H.264 or VP9 video padded to even).
void video_frame_size(VideoFormat format, int width, int height, int* videoWidth,
                      int* videoHeight);

struct VideoWriter;

// Starts a video of width x height pictures (each side at least 1) at fps
// frames a second (at least 1) at path, whose extension chooses the format
// (else "not a video file name: <videoExtensions>"), of at most
// maxVideoPixels pixels ("a video's pictures are at most 67108864 pixels
// (8192x8192), these are 16384x16384"). inCallingThread: no
// threads, every step of a picture in its add_video_frame (one palette
// graph for a GIF), as the writer always worked before it had threads.
VideoWriter* open_video(const char* path, int width, int height, int fps, FileError* error,
                        bool inCallingThread = false);

// Adds one picture as the next frame; it must be the size given to
// open_video ("picture is WxH, the video's pictures are WxH"). Either row
// order. The picture is copied: the caller may change it at once. A failure
// of an earlier frame's encoding may be reported here.
bool add_video_frame(VideoWriter* writer, const RgbImage& picture, FileError* error);

// Frames added so far.
long video_frame_count(const VideoWriter* writer);

// Waits for the queued pictures to be encoded, flushes the encoder, writes
// the trailer and renames the file into place; a video needs at least one
// frame ("no frames to write"). Ends the writer.
bool finish_video(VideoWriter* writer, FileError* error);

// Ends the writer and removes its temporary file; the final name keeps
// what it had. Null does nothing.
void abandon_video(VideoWriter* writer);

#endif
