// A model's file read whole; see model_source.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "painter/model/model_source.h"

static bool fail(char* reason, size_t size, const char* text)
{
    snprintf(reason, size, "%s", text);
    return false;
}

bool read_model_file(const char* path, std::string& bytes, char* reason, size_t reasonSize)
{
    bytes.clear();
    struct stat info;
    if (stat(path, &info) != 0) {
        return fail(reason, reasonSize, strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return fail(reason, reasonSize, "not a regular file");
    }
    if (info.st_size > maxModelFileBytes) {
        return fail(reason, reasonSize, "too large for a model (over 1 GiB)");
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return fail(reason, reasonSize, strerror(errno));
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return fail(reason, reasonSize, "not a regular file");
    }
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int readError = errno;
            close(fd);
            return fail(reason, reasonSize, strerror(readError));
        }
        if (n == 0) {
            break;
        }
        if (static_cast<long long>(bytes.size()) + n > maxModelFileBytes) {
            close(fd);
            return fail(reason, reasonSize, "too large for a model (over 1 GiB)");
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}
