// The subprocess helper itself: a program run as another user runs even
// when that user cannot reach where it was built, and a program that cannot
// be started says why.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"

#ifndef PAINTER_RENDER_BINARY
#error "PAINTER_RENDER_BINARY must name the painter-render executable"
#endif

namespace {

// Looked for anywhere in the output, so the rest of the help text may change freely; the newline
// pins the end of the line.
const char usageLine[] = "Usage: painter-render [OPTIONS]\n";

using RunProgramTest = TempDirTest;

TEST_F(RunProgramTest, AProgramRunAsNobodyRunsFromADirectoryNobodyCannotEnter)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can run a program as another user";
    }
    // The fixture's directory is 0700 and root's, as a checkout under /root.
    const std::string program = path("painter-render");
    std::string bytes;
    ASSERT_TRUE(read_file_into(PAINTER_RENDER_BINARY, bytes));
    ASSERT_TRUE(write_bytes(program, bytes));
    // With the file itself open to every user, only the directory's mode keeps nobody from running
    // it here.
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    RunSetting asNobody;
    asNobody.user = nobodyUser;
    // run_program reads the file while still root and forks afterwards; the child gives up root
    // and then execs the copy under /tmp.
    const ProgramRun run = run_program({program, "--help"}, asNobody);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(usageLine), std::string::npos) << run.out;
    EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"painter-render"}) << "the copy is gone";
}

TEST_F(RunProgramTest, AProgramThatCannotBeStartedSaysWhyWithStatus127)
{
    struct Case {
        const char* name;
        std::string program;
        std::string workDir;
        std::string err;
    };
    const std::string missingDir = path("no-such-dir");
    // An exec failure has no step before the reason, while a failed chdir names its directory:
    // exec_child changes directory first, so the second case never reaches exec.
    const Case cases[] = {
        {"no such program", path("no-such-program"), "",
         "cannot run " + path("no-such-program") + ": No such file or directory\n"},
        {"no such working directory", PAINTER_RENDER_BINARY, missingDir,
         std::string("cannot run ") + PAINTER_RENDER_BINARY + ": chdir " + missingDir +
             ": No such file or directory\n"},
        {"not a program", path("plain.txt"), "",
         "cannot run " + path("plain.txt") + ": Permission denied\n"},
    };
    // The file must exist before the loop, or the last case would report a missing file. Without
    // an execute bit execv fails with EACCES, even for root.
    ASSERT_TRUE(write_bytes(path("plain.txt"), "no program\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSetting setting;
        setting.workDir = c.workDir;
        const ProgramRun run = run_program({c.program, "--help"}, setting);
        EXPECT_EQ(run.status, cannotRunStatus);
        // Status 127 alone does not tell which step failed; the exact text does.
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
