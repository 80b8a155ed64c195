// Canvas snapshot, drawing and PPM export; see canvas.h.
#include "painter/session/canvas.h"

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

unsigned char* canvas = nullptr;
RowOrder canvasRowOrder = bottomRowFirst;

const char imageFileName[] = "normalized.ppm";
static const char tempFileTemplate[] = "normalized.ppm.XXXXXX";

static size_t canvas_row_bytes()
{
    return static_cast<size_t>(viewParams.canvasWidth) * 3;
}

bool init_canvas()
{
    if (canvas == nullptr) {
        canvas = static_cast<unsigned char*>(
            malloc(canvas_row_bytes() * static_cast<size_t>(viewParams.canvasHeight)));
    }
    return canvas != nullptr;
}

RgbImage canvas_image()
{
    return RgbImage{canvas, viewParams.canvasWidth, viewParams.canvasHeight, canvasRowOrder};
}

unsigned char colour_to_byte(float x)
{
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
    const size_t pixels =
        static_cast<size_t>(viewParams.canvasWidth) * static_cast<size_t>(viewParams.canvasHeight);
    for (size_t i = 0; i < pixels; i++) {
        canvas[3 * i] = rgb[0];
        canvas[3 * i + 1] = rgb[1];
        canvas[3 * i + 2] = rgb[2];
    }
}

// Rows lie back to back: an alignment of 1 for any width (a row of 2,400
// bytes is a multiple of OpenGL's default 4, which is put back after).
void snapshot_canvas()
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, viewParams.canvasWidth, viewParams.canvasHeight, GL_RGB,
                 GL_UNSIGNED_BYTE, canvas);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

void draw_canvas()
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2f(0.0f, static_cast<float>(viewParams.canvasHeight));
    glDrawPixels(viewParams.canvasWidth, viewParams.canvasHeight, GL_RGB, GL_UNSIGNED_BYTE,
                 canvas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Header and rows, top row first. Returns false, with errno set, on the
// first failed write.
static bool write_ppm(FILE* f)
{
    char header[256];
    int length = snprintf(header, sizeof header, "P6 %d %d\n255\n", viewParams.canvasWidth,
                          viewParams.canvasHeight);
    if (fwrite(header, 1, length, f) != static_cast<size_t>(length)) {
        return false;
    }
    size_t rowBytes = canvas_row_bytes();
    for (int i = 0; i < viewParams.canvasHeight; i++) {
        const int row = canvasRowOrder == bottomRowFirst ? viewParams.canvasHeight - 1 - i : i;
        if (fwrite(canvas + row * rowBytes, 1, rowBytes, f) != rowBytes) {
            return false;
        }
    }
    return fflush(f) == 0;
}

// Gives the temporary file the permissions a plain fopen would have given.
static void set_default_mode(int fd)
{
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

static bool fail(const char* tempName, int fd, FILE* f)
{
    int reason = errno;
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
    sigaction(SIGXFSZ, &ignore, &previous);

    char tempName[sizeof tempFileTemplate];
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
            ok = fail(tempName, -1, nullptr);
        } else if (rename(tempName, imageFileName) != 0) {
            ok = fail(tempName, -1, nullptr);
        } else {
            ok = true;
        }
    }
    sigaction(SIGXFSZ, &previous, nullptr);
    return ok;
}
