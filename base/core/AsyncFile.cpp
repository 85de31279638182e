/*
 * Runs file loads as a chain of core file operations in which the completion callback of one step
 * starts the next: open, size query when the buffer is allocated here, reads in slices, close,
 * then Complete. Loads live in a fixed table of records, and a handle combines a record's slot
 * with its generation, so a stale handle misses a reused record. One lock guards the free list,
 * the stored callback and the decision of who gives a record back. AsyncFileInit must come before
 * the first load. The synchronous whole-file calls use no records: they run a job kept on the
 * caller's stack.
 */
#include "base/core/AsyncFile.h"

#include "base/core/BigFile.h"
#include "base/core/SysCriticalSection.h"
#include "base/core/SysMemory.h"
#include "base/core/SysThread.h"
#include "base/core/SysTicks.h"
#include "base/core/Win32FileDevice.h"
#include "platform/Files.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

// Opens and the later steps stay within the threshold of 100 that RunOnDevice sets, so they are
// still accepted while a synchronous job runs.
static const int kOpenPriority = 100;
static const int kPiecePriority = 99;

// One load in progress. The callbacks advance it without the lock, one operation at a time, so the
// fields that other threads look at meanwhile are atomic.
struct AsyncFileRecord
{
    // The low 8 bits are the slot in the table, the upper 24 bits the generation: 0x305 is slot 5
    // in its third use.
    AsyncFileHandle Handle;
    AsyncFileRecord *NextFree;
    int64_t BytesRead;
    // Set once AsyncFileFinish waits for the record; from then on that call frees it, and Complete
    // and AsyncFileCancel leave it alone.
    bool FinishRequested;
    std::atomic<bool> Cancelled;
    bool AllocateBuffer;
    AsyncFileCallback Callback;
    // The core operation in progress, 0 between loads and after completion; AsyncFileCancel passes
    // it to SysCancelAsync.
    std::atomic<SysAsyncHandle> Operation;
    SysFile *File;
    int64_t Position;
    int64_t BytesLeft;
    // Where the next piece goes. It moves on with each read, so the start of the block is kept
    // apart in BufferStart for handing over or freeing.
    uint8_t *Buffer;
    uint8_t *BufferStart;
    // False for AsyncReadFile, whose file belongs to the caller and stays open.
    bool CloseFile;
    std::atomic<bool> Closing;  // the current operation is the close
    std::atomic<bool> Complete;
    bool InUse;
    int Flags;
};

struct AsyncFileState
{
    AsyncFileRecord *Records;
    int Count;
    AsyncFileRecord *FreeList;
    AsyncFileRecord *FreeTail;
    SysCriticalSection Lock;
    bool Ready;
};

static AsyncFileState sAsync;

// Returns a record to the end of the free list; the caller holds the lock.
static void FreeRecordLocked(AsyncFileRecord *record)
{
    // Records leave at the head and return at the tail, so a freed slot rests as long as possible
    // before its next use.
    record->InUse = false;
    record->NextFree = nullptr;
    if (sAsync.FreeTail != nullptr)
        sAsync.FreeTail->NextFree = record;
    else
        sAsync.FreeList = record;
    sAsync.FreeTail = record;
}

bool AsyncFileInit(int count, int)
{
    // A second call keeps the existing table and reports success, even if it asks for another
    // count.
    if (sAsync.Ready)
    {
        return true;
    }
    // A handle has 8 bits for the slot, so the table can't grow past 256 records without changing
    // the handle layout.
    if (count <= 0 || count > ASYNCFILE_MAX_RECORDS)
    {
        return false;
    }
    void *memory = SysAllocMemory(int(sizeof(AsyncFileRecord)) * count, 16, "ASYNCFILE", false);
    if (memory == nullptr)
    {
        return false;
    }
    sAsync.Records = static_cast<AsyncFileRecord *>(memory);
    sAsync.Count = count;
    sAsync.FreeList = nullptr;
    sAsync.FreeTail = nullptr;
    for (int i = 0; i < count; ++i)
    {
        // The memory is raw, so each record is constructed in place to give its atomics a proper
        // start; AsyncFileShutdown runs the matching destructors.
        AsyncFileRecord *record = new (&sAsync.Records[i]) AsyncFileRecord();
        // Generation 0 marks a record that was never handed out. Handles below 0x100 are refused
        // by RecordOf, which also keeps 0 free to mean failure.
        record->Handle = uint32_t(i);
        // No lock is needed yet: Ready is still false, and TakeRecord and RecordOf turn callers
        // away until it is set.
        FreeRecordLocked(record);
    }
    sAsync.Lock.Init();
    sAsync.Ready = true;
    return true;
}

// Takes a free record and gives it the next generation (never below 256).
static AsyncFileRecord *TakeRecord()
{
    if (!sAsync.Ready)
    {
        return nullptr;
    }
    SysCriticalSectionLock lock(&sAsync.Lock);
    AsyncFileRecord *record = sAsync.FreeList;
    if (record == nullptr)
    {
        return nullptr;
    }
    sAsync.FreeList = record->NextFree;
    if (sAsync.FreeList == nullptr)
    {
        sAsync.FreeTail = nullptr;
    }
    // Adding 0x100 steps the generation and keeps the slot: slot 5 goes from 0x105 to 0x205. After
    // 0xFFFFFF05 the sum wraps to 0 and is raised to 0x100, giving 0x105 again.
    uint32_t generation = (record->Handle & ~0xFFu) + 0x100u;
    if (generation == 0)
    {
        generation = 0x100u;
    }
    record->Handle = generation | (record->Handle & 0xFFu);
    record->NextFree = nullptr;
    record->BytesRead = 0;
    record->FinishRequested = false;
    record->Cancelled.store(false);
    record->AllocateBuffer = false;
    record->Callback = nullptr;
    record->Operation.store(0);
    record->File = nullptr;
    record->Position = 0;
    record->BytesLeft = 0;
    record->Buffer = nullptr;
    record->BufferStart = nullptr;
    // Closing the file at the end is the normal case; AsyncReadFile switches it off after taking
    // the record.
    record->CloseFile = true;
    record->Closing.store(false);
    record->Complete.store(false);
    record->InUse = true;
    record->Flags = 0;
    return record;
}


// Turns a handle into its record, or null when the slot is free or has moved on to a later
// generation. Callers hold the lock, as the answer could otherwise be outdated before they use it.
static AsyncFileRecord *RecordOf(AsyncFileHandle handle)
{
    if (!sAsync.Ready || handle < 0x100u)
    {
        return nullptr;
    }
    uint32_t index = handle & 0xFFu;
    if (index >= uint32_t(sAsync.Count))
    {
        return nullptr;
    }
    AsyncFileRecord *record = &sAsync.Records[index];
    return record->InUse && record->Handle == handle ? record : nullptr;
}

static void OnPieceDone(SysAsyncHandle operation, int result, void *argument);
static void OnCloseDone(SysAsyncHandle operation, int result, void *argument);

// Marks the load complete and runs its callback outside the lock.
static void Complete(AsyncFileRecord *record)
{
    AsyncFileCallback callback;
    AsyncFileHandle handle;
    {
        // Setting Complete and reading the callback under one lock pairs with
        // AsyncFileSetCallback, which stores the callback and reads Complete the same way.
        // Whichever comes second makes the call, so the callback runs once.
        SysCriticalSectionLock lock(&sAsync.Lock);
        record->Operation.store(0);
        record->Complete.store(true);
        callback = record->Callback;
        handle = record->Handle;
    }
    if (callback != nullptr)
    {
        // The lock is released by now, so the callback may itself call AsyncFileFinish or
        // AsyncFileCancel on this handle.
        callback(handle);
    }
    // A cancelled load that nobody waits for is not collected by its owner:
    // its buffer and record are given back here.
    SysCriticalSectionLock lock(&sAsync.Lock);
    // The callback may have given the record back, and another load may already have taken it.
    // Comparing with the handle saved earlier keeps this from freeing a record twice or freeing
    // someone else's.
    if (record->InUse && record->Handle == handle && record->Cancelled.load() && !record->FinishRequested)
    {
        if (record->AllocateBuffer)
        {
            SysFreeMemory(record->BufferStart);
            record->BufferStart = nullptr;
        }
        FreeRecordLocked(record);
    }
}

// The common end of a load, whether it succeeded, failed or was cancelled. It goes straight to
// Complete when there is no file or the file is the caller's.
static void StartClose(AsyncFileRecord *record)
{
    if (!record->CloseFile || record->File == nullptr)
    {
        Complete(record);
        return;
    }
    // Set before the close is started, so that a cancel from another thread sees it and leaves the
    // close alone.
    record->Closing.store(true);
    SysAsyncHandle operation = SysCloseAsync(record->File, kPiecePriority, record);
    record->File = nullptr;
    // The handle is stored before the callback is attached, here and in the other steps: the
    // callback can start the next operation, and a late store would overwrite that one's handle.
    record->Operation.store(operation);
    if (operation == 0)
    {
        // The load must still be completed when the close can't be started, or AsyncFileFinish
        // would wait forever.
        Complete(record);
        return;
    }
    SysSetAsyncCallback(operation, OnCloseDone);
}

// Reads the next slice at most. Short pieces give a cancel a chance to take effect between reads.
static void StartPiece(AsyncFileRecord *record)
{
    int64_t slice = SysGetFileSettings()->ReadSlice;
    int64_t piece = record->BytesLeft < slice ? record->BytesLeft : slice;
    if (piece < 0)
    {
        piece = 0;
    }
    SysAsyncHandle operation =
        SysReadAsync64(record->File, record->Position, record->Buffer, piece, kPiecePriority, record);
    record->Operation.store(operation);
    if (operation == 0)
    {
        // A read that can't be started ends the load through the close, keeping the bytes counted
        // so far.
        StartClose(record);
        return;
    }
    SysSetAsyncCallback(operation, OnPieceDone);
}

// Adds up what arrived and picks the next step. A piece shorter than the slice means the end: with
// a slice of 100, 250 bytes come as 100, 100 and 50. A length of 200 takes a third, empty piece to
// end, as both others were full.
static void OnPieceDone(SysAsyncHandle operation, int result, void *argument)
{
    AsyncFileRecord *record = static_cast<AsyncFileRecord *>(argument);
    int64_t got = SysGetAsyncResult(operation);
    // A negative result counts as nothing read, so the position and the counters don't run
    // backwards.
    if (got < 0)
    {
        got = 0;
    }
    record->BytesRead += got;
    record->Position += got;
    record->BytesLeft -= got;
    record->Buffer += got;
    if (got < SysGetFileSettings()->ReadSlice || record->Cancelled.load() || result != SYS_ASYNC_SUCCESS)
    {
        StartClose(record);
    }
    else
    {
        StartPiece(record);
    }
}

static void OnCloseDone(SysAsyncHandle operation, int, void *argument)
{
    // The done callbacks here each ask for the result of their operation, even this one, which has
    // no use for the value.
    SysGetAsyncResult(operation);
    Complete(static_cast<AsyncFileRecord *>(argument));
}

// Second step of a load that allocates its buffer: the size is known only now, so BytesLeft stays
// 0 until here.
static void OnSizeDone(SysAsyncHandle operation, int, void *argument)
{
    AsyncFileRecord *record = static_cast<AsyncFileRecord *>(argument);
    int64_t size = SysGetAsyncResult(operation);
    // The allocation size and the byte count handed out by AsyncFileFinish are ints, which limits
    // a file to 0x7FFFFFFF bytes.
    if (record->Cancelled.load() || size < 0 || size > 0x7FFFFFFF)
    {
        StartClose(record);
        return;
    }
    // The device's alignment is used when it is above 16; 16 is the least.
    int alignment = SysGetFileSettings()->BufferAlignment;
    record->BufferStart = static_cast<uint8_t *>(SysAllocMemory(int(size), alignment > 16 ? alignment : 16,
                                                                "ASYNCFILE BUF",
                                                                (record->Flags & ASYNCFILE_FLAG_HIGH_END) != 0));
    if (record->BufferStart == nullptr)
    {
        StartClose(record);
        return;
    }
    record->Buffer = record->BufferStart;
    record->BytesLeft = size;
    StartPiece(record);
}

static void OnOpenDone(SysAsyncHandle operation, int, void *argument)
{
    AsyncFileRecord *record = static_cast<AsyncFileRecord *>(argument);
    // The result of an open is the file pointer carried as a number, and 0 means that the open
    // failed.
    record->File = reinterpret_cast<SysFile *>(intptr_t(SysGetAsyncResult(operation)));
    if (record->File == nullptr)
    {
        Complete(record);
        return;
    }
    // A cancel may arrive while the open is under way. The file is open by now, so the load has to
    // pass through the close instead of completing directly.
    if (record->Cancelled.load())
    {
        StartClose(record);
        return;
    }
    if (record->AllocateBuffer)
    {
        SysAsyncHandle sizeOperation = SysGetSizeAsync(record->File, kPiecePriority, record);
        record->Operation.store(sizeOperation);
        if (sizeOperation == 0)
        {
            StartClose(record);
            return;
        }
        SysSetAsyncCallback(sizeOperation, OnSizeDone);
        return;
    }
    StartPiece(record);
}

// Common start of the two loads by name. It returns 0 only when no record can be had; an open that
// can't start still yields a valid handle, already complete, whose AsyncFileFinish reports 0
// bytes.
static AsyncFileHandle StartLoad(const char *name, void *buffer, int size, int flags, bool allocate)
{
    AsyncFileRecord *record = TakeRecord();
    if (record == nullptr)
    {
        return 0;
    }
    record->AllocateBuffer = allocate;
    record->Flags = flags;
    record->BufferStart = static_cast<uint8_t *>(buffer);
    record->Buffer = record->BufferStart;
    record->BytesLeft = allocate ? 0 : size;
    // Copied before the open starts, as from then on the callbacks work on the record.
    AsyncFileHandle handle = record->Handle;
    SysAsyncHandle operation = SysOpenAsync(name, SYS_OPEN_READ, kOpenPriority, record);
    record->Operation.store(operation);
    if (operation == 0)
    {
        Complete(record);
        return handle;
    }
    SysSetAsyncCallback(operation, OnOpenDone);
    return handle;
}

AsyncFileHandle AsyncLoadFile(const char *name, int flags)
{
    return StartLoad(name, nullptr, 0, flags, true);
}

AsyncFileHandle AsyncLoadFileInto(const char *name, void *buffer, int size)
{
    return StartLoad(name, buffer, size < 0 ? 0 : size, 0, false);
}

// Enters the chain at the reading step, since the file is already open. The file and the buffer
// must stay valid until the load is complete.
AsyncFileHandle AsyncReadFile(SysFile *file, int64_t position, void *buffer, int size)
{
    AsyncFileRecord *record = TakeRecord();
    if (record == nullptr)
    {
        return 0;
    }
    record->File = file;
    record->CloseFile = false;
    record->Position = position;
    record->BufferStart = static_cast<uint8_t *>(buffer);
    record->Buffer = record->BufferStart;
    record->BytesLeft = size < 0 ? 0 : size;
    AsyncFileHandle handle = record->Handle;
    StartPiece(record);
    return handle;
}

void AsyncFileSetCallback(AsyncFileHandle handle, AsyncFileCallback callback)
{
    bool callNow = false;
    {
        SysCriticalSectionLock lock(&sAsync.Lock);
        AsyncFileRecord *record = RecordOf(handle);
        // The first callback stays: a second one is ignored, even after the first has run.
        if (record == nullptr || record->Callback != nullptr)
        {
            return;
        }
        record->Callback = callback;
        callNow = record->Complete.load();
    }
    if (callNow && callback != nullptr)
    {
        callback(handle);
    }
}

int AsyncFileIsDone(AsyncFileHandle handle)
{
    SysCriticalSectionLock lock(&sAsync.Lock);
    AsyncFileRecord *record = RecordOf(handle);
    if (record == nullptr)
    {
        return 255;
    }
    return record->Complete.load() ? 1 : 0;
}

// Returns 1 for a load that wasn't cancelled, which includes one whose open or read failed.
// Callers have to look at the buffer and the byte count to tell whether the data arrived.
int AsyncFileFinish(AsyncFileHandle handle, void **buffer, int *size)
{
    if (buffer != nullptr) *buffer = nullptr;
    if (size != nullptr) *size = 0;
    AsyncFileRecord *record;
    {
        SysCriticalSectionLock lock(&sAsync.Lock);
        record = RecordOf(handle);
        if (record == nullptr)
        {
            return -1;
        }
        // Claims the record before waiting, so a cancel during the wait doesn't free it under this
        // loop.
        record->FinishRequested = true;
    }
    bool mainThread = SysIsThread(SYS_MAIN_THREAD);
    // The wait runs without the lock, which Complete needs in order to set the flag.
    while (!record->Complete.load())
    {
        // Waiting blocks the main thread, so it polls the alarms itself in the meantime.
        if (mainThread)
        {
            SysPollAlarms();
        }
        SysSleep(1);
    }
    SysCriticalSectionLock lock(&sAsync.Lock);
    // Read again under the lock: a cancel that came after the load completed still counts, and the
    // data is then dropped.
    bool cancelled = record->Cancelled.load();
    if (cancelled)
    {
        if (record->AllocateBuffer)
        {
            SysFreeMemory(record->BufferStart);
        }
    }
    else
    {
        // The start of the block is handed out, as Buffer has moved past the data. A buffer
        // allocated by the load now belongs to the caller.
        if (buffer != nullptr) *buffer = record->BufferStart;
        if (size != nullptr) *size = int(record->BytesRead);
    }
    FreeRecordLocked(record);
    return cancelled ? -1 : 1;
}

// Flags the load and cancels its current operation. If the chain is between two operations,
// OnPieceDone, OnSizeDone and OnOpenDone look at the flag and turn to the close.
void AsyncFileCancel(AsyncFileHandle handle)
{
    SysAsyncHandle operation = 0;
    bool closing = false;
    {
        SysCriticalSectionLock lock(&sAsync.Lock);
        AsyncFileRecord *record = RecordOf(handle);
        if (record == nullptr)
        {
            return;
        }
        record->Cancelled.store(true);
        operation = record->Operation.load();
        closing = record->Closing.load();
        // Complete has already set its flag and nobody is waiting, so the record is given back
        // here. If this is called from the load's own callback, Complete then finds the record no
        // longer in use and leaves it.
        if (operation == 0 && record->Complete.load() && !record->FinishRequested)
        {
            if (record->AllocateBuffer)
            {
                SysFreeMemory(record->BufferStart);
            }
            FreeRecordLocked(record);
            return;
        }
    }
    // A close already under way is left to finish, or the file would stay open.
    if (operation != 0 && !closing)
    {
        SysCancelAsync(operation);
    }
}

// Works in three passes: cancel the loads in use, wait until their operations have ended, then
// free what is left. The memory can't go earlier, because the callbacks still write to the
// records.
void AsyncFileShutdown()
{
    if (!sAsync.Ready)
    {
        return;
    }
    for (int i = 0; i < sAsync.Count; ++i)
    {
        AsyncFileRecord *record = &sAsync.Records[i];
        if (record->InUse)
        {
            // Loads that were already complete, with nobody waiting, are freed by this call at
            // once; running ones give themselves back in Complete.
            AsyncFileCancel(record->Handle);
        }
    }
    for (;;)
    {
        bool busy = false;
        for (int i = 0; i < sAsync.Count; ++i)
        {
            AsyncFileRecord *record = &sAsync.Records[i];
            busy = busy || (record->InUse && !record->Complete.load());
        }
        if (!busy)
        {
            break;
        }
        if (SysIsThread(SYS_MAIN_THREAD))
        {
            SysPollAlarms();
        }
        SysSleep(0);
    }
    for (int i = 0; i < sAsync.Count; ++i)
    {
        AsyncFileRecord *record = &sAsync.Records[i];
        if (record->InUse && record->AllocateBuffer && !record->FinishRequested)
        {
            SysFreeMemory(record->BufferStart);
        }
        record->~AsyncFileRecord();
    }
    SysFreeMemory(sAsync.Records);
    sAsync.Lock.Delete();
    sAsync.Records = nullptr;
    sAsync.Count = 0;
    sAsync.FreeList = sAsync.FreeTail = nullptr;
    sAsync.Ready = false;
}

void AsyncFileSuspendPrefetch() {}
void AsyncFileResumePrefetch() {}

// ---------------------------------------------------------------------------
// Synchronous whole-file calls

struct WholeFileJob
{
    const char *Name;
    // The caller's memory, or the block a job allocated; null after a failed allocating load.
    void *Buffer;
    int Size;
    int Flags;
    int64_t Result;
    // The source of SaveJob, kept apart from Buffer because it is const.
    const void *Data;
    bool Allocate;
};

// Runs a job while the device serving the name takes only priorities up to 100.
static void RunOnDevice(const char *name, void (*function)(void *), WholeFileJob *job)
{
    // Callers read the job's results as soon as this returns and keep the job on their stack, so
    // the function has to finish within the call.
    SysRunWithPriorityThreshold(function, SysFindDeviceForName(name), 100, job);
}

static void ExistsJob(void *argument)
{
    WholeFileJob *job = static_cast<WholeFileJob *>(argument);
    job->Result = SysFileExists(job->Name, kPiecePriority) ? 1 : 0;
}

bool SysFileExistsNow(const char *name)
{
    WholeFileJob job = {name, nullptr, 0, 0, 0, nullptr, false};
    RunOnDevice(name, ExistsJob, &job);
    return job.Result != 0;
}

static void SizeJob(void *argument)
{
    WholeFileJob *job = static_cast<WholeFileJob *>(argument);
    SysFile *file = SysOpen(job->Name, SYS_OPEN_READ, kPiecePriority);
    if (file == nullptr)
    {
        job->Result = -1;
        return;
    }
    job->Result = SysGetSize(file, kPiecePriority);
    SysClose(file, kPiecePriority);
}

int64_t SysGetFileSizeNow(const char *name)
{
    WholeFileJob job = {name, nullptr, 0, 0, -1, nullptr, false};
    RunOnDevice(name, SizeJob, &job);
    return job.Result;
}

static void LoadJob(void *argument)
{
    WholeFileJob *job = static_cast<WholeFileJob *>(argument);
    // Set first, so that the early returns below report failure.
    job->Result = -1;
    SysFile *file = SysOpen(job->Name, SYS_OPEN_READ, kPiecePriority);
    if (file == nullptr)
    {
        return;
    }
    int64_t size = SysGetSize(file, kPiecePriority);
    if (job->Allocate)
    {
        if (size > 0x7FFFFFFF)
        {
            SysClose(file, kPiecePriority);
            return;
        }
        job->Buffer = SysAllocMemory(int(size), 128, job->Name, (job->Flags & ASYNCFILE_FLAG_HIGH_END) != 0);
        if (job->Buffer == nullptr)
        {
            SysClose(file, kPiecePriority);
            return;
        }
        job->Size = int(size);
    }
    // Takes the smaller of file and buffer: 300 bytes into a buffer of 100 reads 100, and 50 bytes
    // into the same buffer reads 50.
    int64_t wanted = size < job->Size ? size : job->Size;
    job->Result = SysRead(file, 0, job->Buffer, wanted, kPiecePriority);
    SysClose(file, kPiecePriority);
    // An allocating load promises the whole file, so a short read gives the block back and fails.
    // A load into the caller's buffer just reports the bytes read.
    if (job->Allocate && job->Result != size)
    {
        SysFreeMemory(job->Buffer);
        job->Buffer = nullptr;
        job->Result = -1;
    }
}

void *SysLoadWholeFile(const char *name, int *size, int flags)
{
    WholeFileJob job = {name, nullptr, 0, flags, -1, nullptr, true};
    RunOnDevice(name, LoadJob, &job);
    if (size != nullptr)
    {
        *size = job.Buffer != nullptr ? job.Size : 0;
    }
    return job.Buffer;
}

int SysLoadFileInto(const char *name, void *buffer, int size, int flags)
{
    WholeFileJob job = {name, buffer, size < 0 ? 0 : size, flags, -1, nullptr, false};
    RunOnDevice(name, LoadJob, &job);
    return int(job.Result);
}

// Goes on after a failure, so when this returns false the buffers that did load are still there
// for the caller to free.
bool SysLoadFiles(int count, const char *const *names, void **buffers, int *sizes)
{
    bool all = true;
    for (int i = 0; i < count; ++i)
    {
        int size = 0;
        void *buffer = SysLoadWholeFile(names[i], &size, 0);
        if (buffers != nullptr) buffers[i] = buffer;
        if (sizes != nullptr) sizes[i] = size;
        all = all && buffer != nullptr;
    }
    return all;
}

static void BigHeaderJob(void *argument)
{
    WholeFileJob *job = static_cast<WholeFileJob *>(argument);
    SysFile *file = SysOpen(job->Name, SYS_OPEN_READ, kPiecePriority);
    if (file == nullptr)
    {
        return;
    }
    // One read usually covers the header's start and tells its full length. A header of 5000 bytes
    // has 2048 copied from here and 2952 read after it; one of 1000 needs no second read.
    uint8_t first[2048];
    int64_t got = SysRead(file, 0, first, sizeof(first), kPiecePriority);
    int64_t fileSize = SysGetSize(file, kPiecePriority);
    int length = BigFileHeaderLength(first, int(got));
    // A length beyond the end of the file is refused before memory is allocated for it.
    if (length > 0 && length <= fileSize)
    {
        char allocationName[160];
        std::snprintf(allocationName, sizeof(allocationName), "BigFile Header (%s)", job->Name);
        uint8_t *header = static_cast<uint8_t *>(
            SysAllocMemory(length, 64, allocationName, (job->Flags & ASYNCFILE_FLAG_HIGH_END) != 0));
        if (header != nullptr)
        {
            int64_t copied = got < length ? got : length;
            std::memcpy(header, first, size_t(copied));
            if (length > copied &&
                SysRead(file, copied, header + copied, length - copied, kPiecePriority) != length - copied)
            {
                SysFreeMemory(header);
                header = nullptr;
            }
            job->Buffer = header;
        }
    }
    SysClose(file, kPiecePriority);
}

void *SysLoadBigFileHeader(const char *name, int flags)
{
    WholeFileJob job = {name, nullptr, 0, flags, 0, nullptr, false};
    RunOnDevice(name, BigHeaderJob, &job);
    return job.Buffer;
}

static void SaveJob(void *argument)
{
    WholeFileJob *job = static_cast<WholeFileJob *>(argument);
    SysFile *file = SysOpen(job->Name, SYS_OPEN_WRITE | SYS_OPEN_TRUNCATE, kPiecePriority);
    if (file == nullptr)
    {
        job->Result = -1;
        return;
    }
    // With a size of 0 the open alone has created or emptied the file, and the result of 0 counts
    // as success.
    job->Result = job->Size > 0 ? SysWrite(file, 0, job->Data, job->Size, kPiecePriority) : 0;
    SysClose(file, kPiecePriority);
}

bool SysSaveWholeFile(const char *name, const void *data, int size)
{
    WholeFileJob job = {name, nullptr, size < 0 ? 0 : size, 0, -1, data, false};
    RunOnDevice(name, SaveJob, &job);
    // Size was raised to at least 0, so the -1 of a failed open can't match it.
    return job.Result == job.Size;
}

bool CreateDirectoryPath(const char *path)
{
    char native[1024];
    if (!SysNativePath(path, native, sizeof(native)))
    {
        return false;
    }
    char separator = std::strchr(native, '\\') != nullptr ? '\\' : '/';
    size_t length = std::strlen(native);
    bool ok = true;
    // Cuts the path at each separator in turn and makes the folder up to there: "/a/b" makes "/a",
    // then "/a/b". Starting at 1 skips a leading separator, which would leave an empty name.
    for (size_t i = 1; i <= length; ++i)
    {
        if (native[i] == separator || native[i] == '\0')
        {
            char saved = native[i];
            native[i] = '\0';
            // Only the result of the last, full path is kept; a failure on a leading part, such as
            // a drive name, doesn't decide the outcome.
            ok = PlatformMakeFolder(native);
            native[i] = saved;
        }
    }
    return ok;
}
