// The cache of converted models, and the SHA-256 digests that key it.
//
// A conversion (volume_convert.h) is kept in the user's cache folder,
// $XDG_CACHE_HOME/painter/models (when that is an absolute path), else
// $HOME/.cache/painter/models, one file an entry named by its key: the
// SHA-256 of a text that holds the model file's SHA-256 and every setting
// the conversion used, so that a changed file or setting is another entry.
// An entry holds a header and its payload, the NanoVDB bytes:
//   painter-model-cache 1
//   payload BYTES SHA256        (the payload's size and digest)
//   box LX LY LZ HX HY HZ       (the model's box, hexadecimal floats)
//   open-edges N
//   triangles N
//   (an empty line, then the payload)
// An entry is trusted only when every line reads and the payload's digest
// matches; anything else (cut short, changed, of another version) reads as
// no entry, and the caller converts again and stores the entry anew. Entries
// are written atomically; a cache that cannot be written (no home, a
// read-only folder) is no failure: the conversion is used and not kept.
//
// SHA-256 through Nettle (Debian's nettle-dev).
#ifndef PAINTER_MODEL_MODEL_CACHE_H
#define PAINTER_MODEL_MODEL_CACHE_H

#include <cstddef>
#include <string>

#include "painter/model/mesh_file.h"

const int sha256HexLength = 64;  // hexadecimal digits of a SHA-256 digest

// The digest of size bytes, 64 lower-case hexadecimal digits.
std::string sha256_hex(const void* data, size_t size);

// The cache folder, "" when the environment names none.
std::string model_cache_folder();

struct CacheEntry {
    std::string nvdb;  // the payload
    ModelBox box;
    long openEdges;
    long triangles;
};

// The entry of key in folder; false when there is none, or none sound.
bool read_cache_entry(const std::string& folder, const std::string& key, CacheEntry& entry);

// Stores the entry, making the folder when it is missing; false when it
// cannot (nothing is left half-written).
bool write_cache_entry(const std::string& folder, const std::string& key, const CacheEntry& entry);

// The entry's file name in folder.
std::string cache_entry_path(const std::string& folder, const std::string& key);

#endif
