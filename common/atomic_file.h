// The atomic writer: every file the programs write (pictures, recipes,
// videos) goes through it.
//
// Every file is written to a temporary file beside its final name (same
// directory, so the rename cannot cross file systems), every write and the
// close are checked, and only then is it renamed over the final name. A
// failure removes the temporary file, keeps whatever was at the final name
// before, and leaves a one-line reason in FileError. SIGXFSZ and SIGPIPE are
// ignored while a file is written, so a file-size limit or a reader that
// went away is an error, not the end of the process. The new file gets the
// permissions a plain fopen would give it. The temporary name is the final
// name followed by "." and six random characters, so a name that gets one
// is at most sizeof AtomicFile::tempName - 8 bytes long (ENAMETOOLONG).
//
// What is at the final name already decides the way it is written:
//   nothing, a regular file   the temporary file and the rename;
//   a symbolic link           the same: the link is replaced, never written
//                             through;
//   a device or a FIFO        written in place, with no temporary file and no
//                             rename, so that /dev/null or a FIFO stays what
//                             it is; a FIFO that no process reads fails at
//                             once ("FIFO has no reader") instead of waiting
//                             for a reader; a failure part-way may leave part
//                             of the data written;
//   a directory, a socket     a failure: "Is a directory", "Is a socket".
//
// The temporary files being written are listed in one registry for the
// whole process, of maxAtomicFiles names: one more file written at the same
// time fails ("more than 16 files written at once"). A program that calls
// remove_temporaries_on_signals once at its start has SIGTERM, SIGINT and
// SIGHUP remove every listed temporary file and end the process with exit
// status 128 + the signal's number, on whichever thread the signal lands.
//
// All functions return true on success; on failure, false with error filled.
#ifndef COMMON_ATOMIC_FILE_H
#define COMMON_ATOMIC_FILE_H

#include <cstdio>

// Why the last call failed: the reason alone, e.g. "Permission denied", or
// "not a PNG file". Callers add the file name.
struct FileError {
    char reason[256];
};

// Writes the reason into error, printf-style, and returns false, for a
// failing call to return at once.
bool file_error(FileError* error, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes strerror(code) into error, EIO's for a code of 0 (a short write or
// a failed flush that set no errno), and returns false.
bool errno_error(FileError* error, int code);

const int maxAtomicFiles = 16;  // files written at the same time, in the whole process

// A file being written atomically, for a writer that writes it piece by
// piece (a video): open_atomic_file makes the temporary file beside path and
// opens it for writing; commit_atomic_file flushes and closes it, checking
// both, and renames it over path; abandon_atomic_file closes and removes it.
// Either ends the AtomicFile; a failed commit has removed the temporary
// file and kept what was at path. For a device or a FIFO at path, file is
// path itself, opened in place, and tempName is empty.
struct AtomicFile {
    FILE* file;            // the open temporary file (or the device or FIFO)
    char path[4096];       // the final name
    char tempName[4096];   // the temporary file's name; "" when written in place
    int listed;            // its place in the registry of temporaries, or -1
};
bool open_atomic_file(const char* path, AtomicFile* out, FileError* error);
bool commit_atomic_file(AtomicFile* file, FileError* error);
void abandon_atomic_file(AtomicFile* file);
// Commits files that belong together (a picture and its recipe): every one
// is flushed and closed, and every name looked at (one that has become a
// directory fails), before any is renamed, so that a failure of any leaves
// every path as it was. Only a rename that fails for another reason after
// the ones before it (a directory that cannot grow) leaves those renamed.
// Ends them all; on failure *failed is the index of the file that failed
// and error says why.
bool commit_atomic_files(AtomicFile* const files[], int count, int* failed, FileError* error);

// Writes a file atomically in one go: write(file, context) fills the
// temporary file and returns false (with errno set, or with error->reason
// filled and errno 0) on a failure of its own.
typedef bool (*FileWriter)(FILE* file, void* context, FileError* error);
bool write_file_atomically(const char* path, FileWriter write, void* context, FileError* error);

// Installs the handler of SIGTERM, SIGINT and SIGHUP that removes the
// temporary files being written, with async-signal-safe calls only, and
// exits with status 128 + the signal's number. False, with errno set, when
// a handler cannot be installed.
bool remove_temporaries_on_signals();

#endif
