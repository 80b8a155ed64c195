// Below the front ends nothing of static storage duration changes after
// start-up: every painting and sketch is a value its front end holds. The
// libraries' archives are read with nm; every object in writable data
// (classes B, b, D, d) must be one of the few process-wide things named
// below, each with its reason. Objects in .data.rel.ro are not writable:
// constant tables whose pointers the loader relocates, then made read-only.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/shell_command.h"

#ifndef VALUE_ARCHIVES
#error "VALUE_ARCHIVES must list the archives of the libraries below the front ends"
#endif

namespace {

struct Allowed {
    const char* name;    // the symbol, demangled, as nm -C prints it
    const char* reason;
};

const Allowed allowed[] = {
    // The worker pool: one set of threads that every painting's frames share.
    {"workerThreads", "the worker pool's threads"},
    {"startedWorkers", "the worker pool"},
    {"wantedThreads", "the worker pool"},
    {"exitHookSet", "the worker pool"},
    {"jobs", "the worker pool's job slots"},
    {"jobStamp", "the worker pool"},
    {"wakeWord", "the worker pool"},
    {"claims", "the worker pool"},
    {"sleepingWorkers", "the worker pool"},
    {"stopping", "the worker pool"},
    {"chunkStamps", "the worker pool"},
    {"taken", "the worker pool: which thread drives it"},
    {"wakeMutex", "the worker pool, where there is no futex"},
    {"wakeCondition", "the worker pool, where there is no futex"},
    {"judgement", "the worker pool: its judgement of its own use"},
    // The process's disposition of SIGXFSZ while its atomic files are open.
    {"openAtomicFiles", "the atomic writer: files open in the process"},
    {"temporaries", "the atomic writer: the temporaries a signal removes"},
    {"listingNow", "the atomic writer: a temporary being listed, for a signal's wait"},
    {"actionsBeforeWriting", "the atomic writer: the signal dispositions to put back"},
    // Constants worked out before main and never changed after.
    {"cowboyScene", "prepared scene constants"},
    {"houseScene", "prepared scene constants"},
    {"faceScene", "prepared scene constants"},
    {"cylinderScene", "prepared scene constants"},
    {"headModel", "prepared scene constants"},
    {"chickenModel", "prepared scene constants"},
    {"ringAngles", "the tube's cosines and sines, made once"},
    // OpenGL's framebuffer entry points, looked up once when the first
    // context opens; the same for every context.
    {"genFramebuffers", "an OpenGL entry point"},
    {"deleteFramebuffers", "an OpenGL entry point"},
    {"bindFramebuffer", "an OpenGL entry point"},
    {"genRenderbuffers", "an OpenGL entry point"},
    {"deleteRenderbuffers", "an OpenGL entry point"},
    {"bindRenderbuffer", "an OpenGL entry point"},
    {"renderbufferStorage", "an OpenGL entry point"},
    {"framebufferRenderbuffer", "an OpenGL entry point"},
    {"checkFramebufferStatus", "an OpenGL entry point"},
    {"blitFramebuffer", "an OpenGL entry point"},
    {"clipControl", "an OpenGL entry point"},
    {"renderbufferStorageMultisample", "an OpenGL entry point"},
    {"getRenderbufferParameter", "an OpenGL entry point"},
    {"entryPointLock", "the OpenGL entry points: held while they are looked up"},
    // Objects that the headers of the language and of CLI11 define.
    {"std::__ioinit", "the C++ library's stream initialiser"},
    {"CLI::", "CLI11's validator objects, made before main"},
    {"mu::ParserVersion", "muParser's version string, a constant made before main"},
    {"mu::ParserVersionDate", "muParser's version date, a constant made before main"},
    {"typeinfo for ", "the type information of a lambda CLI11 keeps"},
    {"guard variable for ", "the guard of a constant made on first use"},
};

bool is_allowed(const std::string& name)
{
    for (const Allowed& a : allowed) {
        const size_t n = strlen(a.name);
        const bool prefix = a.name[n - 1] == ':' || a.name[n - 1] == ' ';
        if (prefix ? name.compare(0, n, a.name) == 0 : name == a.name) {
            return true;
        }
    }
    // What a sanitizer build adds to every object: its own bookkeeping.
    return name.compare(0, 6, "__asan") == 0 || name.compare(0, 7, "___asan") == 0 ||
           name.compare(0, 10, "__odr_asan") == 0 || name.compare(0, 5, "__ubsan") == 0;
}

std::vector<std::string> archives()
{
    std::vector<std::string> list;
    std::string all = VALUE_ARCHIVES;
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = all.find(':', start);
        list.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return list;
}

// nm's System V lines: name|value|class|type|size|line|section.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t bar = line.find('|', start);
        std::string field = line.substr(start, bar == std::string::npos ? std::string::npos
                                                                        : bar - start);
        while (!field.empty() && field.back() == ' ') {
            field.pop_back();
        }
        while (!field.empty() && field[0] == ' ') {
            field.erase(0, 1);
        }
        out.push_back(field);
        if (bar == std::string::npos) {
            return out;
        }
        start = bar + 1;
    }
}

TEST(StaticState, LibrariesBelowTheFrontEndsHoldOnlyProcessWideThings)
{
    const std::vector<std::string> list = archives();
    ASSERT_GE(list.size(), 10u);
    for (const std::string& archive : list) {
        SCOPED_TRACE(archive);
        const std::string out =
            shell_output("nm -C -f sysv '" + archive + "' 2>/dev/null; echo status=$?");
        ASSERT_NE(out.find("status=0"), std::string::npos) << "nm failed: " << out;
        int objects = 0;
        size_t start = 0;
        while (start < out.size()) {
            const size_t end = out.find('\n', start);
            const std::string line = out.substr(start, end - start);
            start = end == std::string::npos ? out.size() : end + 1;
            const std::vector<std::string> f = fields(line);
            if (f.size() < 7) {
                continue;
            }
            objects++;
            const std::string& cls = f[2];
            const std::string& section = f[6];
            const bool writable = cls == "B" || cls == "b" || cls == "D" || cls == "d";
            if (!writable || section.compare(0, 12, ".data.rel.ro") == 0) {
                continue;
            }
            EXPECT_TRUE(is_allowed(f[0])) << f[0] << " in " << section
                                          << " is writable static state";
        }
        EXPECT_GT(objects, 0) << "no symbols read";
    }
}

}  // namespace
