// Runs a program as a subprocess and waits for it: DISPLAY unset,
// optionally in another working directory, with one more environment
// variable, under a file-size limit, as an unprivileged user or with an
// alarm that ends it should it hang; gives back its exit status and what it
// printed. run_in_child does the same for a function
// of the test's own. Also: exec of an argument list (for other ways of
// starting a program), a directory the program may not write in, and an
// argument list as one line for failure messages.
//
// When the child cannot be set up or the program cannot be started, the
// status is 127 and standard error says why in one line ("cannot run
// <program>: <reason>"). A program run as another user runs from a copy in
// a directory of its own under /tmp that every user may enter: that user
// may not reach the checkout it was built in (one under a private home).
#ifndef TESTS_SUPPORT_RUN_PROGRAM_H
#define TESTS_SUPPORT_RUN_PROGRAM_H

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/files.h"

struct ProgramRun {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

const uid_t nobodyUser = 65534;  // the unprivileged user of a Debian system

struct RunSetting {
    std::string workDir;        // empty: the test's own
    std::string environment;    // "NAME=value" to add, or empty
    long fileSizeLimit = -1;    // bytes, RLIMIT_FSIZE; -1: none
    uid_t user = 0;             // 0: as the test runs; else setuid to it
    unsigned alarmSeconds = 0;  // 0: none; else SIGALRM ends a program that hangs that long
};

// Replaces the process with args[0] run with args; returns only when the
// exec fails.
inline void exec_program(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
}

const int cannotRunStatus = 127;  // the child could not start the program

// In the child: says on standard error why the program cannot run (what
// failed: step, then errno's reason) and exits with cannotRunStatus.
[[noreturn]] inline void cannot_run(const std::string& program, const char* step)
{
    const std::string line = "cannot run " + program + ": " + step + strerror(errno) + "\n";
    const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    (void)written;  // nothing more to do in a child that is ending
    _exit(cannotRunStatus);
}

// In the child, after fork: the settings, then exec.
inline void exec_child(const std::vector<std::string>& args, const RunSetting& setting)
{
    unsetenv("DISPLAY");
    if (!setting.environment.empty()) {
        putenv(const_cast<char*>(setting.environment.c_str()));
    }
    if (!setting.workDir.empty() && chdir(setting.workDir.c_str()) != 0) {
        cannot_run(args[0], ("chdir " + setting.workDir + ": ").c_str());
    }
    if (setting.fileSizeLimit >= 0) {
        rlimit limit = {static_cast<rlim_t>(setting.fileSizeLimit), static_cast<rlim_t>(setting.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (setting.user != 0 && (setgid(setting.user) != 0 || setuid(setting.user) != 0)) {
        cannot_run(args[0], ("as user " + std::to_string(setting.user) + ": ").c_str());
    }
    alarm(setting.alarmSeconds);
    exec_program(args);
    cannot_run(args[0], "");
}

// Reads both pipes until the child closes them.
inline void drain(int outFd, int errFd, ProgramRun& run)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                open--;
            }
        }
    }
}

// Forks; the child's standard output and error go into pipes and child()
// runs there (it must end the process); the parent reads both pipes to the
// end and waits for the exit status.
template <typename Child>
ProgramRun run_forked(Child child)
{
    ProgramRun run;
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        return run;
    }
    fflush(stdout);  // what the test has buffered is not written again by the child
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        child();
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    drain(outPipe[0], errPipe[0], run);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    return run;
}

// Copies the program file at path into a new directory under /tmp that
// every user may enter, as an executable of the same name; gives the
// directory (empty on failure) and sets copy to the copy's path.
inline std::string copy_for_any_user(const std::string& path, std::string& copy)
{
    std::string bytes;
    if (!read_file_into(path, bytes)) {
        return std::string();
    }
    std::string dir = make_temp_dir("program-copy");
    const size_t slash = path.rfind('/');
    copy = dir + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
    if (dir.empty() || chmod(dir.c_str(), 0755) != 0 || !write_bytes(copy, bytes) ||
        chmod(copy.c_str(), 0755) != 0) {
        const int reason = errno;
        if (!dir.empty()) {
            remove_dir(dir);
        }
        errno = reason;
        return std::string();
    }
    return dir;
}

inline ProgramRun run_program(const std::vector<std::string>& args, const RunSetting& setting = RunSetting())
{
    if (setting.user == 0) {
        return run_forked([&] { exec_child(args, setting); });
    }
    std::vector<std::string> copied = args;
    const std::string copyDir = copy_for_any_user(args[0], copied[0]);
    if (copyDir.empty()) {
        ProgramRun run;
        run.status = cannotRunStatus;
        run.err = "cannot run " + args[0] + ": no copy for user " + std::to_string(setting.user) +
                  " in /tmp: " + strerror(errno) + "\n";
        return run;
    }
    ProgramRun run = run_forked([&] { exec_child(copied, setting); });
    remove_dir(copyDir);
    return run;
}

// Runs body(), which gives an exit status, in a child process of the test,
// so that lost privileges, limits and crashes stay there: the status is
// body's (-1 when the child died), out and err what it printed.
template <typename Body>
ProgramRun run_in_child(Body body)
{
    return run_forked([&] {
        const int status = body();
        fflush(stdout);
        fflush(stderr);
        _exit(status);
    });
}

// In a child process: root ignores directory permissions, so a child that
// must meet them becomes nobody first; exits with status 3 when it cannot.
inline void drop_root()
{
    if (geteuid() == 0 && (setgid(nobodyUser) != 0 || setuid(nobodyUser) != 0)) {
        _exit(3);
    }
}

// Takes the write permission of dir away from a program run with setting:
// root writes anywhere, so as root the program then runs as nobody, who may
// enter the directory but not write in it. False when chmod fails; give the
// permission back with chmod(dir, 0700).
inline bool deny_writes(const std::string& dir, RunSetting& setting)
{
    const bool asRoot = geteuid() == 0;
    setting.user = asRoot ? nobodyUser : 0;
    return chmod(dir.c_str(), asRoot ? 0755 : 0555) == 0;
}

// The arguments a followed by b.
inline std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The arguments as "[a][b]...", for failure messages.
inline std::string joined_args(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& arg : args) {
        text += "[" + arg + "]";
    }
    return text;
}

#endif
