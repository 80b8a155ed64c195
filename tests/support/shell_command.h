// Test helpers for driving things from outside: a pause, polling until
// something holds, a shell command's standard output, and xdotool.
//
// wait_for counts its pauses, not the clock: a slow look makes the wait
// longer in real time, never shorter. wait_until keeps to the clock.
// Nothing here asserts; the test does.
#ifndef TESTS_SUPPORT_SHELL_COMMAND_H
#define TESTS_SUPPORT_SHELL_COMMAND_H

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/files.h"

const int pollMs = 50;                // pause between two looks
const int defaultTimeoutMs = 10000;   // how long a helper waits for something to show
// How long a program told to end may take to do so: under the sanitizers
// its leak check at exit alone takes a second, and over ten at a load
// average of 100.
const int programExitTimeoutMs = 120000;

inline void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Polls until done() holds or the time runs out; gives done()'s last word.
template <typename Done>
bool wait_for(Done done, int timeoutMs = defaultTimeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += pollMs) {
        if (done()) {
            return true;
        }
        pause_ms(pollMs);
    }
    return done();
}

// Polls until done() holds or timeoutMs of real time have passed, looking
// at least once; gives whether done() held. For looks that take long
// themselves (a screen capture), which would stretch wait_for's limit.
template <typename Done>
bool wait_until(Done done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        if (done()) {
            return true;
        }
        pause_ms(pollMs);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// Standard output of a shell command, every byte of it; empty when it
// cannot be started.
inline std::string command_output(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return out;
    }
    read_stream(p, out);
    pclose(p);
    return out;
}

// Standard output of a shell command, trailing newlines and blanks off.
inline std::string shell_output(const std::string& command)
{
    std::string out = command_output(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) {
        out.pop_back();
    }
    return out;
}

// Runs "xdotool args"; true when it exits with status 0.
inline bool xdotool(const std::string& args)
{
    const std::string command = "xdotool " + args;
    return system(command.c_str()) == 0;
}

#endif
