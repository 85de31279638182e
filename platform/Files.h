// Files, folders and drives of the platform layer, over POSIX files. Paths may
// use '\\' or '/' and any letter case: each component that does not exist as
// written is matched without regard to case in its folder, so names written
// for a case-insensitive file system find their files here.
#pragma once

#include <cstdint>

enum
{
    // Room for any path the system takes (its PATH_MAX, terminator included):
    // host paths such as the data folder and the user's folders may be this long.
    PLATFORM_MAX_PATH = 4096,
};

enum PlatformFileCreation
{
    PLATFORM_FILE_OPEN_EXISTING = 0,      // fails when missing
    PLATFORM_FILE_CREATE_ALWAYS = 1,      // creates or empties
    PLATFORM_FILE_TRUNCATE_EXISTING = 2,  // empties; fails when missing
    PLATFORM_FILE_CREATE_NEW = 3,         // creates; fails when present
};

// Opens a file for reading, or for reading and writing; returns a handle or -1.
// Only regular files open, and the open never blocks: a FIFO, device or socket
// (whose open could wait for a writer) is refused, as is a folder.
int PlatformFileOpen(const char *path, bool write, PlatformFileCreation creation);
void PlatformFileClose(int file);
// Reads or writes up to length bytes; returns the bytes moved (0 on failure).
int64_t PlatformFileRead(int file, void *destination, int64_t length);
int64_t PlatformFileWrite(int file, const void *source, int64_t length);
// Moves the file position (origin 0 start, 1 current, 2 end); -1 on failure.
int64_t PlatformFileSeek(int file, int64_t position, int origin);
int64_t PlatformFileSize(int file);
// Pushes written data to the medium; false on failure.
bool PlatformFileSync(int file);
// Pushes a folder's entries (a file created or renamed into it) to the medium.
bool PlatformSyncFolder(const char *path);

// What keeps a file from being opened for reading.
enum PlatformFileProblem
{
    PLATFORM_FILE_OK = 0,
    PLATFORM_FILE_MISSING,
    PLATFORM_FILE_NO_PERMISSION,
    PLATFORM_FILE_IS_FOLDER,
    PLATFORM_FILE_NOT_REGULAR,    // a FIFO, device or socket
    PLATFORM_FILE_LINK_LOOP,
    PLATFORM_FILE_NAME_TOO_LONG,
    PLATFORM_FILE_UNREADABLE,     // any other failure of the open
};
// Looks at the file a path names (resolved as PlatformFileOpen resolves it)
// without opening anything that could block, and says what would keep a read
// open from succeeding.
PlatformFileProblem PlatformFileCheck(const char *path);
// A short text for a problem ("permission to read it is denied", ...).
const char *PlatformFileProblemText(PlatformFileProblem problem);

// Tests may watch the steps that make written data durable: each successful
// file sync, folder sync and rename is reported, in order, to the listener
// (null: none). Files are named by path where the call has one, else null.
enum PlatformDurableStep
{
    PLATFORM_DURABLE_FILE_SYNC = 0,
    PLATFORM_DURABLE_RENAME = 1,
    PLATFORM_DURABLE_FOLDER_SYNC = 2,
};
typedef void (*PlatformDurableListener)(PlatformDurableStep step, const char *path);
void PlatformSetDurableListener(PlatformDurableListener listener);

struct PlatformFileInfo
{
    int64_t Size;
    bool IsFolder;
    int64_t ModifiedTime;  // seconds since 1970
    int64_t AccessTime;
    int64_t ChangeTime;
};

bool PlatformFileStat(const char *path, PlatformFileInfo *info);
bool PlatformFileDelete(const char *path);
// Renames a file, replacing the target when it exists (atomically on one file system).
bool PlatformFileRename(const char *from, const char *to);
bool PlatformMakeFolder(const char *path);
bool PlatformRemoveFolder(const char *path);

// The path with its separators turned into '/' and each component matched
// without regard to case where the exact name is missing. False when it does not fit.
bool PlatformResolvePath(const char *path, char *out, int outSize);
// The absolute form of a path (relative paths start at the current folder).
bool PlatformFullPath(const char *path, char *out, int outSize);
bool PlatformCurrentFolder(char *out, int outSize);

// Free space of the file system holding the path: bytes free for this user,
// and the same as free clusters times bytes per cluster.
bool PlatformDiskFree(const char *path, uint64_t *bytesFree, uint64_t *freeClusters, uint64_t *bytesPerCluster);

// Drive letters: "C:" is the root file system; further letters from D: on
// (at most eight) name the file systems mounted under /media, /mnt and
// /run/media, in mount order. Bit n of the mask is set when letter 'A' + n is present.
uint32_t PlatformLogicalDrives();
// The folder a drive letter stands for; false when the letter is not present.
bool PlatformDriveRoot(char letter, char *out, int outSize);

// Folder listing: the pattern is a folder followed by a last component that
// may hold '*' and '?' (matched without regard to case).
enum
{
    PLATFORM_FIND_FOLDER = 0x10,
    PLATFORM_FIND_NORMAL = 0x80,
};

struct PlatformFindRecord
{
    uint32_t Attributes;
    uint32_t SizeLow;
    void *Handle;  // null when no search is open
    char Name[260];
};

bool PlatformFindFirst(const char *pattern, PlatformFindRecord *record);
bool PlatformFindNext(PlatformFindRecord *record);
void PlatformFindClose(PlatformFindRecord *record);

// Wildcard match of one name against a pattern of '*' and '?', ignoring case.
bool PlatformWildcardMatch(const char *name, const char *pattern);

enum
{
    PLATFORM_WILDCARD_DIGIT = 1,   // '#' stands for any one digit
};
// The matcher behind it, for the characters [pattern, patternEnd): '?' any one
// character, '*' any run, with the flag '#' any one digit; the rest must match
// ignoring case, and the name must end where the pattern does.
bool PlatformWildcardMatchRange(const char *name, const char *pattern, const char *patternEnd, int flags);

// The same calls on a path taken literally: '\\' is an ordinary character and
// no letter case is matched (for names this program made itself, such as saves).
int PlatformFileOpenExact(const char *path, bool write, PlatformFileCreation creation);
bool PlatformFileStatExact(const char *path, PlatformFileInfo *info);
// True when the path itself (its last component, taken literally) is a symbolic link.
bool PlatformIsLinkExact(const char *path);
bool PlatformFileDeleteExact(const char *path);
bool PlatformFileRenameExact(const char *from, const char *to);
bool PlatformMakeFolderExact(const char *path);
bool PlatformRemoveFolderExact(const char *path);
bool PlatformFindFirstExact(const char *pattern, PlatformFindRecord *record);
bool PlatformSyncFolderExact(const char *path);

// The user's application-data folder of the game ($XDG_DATA_HOME, else
// ~/.local/share, followed by "/vexorun"); it is not created here.
bool PlatformUserDataFolder(char *out, int outSize);
