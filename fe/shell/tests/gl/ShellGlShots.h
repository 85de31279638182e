#pragma once
// What the shell's GL tests share: front-end frames of 10 ms run with their messages, and a drawn
// frame written as a PNG into VX_SHOT_DIR (else the temporary folder) for a look.
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "runstate/FrameClock.h"
#include "tools/ImageFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline void RunShellGlFrames(int n)
{
    for (int i = 0; i < n; i++)
    {
        TheFrameClock.TimeStep = 0.01f;
        FrontEndTick();
        gFEngine->DispatchMessages();
    }
}

inline void WriteShellGlShot(const ImageData &image, const char *name)
{
    const char *dir = std::getenv("VX_SHOT_DIR");
    const std::string folder = dir != nullptr ? dir : std::filesystem::temp_directory_path().string();
    std::string error;
    EXPECT_TRUE(WritePngFile((folder + "/" + name + ".png").c_str(), image, &error)) << error;
}
