// The PNG text-chunk reader as a fuzz target; see fuzz_targets.h.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/image_file.h"
#include "painter/session/recipe.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/support/fuzz_check.h"

// The small buffer: texts of this many bytes or more are too long for it.
static const size_t smallCapacity = 32;
// Chunks start right after these bytes, so this is both the length has_png_signature compares and
// the offset where repair_png_checksums begins.
static const size_t pngSignatureBytes = 8;
// Four bytes each: a chunk without data takes exactly 12 bytes.
static const size_t chunkOverhead = 12;  // length, type and checksum

// Filled by the large read in check_once, then parsed by check_file_reader and passed on to
// fuzz_recipe_text. That target formats into a static buffer of its own, so it doesn't overwrite
// its input.
static char text[maxRecipeText + 1];
static Recipe fileRecipe;  // what the file reader made of the bytes
static Recipe textRecipe;  // what the recipe parser made of the chunk's text
// Both sides of check_file_reader use this name, so that their messages can be compared whole.
static const char fileName[] = "fuzz.png";

static bool starts_with(const char* s, const char* prefix)
{
    // A string shorter than the prefix differs at its terminator, so the comparison doesn't run
    // past it.
    return strncmp(s, prefix, strlen(prefix)) == 0;
}

// The reasons image_file.h gives for a PNG, and the one a memory read can
// add of its own.
static bool known_reason(const char* reason)
{
    // Compared as prefixes because some reasons continue with details, such as the byte counts
    // after "too long (".
    static const char* const prefixes[] = {
        "not a PNG file",
        "damaged PNG: ",
        "picture larger than 16384 x 16384",
        "PNG chunks over the limit of 1048576 bytes",
        "no painter-recipe text chunk",
        "painter-recipe text too long (",
    };
    for (const char* p : prefixes) {
        if (starts_with(reason, p)) {
            return true;
        }
    }
    // Out of memory is the one reason that must match in full.
    return strcmp(reason, strerror(ENOMEM)) == 0;
}

static bool has_png_signature(const unsigned char* data, size_t size)
{
    // Eight separate bytes without a terminator, hence memcmp and not a string comparison.
    static const unsigned char signature[pngSignatureBytes] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The size test comes first, so a shorter input is not read past its end.
    return size >= pngSignatureBytes && memcmp(data, signature, pngSignatureBytes) == 0;
}

// Checks a reason given for a failed read: it must be a non-empty, terminated, single line that
// known_reason accepts.
static bool check_reason(const FileError& error, char* why, size_t whySize)
{
    // A result equal to the array's size means there is no terminator. This has to be settled
    // before strchr and known_reason, which read the reason as a string.
    const size_t length = strnlen(error.reason, sizeof error.reason);
    if (length == 0 || length == sizeof error.reason) {
        return broken(why, whySize, "empty or unterminated reason");
    }
    if (strchr(error.reason, '\n') != nullptr || !known_reason(error.reason)) {
        return broken(why, whySize, "unexpected reason \"%s\"", error.reason);
    }
    return true;
}

// The reader of a whole file in memory (the page's Open recipe), on bytes
// with the PNG signature: the chunk reader's reason with the file's name
// when it found no text, else the recipe parser's verdict on the text.
static bool check_file_reader(const unsigned char* data, size_t size, bool found,
                              const FileError& error, char* why, size_t whySize)
{
    char message[512] = "";
    const bool read = read_recipe_bytes(data, size, fileName, fileRecipe, message, sizeof message);
    char expected[512] = "";
    bool parsed = false;
    // Relies on text still holding what check_once read from these same bytes.
    if (found) {
        parsed = parse_recipe(text, strlen(text), fileName, textRecipe, expected, sizeof expected);
    } else {
        // Gives for example "fuzz.png: not a PNG file".
        snprintf(expected, sizeof expected, "%s: %s", fileName, error.reason);
    }
    // The messages matter only when both sides refuse; when both accept, the equal verdict is
    // enough.
    if (read != parsed || (!read && strcmp(message, expected) != 0)) {
        return broken(why, whySize, "the file reader said %s \"%s\", the chunk and parser %s \"%s\"",
                      read ? "yes" : "no", message, parsed ? "yes" : "no", expected);
    }
    return true;
}

// Reads the same bytes into a large and a small buffer and compares the two outcomes, then the
// file reader's. Text that was found finally goes through the recipe target.
static bool check_once(const unsigned char* data, size_t size, char* why, size_t whySize)
{
    FileError error;
    FileError smallError;
    char small[smallCapacity];
    const bool found = read_png_text_memory(data, size, recipeTextKey, text, sizeof text, &error);
    const bool foundSmall =
        read_png_text_memory(data, size, recipeTextKey, small, sizeof small, &smallError);
    if (!found) {
        if (foundSmall) {
            return broken(why, whySize, "only the small buffer found the text");
        }
        if (strcmp(error.reason, smallError.reason) != 0) {
            return broken(why, whySize, "reasons differ by buffer: \"%s\", \"%s\"",
                          error.reason, smallError.reason);
        }
        // The reason is checked before it becomes part of the message check_file_reader expects.
        // Bytes without the signature skip that comparison.
        return check_reason(error, why, whySize) &&
               (!has_png_signature(data, size) ||
                check_file_reader(data, size, found, error, why, whySize));
    }
    if (has_png_signature(data, size) && !check_file_reader(data, size, found, error, why, whySize)) {
        return false;
    }
    // Counts up to the first zero byte, so it can be less than the chunk's length if the chunk's
    // text contains one.
    const size_t length = strlen(text);
    if (foundSmall && strcmp(small, text) != 0) {
        return broken(why, whySize, "the small buffer got other text");
    }
    if (!foundSmall) {
        // The chunk's length, which the big buffer's terminator must follow.
        size_t chunkLength = 0;
        size_t most = 0;
        // A result of 2 means the wording up to the second number matched and both numbers were
        // read.
        if (sscanf(smallError.reason, "painter-recipe text too long (%zu bytes, at most %zu)",
                   &chunkLength, &most) != 2) {
            return broken(why, whySize, "small buffer failed with \"%s\"", smallError.reason);
        }
        // The 32-byte buffer holds 31 bytes and a terminator. A text of 40 bytes must therefore
        // report "40 bytes, at most 31" and have its terminator at text[40]. The test against
        // sizeof text comes before the index, which keeps that read inside the buffer.
        if (most != smallCapacity - 1 || chunkLength < smallCapacity || chunkLength < length ||
            chunkLength >= sizeof text || text[chunkLength] != '\0') {
            return broken(why, whySize, "wrong length in \"%s\" for a text of %zu bytes",
                          smallError.reason, length);
        }
    }
    // What load_recipe does with the chunk it found.
    return fuzz_recipe_text(reinterpret_cast<const unsigned char*>(text), length, why, whySize);
}

static unsigned long crcTable[256];

// Works out the CRC step for each byte value in advance: eight shifts, with the reflected CRC-32
// polynomial applied whenever the bit shifted out is 1.
static void make_crc_table()
{
    for (unsigned long n = 0; n < 256; n++) {
        unsigned long c = n;
        for (int k = 0; k < 8; k++) {
            c = (c & 1) != 0 ? 0xedb88320UL ^ (c >> 1) : c >> 1;
        }
        crcTable[n] = c;
    }
}

static unsigned long png_crc(const unsigned char* bytes, size_t size)
{
    // Entry 1 shows whether the table has been filled: it is nonzero afterwards, whereas entry 0
    // stays zero even in a filled table.
    if (crcTable[1] == 0) {
        make_crc_table();
    }
    // PNG's CRC starts with all ones and is inverted at the end. The four bytes "IEND" alone give
    // 0xae426082.
    unsigned long c = 0xffffffffUL;
    for (size_t i = 0; i < size; i++) {
        c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >> 8);
    }
    return c ^ 0xffffffffUL;
}

static unsigned long read_be32(const unsigned char* p)
{
    // Each byte is widened before its shift, so a first byte of 0x80 or more doesn't overflow an
    // int. Bytes 00 00 01 02 give 258.
    return (static_cast<unsigned long>(p[0]) << 24) | (static_cast<unsigned long>(p[1]) << 16) |
           (static_cast<unsigned long>(p[2]) << 8) | static_cast<unsigned long>(p[3]);
}

void repair_png_checksums(unsigned char* data, size_t size)
{
    size_t at = pngSignatureBytes;
    // Continues while at least an empty chunk fits, which also keeps the subtraction below from
    // wrapping around.
    while (at + chunkOverhead <= size) {
        const unsigned long length = read_be32(data + at);
        // Compares with the room left instead of adding length to at, since a huge length could
        // overflow the sum.
        if (length > size - at - chunkOverhead) {
            return;
        }
        // The checksum covers the type and the data but not the length field, so it starts 4 bytes
        // in and spans 4 more than length.
        const unsigned long crc = png_crc(data + at + 4, 4 + length);
        unsigned char* out = data + at + 8 + length;
        for (int k = 0; k < 4; k++) {
            // Highest byte first: the shifts are 24, 16, 8 and 0.
            out[k] = static_cast<unsigned char>(crc >> (24 - 8 * k));
        }
        // A first chunk at 8 with 13 data bytes puts the next one at 8 + 12 + 13 = 33.
        at += chunkOverhead + length;
    }
}

bool fuzz_png_text(const unsigned char* data, size_t size, char* why, size_t whySize)
{
    if (!check_once(data, size, why, whySize)) {
        return false;
    }
    // An empty input has no checksum to repair, and its data pointer may be null, which memcmp
    // must not be given.
    if (size == 0) {
        return true;
    }
    // The repair works in place and the input is const, so it needs a copy.
    std::vector<unsigned char> repaired(data, data + size);
    repair_png_checksums(repaired.data(), repaired.size());
    // Nothing changed, so a second check would only repeat the first.
    if (memcmp(repaired.data(), data, size) == 0) {
        return true;
    }
    if (!check_once(repaired.data(), repaired.size(), why, whySize)) {
        // Appends to the description already in why, cut to the room left, so a failure shows
        // which of the two passes it came from.
        const size_t n = strlen(why);
        snprintf(why + n, whySize - n, " (with checksums put right)");
        return false;
    }
    return true;
}
