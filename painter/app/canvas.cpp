// Canvas snapshot, drawing and PPM export; see canvas.h.
#include "painter/app/canvas.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "painter/render/view.h"

// Holds the window's picture as RGB bytes, which can be filled with the background, read from the
// window, drawn back or saved as a PPM file. All of these share this one array and take the size
// from viewParams. Saving writes a temporary file and renames it into place as the last step, with
// each failure passing through fail.
unsigned char canvas[maxCanvasBytes];

const char imageFileName[] = "normalized.ppm";
static const char tempFileTemplate[] = "normalized.ppm.XXXXXX";

static int canvas_row_bytes()
{
    return viewParams.canvasWidth * 3;
}

unsigned char colour_to_byte(float x)
{
    // 0.5 gives 127.5 and so 127; 1.2 gives 306, clamped to 255.
    int v = static_cast<int>(x * 255.0f);
    if (v < 0) {
        return 0;
    }
    if (v > 255) {
        return 255;
    }
    return static_cast<unsigned char>(v);
}

void fill_canvas()
{
    unsigned char rgb[3];
    for (int k = 0; k < 3; k++) {
        rgb[k] = colour_to_byte(viewParams.background[k]);
    }
    int pixels = viewParams.canvasWidth * viewParams.canvasHeight;
    for (int i = 0; i < pixels; i++) {
        canvas[3 * i] = rgb[0];
        canvas[3 * i + 1] = rgb[1];
        canvas[3 * i + 2] = rgb[2];
    }
}

// A row of 2,400 bytes is a multiple of the default alignment of 4, so the
// rows lie back to back.
void snapshot_canvas()
{
    glReadPixels(0, 0, viewParams.canvasWidth, viewParams.canvasHeight, GL_RGB,
                 GL_UNSIGNED_BYTE, canvas);
}

void draw_canvas()
{
    // glDrawPixels puts row 0 at the raster position and goes up from there, so the position is
    // the bottom edge: y runs downward in the overlay.
    glRasterPos2f(0.0f, static_cast<float>(viewParams.canvasHeight));
    glDrawPixels(viewParams.canvasWidth, viewParams.canvasHeight, GL_RGB, GL_UNSIGNED_BYTE,
                 canvas);
}

// Header and rows, top row first. Returns false, with errno set, on the
// first failed write.
static bool write_ppm(FILE* f)
{
    char header[256];
    // For a canvas of 800 by 800 this is 15 bytes.
    int length = snprintf(header, sizeof header, "P6 %d %d\n255\n", viewParams.canvasWidth,
                          viewParams.canvasHeight);
    if (fwrite(header, 1, length, f) != static_cast<size_t>(length)) {
        return false;
    }
    size_t rowBytes = canvas_row_bytes();
    // The canvas starts with the bottom row and PPM with the top one, so the rows are written from
    // the last to the first.
    for (int row = viewParams.canvasHeight - 1; row >= 0; row--) {
        if (fwrite(canvas + row * rowBytes, 1, rowBytes, f) != rowBytes) {
            return false;
        }
    }
    // Pushes out what stdio still buffers, so a late write error is seen here.
    return fflush(f) == 0;
}

// Gives the temporary file the permissions a plain fopen would have given.
static void set_default_mode(int fd)
{
    // umask can be read only by setting it, so it is put back at once. mkstemp makes the file
    // 0600; a mask of 022 turns that into 0644.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

// Cleans up and reports a failed save. Callers pass only what is still open or on disk.
static bool fail(const char* tempName, int fd, FILE* f)
{
    // Taken first, because closing and unlinking may change errno.
    int reason = errno;
    // The stream owns the descriptor, so only one of the two is closed.
    if (f != nullptr) {
        fclose(f);
    } else if (fd >= 0) {
        close(fd);
    }
    if (tempName != nullptr) {
        unlink(tempName);
    }
    fprintf(stderr, "painter: cannot save %s: %s\n", imageFileName, strerror(reason));
    return false;
}

bool save_canvas()
{
    // A file-size limit would otherwise kill the process mid-write.
    struct sigaction ignore;
    struct sigaction previous;
    memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    // With the signal ignored, a write over the limit fails with EFBIG and takes the ordinary
    // failure path.
    sigaction(SIGXFSZ, &ignore, &previous);

    char tempName[sizeof tempFileTemplate];
    // mkstemp replaces the X's in place, so it needs a writable copy.
    memcpy(tempName, tempFileTemplate, sizeof tempFileTemplate);
    bool ok = false;
    int fd = mkstemp(tempName);
    if (fd < 0) {
        ok = fail(nullptr, -1, nullptr);
    } else {
        set_default_mode(fd);
        FILE* f = fdopen(fd, "wb");
        if (f == nullptr) {
            ok = fail(tempName, fd, nullptr);
        } else if (!write_ppm(f)) {
            ok = fail(tempName, fd, f);
        } else if (fclose(f) != 0) {
            // The stream is gone even when fclose fails, so neither it nor fd is passed on.
            ok = fail(tempName, -1, nullptr);
        } else if (rename(tempName, imageFileName) != 0) {
            // Both names are in the current directory, so the rename replaces the old file in one
            // step.
            ok = fail(tempName, -1, nullptr);
        } else {
            ok = true;
        }
    }
    sigaction(SIGXFSZ, &previous, nullptr);
    return ok;
}
