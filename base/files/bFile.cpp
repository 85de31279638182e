/*
 * Provides files that are read asynchronously and written synchronously, from disk or from
 * registered memory images. bOpen fills a bFile from the handle cache, a memory image or the core
 * file system; bFileRead queues a record on the pending list, the Sys callbacks move it to the
 * completed list, and bServiceReads runs the caller's callback and frees the record. bRead is the
 * blocking form, which waits until no read is in flight. One lock guards the lists, the cache and
 * the slot pool, and bOpen creates both the lock and the pool on first use.
 */
#include "base/files/bFile.h"

#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/StringHash.h"
#include "base/bPrintf.h"
#include "base/core/SysCriticalSection.h"
#include "base/core/SysThread.h"
#include "base/core/SysTicks.h"
#include "base/files/PackedDataDevice.h"
#include "base/files/ReadWait.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

static const int kPriority = 100;
// A soft limit: eviction starts above 3 and runs before the new entry is added, so the cache can
// settle at 4, or more while entries are in use.
static const int kMaxCachedHandles = 3;
static const int kMaxMemoryImages = 16;

// A handle kept open for reuse. RefCount is the number of open bFile objects that borrow it; at 0
// the handle stays open until it is evicted or bCloseCachedHandles runs.
struct bFileCacheEntry
{
    bFileCacheEntry *Prev;
    bFileCacheEntry *Next;
    int RefCount;
    SysFile *Handle;
    int Size;
    char Name[BFILE_MAX_NAME];
};

// One queued read. It sits on Pending until its data arrives or fails, then on Completed until
// bServiceReads takes it off.
struct bFileReadRecord
{
    bFileReadRecord *Prev;
    bFileReadRecord *Next;
    bFile *File;
    void *Destination;
    int Position;
    int Length;
    bFileCallback Callback;
    void *Argument;
    SysAsyncHandle Operation;
    // Set when this read opened the file but the bFile already had a handle; OnReadDone closes it.
    SysFile *SecondHandle;
};

struct bFileList
{
    bFileReadRecord *Head;
    bFileReadRecord *Tail;
};

struct bFileGlobals
{
    SlotPool *Pool;
    SysCriticalSection Lock;
    bool LockReady;
    bFileList Pending;
    bFileList Completed;
    // Falls in bServiceReads, not when the data arrives, so a finished read counts until it has
    // been serviced.
    int ReadsInFlight;
    bFileCacheEntry *CacheHead;  // oldest first
    bFileCacheEntry *CacheTail;
    int CacheCount;
    void *Images[kMaxMemoryImages];
    int ImageSizes[kMaxMemoryImages];
    const char *ImageNames[kMaxMemoryImages];
    int ImageCount;
    char FallbackDrive;
};

static bFileGlobals sFiles;

// The largest of the three types, because files, cache entries and read records all come from the
// same pool.
static const int kSlotSize = int(sizeof(bFile) > sizeof(bFileCacheEntry)
                                     ? (sizeof(bFile) > sizeof(bFileReadRecord) ? sizeof(bFile) : sizeof(bFileReadRecord))
                                     : (sizeof(bFileCacheEntry) > sizeof(bFileReadRecord) ? sizeof(bFileCacheEntry)
                                                                                          : sizeof(bFileReadRecord)));

// Creates the "bFile System" pool and its lock on first use.
static void EnsurePool()
{
    // The lock comes before the pool, and its flag is what lets bServiceReads, bCloseCachedHandles
    // and bShutdownFiles return at once before the first open.
    if (!sFiles.LockReady)
    {
        sFiles.Lock.Init();
        sFiles.LockReady = true;
    }
    if (sFiles.Pool == nullptr)
    {
        sFiles.Pool = bNewSlotPool(kSlotSize, 64, "bFile System", 0);
        if (sFiles.Pool != nullptr)
        {
            sFiles.Pool->SetFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
        }
    }
}

static void *PoolAlloc()
{
    return sFiles.Pool != nullptr ? sFiles.Pool->MallocSlot() : nullptr;
}

static void PoolFree(void *slot)
{
    sFiles.Pool->FreeSlot(slot);
}

static void ListAppend(bFileList *list, bFileReadRecord *record)
{
    record->Next = nullptr;
    record->Prev = list->Tail;
    if (list->Tail != nullptr)
        list->Tail->Next = record;
    else
        list->Head = record;
    list->Tail = record;
}

static void ListRemove(bFileList *list, bFileReadRecord *record)
{
    if (record->Prev != nullptr)
        record->Prev->Next = record->Next;
    else
        list->Head = record->Next;
    if (record->Next != nullptr)
        record->Next->Prev = record->Prev;
    else
        list->Tail = record->Prev;
    record->Prev = record->Next = nullptr;
}

// Completion of an asynchronous close nobody waits for: releases the request.
static void ReleaseOperation(SysAsyncHandle operation, int, void *)
{
    SysGetAsyncResult(operation);
}

// Queues the close and does not wait for it, which matters because RemoveCached calls this with
// the lock held.
static void CloseHandleAsync(SysFile *handle)
{
    SysAsyncHandle operation = SysCloseAsync(handle, kPriority, nullptr);
    if (operation != 0)
    {
        SysSetAsyncCallback(operation, ReleaseOperation);
    }
}

// Makes names comparable before hashing: ASCII letters go to upper case and slashes to
// backslashes, so data/a.bin and DATA\A.BIN share a hash. Returns 0 for a null or overlong name,
// which FindMemoryEntry takes as no match.
uint32_t bFileNameHash(const char *name)
{
    if (name == nullptr)
    {
        return 0;
    }
    name = SkipPackedDevicePrefix(name);
    char copy[BFILE_MAX_HASH_NAME];
    int i = 0;
    for (; name[i] != '\0'; ++i)
    {
        if (i >= BFILE_MAX_HASH_NAME - 1)
        {
            return 0;
        }
        char c = name[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        else if (c == '/')
            c = '\\';
        copy[i] = c;
    }
    copy[i] = '\0';
    return bStringHash(copy);
}

// ---------------------------------------------------------------------------
// The handle cache (callers hold the lock)

static bFileCacheEntry *FindCached(const char *name)
{
    for (bFileCacheEntry *entry = sFiles.CacheHead; entry != nullptr; entry = entry->Next)
    {
        if (std::strcmp(entry->Name, name) == 0)
        {
            return entry;
        }
    }
    return nullptr;
}

// RefCount has to be 0 here: a bFile still using the entry would be left with a closed handle and
// a freed slot.
static void RemoveCached(bFileCacheEntry *entry)
{
    if (entry->Prev != nullptr)
        entry->Prev->Next = entry->Next;
    else
        sFiles.CacheHead = entry->Next;
    if (entry->Next != nullptr)
        entry->Next->Prev = entry->Prev;
    else
        sFiles.CacheTail = entry->Prev;
    --sFiles.CacheCount;
    CloseHandleAsync(entry->Handle);
    PoolFree(entry);
}

static void AddCached(bFile *file)
{
    for (bFileCacheEntry *entry = sFiles.CacheHead; entry != nullptr && sFiles.CacheCount > kMaxCachedHandles;)
    {
        // Read before RemoveCached, which gives the entry's slot back to the pool.
        bFileCacheEntry *next = entry->Next;
        if (entry->RefCount == 0)
        {
            RemoveCached(entry);
        }
        entry = next;
    }
    bFileCacheEntry *entry = static_cast<bFileCacheEntry *>(PoolAlloc());
    // Without an entry the file keeps its handle to itself, and bFile::Close closes it directly.
    if (entry == nullptr)
    {
        return;
    }
    // The first reference belongs to the file being opened; from here on the cache owns the
    // handle.
    entry->RefCount = 1;
    entry->Handle = file->Handle;
    entry->Size = file->Size;
    std::memcpy(entry->Name, file->Name, sizeof(entry->Name));
    entry->Next = nullptr;
    entry->Prev = sFiles.CacheTail;
    if (sFiles.CacheTail != nullptr)
        sFiles.CacheTail->Next = entry;
    else
        sFiles.CacheHead = entry;
    sFiles.CacheTail = entry;
    ++sFiles.CacheCount;
    file->CacheEntry = entry;
}

void bCloseCachedHandles()
{
    if (!sFiles.LockReady)
    {
        return;
    }
    SysCriticalSectionLock lock(&sFiles.Lock);
    for (bFileCacheEntry *entry = sFiles.CacheHead; entry != nullptr;)
    {
        bFileCacheEntry *next = entry->Next;
        if (entry->RefCount == 0)
        {
            RemoveCached(entry);
        }
        entry = next;
    }
}

// ---------------------------------------------------------------------------
// Memory files

bool RegisterMemoryFile(void *image, int imageSize, const char *name)
{
    // An image has a 16-byte header with the entry count at offset 12, followed by the entries.
    // Neither the image nor the name is copied, so both have to stay alive until
    // UnregisterMemoryFile.
    if (image == nullptr || imageSize < 16 || sFiles.ImageCount == kMaxMemoryImages)
    {
        return false;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(image);
    uint32_t count;
    std::memcpy(&count, bytes + 12, 4);
    // Dividing keeps a huge count from overflowing: an image of 116 bytes leaves 100, room for
    // five 20-byte entries.
    if (count > uint32_t(imageSize - 16) / sizeof(bMemoryFileEntry))
    {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        bMemoryFileEntry entry;
        std::memcpy(&entry, bytes + 16 + i * sizeof(bMemoryFileEntry), sizeof(entry));
        // Subtracting after the offset test cannot wrap. In an image of 1000 bytes, an entry at
        // 900 may claim up to 100.
        if (entry.DataOffset > uint32_t(imageSize) || entry.Size > uint32_t(imageSize) - entry.DataOffset)
        {
            return false;
        }
    }
    sFiles.Images[sFiles.ImageCount] = image;
    sFiles.ImageSizes[sFiles.ImageCount] = imageSize;
    sFiles.ImageNames[sFiles.ImageCount] = name;
    ++sFiles.ImageCount;
    return true;
}

void UnregisterMemoryFile(void *image)
{
    for (int i = 0; i < sFiles.ImageCount; ++i)
    {
        if (sFiles.Images[i] == image)
        {
            // Shifting down keeps the registration order, which decides which image wins when two
            // hold the same name. Files opened from this image point straight into it and have to
            // be closed before its memory goes away.
            for (int j = i + 1; j < sFiles.ImageCount; ++j)
            {
                sFiles.Images[j - 1] = sFiles.Images[j];
                sFiles.ImageSizes[j - 1] = sFiles.ImageSizes[j];
                sFiles.ImageNames[j - 1] = sFiles.ImageNames[j];
            }
            --sFiles.ImageCount;
            return;
        }
    }
}

// The first entry over all images whose hash matches the name; the index of its image in *image.
static const bMemoryFileEntry *FindMemoryEntry(const char *name, const uint8_t **data, int *image)
{
    uint32_t hash = bFileNameHash(name);
    if (hash == 0 || sFiles.ImageCount == 0)
    {
        return nullptr;
    }
    for (int i = 0; i < sFiles.ImageCount; ++i)
    {
        uint8_t *bytes = static_cast<uint8_t *>(sFiles.Images[i]);
        uint32_t count;
        std::memcpy(&count, bytes + 12, 4);
        for (uint32_t j = 0; j < count; ++j)
        {
            const bMemoryFileEntry *entry = reinterpret_cast<const bMemoryFileEntry *>(bytes + 16 + j * 20);
            if (entry->NameHash == hash)
            {
                if (data != nullptr)
                {
                    *data = bytes + entry->DataOffset;
                }
                if (image != nullptr)
                {
                    *image = i;
                }
                return entry;
            }
        }
    }
    return nullptr;
}

const bMemoryFileEntry *FindMemoryFile(const char *name, const uint8_t **data)
{
    return FindMemoryEntry(name, data, nullptr);
}

const char *FindMemoryFileSource(const char *name)
{
    int image = -1;
    if (FindMemoryEntry(name, nullptr, &image) == nullptr)
    {
        return nullptr;
    }
    const char *source = sFiles.ImageNames[image];
    return source != nullptr ? source : "a memory file";
}

// ---------------------------------------------------------------------------
// Open and close

void bSetFallbackDriveLetter(char letter)
{
    sFiles.FallbackDrive = letter;
}

char bGetFallbackDriveLetter()
{
    return sFiles.FallbackDrive;
}

// Opens through the core file system and takes the size (steps 3 and 4 of an open).
static void OpenThroughCore(bFile *file, const char *name, int flags)
{
    SysFile *handle = SysOpen(name, flags, kPriority);
    // On failure Size stays at -1, and bOpen reports the open as failed.
    if (handle == nullptr)
    {
        return;
    }
    file->Handle = handle;
    int64_t size = SysGetSize(handle, kPriority);
    // Sizes and positions are int, so larger files are treated as ending at 0x7FFFFFFF.
    file->Size = size > 0x7FFFFFFF ? 0x7FFFFFFF : int(size);
    // The entry is stored under file->Name, so a file found on the fallback drive is cached under
    // the name the caller asked for.
    if (file->Mode == BFILE_MODE_READ)
    {
        SysCriticalSectionLock lock(&sFiles.Lock);
        AddCached(file);
    }
}

void bFile::Open(bFile *file, const char *name, int mode)
{
    file->Mode = mode;
    // A negative Size means not open; a source that succeeds replaces it.
    file->Size = -1;
    file->Position = 0;
    file->Handle = nullptr;
    file->CacheEntry = nullptr;
    file->ClosePending = 0;
    file->ReadsInFlight = 0;
    file->ReadFailures = 0;
    file->MemoryData = nullptr;
    std::snprintf(file->Name, sizeof(file->Name), "%s", name);

    int flags = mode;
    // Cached entries remember a size that this write would outdate, so the idle ones are dropped
    // first.
    if (mode == BFILE_MODE_APPEND || mode == BFILE_MODE_CREATE)
    {
        bCloseCachedHandles();
    }
    if (mode == BFILE_MODE_APPEND && SysGetFileInfo(name, SYS_OPEN_READ, nullptr, nullptr))
    {
        flags = 0;
    }

    if (mode == BFILE_MODE_READ)
    {
        SysCriticalSectionLock lock(&sFiles.Lock);
        bFileCacheEntry *entry = FindCached(name);
        if (entry != nullptr)
        {
            file->Handle = entry->Handle;
            file->Size = entry->Size;
            file->CacheEntry = entry;
            ++entry->RefCount;
            return;
        }
    }
    const uint8_t *data = nullptr;
    const bMemoryFileEntry *memoryEntry = FindMemoryFile(name, &data);
    if (memoryEntry != nullptr)
    {
        file->Size = int(memoryEntry->Size);
        file->MemoryData = data;
    }
    else if (mode == BFILE_MODE_READ)
    {
        int64_t size = 0;
        // Just the size is looked up here; the handle stays null and the first bFileRead opens the
        // file asynchronously.
        if (SysGetFileInfo(name, SYS_OPEN_READ, &size, nullptr))
        {
            file->Size = size > 0x7FFFFFFF ? 0x7FFFFFFF : int(size);
        }
        else if (sFiles.FallbackDrive != '\0')
        {
            char fallback[BFILE_MAX_NAME + 4];
            std::snprintf(fallback, sizeof(fallback), "%c:\\%s", sFiles.FallbackDrive, name);
            OpenThroughCore(file, fallback, SYS_OPEN_READ);
        }
    }
    else
    {
        OpenThroughCore(file, name, flags);
    }
    if ((mode == BFILE_MODE_APPEND || mode == 0) && file->Size > 0)
    {
        file->Position = file->Size;
    }
}

void bFile::Close(bFile *file, bool free)
{
    // A Size of -1 marks a file already closed, so its reference or handle is not given up twice.
    if (file->Size >= 0)
    {
        SysCriticalSectionLock lock(&sFiles.Lock);
        if (file->CacheEntry != nullptr)
        {
            --file->CacheEntry->RefCount;
        }
        else if (file->Handle != nullptr)
        {
            CloseHandleAsync(file->Handle);
        }
        file->Handle = nullptr;
        file->CacheEntry = nullptr;
        file->Size = -1;
    }
    if (free)
    {
        SysCriticalSectionLock lock(&sFiles.Lock);
        PoolFree(file);
    }
}

bFile *bOpen(const char *name, int mode, int)
{
    if (name == nullptr || std::strlen(name) >= size_t(BFILE_MAX_NAME))
    {
        return nullptr;
    }
    EnsurePool();
    bFile *file;
    {
        SysCriticalSectionLock lock(&sFiles.Lock);
        file = static_cast<bFile *>(PoolAlloc());
    }
    if (file == nullptr)
    {
        return nullptr;
    }
    bFile::Open(file, name, mode);
    if (file->Size < 0)
    {
        SysCriticalSectionLock lock(&sFiles.Lock);
        PoolFree(file);
        return nullptr;
    }
    return file;
}

void bClose(bFile *file)
{
    if (file == nullptr)
    {
        return;
    }
    {
        SysCriticalSectionLock lock(&sFiles.Lock);
        if (file->ReadsInFlight != 0)
        {
            // The read's record still points at this file, so the slot must survive; bServiceReads
            // finishes the close after the last read. The caller must not use the pointer from
            // here on.
            file->ClosePending = 1;
            return;
        }
    }
    bFile::Close(file, true);
}

// Adds 1 to the size so that an empty file still counts as existing: 0 means missing, 1 empty, 101
// a file of 100 bytes. bFileSizeByName undoes this.
int bFileExists(const char *name)
{
    bFile *file = bOpen(name, BFILE_MODE_READ);
    if (file == nullptr)
    {
        return 0;
    }
    int size = file->Size;
    bClose(file);
    return size + 1;
}

int bFileSizeByName(const char *name)
{
    int exists = bFileExists(name);
    if (exists == 0)
    {
        return -1;
    }
    return exists - 1 < 0 ? 0 : exists - 1;
}

int bFileGetSize(bFile *file)
{
    return file == nullptr || file->Size < 0 ? 0 : file->Size;
}

int bFileGetPosition(bFile *file)
{
    return file == nullptr || file->Size < 0 ? 0 : file->Position;
}

int bGetReadsInFlight()
{
    return sFiles.ReadsInFlight;
}

// ---------------------------------------------------------------------------
// Reads

// Moves a record to the completed list (the read is over, with or without its
// data); a failed read is counted on its file first. Callers hold the lock.
static void CompleteRecordLocked(bFileReadRecord *record, bool failed)
{
    if (failed)
    {
        ++record->File->ReadFailures;
    }
    // The in-flight counters are left alone here; bServiceReads lowers them when it takes the
    // record up.
    ListRemove(&sFiles.Pending, record);
    ListAppend(&sFiles.Completed, record);
}

void bFile::OnReadDone(SysAsyncHandle operation, int, void *argument)
{
    bFileReadRecord *record = static_cast<bFileReadRecord *>(argument);
    int64_t moved = SysGetAsyncResult(operation);
    SysFile *second;
    {
        SysCriticalSectionLock lock(&sFiles.Lock);
        record->Operation = 0;
        second = record->SecondHandle;
        record->SecondHandle = nullptr;
        // A short read counts as a failure too. Once the record is on Completed, bServiceReads on
        // another thread can free it as soon as the lock is left, which is why SecondHandle was
        // taken out before.
        CompleteRecordLocked(record, moved != record->Length);
    }
    if (second != nullptr)
    {
        CloseHandleAsync(second);
    }
}

void bFile::OnOpenDone(SysAsyncHandle operation, int, void *argument)
{
    bFileReadRecord *record = static_cast<bFileReadRecord *>(argument);
    // An open hands back its SysFile pointer as the 64-bit result, with null for failure.
    SysFile *opened = reinterpret_cast<SysFile *>(intptr_t(SysGetAsyncResult(operation)));
    SysCriticalSectionLock lock(&sFiles.Lock);
    if (opened == nullptr)
    {
        CompleteRecordLocked(record, true);
        return;
    }
    bFile *file = record->File;
    // Reads queued before the file has a handle each start their own open. The first to finish
    // gives the file its handle; a later one uses its own for this read and closes it afterwards.
    if (file->Handle == nullptr)
    {
        file->Handle = opened;
    }
    else
    {
        record->SecondHandle = opened;
    }
    record->Operation = SysReadAsync(opened, record->Position, record->Destination, record->Length, kPriority, record);
    if (record->Operation == 0)
    {
        SysFile *second = record->SecondHandle;
        record->SecondHandle = nullptr;
        CompleteRecordLocked(record, true);
        if (second != nullptr)
        {
            CloseHandleAsync(second);
        }
        return;
    }
    SysSetAsyncCallback(record->Operation, bFile::OnReadDone);
}

void bFileRead(bFile *file, void *destination, int length, bFileCallback callback, void *argument)
{
    if (file == nullptr || file->Size < 0)
    {
        return;
    }
    // With size 100 and position 90, a request for 20 becomes 10. A length of 0 still goes
    // through, so its callback is called.
    if (length > file->Size - file->Position)
    {
        length = file->Size - file->Position;
    }
    if (length < 0)
    {
        length = 0;
    }
    if (file->MemoryData != nullptr)
    {
        std::memcpy(destination, file->MemoryData + file->Position, size_t(length));
        file->Position += length;
        // Memory files call back before bFileRead returns, whereas queued reads wait for
        // bServiceReads.
        if (callback != nullptr)
        {
            callback(file, argument);
        }
        return;
    }
    bFileReadRecord *record;
    {
        SysCriticalSectionLock lock(&sFiles.Lock);
        record = static_cast<bFileReadRecord *>(PoolAlloc());
        if (record == nullptr)
        {
            ++file->ReadFailures;
        }
    }
    if (record == nullptr)
    {
        // No record to track the read: it fails at once, and the caller still hears of it.
        if (callback != nullptr)
        {
            callback(file, argument);
        }
        return;
    }
    SysCriticalSectionLock lock(&sFiles.Lock);
    record->File = file;
    record->Destination = destination;
    record->Position = file->Position;
    record->Length = length;
    record->Callback = callback;
    record->Argument = argument;
    record->Operation = 0;
    record->SecondHandle = nullptr;
    ++sFiles.ReadsInFlight;
    ++file->ReadsInFlight;
    // Listed before the operation starts, because CompleteRecordLocked takes the record off
    // Pending even if the start fails.
    ListAppend(&sFiles.Pending, record);
    bNoteReadProgress();
    // Moves on at queue time, so several reads can be queued back to back for consecutive ranges;
    // a failure does not move it back.
    file->Position += length;
    if (file->Handle != nullptr)
    {
        record->Operation = SysReadAsync(file->Handle, record->Position, destination, length, kPriority, record);
        if (record->Operation == 0)
        {
            // A read that could not start still goes through Completed, so bServiceReads calls
            // back and lowers the counters as usual.
            CompleteRecordLocked(record, true);
            return;
        }
        SysSetAsyncCallback(record->Operation, bFile::OnReadDone);
    }
    else
    {
        record->Operation = SysOpenAsync(file->Name, SYS_OPEN_READ, kPriority, record);
        if (record->Operation == 0)
        {
            CompleteRecordLocked(record, true);
            return;
        }
        SysSetAsyncCallback(record->Operation, bFile::OnOpenDone);
        // The handle was null and the lock has been held since, so it can be set here only if
        // OnOpenDone ran inside the SysSetAsyncCallback call. Otherwise the file keeps the handle
        // uncached, and bFile::Close closes it.
        if (file->Handle != nullptr && file->CacheEntry == nullptr && file->Mode == BFILE_MODE_READ)
        {
            AddCached(file);
        }
    }
}

void bServiceReads()
{
    if (!sFiles.LockReady)
    {
        return;
    }
    sFiles.Lock.Enter();
    while (bFileReadRecord *record = sFiles.Completed.Head)
    {
        ListRemove(&sFiles.Completed, record);
        --sFiles.ReadsInFlight;
        bFile *file = record->File;
        --file->ReadsInFlight;
        bNoteReadProgress();
        bFileCallback callback = record->Callback;
        void *argument = record->Argument;
        sFiles.Lock.Leave();
        if (callback != nullptr)
        {
            callback(file, argument);
        }
        sFiles.Lock.Enter();
        PoolFree(record);
        if (file->ClosePending && file->ReadsInFlight == 0)
        {
            file->ClosePending = 0;
            // Close enters the lock again while it is held here, so this relies on a lock that its
            // owner can re-enter.
            bFile::Close(file, true);
        }
    }
    sFiles.Lock.Leave();
}

static bool AreFileReadsDone(void *file)
{
    return file != nullptr ? static_cast<bFile *>(file)->ReadsInFlight == 0 : sFiles.ReadsInFlight == 0;
}

bool bRead(bFile *file, void *destination, int length)
{
    if (file != nullptr)
    {
        bFileRead(file, destination, length, nullptr, nullptr);
    }
    // The result tells whether the wait ended with the reads over, not whether the data arrived;
    // that shows in ReadFailures.
    return bWaitForReads(AreFileReadsDone, file, READ_WAIT_FILE_READS, "bRead");
}

void *bReadWholeFile(const char *name, int *size, int allocationFlags)
{
    if (size != nullptr)
    {
        *size = 0;
    }
    bFile *file = bOpen(name, BFILE_MODE_READ);
    if (file == nullptr)
    {
        return nullptr;
    }
    int length = file->Size;
    // At least 1 byte is requested, so an empty file still returns a buffer and null keeps meaning
    // failure.
    void *buffer = bMalloc(length > 0 ? length : 1, allocationFlags | ALLOC_ALIGN(128));
    if (buffer == nullptr)
    {
        bClose(file);
        return nullptr;
    }
    if (!bRead(file, buffer, length))
    {
        // The read still owns the buffer and the file: both stay.
        return nullptr;
    }
    // Taken before bClose, which frees the file.
    bool failed = file->ReadFailures != 0;
    bClose(file);
    if (failed)
    {
        bFree(buffer);
        return nullptr;
    }
    if (size != nullptr)
    {
        *size = length;
    }
    return buffer;
}

// ---------------------------------------------------------------------------
// Writes

int bFileWrite(bFile *file, const void *data, int length)
{
    if (file == nullptr || file->Handle == nullptr || file->Size < 0 || length <= 0)
    {
        return 0;
    }
    int64_t written = SysWrite(file->Handle, file->Position, data, length, kPriority);
    file->Position += int(written);
    if (file->Position > file->Size)
    {
        file->Size = file->Position;
    }
    return int(written);
}

int bFPrintf(bFile *file, const char *format, ...)
{
    char buffer[8192];
    va_list args;
    va_start(args, format);
    int length = bVSPrintf(buffer, format, args);
    va_end(args);
    return bFileWrite(file, buffer, length);
}

static bool WriteWhole(const char *name, const void *data, int length, int mode)
{
    bFile *file = bOpen(name, mode);
    if (file == nullptr)
    {
        return false;
    }
    // A length of 0 or less writes nothing but still opens the file, and counts as success.
    int written = length > 0 ? bFileWrite(file, data, length) : 0;
    bClose(file);
    return written == (length > 0 ? length : 0);
}

bool bWriteFile(const char *name, const void *data, int length)
{
    return WriteWhole(name, data, length, BFILE_MODE_CREATE);
}

bool bAppendFile(const char *name, const void *data, int length)
{
    return WriteWhole(name, data, length, BFILE_MODE_APPEND);
}

void bShutdownFiles()
{
    if (!sFiles.LockReady)
    {
        return;
    }
    // A read that never completes still owns its record: the pool stays.
    if (!bRead(nullptr, nullptr, 0))
    {
        return;
    }
    // Idle entries have to go while the pool still exists, since they live in its slots. Files
    // have to be closed before the shutdown, because their slots go with the pool.
    bCloseCachedHandles();
    if (sFiles.Pool != nullptr)
    {
        bDeleteSlotPool(sFiles.Pool);
        sFiles.Pool = nullptr;
    }
    sFiles.CacheHead = sFiles.CacheTail = nullptr;
    sFiles.CacheCount = 0;
    sFiles.Lock.Delete();
    // Lets EnsurePool build the lock and pool afresh if a file is opened later.
    sFiles.LockReady = false;
}
