// Test helper: a whole file's bytes, empty when it cannot be read.
#ifndef TESTS_APP_READ_FILE_H
#define TESTS_APP_READ_FILE_H

#include <cstdio>
#include <string>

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

#endif
