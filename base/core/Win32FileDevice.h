// The drive devices ("A:" to "Z:") that reach the system's files, and the
// "null:" device registered as device 0.
#pragma once

#include "base/core/SysFileSystem.h"

class Win32FileDevice : public SysFileDevice
{
  public:
    explicit Win32FileDevice(const char *name);

    intptr_t Open(const char *name, int flags, SysFile **through) override;
    void Close(intptr_t handle) override;
    int64_t Read(intptr_t handle, void *destination, int64_t length) override;
    int64_t Write(intptr_t handle, const void *source, int64_t length) override;
    int64_t Seek(intptr_t handle, int64_t position) override;
    int64_t Size(intptr_t handle) override;
    bool Delete(const char *name) override;
    int64_t FreeSpace() override;
    int Check(const char *name) override;

    // Seeks from the current position (origin 1) or from the start (any other).
    int64_t SeekFrom(intptr_t handle, int64_t position, int origin);
};

class NullFileDevice : public SysFileDevice
{
  public:
    NullFileDevice();

    intptr_t Open(const char *name, int flags, SysFile **through) override;
    void Close(intptr_t handle) override;
    int64_t Read(intptr_t handle, void *destination, int64_t length) override;
    int64_t Seek(intptr_t handle, int64_t position) override;
    int64_t Size(intptr_t handle) override;
};

SysFileDevice *SysGetNullDevice();
// The device object of a drive letter (present or not).
Win32FileDevice *SysGetDriveDevice(char letter);
// Fills the table with the devices of the drives present, in letter order;
// returns their count.
int SysEnumerateDrives(SysFileDevice *drives[26]);

// Maps a name of a drive device ("C:\GAME\FILE.BIN", "D:/x") to the path of
// the platform's file system; false when the drive is not present or the
// result does not fit.
bool SysDriveNameToPath(const char *name, char *out, int outSize);
// A name with a drive prefix mapped as SysDriveNameToPath does; any other
// name is taken as a path of the platform already. False when it does not fit.
bool SysNativePath(const char *name, char *out, int outSize);

// Folder listing for the core library's own use (patterns as SysNativePath takes them).
struct SysFindRecord
{
    uint32_t Attributes;
    uint32_t SizeLow;
    intptr_t Handle;  // -1 when no search is open
    char Name[260];
    void *Search;
};

bool SysFindFirst(const char *pattern, SysFindRecord *record);
bool SysFindNext(SysFindRecord *record);
void SysFindClose(SysFindRecord *record);
