// The cache of converted models; see model_cache.h.
#include "painter/model/model_cache.h"

#include <nettle/sha2.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/atomic_file.h"

// Stores converted models as files named by key and reads them back only when they prove whole.
// Writing makes the folders, formats a text header with the payload's size and digest, and hands
// header and payload to the atomic writer through a callback. Reading loads the whole file, splits
// it at the first empty line, parses the header and compares size and digest before the payload is
// accepted. The snprintf format of the writer and the sscanf format of the reader describe the
// same lines and must change together.
static const char cacheHeader[] = "painter-model-cache 1";
static const char cacheSubfolder[] = "painter/models";
static const char entryExtension[] = ".model";
// Bounds both sides: the writer formats into a buffer of this size, and the reader refuses a
// header that runs longer.
static const size_t maxHeaderBytes = 1024;  // the header's bytes before the payload

std::string sha256_hex(const void* data, size_t size)
{
    struct sha256_ctx context;
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_init(&context);
    sha256_update(&context, size, static_cast<const uint8_t*>(data));
    sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
    static const char hexDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : digest) {
        // The high half of each byte comes first, so 0xa3 gives "a3".
        hex += hexDigits[b >> 4];
        hex += hexDigits[b & 15];
    }
    return hex;
}

std::string model_cache_folder()
{
    const char* xdg = getenv("XDG_CACHE_HOME");
    // A relative path is passed over, as it would depend on the working directory.
    if (xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/" + cacheSubfolder;
    }
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.cache/" + cacheSubfolder;
    }
    // Reading and writing both take the empty name as having no cache and return false.
    return "";
}

std::string cache_entry_path(const std::string& folder, const std::string& key)
{
    return folder + "/" + key + entryExtension;
}

static bool read_whole(const std::string& path, std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    char buffer[65536];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.append(buffer, n);
    }
    // fread returns 0 at the end and on an error alike; only ferror tells a full read from a
    // broken one.
    const bool ok = ferror(f) == 0;
    // fclose stands first so that the file is closed even after a read error.
    return fclose(f) == 0 && ok;
}

bool read_cache_entry(const std::string& folder, const std::string& key, CacheEntry& entry)
{
    if (folder.empty()) {
        return false;
    }
    std::string bytes;
    if (!read_whole(cache_entry_path(folder, key), bytes)) {
        return false;
    }
    // end is the newline of the last header line. The header keeps that newline and the payload
    // starts at end + 2; empty lines inside the payload do no harm, as the first one found is the
    // header's.
    const size_t end = bytes.find("\n\n");
    if (end == std::string::npos || end > maxHeaderBytes) {
        return false;
    }
    const std::string header = bytes.substr(0, end + 1);
    unsigned long long size = 0;
    char digest[sha256HexLength + 1];
    float b[6];
    int consumed = 0;
    const int got = sscanf(header.c_str(),
                           "painter-model-cache 1\npayload %llu %64[0-9a-f]\nbox %a %a %a %a %a %a\n"
                           "open-edges %ld\ntriangles %ld\n%n",
                           &size, digest, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5],
                           &entry.openEdges, &entry.triangles, &consumed);
    // Ten values must be read (%n is not counted) and the whole header consumed. The first line is
    // compared again because blanks in a sscanf format match any run of white space.
    if (got != 10 || static_cast<size_t>(consumed) != header.size() ||
        strncmp(header.c_str(), cacheHeader, strlen(cacheHeader)) != 0 ||
        bytes.size() - end - 2 != size) {
        return false;
    }
    entry.nvdb = bytes.substr(end + 2);
    if (sha256_hex(entry.nvdb.data(), entry.nvdb.size()) != digest) {
        // openEdges and triangles are already filled in by now, so the entry's fields mean nothing
        // after false.
        entry.nvdb.clear();
        return false;
    }
    entry.box = ModelBox{Vec3{b[0], b[1], b[2]}, Vec3{b[3], b[4], b[5]}};
    return true;
}

// Makes every missing folder of path.
static bool make_folders(const std::string& path)
{
    // Starts at 1 so that a leading slash makes no empty name: "/a/b" makes "/a", then "/a/b".
    // Folders that exist already are passed over through EEXIST.
    for (size_t at = 1; at <= path.size(); at++) {
        if (at == path.size() || path[at] == '/') {
            const std::string part = path.substr(0, at);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    return true;
}

// What write_entry needs, passed through the writer's untyped context. The payload is only pointed
// to, so it must outlive the write.
struct EntryBytes {
    std::string header;
    const std::string* payload;
};

static bool write_entry(FILE* file, void* context, FileError* error)
{
    (void)error;
    const EntryBytes& e = *static_cast<EntryBytes*>(context);
    return fwrite(e.header.data(), 1, e.header.size(), file) == e.header.size() &&
           fwrite(e.payload->data(), 1, e.payload->size(), file) == e.payload->size();
}

bool write_cache_entry(const std::string& folder, const std::string& key, const CacheEntry& entry)
{
    if (folder.empty() || !make_folders(folder)) {
        return false;
    }
    char header[maxHeaderBytes];
    const ModelBox& b = entry.box;
    // %a writes a float's exact value in hexadecimal, so the box reads back without rounding.
    snprintf(header, sizeof header,
             "%s\npayload %zu %s\nbox %a %a %a %a %a %a\nopen-edges %ld\ntriangles %ld\n\n",
             cacheHeader, entry.nvdb.size(), sha256_hex(entry.nvdb.data(), entry.nvdb.size()).c_str(),
             static_cast<double>(b.low.x), static_cast<double>(b.low.y),
             static_cast<double>(b.low.z), static_cast<double>(b.high.x),
             static_cast<double>(b.high.y), static_cast<double>(b.high.z), entry.openEdges,
             entry.triangles);
    EntryBytes context = {header, &entry.nvdb};
    FileError error;
    return write_file_atomically(cache_entry_path(folder, key).c_str(), write_entry, &context,
                                 &error);
}
