// The core library's file system: every file operation is a request that the
// worker thread of its device carries out. Devices sit behind one interface,
// are chosen by a name prefix ("C:", "discu:", "bf:") and relative names are
// tried along a search path. Callers wait for a request, poll it, or have a
// callback run (on the device's worker thread) when it completes.
#pragma once

#include <cstdint>

class Allocator;

// The file-system settings, read and replaced before SysFileSystemInit.
struct SysFileSettings
{
    int Size;                    // sizeof(SysFileSettings)
    Allocator *MemoryAllocator;  // null: the process heap
    int OpenFiles;               // 8
    int Requests;                // 128
    int SearchPathEntries;       // 2
    int SearchPathLength;        // 1024
    int Devices;                 // 28
    int ThreadPriority;          // 0
    int Unused[2];
    int ReadSlice;               // 0x2000: largest step of a sliced read
    int BufferAlignment;         // 0x80
    const char *CacheFolder;     // the disk cache (never started)
    const char *SourcePath;      // the disc drive path
    int CacheParameters[4];
};

// Open flags.
enum
{
    SYS_OPEN_READ = 0x1,        // read only, shared; otherwise read and write
    SYS_OPEN_WRITE = 0x2,       // create when missing
    SYS_OPEN_TRUNCATE = 0x4,    // with 2: create or overwrite; alone: truncate an existing file
    SYS_OPEN_UNBUFFERED = 0x8,
    SYS_OPEN_SEQUENTIAL = 0x10,
    SYS_OPEN_TEST = 0x10000,    // only test that the file opens
};

// Result codes of a request.
enum
{
    SYS_ASYNC_PENDING = 0,
    SYS_ASYNC_SUCCESS = 1,
    SYS_ASYNC_NO_REQUEST = 253,
    SYS_ASYNC_FAILED = 254,
    SYS_ASYNC_CANCELLED = 255,
    SYS_ASYNC_INVALID = -3,
};

struct SysDeviceRecord;
struct SysFile;

// A file device. Operations run on the device's worker thread.
class SysFileDevice
{
  public:
    explicit SysFileDevice(const char *name);
    virtual ~SysFileDevice();

    // Called when the device is removed from the file system; devices that
    // own themselves free themselves here.
    virtual void Destroy();
    virtual int Available();
    virtual void Service();
    // Opens a file; returns a device handle or -1. A device that reads
    // through another open file gives it back in *through.
    virtual intptr_t Open(const char *name, int flags, SysFile **through) = 0;
    virtual void Close(intptr_t handle) = 0;
    virtual int64_t Read(intptr_t handle, void *destination, int64_t length) = 0;
    virtual int64_t Write(intptr_t handle, const void *source, int64_t length);
    virtual int64_t Seek(intptr_t handle, int64_t position) = 0;
    virtual int64_t Size(intptr_t handle) = 0;
    virtual int64_t Position(intptr_t handle);
    virtual bool Delete(const char *name);
    virtual int64_t FreeSpace();
    virtual const char *GetName();
    // Largest transfer of one read step; 0 for no limit.
    virtual int64_t LargestTransfer();
    // Why a name of this device does not open for reading, as a
    // PlatformFileProblem (platform/Files.h): looked at without opening
    // anything that could block. Devices that cannot tell say it is missing.
    virtual int Check(const char *name);

    char Name[16];
};

// An open file of the file system.
struct SysFile
{
    SysFile *Next;
    SysFile *Underlying;  // the file a nested device reads through; itself otherwise
    intptr_t DeviceHandle;
    SysDeviceRecord *Device;
    int64_t Size;
    int64_t Position;
};

typedef uint32_t SysAsyncHandle;
typedef void (*SysAsyncCallback)(SysAsyncHandle handle, int result, void *userData);

SysFileSettings *SysGetFileSettings();
void SysSetFileSettings(const SysFileSettings *settings);

// Starts the file system over the given memory (null: allocated from the
// settings' allocator). Registers "null:" as device 0 and a drive device for
// every drive present; the search path starts as the current folder.
bool SysFileSystemInit(void *memory, int size);
// The bytes SysFileSystemInit needs for the current settings.
int SysFileSystemMemorySize();
bool SysFileSystemIsInitialised();
// Removes every device (stopping its worker) and frees the file system; a
// device that does not answer keeps its thread and the tables in place.
void SysFileSystemShutdown();

// Registers a device; returns its index or -1 when the table is full.
int SysAddDevice(SysFileDevice *device);
// Stops the device's thread and removes the device; false when the thread did
// not come back within the stop limit (a device that never answers): the
// device then stays in place, and a later call tries again.
bool SysRemoveDevice(int index);
enum
{
    SYS_DEVICE_STOP_DEFAULT_LIMIT_MS = 10000,
};
// The stop limit in milliseconds of real time (0 restores the default).
void SysSetDeviceStopLimit(int milliseconds);
// The index of the device of that name ("C:", "discu:"), or -1.
int SysFindDevice(const char *name);
// The index of the device that serves a name (for relative names the device
// of the first search-path entry), or -1.
int SysFindDeviceForName(const char *name);

bool SysSetSearchPath(const char *text);
bool SysAddSearchPath(const char *prefix, bool atFront);
bool SysRemoveSearchPath(const char *entry);
// Copies the search path as "entry;entry"; false when it does not fit.
bool SysGetSearchPath(char *out, int outSize);

SysAsyncHandle SysOpenAsync(const char *name, int flags, int priority, void *userData);
SysAsyncHandle SysCloseAsync(SysFile *file, int priority, void *userData);
SysAsyncHandle SysReadAsync(SysFile *file, int position, void *destination, int length, int priority, void *userData);
SysAsyncHandle SysReadAsync64(SysFile *file, int64_t position, void *destination, int64_t length, int priority,
                              void *userData);
SysAsyncHandle SysWriteAsync(SysFile *file, int position, const void *source, int length, int priority,
                             void *userData);
SysAsyncHandle SysGetSizeAsync(SysFile *file, int priority, void *userData);
SysAsyncHandle SysFileExistsAsync(const char *name, int priority, void *userData);
SysAsyncHandle SysDeleteFileAsync(const char *name, int priority, void *userData);

// Waits until the request is no longer pending or executing; its result code.
int SysGetAsyncStatus(SysAsyncHandle handle);
// Removes the completed request (waiting first when needed) and returns its
// value: the open file, bytes moved, the size, 1 or 0.
int64_t SysGetAsyncResult(SysAsyncHandle handle);
void SysSetAsyncCallback(SysAsyncHandle handle, SysAsyncCallback callback);
void SysSetAsyncPriority(SysAsyncHandle handle, int priority);
void SysCancelAsync(SysAsyncHandle handle);
// Makes the next request's handle carry this sequence number (1 to 0xFFFF;
// anything else means 1). Tests use it to reach the wrap quickly.
void SysSetNextAsyncSequence(uint32_t sequence);
// Runs function(argument) while the device serves only requests of priority
// at most threshold.
void SysRunWithPriorityThreshold(void (*function)(void *), int deviceIndex, int threshold, void *argument);

SysFile *SysOpen(const char *name, int flags, int priority);
int64_t SysRead(SysFile *file, int64_t position, void *destination, int64_t length, int priority);
int64_t SysWrite(SysFile *file, int64_t position, const void *source, int64_t length, int priority);
int SysClose(SysFile *file, int priority);
int64_t SysGetSize(SysFile *file, int priority);
bool SysFileExists(const char *name, int priority);
bool SysDeleteFile(const char *name, int priority);
// Tests that a file opens and gives its size; false when it cannot be opened.
bool SysGetFileInfo(const char *name, int flags, int64_t *size, int64_t *second);
// Why a name does not open for reading, as a PlatformFileProblem: the name is
// tried as an open tries it, and the first candidate that exists in some form
// (a folder, a FIFO, a file without read permission, a loop of links) answers;
// PLATFORM_FILE_OK when a candidate opens, PLATFORM_FILE_MISSING when none
// exists. Runs on the calling thread.
int SysCheckFile(const char *name);
