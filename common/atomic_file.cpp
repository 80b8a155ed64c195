// The atomic writer of every output file; see atomic_file.h.
#include "common/atomic_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

static const char tempSuffix[] = ".XXXXXX";  // mkstemp fills in the Xs

bool file_error(FileError* error, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(error->reason, sizeof error->reason, format, args);
    va_end(args);
    return false;
}

bool errno_error(FileError* error, int code)
{
    return file_error(error, "%s", strerror(code != 0 ? code : EIO));
}

// Gives the temporary file the permissions a plain fopen would have given.
// Reading the umask means setting it for a moment: the programs write their
// files from one thread.
static bool set_default_mode(int fd)
{
    mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd, 0666 & ~mask) == 0;
}

// SIGXFSZ and SIGPIPE are ignored while any atomic file is open: a
// file-size limit or a FIFO's reader that closes would otherwise end the
// process mid-write.
static const int ignoredWhileWriting[] = {SIGXFSZ, SIGPIPE};
static const int ignoredCount = sizeof ignoredWhileWriting / sizeof ignoredWhileWriting[0];
static int openAtomicFiles = 0;
static struct sigaction actionsBeforeWriting[ignoredCount];

static bool restore_write_signals(int count)
{
    bool ok = true;
    for (int i = 0; i < count; i++) {
        ok = sigaction(ignoredWhileWriting[i], &actionsBeforeWriting[i], nullptr) == 0 && ok;
    }
    return ok;
}

static bool ignore_write_signals(FileError* error)
{
    if (openAtomicFiles++ > 0) {
        return true;
    }
    struct sigaction ignore;
    memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    for (int i = 0; i < ignoredCount; i++) {
        if (sigaction(ignoredWhileWriting[i], &ignore, &actionsBeforeWriting[i]) != 0) {
            const int code = errno;
            restore_write_signals(i);
            openAtomicFiles--;
            return errno_error(error, code);
        }
    }
    return true;
}

static bool restore_after_writing()
{
    if (--openAtomicFiles > 0) {
        return true;
    }
    return restore_write_signals(ignoredCount);
}

// The registry of temporary files, read by the signal handler. A slot is
// free, reserved (its name not written yet) or listed. listingNow counts the
// threads between creating a temporary file and listing it; they keep the
// three signals blocked meanwhile, and a handler on another thread waits for
// them, so no temporary file is created unseen.
enum SlotState {
    freeSlot,
    reservedSlot,
    listedSlot
};

struct ListedTemporary {
    std::atomic<int> state;
    char name[4096];
};

static_assert(ATOMIC_INT_LOCK_FREE == 2, "the signal handler reads the registry lock-free");

static ListedTemporary temporaries[maxAtomicFiles];
static std::atomic<int> listingNow(0);
static const int cleanupSignals[] = {SIGTERM, SIGINT, SIGHUP};
static const int exitStatusBase = 128;  // a program ended by signal n exits with 128 + n

static void cleanup_signal_set(sigset_t* set)
{
    sigemptyset(set);
    for (int signal : cleanupSignals) {
        sigaddset(set, signal);
    }
}

static void remove_temporaries_and_exit(int signal)
{
    while (listingNow.load() != 0) {
        // another thread is listing the temporary file it has just created
    }
    for (ListedTemporary& t : temporaries) {
        if (t.state.load() == listedSlot) {
            unlink(t.name);
        }
    }
    _exit(exitStatusBase + signal);
}

bool remove_temporaries_on_signals()
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = remove_temporaries_and_exit;
    cleanup_signal_set(&action.sa_mask);
    for (int signal : cleanupSignals) {
        if (sigaction(signal, &action, nullptr) != 0) {
            return false;
        }
    }
    return true;
}

static int reserve_slot()
{
    for (int i = 0; i < maxAtomicFiles; i++) {
        int expected = freeSlot;
        if (temporaries[i].state.compare_exchange_strong(expected, reservedSlot)) {
            return i;
        }
    }
    return -1;
}

// Creates the temporary file named by out->tempName's pattern and lists it,
// with the cleanup signals held back until it is listed; the file
// descriptor, or -1 with error filled.
static int create_listed_temporary(AtomicFile* out, FileError* error)
{
    out->listed = reserve_slot();
    if (out->listed < 0) {
        file_error(error, "more than %d files written at once", maxAtomicFiles);
        return -1;
    }
    sigset_t held;
    sigset_t before;
    cleanup_signal_set(&held);
    pthread_sigmask(SIG_BLOCK, &held, &before);
    listingNow++;
    const int fd = mkstemp(out->tempName);
    const int code = errno;
    ListedTemporary& slot = temporaries[out->listed];
    if (fd >= 0) {
        memcpy(slot.name, out->tempName, sizeof slot.name);
        slot.state.store(listedSlot);
    } else {
        slot.state.store(freeSlot);
        out->listed = -1;
    }
    listingNow--;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (fd < 0) {
        errno_error(error, code);
    }
    return fd;
}

// Removes the temporary file, then its entry in the registry.
static void remove_temporary(AtomicFile* file)
{
    if (file->tempName[0] != '\0') {
        unlink(file->tempName);
    }
    if (file->listed >= 0) {
        temporaries[file->listed].state.store(freeSlot);
        file->listed = -1;
    }
}

// Opens the device or FIFO at path for writing in place. O_NONBLOCK makes
// the open of a FIFO with no reader fail instead of waiting; the writes then
// block as usual.
static bool open_in_place(const char* path, bool fifo, AtomicFile* out, FileError* error)
{
    const int fd = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return fifo && errno == ENXIO ? file_error(error, "FIFO has no reader") : errno_error(error, errno);
    }
    struct stat st;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        (out->file = fdopen(fd, "wb")) == nullptr) {
        const int code = errno;
        close(fd);
        return errno_error(error, code);
    }
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        fclose(out->file);  // the name was replaced since it was looked at
        out->file = nullptr;
        return file_error(error, "the name was replaced while it was opened");
    }
    return true;
}

// What is at the final name decides how it is written.
enum FinalName {
    replacedName,   // nothing, a regular file or a symbolic link: the temporary and the rename
    inPlaceName,    // a device or FIFO
    refusedName     // a directory, a socket, or a name that cannot be looked at
};

static FinalName look_at_final_name(const char* path, bool* fifo, FileError* error)
{
    struct stat st;
    if (lstat(path, &st) != 0) {
        if (errno == ENOENT) {
            return replacedName;
        }
        errno_error(error, errno);
        return refusedName;
    }
    *fifo = S_ISFIFO(st.st_mode);
    if (S_ISDIR(st.st_mode)) {
        errno_error(error, EISDIR);
        return refusedName;
    }
    if (S_ISSOCK(st.st_mode)) {
        file_error(error, "Is a socket");
        return refusedName;
    }
    return S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || *fifo ? inPlaceName : replacedName;
}

bool open_atomic_file(const char* path, AtomicFile* out, FileError* error)
{
    out->file = nullptr;
    out->listed = -1;
    out->tempName[0] = '\0';
    if (strlen(path) >= sizeof out->path) {
        return errno_error(error, ENAMETOOLONG);
    }
    snprintf(out->path, sizeof out->path, "%s", path);
    bool fifo = false;
    const FinalName kind = look_at_final_name(path, &fifo, error);
    if (kind == refusedName) {
        return false;
    }
    // Only a name that gets a temporary file needs room for its suffix.
    if (kind == replacedName && strlen(path) + sizeof tempSuffix > sizeof out->tempName) {
        return errno_error(error, ENAMETOOLONG);
    }
    if (!ignore_write_signals(error)) {
        return false;
    }
    if (kind == inPlaceName) {
        if (!open_in_place(path, fifo, out, error)) {
            restore_after_writing();
            return false;
        }
        return true;
    }
    snprintf(out->tempName, sizeof out->tempName, "%s%s", path, tempSuffix);
    const int fd = create_listed_temporary(out, error);
    if (fd < 0) {
        out->tempName[0] = '\0';
        restore_after_writing();
        return false;
    }
    if (!set_default_mode(fd) || (out->file = fdopen(fd, "wb")) == nullptr) {
        errno_error(error, errno);
        close(fd);
        remove_temporary(out);
        restore_after_writing();
        return false;
    }
    return true;
}

bool commit_atomic_files(AtomicFile* const files[], int count, int* failed, FileError* error)
{
    *failed = -1;
    for (int i = 0; i < count; i++) {
        AtomicFile* f = files[i];
        errno = 0;
        const bool flushed = fflush(f->file) == 0;
        const int flushError = errno;
        const bool closed = fclose(f->file) == 0;
        const int closeError = errno;
        f->file = nullptr;
        if (*failed < 0 && (!flushed || !closed)) {
            *failed = i;
            errno_error(error, !flushed ? flushError : closeError);
        }
    }
    // A name that has become a directory since it was opened fails its
    // rename; of files that belong together it is looked at before any is
    // renamed, so that the files before it keep their old contents too.
    for (int i = 0; count > 1 && *failed < 0 && i < count; i++) {
        struct stat st;
        if (files[i]->tempName[0] != '\0' && lstat(files[i]->path, &st) == 0 &&
            S_ISDIR(st.st_mode)) {
            *failed = i;
            errno_error(error, EISDIR);
        }
    }
    for (int i = 0; *failed < 0 && i < count; i++) {
        AtomicFile* f = files[i];
        if (f->tempName[0] != '\0' && rename(f->tempName, f->path) != 0) {
            *failed = i;
            errno_error(error, errno);
        } else if (f->listed >= 0) {
            temporaries[f->listed].state.store(freeSlot);
            f->listed = -1;
        }
    }
    bool ok = *failed < 0;
    for (int i = 0; i < count; i++) {
        if (!ok) {
            remove_temporary(files[i]);
        }
        if (!restore_after_writing() && ok) {
            ok = errno_error(error, errno);
            *failed = i;
        }
    }
    return ok;
}

bool commit_atomic_file(AtomicFile* file, FileError* error)
{
    int failed = -1;
    AtomicFile* const files[1] = {file};
    return commit_atomic_files(files, 1, &failed, error);
}

void abandon_atomic_file(AtomicFile* file)
{
    if (file->file != nullptr) {
        fclose(file->file);
        file->file = nullptr;
    }
    remove_temporary(file);
    restore_after_writing();
}

bool write_file_atomically(const char* path, FileWriter write, void* context, FileError* error)
{
    AtomicFile file;
    if (!open_atomic_file(path, &file, error)) {
        return false;
    }
    error->reason[0] = '\0';
    errno = 0;
    if (!write(file.file, context, error)) {
        if (error->reason[0] == '\0') {
            errno_error(error, errno);
        }
        abandon_atomic_file(&file);
        return false;
    }
    return commit_atomic_file(&file, error);
}
