// The progress bar; see progress.h.
#include "painter/renderer/progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

// Keeps one terminal line up to date by returning to its start with each redraw. begin_progress
// must come first: it decides whether anything is shown and sets the clock that the rate and time
// left are worked out from. update_progress skips calls that come too soon after the last redraw,
// while end_progress draws regardless, so the final count appears.
static const int barWidth = 30;           // characters between the brackets
static const double redrawSeconds = 0.1;  // least time between two redraws

static double elapsed_seconds(const Progress& progress)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - progress.start)
        .count();
}

static void draw(const Progress& progress, long done, double seconds)
{
    const long totalFrames = progress.total;
    if (totalFrames == unknownTotal) {
        fprintf(stderr, "\r%ld frames  %.1f fps ", done, seconds > 0.0 ? done / seconds : 0.0);
        fflush(stderr);
        return;
    }
    // Multiplied before dividing, or the integer quotient would be 0 until the end: 50 of 120
    // frames give 1500 / 120 = 12 marks. A total of 0 shows a full bar.
    const int filled = totalFrames > 0 ? static_cast<int>(barWidth * done / totalFrames) : barWidth;
    char bar[barWidth + 1];
    for (int i = 0; i < barWidth; i++) {
        bar[i] = i < filled ? '#' : '.';
    }
    bar[barWidth] = '\0';
    const double fps = seconds > 0.0 ? done / seconds : 0.0;
    const double left = fps > 0.0 ? (totalFrames - done) / fps : 0.0;
    fprintf(stderr, "\r[%s] %ld/%ld frames  %.1f fps  %.0f s left ", bar, done, totalFrames, fps,
            left);
    fflush(stderr);
}

void begin_progress(Progress& progress, long total, bool quiet)
{
    progress.shown = !quiet && isatty(STDERR_FILENO) == 1;
    progress.total = total;
    progress.start = std::chrono::steady_clock::now();
    progress.lastDraw = -1.0;
}

void update_progress(Progress& progress, long done)
{
    if (!progress.shown) {
        return;
    }
    const double seconds = elapsed_seconds(progress);
    // The -1 set at the start lets the first update through at once.
    if (progress.lastDraw >= 0.0 && seconds - progress.lastDraw < redrawSeconds) {
        return;
    }
    progress.lastDraw = seconds;
    draw(progress, done, seconds);
}

void end_progress(Progress& progress, long done)
{
    if (!progress.shown) {
        return;
    }
    draw(progress, done, elapsed_seconds(progress));
    fputc('\n', stderr);
}
