// A renderer's --video: the picture as it grows, one video frame every N
// steps of the work (painting frames, traced trajectories), and the final
// picture as the last frame.
//
// Work of F steps gives ceil(F / N) video frames, at least one: the
// pictures after steps N, 2N, ... before the last step, then the final
// picture in place of the last step's. A video that cannot be written is
// reported on standard error as one line, "<program>: cannot write <path>:
// <reason>" (the path's control characters escaped), and leaves no file
// (its temporary is removed and what was at the path is kept). With no
// --video every call does nothing and succeeds.
#ifndef COMMON_VIDEO_OUTPUT_H
#define COMMON_VIDEO_OUTPUT_H

#include "common/image_file.h"
#include "common/video_file.h"

struct VideoOutput {
    const char* program;   // for messages
    const char* path;      // "" for no video
    VideoWriter* writer;   // open between begin and end; null after a failure
    long every;            // a frame every N steps
    long lastStep;         // the work's last step: its picture is the final one
};

// Opens the video of width x height pictures; false after printing why.
bool begin_video_output(VideoOutput* video, const char* program, const char* path, int width,
                        int height, int fps, long every, long steps);

// Whether the picture after step `steps` is a video frame.
bool video_frame_due(const VideoOutput& video, long steps);

// Adds a picture; false after printing why, and the video is gone.
bool add_video_output_frame(VideoOutput* video, const RgbImage& picture);

// Adds the final picture and writes the file; false after printing why.
bool end_video_output(VideoOutput* video, const RgbImage& finalPicture);

// Drops the video after another failure of the run; no file is written.
void abandon_video_output(VideoOutput* video);

#endif
