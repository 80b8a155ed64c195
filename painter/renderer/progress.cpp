// The progress bar; see progress.h.
#include "painter/renderer/progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

static const int barWidth = 30;           // characters between the brackets
static const double redrawSeconds = 0.1;  // least time between two redraws

static bool shown = false;
static long totalFrames = 0;
static std::chrono::steady_clock::time_point startTime;
static double lastDraw = -1.0;

static double elapsed_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
}

static void draw(long done, double seconds)
{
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

void begin_progress(long total, bool quiet)
{
    shown = !quiet && isatty(STDERR_FILENO) == 1;
    totalFrames = total;
    startTime = std::chrono::steady_clock::now();
    lastDraw = -1.0;
}

void update_progress(long done)
{
    if (!shown) {
        return;
    }
    const double seconds = elapsed_seconds();
    if (lastDraw >= 0.0 && seconds - lastDraw < redrawSeconds) {
        return;
    }
    lastDraw = seconds;
    draw(done, seconds);
}

void end_progress(long done)
{
    if (!shown) {
        return;
    }
    draw(done, elapsed_seconds());
    fputc('\n', stderr);
}
