#pragma once
// The list of running processes and the end of the own process.

#include <cstdint>

// Called once for each running process with the file name of its executable
// (no directory part).
typedef void (*PlatformProcessVisitor)(const char *fileName, void *user);

// Walks the running processes (the /proc list: the executable link, else the
// first command-line word, else the short name; zombies are skipped). Returns
// false, without calling the visitor, when the list cannot be read.
bool PlatformEnumerateProcesses(PlatformProcessVisitor visit, void *user);

// True when two executable file names name the same program: equal without
// regard to letter case, a trailing ".exe" on either side ignored.
bool PlatformIsSameProgramName(const char *a, const char *b);

// Ends the process with the given exit code; the exit lists run (std::exit).
[[noreturn]] void PlatformExitProcess(int exitCode);
