/*
 * Replaces a file by writing a synced twin beside it and renaming that over the original, and
 * creates folder chains whose new entries are synced as well. Small helpers choose between the
 * literal and the resolving variant of each file call from the flags. Both halves derive the
 * twin's name from the path, so they must be given the same path and the same exactness, with the
 * write before the commit.
 */
#include "platform/FileReplace.h"

#include "platform/Files.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

static bool Exact(uint32_t flags)
{
    return (flags & PLATFORM_REPLACE_EXACT) != 0;
}

static bool TwinPath(const char *path, char *out, int size)
{
    if (path == nullptr || path[0] == 0)
        return false;
    const int written = std::snprintf(out, (size_t)size, "%s.tmp", path);
    return written > 0 && written < size;
}

// The folder part of a path (up to its last '/'); "." without one.
static bool FolderOf(const char *path, char *out, int size)
{
    const char *slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return std::snprintf(out, (size_t)size, ".") < size;
    // A slash at the very start is itself the folder: "/a" gives "/", while "/a/b" gives "/a".
    const int length = slash == path ? 1 : (int)(slash - path);
    if (length >= size)
        return false;
    std::memcpy(out, path, (size_t)length);
    out[length] = 0;
    return true;
}

static bool Stat(const char *path, PlatformFileInfo *info, uint32_t flags)
{
    return Exact(flags) ? PlatformFileStatExact(path, info) : PlatformFileStat(path, info);
}

static bool MakeFolder(const char *path, uint32_t flags)
{
    return Exact(flags) ? PlatformMakeFolderExact(path) : PlatformMakeFolder(path);
}

static bool SyncFolder(const char *path, uint32_t flags)
{
    return Exact(flags) ? PlatformSyncFolderExact(path) : PlatformSyncFolder(path);
}

static bool Delete(const char *path, uint32_t flags)
{
    return Exact(flags) ? PlatformFileDeleteExact(path) : PlatformFileDelete(path);
}

bool PlatformMakeFoldersDurably(const char *path, uint32_t flags)
{
    char partial[PLATFORM_MAX_PATH];
    const size_t length = path != nullptr ? std::strlen(path) : 0;
    if (length == 0 || length >= sizeof(partial))
        return false;
    // Each separator, and finally the terminator, ends one prefix: "a/b" handles "a" at i = 1 and
    // "a/b" at i = 3. Starting at 1 keeps the root's own slash from yielding an empty prefix.
    for (size_t i = 1; i <= length; i++)
    {
        if (path[i] != '/' && path[i] != 0)
            continue;
        std::memcpy(partial, path, i);
        partial[i] = 0;
        PlatformFileInfo info;
        if (Stat(partial, &info, flags))
        {
            if (!info.IsFolder)
                return false;
            continue;
        }
        if (!MakeFolder(partial, flags))
            return false;
        // The new folder lives in its parent's entries: they are pushed to the medium too.
        char parent[PLATFORM_MAX_PATH];
        if (FolderOf(partial, parent, sizeof(parent)))
            SyncFolder(parent, flags);
    }
    return true;
}

PlatformReplaceResult PlatformWriteReplacement(const char *path, const PlatformWriteBlock *blocks, int count,
                                               uint32_t flags)
{
    char twin[PLATFORM_MAX_PATH + 8];
    if (!TwinPath(path, twin, sizeof(twin)) || count < 0 || (count > 0 && blocks == nullptr))
        return PLATFORM_REPLACE_CANNOT_CREATE;
    // The result is not needed: usually no twin exists, and if something there cannot be removed,
    // the create-new open below fails.
    Delete(twin, flags);
    const int file = Exact(flags) ? PlatformFileOpenExact(twin, true, PLATFORM_FILE_CREATE_NEW)
                                  : PlatformFileOpen(twin, true, PLATFORM_FILE_CREATE_NEW);
    if (file < 0)
        return PLATFORM_REPLACE_CANNOT_CREATE;
    // The mode is narrowed while the twin is still empty, so private content is never stored under
    // wider permissions.
    bool ok = (flags & PLATFORM_REPLACE_PRIVATE) == 0 || fchmod(file, 0600) == 0;
    // An empty block is skipped without looking at its Data; a negative size or a short write ends
    // the loop as a failure.
    for (int i = 0; ok && i < count; i++)
        ok = blocks[i].Size >= 0 && (blocks[i].Size == 0 || PlatformFileWrite(file, blocks[i].Data, blocks[i].Size) ==
                                                                   blocks[i].Size);
    ok = ok && PlatformFileSync(file);
    PlatformFileClose(file);
    if (!ok)
    {
        Delete(twin, flags);
        return PLATFORM_REPLACE_WRITE_FAILED;
    }
    return PLATFORM_REPLACE_OK;
}

PlatformReplaceResult PlatformCommitReplacement(const char *path, uint32_t flags)
{
    char twin[PLATFORM_MAX_PATH + 8];
    char folder[PLATFORM_MAX_PATH];
    if (!TwinPath(path, twin, sizeof(twin)) || !FolderOf(path, folder, sizeof(folder)))
        return PLATFORM_REPLACE_RENAME_FAILED;
    const bool renamed = Exact(flags) ? PlatformFileRenameExact(twin, path) : PlatformFileRename(twin, path);
    if (!renamed)
    {
        Delete(twin, flags);
        return PLATFORM_REPLACE_RENAME_FAILED;
    }
    // The rename lives in the folder's entries.
    return SyncFolder(folder, flags) ? PLATFORM_REPLACE_OK : PLATFORM_REPLACE_FOLDER_NOT_SYNCED;
}

PlatformReplaceResult PlatformReplaceFile(const char *path, const PlatformWriteBlock *blocks, int count, uint32_t flags)
{
    const PlatformReplaceResult written = PlatformWriteReplacement(path, blocks, count, flags);
    // The commit runs only for a twin that was completely written and synced, so a failed write
    // never touches the old file.
    return written != PLATFORM_REPLACE_OK ? written : PlatformCommitReplacement(path, flags);
}
