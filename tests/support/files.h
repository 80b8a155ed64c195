// Test helpers for files: a whole file's bytes, writing a file, a private
// temporary directory, its entries and its removal. Every helper reports
// failure by its result (empty text, false) and never aborts the test.
#ifndef TESTS_SUPPORT_FILES_H
#define TESTS_SUPPORT_FILES_H

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// A whole file's bytes, empty when it cannot be read.
inline std::string read_file(const std::string& path)
{
    std::string data;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return data;
    }
    char buffer[65536];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
        data.append(buffer, n);
    }
    fclose(f);
    return data;
}

inline bool write_bytes(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && written;
}

// A new directory under /tmp named after prefix; empty on failure.
inline std::string make_temp_dir(const char* prefix)
{
    std::string pattern = std::string("/tmp/") + prefix + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) != nullptr ? std::string(name.data()) : std::string();
}

// The names in a directory, sorted, without "." and "..".
inline std::vector<std::string> dir_entries(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
        return names;
    }
    for (dirent* entry = readdir(d); entry != nullptr; entry = readdir(d)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
            names.push_back(entry->d_name);
        }
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Removes a directory and the files in it (no subdirectories).
inline void remove_dir(const std::string& dir)
{
    for (const std::string& name : dir_entries(dir)) {
        unlink((dir + "/" + name).c_str());
    }
    rmdir(dir.c_str());
}

#endif
