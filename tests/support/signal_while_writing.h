// Sends a signal to a program while it writes its output file: the program
// starts in dir, and as soon as inotify reports the temporary file beside
// the output (its name followed by ".") the program is stopped, so the test
// can see that it is mid-write (the temporary file still there, not renamed
// yet), then gets the signal and is let go on. Nothing is timed: the test
// waits for the file and for the exit.
#ifndef TESTS_SUPPORT_SIGNAL_WHILE_WRITING_H
#define TESTS_SUPPORT_SIGNAL_WHILE_WRITING_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"

const int temporaryWaitMs = 120000;  // for the program to start writing

struct SignalledWrite {
    bool midWrite = false;  // stopped with the temporary file still there
    int status = -1;        // exit status; -1 when it did not exit normally
    std::string err;        // what the program printed on standard error
};

// True when an inotify event in the buffer created a file whose name starts
// with prefix.
inline bool created_with_prefix(const char* events, ssize_t length, const std::string& prefix)
{
    for (ssize_t at = 0; at < length;) {
        const inotify_event* event = reinterpret_cast<const inotify_event*>(events + at);
        if ((event->mask & IN_CREATE) != 0 && event->len > 0 &&
            strncmp(event->name, prefix.c_str(), prefix.size()) == 0) {
            return true;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    return false;
}

// Waits for a file named prefix... to be created in the watched directory.
inline bool wait_for_creation(int watch, const std::string& prefix)
{
    alignas(inotify_event) char events[16384];
    pollfd ready = {watch, POLLIN, 0};
    while (poll(&ready, 1, temporaryWaitMs) == 1) {
        const ssize_t got = read(watch, events, sizeof events);
        if (got <= 0) {
            return false;
        }
        if (created_with_prefix(events, got, prefix)) {
            return true;
        }
    }
    return false;
}

// Runs args in dir, writing dir/output; signal arrives once the output's
// temporary file exists.
inline SignalledWrite signal_while_writing(const std::vector<std::string>& args,
                                           const std::string& dir, const std::string& output,
                                           int signal)
{
    SignalledWrite result;
    const int watch = inotify_init1(IN_CLOEXEC);
    int errPipe[2];
    if (watch < 0 || inotify_add_watch(watch, dir.c_str(), IN_CREATE) < 0 ||
        pipe2(errPipe, O_CLOEXEC) != 0) {
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(errPipe[1], STDERR_FILENO);
        RunSetting setting;
        setting.workDir = dir;
        exec_child(args, setting);
    }
    close(errPipe[1]);
    const bool created = pid > 0 && wait_for_creation(watch, output + ".");
    close(watch);
    int status = 0;
    if (created && kill(pid, SIGSTOP) == 0 && waitpid(pid, &status, WUNTRACED) == pid &&
        WIFSTOPPED(status)) {
        for (const std::string& name : dir_entries(dir)) {
            result.midWrite = result.midWrite || name.compare(0, output.size() + 1, output + ".") == 0;
        }
        kill(pid, signal);
        kill(pid, SIGCONT);
    }
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(errPipe[0], buffer, sizeof buffer)) > 0) {
        result.err.append(buffer, static_cast<size_t>(got));
    }
    close(errPipe[0]);
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    return result;
}

#endif
