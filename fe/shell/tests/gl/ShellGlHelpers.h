#pragma once
// What the shell's drawn-screen tests share: front-end frames of 1/100 s, a frame written as a PNG
// (into VX_SHOT_DIR, else the temporary folder) for a look, and the mean colour of a rectangle.
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "tools/RenderTestContext.h"
#include "runstate/FrameClock.h"
#include "tools/ImageFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace shellgl
{

inline void Frames(int n)
{
    for (int i = 0; i < n; i++)
    {
        TheFrameClock.TimeStep = 0.01f;
        FrontEndTick();
        gFEngine->DispatchMessages();
    }
}

inline void Shot(const ImageData &image, const char *name)
{
    const char *dir = std::getenv("VX_SHOT_DIR");
    const std::string folder = dir != nullptr ? dir : std::filesystem::temp_directory_path().string();
    std::string error;
    EXPECT_TRUE(WritePngFile((folder + "/" + name + ".png").c_str(), image, &error)) << error;
}

// The mean colour of a rectangle as 0xRRGGBB.
inline uint32_t MeanIn(const ImageData &image, int x0, int y0, int x1, int y1)
{
    uint64_t r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++, n++)
        {
            const uint32_t p = RenderTestPixel(image, (uint32_t)x, (uint32_t)y);
            r += p >> 16 & 0xFF, g += p >> 8 & 0xFF, b += p & 0xFF;
        }
    return (uint32_t)(r / n) << 16 | (uint32_t)(g / n) << 8 | (uint32_t)(b / n);
}

} // namespace shellgl
