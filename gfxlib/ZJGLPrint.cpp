/*
 * Messages are formatted into fixed stack buffers and handed on through two static hook pointers,
 * text beyond the buffer being cut off. The print hook may be null, which selects the print
 * channel; the error hook is never null, because DefaultErrorHook takes the place of null.
 */
#include "gfxlib/ZJGLPrint.h"

#include "base/core/PrintChannels.h"

#include <cstdarg>
#include <cstdio>

namespace ZJGL
{

static PrintHook sPrintHook;
static ErrorHook sErrorHook = DefaultErrorHook;

void Printf(int level, const char *format, ...)
{
    if (level > PRINT_THRESHOLD)
        return;
    va_list args;
    va_start(args, format);
    if (sPrintHook != nullptr)
    {
        char text[1024];
        std::vsnprintf(text, sizeof(text), format, args);
        sPrintHook(level, text);
    }
    else
    {
        SysPrintChannel(PRINT_CH_ZJGLCORE, format, args);
    }
    va_end(args);
}

PrintHook SetPrintHook(PrintHook hook)
{
    PrintHook old = sPrintHook;
    sPrintHook = hook;
    return old;
}

void Error(const char *format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Passed as an argument of "%s", the finished text can hold percent signs without their being
    // read as conversions.
    sErrorHook("%s", text);
}

ErrorHook SetErrorHook(ErrorHook hook)
{
    ErrorHook old = sErrorHook;
    sErrorHook = hook != nullptr ? hook : DefaultErrorHook;
    return old;
}

void DefaultErrorHook(const char *format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    SysPrint(PRINT_CH_ALERT, "%s", text);
}

} // namespace ZJGL
