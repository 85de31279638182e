#pragma once
// Advisory locks on files, held by the process until released or until it
// ends (however it ends), and the user's private runtime folder that such
// locks live in.

// A lock taken by PlatformLockFile; Handle is -1 when none is held.
struct PlatformFileLock
{
    int Handle = -1;
};

enum PlatformFileLockResult
{
    PLATFORM_FILE_LOCK_TAKEN = 0,          // this process now holds the lock
    PLATFORM_FILE_LOCK_HELD_ELSEWHERE = 1, // another open of the file holds it
    PLATFORM_FILE_LOCK_FAILED = 2,         // the file could not be opened or locked
};

// Opens (creating when missing, mode 0600) the file at path and takes an
// exclusive lock on it without waiting. The lock is not passed on to child
// processes.
PlatformFileLockResult PlatformLockFile(const char *path, PlatformFileLock *lock);

// Releases a lock taken by PlatformLockFile (nothing when none is held).
void PlatformUnlockFile(PlatformFileLock *lock);

// The user's private runtime folder: $XDG_RUNTIME_DIR when it names a folder,
// else "/tmp/vexorun-<uid>", made with mode 0700 when missing and used only
// when it is a real folder owned by this user and closed to others. False
// when neither is usable or the path does not fit.
bool PlatformUserRuntimeFolder(char *out, int outSize);
