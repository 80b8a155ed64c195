// One-page PDF files through cairo; see pdf_file.h.
#include "common/pdf_file.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/paper.h"  // mmPerInch, pointsPerInch

// Collects a picture row by row in a cairo image surface, then draws it onto a single PDF page in
// one go. The order is begin_pdf, add_pdf_row for the rows from the top, then finish_pdf, or
// abandon_pdf to give up. PdfFile carries the state between calls: rowsWritten says where the next
// row goes, and open whether rows are still taken. The destination is checked at the start but
// written in finish_pdf, where write_file_atomically calls pdf_writer, and draw_page sends cairo's
// output through write_to_file.
static const double channelMax = 255.0;

// Cairo measures PDF pages in points: 210 mm become 595.28.
static double points(double mm)
{
    return mm / mmPerInch * pointsPerInch;
}

// Can run twice, or after a begin_pdf that failed: the pointer is cleared, and
// cairo_surface_destroy ignores null.
static void end_pdf(PdfFile* pdf)
{
    cairo_surface_destroy(static_cast<cairo_surface_t*>(pdf->image));
    pdf->image = nullptr;
    pdf->open = false;
}

// Dropping the image is enough, because nothing goes to the path before finish_pdf.
void abandon_pdf(PdfFile* pdf)
{
    end_pdf(pdf);
}

static bool fail_pdf(PdfFile* pdf)
{
    end_pdf(pdf);
    return false;
}

// Only a regular file or a new name: a PDF is not streamed into a device.
static bool check_destination(const char* path, FileError* error)
{
    struct stat info;
    // stat follows symbolic links, so a link to a device is refused too. A failed stat passes as a
    // new name, and any real trouble is left for the write to report.
    if (stat(path, &info) == 0 && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ||
                                   S_ISFIFO(info.st_mode))) {
        return file_error(error, "a PDF is written only to a file");
    }
    return true;
}

bool begin_pdf(PdfFile* pdf, const char* path, const PdfPage& page, int width, int height,
               int channels, FileError* error)
{
    // Cleared before any check, so that on every early return image is null and open false, and
    // the other calls can still be made.
    memset(pdf, 0, sizeof *pdf);
    // Copies the creator pointer, not its text, which must stay valid until finish_pdf has drawn
    // the page.
    pdf->page = page;
    pdf->width = width;
    pdf->height = height;
    pdf->channels = channels;
    if (width <= 0 || height <= 0 || width > maxPdfSide || height > maxPdfSide ||
        (channels != 3 && channels != 4)) {
        return file_error(error, "a PDF's picture is 1 to %d pixels a side, not %d x %d",
                          maxPdfSide, width, height);
    }
    // One byte is kept for the terminator, so the snprintf below can't cut the path short.
    if (strlen(path) >= sizeof pdf->path) {
        return file_error(error, "%s", strerror(ENAMETOOLONG));
    }
    if (!check_destination(path, error)) {
        return false;
    }
    snprintf(pdf->path, sizeof pdf->path, "%s", path);
    cairo_surface_t* image = cairo_image_surface_create(
        channels == 4 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    // Cairo reports failure through an error surface rather than null, so the status is what must
    // be tested.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return errno_error(error, ENOMEM);
    }
    pdf->image = image;
    pdf->open = true;
    return true;
}

// Cairo's pixels are native 32-bit words, alpha premultiplied.
bool add_pdf_row(PdfFile* pdf, const unsigned char* row, FileError* error)
{
    if (!pdf->open || pdf->rowsWritten >= pdf->height) {
        file_error(error, "row %d of a picture of %d rows", pdf->rowsWritten + 1, pdf->height);
        return fail_pdf(pdf);
    }
    cairo_surface_t* image = static_cast<cairo_surface_t*>(pdf->image);
    // Cairo requires a flush before its pixels are touched directly and cairo_surface_mark_dirty
    // afterwards; without the pair it may use stale contents.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // Rows are stride bytes apart, a distance cairo chooses, so it is asked for and not computed
    // from the width.
    uint32_t* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(pdf->rowsWritten) * stride);
    for (int x = 0; x < pdf->width; x++) {
        const unsigned char* p = row + static_cast<size_t>(x) * pdf->channels;
        uint32_t a = pdf->channels == 4 ? p[3] : 255;
        uint32_t rgb[3];
        for (int c = 0; c < 3; c++) {
            // Premultiplied and rounded to nearest: 200 at alpha 128 gives (25600 + 127) / 255 =
            // 100. At alpha 255 the value is unchanged.
            rgb[c] = pdf->channels == 4 ? (p[c] * a + 127) / 255 : p[c];
        }
        out[x] = a << 24 | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    }
    cairo_surface_mark_dirty(image);
    pdf->rowsWritten++;
    return true;
}

static cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length)
{
    FILE* file = static_cast<FILE*>(closure);
    // A short write becomes cairo's write error, which stays on the surface until draw_page reads
    // its status.
    return fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// The page drawn into the PDF surface over the open file; false with errno
// set (or EIO) when cairo could not write it.
static bool draw_page(const PdfFile& pdf, FILE* file)
{
    const PdfPage& page = pdf.page;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        write_to_file, file, points(page.widthMm), points(page.heightMm));
    if (page.creator != nullptr) {
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, page.creator);
    }
    cairo_t* cr = cairo_create(surface);
    if (!page.transparent) {
        cairo_set_source_rgb(cr, page.background[0] / channelMax, page.background[1] / channelMax,
                             page.background[2] / channelMax);
        cairo_paint(cr);
    }
    cairo_translate(cr, points(page.pictureXMm), points(page.pictureYMm));
    // After this one unit is one picture pixel: 2244 pixels over 190 mm (538.58 points) are about
    // 0.24 points each. The translation comes first so that its offset is in points, not in scaled
    // pixels.
    cairo_scale(cr, points(page.pictureWidthMm) / pdf.width, points(page.pictureHeightMm) / pdf.height);
    // Set after the transformations, because cairo fixes a source to the coordinates in force when
    // it is set. The filter belongs to this source, so it has to follow.
    cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(pdf.image), 0.0, 0.0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_show_page(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // Finishing sends the remaining PDF through write_to_file, so the surface's status is final
    // only after this call, and file must still be open here.
    cairo_surface_finish(surface);
    const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!(drawn && written) && errno == 0) {
        errno = EIO;
    }
    return drawn && written;
}

static bool pdf_writer(FILE* file, void* context, FileError*)
{
    // Cleared so that an errno left by an earlier call isn't taken for the cause; draw_page puts
    // EIO there if nothing else set it.
    errno = 0;
    return draw_page(*static_cast<const PdfFile*>(context), file);
}

bool finish_pdf(PdfFile* pdf, FileError* error)
{
    // Missing rows are an error, and the path is not touched in that case.
    if (!pdf->open || pdf->rowsWritten != pdf->height) {
        file_error(error, "picture ended after %d of %d rows", pdf->rowsWritten, pdf->height);
        return fail_pdf(pdf);
    }
    cairo_surface_flush(static_cast<cairo_surface_t*>(pdf->image));
    const bool written = write_file_atomically(pdf->path, pdf_writer, pdf, error);
    // The image is released whether or not the write succeeded, so a failed finish can't be tried
    // again.
    end_pdf(pdf);
    return written;
}
