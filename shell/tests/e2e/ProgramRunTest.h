#pragma once
// A test that runs the built program on a fresh demo data set, alone: it is
// skipped while another copy of the program runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Process.h"
#include "shell/InstanceCheck.h"
#include "shell/tests/ProgramRunner.h"

class ProgramRunTest : public ::testing::Test
{
  protected:
    // Prepares the data set under a temporary folder named by tag (or skips
    // the test); callers check IsSkipped and HasFatalFailure after it.
    void PrepareRun(const char *tag)
    {
        if (CountProcessesNamed("vexorun") > 0) GTEST_SKIP() << "another vexorun is running";
        ASSERT_TRUE(Runner.Prepare(tag));
    }

    // Runs the program to its end; its output, or empty after a failure (a
    // run longer than boundMs is killed).
    std::string Run(const std::vector<std::string> &env, const char *tag, int *code, int boundMs = 240000)
    {
        std::string out;
        if (!Runner.RunToEnd(env, tag, code, &out, boundMs))
            ADD_FAILURE() << tag << ": the program did not start or did not end within " << boundMs / 1000 << " s";
        return out;
    }

    std::string Data(const char *name) const { return Runner.Data + "/" + name; }

    ProgramRunner Runner;
};
