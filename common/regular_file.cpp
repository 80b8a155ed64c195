// Regular files read by name; see regular_file.h.
#include "common/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// Reads errno as its first act, so a caller that still has to close a descriptor does that
// afterwards, when close can no longer change the saved value.
static RegularFileRead system_error(int& error)
{
    error = errno;
    return fileSystemError;
}

// Reads from fd into buffer up to capacity bytes, and one byte past them
// into extra to tell whether the file goes on.
static RegularFileRead read_all(int fd, char* buffer, size_t capacity, size_t& length,
                                bool& more, int& error)
{
    length = 0;
    more = false;
    char extra = 0;
    while (!more) {
        // A full buffer sends the read to extra. With capacity 4, a 6-byte file fills the buffer,
        // then one byte lands in extra and sets more, while length stays 4; a 4-byte file gets 0
        // from that last read and more stays false.
        char* const into = length < capacity ? buffer + length : &extra;
        const size_t room = length < capacity ? capacity - length : 1;
        const ssize_t n = read(fd, into, room);
        // A signal can interrupt read before it has transferred anything, so the same read is
        // tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return system_error(error);
        }
        if (n == 0) {
            break;
        }
        if (length < capacity) {
            length += static_cast<size_t>(n);
        } else {
            more = true;
        }
    }
    return regularFileRead;
}

RegularFileRead read_regular_file(const char* path, char* buffer, size_t capacity, bool whole,
                                  size_t& length, int& error)
{
    length = 0;
    error = 0;
    struct stat info;
    if (stat(path, &info) != 0) {
        return system_error(error);
    }
    if (S_ISDIR(info.st_mode)) {
        return fileIsDirectory;
    }
    if (!S_ISREG(info.st_mode)) {
        return fileNotRegular;
    }
    if (whole && info.st_size > static_cast<off_t>(capacity)) {
        return fileTooLarge;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return system_error(error);
    }
    // fstat looks at the opened descriptor, not at the path, which may name another file by now.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return fileNotRegular;
    }
    bool more = false;
    const RegularFileRead got = read_all(fd, buffer, capacity, length, more, error);
    if (got != regularFileRead) {
        close(fd);
        return got;
    }
    if (close(fd) != 0) {
        return system_error(error);
    }
    // st_size was only an early test; more tells whether a byte past capacity really came.
    return whole && more ? fileTooLarge : regularFileRead;
}
