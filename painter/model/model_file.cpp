// A model's file read whole, through the one reader of named files
// (common/regular_file.h); see model_source.h.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/regular_file.h"
#include "painter/model/model_source.h"

static const char tooLarge[] = "too large for a model (over 1 GiB)";

static bool fail(char* reason, size_t size, const char* text)
{
    snprintf(reason, size, "%s", text);
    return false;
}

bool read_model_file(const char* path, std::string& bytes, char* reason, size_t reasonSize)
{
    bytes.clear();
    // Its size first, for the buffer; a file that grows meanwhile is read
    // again at its new size, up to the limit.
    struct stat info;
    if (stat(path, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > maxModelFileBytes) {
        return fail(reason, reasonSize, tooLarge);
    }
    size_t capacity = stat(path, &info) == 0 && S_ISREG(info.st_mode)
                          ? static_cast<size_t>(info.st_size) + 1
                          : 1;
    while (true) {
        bytes.resize(capacity);
        size_t length = 0;
        int error = 0;
        switch (read_regular_file(path, &bytes[0], capacity, true, length, error)) {
        case regularFileRead:
            bytes.resize(length);
            return true;
        case fileSystemError:
            bytes.clear();
            return fail(reason, reasonSize, strerror(error));
        case fileIsDirectory:
        case fileNotRegular:
            bytes.clear();
            return fail(reason, reasonSize, "not a regular file");
        case fileTooLarge:
            break;
        }
        if (capacity > static_cast<size_t>(maxModelFileBytes)) {
            bytes.clear();
            return fail(reason, reasonSize, tooLarge);
        }
        capacity = capacity * 2 > static_cast<size_t>(maxModelFileBytes) + 1
                       ? static_cast<size_t>(maxModelFileBytes) + 1
                       : capacity * 2;
    }
}
