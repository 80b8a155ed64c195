// A one-line progress bar on standard error: frames done, frames per
// second, time left. It draws only when standard error is a terminal.
#ifndef PAINTER_RENDERER_PROGRESS_H
#define PAINTER_RENDERER_PROGRESS_H

#include <chrono>

const long unknownTotal = -1;  // a run whose end is found as it goes: no bar, no time left

struct Progress {
    bool shown;  // drawing at all
    long total;  // frames the bar runs to
    std::chrono::steady_clock::time_point start;
    double lastDraw;  // seconds after start of the latest redraw, or -1
};

// Starts a bar for total frames (or unknownTotal); shown is false when quiet or when standard
// error is not a terminal, and then the other calls print nothing.
void begin_progress(Progress& progress, long total, bool quiet);
// Frames done so far; redraws at most a few times a second.
void update_progress(Progress& progress, long done);
// Draws the finished bar and ends its line.
void end_progress(Progress& progress, long done);

#endif
