/*
 * Takes exclusive flock locks through a descriptor kept in the caller's record, and chooses a
 * per-user folder for files of that kind. A lock lasts while its descriptor stays open, so the
 * record filled by a successful PlatformLockFile has to reach PlatformUnlockFile unchanged.
 * Unlocking leaves the file itself on disk.
 */
#include "platform/FileLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

PlatformFileLockResult PlatformLockFile(const char *path, PlatformFileLock *lock)
{
    lock->Handle = -1;
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return PLATFORM_FILE_LOCK_FAILED;
    int result;
    do
    {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
    {
        // errno is read before close, which may overwrite it.
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? PLATFORM_FILE_LOCK_HELD_ELSEWHERE : PLATFORM_FILE_LOCK_FAILED;
    }
    lock->Handle = fd;
    return PLATFORM_FILE_LOCK_TAKEN;
}

void PlatformUnlockFile(PlatformFileLock *lock)
{
    if (lock->Handle < 0) return;
    flock(lock->Handle, LOCK_UN);
    close(lock->Handle);
    lock->Handle = -1;
}

// A folder fit for the user's locks: a real folder (not a link), owned by
// this user, that no one else may write to.
static bool IsPrivateFolder(const char *path)
{
    struct stat info;
    if (lstat(path, &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 0022) == 0;
}

bool PlatformUserRuntimeFolder(char *out, int outSize)
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime))
    {
        const int written = std::snprintf(out, size_t(outSize), "%s", runtime);
        return written > 0 && written < outSize;
    }
    const int written = std::snprintf(out, size_t(outSize), "/tmp/vexorun-%u", unsigned(getuid()));
    if (written <= 0 || written >= outSize) return false;
    // EEXIST is no failure yet: /tmp is open to other users, so IsPrivateFolder below judges
    // whatever already stands at that name.
    if (mkdir(out, 0700) != 0 && errno != EEXIST) return false;
    return IsPrivateFolder(out);
}
