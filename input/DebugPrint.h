#pragma once
// The development print: formatted into 256 characters and sent to the
// debugger output followed by "\r\n". Here the debugger output is standard
// error when VX_DEBUG_OUTPUT is set; the last lines are kept for inspection.

void DebugPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The n-th most recent line (0 = last), null when there is none. Lines are
// kept as printed, without the trailing "\r\n".
const char *GetDebugPrintLine(int n);

// True when any of the kept lines contains the text.
bool DebugPrintContains(const char *text);
void ClearDebugPrintLines();
