// Reading a file the programs were given by name (a recipe, a scene file):
// only a regular file is read. A FIFO or a device could block or never end,
// so it is refused before it is opened; the file is opened non-blocking and
// close-on-exec and looked at again once open, so that one put in its place
// meanwhile is not waited on either.
#ifndef COMMON_REGULAR_FILE_H
#define COMMON_REGULAR_FILE_H

#include <cstddef>

enum RegularFileRead {
    regularFileRead,   // its bytes are in the buffer
    fileSystemError,   // stat, open, read or close failed: errno's value given
    fileIsDirectory,
    fileNotRegular,    // a FIFO, a device, a socket
    fileTooLarge       // more than the buffer holds, with whole
};

// Reads the file at path into buffer, at most capacity bytes, length of them
// read. With whole, a file of more than capacity bytes is refused as too
// large: by its size before it is opened, or by what it gives when it grew
// meanwhile; without, its first capacity bytes are read. error is errno's
// value for fileSystemError.
RegularFileRead read_regular_file(const char* path, char* buffer, size_t capacity, bool whole,
                                  size_t& length, int& error);

#endif
