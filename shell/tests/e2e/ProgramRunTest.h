#pragma once
// A test that runs the built program on a fresh demo data set of its own (its
// own data and save folders, so other copies of the program do not stop it).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "shell/tests/ProgramRunner.h"
#include "tools/ImageFile.h"

class ProgramRunTest : public ::testing::Test
{
  protected:
    // Prepares the data set under a temporary folder named by tag; callers
    // check HasFatalFailure after it.
    void PrepareRun(const char *tag)
    {
        ASSERT_TRUE(Runner.Prepare(tag));
    }

    // Runs the program to its end; its output, or empty after a failure (a
    // run longer than boundMs, kSanitizerSlowdown times that in a sanitizer
    // build, is killed).
    std::string Run(const std::vector<std::string> &env, const char *tag, int *code, int boundMs = 240000)
    {
        std::string out;
        if (!Runner.RunToEnd(env, tag, code, &out, boundMs))
            ADD_FAILURE() << tag << ": the program did not start or did not end within "
                          << boundMs / 1000 * kSanitizerSlowdown << " s";
        return out;
    }

    std::string Data(const char *name) const { return Runner.Data + "/" + name; }

    // A run's shot by its place among the run's shots (0 for the first, "qrvh2000.tga").
    ImageData ReadShot(int i) const
    {
        char name[32];
        std::snprintf(name, sizeof(name), "qrvh%d.tga", 2000 + i);
        ImageData image;
        std::string error;
        EXPECT_TRUE(ReadImageFile(Data(name).c_str(), &image, &error)) << error;
        return image;
    }

    // Plays the recording named log (in the data folder) back on the recording device, which draws
    // nothing, to exitFrames ("VX_EXIT_AFTER_FRAMES=N"), and expects it to stay in step, every world
    // hash matching, to the log's end.
    void ExpectPlaybackInStep(const char *log, const char *exitFrames, int boundMs)
    {
        std::filesystem::rename(Data(log), Data("ReplayJoylog.jlg"));
        int code = -1;
        const std::string out =
            Run({"VX_JOYLOG=1", exitFrames, "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record"}, "record", &code, boundMs);
        EXPECT_EQ(code, 0) << out;
        EXPECT_NE(out.find("joylog: playback in step"), std::string::npos) << out;
        EXPECT_NE(out.find("to the end of the log"), std::string::npos) << out;
    }

    ProgramRunner Runner;
};
