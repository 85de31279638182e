// The development print and its small history.

#include "input/DebugPrint.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Formats each message into a fixed buffer, files it in a ring of the last 32 lines for the lookup
// functions, and echoes it to standard error on request.
enum
{
    DEBUG_LINE_SIZE = 256,
    DEBUG_LINES_KEPT = 32,
};

static char sLines[DEBUG_LINES_KEPT][DEBUG_LINE_SIZE];
static int sLineCount;

void DebugPrint(const char *format, ...)
{
    char text[DEBUG_LINE_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    text[DEBUG_LINE_SIZE - 1] = 0;
    memcpy(sLines[sLineCount % DEBUG_LINES_KEPT], text, sizeof(text));
    sLineCount++;
    // The environment is read at the first print and the answer kept, so later changes to the
    // variable have no effect.
    static int toStderr = -1;
    if (toStderr < 0)
    {
        const char *env = getenv("VX_DEBUG_OUTPUT");
        toStderr = (env && env[0] && env[0] != '0') ? 1 : 0;
    }
    if (toStderr)
    {
        fputs(text, stderr);
        fputs("\r\n", stderr);
    }
}

const char *GetDebugPrintLine(int n)
{
    if (n < 0 || n >= DEBUG_LINES_KEPT || n >= sLineCount)
        return nullptr;
    // After 40 prints, n = 0 gives slot 39 % 32 = 7 and n = 31 gives slot 8, the oldest line kept.
    return sLines[(sLineCount - 1 - n) % DEBUG_LINES_KEPT];
}

bool DebugPrintContains(const char *text)
{
    for (int n = 0; n < DEBUG_LINES_KEPT && n < sLineCount; n++)
        if (strstr(GetDebugPrintLine(n), text))
            return true;
    return false;
}

void ClearDebugPrintLines()
{
    sLineCount = 0;
}
