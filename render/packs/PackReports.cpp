/*
 * Builds one-line refusal messages from printf-style arguments and sends them to the alert channel
 * through a shared step, which asks whether the named file was served from a memory file. The
 * plain report takes its file from sSource; with none set, the line names no file.
 */
#include "render/packs/PackReports.h"

#include "base/core/PrintChannels.h"
#include "base/files/bFile.h"

#include <cstdarg>
#include <cstdio>

// Holds the caller's pointer, not a copy, so the name must stay valid until the source is set
// again.
static const char *sSource;

void eSetPackSource(const char *fileName)
{
    sSource = fileName;
}

// Prints the text with what is known of where its data came from.
static void Print(const char *text, const char *file, bool nameFile)
{
    const char *memory = file != nullptr ? FindMemoryFileSource(file) : nullptr;
    if (memory != nullptr && nameFile)
        SysPrintAlert("%s (in \"%s\"; its data came from \"%s\")\n", text, file, memory);
    else if (memory != nullptr)
        SysPrintAlert("%s (its data came from \"%s\")\n", text, memory);
    else if (file != nullptr && nameFile)
        SysPrintAlert("%s (in \"%s\")\n", text, file);
    else
        SysPrintAlert("%s\n", text);
}

void ePackReport(const char *format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    // Text beyond 511 characters is cut off.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Print(text, sSource, true);
}

void ePackReportNamed(const char *fileName, const char *format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Print(text, fileName, false);
}
