/*
 * Lists running programs through /proc, compares program names, and starts, signals and reaps
 * child processes. In a listing, each numeric /proc entry passes the zombie check and then the
 * name lookup before the visitor gets its name. A child from PlatformSpawnProcess stays a zombie
 * after it ends until PlatformWaitProcess collects it, which succeeds once per child. The
 * termination request is a single flag, set by one function and polled through another, and
 * nothing here clears it.
 */
#include "platform/Process.h"

#include <csignal>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reads up to size - 1 bytes of a small /proc file; returns the count, -1 on failure.
static int ReadSmallFile(const char *path, char *buffer, int size)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int total = 0;
    while (total < size - 1)
    {
        ssize_t n = read(fd, buffer + total, (size_t)(size - 1 - total));
        // A read error ends the loop just as end of file does, so the bytes read so far are still
        // returned, possibly none.
        if (n <= 0) break;
        total += (int)n;
    }
    close(fd);
    buffer[total] = '\0';
    return total;
}

static const char *BaseName(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Copies text into out (size bytes), cut to fit and always terminated.
static void CopyName(char *out, int size, const char *text)
{
    int n = 0;
    while (n < size - 1 && text[n] != '\0')
    {
        out[n] = text[n];
        n++;
    }
    out[n] = '\0';
}

// A zombie has ended but is not yet reaped; it is not running.
static bool IsZombie(const char *pid)
{
    char path[320];
    char stat[512];
    std::snprintf(path, sizeof(path), "/proc/%s/stat", pid);
    if (ReadSmallFile(path, stat, sizeof(stat)) <= 0) return false;
    // The program name in parentheses may itself hold spaces or ')', so the state letter is sought
    // after the last ')'. In "42 (a) b) Z 1" that makes close[2] the 'Z'.
    const char *close = std::strrchr(stat, ')');
    return close != nullptr && close[1] == ' ' && close[2] == 'Z';
}

// The executable's file name of one process; false when none can be found.
static bool GetProcessFileName(const char *pid, char *out, int size)
{
    char path[320];
    char target[4096];
    std::snprintf(path, sizeof(path), "/proc/%s/exe", pid);
    ssize_t n = readlink(path, target, sizeof(target) - 1);
    if (n > 0)
    {
        target[n] = '\0';
        // An executable replaced on disk while it runs reads "name (deleted)".
        static const char kDeleted[] = " (deleted)";
        size_t len = (size_t)n;
        // "/opt/game (deleted)" has 19 characters and the suffix 10, so the cut falls at index 9
        // and leaves "/opt/game".
        if (len > sizeof(kDeleted) - 1 && std::strcmp(target + len - (sizeof(kDeleted) - 1), kDeleted) == 0)
            target[len - (sizeof(kDeleted) - 1)] = '\0';
        CopyName(out, size, BaseName(target));
        return out[0] != '\0';
    }
    // The exe link cannot be read for kernel threads or, without permission, for other users'
    // processes. The arguments in cmdline are separated by zero bytes, so target read as a string
    // is argv[0] alone.
    std::snprintf(path, sizeof(path), "/proc/%s/cmdline", pid);
    if (ReadSmallFile(path, target, sizeof(target)) > 0 && target[0] != '\0')
    {
        CopyName(out, size, BaseName(target));
        return true;
    }
    // Kernel threads have an empty cmdline and end up here. For ordinary processes the kernel
    // keeps only 15 characters of this name.
    std::snprintf(path, sizeof(path), "/proc/%s/comm", pid);
    int len = ReadSmallFile(path, target, sizeof(target));
    if (len <= 0) return false;
    if (target[len - 1] == '\n') target[len - 1] = '\0';
    CopyName(out, size, target);
    return out[0] != '\0';
}

bool PlatformEnumerateProcesses(PlatformProcessVisitor visit, void *user)
{
    DIR *dir = opendir("/proc");
    if (dir == nullptr) return false;
    char name[256];
    while (dirent *entry = readdir(dir))
    {
        const char *pid = entry->d_name;
        if (pid[0] < '1' || pid[0] > '9') continue;
        bool digits = true;
        for (const char *c = pid; *c; c++)
            if (!std::isdigit((unsigned char)*c)) digits = false;
        if (!digits || std::strlen(pid) > 20 || IsZombie(pid)) continue;
        // A process may end between readdir and this lookup; it is then skipped. The name buffer
        // is reused for the next process, so a visitor must copy what it keeps.
        if (GetProcessFileName(pid, name, sizeof(name))) visit(name, user);
    }
    closedir(dir);
    return true;
}

// Length of a name without a trailing ".exe" (any case).
static size_t ProgramNameLength(const char *name)
{
    size_t len = std::strlen(name);
    // The test len > 4 leaves a name that is only ".exe" whole. "Game.EXE" counts as 4 characters
    // and so matches "game".
    if (len > 4 && name[len - 4] == '.' && std::tolower((unsigned char)name[len - 3]) == 'e' &&
        std::tolower((unsigned char)name[len - 2]) == 'x' && std::tolower((unsigned char)name[len - 1]) == 'e')
        len -= 4;
    return len;
}

bool PlatformIsSameProgramName(const char *a, const char *b)
{
    if (a == nullptr || b == nullptr) return false;
    size_t la = ProgramNameLength(a);
    size_t lb = ProgramNameLength(b);
    if (la != lb) return false;
    for (size_t i = 0; i < la; i++)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

bool PlatformSpawnProcess(const char *path, char *const *argv, char *const *env, const char *outputPath,
                          const char *workingDirectory, PlatformProcessId *pid)
{
    if (pid != nullptr) *pid = -1;
    if (path == nullptr || argv == nullptr || pid == nullptr) return false;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    bool ok = true;
    // Descriptor 2 is duplicated from 1 rather than opened again, so both share one file offset
    // and do not overwrite each other.
    if (outputPath != nullptr)
    {
        // Opened before the change of folder, so a relative path is this process's.
        ok = posix_spawn_file_actions_addopen(&actions, 1, outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0600) == 0 &&
             posix_spawn_file_actions_adddup2(&actions, 1, 2) == 0;
    }
    if (ok && workingDirectory != nullptr)
        ok = posix_spawn_file_actions_addchdir_np(&actions, workingDirectory) == 0;
    pid_t child = -1;
    // The path is used as given, without a PATH search. A null env passes on this process's own
    // environment.
    if (ok) ok = posix_spawn(&child, path, &actions, nullptr, argv, env != nullptr ? env : environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!ok || child <= 0) return false;
    *pid = (PlatformProcessId)child;
    return true;
}

bool PlatformSignalProcess(PlatformProcessId pid, bool forceKill)
{
    // 0 and negative ids name process groups; they are never a child here.
    if (pid <= 0) return false;
    // Success means only that the signal was sent; the child must still be reaped with
    // PlatformWaitProcess.
    return kill((pid_t)pid, forceKill ? SIGKILL : SIGTERM) == 0;
}

// Setting the system clock does not move this time, so it cannot stretch or shorten a wait.
static int64_t MonotonicMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// A negative timeout waits without limit, and 0 checks once and returns. False means either a
// timeout or a failed waitpid, and exitCode is then left untouched.
bool PlatformWaitProcess(PlatformProcessId pid, int32_t timeoutMs, int *exitCode)
{
    if (pid <= 0) return false;
    const int64_t end = MonotonicMs() + (timeoutMs > 0 ? timeoutMs : 0);
    for (;;)
    {
        int status = 0;
        pid_t r = waitpid((pid_t)pid, &status, WNOHANG);
        if (r == (pid_t)pid)
        {
            // An exit with code 3 gives 3; an end by SIGKILL, signal 9, gives 128 + 9 = 137.
            if (exitCode != nullptr)
                *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            return true;
        }
        if (r < 0) return false;  // not a child of this process (or already reaped)
        if (timeoutMs >= 0 && MonotonicMs() >= end) return false;
        // Sleeps 5 ms between checks, so a wait can run slightly past its timeout.
        const timespec pause = {0, 5 * 1000000};
        nanosleep(&pause, nullptr);
    }
}

PlatformProcessId PlatformCurrentProcessId()
{
    return (PlatformProcessId)getpid();
}

char *const *PlatformProcessEnvironment()
{
    return environ;
}

void PlatformExitProcess(int exitCode)
{
    // The normal exit runs the exit lists, which stop the helper threads.
    std::fflush(nullptr);
    std::exit(exitCode);
}

// This type can be stored whole from a signal handler, and volatile makes each poll read it again.
static volatile std::sig_atomic_t sTerminationRequested;

bool PlatformTerminationRequested()
{
    return sTerminationRequested != 0;
}

void PlatformNoteTerminationRequest()
{
    sTerminationRequested = 1;
}
