// Pictures written a row at a time; see picture_rows.h.
#include "common/picture_rows.h"

#include <spng.h>

#include <cerrno>
#include <cmath>
#include <cstring>

// Writes a picture to a file or an open stream as its rows arrive, as PNG through libspng or as
// binary PPM, without keeping the rows. begin_picture_rows opens the destination and writes the
// header, add_picture_row passes on one row per call, and finish_picture_rows commits the file
// once the count is right. PictureRows holds the state they share: open guards the calls, and
// toStream tells whether there is an atomic file to commit or abandon. Failures after opening go
// through fail_rows, which releases the encoder and drops the file.
static const double metresPerInch = 0.0254;
static const int phyMetreUnit = 1;  // pHYs: pixels per metre

unsigned int pixels_per_metre(double dotsPerInch)
{
    // 300 / 0.0254 = 11811.02, stored as 11811.
    return static_cast<unsigned int>(std::lround(dotsPerInch / metresPerInch));
}

// A failure of libspng: its message, or the system's for a failed write.
static bool encoder_failure(FileError* error, int code)
{
    // errno is meaningful here only because the callers set it to 0 before libspng writes;
    // otherwise an old value could be reported.
    if (code == SPNG_IO_ERROR && errno != 0) {
        return errno_error(error, errno);
    }
    return file_error(error, "%s", spng_strerror(code));
}

// Leaves rows->file alone: the caller must still commit or abandon it. For PPM the encoder is
// null, which spng_ctx_free accepts.
static void end_rows(PictureRows* rows)
{
    spng_ctx_free(static_cast<spng_ctx*>(rows->encoder));
    rows->encoder = nullptr;
    rows->open = false;
}

void abandon_picture_rows(PictureRows* rows)
{
    // Read before end_rows clears open. With open false the file is left alone, so a second call,
    // or one after a finish, does not abandon it again.
    const bool ownFile = rows->open && !rows->toStream;
    end_rows(rows);
    if (ownFile) {
        abandon_atomic_file(&rows->file);
    }
}

// Fails the rows: the file abandoned, false returned.
static bool fail_rows(PictureRows* rows)
{
    abandon_picture_rows(rows);
    return false;
}

// The PNG's header, its chunks and the start of its progressive encoding.
static bool begin_png(PictureRows* rows, const PictureNotes& notes, FileError* error)
{
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    // Stored at once, so that fail_rows in begin_picture_rows frees the context whichever way this
    // method fails.
    rows->encoder = ctx;
    if (ctx == nullptr) {
        return errno_error(error, ENOMEM);
    }
    spng_ihdr ihdr;
    memset(&ihdr, 0, sizeof ihdr);
    ihdr.width = static_cast<uint32_t>(rows->width);
    ihdr.height = static_cast<uint32_t>(rows->height);
    ihdr.bit_depth = 8;
    ihdr.color_type = rows->channels == 4 ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    // From here a step runs only while code is 0, so the first failure is the one reported at the
    // end.
    int code = spng_set_png_file(ctx, rows->stream);
    if (code == 0) {
        code = spng_set_ihdr(ctx, &ihdr);
    }
    if (code == 0 && notes.textKey != nullptr) {
        if (notes.text == nullptr || notes.text[0] == '\0') {
            return file_error(error, "empty %s text chunk", notes.textKey);
        }
        spng_text chunk;
        memset(&chunk, 0, sizeof chunk);
        // The keyword array must also hold the terminator; this test is what lets the strcpy below
        // fit.
        if (strlen(notes.textKey) >= sizeof chunk.keyword) {
            return encoder_failure(error, SPNG_ETEXT_KEYWORD);
        }
        strcpy(chunk.keyword, notes.textKey);
        chunk.type = SPNG_TEXT;
        chunk.text = const_cast<char*>(notes.text);
        chunk.length = strlen(notes.text);
        code = spng_set_text(ctx, &chunk, 1);
    }
    if (code == 0 && notes.dotsPerInch > 0.0) {
        spng_phys phys;
        phys.ppu_x = pixels_per_metre(notes.dotsPerInch);
        phys.ppu_y = phys.ppu_x;
        phys.unit_specifier = phyMetreUnit;
        code = spng_set_phys(ctx, &phys);
    }
    errno = 0;
    if (code == 0) {
        // No pixels are passed: progressive mode only starts the image here, and add_picture_row
        // supplies the rows. The finalize flag has libspng write the end of the PNG after the last
        // row.
        code = spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG,
                                 SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    }
    return code == 0 || encoder_failure(error, code);
}

static bool begin_ppm(PictureRows* rows, FileError* error)
{
    // Reached with 3 or 4 channels, since begin_picture_rows has refused other counts. The file is
    // already open by then, and fail_rows drops it.
    if (rows->channels != 3) {
        return file_error(error, "a PPM file has no alpha");
    }
    errno = 0;
    if (fprintf(rows->stream, "P6 %d %d\n255\n", rows->width, rows->height) < 0) {
        return errno_error(error, errno);
    }
    return true;
}

bool begin_picture_rows(PictureRows* rows, RowFormat format, const char* path, FILE* stream,
                        int width, int height, int channels, const PictureNotes& notes,
                        FileError* error)
{
    memset(rows, 0, sizeof *rows);
    rows->format = format;
    rows->width = width;
    rows->height = height;
    rows->channels = channels;
    rows->file.listed = -1;
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) {
        return file_error(error, "no picture to write (%d x %d)", width, height);
    }
    rows->toStream = stream != nullptr;
    if (rows->toStream) {
        rows->stream = stream;
    } else if (open_atomic_file(path, &rows->file, error)) {
        rows->stream = rows->file.file;
    } else {
        return false;
    }
    // Must come before the header is written: abandon_picture_rows drops the file only when open
    // is set, so a header that fails would otherwise leave it behind.
    rows->open = true;
    const bool begun = format == pngRows ? begin_png(rows, notes, error) : begin_ppm(rows, error);
    return begun || fail_rows(rows);
}

bool add_picture_row(PictureRows* rows, const unsigned char* row, FileError* error)
{
    // An extra row is an error that abandons the whole picture, including the rows already
    // written.
    if (!rows->open || rows->rowsWritten >= rows->height) {
        file_error(error, "row %d of a picture of %d rows", rows->rowsWritten + 1, rows->height);
        return fail_rows(rows);
    }
    const size_t length = static_cast<size_t>(rows->width) * static_cast<size_t>(rows->channels);
    errno = 0;
    if (rows->format == pngRows) {
        const int code = spng_encode_row(static_cast<spng_ctx*>(rows->encoder), row, length);
        const bool last = rows->rowsWritten + 1 == rows->height;
        // libspng answers the last row with SPNG_EOI, which is success there. The same code on an
        // earlier row is a failure.
        if (code != 0 && !(last && code == SPNG_EOI)) {
            encoder_failure(error, code);
            return fail_rows(rows);
        }
    } else if (fwrite(row, 1, length, rows->stream) != length) {
        errno_error(error, errno);
        return fail_rows(rows);
    }
    rows->rowsWritten++;
    return true;
}

bool finish_picture_rows(PictureRows* rows, FileError* error)
{
    if (!rows->open || rows->rowsWritten != rows->height) {
        file_error(error, "picture ended after %d of %d rows", rows->rowsWritten, rows->height);
        return fail_rows(rows);
    }
    const bool toStream = rows->toStream;
    // Comes before the commit, so that open is already false and a later abandon_picture_rows
    // can't touch the committed file. For a stream this is all there is to do.
    end_rows(rows);
    return toStream || commit_atomic_file(&rows->file, error);
}
