#include "base/files/ResourceFile.h"

#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/bString.h"
#include "base/core/PrintChannels.h"
#include "base/files/ChunkLoader.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFileCheck.h"
#include "base/files/bChunk.h"
#include "base/files/bFile.h"

#include <cstdio>
#include <cstring>

static SlotPool *sPool = nullptr;
static bTList<ResourceFile> sFiles;
static int sNumLoading = 0;
static void (*sAfterLoadFunction)(void *) = nullptr;
static void *sAfterLoadArgument = nullptr;

void InitResourceFiles()
{
    if (!sPool)
        sPool = bNewSlotPool((int)sizeof(ResourceFile), RESOURCEFILE_POOL_COUNT, "ResourceFileSlotPool", 0);
}

ResourceFile *CreateResourceFile(const char *name, int category, int flags, int file_offset, int size_override)
{
    InitResourceFiles();
    ResourceFile *r = sPool ? (ResourceFile *)sPool->MallocSlot() : nullptr;
    if (!r)
        return nullptr;
    memset((void *)r, 0, sizeof(*r));
    if (!name)
        name = "";
    r->OwnsData = 1;
    r->Category = category;
    r->Flags = flags;
    r->FileOffset = file_offset;
    r->SizeOverride = size_override;
    bSafeStrCpy(r->FileName, name, RESOURCEFILE_NAME_LENGTH);
    bSafeStrCpy(r->AllocationName, name, RESOURCEFILE_ALLOCATION_NAME_LENGTH);
    r->AllocationFlags = RESOURCEFILE_DEFAULT_ALLOCATION_FLAGS;
    sFiles.AddTail(r);

    // A name cut to the record's length would name another file: such a bundle is treated as missing.
    if (bStrLen(name) >= RESOURCEFILE_NAME_LENGTH)
    {
        SysPrint(PRINT_CH_FILE, "ResourceFile: name too long: %s\n", name);
        return r;
    }
    bFile *file = bOpen(name, BFILE_MODE_READ, 0);
    int size = file ? bFileGetSize(file) : 0;
    bClose(file);
    if (size < 0)
        size = 0;
    if (size != 0 && size_override != 0)
        size = size_override;
    r->Size = size;
    return r;
}

void ResourceFile::SetAllocationInfo(int allocation_flags, const char *name)
{
    AllocationFlags = allocation_flags;
    bSafeStrCpy(AllocationName, name ? name : "", RESOURCEFILE_ALLOCATION_NAME_LENGTH);
}

void ResourceFile::AllocateData(bool low_end)
{
    if (Size == 0)
        return;
    int flags = AllocationFlags;
    if ((Flags & RESOURCE_FLAG_LOW_END) || low_end)
        flags |= ALLOC_LOW_END;
    Data = bMallocTagged(Size, AllocationName, 0, flags);
}

void ResourceFile::FreeData()
{
    if (OwnsData && Data)
    {
        bFree(Data);
        Data = nullptr;
    }
}

void ResourceFile::OnReadDone(void *record, int failed)
{
    ResourceFile *r = (ResourceFile *)record;
    r->ReadsPending--;
    if (failed)
        r->ReadFailed = 1;
}

void ResourceFile::BeginLoad(ResourceFileCallback callback, void *argument)
{
    Callback = callback;
    CallbackArgument = argument;
    if (Loading)
        return;
    Loading = 1;
    sNumLoading++;
    // A file larger than any bundle may be is not read: the service refuses it in its turn.
    if ((uint32_t)Size > RESOURCEFILE_MAX_UNCOMPRESSED)
    {
        SysPrint(PRINT_CH_ALERT, "ResourceFile: %s is too large (%d bytes)\n", FileName, Size);
        ReadFailed = 1;
        return;
    }
    if (!Data && Size != 0)
    {
        // The compressed block is temporary: it goes to the low end, apart from long-lived data.
        AllocateData((Flags & RESOURCE_FLAG_COMPRESSED) != 0);
        if (!Data)
        {
            SysPrint(PRINT_CH_FILE, "ResourceFile: no memory for %d bytes of %s\n", Size, FileName);
            ReadFailed = 1;
            return;
        }
    }
    if (Size != 0)
    {
        ReadsPending++;
        int handle = AddQueuedFile(Data, FileName, FileOffset, Size, OnReadDone, this);
        if (handle == 0)
        {
            ReadsPending--;
            ReadFailed = 1;
            return;
        }
        SetQueuedFilePriority(handle, RESOURCEFILE_READ_PRIORITY, RESOURCEFILE_READ_PIECE);
    }
}

ResourceFile *LoadResourceFile(const char *name, int category, int flags, ResourceFileCallback callback,
                               void *argument, int file_offset, int size_override)
{
    ResourceFile *r = CreateResourceFile(name, category, flags, file_offset, size_override);
    if (r)
        r->BeginLoad(callback, argument);
    return r;
}

ResourceFile *LoadResourceFileWithOptions(const char *name, int category, bool option, bool keep_data,
                                          ResourceFileCallback callback, void *argument)
{
    int flags = (option ? RESOURCE_FLAG_OPTION : 0) |
                (keep_data ? 0 : RESOURCE_FLAG_LOW_END | RESOURCE_FLAG_DROP_AFTER_LOAD);
    return LoadResourceFile(name, category, flags, callback, argument, 0, 0);
}

// Refuses a bundle: reports why, drops its data and leaves it finished with no
// chunks. The report names the file the data was read from when the record
// shows another name (its allocation name keeps the file name it was created
// with), and the memory file that served it, when one did.
static void Refuse(ResourceFile *r, const char *why)
{
    char from[RESOURCEFILE_ALLOCATION_NAME_LENGTH + 16] = "";
    const size_t allocationLength = strlen(r->AllocationName);
    if (allocationLength != 0 && strncmp(r->FileName, r->AllocationName, allocationLength) != 0)
        snprintf(from, sizeof(from), " (read from %s)", r->AllocationName);
    const char *source = FindMemoryFileSource(r->FileName);
    if (source != nullptr)
        SysPrint(PRINT_CH_ALERT, "ResourceFile: %s refused: %s%s (its data came from %s)\n", r->FileName, why, from,
                 source);
    else
        SysPrint(PRINT_CH_ALERT, "ResourceFile: %s refused: %s%s\n", r->FileName, why, from);
    r->FreeData();
    r->Data = nullptr;
    r->Size = 0;
    r->Refused = 1;
}

// Replaces a compressed block by its decoded data. The header's sizes are
// checked before anything is allocated, and the decoder must produce exactly
// the promised size; otherwise the bundle is refused.
static void DecompressBundle(ResourceFile *r)
{
    uint32_t uncompressed = 0;
    int verdict = CheckResourceBlock(r->Data, r->Size, &uncompressed);
    if (verdict == RESOURCE_BLOCK_PLAIN)
        return;
    if (verdict != RESOURCE_BLOCK_COMPRESSED)
    {
        Refuse(r, GetResourceBlockVerdictText(verdict));
        return;
    }
    void *block = r->Data;
    int block_size = r->Size;
    r->Data = nullptr;
    r->Size = (int)uncompressed;
    verdict = RESOURCE_BLOCK_COMPRESSED;
    if (r->Size != 0)
    {
        r->AllocateData(false);
        verdict = r->Data ? DecodeResourceBlock(block, block_size, r->Data, r->Size) : RESOURCE_BLOCK_BAD_DATA;
    }
    bFree(block);
    if (verdict != RESOURCE_BLOCK_COMPRESSED)
        Refuse(r, GetResourceBlockVerdictText(verdict));
}

void FinishResourceFile(ResourceFile *r)
{
    if (r->Finished || r->ReadsPending > 0)
        return;
    if (r->ReadFailed)
        Refuse(r, "read failed");
    else if (r->Flags & RESOURCE_FLAG_COMPRESSED)
        DecompressBundle(r);

    if (!r->Refused && r->Data && r->Size != 0)
    {
        int verdict = CheckResourceTree(r->Data, r->Size);
        if (verdict != RESOURCE_BLOCK_PLAIN)
            Refuse(r, GetResourceBlockVerdictText(verdict));
        else
        {
            bool loaded = false;
            LoadResourceChunks(&r->Data, &r->Size, r->AllocationFlags, r->AllocationName, &loaded);
            // Nothing of a bundle whose chunks were not all taken stays loaded.
            if (!loaded)
                Refuse(r, "its chunks were not taken");
        }
    }
    if (r->Flags & RESOURCE_FLAG_DROP_AFTER_LOAD)
    {
        r->FreeData();
        r->Size = 0;
    }
    r->Finished = 1;
}

void ResourceFile::UnloadChunks()
{
    if (Data && !Refused && Size != 0)
        ::UnloadChunks((bChunk *)Data, Size, AllocationName);
    FreeData();
}

int ServiceResourceFiles()
{
    if (sAfterLoadFunction)
    {
        void (*function)(void *) = sAfterLoadFunction;
        void *argument = sAfterLoadArgument;
        sAfterLoadFunction = nullptr;
        sAfterLoadArgument = nullptr;
        function(argument);
    }
    ServiceQueuedFiles();
    if (sNumLoading == 0)
        return 0;
    for (ResourceFile *r = sFiles.GetHead(); r != sFiles.EndOfList(); r = r->GetNext())
    {
        // Records created but not yet asked to load wait without holding back the others.
        if (r->Finished || !r->Loading)
            continue;
        FinishResourceFile(r);
        if (!r->Finished)
            return sNumLoading;
        sNumLoading--;
        // The callback may load or unload other bundles: nothing of the walk is used after it.
        if (r->Callback)
            r->Callback(r->CallbackArgument);
        return sNumLoading;
    }
    return 0;
}

bool IsResourceLoadingIdle()
{
    return sNumLoading == 0;
}

void SetAfterLoadCallback(void (*function)(void *), void *argument)
{
    sAfterLoadFunction = function;
    sAfterLoadArgument = argument;
}

// Reads that ClearQueuedFiles dropped never complete: once the queue and the
// file layer are idle, bundles still waiting for a read count it as failed,
// so an unload cannot wait forever.
static void FailLostReads()
{
    if (!IsQueuedFileIdle() || bGetReadsInFlight() > 0)
        return;
    for (ResourceFile *r = sFiles.GetHead(); r != sFiles.EndOfList(); r = r->GetNext())
    {
        if (r->Loading && !r->Finished && r->ReadsPending > 0)
        {
            r->ReadsPending = 0;
            r->ReadFailed = 1;
        }
    }
}

static bool IsSettled(void *record)
{
    FailLostReads();
    ResourceFile *r = (ResourceFile *)record;
    return !r->Loading || r->Finished;
}

bool UnloadResourceFile(ResourceFile *r)
{
    if (!r)
        return false;
    // A read that never completes still writes into the record's buffer: the
    // bundle is abandoned (kept; the category and clear walks pass it over)
    // instead of freed under the read. Another unload of it tries again.
    if (!bWaitForReads(IsSettled, r, READ_WAIT_BUNDLES, r->FileName))
    {
        r->Abandoned = 1;
        return false;
    }
    r->Abandoned = 0;
    sFiles.Remove(r);
    r->UnloadChunks();
    sPool->FreeSlot(r);
    return true;
}

// The oldest bundle of the category (any category for RESOURCE_CATEGORY_ANY), or null.
static ResourceFile *FindOldestOfCategory(int category)
{
    for (ResourceFile *r = sFiles.GetHead(); r != sFiles.EndOfList(); r = r->GetNext())
        if ((category == RESOURCE_CATEGORY_ANY || r->Category == category) && !r->Abandoned)
            return r;
    return nullptr;
}

int UnloadResourceFilesOfCategory(int category)
{
    // Each unload may service the loader and run callbacks that change the
    // list, so the walk starts again from the head after every one.
    int count = 0;
    while (ResourceFile *r = FindOldestOfCategory(category))
    {
        if (UnloadResourceFile(r))
            count++;
    }
    return count;
}

ResourceFile *FindResourceFile(const char *name)
{
    for (ResourceFile *r = sFiles.GetTail(); r != sFiles.EndOfList(); r = r->GetPrev())
        if (strcmp(r->FileName, name) == 0)
            return r;
    return nullptr;
}

const ResourceFile *FindResourceFileHolding(const void *address)
{
    const uint8_t *at = static_cast<const uint8_t *>(address);
    for (ResourceFile *r = sFiles.GetTail(); r != sFiles.EndOfList(); r = r->GetPrev())
    {
        const uint8_t *data = static_cast<const uint8_t *>(r->Data);
        if (data != nullptr && r->Size > 0 && at >= data && at < data + r->Size)
            return r;
    }
    return nullptr;
}

void ClearResourceFiles()
{
    // Newest first, so bundles unload in the reverse of their loading; an
    // abandoned bundle stays, and so do the older ones.
    while (ResourceFile *r = sFiles.GetTail())
    {
        if (r == sFiles.EndOfList() || r->Abandoned)
            break;
        UnloadResourceFile(r);
        if (r->Abandoned)
            break;
    }
}

void FreeResourceFileSlot(ResourceFile *file)
{
    if (file && sPool)
        sPool->FreeSlot(file);
}

bool RegisterMemoryFileCallback(void *image, int size)
{
    return RegisterMemoryFile(image, size, nullptr);
}

int CountResourceFiles(int category)
{
    int count = 0;
    for (ResourceFile *r = sFiles.GetHead(); r != sFiles.EndOfList(); r = r->GetNext())
        if (category == RESOURCE_CATEGORY_ANY || r->Category == category)
            count++;
    return count;
}
