// A renderer's time-lapse video; see video_output.h.
#include "common/video_output.h"

#include <cstdio>
#include <string>

#include "common/text_escape.h"

// Prints why the video cannot be written and drops it; false.
static bool video_failed(VideoOutput* video, const FileError& error)
{
    // The path is escaped so that a control character in it cannot break the message's single
    // line.
    fprintf(stderr, "%s: cannot write %s: %s\n", video->program, escaped(video->path).c_str(),
            error.reason);
    // The writer is already null when open_video failed or finish_video has ended it;
    // abandon_video then does nothing.
    abandon_video(video->writer);
    video->writer = nullptr;
    return false;
}

bool begin_video_output(VideoOutput* video, const char* program, const char* path, int width,
                        int height, int fps, long every, long steps)
{
    *video = VideoOutput{program, path, nullptr, every, steps};
    if (path[0] == '\0') {
        return true;
    }
    FileError error;
    video->writer = open_video(path, width, height, fps, &error);
    return video->writer != nullptr || video_failed(video, error);
}

bool video_frame_due(const VideoOutput& video, long steps)
{
    // With every 10 and lastStep 25, steps 10 and 20 are due and end_video_output adds the third
    // frame; with lastStep 20 only step 10 is, as step 20's picture is the final one. The writer
    // is tested first, so every divides only while a video is open.
    return video.writer != nullptr && steps % video.every == 0 && steps < video.lastStep;
}

bool add_video_output_frame(VideoOutput* video, const RgbImage& picture)
{
    FileError error;
    return video->writer == nullptr || add_video_frame(video->writer, picture, &error) ||
           video_failed(video, error);
}

bool end_video_output(VideoOutput* video, const RgbImage& finalPicture)
{
    if (video->writer == nullptr) {
        // Without a writer this succeeds only when no video was asked for; a path means that an
        // earlier failure was already printed, so false comes without a second message.
        return video->path[0] == '\0';
    }
    FileError error;
    if (!add_video_frame(video->writer, finalPicture, &error)) {
        return video_failed(video, error);
    }
    VideoWriter* writer = video->writer;
    video->writer = nullptr;
    // finish_video has dropped the file when it fails: nothing is left to abandon.
    return finish_video(writer, &error) || video_failed(video, error);
}

void abandon_video_output(VideoOutput* video)
{
    abandon_video(video->writer);
    video->writer = nullptr;
}
