// The base library's printf engine. Besides the usual conversions it prints game
// types: %z (16.16 fixed point), %v2 / %v3 (pointers to 2 or 3 floats), %b
// (binary), and with the $ flag numbers grouped by the number format
// ("%$d" of 1234567 is "1,234,567"). Floating digits come from its own loop;
// an unset precision means 3 for floats and 2 for %z.
//
// Every call is bounded by the destination's size: output that does not fit is
// cut and the buffer is always terminated. The return value is the number of
// characters stored (terminator not counted); with a null target nothing is
// stored and the full length is returned.
#pragma once

#include <cstdarg>
#include <cstddef>

// The engine: formats into target (size bytes including the terminator).
int bPrintf(char *target, int size, const char *format, va_list args);

int bVSNPrintf(char *buffer, int size, const char *format, va_list args);
int bSNPrintf(char *buffer, int size, const char *format, ...);

// Formats into a character array; the array's size bounds the output.
template <size_t N> int bSPrintf(char (&buffer)[N], const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = bVSNPrintf(buffer, (int)N, format, args);
    va_end(args);
    return n;
}
template <size_t N> int bVSPrintf(char (&buffer)[N], const char *format, va_list args)
{
    return bVSNPrintf(buffer, (int)N, format, args);
}

// The number format of the $ flag (default '.', ',', 3).
void bPrintfSetNumberFormat(char point, char separator, int groupSize);

typedef void (*bPrintHookFunc)(const char *text);
void bSetPrintHook(bPrintHookFunc hook);
bPrintHookFunc bGetPrintHook();

// Time spent formatting (milliseconds) and the number of calls.
void bGetPrintfStats(float *milliseconds, int *calls);
