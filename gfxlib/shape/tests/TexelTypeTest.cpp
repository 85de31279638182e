// Texel types: bits per texel and the texture type of a display depth.
#include "gfxlib/shape/TexelType.h"

#include "gfxlib/ZJGLPrint.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{

std::string gErrors;
// Formats the report as a printing hook would and appends it, so that several errors in one test
// can be compared in order.
void CaptureError(const char *format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    gErrors += text;
}

TEST(TexelTypeTest, DepthsGiveTheirTextureTypeAndOthersAnError)
{
    gErrors.clear();
    // The former hook is kept and put back before the final comparison, so later tests don't
    // report into gErrors.
    ZJGL::ErrorHook old = ZJGL::SetErrorHook(CaptureError);
    const int depths[][2] = {{4, 121}, {8, 123}, {15, 126}, {16, 120}, {24, 127}, {32, 125}};
    for (const auto &d : depths)
        EXPECT_EQ(TexelType::DepthToTextureType(d[0]), d[1]) << d[0];
    // Still empty after all six supported depths: a successful lookup must not report anything.
    EXPECT_EQ(gErrors, "");
    EXPECT_EQ(TexelType::DepthToTextureType(12), 0);
    EXPECT_EQ(TexelType::DepthToTextureType(0), 0);
    ZJGL::SetErrorHook(old);
    EXPECT_EQ(gErrors, "TexelType::DepthToTextureType - SPECIFIED TEXTURE DEPTH 0xc NOT SUPPORTED ON THIS PLATFORM\n"
                       "TexelType::DepthToTextureType - SPECIFIED TEXTURE DEPTH 0x0 NOT SUPPORTED ON THIS PLATFORM\n");
}

TEST(TexelTypeTest, BitsPerTexelFollowTheTable)
{
    // The cases sit on run edges and in gaps. 104 and 136 are the last codes of their runs, 137 is
    // just past the table, and 7, 99 and 124 fall between runs and give 0.
    const int cases[][2] = {{0, 0},  {1, 4},   {7, 0},   {8, 1},    {15, 2},   {28, 12},  {97, 8},
                            {99, 0}, {104, 16}, {121, 4}, {122, 4},  {124, 0},  {136, 1},  {137, 0}, {255, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(TexelType::BitsPerTexel(c[0]), c[1]) << c[0];
}

} // namespace
