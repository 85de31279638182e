/*
 * Hashes formatted text, so the same text gives the same key whichever arguments produced it.
 */
#include "base/FEHashFormat.h"

#include "base/StringHash.h"
#include "base/bPrintf.h"

#include <cstdarg>

uint32_t FEHashFormat(const char *format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    bVSNPrintf(text, sizeof(text), format, args);
    va_end(args);
    return bStringHash(text);
}
