/*
 * Maps names with a drive letter onto paths of the platform's file system and passes file work on
 * to the platform calls. Each device method that takes a name first goes through DevicePath, which
 * puts a rooted name on the device's own drive and lets SysDriveNameToPath build the path; the
 * other methods work on the platform handle that Open returned. The 26 drive devices and the null
 * device are built once in static storage. The folder search keeps its state in the caller's
 * record, from SysFindFirst through SysFindNext to SysFindClose.
 */
#include "base/core/Win32FileDevice.h"

#include "platform/Files.h"

#include <cstdio>
#include <cstring>
#include <new>

// Host paths: a drive root and a name under it, as long as the system takes.
static const int kPathLength = PLATFORM_MAX_PATH;

// The 26 drive devices, built before first use and never destroyed (the
// file system may still be shutting down during static destruction).
static Win32FileDevice *DriveDevices()
{
    // Raw bytes with placement new have no destructor registered at exit, so the devices outlive
    // other static objects.
    alignas(Win32FileDevice) static unsigned char storage[26][sizeof(Win32FileDevice)];
    // The static initialiser runs the loop once, on the first call, even when several threads
    // arrive together.
    static Win32FileDevice *devices = [] {
        for (int i = 0; i < 26; ++i)
        {
            char name[3] = {char('A' + i), ':', '\0'};
            new (storage[i]) Win32FileDevice(name);
        }
        return reinterpret_cast<Win32FileDevice *>(storage[0]);
    }();
    return devices;
}

Win32FileDevice *SysGetDriveDevice(char letter)
{
    if (letter >= 'a' && letter <= 'z')
    {
        // Lower and upper case letters lie 32 apart in ASCII: 'c' (99) becomes 'C' (67).
        letter = char(letter - 32);
    }
    if (letter < 'A' || letter > 'Z')
    {
        return nullptr;
    }
    Win32FileDevice *first = DriveDevices();
    return reinterpret_cast<Win32FileDevice *>(reinterpret_cast<unsigned char *>(first) +
                                               size_t(letter - 'A') * sizeof(Win32FileDevice));
}

SysFileDevice *SysGetNullDevice()
{
    alignas(NullFileDevice) static unsigned char storage[sizeof(NullFileDevice)];
    static NullFileDevice *device = new (storage) NullFileDevice();
    return device;
}

int SysEnumerateDrives(SysFileDevice *drives[26])
{
    uint32_t mask = PlatformLogicalDrives();
    int count = 0;
    for (int i = 0; i < 26; ++i)
    {
        // Bit 0 stands for A. A mask of 0x0C gives C and D in drives[0] and drives[1] and returns
        // 2; later slots are left untouched.
        if ((mask & (1u << i)) != 0)
        {
            drives[count++] = SysGetDriveDevice(char('A' + i));
        }
    }
    return count;
}

bool SysDriveNameToPath(const char *name, char *out, int outSize)
{
    if (name == nullptr || name[0] == '\0' || name[1] != ':')
    {
        return false;
    }
    char root[kPathLength];
    if (!PlatformDriveRoot(name[0], root, sizeof(root)))
    {
        return false;
    }
    const char *rest = name + 2;
    // Leading separators go because one is put back below; separators further on stay as they are.
    while (*rest == '/' || *rest == '\\')
    {
        ++rest;
    }
    size_t rootLength = std::strlen(root);
    // A root that ends in a slash gets no second one: "/" and "x" give "/x", while "/data" and "x"
    // give "/data/x".
    const char *separator = rootLength > 0 && root[rootLength - 1] == '/' ? "" : "/";
    int written = std::snprintf(out, size_t(outSize), "%s%s%s", root, separator, rest);
    // snprintf returns the length the whole text needs, so a value of outSize or more means the
    // path was cut.
    return written > 0 && written < outSize;
}

bool SysNativePath(const char *name, char *out, int outSize)
{
    if (name[0] != '\0' && name[1] == ':')
    {
        return SysDriveNameToPath(name, out, outSize);
    }
    int written = std::snprintf(out, size_t(outSize), "%s", name);
    return written >= 0 && written < outSize;
}

// ---------------------------------------------------------------------------

Win32FileDevice::Win32FileDevice(const char *name) : SysFileDevice(name) {}

// The platform path of a name on this drive: a rooted name ("\\GAME\\X.BIN")
// is taken as being on the device's own drive.
static bool DevicePath(const char *deviceName, const char *name, char *path, int pathSize)
{
    char full[kPathLength];
    // On device "C:" the name "\GAME\X.BIN" becomes "C:\GAME\X.BIN". A name with neither a leading
    // separator nor a drive prefix is refused by SysDriveNameToPath, and one with a prefix keeps
    // its own drive letter.
    if (name[0] == '/' || name[0] == '\\')
    {
        int written = std::snprintf(full, sizeof(full), "%s%s", deviceName, name);
        if (written <= 0 || written >= int(sizeof(full)))
        {
            return false;
        }
        name = full;
    }
    return SysDriveNameToPath(name, path, pathSize);
}

intptr_t Win32FileDevice::Open(const char *name, int flags, SysFile **)
{
    char path[kPathLength];
    if (!DevicePath(Name, name, path, sizeof(path)))
    {
        return -1;
    }
    // Write access follows from the read flag being absent; the write flag only decides whether a
    // missing file may be created.
    bool write = (flags & SYS_OPEN_READ) == 0;
    bool create = (flags & SYS_OPEN_WRITE) != 0;
    bool truncate = (flags & SYS_OPEN_TRUNCATE) != 0;
    PlatformFileCreation creation;
    if (create)
    {
        creation = truncate ? PLATFORM_FILE_CREATE_ALWAYS : PLATFORM_FILE_OPEN_EXISTING;
    }
    else
    {
        creation = truncate ? PLATFORM_FILE_TRUNCATE_EXISTING : PLATFORM_FILE_OPEN_EXISTING;
    }
    int file = PlatformFileOpen(path, write, creation);
    // Creating without truncation tries the existing file first, which keeps its contents, and
    // makes a new one only when that open fails.
    if (file < 0 && create && !truncate)
    {
        file = PlatformFileOpen(path, write, PLATFORM_FILE_CREATE_NEW);
    }
    return file < 0 ? -1 : intptr_t(file);
}

void Win32FileDevice::Close(intptr_t handle)
{
    PlatformFileClose(int(handle));
}

int64_t Win32FileDevice::Read(intptr_t handle, void *destination, int64_t length)
{
    return PlatformFileRead(int(handle), destination, length);
}

int64_t Win32FileDevice::Write(intptr_t handle, const void *source, int64_t length)
{
    return PlatformFileWrite(int(handle), source, length);
}

int64_t Win32FileDevice::Seek(intptr_t handle, int64_t position)
{
    return SeekFrom(handle, position, 0);
}

int64_t Win32FileDevice::SeekFrom(intptr_t handle, int64_t position, int origin)
{
    int64_t result = PlatformFileSeek(int(handle), position, origin == 1 ? 1 : 0);
    // A failed seek reports 0, the same value as a seek to the start.
    return result < 0 ? 0 : result;
}

int64_t Win32FileDevice::Size(intptr_t handle)
{
    int64_t size = PlatformFileSize(int(handle));
    return size < 0 ? 0 : size;
}

bool Win32FileDevice::Delete(const char *name)
{
    char path[kPathLength];
    return DevicePath(Name, name, path, sizeof(path)) && PlatformFileDelete(path);
}

int Win32FileDevice::Check(const char *name)
{
    char path[kPathLength];
    if (!DevicePath(Name, name, path, sizeof(path)))
    {
        // DevicePath gives only a yes or no, so the name's length picks the error code; the 2
        // makes room for the drive prefix that a rooted name receives.
        return std::strlen(name) + 2 >= sizeof(path) ? PLATFORM_FILE_NAME_TOO_LONG : PLATFORM_FILE_MISSING;
    }
    return PlatformFileCheck(path);
}

int64_t Win32FileDevice::FreeSpace()
{
    char path[kPathLength];
    uint64_t bytes = 0;
    // Name is just the drive prefix, so the path built here is the drive's root with a closing
    // slash.
    if (!SysDriveNameToPath(Name, path, sizeof(path)) || !PlatformDiskFree(path, &bytes, nullptr, nullptr))
    {
        return 0;
    }
    return int64_t(bytes);
}

// ---------------------------------------------------------------------------

NullFileDevice::NullFileDevice() : SysFileDevice("null:") {}
// No open succeeds here, so the remaining methods have no handle to serve and answer with nothing
// or 0.
intptr_t NullFileDevice::Open(const char *, int, SysFile **) { return -1; }
void NullFileDevice::Close(intptr_t) {}
int64_t NullFileDevice::Read(intptr_t, void *, int64_t) { return 0; }
int64_t NullFileDevice::Seek(intptr_t, int64_t) { return 0; }
int64_t NullFileDevice::Size(intptr_t) { return 0; }

// ---------------------------------------------------------------------------

static void FillFindRecord(SysFindRecord *record, const PlatformFindRecord *found)
{
    record->Attributes = found->Attributes;
    record->SizeLow = found->SizeLow;
    std::memcpy(record->Name, found->Name, sizeof(record->Name));
}

bool SysFindFirst(const char *pattern, SysFindRecord *record)
{
    // Marked closed before anything can fail, so SysFindClose may follow a failed SysFindFirst.
    record->Handle = -1;
    record->Search = nullptr;
    char path[kPathLength];
    if (!SysNativePath(pattern, path, sizeof(path)))
    {
        return false;
    }
    PlatformFindRecord *found = new (std::nothrow) PlatformFindRecord();
    if (found == nullptr)
    {
        return false;
    }
    if (!PlatformFindFirst(path, found))
    {
        delete found;
        return false;
    }
    // Search owns the platform record until SysFindClose deletes it; Handle is only a mark that a
    // search is open.
    record->Search = found;
    record->Handle = 1;
    FillFindRecord(record, found);
    return true;
}

bool SysFindNext(SysFindRecord *record)
{
    PlatformFindRecord *found = static_cast<PlatformFindRecord *>(record->Search);
    // The end of the listing does not release the search, so the caller still has to call
    // SysFindClose.
    if (record->Handle == -1 || found == nullptr || !PlatformFindNext(found))
    {
        return false;
    }
    FillFindRecord(record, found);
    return true;
}

void SysFindClose(SysFindRecord *record)
{
    if (record->Handle != -1)
    {
        PlatformFindRecord *found = static_cast<PlatformFindRecord *>(record->Search);
        if (found != nullptr)
        {
            PlatformFindClose(found);
            delete found;
        }
    }
    // Resetting both fields makes a second close do nothing and a later SysFindNext return false.
    record->Handle = -1;
    record->Search = nullptr;
}
