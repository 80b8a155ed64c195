// Picture files: PPM and PNG, written through the atomic writer
// (atomic_file.h); see image_file.h.
#include "common/image_file.h"

#include <spng.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Turns pictures in memory into PPM or PNG bytes and reads text chunks or pixels back out of PNG
// data. Writing fetches rows through one helper that puts the top row first; a PNG is encoded
// completely in memory before a byte reaches the path or stream. Reading goes through a PngSource,
// which feeds libspng from a file or a byte array and records what is needed to explain a failure.
// Opening yields a context tied to that source, the search or decoding runs on it, and closing
// releases both.
const char recipeTextKey[] = "painter-recipe";

static const int maxPngSide = 16384;                 // pixels, either side, on reading
static const size_t maxPngChunkBytes = 1 << 20;      // chunks other than pixels, together
static const size_t pngChunkAllowance = 4096;        // their keywords and headers besides
static const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// ---------------------------------------------------------------- PPM

static bool check_image(const RgbImage& image, FileError* error)
{
    // Runs before any row arithmetic, so the code after it can count on positive sizes and on 3 or
    // 4 channels.
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 ||
        (image.channels != 3 && image.channels != 4)) {
        return file_error(error, "no picture to write (%d x %d)", image.width, image.height);
    }
    return true;
}

static size_t row_bytes(const RgbImage& image)
{
    return static_cast<size_t>(image.width) * static_cast<size_t>(image.channels);
}

// Row y of the picture as the file sees it, 0 being the top row.
static const unsigned char* file_row(const RgbImage& image, int y)
{
    // For a picture 10 pixels wide and 4 high with 3 channels, stored bottom row first, y = 0
    // gives memory row 3 and so byte offset 90.
    const size_t rowBytes = row_bytes(image);
    int memoryRow = image.rowOrder == topRowFirst ? y : image.height - 1 - y;
    return image.pixels + static_cast<size_t>(memoryRow) * rowBytes;
}

bool write_ppm_stream(FILE* file, const RgbImage& image, FileError* error)
{
    if (!check_image(image, error)) {
        return false;
    }
    if (image.channels != 3) {
        return file_error(error, "a PPM file has no alpha");
    }
    char header[64];
    // The longest header, with two ten-digit sizes, is 29 characters, so 64 bytes hold it and
    // length is the full count.
    int length = snprintf(header, sizeof header, "P6 %d %d\n255\n", image.width, image.height);
    // Cleared so that a short write does not report an errno left over from some earlier call.
    errno = 0;
    if (fwrite(header, 1, length, file) != static_cast<size_t>(length)) {
        return errno_error(error, errno);
    }
    size_t rowBytes = static_cast<size_t>(image.width) * 3;
    for (int y = 0; y < image.height; y++) {
        if (fwrite(file_row(image, y), 1, rowBytes, file) != rowBytes) {
            return errno_error(error, errno);
        }
    }
    return true;
}

static bool ppm_writer(FILE* file, void* context, FileError* error)
{
    return write_ppm_stream(file, *static_cast<const RgbImage*>(context), error);
}

// Checks the picture before the atomic writer is started. A picture with alpha passes this check
// and is refused later, inside ppm_writer.
bool save_ppm(const char* path, const RgbImage& image, FileError* error)
{
    if (!check_image(image, error)) {
        return false;
    }
    return write_file_atomically(path, ppm_writer, const_cast<RgbImage*>(&image), error);
}

// ---------------------------------------------------------------- PNG writing

struct Bytes {
    const unsigned char* data;
    size_t size;
};

static bool bytes_writer(FILE* file, void* context, FileError* error)
{
    const Bytes* bytes = static_cast<const Bytes*>(context);
    errno = 0;
    if (fwrite(bytes->data, 1, bytes->size, file) != bytes->size) {
        return errno_error(error, errno);
    }
    return true;
}

static bool spng_fail(FileError* error, int code)
{
    return file_error(error, "%s", spng_strerror(code));
}

// Encodes image (and the text chunk, when textKey is set) into ctx's buffer.
static bool encode_png(spng_ctx* ctx, const RgbImage& image, const char* textKey,
                       const char* text, FileError* error)
{
    spng_ihdr ihdr;
    memset(&ihdr, 0, sizeof ihdr);
    ihdr.width = static_cast<uint32_t>(image.width);
    ihdr.height = static_cast<uint32_t>(image.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = image.channels == 4 ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA
                                          : SPNG_COLOR_TYPE_TRUECOLOR;
    int code = spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    if (code == 0) {
        code = spng_set_ihdr(ctx, &ihdr);
    }
    if (code == 0 && textKey != nullptr) {
        spng_text chunk;
        memset(&chunk, 0, sizeof chunk);
        // An empty text is refused here with the key in the reason, before libspng sees the chunk.
        if (text == nullptr || text[0] == '\0') {
            return file_error(error, "empty %s text chunk", textKey);
        }
        // The keyword array must also hold the terminating zero, so this test has to come before
        // strcpy: with 80 bytes, 79 characters fit and 80 are refused.
        if (strlen(textKey) >= sizeof chunk.keyword) {
            return spng_fail(error, SPNG_ETEXT_KEYWORD);
        }
        strcpy(chunk.keyword, textKey);
        chunk.type = SPNG_TEXT;
        chunk.text = const_cast<char*>(text);
        chunk.length = strlen(text);
        code = spng_set_text(ctx, &chunk, 1);
    }
    if (code == 0) {
        // Progressive mode passes no pixels here; they follow row by row, which lets file_row
        // reverse a bottom-first picture without a flipped copy. The finalize flag has libspng end
        // the PNG after the last row.
        code = spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG,
                                 SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    }
    const size_t rowBytes = row_bytes(image);
    for (int y = 0; code == 0 && y < image.height; y++) {
        code = spng_encode_row(ctx, file_row(image, y), rowBytes);
    }
    // libspng answers the last row with SPNG_EOI, which ends the loop like an error but means
    // success.
    if (code != 0 && code != SPNG_EOI) {
        return spng_fail(error, code);
    }
    return true;
}

bool encode_png_memory(const RgbImage& image, const char* textKey, const char* text,
                       unsigned char** png, size_t* size, FileError* error)
{
    if (!check_image(image, error)) {
        return false;
    }
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (ctx == nullptr) {
        return errno_error(error, ENOMEM);
    }
    bool ok = encode_png(ctx, image, textKey, text, error);
    if (ok) {
        int code = 0;
        // Takes the finished buffer out of the context, so it must happen before spng_ctx_free;
        // from here the memory belongs to the caller. *png is written only on success.
        void* buffer = spng_get_png_buffer(ctx, size, &code);
        if (buffer == nullptr) {
            ok = spng_fail(error, code);
        } else {
            *png = static_cast<unsigned char*>(buffer);
        }
    }
    spng_ctx_free(ctx);
    return ok;
}

// Where encoded PNG bytes go: a path, or a stream.
typedef bool (*PngSink)(const Bytes& bytes, void* destination, FileError* error);

// Encodes the PNG into memory and hands its bytes to sink.
static bool encode_and_write(const RgbImage& image, const char* textKey, const char* text,
                             PngSink sink, void* destination, FileError* error)
{
    unsigned char* png = nullptr;
    Bytes bytes = {nullptr, 0};
    // A failed encoding returns before sink is called, so a path or stream receives nothing of a
    // picture that could not be encoded.
    if (!encode_png_memory(image, textKey, text, &png, &bytes.size, error)) {
        return false;
    }
    bytes.data = png;
    // The bytes stay owned here; sink only borrows them for the call, and they are freed whether
    // or not it succeeds.
    const bool ok = sink(bytes, destination, error);
    free(png);
    return ok;
}

static bool write_to_path(const Bytes& bytes, void* path, FileError* error)
{
    return write_file_atomically(static_cast<const char*>(path), bytes_writer,
                                 const_cast<Bytes*>(&bytes), error);
}

static bool write_to_stream(const Bytes& bytes, void* file, FileError* error)
{
    return bytes_writer(static_cast<FILE*>(file), const_cast<Bytes*>(&bytes), error);
}

bool save_png(const char* path, const RgbImage& image, const char* textKey, const char* text,
              FileError* error)
{
    return encode_and_write(image, textKey, text, write_to_path, const_cast<char*>(path), error);
}

bool write_png_stream(FILE* file, const RgbImage& image, const char* textKey, const char* text,
                      FileError* error)
{
    return encode_and_write(image, textKey, text, write_to_stream, file, error);
}

// ---------------------------------------------------------------- PNG reading

// The file being decoded: an open file, or bytes in memory when file is
// null. It remembers its first bytes and the errno of a failed read, so that
// a failure can be told apart: not a PNG at all, an unreadable file, or a
// damaged PNG.
struct PngSource {
    FILE* file;
    const unsigned char* bytes;
    size_t size;
    unsigned char head[sizeof pngSignature];
    // Also the read position in memory, so setting it to 0 rewinds a byte array; a file needs
    // fseek as well.
    size_t bytesRead;
    int readErrno;
};

// Up to length bytes from the source; fewer only at its end or on an error.
static size_t read_source_bytes(PngSource* source, void* dest, size_t length)
{
    if (source->file != nullptr) {
        return fread(dest, 1, length, source->file);
    }
    // bytesRead never passes size, because n is capped at what is left, so this subtraction cannot
    // wrap.
    const size_t left = source->size - source->bytesRead;
    const size_t n = length < left ? length : left;
    if (n > 0) {
        memcpy(dest, source->bytes + source->bytesRead, n);
    }
    return n;
}

// The callback libspng pulls its input through. It must deliver exactly length bytes to return 0;
// a shorter read is reported as an I/O error or as the end of the data.
static int read_png_source(spng_ctx*, void* user, void* dest, size_t length)
{
    PngSource* source = static_cast<PngSource*>(user);
    size_t n = read_source_bytes(source, dest, length);
    // Fills head across calls of any length. After reads of 5 and 5 bytes, the first sets head[0]
    // to head[4], the second head[5] to head[7], and later ones leave it alone.
    for (size_t i = 0; i < n && source->bytesRead + i < sizeof source->head; i++) {
        source->head[source->bytesRead + i] = static_cast<unsigned char*>(dest)[i];
    }
    // Counted before the short-read test, so png_read_fail knows how much arrived even when the
    // read failed.
    source->bytesRead += n;
    if (n == length) {
        return 0;
    }
    if (source->file != nullptr && ferror(source->file)) {
        // EIO stands in when errno is 0, because a zero readErrno would mean that no read had
        // failed.
        source->readErrno = errno != 0 ? errno : EIO;
        return SPNG_IO_ERROR;
    }
    return SPNG_IO_EOF;
}

// The order of the tests decides the reason. A failed read comes first, as it can also leave the
// signature short. The signature comes before the early end, so a 3-byte file is "not a PNG file",
// while one cut off after its signature "ends early".
static bool png_read_fail(const PngSource& source, int code, FileError* error)
{
    if (source.readErrno != 0) {
        return errno_error(error, source.readErrno);
    }
    if (source.bytesRead < sizeof pngSignature ||
        memcmp(source.head, pngSignature, sizeof pngSignature) != 0) {
        return file_error(error, "not a PNG file");
    }
    if (code == SPNG_IO_EOF) {
        return file_error(error, "damaged PNG: file ends early");
    }
    if (code == SPNG_EUSER_WIDTH || code == SPNG_EUSER_HEIGHT) {
        return file_error(error, "picture larger than %d x %d", maxPngSide, maxPngSide);
    }
    if (code == SPNG_ECHUNK_LIMITS) {
        return file_error(error, "PNG chunks over the limit of %zu bytes", maxPngChunkBytes);
    }
    return file_error(error, "damaged PNG: %s", spng_strerror(code));
}

static void close_source(PngSource* source)
{
    if (source->file != nullptr) {
        fclose(source->file);  // read only: nothing to lose
    }
}

// Points ctx at source with the limits that keep a hostile file small.
static int set_png_source(spng_ctx* ctx, PngSource* source)
{
    // The context keeps the address of source, so that PngSource must stay in place, neither moved
    // nor copied for use, until the context is freed.
    int code = spng_set_png_stream(ctx, read_png_source, source);
    if (code == 0) {
        code = spng_set_image_limits(ctx, maxPngSide, maxPngSide);
    }
    if (code == 0) {
        // Both the limit for a single chunk and the one for all stored chunks become 1048576 +
        // 4096 = 1052672 bytes.
        code = spng_set_chunk_limits(ctx, maxPngChunkBytes + pngChunkAllowance,
                                     maxPngChunkBytes + pngChunkAllowance);
    }
    return code;
}

// Starts decoding source with the limits that keep a hostile file small.
static spng_ctx* open_png_source(PngSource* source, FileError* error)
{
    spng_ctx* ctx = spng_ctx_new(0);
    if (ctx == nullptr) {
        // Every failure here closes the source, so a caller that gets null has nothing left to
        // release.
        close_source(source);
        errno_error(error, ENOMEM);
        return nullptr;
    }
    const int code = set_png_source(ctx, source);
    if (code != 0) {
        spng_ctx_free(ctx);
        close_source(source);
        spng_fail(error, code);
        return nullptr;
    }
    return ctx;
}

static spng_ctx* open_png(const char* path, PngSource* source, FileError* error)
{
    // Zeroing sets bytesRead and readErrno to the state the callback and png_read_fail start from.
    memset(source, 0, sizeof *source);
    source->file = fopen(path, "rb");
    if (source->file == nullptr) {
        errno_error(error, errno);
        return nullptr;
    }
    return open_png_source(source, error);
}

static void close_png(spng_ctx* ctx, PngSource* source)
{
    spng_ctx_free(ctx);
    close_source(source);
}

// The index of the first tEXt chunk with keyword key, count when none.
static uint32_t text_chunk_index(const spng_text* chunks, uint32_t count, const char* key)
{
    uint32_t i = 0;
    // The type is compared too, so a compressed or international text chunk with the same keyword
    // is passed over.
    while (i < count && (chunks[i].type != SPNG_TEXT || strcmp(chunks[i].keyword, key) != 0)) {
        i++;
    }
    return i;
}

// Whether source, decoded again from its start taking ancillary chunks
// whatever their checksum, has a tEXt chunk with keyword key: one that a
// decoder checking the sums skipped, so there but damaged.
static bool damaged_text_chunk(PngSource* source, const char* key)
{
    // A source that cannot be rewound yields false, and the chunk is then reported as missing.
    if (source->file != nullptr && fseek(source->file, 0, SEEK_SET) != 0) {
        return false;
    }
    source->bytesRead = 0;
    // A fresh context, because the first one has already read past these chunks.
    spng_ctx* ctx = spng_ctx_new(0);
    uint32_t count = 0;
    bool found = false;
    if (ctx != nullptr && set_png_source(ctx, source) == 0 &&
        spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_USE) == 0 &&
        spng_get_text(ctx, nullptr, &count) == 0) {
        spng_text* chunks = static_cast<spng_text*>(calloc(count, sizeof *chunks));
        found = chunks != nullptr && spng_get_text(ctx, chunks, &count) == 0 &&
                text_chunk_index(chunks, count, key) < count;
        free(chunks);
    }
    spng_ctx_free(ctx);
    return found;
}

// The reason for a text chunk not found: missing, or skipped as damaged.
static bool no_text_chunk(PngSource* source, const char* key, FileError* error)
{
    // This second pass moves the read position of source, so the first context may only be freed
    // afterwards, not decode further.
    if (damaged_text_chunk(source, key)) {
        return file_error(error, "damaged PNG: %s text chunk with an invalid checksum", key);
    }
    return file_error(error, "no %s text chunk", key);
}

// Copies the first text chunk with keyword key among those before the pixels.
static bool find_text(spng_ctx* ctx, PngSource* source, const char* key, char* text,
                      size_t capacity, FileError* error)
{
    uint32_t count = 0;
    // With a null array libspng only reports the number of chunks, which sizes the array for the
    // second call. Having no text chunk at all is SPNG_ECHUNKAVAIL and gets the same diagnosis as
    // a keyword not found.
    int code = spng_get_text(ctx, nullptr, &count);
    if (code == SPNG_ECHUNKAVAIL) {
        return no_text_chunk(source, key, error);
    }
    if (code != 0) {
        return png_read_fail(*source, code, error);
    }
    spng_text* chunks = static_cast<spng_text*>(calloc(count, sizeof *chunks));
    if (chunks == nullptr) {
        return errno_error(error, ENOMEM);
    }
    bool ok = false;
    code = spng_get_text(ctx, chunks, &count);
    if (code != 0) {
        png_read_fail(*source, code, error);
    } else {
        const uint32_t i = text_chunk_index(chunks, count, key);
        // Reached when other text chunks are intact but none has this key.
        if (i == count) {
            no_text_chunk(source, key, error);
        } else if (chunks[i].length >= capacity) {
            file_error(error, "%s text too long (%zu bytes, at most %zu)", key, chunks[i].length,
                 capacity > 0 ? capacity - 1 : 0);
        } else {
            // The length test above leaves room for the terminator: a capacity of 10 takes 9
            // bytes, and a capacity of 0 takes no text, not even an empty one. On failure text is
            // left untouched.
            memcpy(text, chunks[i].text, chunks[i].length);
            text[chunks[i].length] = '\0';
            ok = true;
        }
    }
    free(chunks);
    return ok;
}

// The text chunk search of an opened source, which it closes.
static bool read_text_from(spng_ctx* ctx, PngSource* source, const char* key, char* text,
                           size_t capacity, FileError* error)
{
    // Opening has then already filled error and closed the source.
    if (ctx == nullptr) {
        return false;
    }
    bool ok = find_text(ctx, source, key, text, capacity, error);
    close_png(ctx, source);
    return ok;
}

bool read_png_text(const char* path, const char* key, char* text, size_t capacity,
                   FileError* error)
{
    PngSource source;
    spng_ctx* ctx = open_png(path, &source, error);
    return read_text_from(ctx, &source, key, text, capacity, error);
}

// bytes must stay valid for the whole call, since the source reads straight from them. With file
// null, closing frees only the context.
bool read_png_text_memory(const unsigned char* bytes, size_t size, const char* key, char* text,
                          size_t capacity, FileError* error)
{
    PngSource source;
    memset(&source, 0, sizeof source);
    source.bytes = bytes;
    source.size = size;
    spng_ctx* ctx = open_png_source(&source, error);
    return read_text_from(ctx, &source, key, text, capacity, error);
}

static bool decode_pixels(spng_ctx* ctx, const PngSource& source, int format,
                          unsigned char** pixels, int* width, int* height, FileError* error)
{
    spng_ihdr ihdr;
    // Reading the header also applies the size limits, so an oversized picture fails before its
    // buffer is allocated.
    int code = spng_get_ihdr(ctx, &ihdr);
    size_t size = 0;
    if (code == 0) {
        // The size follows the output format, not the file's: at most 16384 x 16384 x 3 =
        // 805306368 bytes for RGB, and 1073741824 for RGBA.
        code = spng_decoded_image_size(ctx, format, &size);
    }
    if (code != 0) {
        return png_read_fail(source, code, error);
    }
    unsigned char* buffer = static_cast<unsigned char*>(malloc(size));
    if (buffer == nullptr) {
        return errno_error(error, ENOMEM);
    }
    code = spng_decode_image(ctx, buffer, size, format, 0);
    if (code != 0) {
        // The outputs are set only after a full decode, so the caller has nothing to free on
        // failure.
        free(buffer);
        return png_read_fail(source, code, error);
    }
    *pixels = buffer;
    *width = static_cast<int>(ihdr.width);
    *height = static_cast<int>(ihdr.height);
    return true;
}

// The format alone decides between three and four bytes a pixel; libspng converts whatever the
// file holds to it.
static bool load_png_pixels(const char* path, int format, unsigned char** pixels, int* width,
                            int* height, FileError* error)
{
    PngSource source;
    spng_ctx* ctx = open_png(path, &source, error);
    if (ctx == nullptr) {
        return false;
    }
    bool ok = decode_pixels(ctx, source, format, pixels, width, height, error);
    close_png(ctx, &source);
    return ok;
}

bool load_png_rgb(const char* path, unsigned char** pixels, int* width, int* height,
                  FileError* error)
{
    return load_png_pixels(path, SPNG_FMT_RGB8, pixels, width, height, error);
}

bool load_png_rgba(const char* path, unsigned char** pixels, int* width, int* height,
                   FileError* error)
{
    return load_png_pixels(path, SPNG_FMT_RGBA8, pixels, width, height, error);
}
