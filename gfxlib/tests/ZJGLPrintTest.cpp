// The library's levelled print and its error report.
#include "gfxlib/ZJGLPrint.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{

std::string gPrinted;
// Puts the level before each text, so one string shows which lines passed, at what level and in
// what order.
void CapturePrint(int level, const char *text)
{
    gPrinted += std::to_string(level) + ":" + text;
}

std::string gError;
void CaptureError(const char *format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Keeps the raw format beside the finished text, which lets the test see how Error calls its
    // hook.
    gError = std::string(format) + "|" + text;
}

TEST(ZJGLPrintTest, LinesAboveTheThresholdAreDropped)
{
    gPrinted.clear();
    ZJGL::PrintHook old = ZJGL::SetPrintHook(CapturePrint);
    ZJGL::Printf(0, "a%d\n", 1);
    ZJGL::Printf(2, "b\n");
    ZJGL::Printf(3, "c\n");
    ZJGL::SetPrintHook(old);
    // Level 2 still passes and level 3 is dropped.
    EXPECT_EQ(gPrinted, "0:a1\n2:b\n");
}

TEST(ZJGLPrintTest, ErrorsReachTheHookAsOneTextCutAt512Bytes)
{
    ZJGL::ErrorHook old = ZJGL::SetErrorHook(CaptureError);
    ZJGL::Error("depth 0x%x\n", 7);
    // The hook receives the finished message as an argument of "%s", so a percent sign in the
    // message isn't expanded a second time.
    EXPECT_EQ(gError, "%s|depth 0x7\n");
    const std::string longText(600, 'x');
    ZJGL::Error("%s", longText.c_str());
    // 511 characters and the NUL make 512 bytes. The hook's own buffer holds 1024, so the cut
    // happens in Error.
    EXPECT_EQ(gError, "%s|" + std::string(511, 'x'));
    ZJGL::SetErrorHook(old);
}

} // namespace
