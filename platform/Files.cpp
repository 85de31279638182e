/*
 * Implements file, folder, search and drive calls on POSIX. Most calls that take a path first go
 * through ResolveFor, which either finds existing names regardless of letter case or, while
 * sExactPaths is set, copies the path literally. The Exact wrappers mostly set that flag through
 * ExactScope and run the same bodies. Successful syncs and renames are reported to one
 * process-wide listener. A search keeps its open directory in a heap FindState behind the record's
 * Handle, so each successful find-first must end in PlatformFindClose.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// A backslash separates too, so a resolved path cannot name a file whose own name contains one.
static bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

static bool Append(char *out, int outSize, int *length, const char *text, int count)
{
    // One byte stays reserved for the terminator: with outSize 8 and length 5, two more characters
    // fit and three are refused. A refusal leaves the text and its length as they were.
    if (*length + count >= outSize)
    {
        return false;
    }
    std::memcpy(out + *length, text, size_t(count));
    *length += count;
    out[*length] = '\0';
    return true;
}

// Copies a literal path for the *Exact calls.
static bool CopyExact(const char *path, char *out, int outSize)
{
    size_t length = std::strlen(path);
    if (int(length) >= outSize)
    {
        return false;
    }
    std::memcpy(out, path, length + 1);
    return true;
}

// Set on the calling thread only while one of the *Exact wrappers below runs,
// so that the shared bodies take the path literally.
static thread_local bool sExactPaths = false;

static bool ResolveFor(const char *path, char *out, int outSize)
{
    return sExactPaths ? CopyExact(path, out, outSize) : PlatformResolvePath(path, out, outSize);
}

// Rebuilds the path one component at a time with single '/' separators, correcting the case of
// each name against the folder resolved before it. With data/sound on disk, "Data\SOUND//new.wav"
// becomes "data/sound/new.wav". A name that is not found is no failure: it stays as written, so
// that files still to be created get a usable path. False means that the path does not fit.
bool PlatformResolvePath(const char *path, char *out, int outSize)
{
    if (outSize <= 0)
    {
        return false;
    }
    int length = 0;
    out[0] = '\0';
    const char *p = path;
    if (IsSeparator(*p))
    {
        if (!Append(out, outSize, &length, "/", 1))
        {
            return false;
        }
        while (IsSeparator(*p))
        {
            ++p;
        }
    }
    bool exists = true;  // whether everything resolved so far exists
    while (*p != '\0')
    {
        const char *start = p;
        while (*p != '\0' && !IsSeparator(*p))
        {
            ++p;
        }
        int count = int(p - start);
        while (IsSeparator(*p))
        {
            ++p;
        }
        if (length > 0 && out[length - 1] != '/' && !Append(out, outSize, &length, "/", 1))
        {
            return false;
        }
        int componentStart = length;
        if (!Append(out, outSize, &length, start, count))
        {
            return false;
        }
        // Below a missing component there is nothing to look up, so the rest is copied as written.
        // "." and ".." need no case correction and are left for the system to interpret.
        if (!exists || (count == 1 && start[0] == '.') || (count == 2 && start[0] == '.' && start[1] == '.'))
        {
            continue;
        }
        struct stat info;
        // The exact spelling wins over names in another case. lstat also accepts a link whose
        // target is missing, since the name itself is there.
        if (lstat(out, &info) == 0)
        {
            continue;
        }
        // Not there as written: look for the same name in another letter case.
        char folder[PATH_MAX];
        if (componentStart == 0)
        {
            std::strcpy(folder, ".");
        }
        else
        {
            // Drops the separator before the component, except for the root: in "/usr/Lib" the
            // component starts at 5 and the folder is the first 4 characters, "/usr"; in "/Lib" it
            // starts at 1 and the folder stays "/".
            int folderLength = componentStart > 1 ? componentStart - 1 : 1;
            if (folderLength >= int(sizeof(folder)))
            {
                return false;
            }
            std::memcpy(folder, out, size_t(folderLength));
            folder[folderLength] = '\0';
        }
        bool found = false;
        DIR *dir = opendir(folder);
        if (dir != nullptr)
        {
            while (dirent *entry = readdir(dir))
            {
                // Equal lengths let the found name overwrite the written one in place. The
                // comparison is bounded by count because start runs on into the rest of the path.
                // If several names differ only in case, the first one readdir delivers is taken.
                if (int(std::strlen(entry->d_name)) == count && strncasecmp(entry->d_name, start, size_t(count)) == 0)
                {
                    std::memcpy(out + componentStart, entry->d_name, size_t(count));
                    found = true;
                    break;
                }
            }
            closedir(dir);
        }
        exists = found;
    }
    return true;
}

// Returns a descriptor for a regular file, or -1 for any failure, including folders, devices and
// FIFOs. The descriptor is closed on exec, so programs started later do not inherit it.
int PlatformFileOpen(const char *path, bool write, PlatformFileCreation creation)
{
    char resolved[PATH_MAX];
    if (!ResolveFor(path, resolved, sizeof(resolved)))
    {
        return -1;
    }
    int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    switch (creation)
    {
    case PLATFORM_FILE_CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case PLATFORM_FILE_TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    case PLATFORM_FILE_CREATE_NEW:
        // O_EXCL makes the open fail when anything already has this name, even a link, which is
        // what keeps PlatformWriteReplacement from writing through one.
        flags |= O_CREAT | O_EXCL;
        break;
    default:
        break;
    }
    if ((flags & O_TRUNC) != 0 && !write)
    {
        // Truncation needs write access, so a read-only request that truncates is opened for
        // reading and writing.
        flags = (flags & ~O_RDONLY) | O_RDWR;
    }
    // Opened without waiting (a FIFO's open would wait for a writer), then kept
    // only when it is a regular file; reads of a regular file never wait anyway.
    int file = open(resolved, flags | O_NONBLOCK, 0644);
    if (file < 0)
    {
        return -1;
    }
    struct stat info;
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(file);
        return -1;
    }
    int status = fcntl(file, F_GETFL);
    if (status != -1)
    {
        // Non-blocking mode was wanted only for the open; the caller gets an ordinary blocking
        // descriptor.
        fcntl(file, F_SETFL, status & ~O_NONBLOCK);
    }
    return file;
}

void PlatformFileClose(int file)
{
    if (file >= 0)
    {
        close(file);
    }
}

// Keeps reading until length bytes are in or nothing more comes. The result is the count read,
// never -1: asking for 100 bytes with 60 left gives 60, and an error after some data looks the
// same as the end of the file.
int64_t PlatformFileRead(int file, void *destination, int64_t length)
{
    int64_t done = 0;
    char *out = static_cast<char *>(destination);
    while (done < length)
    {
        ssize_t got = read(file, out + done, size_t(length - done));
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got <= 0)
        {
            break;
        }
        done += got;
    }
    return done;
}

// Carries on after partial writes and signals. A failure shows only as a count below length, so
// callers must compare the two, as PlatformWriteReplacement does.
int64_t PlatformFileWrite(int file, const void *source, int64_t length)
{
    int64_t done = 0;
    const char *in = static_cast<const char *>(source);
    while (done < length)
    {
        ssize_t put = write(file, in + done, size_t(length - done));
        if (put < 0 && errno == EINTR)
        {
            continue;
        }
        if (put <= 0)
        {
            break;
        }
        done += put;
    }
    return done;
}

int64_t PlatformFileSeek(int file, int64_t position, int origin)
{
    // Origin 1 counts from the current position and 2 from the end; any other value counts from
    // the start.
    int whence = origin == 1 ? SEEK_CUR : (origin == 2 ? SEEK_END : SEEK_SET);
    off_t result = lseek(file, off_t(position), whence);
    return result < 0 ? -1 : int64_t(result);
}

int64_t PlatformFileSize(int file)
{
    struct stat info;
    if (fstat(file, &info) != 0)
    {
        return -1;
    }
    return int64_t(info.st_size);
}

// Shared by all threads, unlike sExactPaths. While it is null, the steps go unreported.
static PlatformDurableListener sDurableListener;

void PlatformSetDurableListener(PlatformDurableListener listener)
{
    sDurableListener = listener;
}

static void NoteDurableStep(PlatformDurableStep step, const char *path)
{
    if (sDurableListener != nullptr)
    {
        sDurableListener(step, path);
    }
}

bool PlatformFileSync(int file)
{
    if (fsync(file) != 0)
    {
        return false;
    }
    // Only the descriptor is known here, so the listener gets a null path; folder syncs and
    // renames pass the path as the caller wrote it, not the resolved one. Failed steps are not
    // reported.
    NoteDurableStep(PLATFORM_DURABLE_FILE_SYNC, nullptr);
    return true;
}

bool PlatformSyncFolder(const char *path)
{
    char resolved[PATH_MAX];
    if (!ResolveFor(path, resolved, sizeof(resolved)))
    {
        return false;
    }
    // fsync needs a descriptor, so the folder is opened like a file; O_DIRECTORY refuses anything
    // else.
    int folder = open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
    {
        return false;
    }
    bool synced = fsync(folder) == 0;
    close(folder);
    if (synced)
    {
        NoteDurableStep(PLATFORM_DURABLE_FOLDER_SYNC, path);
    }
    return synced;
}

// Finds out why a file can or cannot be read, going from the path to the file's kind to a trial
// open. Links are followed, so a link is judged by its target. ENOTDIR counts as missing, because
// a file standing where the path needs a folder means that nothing can exist below it.
PlatformFileProblem PlatformFileCheck(const char *path)
{
    char resolved[PATH_MAX];
    if (!ResolveFor(path, resolved, sizeof(resolved)))
    {
        return PLATFORM_FILE_NAME_TOO_LONG;
    }
    struct stat st;
    if (stat(resolved, &st) != 0)
    {
        switch (errno)
        {
        case ENOENT:
        case ENOTDIR:
            return PLATFORM_FILE_MISSING;
        case EACCES:
            return PLATFORM_FILE_NO_PERMISSION;
        case ELOOP:
            return PLATFORM_FILE_LINK_LOOP;
        case ENAMETOOLONG:
            return PLATFORM_FILE_NAME_TOO_LONG;
        default:
            return PLATFORM_FILE_UNREADABLE;
        }
    }
    if (S_ISDIR(st.st_mode))
    {
        return PLATFORM_FILE_IS_FOLDER;
    }
    if (!S_ISREG(st.st_mode))
    {
        return PLATFORM_FILE_NOT_REGULAR;
    }
    // A regular file: its open cannot block.
    int file = open(resolved, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
    {
        return errno == EACCES || errno == EPERM ? PLATFORM_FILE_NO_PERMISSION : PLATFORM_FILE_UNREADABLE;
    }
    // stat succeeds without read permission on the file itself, so it takes this trial open to
    // tell whether reading is allowed.
    close(file);
    return PLATFORM_FILE_OK;
}

// The results are string literals: they stay valid for the whole run and must not be freed.
const char *PlatformFileProblemText(PlatformFileProblem problem)
{
    switch (problem)
    {
    case PLATFORM_FILE_OK:
        return "the file can be read";
    case PLATFORM_FILE_MISSING:
        return "the file is missing";
    case PLATFORM_FILE_NO_PERMISSION:
        return "permission to read it is denied";
    case PLATFORM_FILE_IS_FOLDER:
        return "a folder stands in its place";
    case PLATFORM_FILE_NOT_REGULAR:
        return "it is not a regular file (a FIFO, device or socket)";
    case PLATFORM_FILE_LINK_LOOP:
        return "its path runs into a loop of symbolic links";
    case PLATFORM_FILE_NAME_TOO_LONG:
        return "its path is too long";
    default:
        return "it cannot be opened";
    }
}

// Follows links and leaves info untouched on failure. The times are whole seconds since the Unix
// epoch.
bool PlatformFileStat(const char *path, PlatformFileInfo *info)
{
    char resolved[PATH_MAX];
    struct stat st;
    if (!ResolveFor(path, resolved, sizeof(resolved)) || stat(resolved, &st) != 0)
    {
        return false;
    }
    info->Size = int64_t(st.st_size);
    info->IsFolder = S_ISDIR(st.st_mode);
    info->ModifiedTime = int64_t(st.st_mtime);
    info->AccessTime = int64_t(st.st_atime);
    info->ChangeTime = int64_t(st.st_ctime);
    return true;
}

bool PlatformFileDelete(const char *path)
{
    char resolved[PATH_MAX];
    struct stat st;
    // lstat looks at the name itself, so a link is removed and its target kept, even when that
    // target is a folder. Real folders are refused here and go through PlatformRemoveFolder.
    if (!ResolveFor(path, resolved, sizeof(resolved)) || lstat(resolved, &st) != 0 || S_ISDIR(st.st_mode))
    {
        return false;
    }
    return unlink(resolved) == 0;
}

// An existing target is replaced. Since the target is resolved too, renaming to "SAVE.DAT"
// replaces an existing "save.dat" instead of leaving both in the folder; the Exact variant keeps
// them apart.
bool PlatformFileRename(const char *from, const char *to)
{
    char resolvedFrom[PATH_MAX];
    char resolvedTo[PATH_MAX];
    if (!ResolveFor(from, resolvedFrom, sizeof(resolvedFrom)) ||
        !ResolveFor(to, resolvedTo, sizeof(resolvedTo)))
    {
        return false;
    }
    if (rename(resolvedFrom, resolvedTo) != 0)
    {
        return false;
    }
    NoteDurableStep(PLATFORM_DURABLE_RENAME, to);
    return true;
}

bool PlatformMakeFolder(const char *path)
{
    char resolved[PATH_MAX];
    if (!ResolveFor(path, resolved, sizeof(resolved)))
    {
        return false;
    }
    if (mkdir(resolved, 0755) == 0)
    {
        return true;
    }
    struct stat st;
    // A folder that already exists counts as success, but a file of that name does not. errno must
    // be tested first, because stat may change it.
    return errno == EEXIST && stat(resolved, &st) == 0 && S_ISDIR(st.st_mode);
}

bool PlatformRemoveFolder(const char *path)
{
    char resolved[PATH_MAX];
    return ResolveFor(path, resolved, sizeof(resolved)) && rmdir(resolved) == 0;
}

bool PlatformCurrentFolder(char *out, int outSize)
{
    return outSize > 0 && getcwd(out, size_t(outSize)) != nullptr;
}

// Makes a path absolute by text alone: names are not looked up, their case is kept and links are
// not followed, so ".." removes the component written before it even where that is a link. The
// result has single '/' separators and no trailing one, except for the root.
bool PlatformFullPath(const char *path, char *out, int outSize)
{
    char joined[PATH_MAX * 2];
    if (IsSeparator(path[0]))
    {
        std::snprintf(joined, sizeof(joined), "%s", path);
    }
    else
    {
        char current[PATH_MAX];
        if (!PlatformCurrentFolder(current, sizeof(current)))
        {
            return false;
        }
        std::snprintf(joined, sizeof(joined), "%s/%s", current, path);
    }
    // Fold "." and ".." components textually, as the Windows full-path call does.
    char result[PATH_MAX];
    int length = 0;
    const char *p = joined;
    result[0] = '\0';
    while (*p != '\0')
    {
        while (IsSeparator(*p))
        {
            ++p;
        }
        const char *start = p;
        while (*p != '\0' && !IsSeparator(*p))
        {
            ++p;
        }
        int count = int(p - start);
        if (count == 0 || (count == 1 && start[0] == '.'))
        {
            continue;
        }
        if (count == 2 && start[0] == '.' && start[1] == '.')
        {
            // Removes the last component and then its slash: "/a/b" shrinks to "/a/" and then to
            // "/a". At the root there is nothing to remove, so extra ".." components have no
            // effect.
            while (length > 0 && result[length - 1] != '/')
            {
                --length;
            }
            if (length > 0)
            {
                --length;
            }
            result[length] = '\0';
            continue;
        }
        // The 1 stands for the slash put before the component; >= leaves room for the terminator.
        if (length + 1 + count >= int(sizeof(result)))
        {
            return false;
        }
        result[length++] = '/';
        std::memcpy(result + length, start, size_t(count));
        length += count;
        result[length] = '\0';
    }
    // Everything folded away, as with "/a/..", which means the root.
    if (length == 0)
    {
        result[length++] = '/';
        result[length] = '\0';
    }
    if (length >= outSize)
    {
        return false;
    }
    std::memcpy(out, result, size_t(length) + 1);
    return true;
}

bool PlatformDiskFree(const char *path, uint64_t *bytesFree, uint64_t *freeClusters, uint64_t *bytesPerCluster)
{
    char resolved[PATH_MAX];
    struct statvfs info;
    if (!ResolveFor(path, resolved, sizeof(resolved)) || statvfs(resolved, &info) != 0)
    {
        return false;
    }
    // f_bavail is counted in f_frsize units, with f_bsize as the fallback when that is zero. 1000
    // available blocks of 4096 bytes give 4096000 bytes free. f_bavail leaves out blocks reserved
    // for privileged users.
    uint64_t unit = info.f_frsize != 0 ? uint64_t(info.f_frsize) : uint64_t(info.f_bsize);
    if (bytesFree != nullptr) *bytesFree = uint64_t(info.f_bavail) * unit;
    if (freeClusters != nullptr) *freeClusters = uint64_t(info.f_bavail);
    if (bytesPerCluster != nullptr) *bytesPerCluster = unit;
    return true;
}

// Mount points that stand for drive letters D: onwards, from /proc/mounts. At
// most eight are taken, so the core file system keeps device records free for
// its own devices ("discu:", "bf:") on machines with many mounts.
static int MountedDriveRoots(char roots[23][256])
{
    const int kMaxMountedDrives = 8;
    int count = 0;
    FILE *mounts = std::fopen("/proc/mounts", "r");
    if (mounts == nullptr)
    {
        return 0;
    }
    char line[1024];
    while (count < kMaxMountedDrives && std::fgets(line, sizeof(line), mounts) != nullptr)
    {
        char device[256], point[256];
        // The widths of 255 leave room for the terminator in the 256-byte buffers.
        if (std::sscanf(line, "%255s %255s", device, point) != 2)
        {
            continue;
        }
        // The trailing slashes accept only mounts below these folders; something mounted on /mnt
        // itself gets no letter.
        if (std::strncmp(point, "/media/", 7) == 0 || std::strncmp(point, "/mnt/", 5) == 0 ||
            std::strncmp(point, "/run/media/", 11) == 0)
        {
            std::strcpy(roots[count++], point);
        }
    }
    std::fclose(mounts);
    return count;
}

uint32_t PlatformLogicalDrives()
{
    char roots[23][256];
    int count = MountedDriveRoots(roots);
    // Bit 0 stands for A:, so bit 2 is C:, which is always present. Two mounted drives add bits 3
    // and 4, giving 4 + 8 + 16 = 28.
    uint32_t mask = 1u << 2;
    for (int i = 0; i < count; ++i)
    {
        mask |= 1u << (3 + i);
    }
    return mask;
}

bool PlatformDriveRoot(char letter, char *out, int outSize)
{
    if (letter >= 'a' && letter <= 'z')
    {
        letter = char(letter - 32);
    }
    const char *root = nullptr;
    char roots[23][256];
    if (letter == 'C')
    {
        root = "/";
    }
    else if (letter >= 'D' && letter <= 'Z')
    {
        // The mounts are read afresh on each call and letters follow their order in the list, so a
        // letter may move to another folder when mounts change. PlatformLogicalDrives numbers them
        // the same way.
        int count = MountedDriveRoots(roots);
        if (letter - 'D' < count)
        {
            root = roots[letter - 'D'];
        }
    }
    if (root == nullptr || int(std::strlen(root)) >= outSize)
    {
        return false;
    }
    std::strcpy(out, root);
    return true;
}

static char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// Matches the whole name against the pattern up to patternEnd, which is exclusive, so the pattern
// may be a piece of a longer string. Case is ignored for ASCII letters only. '?' takes any one
// character; '#' takes a digit when the flag asks for it and otherwise just itself.
bool PlatformWildcardMatchRange(const char *name, const char *pattern, const char *patternEnd, int flags)
{
    // Greedy with one way back: on a mismatch the last '*' takes one more
    // character of the name, which is enough when every other pattern
    // character stands for exactly one name character.
    const char *p = pattern;
    const char *afterStar = nullptr;
    const char *starName = nullptr;
    while (*name != '\0')
    {
        if (p != patternEnd && *p == '*')
        {
            // The star takes nothing at first; starName marks where its share of the name would
            // begin to grow. A later star replaces this one as the place to return to.
            afterStar = ++p;
            starName = name;
            continue;
        }
        if (p != patternEnd)
        {
            char a = LowerAscii(*name), b = LowerAscii(*p);
            bool digit = (flags & PLATFORM_WILDCARD_DIGIT) != 0 && b == '#' && a >= '0' && a <= '9';
            if (b == '?' || digit || a == b)
            {
                ++name;
                ++p;
                continue;
            }
        }
        if (afterStar == nullptr)
        {
            return false;
        }
        // For "aab" against "*ab", the first 'a' matches but the second fails against 'b'. The
        // star then takes the first 'a', and matching restarts at the second, where "ab" fits.
        p = afterStar;
        name = ++starName;
    }
    // The name is used up, so what is left of the pattern may only be stars: "a*" matches "a",
    // "a?" does not.
    while (p != patternEnd && *p == '*')
    {
        ++p;
    }
    return p == patternEnd;
}

// A dot is an ordinary character here: "*.*" does not match a name without one.
bool PlatformWildcardMatch(const char *name, const char *pattern)
{
    return PlatformWildcardMatchRange(name, pattern, pattern + std::strlen(pattern), 0);
}

// Copies text, cutting it to fit; false when it had to be cut.
static bool CopyText(char *out, size_t outSize, const char *text)
{
    size_t length = std::strlen(text);
    bool fits = length < outSize;
    if (!fits)
    {
        // The last byte goes to the terminator, so outSize must be at least 1.
        length = outSize - 1;
    }
    std::memcpy(out, text, length);
    out[length] = '\0';
    return fits;
}

// What a search needs between calls: the open directory, the folder's path to join with entry
// names, and the last component of the search path as the pattern. It belongs to the record whose
// Handle points to it.
struct FindState
{
    DIR *Dir;
    char Folder[PATH_MAX];
    char Pattern[260];
};

// Steps to the next entry that matches; fills the record.
static bool FindStep(PlatformFindRecord *record)
{
    FindState *state = static_cast<FindState *>(record->Handle);
    // readdir also delivers "." and "..", so a pattern such as "*" reports them as folders.
    while (dirent *entry = readdir(state->Dir))
    {
        if (!PlatformWildcardMatch(entry->d_name, state->Pattern))
        {
            continue;
        }
        char full[PATH_MAX + 260];
        std::snprintf(full, sizeof(full), "%s/%s", state->Folder, entry->d_name);
        // A link is listed as what it points to; a link that points nowhere as a file.
        struct stat st;
        if (stat(full, &st) != 0 && lstat(full, &st) != 0)
        {
            continue;
        }
        record->Attributes = S_ISDIR(st.st_mode) ? PLATFORM_FIND_FOLDER : PLATFORM_FIND_NORMAL;
        // Only the low 32 bits are kept: a file of 4 GiB plus 5 bytes is recorded as 5.
        record->SizeLow = uint32_t(uint64_t(st.st_size) & 0xFFFFFFFFu);
        CopyText(record->Name, sizeof(record->Name), entry->d_name);
        return true;
    }
    return false;
}

// Splits the path at its last '/' into a folder to open and a pattern, so wildcards work in the
// last component only. Resolving usually finds no file with the pattern's literal name and then
// leaves it as written, while the folders before it are corrected in case.
bool PlatformFindFirst(const char *pattern, PlatformFindRecord *record)
{
    // Cleared before anything can fail, so that after a failure PlatformFindNext and
    // PlatformFindClose do nothing with this record.
    record->Handle = nullptr;
    char resolved[PATH_MAX];
    if (!ResolveFor(pattern, resolved, sizeof(resolved)))
    {
        return false;
    }
    char *slash = std::strrchr(resolved, '/');
    FindState *state = new (std::nothrow) FindState();
    if (state == nullptr)
    {
        return false;
    }
    if (slash == nullptr)
    {
        std::strcpy(state->Folder, ".");
        CopyText(state->Pattern, sizeof(state->Pattern), resolved);
    }
    else
    {
        CopyText(state->Pattern, sizeof(state->Pattern), slash + 1);
        *slash = '\0';
        CopyText(state->Folder, sizeof(state->Folder), resolved[0] == '\0' ? "/" : resolved);
    }
    state->Dir = opendir(state->Folder);
    if (state->Dir == nullptr)
    {
        delete state;
        return false;
    }
    record->Handle = state;
    // The first match is already delivered here. Finding none counts as failure and frees the
    // state, so the caller has to close only after true.
    if (!FindStep(record))
    {
        PlatformFindClose(record);
        return false;
    }
    return true;
}

// False at the end of the listing does not release the search; PlatformFindClose is still needed.
bool PlatformFindNext(PlatformFindRecord *record)
{
    return record->Handle != nullptr && FindStep(record);
}

void PlatformFindClose(PlatformFindRecord *record)
{
    FindState *state = static_cast<FindState *>(record->Handle);
    if (state != nullptr)
    {
        closedir(state->Dir);
        delete state;
    }
    // Resetting the handle makes a second close harmless.
    record->Handle = nullptr;
}

bool PlatformUserDataFolder(char *out, int outSize)
{
    const char *data = std::getenv("XDG_DATA_HOME");
    int written;
    // A relative XDG_DATA_HOME is ignored in favour of HOME. The folder is only named here, not
    // created.
    if (data != nullptr && data[0] == '/')
    {
        written = std::snprintf(out, size_t(outSize), "%s/vexorun", data);
    }
    else
    {
        const char *home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0')
        {
            return false;
        }
        written = std::snprintf(out, size_t(outSize), "%s/.local/share/vexorun", home);
    }
    return written > 0 && written < outSize;
}

// ---------------------------------------------------------------------------
// Literal paths

namespace
{
// Turns literal paths on for the rest of the enclosing block, whichever way it is left. The
// destructor clears the flag instead of restoring its earlier value, so scopes must not nest: the
// end of an inner one would switch the outer one back to resolving.
struct ExactScope
{
    ExactScope() { sExactPaths = true; }
    ~ExactScope() { sExactPaths = false; }
};
}  // namespace

int PlatformFileOpenExact(const char *path, bool write, PlatformFileCreation creation)
{
    ExactScope scope;
    // The return value is worked out before scope is destroyed, so the whole call still sees the
    // flag.
    return PlatformFileOpen(path, write, creation);
}

bool PlatformFileStatExact(const char *path, PlatformFileInfo *info)
{
    ExactScope scope;
    return PlatformFileStat(path, info);
}

// Needs no scope, as lstat gets the path directly. A link counts even when its target is missing.
bool PlatformIsLinkExact(const char *path)
{
    struct stat st;
    return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

bool PlatformFileDeleteExact(const char *path)
{
    ExactScope scope;
    return PlatformFileDelete(path);
}

bool PlatformFileRenameExact(const char *from, const char *to)
{
    ExactScope scope;
    return PlatformFileRename(from, to);
}

bool PlatformMakeFolderExact(const char *path)
{
    ExactScope scope;
    return PlatformMakeFolder(path);
}

bool PlatformRemoveFolderExact(const char *path)
{
    ExactScope scope;
    return PlatformRemoveFolder(path);
}

// The search path is used only by this first call; later steps work from the stored folder, so
// PlatformFindNext needs no literal variant. Entry names are still matched without regard to case.
bool PlatformFindFirstExact(const char *pattern, PlatformFindRecord *record)
{
    ExactScope scope;
    return PlatformFindFirst(pattern, record);
}

// The durable listener runs inside the scope, here and in PlatformFileRenameExact, so ordinary
// file calls it makes on this thread take their paths literally too.
bool PlatformSyncFolderExact(const char *path)
{
    ExactScope scope;
    return PlatformSyncFolder(path);
}
