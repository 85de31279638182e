#pragma once
// The list of running processes, child processes started and waited for,
// and the end of the own process.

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

// A child process started by PlatformSpawnProcess.
typedef int32_t PlatformProcessId;

// Starts the program at path with the argument words argv (argv[0] the
// program's name, null-terminated) and the environment entries env
// (null-terminated; null passes this process's own). When outputPath is not
// null the child's standard output and error go to that file, created or
// emptied (a relative path names it from this process's folder). When
// workingDirectory is not null the child starts in that folder. Returns false,
// with *pid at -1, when the program cannot be started (a missing program or
// folder included).
bool PlatformSpawnProcess(const char *path, char *const *argv, char *const *env, const char *outputPath,
                          const char *workingDirectory, PlatformProcessId *pid);

// Asks a child to end (the request a program handles by closing its window),
// or with forceKill ends it at once. False when no such process exists.
bool PlatformSignalProcess(PlatformProcessId pid, bool forceKill);

// Waits up to timeoutMs milliseconds (0: only looks, negative: no limit) for a
// child started by PlatformSpawnProcess to end. True, with its exit code
// (128 + the signal number when a signal ended it), once it has ended and been
// reaped; false while it still runs or when it is not a child of this process.
bool PlatformWaitProcess(PlatformProcessId pid, int32_t timeoutMs, int *exitCode);

// The id of this process.
PlatformProcessId PlatformCurrentProcessId();

// This process's environment entries ("NAME=value"), null-terminated.
char *const *PlatformProcessEnvironment();

// True once the run has been asked to end: the window's SIGINT and SIGTERM
// handlers (platform/Window.h) note the request here. Code that waits gives up
// sooner then, so that the request is not held up by a wait.
bool PlatformTerminationRequested();
// Notes the request (safe to call from a signal handler).
void PlatformNoteTerminationRequest();

// Ends the process with the given exit code; the exit lists run (std::exit).
[[noreturn]] void PlatformExitProcess(int exitCode);
