// Test helpers for files: a whole file's (or stream's) bytes, writing a
// file, its size, a private temporary directory (made the current one if
// need be), its entries and its removal, the kind of file at a name, a FIFO
// that a program can write into without anyone waiting on it. Every helper reports failure by its
// result (empty text, false, -1) and never aborts the test; the test
// asserts.
#ifndef TESTS_SUPPORT_FILES_H
#define TESTS_SUPPORT_FILES_H

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// Appends what is left in the open stream f to bytes (a std::string or a
// byte vector); false on a read error. The stream stays open.
template <typename Bytes>
bool read_stream(FILE* f, Bytes& bytes)
{
    char buffer[65536];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return ferror(f) == 0;
}

// Appends a whole file's bytes to bytes; false when it cannot be opened,
// read to the end or closed.
template <typename Bytes>
bool read_file_into(const std::string& path, Bytes& bytes)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = read_stream(f, bytes);
    return fclose(f) == 0 && ok;
}

// A whole file's bytes, empty when it cannot be read.
inline std::string read_file(const std::string& path)
{
    std::string data;
    read_file_into(path, data);
    return data;
}

// Writes size bytes as the whole file; false when any step fails.
inline bool write_bytes(const std::string& path, const void* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool written = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && written;
}

inline bool write_bytes(const std::string& path, const std::string& bytes)
{
    return write_bytes(path, bytes.data(), bytes.size());
}

inline bool write_bytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    return write_bytes(path, bytes.data(), bytes.size());
}

// The file's size in bytes, -1 when there is no such file.
inline long file_size(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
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

// The names in a directory as one line, sorted, each followed by a blank
// ("a.png b.ppm "); "(unreadable)" when the directory cannot be read.
inline std::string dir_listing(const std::string& dir)
{
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
        return "(unreadable)";
    }
    closedir(d);
    std::string list;
    for (const std::string& name : dir_entries(dir)) {
        list += name + " ";
    }
    return list;
}

// Removes a directory and everything in it, subdirectories too; true when
// it is gone.
inline bool remove_dir(const std::string& dir)
{
    for (const std::string& name : dir_entries(dir)) {
        const std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            remove_dir(path);
        } else {
            unlink(path.c_str());
        }
    }
    return rmdir(dir.c_str()) == 0;
}

// A temporary directory that is the current one while a test runs, and the
// directory to go back to.
struct TempWorkDir {
    std::string dir;
    std::string oldDir;
};

// Makes a temporary directory named after prefix and enters it; false when
// either fails.
inline bool enter_temp_dir(const char* prefix, TempWorkDir& work)
{
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr) {
        return false;
    }
    work.oldDir = here;
    work.dir = make_temp_dir(prefix);
    return !work.dir.empty() && chdir(work.dir.c_str()) == 0;
}

// Goes back to where enter_temp_dir started and removes the directory with
// all in it, its write permission given back first; false when the way
// back or the removal fails.
inline bool leave_temp_dir(const TempWorkDir& work)
{
    const bool back = chdir(work.oldDir.c_str()) == 0;
    chmod(work.dir.c_str(), 0700);
    return remove_dir(work.dir) && back;
}

// The absolute path as a name of exactly length bytes for the same file:
// "./" steps (and one more '/' for an odd difference) after its first '/'.
// The name as it is when it is already that long or longer.
inline std::string path_of_length(const std::string& absolute, size_t length)
{
    if (absolute.empty() || absolute[0] != '/' || absolute.size() >= length) {
        return absolute;
    }
    std::string steps = (length - absolute.size()) % 2 == 1 ? "/" : "";
    while (steps.size() + absolute.size() < length) {
        steps += "./";
    }
    return "/" + steps + absolute.substr(1);
}

// The kind of file at path, by lstat: "file", "link", "fifo", "char", "dir",
// "socket", "other", or "none" when there is nothing.
inline std::string file_kind(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        return "none";
    }
    return S_ISREG(st.st_mode)    ? "file"
           : S_ISLNK(st.st_mode)  ? "link"
           : S_ISFIFO(st.st_mode) ? "fifo"
           : S_ISCHR(st.st_mode)  ? "char"
           : S_ISDIR(st.st_mode)  ? "dir"
           : S_ISSOCK(st.st_mode) ? "socket"
                                  : "other";
}

// A FIFO that a thread of the test reads while a program writes into it.
// The test holds it open for writing too, so a program always finds a
// reader and the reader never meets an end; drain_fifo stops the reader and
// gives everything that came. The thread is stopped and the FIFO closed
// when it goes out of scope.
struct HeldFifo {
    int fd = -1;
    std::thread reader;
    std::atomic<bool> done{false};
    std::string bytes;
    HeldFifo() = default;
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;
    ~HeldFifo()
    {
        done = true;
        if (reader.joinable()) {
            reader.join();
        }
        if (fd >= 0) {
            close(fd);
        }
    }
};

// Appends what waits in the FIFO to fifo.bytes.
inline void read_waiting(HeldFifo& fifo)
{
    char buffer[65536];
    ssize_t got = 0;
    while ((got = read(fifo.fd, buffer, sizeof buffer)) > 0) {
        fifo.bytes.append(buffer, static_cast<size_t>(got));
    }
}

// Makes a FIFO at path, holds it and starts reading it; false when any of
// it fails.
inline bool hold_fifo(const std::string& path, HeldFifo& fifo)
{
    const int lookMs = 20;  // the reader looks again at least this often for the stop
    fifo.fd = mkfifo(path.c_str(), 0600) == 0 ? open(path.c_str(), O_RDWR | O_NONBLOCK) : -1;
    if (fifo.fd < 0) {
        return false;
    }
    fifo.reader = std::thread([&fifo, lookMs] {
        while (!fifo.done) {
            pollfd ready = {fifo.fd, POLLIN, 0};
            if (poll(&ready, 1, lookMs) > 0) {
                read_waiting(fifo);
            }
        }
    });
    return true;
}

// Everything written into the FIFO so far, once the writer is done.
inline std::string drain_fifo(HeldFifo& fifo)
{
    fifo.done = true;
    if (fifo.reader.joinable()) {
        fifo.reader.join();
    }
    read_waiting(fifo);
    return fifo.bytes;
}

#endif
