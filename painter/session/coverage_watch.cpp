// When a painting has covered its surface; see coverage_watch.h.
#include "painter/session/coverage_watch.h"

#include <cstdlib>
#include <cstring>

// Compares each picture of a painting with the one given before it and counts the checks in a row
// that filled few holes. One CoverageWatch carries the earlier picture and that count between
// calls, so it serves one painting, with pictures handed over in order. begin_coverage_watch must
// succeed before the first coverage_settled, and end_coverage_watch releases the buffer.
static const int rgbBytes = 3;

// Whether the pixel at p is the background: each channel its byte or one more.
static bool is_background(const CoverageWatch& watch, const unsigned char* p)
{
    for (int c = 0; c < rgbBytes; c++) {
        // A background byte of 200 takes 200 and 201; 199 gives -1 and fails.
        const int above = p[c] - watch.background[c];
        if (above < 0 || above > 1) {
            return false;
        }
    }
    return true;
}

bool begin_coverage_watch(CoverageWatch& watch, int width, int height,
                          const unsigned char background[3])
{
    memcpy(watch.background, background, sizeof watch.background);
    watch.pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    watch.previous = static_cast<unsigned char*>(malloc(watch.pixels * rgbBytes));
    watch.started = false;
    watch.quietChecks = 0;
    watch.share = -1.0;
    if (watch.previous == nullptr) {
        watch.pixels = 0;
        return false;
    }
    return true;
}

void end_coverage_watch(CoverageWatch& watch)
{
    free(watch.previous);
    watch.previous = nullptr;
    watch.pixels = 0;
}

bool coverage_check_due(long frames)
{
    return frames > 0 && frames % coverageCheckFrames == 0;
}

bool coverage_settled(CoverageWatch& watch, const unsigned char* rgb)
{
    if (!watch.started) {
        memcpy(watch.previous, rgb, watch.pixels * rgbBytes);
        watch.started = true;
        return false;
    }
    size_t changed = 0;
    size_t covered = 0;
    for (size_t i = 0; i < watch.pixels * rgbBytes; i += rgbBytes) {
        int moved = 0;
        for (int c = 0; c < rgbBytes; c++) {
            moved += abs(rgb[i + c] - watch.previous[i + c]);
        }
        if (moved == 0) {
            continue;
        }
        changed++;
        const bool newly = moved > newlyCoveredStep ||
                           (is_background(watch, watch.previous + i) && !is_background(watch, rgb + i));
        covered += newly ? 1 : 0;
    }
    memcpy(watch.previous, rgb, watch.pixels * rgbBytes);
    // With no changed pixel the share is 0, which avoids dividing by zero and counts as quiet.
    watch.share = changed > 0 ? static_cast<double>(covered) / static_cast<double>(changed) : 0.0;
    // 29 of 1000 changed pixels is 0.029 and extends the run; 30 of 1000 is not under 0.03 and
    // restarts it at 0.
    watch.quietChecks = watch.share < settledShare ? watch.quietChecks + 1 : 0;
    return watch.quietChecks >= settledChecks;
}
