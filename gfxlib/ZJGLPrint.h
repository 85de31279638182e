// The graphics library's diagnostics: a levelled print (lines of level 2 and
// below are printed) and an error report through an installable hook. Without
// hooks both go to the print channels: prints to "print_ch_zjglcore", errors to
// the alert channel. No failure of the library stops the program.
#pragma once

namespace ZJGL
{

const int PRINT_THRESHOLD = 2;

// Receives each printed line, already formatted, with its level.
typedef void (*PrintHook)(int level, const char *text);
// Receives an error as a format and its arguments (the library passes "%s" and the text).
typedef void (*ErrorHook)(const char *format, ...);

// Prints when level <= PRINT_THRESHOLD: through the print hook when one is set.
void Printf(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Installs the print hook (null: the print channel) and returns the old one.
PrintHook SetPrintHook(PrintHook hook);

// Formats into a 512-byte buffer and passes it to the error hook.
void Error(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Installs the error hook (null: DefaultErrorHook) and returns the old one.
ErrorHook SetErrorHook(ErrorHook hook);

// Formats into a 512-byte buffer and prints it on the alert channel.
void DefaultErrorHook(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace ZJGL
