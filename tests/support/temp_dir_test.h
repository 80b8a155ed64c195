// GoogleTest fixtures for tests that work with files.
//
// TempDirTest gives every test a fresh temporary directory, dir, named after
// the test suite; path(name) names a file in it. After the test the
// directory's write permission is given back (a test may take it away) and
// the directory is removed with all in it; a failed removal fails the test.
//
// ProgramDirTest adds inDir, a RunSetting that runs a program in dir.
//
// A fixture that needs more set-up derives from one of these and calls its
// SetUp first, returning if that failed (HasFatalFailure()).
#ifndef TESTS_SUPPORT_TEMP_DIR_TEST_H
#define TESTS_SUPPORT_TEMP_DIR_TEST_H

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/files.h"
#include "tests/support/run_program.h"

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        for (char& c : name) {
            c = c == '/' ? '_' : c;  // a parameterised suite's name has its prefix and a '/'
        }
        dir = make_temp_dir(name.c_str());
        ASSERT_FALSE(dir.empty()) << "no temporary directory";
    }

    void TearDown() override
    {
        if (dir.empty()) {
            return;
        }
        chmod(dir.c_str(), 0700);
        ASSERT_TRUE(remove_dir(dir)) << dir;
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    std::string dir;
};

class ProgramDirTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        inDir.workDir = dir;
    }

    RunSetting inDir;
};

#endif
