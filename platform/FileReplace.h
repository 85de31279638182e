// Writing a file so that a crash, a power cut or a failed write at any point leaves either the
// old file or the new one whole, never a mix or nothing: the new content goes to a temporary twin
// beside the file (its name plus ".tmp"), is synced, and the twin is renamed over the file; the
// folder is synced after. Folders made on the way are synced into their parents.
#pragma once

#include <cstdint>

enum PlatformReplaceResult
{
    PLATFORM_REPLACE_OK = 0,
    PLATFORM_REPLACE_CANNOT_CREATE,  // the twin could not be made (or the path does not fit)
    PLATFORM_REPLACE_WRITE_FAILED,   // a short write, or the medium refused to keep it
    PLATFORM_REPLACE_RENAME_FAILED,  // the twin could not replace the file
    PLATFORM_REPLACE_FOLDER_NOT_SYNCED, // the new file is in place, but its folder could not be synced
};

enum
{
    PLATFORM_REPLACE_EXACT = 1,    // the path is taken literally (names the program made itself)
    PLATFORM_REPLACE_PRIVATE = 2,  // the new file is readable and writable by its owner only
};

struct PlatformWriteBlock
{
    const void *Data;
    int64_t Size;
};

// The whole replacement: the blocks, in order, become the file's content. On any failure the
// twin is removed and the old file stays as it was.
PlatformReplaceResult PlatformReplaceFile(const char *path, const PlatformWriteBlock *blocks, int count, uint32_t flags);
// Its two halves, for a caller that must act between them. The first writes the twin: it is made
// new (whatever stands at its name, a twin a stopped write left or a link, is removed first and
// never written through), written, synced and closed, and removed again on failure. The second
// renames the twin over the file and syncs the folder.
PlatformReplaceResult PlatformWriteReplacement(const char *path, const PlatformWriteBlock *blocks, int count,
                                               uint32_t flags);
PlatformReplaceResult PlatformCommitReplacement(const char *path, uint32_t flags);

// Creates each missing folder along the path, the path itself included ('/' separated); each
// folder made is synced into its parent's entries. False when a part exists and is no folder or
// a folder cannot be made.
bool PlatformMakeFoldersDurably(const char *path, uint32_t flags);
