/*
 * Decides whether this run may start by holding two file locks, one standing for the data folder
 * and one for the save folder. TakeInstanceLocks builds each lock's path, tries it through
 * TakeLock with waits between tries, and keeps both locks in statics only once neither is refused.
 * Process counting is a separate query that takes no lock.
 */
#include "shell/InstanceCheck.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "platform/FileLock.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace
{
struct CountContext
{
    const char *FileName;
    int Count;
};
}  // namespace

// Called back once per process; the context carries the wanted name in and the running count out.
static void CountMatch(const char *name, void *user)
{
    CountContext *context = (CountContext *)user;
    if (PlatformIsSameProgramName(name, context->FileName)) context->Count++;
}

int CountProcessesNamed(const char *fileName)
{
    CountContext context = {fileName, 0};
    // A failed listing discards any partial count, so 0 means that no process matched.
    if (!PlatformEnumerateProcesses(CountMatch, &context)) return -1;
    return context.Count;
}

static void SleepBetweenLooks(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

static InstanceCheckWait sWait = SleepBetweenLooks;
static PlatformFileLock sDataLock;
static PlatformFileLock sSaveLock;

// Stores the sleep for null, so TakeLock can call sWait without a test.
void SetInstanceCheckWait(InstanceCheckWait wait)
{
    sWait = wait != nullptr ? wait : SleepBetweenLooks;
}

// The lock file of a data folder in the user's runtime folder: the folder's
// full path hashed (FNV-1a, 64 bits), so that any path gives a short, safe name.
static bool DataFolderLockPath(const char *dataFolder, char *out, int outSize)
{
    char runtime[PLATFORM_MAX_PATH];
    if (!PlatformUserRuntimeFolder(runtime, sizeof(runtime))) return false;
    uint64_t hash = 14695981039346656037ull;
    for (const char *c = dataFolder; *c != '\0'; c++)
    {
        // The cast keeps bytes above 127 from being sign-extended, which would flip the hash's
        // upper bits on platforms where char is signed.
        hash ^= (uint8_t)*c;
        hash *= 1099511628211ull;
    }
    const int written = std::snprintf(out, size_t(outSize), "%s/vexorun-data-%016llx.lock", runtime,
                                      (unsigned long long)hash);
    // A truncated name is refused, because two folders could then share one lock file.
    return written > 0 && written < outSize;
}

// Makes the folder and any missing folder above it (literal paths).
static void MakeFolderTree(const char *folder)
{
    char path[PLATFORM_MAX_PATH];
    const int length = std::snprintf(path, sizeof(path), "%s", folder);
    if (length <= 0 || length >= (int)sizeof(path)) return;
    // Starts at 1 so that a leading slash is not cut to an empty path. For "/home/u/save" the loop
    // makes "/home" and "/home/u".
    for (int i = 1; i < length; i++)
    {
        if (path[i] != '/') continue;
        path[i] = '\0';
        PlatformMakeFolderExact(path);
        // The slash goes back before the next step, which needs the longer path.
        path[i] = '/';
    }
    // Makes the last component, which has no slash after it. Results are not checked here; a
    // folder that could not be made shows up when the lock is tried.
    PlatformMakeFolderExact(path);
}

static bool SaveFolderLockPath(const char *saveFolder, char *out, int outSize)
{
    MakeFolderTree(saveFolder);
    const int written = std::snprintf(out, size_t(outSize), "%s/.instance.lock", saveFolder);
    return written > 0 && written < outSize;
}

// Takes one lock, trying again after each wait while another copy holds it.
// False only when another copy held it at every try.
static bool TakeLock(const char *path, PlatformFileLock *lock)
{
    const int kTries = 4;
    for (int attempt = 0; attempt < kTries; attempt++)
    {
        const PlatformFileLockResult result = PlatformLockFile(path, lock);
        // Any other result counts as success, including a lock file that could not be created, so
        // such a failure does not stop the run.
        if (result != PLATFORM_FILE_LOCK_HELD_ELSEWHERE) return true;
        // No wait follows the last try: four tries mean three waits, at most 3 s for each lock.
        if (attempt + 1 < kTries) sWait(1000);
    }
    return false;
}

InstanceCheckResult TakeInstanceLocks(const char *dataFolder, const char *saveFolder, char *reason, int reasonSize)
{
    // The extra 64 bytes cover the added file names; the longer one, with its 16 hash digits,
    // takes 35 characters.
    char path[PLATFORM_MAX_PATH + 64];
    PlatformFileLock dataLock;
    PlatformFileLock saveLock;
    // A null folder or a path that cannot be built skips the lock and lets the run go on.
    if (dataFolder != nullptr && DataFolderLockPath(dataFolder, path, sizeof(path)) && !TakeLock(path, &dataLock))
    {
        std::snprintf(reason, size_t(reasonSize), "another copy is running in the data folder %s", dataFolder);
        return INSTANCE_CHECK_DATA_FOLDER_TAKEN;
    }
    if (saveFolder != nullptr && SaveFolderLockPath(saveFolder, path, sizeof(path)) && !TakeLock(path, &saveLock))
    {
        // The data lock was taken just above; giving it back leaves a refused run holding neither.
        PlatformUnlockFile(&dataLock);
        std::snprintf(reason, size_t(reasonSize), "another copy is using the save folder %s", saveFolder);
        return INSTANCE_CHECK_SAVE_FOLDER_TAKEN;
    }
    // Frees locks kept from an earlier call before the assignments below overwrite their handles.
    ReleaseInstanceLocks();
    sDataLock = dataLock;
    sSaveLock = saveLock;
    return INSTANCE_CHECK_ALONE;
}

void ReleaseInstanceLocks()
{
    PlatformUnlockFile(&sDataLock);
    PlatformUnlockFile(&sSaveLock);
}
