/*
 * Runs file operations in the background, with one queue and one worker thread for each device. A
 * call takes a SysRequest from the free list and Queue inserts it by priority; DeviceWorker picks
 * it up, ExecuteStep calls the device, and the finished request waits in the Completed list until
 * TakeResult collects it. The synchronous calls queue a request and wait for it. Names are
 * resolved against the search path on the worker. All tables lie in one block that
 * SysFileSystemInit cuts up, so it must run before anything can be queued.
 */
#include "base/core/SysFileSystem.h"

#include "base/core/PrintChannels.h"
#include "base/core/SysAscii.h"
#include "base/core/SysCriticalSection.h"
#include "base/core/SysMemory.h"
#include "base/core/SysService.h"
#include "base/core/SysThread.h"
#include "base/core/SysTicks.h"
#include "base/core/Win32FileDevice.h"
#include "platform/Files.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

// Open, exists and delete carry a name and no file; the other kinds need an open SysFile. Both
// read kinds run through the default branch of ExecuteStep.
enum SysRequestKind
{
    SYS_REQUEST_OPEN,
    SYS_REQUEST_CLOSE,
    SYS_REQUEST_READ,
    SYS_REQUEST_READ64,
    SYS_REQUEST_WRITE,
    SYS_REQUEST_SIZE,
    SYS_REQUEST_EXISTS,
    SYS_REQUEST_DELETE,
};

// A request names a file the way the game composes names (relative to the
// search path, or with a device prefix); search-path entries are host paths
// (the data folder) and take any length the system does, and so do the names
// they resolve to.
static const int kMaxNameLength = 260;
static const int kMaxHostPath = PLATFORM_MAX_PATH;
// Sizes the span arrays on the stack in the search-path functions, so SysFileSystemInit refuses
// settings that ask for more entries.
static const int kMaxSearchEntries = 32;

// One operation. After it is queued it is either in a device's Pending list, its Current request,
// or in its Completed list; otherwise it is on the free list or held by the call that is filling
// it in. Next serves as the link in each of these lists, so a request must be unlinked from one
// before it joins another.
struct SysRequest
{
    int Kind;
    SysRequest *Next;
    // The device index in the low 8 bits and a 16-bit sequence number above them.
    SysAsyncHandle Handle;
    std::atomic<int> Cancelled;
    int Result;
    int Priority;
    // Sort key of the pending queue, set by InsertPending.
    uint64_t Key;
    bool Completed;
    SysFile *File;
    void *UserData;
    SysAsyncCallback Callback;
    int Flags;
    // For reads this moves forward with Done, so a requeued read continues where its last step
    // ended.
    int64_t Position;
    int64_t Length;
    int64_t Done;
    char *Destination;
    const char *Source;
    // The result by kind: the SysFile pointer for an open, the byte count for a read or write, the
    // size for a size request, and 1 or 0 for the others.
    int64_t Value;
    // The file size found by an existence or open test.
    int64_t Extra;
    char Name[kMaxNameLength];
};

// One device slot with its worker. Lock guards Current, Pending and Completed while the worker
// runs. The slot's index is part of the handles queued on it.
struct SysDeviceRecord
{
    SysFileDevice *Device;
    int Index;
    bool InUse;
    SysThread Thread;
    std::atomic<bool> ThreadRunning;
    std::atomic<bool> Quit;
    // The request the worker is executing. It is in neither list meanwhile, so lookups by handle
    // have to check it separately.
    SysRequest *Current;
    SysRequest *Pending;
    SysRequest *Completed;
    SysCriticalSection Lock;
    SysEvent Wake;
    // Signalled after each finished request and shared by every thread that waits on this device,
    // so a waiter must check its own request again after waking.
    PlatformEvent Done;
    SysCriticalSection PriorityLock;
    // The highest priority number the worker may start. Lower numbers run first, and 255 lets
    // everything through.
    std::atomic<int> Threshold;
};

// The shared state. FreeLock guards both free lists and the claiming of device slots, HandleLock
// the sequence counter, PathLock the search path, and StartLock the starting of workers.
struct SysFileSystemState
{
    bool Initialised;
    void *Block;
    bool OwnsBlock;
    SysRequest *Requests;
    SysRequest *FreeRequests;
    SysFile *Files;
    SysFile *FreeFiles;
    SysDeviceRecord *Devices;
    int DeviceCount;
    int RequestCount;
    int FileCount;
    char *PathText;
    int PathCapacity;
    char **PathEntries;
    int PathEntryCount;
    SysCriticalSection FreeLock;
    SysCriticalSection HandleLock;
    SysCriticalSection PathLock;
    SysCriticalSection StartLock;
    uint32_t Sequence;
};

static void StartDeviceWorker(SysDeviceRecord *record);

static SysFileSettings sSettings = {
    int(sizeof(SysFileSettings)), nullptr, 8, 128, 2, 1024, 28, 0, {0, 0}, 0x2000, 0x80, nullptr, nullptr, {0, 0, 0, 0}};
static SysFileSystemState sFs;

// ---------------------------------------------------------------------------
// The device interface's defaults

SysFileDevice::SysFileDevice(const char *name)
{
    std::snprintf(Name, sizeof(Name), "%s", name);
}

SysFileDevice::~SysFileDevice() {}
void SysFileDevice::Destroy() {}
// The defaults describe an available device that cannot write, delete or report free space; a
// device overrides what it supports.
int SysFileDevice::Available() { return 1; }
void SysFileDevice::Service() {}
int64_t SysFileDevice::Write(intptr_t, const void *, int64_t) { return 0; }
int64_t SysFileDevice::Position(intptr_t) { return 0; }
bool SysFileDevice::Delete(const char *) { return false; }
int64_t SysFileDevice::FreeSpace() { return 0; }
const char *SysFileDevice::GetName() { return Name; }
// Zero means no limit: the read step caps a transfer only when this is positive.
int64_t SysFileDevice::LargestTransfer() { return 0; }
int SysFileDevice::Check(const char *) { return PLATFORM_FILE_MISSING; }

// ---------------------------------------------------------------------------
// Settings and set-up

SysFileSettings *SysGetFileSettings()
{
    return &sSettings;
}

void SysSetFileSettings(const SysFileSettings *settings)
{
    // The tables are sized from the settings, so changes are ignored while the system is running.
    if (!sFs.Initialised)
    {
        sSettings = *settings;
        sSettings.Size = int(sizeof(SysFileSettings));
    }
}

static size_t AlignUp(size_t value)
{
    // Rounds up to a multiple of 16: 1 gives 16, 16 stays 16, 17 gives 32.
    return (value + 15) & ~size_t(15);
}

// Characters of search-path text: the settings' length, but at least room for
// each entry to be a host path of the longest kind.
static int SearchPathCapacity()
{
    // The extra character for each entry holds its terminator.
    int hostPaths = sSettings.SearchPathEntries * (kMaxHostPath + 1);
    return sSettings.SearchPathLength > hostPaths ? sSettings.SearchPathLength : hostPaths;
}

// The sum must list the same tables with the same rounding as SysFileSystemInit uses to cut the
// block; a table added in one place must be added in the other.
int SysFileSystemMemorySize()
{
    size_t size = 0;
    size += AlignUp(sizeof(SysRequest) * size_t(sSettings.Requests));
    size += AlignUp(sizeof(SysFile) * size_t(sSettings.OpenFiles));
    size += AlignUp(sizeof(SysDeviceRecord) * size_t(sSettings.Devices));
    size += AlignUp(sizeof(char *) * size_t(sSettings.SearchPathEntries));
    size += AlignUp(size_t(SearchPathCapacity()));
    return int(size);
}

bool SysFileSystemIsInitialised()
{
    return sFs.Initialised;
}

static void ShutdownAtExit()
{
    SysFileSystemShutdown();
}

bool SysFileSystemInit(void *memory, int size)
{
    if (sFs.Initialised)
    {
        return true;
    }
    // A handle has 8 bits for the device index, which limits the number of devices.
    if (sSettings.Requests <= 0 || sSettings.OpenFiles <= 0 || sSettings.Devices <= 0 || sSettings.Devices > 255 ||
        sSettings.SearchPathEntries <= 0 || sSettings.SearchPathEntries > kMaxSearchEntries ||
        sSettings.SearchPathLength <= 0 || sSettings.ReadSlice <= 0)
    {
        return false;
    }
    int needed = SysFileSystemMemorySize();
    bool owns = false;
    // A block allocated here is freed at shutdown, while a block passed in stays the caller's and
    // must outlive the system.
    if (memory == nullptr)
    {
        memory = SysAllocMemory(needed, 16, "File System", false);
        owns = true;
        if (memory == nullptr)
        {
            return false;
        }
    }
    else if (size < needed)
    {
        return false;
    }
    // The SysFile table gets no constructor calls and relies on this: a zero Device marks an entry
    // as not open.
    std::memset(memory, 0, size_t(needed));
    char *cursor = static_cast<char *>(memory);
    sFs.Block = memory;
    sFs.OwnsBlock = owns;
    sFs.RequestCount = sSettings.Requests;
    sFs.FileCount = sSettings.OpenFiles;
    sFs.DeviceCount = sSettings.Devices;
    sFs.Requests = reinterpret_cast<SysRequest *>(cursor);
    cursor += AlignUp(sizeof(SysRequest) * size_t(sSettings.Requests));
    sFs.Files = reinterpret_cast<SysFile *>(cursor);
    cursor += AlignUp(sizeof(SysFile) * size_t(sSettings.OpenFiles));
    sFs.Devices = reinterpret_cast<SysDeviceRecord *>(cursor);
    cursor += AlignUp(sizeof(SysDeviceRecord) * size_t(sSettings.Devices));
    sFs.PathEntries = reinterpret_cast<char **>(cursor);
    cursor += AlignUp(sizeof(char *) * size_t(sSettings.SearchPathEntries));
    sFs.PathText = cursor;
    sFs.PathCapacity = SearchPathCapacity();
    sFs.PathEntryCount = 0;

    sFs.FreeRequests = nullptr;
    // Linking from the last to the first makes the list hand out entry 0 first.
    for (int i = sFs.RequestCount - 1; i >= 0; --i)
    {
        // The block is raw memory, and the request holds an atomic, so it is constructed in place.
        // SysFileSystemShutdown runs the matching destructors.
        SysRequest *request = new (&sFs.Requests[i]) SysRequest();
        request->Next = sFs.FreeRequests;
        sFs.FreeRequests = request;
    }
    sFs.FreeFiles = nullptr;
    for (int i = sFs.FileCount - 1; i >= 0; --i)
    {
        sFs.Files[i].Next = sFs.FreeFiles;
        sFs.FreeFiles = &sFs.Files[i];
    }
    for (int i = 0; i < sFs.DeviceCount; ++i)
    {
        new (&sFs.Devices[i]) SysDeviceRecord();
        sFs.Devices[i].Index = i;
        sFs.Devices[i].InUse = false;
    }
    sFs.FreeLock.Init();
    sFs.HandleLock.Init();
    sFs.PathLock.Init();
    sFs.StartLock.Init();
    sFs.Sequence = 0;
    // Must be set before the calls below, since SysAddDevice and SysSetSearchPath refuse to work
    // without it.
    sFs.Initialised = true;

    // Added first so that it takes index 0, the slot QueueNamed falls back on.
    SysAddDevice(SysGetNullDevice());
    SysFileDevice *drives[26];
    int driveCount = SysEnumerateDrives(drives);
    for (int i = 0; i < driveCount; ++i)
    {
        SysAddDevice(drives[i]);
    }

    char current[kMaxHostPath];
    char path[kMaxHostPath + 2];
    if (PlatformCurrentFolder(current, sizeof(current)))
    {
        // The current folder becomes the only entry of the starting search path, placed on the
        // "C:" device.
        std::snprintf(path, sizeof(path), "C:%s", current);
        SysSetSearchPath(path);
    }
    if (sFs.PathEntryCount > 0)
    {
        // Any relative name would do here: it leads to the device of the first search-path entry,
        // whose worker is started ahead of need. The other workers start with their first request.
        int first = SysFindDeviceForName("x");
        if (first >= 0)
        {
            SysDeviceRecord *record = &sFs.Devices[first];
            sFs.StartLock.Enter();
            if (!record->ThreadRunning.load())
            {
                StartDeviceWorker(record);
            }
            sFs.StartLock.Leave();
        }
    }
    SysAtExit(ShutdownAtExit);
    return true;
}

// ---------------------------------------------------------------------------
// Pending queues and the worker threads

// Inserts by priority, then by age (the handle's sequence); caller holds the lock.
static void InsertPending(SysDeviceRecord *record, SysRequest *request)
{
    // Priority fills the bits from 24 up and the sequence number bits 8 to 23: priority 100 with
    // sequence 5 gives 0x64000500. A read that is put back between slices gets the same key, so it
    // returns to its place ahead of later requests of equal priority.
    request->Key = (uint64_t(uint32_t(request->Priority)) << 24) + (request->Handle & 0xFFFF00u);
    SysRequest **link = &record->Pending;
    while (*link != nullptr && (*link)->Key <= request->Key)
    {
        link = &(*link)->Next;
    }
    request->Next = *link;
    *link = request;
}

// The caller holds the device lock. False means the request was not pending.
static bool UnlinkPending(SysDeviceRecord *record, SysRequest *request)
{
    // Walking the links instead of the requests lets the head be removed like any other entry.
    for (SysRequest **link = &record->Pending; *link != nullptr; link = &(*link)->Next)
    {
        if (*link == request)
        {
            *link = request->Next;
            request->Next = nullptr;
            return true;
        }
    }
    return false;
}

// The next request to run: a cancelled one first (so it finishes at once),
// else the head when its priority is within the threshold.
static SysRequest *TakeNext(SysDeviceRecord *record)
{
    // The whole queue is searched, whatever the priorities, so a request held back by the
    // threshold can still be cancelled.
    for (SysRequest *request = record->Pending; request != nullptr; request = request->Next)
    {
        if (request->Cancelled.load() != 0)
        {
            UnlinkPending(record, request);
            return request;
        }
    }
    SysRequest *head = record->Pending;
    // The queue is sorted by priority, so when the head is above the threshold the rest is too.
    if (head != nullptr && head->Priority <= record->Threshold.load())
    {
        record->Pending = head->Next;
        head->Next = nullptr;
        return head;
    }
    return nullptr;
}

// Returns a zeroed entry, or null when all the configured files are open.
static SysFile *AllocFile()
{
    SysCriticalSectionLock lock(&sFs.FreeLock);
    SysFile *file = sFs.FreeFiles;
    if (file != nullptr)
    {
        sFs.FreeFiles = file->Next;
        std::memset(file, 0, sizeof(*file));
    }
    return file;
}

// Clearing Device marks the entry as closed for ValidFile and ExecuteStep. SysRemoveDevice calls
// this with FreeLock already held, which works because the lock is re-entrant.
static void FreeFile(SysFile *file)
{
    SysCriticalSectionLock lock(&sFs.FreeLock);
    file->Device = nullptr;
    file->Next = sFs.FreeFiles;
    sFs.FreeFiles = file;
}

// The device whose name equals the name's text up to and including its first ':'.
static int DeviceOfPrefix(const char *name)
{
    const char *colon = std::strchr(name, ':');
    if (colon == nullptr)
    {
        return -1;
    }
    // Counts the colon, as device names include it: "D:/x" gives 2 and matches a device named
    // "D:".
    int length = int(colon - name) + 1;
    for (int i = 0; i < sFs.DeviceCount; ++i)
    {
        SysDeviceRecord &record = sFs.Devices[i];
        if (record.InUse && int(std::strlen(record.Device->Name)) == length &&
            SysStrNICmp(record.Device->Name, name, length) == 0)
        {
            return i;
        }
    }
    return -1;
}

// Copies one search-path entry so that name resolution runs without the
// lock; false when there is no such entry.
static bool CopySearchEntry(int index, char *out, int outSize)
{
    SysCriticalSectionLock lock(&sFs.PathLock);
    if (index < 0 || index >= sFs.PathEntryCount)
    {
        return false;
    }
    int written = std::snprintf(out, size_t(outSize), "%s", sFs.PathEntries[index]);
    return written >= 0 && written < outSize;
}

// The device of a search-path entry; entries without a device prefix are on C:.
static int DeviceOfEntry(const char *entry)
{
    int index = DeviceOfPrefix(entry);
    return index >= 0 ? index : DeviceOfPrefix("C:");
}

// The (device, full name) pairs a name is tried as, one at a time in order:
// a name with a device prefix goes to that device, a rooted name to the device
// of the first search-path entry, a relative name to each entry in turn.
struct NameCandidates
{
    const char *Name;
    // The next search-path entry to try. For a name with a prefix or a root it only records that
    // the single candidate has been used.
    int Next;
};

// Fills in the next pair and returns false when none is left. The search path is read afresh,
// entry by entry, so a change made while a name is being resolved affects the entries still to
// come.
static bool NextCandidate(NameCandidates *candidates, int *device, char *out, int outSize)
{
    const char *name = candidates->Name;
    char entry[kMaxHostPath];
    if (std::strchr(name, ':') != nullptr || name[0] == '/' || name[0] == '\\')
    {
        if (candidates->Next++ > 0)
        {
            return false;
        }
        if (std::strchr(name, ':') != nullptr)
        {
            *device = DeviceOfPrefix(name);
        }
        else
        {
            *device = CopySearchEntry(0, entry, sizeof(entry)) ? DeviceOfEntry(entry) : -1;
        }
        int written = std::snprintf(out, size_t(outSize), "%s", name);
        return *device >= 0 && written >= 0 && written < outSize;
    }
    // Entry "C:/data" and name "a/b.txt" give "C:/data/a/b.txt" on C:. Entries without a known
    // device, or whose joined name is too long, are passed over.
    while (CopySearchEntry(candidates->Next++, entry, sizeof(entry)))
    {
        *device = DeviceOfEntry(entry);
        int written = std::snprintf(out, size_t(outSize), "%s/%s", entry, name);
        if (*device >= 0 && written > 0 && written < outSize)
        {
            return true;
        }
    }
    return false;
}

// Runs an open (or an existence test) through the candidate devices.
static void StepOpen(SysRequest *request, bool testOnly)
{
    // The first device that opens the name wins. This runs on the worker the request was queued
    // on, even when a later entry lies on another device; requests on the opened file then go to
    // the device that opened it.
    NameCandidates candidates = {request->Name, 0};
    int device;
    char name[kMaxHostPath];
    // The test flag is meant for this layer and is removed before the device sees the flags.
    int flags = request->Flags & ~SYS_OPEN_TEST;
    while (NextCandidate(&candidates, &device, name, sizeof(name)))
    {
        SysDeviceRecord *record = &sFs.Devices[device];
        SysFile *through = nullptr;
        intptr_t handle = record->Device->Open(name, flags, &through);
        if (handle == -1)
        {
            continue;
        }
        if (testOnly)
        {
            // The size has to be read before the handle is closed.
            request->Extra = record->Device->Size(handle);
            record->Device->Close(handle);
            request->Value = 1;
            request->Result = SYS_ASYNC_SUCCESS;
            return;
        }
        SysFile *file = AllocFile();
        // With no file entry free the open fails at once; trying further entries would not help,
        // and the device handle must not be left open.
        if (file == nullptr)
        {
            record->Device->Close(handle);
            break;
        }
        // A device can report another file that it works through; without one the file refers to
        // itself.
        file->Underlying = through != nullptr ? through : file;
        file->DeviceHandle = handle;
        file->Device = record;
        file->Size = record->Device->Size(handle);
        file->Position = 0;
        // The pointer travels as an integer, and SysOpen turns it back.
        request->Value = int64_t(reinterpret_cast<intptr_t>(file));
        request->Result = SYS_ASYNC_SUCCESS;
        return;
    }
    request->Value = 0;
    // Finding nothing is a valid answer to an existence test, so that succeeds with Value 0, while
    // a real open fails.
    request->Result = testOnly ? SYS_ASYNC_SUCCESS : SYS_ASYNC_FAILED;
}

static void StepDelete(SysRequest *request)
{
    NameCandidates candidates = {request->Name, 0};
    int device;
    char name[kMaxHostPath];
    // Stops at the first successful delete, so a file of the same name under a later entry
    // remains.
    while (NextCandidate(&candidates, &device, name, sizeof(name)))
    {
        if (sFs.Devices[device].Device->Delete(name))
        {
            request->Value = 1;
            request->Result = SYS_ASYNC_SUCCESS;
            return;
        }
    }
    request->Value = 0;
    request->Result = SYS_ASYNC_FAILED;
}

// Runs one step of a request; false when a read must go back into the queue.
static bool ExecuteStep(SysRequest *request)
{
    SysFile *file = request->File;
    bool named = request->Kind == SYS_REQUEST_OPEN || request->Kind == SYS_REQUEST_EXISTS ||
                 request->Kind == SYS_REQUEST_DELETE;
    if (!named && (file == nullptr || file->Device == nullptr))
    {
        // The file was closed by an earlier request (a second close, or a
        // read queued behind the close): nothing to act on.
        request->Value = 0;
        request->Result = SYS_ASYNC_FAILED;
        return true;
    }
    switch (request->Kind)
    {
    case SYS_REQUEST_OPEN:
        StepOpen(request, (request->Flags & SYS_OPEN_TEST) != 0);
        // An open with the test flag reports a missing file as a failure, unlike the existence
        // request.
        if ((request->Flags & SYS_OPEN_TEST) != 0 && request->Value == 0)
        {
            request->Result = SYS_ASYNC_FAILED;
        }
        return true;
    case SYS_REQUEST_EXISTS:
        StepOpen(request, true);
        return true;
    case SYS_REQUEST_DELETE:
        StepDelete(request);
        return true;
    case SYS_REQUEST_CLOSE:
        // The device handle is closed first, because FreeFile clears the Device pointer used here.
        file->Device->Device->Close(file->DeviceHandle);
        FreeFile(file);
        request->Value = 1;
        request->Result = SYS_ASYNC_SUCCESS;
        return true;
    case SYS_REQUEST_SIZE:
        // Answered from the size stored at the open and raised by writes, without asking the
        // device.
        request->Value = file->Size;
        request->Result = SYS_ASYNC_SUCCESS;
        return true;
    case SYS_REQUEST_WRITE:
    {
        SysFileDevice *device = file->Device->Device;
        // The file remembers where its device handle stands, so consecutive transfers do without a
        // seek.
        if (file->Position != request->Position)
        {
            file->Position = device->Seek(file->DeviceHandle, request->Position);
        }
        int64_t put = 0;
        // When the seek did not reach the position, nothing is written. Such a case, like a failed
        // or short write, shows in Value as a smaller count, not in Result.
        if (file->Position == request->Position && request->Length > 0)
        {
            put = device->Write(file->DeviceHandle, request->Source, request->Length);
            if (put < 0)
            {
                put = 0;
            }
        }
        file->Position += put;
        if (file->Position > file->Size)
        {
            file->Size = file->Position;
        }
        request->Value = put;
        request->Result = SYS_ASYNC_SUCCESS;
        return true;
    }
    default:
    {
        SysFileDevice *device = file->Device->Device;
        if (file->Position != request->Position)
        {
            file->Position = device->Seek(file->DeviceHandle, request->Position);
        }
        int64_t remaining = request->Length - request->Done;
        int64_t chunk = remaining;
        int64_t largest = device->LargestTransfer();
        // The device's own limit applies to both read kinds.
        if (largest > 0 && chunk > largest)
        {
            chunk = largest;
        }
        // Slicing lets the worker look at its queue between steps, so more urgent requests and
        // cancellations need not wait for a long read. With a slice of 64 KB, a read of 150 KB
        // takes steps of 64, 64 and 22.
        if (request->Kind == SYS_REQUEST_READ64 && chunk > sSettings.ReadSlice)
        {
            chunk = sSettings.ReadSlice;
        }
        int64_t got = 0;
        if (chunk > 0 && file->Position == request->Position)
        {
            got = device->Read(file->DeviceHandle, request->Destination + request->Done, chunk);
            if (got < 0)
            {
                got = 0;
            }
        }
        file->Position += got;
        request->Done += got;
        request->Position += got;
        // Only a full chunk with more to come goes back into the queue. A short one is taken as
        // the end of the data and finishes the read with the bytes it got; a zero-length read
        // finishes at once.
        if (request->Done < request->Length && got == chunk && chunk > 0)
        {
            return false;
        }
        request->Value = request->Done;
        request->Result = SYS_ASYNC_SUCCESS;
        return true;
    }
    }
}

// The worker's loop: take a request under the lock, run one step of it without the lock, then file
// it under the lock as completed or pending again. Device calls can therefore take long without
// blocking threads that queue or look up requests.
static void DeviceWorker(void *argument)
{
    SysDeviceRecord *record = static_cast<SysDeviceRecord *>(argument);
    while (!record->Quit.load())
    {
        record->Lock.Enter();
        SysRequest *request = TakeNext(record);
        // Set in the same locked section that unlinks the request, so a lookup by handle never
        // misses it in between.
        record->Current = request;
        record->Lock.Leave();
        if (request == nullptr)
        {
            // Nothing may run now. Queueing, cancelling, changing a priority, restoring the
            // threshold and removing the device all set this event.
            SysWaitEvent(&record->Wake);
            continue;
        }
        bool finished;
        if (request->Cancelled.load() != 0)
        {
            request->Result = SYS_ASYNC_CANCELLED;
            finished = true;
        }
        else
        {
            finished = ExecuteStep(request);
        }

        record->Lock.Enter();
        record->Current = nullptr;
        // A read cancelled between slices keeps the count of the bytes already delivered. A
        // request whose last step has just finished counts as completed, not cancelled.
        if (!finished && request->Cancelled.load() != 0)
        {
            request->Value = request->Done;
            request->Result = SYS_ASYNC_CANCELLED;
            finished = true;
        }
        SysAsyncCallback callback = nullptr;
        // Copied while the lock is held: once the request is in the Completed list, another thread
        // may collect it and its memory may be reused.
        SysAsyncHandle handle = request->Handle;
        int result = request->Result;
        void *userData = request->UserData;
        if (finished)
        {
            request->Completed = true;
            request->Next = record->Completed;
            record->Completed = request;
            callback = request->Callback;
        }
        else
        {
            InsertPending(record, request);
        }
        record->Lock.Leave();
        if (finished)
        {
            // The callback runs on this worker thread and without the lock, so it can use the
            // calls that take the lock. The device's other requests wait until it returns.
            if (callback != nullptr)
            {
                callback(handle, result, userData);
            }
            PlatformEventSet(record->Done);
        }
    }
}

// The flag is set only when the thread was created; Queue reads it afterwards to learn whether the
// start worked. Callers hold StartLock so that no device gets two workers.
static void StartDeviceWorker(SysDeviceRecord *record)
{
    record->Quit.store(false);
    if (SysCreateThread(&record->Thread, DeviceWorker, record, 0, 0, sSettings.ThreadPriority))
    {
        record->ThreadRunning.store(true);
    }
}

// ---------------------------------------------------------------------------
// Devices

int SysAddDevice(SysFileDevice *device)
{
    // Returns the slot index, or -1 when the system is not running or no slot can be had.
    if (!sFs.Initialised || device == nullptr)
    {
        return -1;
    }
    SysCriticalSectionLock lock(&sFs.FreeLock);
    for (int i = 0; i < sFs.DeviceCount; ++i)
    {
        SysDeviceRecord &record = sFs.Devices[i];
        if (record.InUse)
        {
            continue;
        }
        record.Device = device;
        record.ThreadRunning.store(false);
        record.Quit.store(false);
        record.Current = nullptr;
        record.Pending = nullptr;
        record.Completed = nullptr;
        record.Lock.Init();
        record.PriorityLock.Init();
        if (!SysCreateEvent(&record.Wake))
        {
            return -1;
        }
        record.Done = PlatformEventCreate(true, false);
        // Clamped priorities end at 255, so nothing is held back at first.
        record.Threshold.store(255);
        record.Thread.Handle = nullptr;
        // Set after the lists, locks and events are ready, because lookups by name or index skip
        // slots without it.
        record.InUse = true;
        return i;
    }
    return -1;
}

// Returns the requests still queued on a device that goes away to the free list.
static void DropRequests(SysRequest *list)
{
    // These requests simply end: no callback is called and no result is kept for their handles.
    while (list != nullptr)
    {
        // Read before Next is overwritten with the free-list link.
        SysRequest *next = list->Next;
        SysCriticalSectionLock lock(&sFs.FreeLock);
        list->Next = sFs.FreeRequests;
        sFs.FreeRequests = list;
        list = next;
    }
}

static int sDeviceStopLimitMs = SYS_DEVICE_STOP_DEFAULT_LIMIT_MS;

void SysSetDeviceStopLimit(int milliseconds)
{
    // Zero or a negative value selects the default limit.
    sDeviceStopLimitMs = milliseconds > 0 ? milliseconds : SYS_DEVICE_STOP_DEFAULT_LIMIT_MS;
}

// Stops the worker, drops its requests, closes the files left open and destroys the device. An
// index with nothing to remove also gives true; false means only that the worker did not stop in
// time.
bool SysRemoveDevice(int index)
{
    if (!sFs.Initialised || index < 0 || index >= sFs.DeviceCount || !sFs.Devices[index].InUse)
    {
        return true;
    }
    SysDeviceRecord &record = sFs.Devices[index];
    if (record.ThreadRunning.load())
    {
        // A device that never answers keeps its thread inside a call: after the
        // limit the device stays as it is (the thread still uses it) instead of
        // holding up the caller for ever.
        record.Quit.store(true);
        const uint32_t start = PlatformMilliseconds();
        while (!SysThreadIsDone(&record.Thread))
        {
            // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0
            // to 0x10 is 32.
            if (PlatformMilliseconds() - start > uint32_t(sDeviceStopLimitMs))
            {
                SysPrintAlert("SysRemoveDevice: device \"%s\" does not answer; it stays in place\n",
                              record.Device->Name);
                return false;
            }
            // The worker may be asleep on this event and checks Quit only after it wakes.
            SysSetEvent(&record.Wake);
            SysSleep(1);
        }
        SysCloseThread(&record.Thread);
        record.ThreadRunning.store(false);
    }
    // No worker runs any more at this point, so the lists are taken without the device lock.
    DropRequests(record.Pending);
    DropRequests(record.Completed);
    // Files still open on the device (closes that were queued but never ran)
    // are closed here so that their handles are not lost. The file table is
    // shared with the other devices' threads, so it is walked under its lock.
    {
        SysCriticalSectionLock fileLock(&sFs.FreeLock);
        for (int i = 0; i < sFs.FileCount; ++i)
        {
            SysFile *file = &sFs.Files[i];
            if (file->Device == &record)
            {
                record.Device->Close(file->DeviceHandle);
                FreeFile(file);
            }
        }
    }
    record.Pending = nullptr;
    record.Completed = nullptr;
    SysCloseEvent(&record.Wake);
    PlatformEventClose(record.Done);
    record.Done = nullptr;
    record.Lock.Delete();
    record.PriorityLock.Delete();
    // Kept aside so that the slot is already cleared when Destroy, the last use of the device, is
    // called.
    SysFileDevice *device = record.Device;
    record.Device = nullptr;
    record.InUse = false;
    device->Destroy();
    return true;
}

void SysFileSystemShutdown()
{
    if (!sFs.Initialised)
    {
        return;
    }
    bool allStopped = true;
    for (int i = sFs.DeviceCount - 1; i >= 0; --i)
    {
        // The removal stands first in the expression so that it is still carried out after an
        // earlier device has failed to stop.
        allStopped = SysRemoveDevice(i) && allStopped;
    }
    if (!allStopped)
    {
        // A device thread is still inside a call: the tables it uses stay.
        return;
    }
    for (int i = 0; i < sFs.RequestCount; ++i)
    {
        // Ends the objects constructed in place by SysFileSystemInit, before their memory is
        // released.
        sFs.Requests[i].~SysRequest();
    }
    for (int i = 0; i < sFs.DeviceCount; ++i)
    {
        sFs.Devices[i].~SysDeviceRecord();
    }
    sFs.FreeLock.Delete();
    sFs.HandleLock.Delete();
    sFs.PathLock.Delete();
    sFs.StartLock.Delete();
    if (sFs.OwnsBlock)
    {
        SysFreeMemory(sFs.Block);
    }
    // Also clears Initialised, so the system can be set up again, with new settings if wanted.
    std::memset(static_cast<void *>(&sFs), 0, sizeof(sFs));
}

int SysFindDevice(const char *name)
{
    if (!sFs.Initialised || name == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < sFs.DeviceCount; ++i)
    {
        SysDeviceRecord &record = sFs.Devices[i];
        // Compares up to the terminator, so the whole name has to match, colon included and
        // without regard to case: "c:" finds "C:".
        if (record.InUse && SysStrNICmp(record.Device->Name, name, int(sizeof(record.Device->Name))) == 0)
        {
            return i;
        }
    }
    return -1;
}

// Gives the device whose queue takes a named request: the one in the prefix, or else that of the
// first search-path entry. A relative name may still be found on another device later.
int SysFindDeviceForName(const char *name)
{
    if (!sFs.Initialised || name == nullptr)
    {
        return -1;
    }
    if (std::strchr(name, ':') != nullptr)
    {
        return DeviceOfPrefix(name);
    }
    char entry[kMaxHostPath];
    return CopySearchEntry(0, entry, sizeof(entry)) ? DeviceOfEntry(entry) : -1;
}

// ---------------------------------------------------------------------------
// The search path

// One entry of a search path being built: text that is not the path's own.
struct SearchSpan
{
    const char *Text;
    int Length;
};

// Rebuilds the entry table from a list of entries; false when it does not fit.
// The caller holds the path lock.
static bool StoreSearchPath(const SearchSpan *spans, int count)
{
    int total = 0;
    for (int i = 0; i < count; ++i)
    {
        // One more for the terminator.
        total += spans[i].Length + 1;
    }
    if (count > sSettings.SearchPathEntries || total > sFs.PathCapacity)
    {
        // Nothing has been written yet, so the old path stays in force.
        return false;
    }
    // The old text is overwritten in place, which is why spans made from current entries must
    // point into a copy.
    char *cursor = sFs.PathText;
    for (int i = 0; i < count; ++i)
    {
        std::memcpy(cursor, spans[i].Text, size_t(spans[i].Length));
        cursor[spans[i].Length] = '\0';
        sFs.PathEntries[i] = cursor;
        cursor += spans[i].Length + 1;
    }
    sFs.PathEntryCount = count;
    return true;
}

// Makes one entry of text, dropping a trailing separator; false when it is
// empty or longer than a host path may be.
static bool MakeSpan(SearchSpan *span, const char *text, int length)
{
    // A lone "/" is kept, while "C:/data/" becomes "C:/data"; the separator is added again when a
    // name is joined to the entry.
    if (length > 1 && (text[length - 1] == '/' || text[length - 1] == '\\'))
    {
        --length;
    }
    if (length <= 0 || length >= kMaxHostPath)
    {
        return false;
    }
    span->Text = text;
    span->Length = length;
    return true;
}

// Copies the current entries (the copy outlives the rebuild of the table) and
// makes them spans; the caller holds the path lock. Returns their count.
static int CurrentSpans(char *copy, SearchSpan *spans)
{
    int count = 0;
    char *cursor = copy;
    for (int i = 0; i < sFs.PathEntryCount && i < kMaxSearchEntries; ++i)
    {
        int length = int(std::strlen(sFs.PathEntries[i]));
        // The terminator is copied too, as SysRemoveSearchPath compares these spans as strings.
        // The copy needs PathCapacity characters, which the stored text never exceeds.
        std::memcpy(cursor, sFs.PathEntries[i], size_t(length) + 1);
        spans[count++] = {cursor, length};
        cursor += length + 1;
    }
    return count;
}

// Replaces the whole path with the entries of a list separated by semicolons. On failure the old
// path remains.
bool SysSetSearchPath(const char *text)
{
    if (!sFs.Initialised)
    {
        return false;
    }
    SearchSpan spans[kMaxSearchEntries];
    int count = 0;
    const char *start = text;
    for (;;)
    {
        const char *end = std::strchr(start, ';');
        int length = end != nullptr ? int(end - start) : int(std::strlen(start));
        // Empty parts are skipped: "C:/a;;D:/b/" gives the entries "C:/a" and "D:/b". An empty
        // text therefore clears the path.
        if (length > 0)
        {
            if (count == kMaxSearchEntries || !MakeSpan(&spans[count], start, length))
            {
                return false;
            }
            ++count;
        }
        if (end == nullptr)
        {
            break;
        }
        start = end + 1;
    }
    SysCriticalSectionLock lock(&sFs.PathLock);
    return StoreSearchPath(spans, count);
}

bool SysAddSearchPath(const char *prefix, bool atFront)
{
    if (!sFs.Initialised)
    {
        return false;
    }
    SearchSpan added;
    if (!MakeSpan(&added, prefix, int(std::strlen(prefix))))
    {
        return false;
    }
    SysCriticalSectionLock lock(&sFs.PathLock);
    // Leaves room in the span array for the added entry.
    if (sFs.PathEntryCount >= kMaxSearchEntries)
    {
        return false;
    }
    char *copy = new (std::nothrow) char[size_t(sFs.PathCapacity)];
    if (copy == nullptr)
    {
        return false;
    }
    SearchSpan spans[kMaxSearchEntries];
    // Starting at the second span keeps the first one free for an entry added at the front.
    int count = CurrentSpans(copy, atFront ? spans + 1 : spans);
    if (atFront)
    {
        spans[0] = added;
    }
    else
    {
        spans[count] = added;
    }
    bool stored = StoreSearchPath(spans, count + 1);
    delete[] copy;
    return stored;
}

bool SysRemoveSearchPath(const char *entry)
{
    if (!sFs.Initialised)
    {
        return false;
    }
    SysCriticalSectionLock lock(&sFs.PathLock);
    char *copy = new (std::nothrow) char[size_t(sFs.PathCapacity)];
    if (copy == nullptr)
    {
        return false;
    }
    SearchSpan spans[kMaxSearchEntries];
    int count = CurrentSpans(copy, spans);
    bool found = false;
    for (int i = 0; i < count; ++i)
    {
        // The entry must be given as it is stored, in the same case and without the trailing
        // separator. Only the first match is removed.
        if (std::strcmp(spans[i].Text, entry) == 0)
        {
            for (int j = i + 1; j < count; ++j)
            {
                spans[j - 1] = spans[j];
            }
            --count;
            found = true;
            break;
        }
    }
    bool stored = found && StoreSearchPath(spans, count);
    delete[] copy;
    return stored;
}

bool SysGetSearchPath(char *out, int outSize)
{
    if (!sFs.Initialised || outSize <= 0)
    {
        return false;
    }
    SysCriticalSectionLock lock(&sFs.PathLock);
    int length = 0;
    out[0] = '\0';
    for (int i = 0; i < sFs.PathEntryCount; ++i)
    {
        int written = std::snprintf(out + length, size_t(outSize - length), i == 0 ? "%s" : ";%s", sFs.PathEntries[i]);
        if (written < 0 || length + written >= outSize)
        {
            // The result did not fit; out then holds the path cut short, still terminated.
            return false;
        }
        length += written;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Requests

static uint32_t NextSequence()
{
    SysCriticalSectionLock lock(&sFs.HandleLock);
    // Runs from 1 to 0xFFFF and skips 0, so that no handle is 0, not even on device 0. The calls
    // that queue requests return 0 to report failure.
    ++sFs.Sequence;
    if (sFs.Sequence > 0xFFFF)
    {
        sFs.Sequence = 1;
    }
    return sFs.Sequence;
}

void SysSetNextAsyncSequence(uint32_t sequence)
{
    if (!sFs.Initialised)
    {
        return;
    }
    SysCriticalSectionLock lock(&sFs.HandleLock);
    // Stores one less because NextSequence increments first: 5 is stored as 4 and the next request
    // gets 5. A value out of range restarts at 1.
    sFs.Sequence = sequence >= 1 && sequence <= 0xFFFF ? sequence - 1 : 0;
}

// Takes a request from the free list and gives it its handle; null when the device is not in use
// or all requests are taken. Entries are reused, so the fields are reset here.
static SysRequest *NewRequest(int kind, int deviceIndex, int priority, void *userData)
{
    if (!sFs.Initialised || deviceIndex < 0 || deviceIndex >= sFs.DeviceCount || !sFs.Devices[deviceIndex].InUse)
    {
        return nullptr;
    }
    SysRequest *request;
    {
        SysCriticalSectionLock lock(&sFs.FreeLock);
        request = sFs.FreeRequests;
        if (request == nullptr)
        {
            return nullptr;
        }
        sFs.FreeRequests = request->Next;
    }
    request->Kind = kind;
    request->Next = nullptr;
    request->Cancelled.store(0);
    request->Result = SYS_ASYNC_PENDING;
    // Keeps the priority within 0 to 255, so it stays comparable with the threshold and forms a
    // valid key.
    request->Priority = priority < 0 ? 0 : (priority > 255 ? 255 : priority);
    request->Completed = false;
    request->File = nullptr;
    request->UserData = userData;
    request->Callback = nullptr;
    request->Flags = 0;
    request->Position = 0;
    request->Length = 0;
    request->Done = 0;
    request->Destination = nullptr;
    request->Source = nullptr;
    request->Value = 0;
    request->Extra = 0;
    request->Name[0] = '\0';
    // Device 2 with sequence 5 gives 0x502.
    request->Handle = uint32_t(deviceIndex) | (NextSequence() << 8);
    return request;
}

static void ReleaseRequest(SysRequest *request)
{
    SysCriticalSectionLock lock(&sFs.FreeLock);
    request->Next = sFs.FreeRequests;
    sFs.FreeRequests = request;
}

// Takes over the request: it ends up in the device's queue or, when the worker cannot be started,
// back on the free list with 0 returned.
static SysAsyncHandle Queue(SysRequest *request)
{
    SysDeviceRecord *record = &sFs.Devices[request->Handle & 0xFF];
    if (!record->ThreadRunning.load())
    {
        SysCriticalSectionLock lock(&sFs.StartLock);
        // Tested again under the lock, since another thread may have started the worker in the
        // meantime.
        if (!record->ThreadRunning.load())
        {
            StartDeviceWorker(record);
        }
        if (!record->ThreadRunning.load())
        {
            ReleaseRequest(request);
            return 0;
        }
    }
    // Read before the insertion, after which the worker may finish the request and another thread
    // may collect it.
    SysAsyncHandle handle = request->Handle;
    record->Lock.Enter();
    InsertPending(record, request);
    record->Lock.Leave();
    SysSetEvent(&record->Wake);
    return handle;
}

// A request that names a file: queued on the device that serves the name,
// or on the "null:" device (which opens nothing) when no device does.
static SysAsyncHandle QueueNamed(int kind, const char *name, int flags, int priority, void *userData)
{
    if (!sFs.Initialised || name == nullptr || std::strlen(name) >= size_t(kMaxNameLength))
    {
        return 0;
    }
    int device = SysFindDeviceForName(name);
    SysRequest *request = NewRequest(kind, device >= 0 ? device : 0, priority, userData);
    if (request == nullptr)
    {
        return 0;
    }
    std::strcpy(request->Name, name);
    request->Flags = flags;
    return Queue(request);
}

static bool ValidFile(const SysFile *file)
{
    // The pointer must lie in the file table and its entry must be open, so null and already
    // closed files are refused.
    return sFs.Initialised && file != nullptr && file >= sFs.Files && file < sFs.Files + sFs.FileCount &&
           file->Device != nullptr;
}

static SysAsyncHandle QueueFileRequest(int kind, SysFile *file, int64_t position, void *destination,
                                       const void *source, int64_t length, int priority, void *userData)
{
    if (!ValidFile(file) || position < 0 || length < 0)
    {
        return 0;
    }
    SysRequest *request = NewRequest(kind, file->Device->Index, priority, userData);
    if (request == nullptr)
    {
        return 0;
    }
    request->File = file;
    request->Position = position;
    request->Length = length;
    // Only the pointers are stored, so the caller's buffers must stay valid until the request has
    // completed.
    request->Destination = static_cast<char *>(destination);
    request->Source = static_cast<const char *>(source);
    return Queue(request);
}

SysAsyncHandle SysOpenAsync(const char *name, int flags, int priority, void *userData)
{
    return QueueNamed(SYS_REQUEST_OPEN, name, flags, priority, userData);
}

SysAsyncHandle SysCloseAsync(SysFile *file, int priority, void *userData)
{
    return QueueFileRequest(SYS_REQUEST_CLOSE, file, 0, nullptr, nullptr, 0, priority, userData);
}

// Runs in one step unless the device limits its transfers; only SysReadAsync64 is also cut into
// slices.
SysAsyncHandle SysReadAsync(SysFile *file, int position, void *destination, int length, int priority, void *userData)
{
    return QueueFileRequest(SYS_REQUEST_READ, file, position, destination, nullptr, length, priority, userData);
}

SysAsyncHandle SysReadAsync64(SysFile *file, int64_t position, void *destination, int64_t length, int priority,
                              void *userData)
{
    return QueueFileRequest(SYS_REQUEST_READ64, file, position, destination, nullptr, length, priority, userData);
}

SysAsyncHandle SysWriteAsync(SysFile *file, int position, const void *source, int length, int priority,
                             void *userData)
{
    return QueueFileRequest(SYS_REQUEST_WRITE, file, position, nullptr, source, length, priority, userData);
}

SysAsyncHandle SysGetSizeAsync(SysFile *file, int priority, void *userData)
{
    return QueueFileRequest(SYS_REQUEST_SIZE, file, 0, nullptr, nullptr, 0, priority, userData);
}

SysAsyncHandle SysFileExistsAsync(const char *name, int priority, void *userData)
{
    return QueueNamed(SYS_REQUEST_EXISTS, name, SYS_OPEN_READ, priority, userData);
}

SysAsyncHandle SysDeleteFileAsync(const char *name, int priority, void *userData)
{
    return QueueNamed(SYS_REQUEST_DELETE, name, 0, priority, userData);
}

static SysDeviceRecord *RecordOfHandle(SysAsyncHandle handle)
{
    // Undoes the packing of NewRequest. A device without a running worker cannot have handed out a
    // valid handle, so that case counts as invalid too.
    uint32_t index = handle & 0xFF;
    if (!sFs.Initialised || handle == 0 || index >= uint32_t(sFs.DeviceCount))
    {
        return nullptr;
    }
    SysDeviceRecord *record = &sFs.Devices[index];
    if (!record->InUse || !record->ThreadRunning.load())
    {
        return nullptr;
    }
    return record;
}

// Finds a request of the device by handle; the caller holds the device lock.
static SysRequest *FindRequest(SysDeviceRecord *record, SysAsyncHandle handle)
{
    if (record->Current != nullptr && record->Current->Handle == handle)
    {
        return record->Current;
    }
    for (SysRequest *request = record->Pending; request != nullptr; request = request->Next)
    {
        if (request->Handle == handle)
        {
            return request;
        }
    }
    for (SysRequest *request = record->Completed; request != nullptr; request = request->Next)
    {
        if (request->Handle == handle)
        {
            return request;
        }
    }
    return nullptr;
}

// Waits until the request has completed and returns its result, but leaves the request in place
// for collection. Once it has been collected, the handle gives SYS_ASYNC_NO_REQUEST.
int SysGetAsyncStatus(SysAsyncHandle handle)
{
    SysDeviceRecord *record = RecordOfHandle(handle);
    if (record == nullptr)
    {
        return SYS_ASYNC_INVALID;
    }
    bool mainThread = SysIsThread(SYS_MAIN_THREAD);
    for (;;)
    {
        // Reset before the check: a completion that comes after the check sets the event again and
        // ends the wait. Resetting after the check could erase that signal. Other waiters share
        // the event and may clear it as well, which the short timeouts below make up for.
        PlatformEventReset(record->Done);
        record->Lock.Enter();
        SysRequest *request = FindRequest(record, handle);
        // -1 marks a request that is still pending or running; it never leaves this function.
        int result = request == nullptr ? SYS_ASYNC_NO_REQUEST : (request->Completed ? request->Result : -1);
        record->Lock.Leave();
        if (result != -1)
        {
            return result;
        }
        // The main thread keeps its alarms running and checks at least every
        // millisecond; a completion wakes either kind of waiter at once.
        if (mainThread)
        {
            SysPollAlarms();
        }
        PlatformEventWait(record->Done, mainThread ? 1 : 5);
    }
}

// Removes a completed request and gives its value and extra word.
static bool TakeResult(SysAsyncHandle handle, int64_t *value, int64_t *extra, int *result)
{
    *value = 0;
    *extra = 0;
    *result = SysGetAsyncStatus(handle);
    SysDeviceRecord *record = RecordOfHandle(handle);
    if (record == nullptr)
    {
        return false;
    }
    record->Lock.Enter();
    SysRequest *found = nullptr;
    // Unlinking under the lock makes sure that only one caller gets the result, even when two ask
    // for the same handle.
    for (SysRequest **link = &record->Completed; *link != nullptr; link = &(*link)->Next)
    {
        if ((*link)->Handle == handle)
        {
            found = *link;
            *link = found->Next;
            break;
        }
    }
    record->Lock.Leave();
    if (found == nullptr)
    {
        return false;
    }
    *value = found->Value;
    *extra = found->Extra;
    // From here on the entry can serve a new request, so value and extra were copied first.
    ReleaseRequest(found);
    return true;
}

// Waits, returns the value and gives the request back. Requests come from a fixed table, so each
// handle should be collected once, or its entry stays taken until the device is removed. An
// invalid or already collected handle gives 0.
int64_t SysGetAsyncResult(SysAsyncHandle handle)
{
    int64_t value, extra;
    int result;
    TakeResult(handle, &value, &extra, &result);
    return value;
}

void SysSetAsyncCallback(SysAsyncHandle handle, SysAsyncCallback callback)
{
    SysDeviceRecord *record = RecordOfHandle(handle);
    if (record == nullptr)
    {
        return;
    }
    record->Lock.Enter();
    SysRequest *request = FindRequest(record, handle);
    bool callNow = false;
    int result = 0;
    void *userData = nullptr;
    if (request != nullptr)
    {
        // The worker picks up the callback under this same lock when it completes a request. So
        // either it sees the new callback, or the request is already completed and the callback is
        // called here, on the caller's thread.
        if (request->Completed)
        {
            callNow = true;
            result = request->Result;
            userData = request->UserData;
        }
        else
        {
            request->Callback = callback;
        }
    }
    record->Lock.Leave();
    if (callNow && callback != nullptr)
    {
        callback(handle, result, userData);
    }
}

void SysSetAsyncPriority(SysAsyncHandle handle, int priority)
{
    SysDeviceRecord *record = RecordOfHandle(handle);
    if (record == nullptr)
    {
        return;
    }
    record->Lock.Enter();
    // Only pending requests are moved; one that is being executed keeps its priority.
    for (SysRequest *request = record->Pending; request != nullptr; request = request->Next)
    {
        if (request->Handle == handle)
        {
            UnlinkPending(record, request);
            request->Priority = priority < 0 ? 0 : (priority > 255 ? 255 : priority);
            InsertPending(record, request);
            // The links have changed, so the walk must not go on from here.
            break;
        }
    }
    record->Lock.Leave();
    SysSetEvent(&record->Wake);
}

void SysCancelAsync(SysAsyncHandle handle)
{
    SysDeviceRecord *record = RecordOfHandle(handle);
    if (record == nullptr)
    {
        return;
    }
    record->Lock.Enter();
    SysRequest *request = FindRequest(record, handle);
    if (request != nullptr && !request->Completed)
    {
        // Only sets a mark; the worker finishes the request as cancelled, and the result still has
        // to be collected. An operation already inside a device call is not interrupted, but a
        // sliced read stops before its next step.
        request->Cancelled.store(1);
    }
    record->Lock.Leave();
    SysSetEvent(&record->Wake);
}

// Runs function while the device starts only requests whose priority number is at most the
// threshold. Within it, waiting for a request of this device above the threshold would never end,
// because the worker does not start it.
void SysRunWithPriorityThreshold(void (*function)(void *), int deviceIndex, int threshold, void *argument)
{
    if (!sFs.Initialised || deviceIndex < 0 || deviceIndex >= sFs.DeviceCount || !sFs.Devices[deviceIndex].InUse)
    {
        function(argument);
        return;
    }
    SysDeviceRecord *record = &sFs.Devices[deviceIndex];
    // Held during the whole call so that two threads cannot restore each other's threshold. Nested
    // calls from one thread work, since the lock is re-entrant.
    record->PriorityLock.Enter();
    int old = record->Threshold.exchange(threshold);
    function(argument);
    record->Threshold.store(old);
    record->PriorityLock.Leave();
    // Requests that were held back may run now, so the worker must look at its queue again.
    SysSetEvent(&record->Wake);
}

// ---------------------------------------------------------------------------
// Synchronous calls

SysFile *SysOpen(const char *name, int flags, int priority)
{
    SysAsyncHandle handle = SysOpenAsync(name, flags, priority, nullptr);
    if (handle == 0)
    {
        return nullptr;
    }
    // A failed open leaves the value at 0, which becomes null here.
    return reinterpret_cast<SysFile *>(intptr_t(SysGetAsyncResult(handle)));
}

int64_t SysRead(SysFile *file, int64_t position, void *destination, int64_t length, int priority)
{
    // Uses the sliced form, so a long read leaves room for more urgent requests.
    SysAsyncHandle handle = SysReadAsync64(file, position, destination, length, priority, nullptr);
    return handle == 0 ? 0 : SysGetAsyncResult(handle);
}

int64_t SysWrite(SysFile *file, int64_t position, const void *source, int64_t length, int priority)
{
    // SysWriteAsync takes 32-bit values, so anything larger is refused before the casts could cut
    // it off.
    if (length > 0x7FFFFFFF || position > 0x7FFFFFFF)
    {
        return 0;
    }
    SysAsyncHandle handle = SysWriteAsync(file, int(position), source, int(length), priority, nullptr);
    return handle == 0 ? 0 : SysGetAsyncResult(handle);
}

int SysClose(SysFile *file, int priority)
{
    SysAsyncHandle handle = SysCloseAsync(file, priority, nullptr);
    if (handle != 0)
    {
        // Waits for the close and collects its request, which would otherwise stay in the
        // Completed list.
        SysGetAsyncResult(handle);
    }
    return 1;
}

int64_t SysGetSize(SysFile *file, int priority)
{
    SysAsyncHandle handle = SysGetSizeAsync(file, priority, nullptr);
    return handle == 0 ? 0 : SysGetAsyncResult(handle);
}

bool SysFileExists(const char *name, int priority)
{
    SysAsyncHandle handle = SysFileExistsAsync(name, priority, nullptr);
    return handle != 0 && SysGetAsyncResult(handle) != 0;
}

bool SysDeleteFile(const char *name, int priority)
{
    SysAsyncHandle handle = SysDeleteFileAsync(name, priority, nullptr);
    return handle != 0 && SysGetAsyncResult(handle) != 0;
}

bool SysGetFileInfo(const char *name, int flags, int64_t *size, int64_t *second)
{
    if (size != nullptr) *size = 0;
    if (second != nullptr) *second = 0;
    // With the test flag the worker opens, measures and closes the file itself, so no SysFile is
    // used and there is nothing to close here.
    SysAsyncHandle handle = SysOpenAsync(name, flags | SYS_OPEN_TEST, 100, nullptr);
    if (handle == 0)
    {
        return false;
    }
    int64_t value, extra;
    int result;
    // TakeResult comes first in the condition so that the request is released whatever the
    // outcome.
    if (!TakeResult(handle, &value, &extra, &result) || result != SYS_ASYNC_SUCCESS || value == 0)
    {
        return false;
    }
    if (size != nullptr) *size = extra;
    return true;
}

// Asks the devices directly on the calling thread, without a request or a queue. One usable
// candidate is enough for PLATFORM_FILE_OK.
int SysCheckFile(const char *name)
{
    if (!sFs.Initialised || name == nullptr || std::strlen(name) >= size_t(kMaxNameLength))
    {
        return name != nullptr && std::strlen(name) >= size_t(kMaxNameLength) ? PLATFORM_FILE_NAME_TOO_LONG
                                                                               : PLATFORM_FILE_MISSING;
    }
    NameCandidates candidates = {name, 0};
    int device;
    char candidate[kMaxHostPath];
    int found = PLATFORM_FILE_MISSING;
    while (NextCandidate(&candidates, &device, candidate, sizeof(candidate)))
    {
        int problem = sFs.Devices[device].Device->Check(candidate);
        if (problem == PLATFORM_FILE_OK)
        {
            return PLATFORM_FILE_OK;
        }
        // Keeps the first answer that says more than "missing": when the first entry lacks the
        // file and the second reports another problem, the caller gets that problem.
        if (found == PLATFORM_FILE_MISSING)
        {
            found = problem;
        }
    }
    return found;
}
