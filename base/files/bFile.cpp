#include "base/files/bFile.h"

#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/StringHash.h"
#include "base/bPrintf.h"
#include "base/core/SysCriticalSection.h"
#include "base/core/SysThread.h"
#include "base/core/SysTicks.h"
#include "base/files/ReadWait.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

static const int kPriority = 100;
static const int kMaxCachedHandles = 3;
static const int kMaxMemoryImages = 16;

struct bFileCacheEntry
{
    bFileCacheEntry *Prev;
    bFileCacheEntry *Next;
    int RefCount;
    SysFile *Handle;
    int Size;
    char Name[BFILE_MAX_NAME];
};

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
    int ReadsInFlight;
    bFileCacheEntry *CacheHead;  // oldest first
    bFileCacheEntry *CacheTail;
    int CacheCount;
    void *Images[kMaxMemoryImages];
    int ImageSizes[kMaxMemoryImages];
    int ImageCount;
    char FallbackDrive;
};

static bFileGlobals sFiles;
static PackedDataDevice *sPackedDevice;

static const int kSlotSize = int(sizeof(bFile) > sizeof(bFileCacheEntry)
                                     ? (sizeof(bFile) > sizeof(bFileReadRecord) ? sizeof(bFile) : sizeof(bFileReadRecord))
                                     : (sizeof(bFileCacheEntry) > sizeof(bFileReadRecord) ? sizeof(bFileCacheEntry)
                                                                                          : sizeof(bFileReadRecord)));

// Creates the "bFile System" pool and its lock on first use.
static void EnsurePool()
{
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

static void CloseHandleAsync(SysFile *handle)
{
    SysAsyncHandle operation = SysCloseAsync(handle, kPriority, nullptr);
    if (operation != 0)
    {
        SysSetAsyncCallback(operation, ReleaseOperation);
    }
}

// Skips a leading "discu:" device prefix and the separators after it, so a
// name hashes the same with or without the packed device's prefix.
static const char *SkipPackedPrefix(const char *name)
{
    if ((name[0] | 32) == 'd' && (name[1] | 32) == 'i' && (name[2] | 32) == 's' && (name[3] | 32) == 'c' &&
        (name[4] | 32) == 'u' && name[5] == ':')
    {
        name += 6;
        while (*name == '\\' || *name == '/')
        {
            ++name;
        }
    }
    return name;
}

uint32_t bFileNameHash(const char *name)
{
    if (name == nullptr)
    {
        return 0;
    }
    name = SkipPackedPrefix(name);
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
        bFileCacheEntry *next = entry->Next;
        if (entry->RefCount == 0)
        {
            RemoveCached(entry);
        }
        entry = next;
    }
    bFileCacheEntry *entry = static_cast<bFileCacheEntry *>(PoolAlloc());
    if (entry == nullptr)
    {
        return;
    }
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

bool RegisterMemoryFile(void *image, int imageSize)
{
    if (image == nullptr || imageSize < 16 || sFiles.ImageCount == kMaxMemoryImages)
    {
        return false;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(image);
    uint32_t count;
    std::memcpy(&count, bytes + 12, 4);
    if (count > uint32_t(imageSize - 16) / sizeof(bMemoryFileEntry))
    {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        bMemoryFileEntry entry;
        std::memcpy(&entry, bytes + 16 + i * sizeof(bMemoryFileEntry), sizeof(entry));
        if (entry.DataOffset > uint32_t(imageSize) || entry.Size > uint32_t(imageSize) - entry.DataOffset)
        {
            return false;
        }
    }
    sFiles.Images[sFiles.ImageCount] = image;
    sFiles.ImageSizes[sFiles.ImageCount] = imageSize;
    ++sFiles.ImageCount;
    return true;
}

void UnregisterMemoryFile(void *image)
{
    for (int i = 0; i < sFiles.ImageCount; ++i)
    {
        if (sFiles.Images[i] == image)
        {
            for (int j = i + 1; j < sFiles.ImageCount; ++j)
            {
                sFiles.Images[j - 1] = sFiles.Images[j];
                sFiles.ImageSizes[j - 1] = sFiles.ImageSizes[j];
            }
            --sFiles.ImageCount;
            return;
        }
    }
}

const bMemoryFileEntry *FindMemoryFile(const char *name, const uint8_t **data)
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
                return entry;
            }
        }
    }
    return nullptr;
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
    if (handle == nullptr)
    {
        return;
    }
    file->Handle = handle;
    int64_t size = SysGetSize(handle, kPriority);
    file->Size = size > 0x7FFFFFFF ? 0x7FFFFFFF : int(size);
    if (file->Mode == BFILE_MODE_READ)
    {
        SysCriticalSectionLock lock(&sFiles.Lock);
        AddCached(file);
    }
}

void bFile::Open(bFile *file, const char *name, int mode)
{
    file->Mode = mode;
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
            file->ClosePending = 1;
            return;
        }
    }
    bFile::Close(file, true);
}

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
    SysFile *opened = reinterpret_cast<SysFile *>(intptr_t(SysGetAsyncResult(operation)));
    SysCriticalSectionLock lock(&sFiles.Lock);
    if (opened == nullptr)
    {
        CompleteRecordLocked(record, true);
        return;
    }
    bFile *file = record->File;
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
    ListAppend(&sFiles.Pending, record);
    bNoteReadProgress();
    file->Position += length;
    if (file->Handle != nullptr)
    {
        record->Operation = SysReadAsync(file->Handle, record->Position, destination, length, kPriority, record);
        if (record->Operation == 0)
        {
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
    bCloseCachedHandles();
    if (sFiles.Pool != nullptr)
    {
        bDeleteSlotPool(sFiles.Pool);
        sFiles.Pool = nullptr;
    }
    sFiles.CacheHead = sFiles.CacheTail = nullptr;
    sFiles.CacheCount = 0;
    sFiles.Lock.Delete();
    sFiles.LockReady = false;
}

// ---------------------------------------------------------------------------
// The packed data device

PackedDataDevice::PackedDataDevice() : SysFileDevice("discu:")
{
    Entries = nullptr;
    EntryCount = 0;
    std::memset(DataFileNames, 0, sizeof(DataFileNames));
    for (int i = 0; i < PACKED_DATA_FILES; ++i)
    {
        DataFiles[i] = nullptr;
        DataFileSizes[i] = 0;
    }
    LastSector = 0;
    SeekDistance = 0;
    std::memset(static_cast<void *>(Records), 0, sizeof(Records));
    Lock = new (std::nothrow) SysCriticalSection();
    if (Lock != nullptr)
    {
        Lock->Init();
    }
}

PackedDataDevice::~PackedDataDevice()
{
    for (int i = 0; i < PACKED_DATA_FILES; ++i)
    {
        if (DataFiles[i] != nullptr)
        {
            SysClose(DataFiles[i], kPriority);
            DataFiles[i] = nullptr;
        }
    }
    bFree(Entries);
    if (Lock != nullptr)
    {
        Lock->Delete();
        delete Lock;
    }
    if (sPackedDevice == this)
    {
        sPackedDevice = nullptr;
    }
}

bool PackedDataDevice::Load(const char *directoryName, const char *dataBaseName)
{
    if (Lock == nullptr)
    {
        return false;
    }
    SysFile *directory = SysOpen(directoryName, SYS_OPEN_READ, kPriority);
    if (directory == nullptr)
    {
        return false;
    }
    int64_t length = SysGetSize(directory, kPriority);
    if (length <= 0 || length % int64_t(sizeof(PackedDataEntry)) != 0 || length > 0x7FFFFFFF)
    {
        SysClose(directory, kPriority);
        return false;
    }
    PackedDataEntry *entries = static_cast<PackedDataEntry *>(bMalloc(int(length), 0));
    int64_t got = entries != nullptr ? SysRead(directory, 0, entries, length, kPriority) : 0;
    SysClose(directory, kPriority);
    if (got != length)
    {
        bFree(entries);
        return false;
    }
    int count = int(length / int64_t(sizeof(PackedDataEntry)));

    for (int i = 0; i < PACKED_DATA_FILES; ++i)
    {
        std::snprintf(DataFileNames[i], sizeof(DataFileNames[i]), "%s%d.BIN", dataBaseName, i);
        DataFiles[i] = SysOpen(DataFileNames[i], SYS_OPEN_READ, kPriority);
        DataFileSizes[i] = DataFiles[i] != nullptr ? SysGetSize(DataFiles[i], kPriority) : 0;
    }
    // A directory is used only when every entry is sorted, names a data file
    // 0 to 15 and lies inside its data file (when that file is present).
    bool valid = true;
    for (int i = 0; i < count && valid; ++i)
    {
        const PackedDataEntry &entry = entries[i];
        if (entry.DataFile >= PACKED_DATA_FILES || (i > 0 && entries[i - 1].NameHash > entry.NameHash))
        {
            valid = false;
            break;
        }
        int64_t end = int64_t(entry.StartSector) * PACKED_SECTOR_SIZE + int64_t(entry.Size);
        if (entry.Size > 0x7FFFFFFFu || (DataFiles[entry.DataFile] != nullptr && end > DataFileSizes[entry.DataFile]))
        {
            valid = false;
        }
    }
    if (!valid)
    {
        for (int i = 0; i < PACKED_DATA_FILES; ++i)
        {
            if (DataFiles[i] != nullptr)
            {
                SysClose(DataFiles[i], kPriority);
                DataFiles[i] = nullptr;
            }
        }
        bFree(entries);
        return false;
    }
    Entries = entries;
    EntryCount = count;
    return true;
}

const PackedDataEntry *PackedDataDevice::Find(const char *name)
{
    uint32_t hash = bFileNameHash(name);
    if (hash == 0 || EntryCount == 0)
    {
        return nullptr;
    }
    int low = 0;
    int high = EntryCount - 1;
    int found = -1;
    while (low <= high)
    {
        int middle = low + (high - low) / 2;
        if (Entries[middle].NameHash < hash)
        {
            low = middle + 1;
        }
        else
        {
            if (Entries[middle].NameHash == hash)
            {
                found = middle;
            }
            high = middle - 1;
        }
    }
    if (found < 0)
    {
        return nullptr;
    }
    const PackedDataEntry *best = &Entries[found];
    uint32_t last = LastSector;
    uint32_t bestDistance = best->AbsoluteSector > last ? best->AbsoluteSector - last : last - best->AbsoluteSector;
    for (int i = found + 1; i < EntryCount && Entries[i].NameHash == hash; ++i)
    {
        uint32_t sector = Entries[i].AbsoluteSector;
        uint32_t distance = sector > last ? sector - last : last - sector;
        if (distance < bestDistance)
        {
            best = &Entries[i];
            bestDistance = distance;
        }
    }
    return best;
}

void PackedDataDevice::Destroy()
{
    delete this;
}

int PackedDataDevice::Available()
{
    LastSector = 0;
    SeekDistance = 0;
    return 1;
}

intptr_t PackedDataDevice::Open(const char *name, int flags, SysFile **through)
{
    if ((flags & SYS_OPEN_READ) == 0)
    {
        return -1;  // read-only: writers go on to the folder's own files
    }
    name = SkipPackedPrefix(name);
    while (*name == '\\' || *name == '/')
    {
        ++name;
    }
    SysCriticalSectionLock lock(Lock);
    const PackedDataEntry *entry = Find(name);
    if (entry == nullptr || DataFiles[entry->DataFile] == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < PACKED_OPEN_FILES; ++i)
    {
        OpenRecord &record = Records[i];
        if (record.InUse)
        {
            continue;
        }
        record.InUse = true;
        std::snprintf(record.Name, sizeof(record.Name), "%s", name);
        record.Entry = *entry;
        record.Size = entry->Size;
        record.Position = 0;
        if (through != nullptr)
        {
            *through = DataFiles[entry->DataFile];
        }
        return intptr_t(i);
    }
    return -1;
}

void PackedDataDevice::Close(intptr_t handle)
{
    if (handle >= 0 && handle < PACKED_OPEN_FILES)
    {
        SysCriticalSectionLock lock(Lock);
        Records[handle].InUse = false;
    }
}

int64_t PackedDataDevice::Read(intptr_t handle, void *destination, int64_t length)
{
    if (handle < 0 || handle >= PACKED_OPEN_FILES || !Records[handle].InUse)
    {
        return 0;
    }
    OpenRecord &record = Records[handle];
    if (length > record.Size - record.Position)
    {
        length = record.Size - record.Position;
    }
    if (length <= 0)
    {
        return 0;
    }
    {
        // Opens may run on another device's worker and read the last sector.
        SysCriticalSectionLock lock(Lock);
        uint32_t start = uint32_t(record.Position / PACKED_SECTOR_SIZE) + record.Entry.AbsoluteSector;
        SeekDistance += start > LastSector ? start - LastSector : LastSector - start;
        LastSector = uint32_t((record.Position + length) / PACKED_SECTOR_SIZE) + record.Entry.AbsoluteSector;
    }
    int64_t offset = int64_t(record.Entry.StartSector) * PACKED_SECTOR_SIZE + record.Position;
    int64_t got = SysRead(DataFiles[record.Entry.DataFile], offset, destination, length, kPriority);
    if (got > 0)
    {
        record.Position += got;
    }
    return got > 0 ? got : 0;
}

int64_t PackedDataDevice::Seek(intptr_t handle, int64_t position)
{
    if (handle < 0 || handle >= PACKED_OPEN_FILES)
    {
        return 0;
    }
    OpenRecord &record = Records[handle];
    if (position >= 0 && position <= record.Size)
    {
        record.Position = position;
    }
    return record.Position;
}

int64_t PackedDataDevice::Size(intptr_t handle)
{
    return handle >= 0 && handle < PACKED_OPEN_FILES ? Records[handle].Size : 0;
}

int64_t PackedDataDevice::Position(intptr_t handle)
{
    return handle >= 0 && handle < PACKED_OPEN_FILES ? Records[handle].Position : 0;
}

PackedDataDevice *CreatePackedDataDevice(const char *directoryName, const char *dataBaseName)
{
    if (sPackedDevice != nullptr)
    {
        return nullptr;
    }
    PackedDataDevice *device = new (std::nothrow) PackedDataDevice();
    if (device == nullptr)
    {
        return nullptr;
    }
    if (!device->Load(directoryName, dataBaseName))
    {
        delete device;
        return nullptr;
    }
    sPackedDevice = device;
    return device;
}

bool MountPackedDataFile()
{
    static const char *const kDirectory = "QRVHALVE\\ZDIR.BIN";
    if (!SysGetFileInfo(kDirectory, SYS_OPEN_READ, nullptr, nullptr))
    {
        return false;
    }
    PackedDataDevice *device = CreatePackedDataDevice(kDirectory, "QRVHALVE\\ZZDATA");
    if (device == nullptr)
    {
        return false;
    }
    if (SysAddDevice(device) < 0)
    {
        delete device;
        return false;
    }
    if (!SysAddSearchPath("discu:", true))
    {
        SysRemoveDevice(SysFindDevice("discu:"));
        return false;
    }
    return true;
}
