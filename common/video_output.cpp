// painter-render's time-lapse video; see video_output.h.
#include "painter/renderer/video_output.h"

#include <cstdio>

static bool video_failed(VideoOutput* video, const FileError& error)
{
    fprintf(stderr, "%s: cannot write %s: %s\n", video->program, video->path, error.reason);
    abandon_video(video->writer);
    video->writer = nullptr;
    return false;
}

bool begin_video_output(VideoOutput* video, const char* program, const char* path, int width,
                        int height, int fps, long every, long paintingFrames)
{
    *video = VideoOutput{program, path, nullptr, every, paintingFrames};
    if (path[0] == '\0') {
        return true;
    }
    FileError error;
    video->writer = open_video(path, width, height, fps, &error);
    return video->writer != nullptr || video_failed(video, error);
}

bool video_frame_due(const VideoOutput& video, long frames)
{
    return video.writer != nullptr && frames % video.every == 0 && frames < video.lastFrame;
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
        return video->path[0] == '\0';
    }
    FileError error;
    if (!add_video_frame(video->writer, finalPicture, &error)) {
        return video_failed(video, error);
    }
    VideoWriter* writer = video->writer;
    video->writer = nullptr;
    if (!finish_video(writer, &error)) {
        fprintf(stderr, "%s: cannot write %s: %s\n", video->program, video->path, error.reason);
        return false;
    }
    return true;
}

void abandon_video_output(VideoOutput* video)
{
    abandon_video(video->writer);
    video->writer = nullptr;
}
