// Picture files: PPM bytes, PNG round trips, bad PNG input, atomic writing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/image_file.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"

namespace {

// The recipe is 43 characters with newlines and a tab, so the round trips below also show that
// control characters survive in a text chunk.
const char recipe[] = "painter-recipe v1\nscene house\n\tbrushes 200\n";

// A width x height picture whose every byte differs from its neighbours.
std::vector<unsigned char> test_pixels(int width, int height)
{
    // The cast comes first so that the whole product is computed in size_t and not in int.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    // The seed is fixed, so a given size yields the same bytes on each call, and a test can build
    // its expected pixels instead of storing them.
    unsigned int state = 12345;
    for (unsigned char& byte : pixels) {
        // Unsigned arithmetic wraps modulo 2^32, which is well defined here; the same step on a
        // signed int could overflow.
        state = state * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat after very few
        // steps; the lowest one merely alternates.
        byte = static_cast<unsigned char>(state >> 16);
    }
    return pixels;
}

// The same pixels with the rows in the other order.
std::vector<unsigned char> flip_rows(const std::vector<unsigned char>& pixels, int width,
                                     int height)
{
    // The vector must hold exactly width * height * 3 bytes, since the copy below trusts width and
    // height and checks nothing.
    std::vector<unsigned char> flipped(pixels.size());
    size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; y++) {
        // With height 5, y = 0 copies row 4 and y = 4 copies row 0; the middle row stays put.
        // Flipping twice gives the input back.
        memcpy(&flipped[y * rowBytes], &pixels[(height - 1 - y) * rowBytes], rowBytes);
    }
    return flipped;
}

// Each test works in a fresh temporary directory.
using ImageFileTest = TempDirTest;

// ---------------------------------------------------------------- PPM

TEST_F(ImageFileTest, PpmIsTheHeaderThenTheRowsTopRowFirst)
{
    // Three pixels wide, two high; memory row 0 holds 1..9, row 1 holds 11..19.
    const unsigned char pixels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    // These 11 bytes are followed directly by 18 pixel bytes, so the expected file is 29 bytes
    // long with no padding between the rows.
    const std::string header = "P6 3 2\n255\n";
    // The length is passed explicitly because pixel bytes are binary and carry no terminating
    // zero: 3 pixels of 3 bytes make 9.
    const std::string row0(reinterpret_cast<const char*>(pixels), 9);
    const std::string row1(reinterpret_cast<const char*>(pixels) + 9, 9);
    struct Case {
        const char* name;
        RowOrder rowOrder;
        std::string expected;
    };
    // Both cases use the same memory. With bottomRowFirst the last row in memory is the top of the
    // picture, so row1 must come out first.
    const Case cases[] = {
        {"memory top row first", topRowFirst, header + row0 + row1},
        {"memory bottom row first", bottomRowFirst, header + row1 + row0},
    };
    for (const Case& c : cases) {
        FileError error;
        RgbImage image = {pixels, 3, 2, c.rowOrder};
        ASSERT_TRUE(save_ppm(path("p.ppm").c_str(), image, &error)) << c.name << error.reason;
        EXPECT_EQ(read_file(path("p.ppm")), c.expected) << c.name;
    }
}

TEST_F(ImageFileTest, NoPictureIsRefusedBeforeAnythingIsWritten)
{
    const unsigned char pixels[3] = {0, 0, 0};
    // One fault per image: no pixels with a valid size, a width of zero, and a negative height.
    const RgbImage images[] = {
        {nullptr, 1, 1, topRowFirst}, {pixels, 0, 1, topRowFirst}, {pixels, 1, -1, topRowFirst}};
    for (const RgbImage& image : images) {
        FileError error;
        EXPECT_FALSE(save_ppm(path("p.ppm").c_str(), image, &error));
        EXPECT_FALSE(save_png(path("p.png").c_str(), image, nullptr, nullptr, &error));
        EXPECT_STRNE(error.reason, "");
    }
    // An empty listing rules out a leftover temporary file as well as a file at either final name.
    EXPECT_EQ(dir_listing(dir), "");
}

// ---------------------------------------------------------------- PNG

TEST_F(ImageFileTest, PngRoundTripGivesThePixelsTopRowFirst)
{
    // Width and height differ, so a mix-up of the two would show in the loaded size or in the
    // pixels.
    const int width = 7;
    const int height = 5;
    std::vector<unsigned char> topFirst = test_pixels(width, height);
    // Reversing the rows and declaring them bottomRowFirst cancel out: both images describe the
    // same picture, and both must load as topFirst.
    std::vector<unsigned char> bottomFirst = flip_rows(topFirst, width, height);
    const RgbImage images[] = {{topFirst.data(), width, height, topRowFirst},
                               {bottomFirst.data(), width, height, bottomRowFirst}};
    for (const RgbImage& image : images) {
        FileError error;
        ASSERT_TRUE(save_png(path("p.png").c_str(), image, nullptr, nullptr, &error))
            << error.reason;
        // Signature, then IHDR: bit depth 8, colour type 2 (RGB, no alpha).
        std::string data = read_file(path("p.png"));
        // The checks below index up to byte 25. The signature fills bytes 0 to 7, the chunk length
        // 8 to 11, the type 12 to 15, width and height 16 to 23, then come depth and colour type.
        ASSERT_GT(data.size(), 26u);
        EXPECT_EQ(data.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
        EXPECT_EQ(data.compare(12, 4, "IHDR"), 0);
        EXPECT_EQ(data[24], 8);
        EXPECT_EQ(data[25], 2);

        unsigned char* pixels = nullptr;
        int w = 0;
        int h = 0;
        ASSERT_TRUE(load_png_rgb(path("p.png").c_str(), &pixels, &w, &h, &error)) << error.reason;
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        // The loader returns rows top first whatever order they were saved from, so the same 105
        // bytes (7 * 5 * 3) are expected in both rounds.
        EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + topFirst.size()), topFirst)
            << "row order " << image.rowOrder;
        // A successful load hands the pixel buffer to the caller, who releases it with free.
        free(pixels);
    }
}

TEST_F(ImageFileTest, TextChunkRoundTripsAndIsLimitedByTheBuffer)
{
    // The 300 lines add up to 6790 characters, which tests a text far longer than the usual
    // recipe; "x" below is the other extreme.
    std::string longText;
    for (int i = 0; i < 300; i++) {
        longText += "line " + std::to_string(i) + " of the recipe\n";
    }
    std::vector<unsigned char> pixels = test_pixels(4, 3);
    RgbImage image = {pixels.data(), 4, 3, bottomRowFirst};
    const std::string texts[] = {recipe, longText, "x"};
    for (const std::string& text : texts) {
        FileError error;
        ASSERT_TRUE(save_png(path("p.png").c_str(), image, recipeTextKey, text.c_str(), &error))
            << error.reason;
        // The text and its terminating zero just fit.
        std::vector<char> buffer(text.size() + 1, '?');
        // The buffer was filled with question marks, so the comparison below succeeds only if the
        // reader wrote the terminating zero itself.
        ASSERT_TRUE(read_png_text(path("p.png").c_str(), recipeTextKey, buffer.data(),
                                  buffer.size(), &error))
            << error.reason;
        EXPECT_EQ(std::string(buffer.data()), text);
        // One byte less does not.
        EXPECT_FALSE(read_png_text(path("p.png").c_str(), recipeTextKey, buffer.data(),
                                   text.size(), &error));
        // The reported limit leaves room for the terminating zero. For "x" the buffer size passed
        // is 1, and the reason reads "(1 bytes, at most 0)".
        std::string tooLong = "painter-recipe text too long (" + std::to_string(text.size()) +
                              " bytes, at most " + std::to_string(text.size() - 1) + ")";
        EXPECT_STREQ(error.reason, tooLong.c_str());
        // Another keyword is not found.
        EXPECT_FALSE(read_png_text(path("p.png").c_str(), "Comment", buffer.data(),
                                   buffer.size(), &error));
        EXPECT_STREQ(error.reason, "no Comment text chunk");
    }
}

TEST_F(ImageFileTest, APngInMemoryIsTheFileSavePngWritesAndReadsBackFromMemory)
{
    std::vector<unsigned char> pixels = test_pixels(6, 4);
    const RgbImage image = {pixels.data(), 6, 4, bottomRowFirst};
    // A null key asks for a picture without a text chunk. The recipe is still passed as the text
    // in that round and must have no effect.
    const char* const keys[] = {recipeTextKey, nullptr};
    for (const char* key : keys) {
        SCOPED_TRACE(key != nullptr ? key : "no text chunk");
        FileError error;
        unsigned char* png = nullptr;
        size_t size = 0;
        ASSERT_TRUE(encode_png_memory(image, key, recipe, &png, &size, &error)) << error.reason;
        // The copy is made by length, since PNG data contains zero bytes that would end a C string
        // early.
        const std::string bytes(reinterpret_cast<const char*>(png), size);
        ASSERT_TRUE(save_png(path("p.png").c_str(), image, key, recipe, &error)) << error.reason;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two binary files into the
        // test log.
        EXPECT_TRUE(read_file(path("p.png")) == bytes) << "the file and the memory differ";
        char text[256];
        // Reading the text succeeds exactly when a key was given, so one expectation serves both
        // rounds.
        EXPECT_EQ(read_png_text_memory(png, size, recipeTextKey, text, sizeof text, &error),
                  key != nullptr);
        // With a key the text read back is compared; without one the text buffer was never filled,
        // so the reason is compared instead.
        EXPECT_STREQ(key != nullptr ? text : error.reason,
                     key != nullptr ? recipe : "no painter-recipe text chunk");
        // The encoder's buffer belongs to the caller and is still needed by the memory reader
        // above, so it is released last.
        free(png);
    }
    FileError error;
    // The pointer starts as null so that the last check can tell that a refused picture leaves no
    // buffer behind to free.
    unsigned char* png = nullptr;
    size_t size = 0;
    EXPECT_FALSE(encode_png_memory({nullptr, 0, 0, topRowFirst}, nullptr, nullptr, &png, &size,
                                   &error));
    EXPECT_STREQ(error.reason, "no picture to write (0 x 0)");
    EXPECT_EQ(png, nullptr);
}

TEST_F(ImageFileTest, BadTextChunksAreRefusedWhenSaving)
{
    const unsigned char pixels[3] = {1, 2, 3};
    RgbImage image = {pixels, 1, 1, topRowFirst};
    // PNG allows keywords of 1 to 79 bytes, so 80 is the shortest length that is too long.
    std::string longKey(80, 'k');
    struct Case {
        const char* name;
        const char* key;
        const char* text;
        const char* reason;
    };
    // A null text and an empty one are treated alike, whereas a null key is not listed as bad
    // because it means that no chunk is wanted.
    const Case cases[] = {
        {"empty text", recipeTextKey, "", "empty painter-recipe text chunk"},
        {"no text", recipeTextKey, nullptr, "empty painter-recipe text chunk"},
        {"empty keyword", "", "x", "invalid tEXt keyword"},
        {"keyword with a leading blank", " key", "x", "invalid tEXt keyword"},
        {"keyword of 80 bytes", longKey.c_str(), "x", "invalid tEXt keyword"},
    };
    for (const Case& c : cases) {
        FileError error;
        EXPECT_FALSE(save_png(path("p.png").c_str(), image, c.key, c.text, &error)) << c.name;
        EXPECT_STREQ(error.reason, c.reason) << c.name;
    }
    // Checked once after the loop: had one of the five refusals left a file or a temporary, it
    // would still be here.
    EXPECT_EQ(dir_listing(dir), "");
}

// PNG pieces for hand-made damaged files.
uint32_t crc32_of(const std::string& bytes)
{
    // This is the CRC-32 that PNG chunks carry, computed bit by bit. It starts from all ones and
    // ends with the complement, so empty input gives 0.
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; k++) {
            // 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the
            // polynomial is XORed in just when a 1 is shifted out.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// PNG stores its integers with the most significant byte first, whatever the order of the machine
// running the test.
std::string big_endian(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; i++) {
        // The shifts are 24, 16, 8 and 0. For 20000, which is 0x4e20, the bytes are 00 00 4e 20.
        bytes[i] = static_cast<char>(value >> (24 - 8 * i));
    }
    return bytes;
}

// The length field counts the data alone, while the checksum covers type and data but not the
// length. A chunk is therefore 12 bytes longer than its data, and changing its length field leaves
// the checksum valid.
std::string png_chunk(const std::string& type, const std::string& data)
{
    return big_endian(static_cast<uint32_t>(data.size())) + type + data +
           big_endian(crc32_of(type + data));
}

const size_t signatureBytes = 8;
// 4 bytes of length, 4 of type, 13 of data and 4 of checksum make 25, so the chunk after IHDR
// starts at offset 33.
const size_t ihdrEnd = signatureBytes + 25;  // the IHDR chunk is 25 bytes long
// IEND has no data, which leaves length, type and checksum. It is the last chunk, so it can be cut
// off from the end of the file.
const size_t iendBytes = 12;

// Bad input for both readers: each row names the file's fault, the reason
// read_png_text gives and the reason load_png_rgb gives ("" for success).
TEST_F(ImageFileTest, BadPngFilesGiveTheirReasons)
{
    std::vector<unsigned char> pixels = test_pixels(3, 2);
    RgbImage image = {pixels.data(), 3, 2, topRowFirst};
    FileError error;
    ASSERT_TRUE(save_png(path("text.png").c_str(), image, recipeTextKey, recipe, &error));
    ASSERT_TRUE(save_png(path("plain.png").c_str(), image, nullptr, nullptr, &error));
    // 2 << 20 is 2097152 characters, twice the limit of 1048576 bytes that the expected reason
    // names.
    std::string hugeText(2 << 20, 'a');
    ASSERT_TRUE(
        save_png(path("huge.png").c_str(), image, recipeTextKey, hugeText.c_str(), &error));
    const std::string withText = read_file(path("text.png"));
    const std::string plain = read_file(path("plain.png"));
    const std::string huge = read_file(path("huge.png"));
    // A valid file is split right after IHDR, so that hand-made chunks can be put between head and
    // tail without touching the rest.
    const std::string head = plain.substr(0, ihdrEnd);
    const std::string tail = plain.substr(ihdrEnd);
    // The zero is appended as a char, since a literal with a zero inside would end there when
    // converted to a string. The data is 14 + 1 + 1 = 16 bytes and the chunk 28.
    const std::string textChunk = png_chunk("tEXt", std::string("painter-recipe") + '\0' + "x");

    std::string badIhdrCrc = plain;
    // This is the last byte of the IHDR checksum, at offset 32. Flipping one bit damages the
    // checksum while the header fields stay valid.
    badIhdrCrc[ihdrEnd - 1] ^= 1;
    std::string badTextCrc = head + textChunk + tail;
    // The inserted chunk occupies bytes 33 to 60, so the last byte of its checksum is at 60.
    badTextCrc[ihdrEnd + textChunk.size() - 1] ^= 1;
    const std::string otherChunk = png_chunk("tEXt", std::string("Comment") + '\0' + "x");
    std::string badOtherCrc = head + otherChunk + tail;
    badOtherCrc[ihdrEnd + otherChunk.size() - 1] ^= 1;
    std::string badTextCrcThenGood = head + textChunk + textChunk + tail;
    // The first of the two copies is damaged and the second stays intact, so the reader must go on
    // past a bad chunk to find the text.
    badTextCrcThenGood[ihdrEnd + textChunk.size() - 1] ^= 1;
    std::string hugeLength = head + textChunk + tail;
    // 2147483632 is just below 2^31, so the length is legal in itself. The fault is met when the
    // file ends long before that many bytes.
    hugeLength.replace(ihdrEnd, 4, big_endian(0x7ffffff0u));
    std::string illegalLength = head + textChunk + tail;
    // This length is above 2^31 - 1, the largest that PNG permits, so it is rejected for its value
    // and not for running past the end of the file.
    illegalLength.replace(ihdrEnd, 4, big_endian(0xfffffff0u));
    std::string wide = plain;
    // Type, width, height and five more bytes make 17. The explicit 5 keeps the three trailing
    // zeros, which would otherwise end the string.
    std::string ihdr = "IHDR" + big_endian(20000) + big_endian(2) + std::string("\x08\x02\0\0\0", 5);
    // The type starts at offset 12, after the signature and the length, so bytes 12 to 28 are
    // replaced and the size of the file stays the same.
    wide.replace(signatureBytes + 4, 17, ihdr);
    // The checksum at bytes 29 to 32 is computed afresh; otherwise the file would fail for its
    // checksum before the size limit is reached.
    wide.replace(signatureBytes + 21, 4, big_endian(crc32_of(ihdr)));
    // The chunk is put in front of IEND and so behind the pixels. The text reader takes no notice
    // of text there and reports that there is none.
    std::string textAfterPixels =
        plain.substr(0, plain.size() - iendBytes) + textChunk + plain.substr(plain.size() - iendBytes);

    const char* damaged = "damaged PNG: file ends early";
    const char* noChunk = "no painter-recipe text chunk";
    struct Case {
        const char* name;
        std::string bytes;
        const char* textReason;
        const char* loadReason;
    };
    // The two readers need not agree: a file cut inside its pixels still gives its text, and a bad
    // text chunk does not stop the picture from loading. Faults in the header or in a chunk's
    // length stop both.
    const Case cases[] = {
        {"empty file", "", "not a PNG file", "not a PNG file"},
        {"text file", "painter-recipe v1\n", "not a PNG file", "not a PNG file"},
        {"first half of the signature", plain.substr(0, 4), "not a PNG file", "not a PNG file"},
        {"signature only", plain.substr(0, 8), damaged, damaged},
        {"cut inside IHDR", plain.substr(0, 20), damaged, damaged},
        {"cut inside the text chunk", withText.substr(0, ihdrEnd + 20), damaged, damaged},
        {"cut inside the pixels", withText.substr(0, withText.size() - 20), "", damaged},
        {"IHDR checksum wrong", badIhdrCrc, "damaged PNG: invalid chunk checksum",
         "damaged PNG: invalid chunk checksum"},
        {"text checksum wrong", badTextCrc,
         "damaged PNG: painter-recipe text chunk with an invalid checksum", ""},
        {"another text chunk's checksum wrong", badOtherCrc, noChunk, ""},
        {"text checksum wrong, a good one after", badTextCrcThenGood, "", ""},
        {"text chunk claims 2 GiB", hugeLength, damaged, damaged},
        {"chunk length over 2^31", illegalLength,
         "damaged PNG: chunk exceeds maximum standard length",
         "damaged PNG: chunk exceeds maximum standard length"},
        {"2 MiB text chunk", huge, "PNG chunks over the limit of 1048576 bytes",
         "PNG chunks over the limit of 1048576 bytes"},
        {"20000 pixels wide", wide, "picture larger than 16384 x 16384",
         "picture larger than 16384 x 16384"},
        {"no text chunk", plain, noChunk, ""},
        {"text chunk after the pixels", textAfterPixels, noChunk, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(write_bytes(path("bad.png"), c.bytes));
        char text[4096];
        bool read = read_png_text(path("bad.png").c_str(), recipeTextKey, text, sizeof text, &error);
        EXPECT_EQ(read, c.textReason[0] == '\0') << c.name;
        // The reason is compared on failure alone: error is shared by the whole table, so after a
        // success it may still hold an earlier row's text.
        if (!read) {
            EXPECT_STREQ(error.reason, c.textReason) << c.name;
        }
        unsigned char* loaded = nullptr;
        int w = 0;
        int h = 0;
        bool decoded = load_png_rgb(path("bad.png").c_str(), &loaded, &w, &h, &error);
        EXPECT_EQ(decoded, c.loadReason[0] == '\0') << c.name;
        // The pixels are owned by the caller only after a successful load, so just this branch
        // frees them.
        if (decoded) {
            free(loaded);
        } else {
            EXPECT_STREQ(error.reason, c.loadReason) << c.name;
        }
    }
}

TEST_F(ImageFileTest, UnreadablePngPathsGiveTheSystemsReason)
{
    struct Case {
        std::string path;
        int code;
    };
    // The directory exists and differs from the missing file: on Linux it can be opened for
    // reading, and it is the read that fails with EISDIR.
    const Case cases[] = {{path("missing.png"), ENOENT}, {dir, EISDIR}};
    for (const Case& c : cases) {
        FileError error;
        char text[16];
        EXPECT_FALSE(read_png_text(c.path.c_str(), recipeTextKey, text, sizeof text, &error));
        EXPECT_STREQ(error.reason, strerror(c.code)) << c.path;
        unsigned char* pixels = nullptr;
        int w = 0;
        int h = 0;
        EXPECT_FALSE(load_png_rgb(c.path.c_str(), &pixels, &w, &h, &error));
        EXPECT_STREQ(error.reason, strerror(c.code)) << c.path;
    }
}

// ---------------------------------------------------------------- atomic writing

TEST_F(ImageFileTest, SavingOverwritesWithTheModeOfAPlainFopen)
{
    const unsigned char first[3] = {1, 2, 3};
    const unsigned char second[3] = {4, 5, 6};
    // A plain fopen creates files with 0666 less the umask: 0644 for 022 and 0640 for 027.
    const mode_t masks[] = {022, 027};
    for (mode_t mask : masks) {
        mode_t old = umask(mask);
        FileError error;
        RgbImage image = {first, 1, 1, topRowFirst};
        ASSERT_TRUE(save_ppm(path("p.ppm").c_str(), image, &error)) << error.reason;
        // The second save goes over the first one's file, so the bytes checked below must be those
        // of second.
        image.pixels = second;
        ASSERT_TRUE(save_ppm(path("p.ppm").c_str(), image, &error)) << error.reason;
        // The umask belongs to the whole process, so the old one is put back before the checks and
        // the next round.
        umask(old);
        EXPECT_EQ(read_file(path("p.ppm")), "P6 1 1\n255\n\x04\x05\x06");
        EXPECT_EQ(dir_listing(dir), "p.ppm ");
        struct stat st;
        ASSERT_EQ(stat(path("p.ppm").c_str(), &st), 0);
        // The second round begins with a 0644 file left by the first and must end with 0640, so
        // the mode follows the umask at the time of saving and not the file being replaced.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    }
}

TEST_F(ImageFileTest, SymbolicLinkIsReplacedNotWrittenThrough)
{
    ASSERT_TRUE(write_bytes(path("target.txt"), "keep me"));
    ASSERT_EQ(symlink(path("target.txt").c_str(), path("p.ppm").c_str()), 0);
    const unsigned char pixels[3] = {1, 2, 3};
    RgbImage image = {pixels, 1, 1, topRowFirst};
    FileError error;
    ASSERT_TRUE(save_ppm(path("p.ppm").c_str(), image, &error)) << error.reason;
    struct stat st;
    // lstat looks at the name itself; stat would follow a link and report a regular file even if
    // the link were still there.
    ASSERT_EQ(lstat(path("p.ppm").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_file(path("p.ppm")), "P6 1 1\n255\n\x01\x02\x03");
    EXPECT_EQ(read_file(path("target.txt")), "keep me");
}

// A socket bound at path; the descriptor, or -1.
int bind_socket(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address;
    // Clearing the structure leaves no undefined bytes in it, as bind is given its full size.
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must fit in sun_path with its zero (108 bytes on Linux). snprintf cuts a longer
    // one, and the socket would then appear under another name.
    snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // bind creates the entry in the file system. If socket failed, bind is skipped and the -1 in
    // fd is what the caller gets.
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST_F(ImageFileTest, DevicesAndFifosAreWrittenInPlaceNeverReplaced)
{
    const unsigned char pixels[3] = {7, 8, 9};
    const RgbImage image = {pixels, 1, 1, topRowFirst};
    const std::string ppm = "P6 1 1\n255\n\x07\x08\x09";
    FileError error;

    HeldFifo fifo;
    // The test itself holds the FIFO, so the save finds a reader. The picture is 14 bytes and fits
    // in the pipe's buffer, so saving first and draining afterwards does not block.
    ASSERT_TRUE(hold_fifo(path("fifo.ppm"), fifo));
    ASSERT_TRUE(save_ppm(path("fifo.ppm").c_str(), image, &error)) << error.reason;
    EXPECT_EQ(drain_fifo(fifo), ppm);
    EXPECT_EQ(file_kind(path("fifo.ppm")), "fifo");
    EXPECT_EQ(dir_listing(dir), "fifo.ppm ");

    // Nobody reads: a failure at once, not a wait for a reader.
    ASSERT_EQ(mkfifo(path("lonely.ppm").c_str(), 0600), 0);
    EXPECT_FALSE(save_ppm(path("lonely.ppm").c_str(), image, &error));
    EXPECT_STREQ(error.reason, "FIFO has no reader");
    EXPECT_EQ(file_kind(path("lonely.ppm")), "fifo");

    // A symbolic link to a FIFO is still replaced, not written through.
    ASSERT_EQ(symlink(path("lonely.ppm").c_str(), path("link.ppm").c_str()), 0);
    ASSERT_TRUE(save_ppm(path("link.ppm").c_str(), image, &error)) << error.reason;
    EXPECT_EQ(file_kind(path("link.ppm")), "file");
    EXPECT_EQ(read_file(path("link.ppm")), ppm);
    EXPECT_EQ(dir_listing(dir), "fifo.ppm link.ppm lonely.ppm ");

    // Creating a device needs privilege, so this part comes last: skipping here leaves the test,
    // but the FIFO and link checks above have already run.
    if (mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "mknod of a null device failed (" << strerror(errno)
                     << "): making a device needs root; the device case is not run";
    }
    ASSERT_TRUE(save_ppm(path("null").c_str(), image, &error)) << error.reason;
    ASSERT_TRUE(save_png(path("null").c_str(), image, recipeTextKey, recipe, &error)) << error.reason;
    // What is written to the null device cannot be read back, so the check is that the name still
    // refers to a character device.
    EXPECT_EQ(file_kind(path("null")), "char");
    // A device that takes nothing: its failure, and the device stays.
    ASSERT_EQ(mknod(path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    EXPECT_FALSE(save_ppm(path("full").c_str(), image, &error));
    EXPECT_STREQ(error.reason, strerror(ENOSPC));
    EXPECT_EQ(file_kind(path("full")), "char");
    EXPECT_EQ(dir_listing(dir), "fifo.ppm full link.ppm lonely.ppm null ");
}

TEST_F(ImageFileTest, DirectoriesAndSocketsAreRefusedAndKept)
{
    ASSERT_EQ(mkdir(path("pictures").c_str(), 0755), 0);
    const int socketFd = bind_socket(path("socket.ppm"));
    ASSERT_GE(socketFd, 0) << strerror(errno);
    struct Case {
        std::string path;
        const char* reason;
    };
    // The trailing slash gets its own row because it changes how the path splits into directory
    // and name, yet the reason must be the same.
    const Case cases[] = {
        {path("pictures"), "Is a directory"},
        {path("pictures/"), "Is a directory"},
        {path("socket.ppm"), "Is a socket"},
    };
    const unsigned char pixels[3] = {1, 2, 3};
    const RgbImage image = {pixels, 1, 1, topRowFirst};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FileError error;
        EXPECT_FALSE(save_ppm(c.path.c_str(), image, &error));
        EXPECT_STREQ(error.reason, c.reason);
        EXPECT_EQ(dir_listing(dir), "pictures socket.ppm ");
        // The directory must stay empty too: the picture is neither moved into it nor left there
        // as a temporary file.
        EXPECT_EQ(dir_listing(path("pictures")), "");
    }
    EXPECT_EQ(file_kind(path("socket.ppm")), "socket");
    // Closing the descriptor does not remove the socket's name; that goes with the temporary
    // directory.
    close(socketFd);
}

// The body is empty because the handler matters just by its address, which the test compares after
// the saves.
void on_write_signal(int) {}

TEST_F(ImageFileTest, WriteSignalHandlersArePutBack)
{
    const unsigned char pixels[3] = {1, 2, 3};
    const RgbImage image = {pixels, 1, 1, topRowFirst};
    // SIGXFSZ comes from writing past the file-size limit and SIGPIPE from writing to a pipe
    // without a reader; by default both end the process.
    for (int signal : {SIGXFSZ, SIGPIPE}) {
        SCOPED_TRACE(strsignal(signal));
        struct sigaction mine;
        struct sigaction previous;
        memset(&mine, 0, sizeof mine);
        mine.sa_handler = on_write_signal;
        ASSERT_EQ(sigaction(signal, &mine, &previous), 0);
        FileError error;
        // One save succeeds and one fails for a missing directory, since the handlers have to be
        // restored on both ways out.
        EXPECT_TRUE(save_ppm(path("p.ppm").c_str(), image, &error));
        EXPECT_FALSE(save_ppm(path("missing/p.ppm").c_str(), image, &error));
        struct sigaction now;
        // A single call puts the test program's own handler back and reports the one it replaces,
        // which is what the saves left in place.
        ASSERT_EQ(sigaction(signal, &previous, &now), 0);
        EXPECT_EQ(now.sa_handler, on_write_signal);
    }
}

TEST_F(ImageFileTest, AFifoReaderThatGoesAwayIsAFailureNotTheEndOfTheProcess)
{
    ASSERT_EQ(mkfifo(path("f.ppm").c_str(), 0600), 0);
    const std::string fifo = path("f.ppm");
    // In a child: the default SIGPIPE would end it. The reader takes the
    // first bytes and closes; the rest of the picture cannot be written.
    const ProgramRun run = run_in_child([&] {
        // Without O_NONBLOCK this open would wait for a writer. It must come before the save,
        // which would otherwise fail with "FIFO has no reader".
        const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (reader < 0) {
            return 3;
        }
        // The reader needs its own thread because the saving thread blocks in its write once the
        // pipe is full.
        std::thread closer([reader] {
            pollfd ready = {reader, POLLIN, 0};
            // A timeout of -1 waits without limit until bytes arrive, so the reader is closed
            // while the save is under way and not before it starts.
            poll(&ready, 1, -1);
            close(reader);
        });
        // 400 * 400 * 3 is 480000 bytes against the 65536 that a Linux pipe holds by default, so
        // the save cannot finish before the reader closes.
        const std::vector<unsigned char> pixels = test_pixels(400, 400);  // beyond a pipe's buffer
        const RgbImage image = {pixels.data(), 400, 400, topRowFirst};
        FileError error;
        const bool saved = save_ppm(fifo.c_str(), image, &error);
        // The thread must be joined before its object goes out of scope; destroying a joinable
        // thread terminates the process.
        closer.join();
        fputs(saved ? "saved" : error.reason, stdout);
        return 0;
    });
    // Status 0 shows that the child reached its return and was not ended by SIGPIPE.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, strerror(EPIPE));
    EXPECT_EQ(file_kind(fifo), "fifo");
}

TEST_F(ImageFileTest, CleanupSignalsRemoveTheTemporaryFilesAndExitWith128PlusTheSignal)
{
    // The statuses expected below are 143 for SIGTERM (15), 130 for SIGINT (2) and 129 for SIGHUP
    // (1).
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ASSERT_TRUE(write_bytes(path("a.ppm"), "old"));
        // Two files half-written and one committed when the signal comes.
        const ProgramRun run = run_in_child([&] {
            // The handlers are installed in the child, so the test program keeps its own reaction
            // to these signals.
            if (!remove_temporaries_on_signals()) {
                return 3;
            }
            AtomicFile files[3];
            FileError error;
            const char* names[] = {"a.ppm", "b.ppm", "c.ppm"};
            for (int i = 0; i < 3; i++) {
                if (!open_atomic_file(path(names[i]).c_str(), &files[i], &error) ||
                    fputs("partial", files[i].file) == EOF) {
                    return 4;
                }
            }
            // The third file is committed before the signal, so it must survive the cleanup that
            // removes the other two.
            if (!commit_atomic_file(&files[2], &error)) {
                return 5;
            }
            kill(getpid(), signal);
            // Reached only if the signal did not end the child. Each early return has its own
            // number, so a wrong status tells which step failed.
            return 6;
        });
        EXPECT_EQ(run.status, 128 + signal);
        EXPECT_EQ(dir_listing(dir), "a.ppm c.ppm ");
        EXPECT_EQ(read_file(path("a.ppm")), "old");
        // Removing c.ppm gives the next signal the same start; a.ppm is simply written again.
        ASSERT_EQ(unlink(path("c.ppm").c_str()), 0);
    }
}

TEST_F(ImageFileTest, FilesWrittenAtOnceAreLimitedAndTheirPlacesComeBack)
{
    AtomicFile files[maxAtomicFiles];
    FileError error;
    // The second round succeeds only if the first gave back its places, both those abandoned and
    // those committed.
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < maxAtomicFiles; i++) {
            ASSERT_TRUE(open_atomic_file(path("f" + std::to_string(i)).c_str(), &files[i], &error))
                << i << ": " << error.reason;
        }
        AtomicFile extra;
        // With 16 files open one more is refused. The name "extra" must not turn up in the final
        // count either.
        EXPECT_FALSE(open_atomic_file(path("extra").c_str(), &extra, &error));
        EXPECT_STREQ(error.reason, "more than 16 files written at once");
        for (int i = 0; i < maxAtomicFiles; i++) {
            // Even numbers are abandoned and odd ones committed, so both ways of ending a file are
            // mixed within one full set.
            if (i % 2 == 0) {
                abandon_atomic_file(&files[i]);
            } else {
                ASSERT_TRUE(commit_atomic_file(&files[i], &error)) << error.reason;
            }
        }
    }
    // f1, f3 up to f15 remain, which is 8 files. The second round replaces the same names and adds
    // none.
    EXPECT_EQ(dir_entries(dir).size(), static_cast<size_t>(maxAtomicFiles / 2));
}

// A writer that writes a little, then fails in one of two ways.
struct FailingWriter {
    const char* ownReason;  // null: fail with errno ENOSPC instead
};

// A writer reports failure by returning false, and gives the cause either as text in error->reason
// or through errno. Bytes are written first, so there is partial output to discard.
bool failing_write(FILE* file, void* context, FileError* error)
{
    const FailingWriter* writer = static_cast<const FailingWriter*>(context);
    if (fputs("partial", file) == EOF) {
        return false;
    }
    if (writer->ownReason != nullptr) {
        snprintf(error->reason, sizeof error->reason, "%s", writer->ownReason);
        // errno is cleared so that the writer's own text is the one cause on offer, with no system
        // error left from an earlier call.
        errno = 0;
    } else {
        errno = ENOSPC;
    }
    return false;
}

TEST_F(ImageFileTest, FailingWriterKeepsTheOldFileAndItsReason)
{
    struct Case {
        FailingWriter writer;
        std::string reason;
    };
    const Case cases[] = {{{"recipe too large"}, "recipe too large"},
                          {{nullptr}, strerror(ENOSPC)}};
    for (const Case& c : cases) {
        ASSERT_TRUE(write_bytes(path("p.txt"), "old"));
        FileError error;
        // The context parameter is a plain void pointer, to which the address of a const member
        // does not convert, hence the copy.
        FailingWriter writer = c.writer;
        EXPECT_FALSE(write_file_atomically(path("p.txt").c_str(), failing_write, &writer, &error));
        EXPECT_EQ(error.reason, c.reason);
        EXPECT_EQ(read_file(path("p.txt")), "old");
        EXPECT_EQ(dir_listing(dir), "p.txt ");
    }
}

void limit_file_size()
{
    // The raw picture is 120000 bytes and its pixels are noise that hardly compresses, so both the
    // PPM and the PNG run past 10000 bytes.
    struct rlimit limit = {10000, 10000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        // The exit status makes save_in_child return "child died", so a failed setup cannot pass
        // for the expected reason.
        _exit(3);
    }
}

// save_in_child calls its setup unconditionally, so rows that need no preparation pass this and
// not a null pointer.
void no_setup() {}

// Runs one save in a child process prepared by setup, so that lost
// privileges, limits and crashes stay there. The result is "saved", the
// failure's reason, or "child died".
std::string save_in_child(void (*setup)(), bool png, const std::string& path)
{
    const ProgramRun run = run_in_child([&] {
        setup();
        std::vector<unsigned char> pixels = test_pixels(200, 200);
        RgbImage image = {pixels.data(), 200, 200, bottomRowFirst};
        FileError error;
        bool saved = png ? save_png(path.c_str(), image, recipeTextKey, recipe, &error)
                         : save_ppm(path.c_str(), image, &error);
        const char* result = saved ? "saved" : error.reason;
        // A failed save still ends with status 0, because the outcome travels as text. Status 4
        // means that the text itself could not be written.
        return fputs(result, stdout) >= 0 ? 0 : 4;
    });
    return run.status == 0 ? run.out : "child died";
}

// Each row: how the child is set up, what is at the final name beforehand,
// and the reason the save must fail with. The old file or directory stays
// and no temporary file is left.
TEST_F(ImageFileTest, FailedSavesKeepWhatWasThereAndLeaveNoTemporary)
{
    struct Case {
        const char* name;
        void (*setup)();
        bool readOnlyDir;
        bool directoryInTheWay;
        std::string reason;
    };
    // The first row gives up root because root may write to a directory whatever its mode says.
    const Case cases[] = {
        {"unwritable directory", drop_root, true, false, strerror(EACCES)},
        {"file-size limit part-way", limit_file_size, false, false, strerror(EFBIG)},
        {"directory in the way", no_setup, false, true, strerror(EISDIR)},
    };
    for (const Case& c : cases) {
        for (bool png : {false, true}) {
            std::string name = png ? "p.png" : "p.ppm";
            std::string what = std::string(c.name) + (png ? " (PNG)" : " (PPM)");
            if (c.directoryInTheWay) {
                ASSERT_EQ(mkdir(path(name.c_str()).c_str(), 0755), 0);
            } else {
                ASSERT_TRUE(write_bytes(path(name.c_str()), "old picture"));
                ASSERT_EQ(chmod(path(name.c_str()).c_str(), 0644), 0);
            }
            if (c.readOnlyDir) {
                // Mode 0555 allows looking up names but not adding any, so no temporary file can
                // be created beside the old picture.
                ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
            }
            EXPECT_EQ(save_in_child(c.setup, png, path(name.c_str())), c.reason) << what;
            // The mode is restored before anything is removed, since unlink needs write permission
            // on the directory unless the test runs as root.
            ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
            EXPECT_EQ(dir_listing(dir), name + " ") << what;
            if (c.directoryInTheWay) {
                struct stat st;
                EXPECT_EQ(stat(path(name.c_str()).c_str(), &st), 0);
                EXPECT_TRUE(S_ISDIR(st.st_mode)) << what;
                // rmdir works on empty directories only, so this also shows that nothing was put
                // inside.
                ASSERT_EQ(rmdir(path(name.c_str()).c_str()), 0);
            } else {
                EXPECT_EQ(read_file(path(name.c_str())), "old picture") << what;
                ASSERT_EQ(unlink(path(name.c_str()).c_str()), 0);
            }
        }
    }
}

// Ways a file already open for writing fails at its commit: its name taken
// by a directory meanwhile (the rename fails), a flush beyond the file-size
// limit, a descriptor that cannot be closed. Each leaves the registry's
// place free for the next file.
void name_becomes_a_directory(AtomicFile& file)
{
    // A missing file is fine here: in the rounds that start with a new name there is nothing to
    // unlink yet.
    if (unlink(file.path) != 0 && errno != ENOENT) {
        _exit(5);
    }
    if (mkdir(file.path, 0755) != 0) {
        _exit(5);
    }
}

// The limit is set after the open and after the bytes went into the
// stream's buffer, so that only the commit's flush meets it.
void flush_beyond_the_size_limit(AtomicFile&)
{
    // "new picture" has 11 bytes, so a flush cannot fit within 4. SIGXFSZ ends a process by
    // default, so the expected EFBIG text also shows that the child outlives it.
    struct rlimit limit = {4, 4};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        _exit(5);
    }
}

// The bytes are flushed first; the close then finds its descriptor gone.
void close_fails(AtomicFile& file)
{
    // Closing the descriptor beneath the stream leaves the stream open, so the commit still has a
    // FILE to close and gets EBADF from it.
    if (fflush(file.file) != 0 || close(fileno(file.file)) != 0) {
        _exit(5);
    }
}

// In a child process: opens path, writes into the stream's buffer, breaks
// the file with sabotage, commits. The commit's result ("saved" or the
// reason), then " / " and whether every place of the registry can be had
// again ("places free").
std::string commit_after(void (*sabotage)(AtomicFile&), const std::string& path)
{
    const ProgramRun run = run_in_child([&] {
        AtomicFile file;
        FileError error;
        if (!open_atomic_file(path.c_str(), &file, &error) || fputs("new picture", file.file) < 0) {
            return 4;
        }
        sabotage(file);
        // The reason is copied into a string at once, because the opens below reuse the same error
        // and may overwrite it.
        std::string result = commit_atomic_file(&file, &error) ? "saved" : error.reason;
        AtomicFile others[maxAtomicFiles];
        int opened = 0;
        // If the failed commit had kept its place, the sixteenth open would be refused, opened
        // would stop at 15 and the result would end in "places lost".
        while (opened < maxAtomicFiles &&
               open_atomic_file((path + ".other" + std::to_string(opened)).c_str(),
                                &others[opened], &error)) {
            opened++;
        }
        // Abandoning these files removes their temporaries, so the caller's directory listing
        // shows what the commit alone left behind.
        for (int i = 0; i < opened; i++) {
            abandon_atomic_file(&others[i]);
        }
        result += opened == maxAtomicFiles ? " / places free" : " / places lost";
        return fputs(result.c_str(), stdout) >= 0 ? 0 : 4;
    });
    return run.status == 0 ? run.out : "child ended with " + std::to_string(run.status);
}

// The commit says why and claims nothing: what was at the name stays (the
// old file, or the directory that took its place) and no temporary file is
// left, with an old file at the name or none.
TEST_F(ImageFileTest, LateFailuresAreReportedWithTheirCauseAndLeaveNoTemporary)
{
    struct Case {
        const char* name;
        void (*sabotage)(AtomicFile&);
        bool directoryAfter;
        std::string reason;
    };
    const Case cases[] = {
        {"rename onto a directory", name_becomes_a_directory, true, strerror(EISDIR)},
        {"flush beyond the file-size limit", flush_beyond_the_size_limit, false, strerror(EFBIG)},
        {"close", close_fails, false, strerror(EBADF)},
    };
    for (const Case& c : cases) {
        // With an old file its content must survive; with a new name nothing may appear at it,
        // apart from the directory that the sabotage makes.
        for (bool oldFile : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (oldFile ? ", over an old file" : ", a new name"));
            const std::string name = path("p.png");
            if (oldFile) {
                ASSERT_TRUE(write_bytes(name, "old picture"));
            }
            EXPECT_EQ(commit_after(c.sabotage, name), c.reason + " / places free");
            // The || binds tighter than the ?:, so an empty listing is expected just when there
            // was no old file and no directory was made.
            EXPECT_EQ(dir_listing(dir), c.directoryAfter || oldFile ? "p.png " : "");
            if (c.directoryAfter) {
                EXPECT_EQ(file_kind(name), "dir");
                // Each round leaves the name free, so that the next one starts from an empty
                // directory.
                ASSERT_EQ(rmdir(name.c_str()), 0);
            } else if (oldFile) {
                EXPECT_EQ(read_file(name), "old picture");
                ASSERT_EQ(unlink(name.c_str()), 0);
            }
        }
    }
}

// A picture and its recipe committed together when the recipe's name has
// become a directory since they were opened: neither name changes.
TEST_F(ImageFileTest, APairWhoseSecondNameBecameADirectoryChangesNeither)
{
    const std::string picture = path("p.ppm");
    const std::string recipeName = path("p.recipe");
    ASSERT_TRUE(write_bytes(picture, "old picture"));
    ASSERT_TRUE(write_bytes(recipeName, "old recipe"));
    AtomicFile files[2];
    FileError error;
    ASSERT_TRUE(open_atomic_file(picture.c_str(), &files[0], &error)) << error.reason;
    ASSERT_TRUE(open_atomic_file(recipeName.c_str(), &files[1], &error)) << error.reason;
    ASSERT_GE(fputs("new picture", files[0].file), 0);
    ASSERT_GE(fputs("new recipe", files[1].file), 0);
    // The name changes after both opens succeeded, so the commit has to notice it; nothing at
    // opening time could.
    ASSERT_EQ(unlink(recipeName.c_str()), 0);
    ASSERT_EQ(mkdir(recipeName.c_str(), 0755), 0);
    // The picture is first and could be renamed without trouble. It must nevertheless stay old,
    // because the second file of the list cannot follow.
    AtomicFile* const list[2] = {&files[0], &files[1]};
    // -1 is no valid index, so the 1 expected below must have been set by the commit, naming the
    // recipe's position in the list.
    int failed = -1;
    EXPECT_FALSE(commit_atomic_files(list, 2, &failed, &error));
    EXPECT_EQ(failed, 1);
    EXPECT_STREQ(error.reason, strerror(EISDIR));
    EXPECT_EQ(read_file(picture), "old picture");
    EXPECT_EQ(file_kind(recipeName), "dir");
    EXPECT_EQ(dir_listing(dir), "p.ppm p.recipe ");
}

TEST_F(ImageFileTest, MissingDirectoryOrOverlongNameFailsCleanly)
{
    const unsigned char pixels[3] = {1, 2, 3};
    RgbImage image = {pixels, 1, 1, topRowFirst};
    // 5000 characters exceed Linux's limits both for a single name (255) and for a whole path
    // (4096).
    std::string overlong = dir + "/" + std::string(5000, 'n');
    struct Case {
        std::string path;
        int code;
    };
    const Case cases[] = {{path("missing/p.ppm"), ENOENT}, {overlong, ENAMETOOLONG}};
    for (const Case& c : cases) {
        FileError error;
        EXPECT_FALSE(save_ppm(c.path.c_str(), image, &error));
        EXPECT_STREQ(error.reason, strerror(c.code));
    }
    // The missing directory must not have been created on the way to the failure.
    EXPECT_EQ(dir_listing(dir), "");
}

}  // namespace
