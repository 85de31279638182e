/*
 * Opens solid and texture streaming packs and reads their members on demand through queued file
 * reads. Opening reads the start of the file, locates the header chunk, checks its member table,
 * passes it to the loader's functions and, where a solid list names a bundle, loads that before
 * the open callbacks run. Requests find members by hash, read them in file order and call back
 * once; reference counts decide when a member is freed. Reads end later than the calls that start
 * them, so a pack or member released meanwhile is only marked, and the read's completion finishes
 * the release.
 */
#include "render/packs/StreamingPack.h"

#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/core/PrintChannels.h"
#include "base/files/CompressedBlock.h"
#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "base/files/bChunk.h"
#include "base/files/bFile.h"
#include "render/engine/eEngine.h"
#include "render/packs/PackReports.h"
#include "render/packs/StreamingPackRecords.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

enum
{
    REQUEST_BATCH = 256,
};

// One call to LoadMembers. A slot stays in use until Pending falls to zero, and its number travels
// with each read so that OnMemberRead can find it again.
struct StreamingRequest
{
    uint8_t Pool;
    uint8_t InUse;
    uint16_t Pending;
    eStreamingCallback Callback;
    void *Argument;
    eStreamingPackLoader *Loader;
};

static bool SolidHeaderDone(eStreamingPack *pack);
static bool SolidMemberLoaded(eStreamingPack *pack, uint8_t *data, StreamingEntry *entry);
static void SolidMemberUnloaded(eStreamingPack *pack, uint8_t *data, StreamingEntry *entry);
static void SolidPackUnloaded(eStreamingPack *pack);
static bool TextureHeaderDone(eStreamingPack *pack);
static bool TextureMemberLoaded(eStreamingPack *pack, uint8_t *data, StreamingEntry *entry);
static void TextureMemberUnloaded(eStreamingPack *pack, uint8_t *data, StreamingEntry *entry);
static void TexturePackUnloaded(eStreamingPack *pack);

// The shared code reaches what differs between solids and textures through these tables: the
// header chunk id and four functions for header read, member loaded, member unloaded and pack
// unloaded.
static eStreamingPackLoader sSolidLoader = {STREAMING_PACK_SOLIDS, "solid", BCHUNK_SOLID_LIST, SolidHeaderDone,
                                            SolidMemberLoaded, SolidMemberUnloaded, SolidPackUnloaded, {}, 0, 0, 0};
static eStreamingPackLoader sTextureLoader = {STREAMING_PACK_TEXTURES, "texture", BCHUNK_TEXTURE_DESCRIPTION,
                                              TextureHeaderDone, TextureMemberLoaded, TextureMemberUnloaded,
                                              TexturePackUnloaded, {}, 0, 0, 0};
static StreamingRequest sRequests[STREAMING_MAX_REQUESTS];
static SlotPool *sPackPool;
static int sReadsIssued;

eStreamingPackLoader *eGetSolidStreamingLoader()
{
    return &sSolidLoader;
}

eStreamingPackLoader *eGetTextureStreamingLoader()
{
    return &sTextureLoader;
}

void eInitStreamingPacks()
{
    // The request slots are cleared only together with the first creation of the pool. Later
    // calls, one for each newly opened pack, must not disturb requests that are under way.
    if (sPackPool == nullptr)
    {
        std::memset(sRequests, 0, sizeof(sRequests));
        sPackPool = bNewSlotPool((int)sizeof(eStreamingPack), STREAMING_MAX_PACKS, "eStreamingPackSlotPool", 0);
        // Without automatic growth the number of packs stays bounded, and LoadPack answers false
        // when no slot is left.
        if (sPackPool != nullptr)
            sPackPool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
    }
    eGetHibernationPack();
}

// ---------------------------------------------------------------------------
// Memory

static bool PoolHasRoom(int pool, int bytes)
{
    // Pool 0 is refused here because it is the fallback of AllocateIn anyway. The comparison is
    // strict: a largest block of exactly the wanted size does not count as room.
    return pool > 0 && pool < NUM_MEMORY_POOLS && bGetMemoryPool(pool) != nullptr && bLargestMalloc(pool) > bytes;
}

// A 128-byte aligned buffer in the pool when it has room, else in pool 0.
static void *AllocateIn(int bytes, int pool)
{
    if (PoolHasRoom(pool, bytes))
        return bMalloc(bytes, pool | ALLOC_ALIGN(STREAMING_MEMBER_ALIGNMENT));
    return bMalloc(bytes, ALLOC_ALIGN(STREAMING_MEMBER_ALIGNMENT));
}

static int MemberBufferSize(uint32_t bytes)
{
    // The extra bytes leave space for eStreamingMemberData to round the start up. With an
    // alignment of 128, a member of 1000 bytes takes a buffer of 1128.
    return (int)bytes + STREAMING_MEMBER_ALIGNMENT;
}

uint8_t *eStreamingMemberData(const StreamingEntry *entry)
{
    uintptr_t p = (uintptr_t)bRef32Decode(entry->Data);
    if (p == 0)
        return nullptr;
    // Data keeps the address that bFree needs, and this rounds it up to the address the contents
    // use. With an alignment of 128, a buffer at 0x1010 has its contents at 0x1080, and one
    // already aligned is used from its start.
    return (uint8_t *)((p + STREAMING_MEMBER_ALIGNMENT - 1) & ~(uintptr_t)(STREAMING_MEMBER_ALIGNMENT - 1));
}

// The bytes of a member's data once it is resident.
static uint32_t MemberDataSize(const StreamingEntry *entry)
{
    return (entry->Flags & STREAMING_ENTRY_COMPRESSED) != 0 ? entry->UnpackedSize : entry->StoredSize;
}

// ---------------------------------------------------------------------------
// Packs

static eStreamingPack *FindPackOf(eStreamingPackLoader *loader, const char *name, bool moveToHead)
{
    for (eStreamingPack *p = loader->Packs.GetHead(); p != loader->Packs.EndOfList(); p = p->GetNext())
    {
        // A closing pack is passed over, so its file can be opened again as a new pack while the
        // old one waits for its reads. A null name accepts the first pack that is not closing.
        if (p->Closing || (name != nullptr && std::strcmp(p->FileName, name) != 0))
            continue;
        // Recently used packs gather at the head, which shortens later searches. The reordering
        // means that a caller must not search a loader while it walks the same list.
        if (moveToHead && p != loader->Packs.GetHead())
        {
            p->Remove();
            loader->Packs.AddHead(p);
        }
        return p;
    }
    return nullptr;
}

eStreamingPack *eFindStreamingPack(eStreamingPackLoader *loader, const char *name)
{
    return FindPackOf(loader, name, true);
}

// The entry of a member by hash in the packs of the loader (the pack found moves to the head).
static StreamingEntry *FindEntry(eStreamingPackLoader *loader, uint32_t hash, eStreamingPack **packOut)
{
    for (eStreamingPack *p = loader->Packs.GetHead(); p != loader->Packs.EndOfList(); p = p->GetNext())
    {
        // Until HeaderDone is set a pack's members cannot be found, even if its table is already
        // parsed and only the header bundle is outstanding. The hibernation pack is searched like
        // the others, which is how hibernated solids are still found by hash.
        if (!p->HeaderDone || p->Members == nullptr)
            continue;
        StreamingEntry *entry =
            (StreamingEntry *)eBinarySearchU32(hash, p->Members, p->MemberCount, 0, (int)sizeof(StreamingEntry));
        if (entry == nullptr)
            continue;
        if (p != loader->Packs.GetHead())
        {
            p->Remove();
            loader->Packs.AddHead(p);
        }
        if (packOut != nullptr)
            *packOut = p;
        return entry;
    }
    return nullptr;
}

static void ReportUnusablePack(const eStreamingPack *pack, const char *why)
{
    ePackReportNamed(pack->FileName, "eStreamingPack: \"%s\" opens without members: %s", pack->FileName, why);
}

static void ReportMember(const eStreamingPack *pack, const StreamingEntry *entry, const char *why)
{
    ePackReportNamed(pack->FileName, "eStreamingPack: \"%s\": member 0x%08x %s", pack->FileName,
                     (unsigned)entry->Hash, why);
}

// Frees a resident member: the pack kind lets it go first unless silent.
static void UnloadMember(eStreamingPack *pack, StreamingEntry *entry, bool silent)
{
    // The caller must make sure that no read is in flight for the entry, since its buffer is freed
    // here. An entry without data is left alone, so whole tables can be passed through.
    uint8_t *buffer = (uint8_t *)bRef32Decode(entry->Data);
    if (buffer == nullptr)
        return;
    if (!silent)
    {
        ePackSourceScope source(pack->FileName);
        // The pack kind is told while the contents still exist; the buffer may be freed only after
        // it has let go of them.
        pack->Loader->MemberUnloaded(pack, eStreamingMemberData(entry), entry);
    }
    bFree(buffer);
    entry->Data = 0;
    // The totals use the stored size for compressed members too, matching what RequestEntry added
    // when the read was queued.
    pack->ResidentCount--;
    pack->ResidentBytes -= (int32_t)entry->StoredSize;
    if (!silent)
    {
        pack->Loader->ResidentCount--;
        pack->Loader->ResidentBytes -= (int32_t)entry->StoredSize;
    }
}

static void ClosePackNow(eStreamingPack *pack)
{
    // Needs ReadsInFlight to be zero, because a late completion would write to freed memory.
    // Members go first, while the header record their unload functions are given still exists, and
    // the pack must not be touched after this returns.
    eStreamingPackLoader *loader = pack->Loader;
    for (int e = 0; e < pack->MemberCount; e++)
    {
        pack->Members[e].RefCount = 0;
        UnloadMember(pack, &pack->Members[e], false);
    }
    if (pack->HeaderRecord != nullptr)
    {
        ePackSourceScope source(pack->FileName);
        loader->PackUnloaded(pack);
    }
    pack->HeaderRecord = nullptr;
    pack->Remove();
    loader->PackCount--;
    if (pack->HeaderResource != nullptr)
        UnloadResourceFile(pack->HeaderResource);
    // The member table lies inside this buffer, so it can be freed only after the loop over the
    // members.
    if (pack->HeaderBuffer != nullptr)
        bFree(pack->HeaderBuffer);
    if (pack->FirstRead != nullptr)
        bFree(pack->FirstRead);
    sPackPool->FreeSlot(pack);
}

static void FinishOpen(eStreamingPack *pack)
{
    pack->HeaderDone = true;
    const int n = pack->OpenCallbackCount;
    pack->OpenCallbackCount = 0;
    // The callbacks are copied to the stack because the pack may be freed before they run, and
    // because a callback may itself release the pack. They run for a pack that opened without
    // members as well.
    eStreamingCallback callbacks[STREAMING_OPEN_CALLBACKS];
    void *arguments[STREAMING_OPEN_CALLBACKS];
    std::memcpy(callbacks, pack->OpenCallbacks, sizeof(callbacks));
    std::memcpy(arguments, pack->OpenArguments, sizeof(arguments));
    // A pack released while its header was being read closes now instead of holding its slot.
    if (pack->Closing && pack->ReadsInFlight == 0)
        ClosePackNow(pack);
    for (int i = 0; i < n; i++)
    {
        if (callbacks[i] != nullptr)
            callbacks[i](arguments[i]);
    }
}

// The child of a container chunk with the id, null when none; children that run past the
// container end the walk.
static const bChunk *FindChild(const bChunk *container, uint32_t id)
{
    const uint8_t *p = container->GetData();
    const uint8_t *end = p + container->GetSize();
    while (end - p >= (ptrdiff_t)BCHUNK_HEADER_SIZE)
    {
        const bChunk *c = (const bChunk *)p;
        // The subtraction cannot wrap, since the loop has already established that a chunk header
        // fits. The size is checked before the id, so a child returned from here lies wholly
        // inside the container.
        if (c->GetSize() > (uint64_t)(end - p) - BCHUNK_HEADER_SIZE)
            return nullptr;
        if (c->GetID() == id)
            return c;
        p = (const uint8_t *)c->GetNext();
    }
    return nullptr;
}

// Checks the header chunk and finds the member table: the streaming table
// (0x33310003) of a texture pack description (0xB3310000), one entry per
// index entry, or the streaming table (0x134004) of a solid list
// (0x80134001), as many entries as the list header's solid count. A header
// that does not hold together, or an entry that lies outside the file, leaves
// the pack without members and the result false.
static bool ParseHeader(eStreamingPack *pack)
{
    pack->Members = nullptr;
    pack->MemberCount = 0;
    if (pack->HeaderSize < (int)BCHUNK_HEADER_SIZE)
        return false;
    const bChunk *header = (const bChunk *)pack->HeaderBuffer;
    // The size is compared in 64 bits before anything inside the chunk is visited. The tree check
    // comes next, so the child searches below run on a tree that has passed it.
    if ((int64_t)header->GetSize() + BCHUNK_HEADER_SIZE > pack->HeaderSize ||
        bCheckChunkTree(header, (int)header->GetSize() + BCHUNK_HEADER_SIZE) != BCHUNK_TREE_OK ||
        header->GetID() != pack->Loader->HeaderChunk)
        return false;
    const bChunk *table = nullptr;
    int64_t count = 0;
    if (pack->Loader->Kind == STREAMING_PACK_TEXTURES)
    {
        const bChunk *index = FindChild(header, TEXTURE_PACK_INDEX_CHUNK);
        table = FindChild(header, TEXTURE_PACK_STREAMING_TABLE_CHUNK);
        if (index == nullptr || table == nullptr)
            return false;
        // An index entry takes 8 bytes, so an index of 80 bytes means 10 members and a streaming
        // table of at least 240 bytes at 24 bytes an entry.
        count = index->GetSize() / 8;
    }
    else
    {
        const bChunk *listHeader = FindChild(header, SOLID_LIST_HEADER_CHUNK);
        const bChunk *index = FindChild(header, SOLID_LIST_INDEX_CHUNK);
        table = FindChild(header, SOLID_LIST_STREAMING_TABLE_CHUNK);
        if (listHeader == nullptr || index == nullptr || table == nullptr || listHeader->GetSize() < 16)
            return false;
        uint32_t solids;
        // Byte 12 of the list header is the solid count. It comes from the file, so it must be
        // covered by the index here and by the streaming table below.
        std::memcpy(&solids, listHeader->GetData() + 12, 4);
        if ((uint64_t)solids * 8 > index->GetSize())
            return false;
        count = solids;
    }
    // The limit of 0xFFFF exists because a read's completion carries the member's index in 16
    // bits, next to the request slot.
    if (count * (int64_t)sizeof(StreamingEntry) > (int64_t)table->GetSize() || count > 0xFFFF)
        return false;
    StreamingEntry *entries = (StreamingEntry *)const_cast<uint8_t *>(table->GetData());
    if (((uintptr_t)entries & 3) != 0)
        return false;
    for (int64_t e = 0; e < count; e++)
    {
        const StreamingEntry &entry = entries[e];
        // Offset and size are added in 64 bits, so a sum beyond 32 bits cannot wrap around and
        // pass as lying inside the file. A compressed entry must also state its unpacked size,
        // from which its final buffer is sized.
        if ((uint64_t)entry.FileOffset + entry.StoredSize > (uint64_t)pack->FileSize || entry.StoredSize == 0 ||
            entry.UnpackedSize > STREAMING_MAX_UNPACKED_SIZE ||
            ((entry.Flags & STREAMING_ENTRY_COMPRESSED) != 0 && entry.UnpackedSize == 0))
            return false;
    }
    // The table is changed only after every entry has passed. Reference count, data and all flags
    // but the compressed one are run-time state, so whatever the file holds there is cleared.
    for (int64_t e = 0; e < count; e++)
    {
        entries[e].Flags &= STREAMING_ENTRY_COMPRESSED;
        entries[e].RefCount = 0;
        entries[e].Data = 0;
    }
    pack->Members = entries;
    pack->MemberCount = (int32_t)count;
    return true;
}

static void OnHeaderResourceLoaded(void *argument)
{
    FinishOpen((eStreamingPack *)argument);
}

// The allocation name of a pack's header bundle: the file name and the bundle's
// tag. A file name too long for both keeps its end, which tells packs apart, and
// the tag stays whole.
static void HeaderBundleAllocationName(const char *fileName, char (&name)[RESOURCEFILE_ALLOCATION_NAME_LENGTH])
{
    static const char kTag[] = ": StrmHdrRes";
    // The size of kTag includes its terminator, which leaves the byte for the end of the result.
    // If the array held 64 bytes, 51 would remain for the file name, and a name of 60 characters
    // would lose its first 9.
    const size_t room = sizeof(name) - sizeof(kTag);
    const size_t length = std::strlen(fileName);
    const char *kept = length > room ? fileName + (length - room) : fileName;
    std::snprintf(name, sizeof(name), "%.*s%s", (int)room, kept, kTag);
}

// The header is in memory: the pack kind reads it, then the header's bundle
// (when the solid list names one) loads before the pack counts as open.
static void HeaderArrived(eStreamingPack *pack)
{
    if (!ParseHeader(pack))
    {
        ReportUnusablePack(pack, "its header is damaged");
        FinishOpen(pack);
        return;
    }
    bool read;
    {
        ePackSourceScope source(pack->FileName);
        read = pack->Loader->HeaderDone(pack);
    }
    if (!read)
    {
        // Dropping the table makes the refused pack look the same to later searches as one with a
        // damaged header: open, but without members.
        pack->Members = nullptr;
        pack->MemberCount = 0;
        ReportUnusablePack(pack, "its header was refused");
        FinishOpen(pack);
        return;
    }
    const eSolidPack *list = pack->Loader->Kind == STREAMING_PACK_SOLIDS ? (const eSolidPack *)pack->HeaderRecord : nullptr;
    // A bundle that does not fit the file is reported and skipped. The pack still opens, with its
    // members available.
    if (list != nullptr && list->ResourceSize != 0 &&
        (uint64_t)list->ResourceOffset + list->ResourceSize > (uint64_t)pack->FileSize)
        ePackReportNamed(pack->FileName, "eStreamingPack: \"%s\": its header bundle lies past the end of the file",
                         pack->FileName);
    else if (list != nullptr && list->ResourceSize != 0)
    {
        ResourceFile *file = CreateResourceFile(pack->FileName, RESOURCE_CATEGORY_CAR, 0, (int)list->ResourceOffset,
                                                (int)list->ResourceSize);
        if (file != nullptr)
        {
            char name[RESOURCEFILE_ALLOCATION_NAME_LENGTH];
            HeaderBundleAllocationName(pack->FileName, name);
            const int flags = PoolHasRoom(pack->Pool, (int)list->ResourceSize) ? pack->Pool : 0;
            file->SetAllocationInfo(flags | ALLOC_LOW_END | ALLOC_ALIGN(STREAMING_MEMBER_ALIGNMENT), name);
            pack->HeaderResource = file;
            // HeaderDone stays false until the bundle is in, so the pack counts as busy although
            // ReadsInFlight is zero. Returning at once matters, because FinishOpen belongs to the
            // completion on this path.
            file->BeginLoad(OnHeaderResourceLoaded, pack);
            return;
        }
        ePackReportNamed(pack->FileName, "eStreamingPack: \"%s\": its header bundle could not be made",
                         pack->FileName);
    }
    FinishOpen(pack);
}

static void OnHeaderRegionRead(void *argument, int failed)
{
    eStreamingPack *pack = (eStreamingPack *)argument;
    // Lowered before anything else, since FinishOpen closes a released pack only when no read is
    // counted any more.
    pack->ReadsInFlight--;
    if (failed)
    {
        ReportUnusablePack(pack, "the file could not be read");
        FinishOpen(pack);
        return;
    }
    HeaderArrived(pack);
}

// The first read is in: the header chunk is the one that follows the first child of the file's
// first chunk, and its region is its chunk header and payload plus 8 bytes (cut at the file's
// end). It is copied from the first read when that holds it, else read on its own.
static void OnHeaderRead(void *argument, int failed)
{
    eStreamingPack *pack = (eStreamingPack *)argument;
    pack->ReadsInFlight--;
    uint8_t *first = pack->FirstRead;
    const int firstSize = pack->FirstReadSize;
    // The buffer now belongs to this function, which frees it on every path. Clearing the field
    // keeps ClosePackNow from freeing it a second time.
    pack->FirstRead = nullptr;
    int64_t at = -1;
    int64_t region = 0;
    if (!failed && firstSize >= 2 * (int)BCHUNK_HEADER_SIZE)
    {
        const bChunk *firstChild = (const bChunk *)(first + BCHUNK_HEADER_SIZE);
        // Skips the header of the first chunk and the header and payload of its first child. A
        // first child of 48 bytes puts the header chunk at 64; with a payload of 1000 bytes the
        // region is 1016 bytes and ends at 1080. In a file of 1072 bytes it is cut to 1008, which
        // still holds the whole chunk.
        at = 2 * (int64_t)BCHUNK_HEADER_SIZE + firstChild->GetSize();
        if (at + (int64_t)BCHUNK_HEADER_SIZE <= firstSize)
        {
            const int64_t payload = ((const bChunk *)(first + at))->GetSize();
            region = payload + 16;
            // A payload that runs past the end of the file makes the header unusable, whereas
            // missing only the 8 extra bytes is accepted.
            if (at + (int64_t)BCHUNK_HEADER_SIZE + payload > pack->FileSize)
                region = 0;
            else if (at + region > pack->FileSize)
                region = pack->FileSize - at;
        }
    }
    if (region <= 0 || region > 0x7FFFFFFF)
    {
        bFree(first);
        ReportUnusablePack(pack, failed ? "the file could not be read" : "its header is damaged");
        FinishOpen(pack);
        return;
    }
    pack->HeaderSize = (int)region;
    pack->HeaderBuffer = (uint8_t *)AllocateIn((int)region, pack->Pool);
    if (pack->HeaderBuffer == nullptr)
    {
        pack->HeaderSize = 0;
        bFree(first);
        ReportUnusablePack(pack, "no memory for its header");
        FinishOpen(pack);
        return;
    }
    if (at + region <= firstSize)
    {
        std::memcpy(pack->HeaderBuffer, first + at, (size_t)region);
        bFree(first);
        HeaderArrived(pack);
        return;
    }
    bFree(first);
    sReadsIssued++;
    // Counted before the read is queued, because OnHeaderRegionRead takes the count down again.
    // When the queue refuses, the count is undone here and the pack opens without members.
    pack->ReadsInFlight++;
    if (AddQueuedFile(pack->HeaderBuffer, pack->FileName, (int)at, (int)region, OnHeaderRegionRead, pack) == 0)
    {
        pack->ReadsInFlight--;
        ReportUnusablePack(pack, "no read request is free");
        FinishOpen(pack);
    }
}

static bool LoadPack(eStreamingPackLoader *loader, const char *name, eStreamingCallback callback, void *argument,
                     int pool)
{
    eStreamingPack *pack = name != nullptr ? FindPackOf(loader, name, true) : nullptr;
    if (pack != nullptr)
    {
        // A caller waiting for a header that has no room left for its callback is refused rather
        // than left waiting for a call that would never come.
        if (!pack->HeaderDone && callback != nullptr && pack->OpenCallbackCount >= STREAMING_OPEN_CALLBACKS)
            return false;
        // Each successful load adds a reference and needs its own unload. The callback runs at
        // once, before this returns, when the pack is already open.
        pack->RefCount++;
        if (pack->HeaderDone)
        {
            if (callback != nullptr)
                callback(argument);
        }
        else if (callback != nullptr)
        {
            pack->OpenCallbacks[pack->OpenCallbackCount] = callback;
            pack->OpenArguments[pack->OpenCallbackCount++] = argument;
        }
        return true;
    }
    // The name is copied into a fixed array, so one that would not leave room for the terminator
    // is refused.
    if (name == nullptr || std::strlen(name) >= sizeof(pack->FileName))
        return false;
    const int fileSize = bFileSizeByName(name);
    if (fileSize <= 64)
        return false;
    eInitStreamingPacks();
    void *slot = sPackPool != nullptr ? sPackPool->MallocSlot() : nullptr;
    if (slot == nullptr)
        return false;
    pack = new (slot) eStreamingPack{};
    std::strcpy(pack->FileName, name);
    pack->Pool = (int16_t)pool;
    pack->RefCount = 1;
    pack->FileSize = fileSize;
    pack->Loader = loader;
    // The first place is filled even when the callback is null, which is why FinishOpen tests each
    // callback before calling it.
    pack->OpenCallbacks[0] = callback;
    pack->OpenArguments[0] = argument;
    pack->OpenCallbackCount = 1;
    pack->FirstReadSize = fileSize < STREAMING_PACK_FIRST_READ ? fileSize : STREAMING_PACK_FIRST_READ;
    pack->FirstRead = (uint8_t *)bMalloc(pack->FirstReadSize, ALLOC_LOW_END | ALLOC_ALIGN(STREAMING_MEMBER_ALIGNMENT));
    if (pack->FirstRead == nullptr)
    {
        sPackPool->FreeSlot(pack);
        return false;
    }
    loader->Packs.AddTail(pack);
    loader->PackCount++;
    sReadsIssued++;
    pack->ReadsInFlight++;
    // If the read cannot be queued, everything taken so far is given back and the callback is not
    // called. A result of true means that the callback will run, even when the header turns out to
    // be unusable.
    if (AddQueuedFile(pack->FirstRead, name, 0, pack->FirstReadSize, OnHeaderRead, pack) == 0)
    {
        bFree(pack->FirstRead);
        pack->Remove();
        loader->PackCount--;
        sPackPool->FreeSlot(pack);
        return false;
    }
    return true;
}

static bool UnloadPack(eStreamingPackLoader *loader, const char *name)
{
    eStreamingPack *pack = name != nullptr ? FindPackOf(loader, name, true) : nullptr;
    if (pack == nullptr)
        return false;
    if (--pack->RefCount > 0)
        return true;
    // Both conditions are needed: member reads may be out on an open pack, and a header bundle may
    // be loading while no read is counted. The last completion then closes the pack.
    if (pack->ReadsInFlight > 0 || !pack->HeaderDone)
    {
        for (int e = 0; e < pack->MemberCount; e++)
        {
            StreamingEntry *entry = &pack->Members[e];
            entry->RefCount = 0;
            // A buffer that a read is still filling cannot be freed, so the entry is marked and
            // OnMemberRead drops it. The others can go now.
            if ((entry->Flags & STREAMING_ENTRY_IN_FLIGHT) != 0)
                entry->Flags |= STREAMING_ENTRY_RELEASE_WHEN_READ;
            else
                UnloadMember(pack, entry, false);
        }
        pack->Closing = true;
        return true;
    }
    ClosePackNow(pack);
    return true;
}

// ---------------------------------------------------------------------------
// Members

// Unpacks a compressed member's read buffer into a buffer of its unpacked
// size (pool rule as for the read); false when the block does not unpack to
// exactly that size.
static bool Unpack(StreamingEntry *entry, int pool)
{
    // Both addresses are taken before the entry is switched to its new buffer, because
    // eStreamingMemberData works from the entry.
    uint8_t *read = (uint8_t *)bRef32Decode(entry->Data);
    uint8_t *source = eStreamingMemberData(entry);
    // The block must say it unpacks to the entry's size before memory is taken for it.
    CompressedBlockHeader header;
    if (!IsCompressedHeader(source, (int)entry->StoredSize) ||
        !ReadCompressedBlockHeader(source, (int)entry->StoredSize, &header) ||
        header.UncompressedSize != entry->UnpackedSize)
        return false;
    uint8_t *buffer = (uint8_t *)AllocateIn(MemberBufferSize(entry->UnpackedSize), pool);
    if (buffer == nullptr)
        return false;
    // From here the entry owns the unpacked buffer and the read buffer is freed below. If
    // unpacking then fails, DropMember frees the new buffer; on the earlier failures it frees the
    // read buffer, which the entry still holds.
    entry->Data = bRef32Encode(buffer);
    const int unpacked = Decompress(source, (int)entry->StoredSize, eStreamingMemberData(entry),
                                    (int)entry->UnpackedSize);
    bFree(read);
    return unpacked == (int)entry->UnpackedSize;
}

// Empties an entry whose member did not arrive whole: the next request reads it again.
static void DropMember(eStreamingPack *pack, StreamingEntry *entry)
{
    uint8_t *buffer = (uint8_t *)bRef32Decode(entry->Data);
    if (buffer != nullptr)
        bFree(buffer);
    entry->Data = 0;
    entry->RefCount = 0;
    entry->Flags &= ~STREAMING_ENTRY_RELEASE_WHEN_READ;
    // The loader's totals are left alone, since they count a member only once its read has
    // succeeded. OnMemberRead takes them back itself when a member is refused.
    pack->ResidentCount--;
    pack->ResidentBytes -= (int32_t)entry->StoredSize;
}

static void OnMemberRead(void *argument, int failed, int second)
{
    eStreamingPack *pack = (eStreamingPack *)argument;
    // The low 16 bits of the argument are the member's index and the rest is the request slot, so
    // 0x20005 means member 5 for request 2.
    StreamingEntry *entry = &pack->Members[second & 0xFFFF];
    StreamingRequest &request = sRequests[second >> 16];
    eStreamingPackLoader *loader = pack->Loader;
    entry->Flags &= ~STREAMING_ENTRY_IN_FLIGHT;
    if ((entry->Flags & STREAMING_ENTRY_RELEASE_WHEN_READ) != 0)
        DropMember(pack, entry); // released during its read: it goes without callbacks
    else if (failed)
    {
        ReportMember(pack, entry, "could not be read; it is read again when asked for");
        DropMember(pack, entry);
    }
    else if ((entry->Flags & STREAMING_ENTRY_COMPRESSED) != 0 && !Unpack(entry, request.Pool))
    {
        ReportMember(pack, entry, "does not unpack; it is read again when asked for");
        DropMember(pack, entry);
    }
    else
    {
        // The loader counts the member before the pack kind attaches it, and the count is undone
        // if the pack kind refuses it.
        loader->ResidentCount++;
        loader->ResidentBytes += (int32_t)entry->StoredSize;
        bool attached;
        {
            ePackSourceScope source(pack->FileName);
            attached = loader->MemberLoaded(pack, eStreamingMemberData(entry), entry);
        }
        if (!attached)
        {
            ReportMember(pack, entry, "is not a usable member; it is dropped");
            loader->ResidentCount--;
            loader->ResidentBytes -= (int32_t)entry->StoredSize;
            DropMember(pack, entry);
        }
    }
    // The read stays counted until the member has been attached or dropped, so the pack outlives
    // that work. After a close here neither pack nor entry may be used, and only the request is.
    pack->ReadsInFlight--;
    if (pack->Closing && pack->ReadsInFlight == 0 && pack->HeaderDone)
        ClosePackNow(pack);
    if (--request.Pending == 0)
    {
        // The slot is freed before the callback runs, so the callback can start another request
        // even when all the other slots are taken.
        request.InUse = 0;
        if (request.Callback != nullptr)
            request.Callback(request.Argument);
    }
}

struct FoundMember
{
    eStreamingPack *Pack;
    StreamingEntry *Entry;
    int Group; // the order of its pack's first appearance in the request
};

static void RequestEntry(const FoundMember &found, int slot)
{
    eStreamingPack *pack = found.Pack;
    StreamingEntry *entry = found.Entry;
    StreamingRequest &request = sRequests[slot];
    // A member that already has users gains a reference and is not read again. A hash that occurs
    // twice in one request therefore holds two references and needs two unloads.
    if (entry->RefCount != 0)
    {
        entry->RefCount++;
        return;
    }
    if ((entry->Flags & STREAMING_ENTRY_IN_FLIGHT) != 0)
    {
        // Released during its read: the read's end keeps it after all.
        entry->Flags &= ~STREAMING_ENTRY_RELEASE_WHEN_READ;
        entry->RefCount = 1;
        return;
    }
    const bool compressed = (entry->Flags & STREAMING_ENTRY_COMPRESSED) != 0;
    const int bytes = MemberBufferSize(entry->StoredSize);
    // The read buffer of a compressed member is short-lived, as Unpack replaces it, so only
    // uncompressed members are read straight into the requested pool.
    uint8_t *buffer = compressed ? (uint8_t *)bMalloc(bytes, ALLOC_LOW_END | ALLOC_ALIGN(STREAMING_MEMBER_ALIGNMENT))
                                 : (uint8_t *)AllocateIn(bytes, request.Pool);
    // The reference count is still zero here, so a later request tries the member again.
    if (buffer == nullptr)
    {
        ReportMember(pack, entry, "has no memory; it is not read");
        return;
    }
    // Data is set while the read is still running. Code that wants a usable member must therefore
    // test the in-flight flag as well as Data.
    entry->Data = bRef32Encode(buffer);
    entry->RefCount = 1;
    entry->Flags |= STREAMING_ENTRY_IN_FLIGHT;
    pack->ReadsInFlight++;
    pack->ResidentCount++;
    pack->ResidentBytes += (int32_t)entry->StoredSize;
    request.Pending++;
    sReadsIssued++;
    // Member 5 for request 2 is sent as 5 | 2 << 16, which is 0x20005. The limit on the member
    // count in ParseHeader keeps the index from spilling into the slot bits.
    const int index = (int)(entry - pack->Members);
    if (AddQueuedFileWithArgument(eStreamingMemberData(entry), pack->FileName, (int)entry->FileOffset,
                                  (int)entry->StoredSize, OnMemberRead, pack, index | slot << 16) == 0)
    {
        // No read record left: the member stays absent and the request does not wait for it.
        entry->Flags &= ~STREAMING_ENTRY_IN_FLIGHT;
        pack->ReadsInFlight--;
        request.Pending--;
        DropMember(pack, entry);
    }
}

static bool LoadMembers(eStreamingPackLoader *loader, const uint32_t *hashes, int count, eStreamingCallback callback,
                        void *argument, int pool)
{
    int slot = -1;
    for (int i = 0; i < STREAMING_MAX_REQUESTS && slot < 0; i++)
    {
        if (sRequests[i].InUse == 0)
            slot = i;
    }
    // With no slot free nothing has been requested, and the callback will not come.
    if (slot < 0)
        return false;
    StreamingRequest &request = sRequests[slot];
    request.InUse = 1;
    request.Pending = 1; // held until every read is queued
    request.Pool = (uint8_t)pool;
    request.Callback = callback;
    request.Argument = argument;
    request.Loader = loader;
    FoundMember found[REQUEST_BATCH];
    eStreamingPack *groups[REQUEST_BATCH];
    for (int start = 0; start < count; start += REQUEST_BATCH)
    {
        // Hashes are handled in batches that fit the arrays on the stack: 600 of them run as 0 to
        // 255, 256 to 511 and 512 to 599. The sorting below holds within a batch only.
        const int end = count - start > REQUEST_BATCH ? start + REQUEST_BATCH : count;
        int n = 0, groupCount = 0;
        for (int i = start; i < end; i++)
        {
            eStreamingPack *pack = nullptr;
            StreamingEntry *entry = FindEntry(loader, hashes[i], &pack);
            // A hash that no open pack holds is skipped without a report, and the request
            // completes without it.
            if (entry == nullptr)
                continue;
            int group = 0;
            while (group < groupCount && groups[group] != pack)
                group++;
            if (group == groupCount)
                groups[groupCount++] = pack;
            found[n++] = FoundMember{pack, entry, group};
        }
        // By pack, then by file offset: the reads run along each file.
        for (int i = 1; i < n; i++)
        {
            // Insertion sort by group, then offset. Members found as A at 900, B at 100 and A at
            // 300 are requested as A at 300, A at 900 and B at 100.
            const FoundMember f = found[i];
            int j = i;
            while (j > 0 && (found[j - 1].Group > f.Group ||
                             (found[j - 1].Group == f.Group && found[j - 1].Entry->FileOffset > f.Entry->FileOffset)))
            {
                found[j] = found[j - 1];
                j--;
            }
            found[j] = f;
        }
        for (int i = 0; i < n; i++)
            RequestEntry(found[i], slot);
    }
    // Gives up the hold taken at the start. If no read is outstanding, because everything was
    // resident or nothing was found, the callback runs here before the function returns.
    if (--request.Pending == 0)
    {
        request.InUse = 0;
        if (callback != nullptr)
            callback(argument);
    }
    return true;
}

static int UnloadMembers(eStreamingPackLoader *loader, const uint32_t *hashes, int count)
{
    for (int i = 0; i < count; i++)
    {
        if (hashes[i] == 0)
            continue;
        eStreamingPack *pack = nullptr;
        StreamingEntry *entry = FindEntry(loader, hashes[i], &pack);
        // An entry without references is skipped, so surplus unloads cannot take the count below
        // zero.
        if (entry == nullptr || entry->RefCount == 0)
            continue;
        if (--entry->RefCount != 0)
            continue;
        // The last reference may go while the read is running. The mark then leaves the buffer to
        // the read's completion, and a new request before that can still withdraw it.
        if ((entry->Flags & STREAMING_ENTRY_IN_FLIGHT) != 0)
            entry->Flags |= STREAMING_ENTRY_RELEASE_WHEN_READ;
        else
            UnloadMember(pack, entry, false);
    }
    return count;
}

// Three passes: each member that would be read takes its buffer where the
// pool has room, compressed members then trade it for their unpacked buffer,
// and everything taken is given back; what found no room is the shortfall.
static int Shortfall(eStreamingPackLoader *loader, const uint32_t *hashes, int count, int pool)
{
    // A request that falls back to pool 0 has no pool of its own to run short of, so the answer is
    // 0.
    if (pool <= 0 || pool >= NUM_MEMORY_POOLS || bGetMemoryPool(pool) == nullptr)
        return 0;
    enum
    {
        MAX_TRIAL = 256
    };
    void *taken[MAX_TRIAL];
    StreamingEntry *entries[MAX_TRIAL];
    int numTaken = 0;
    int shortfall = 0;
    for (int i = 0; i < count; i++)
    {
        StreamingEntry *entry = FindEntry(loader, hashes[i], nullptr);
        if (entry == nullptr || entry->RefCount != 0 || (entry->Flags & STREAMING_ENTRY_IN_FLIGHT) != 0)
            continue;
        // A member is read once however often its hash is listed, so repeats must not be counted
        // again.
        bool duplicate = false;
        for (int j = 0; j < i && !duplicate; j++)
            duplicate = hashes[j] == hashes[i];
        if (duplicate)
            continue;
        const int bytes = MemberBufferSize(entry->StoredSize);
        // Real allocations are made so that fragmentation and the effect of earlier members show
        // in the result. Members beyond the 256 that can be tried count as shortfall in full.
        void *buffer = numTaken < MAX_TRIAL && PoolHasRoom(pool, bytes) ? bMalloc(bytes, pool | ALLOC_ALIGN(128)) : nullptr;
        if (buffer == nullptr)
            shortfall += bytes;
        else
        {
            entries[numTaken] = entry;
            taken[numTaken++] = buffer;
        }
    }
    for (int i = 0; i < numTaken; i++)
    {
        if ((entries[i]->Flags & STREAMING_ENTRY_COMPRESSED) == 0)
            continue;
        // The read buffer goes back before the unpacked one is tried. With an alignment of 128, a
        // member of 1000 stored and 4000 unpacked bytes trades 1128 bytes for 4128, and adds 4128
        // to the shortfall if that does not fit.
        bFree(taken[i]);
        const int bytes = MemberBufferSize(entries[i]->UnpackedSize);
        taken[i] = PoolHasRoom(pool, bytes) ? bMalloc(bytes, pool | ALLOC_ALIGN(128)) : nullptr;
        if (taken[i] == nullptr)
            shortfall += bytes;
    }
    for (int i = 0; i < numTaken; i++)
    {
        if (taken[i] != nullptr)
            bFree(taken[i]);
    }
    return shortfall;
}

static bool IsBusy(eStreamingPackLoader *loader, const char *name)
{
    for (eStreamingPack *p = loader->Packs.GetHead(); p != loader->Packs.EndOfList(); p = p->GetNext())
    {
        // Closing packs are included, unlike in the search by name, so a released pack counts as
        // busy until its last read has ended. A null name asks about every pack of the loader.
        if ((name == nullptr || std::strcmp(p->FileName, name) == 0) && (!p->HeaderDone || p->ReadsInFlight > 0))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The pack kinds

static bool SolidHeaderDone(eStreamingPack *pack)
{
    // The list returned here becomes the header record, which the other solid functions receive. A
    // null list makes HeaderArrived open the pack without members.
    eSolidPack *list = eStreamedSolidPackOpened((bChunk *)pack->HeaderBuffer);
    if (list == nullptr)
        return false;
    pack->HeaderRecord = list;
    return true;
}

static bool SolidMemberLoaded(eStreamingPack *pack, uint8_t *data, StreamingEntry *entry)
{
    return eStreamedSolidLoaded((eSolidPack *)pack->HeaderRecord, data, MemberDataSize(entry));
}

static void SolidMemberUnloaded(eStreamingPack *pack, uint8_t *data, StreamingEntry *)
{
    eStreamedSolidUnloaded((eSolidPack *)pack->HeaderRecord, data);
}

static void SolidPackUnloaded(eStreamingPack *pack)
{
    eStreamedSolidPackClosed((eSolidPack *)pack->HeaderRecord);
}

static bool TextureHeaderDone(eStreamingPack *pack)
{
    TexturePack *texturePack = eStreamedTexturePackOpened((bChunk *)pack->HeaderBuffer);
    if (texturePack == nullptr)
        return false;
    pack->HeaderRecord = texturePack;
    return true;
}

static bool TextureMemberLoaded(eStreamingPack *pack, uint8_t *data, StreamingEntry *entry)
{
    // The buffer of an uncompressed member holds only its stored bytes, so an entry that claims
    // more unpacked data than that is refused before it is used.
    if ((entry->Flags & STREAMING_ENTRY_COMPRESSED) == 0 && entry->UnpackedSize > entry->StoredSize)
        return false;
    return eStreamedTextureLoaded((TexturePack *)pack->HeaderRecord, data, entry);
}

static void TextureMemberUnloaded(eStreamingPack *pack, uint8_t *data, StreamingEntry *entry)
{
    eStreamedTextureUnloaded((TexturePack *)pack->HeaderRecord, data, entry);
}

static void TexturePackUnloaded(eStreamingPack *pack)
{
    eStreamedTexturePackClosed((TexturePack *)pack->HeaderRecord);
}

// ---------------------------------------------------------------------------
// The global wrappers

bool eLoadStreamingTexturePack(const char *name, eStreamingCallback callback, void *argument, int pool)
{
    return LoadPack(&sTextureLoader, name, callback, argument, pool);
}

bool eUnloadStreamingTexturePack(const char *name)
{
    return UnloadPack(&sTextureLoader, name);
}

bool eLoadStreamingSolidPack(const char *name, eStreamingCallback callback, void *argument, int pool)
{
    return LoadPack(&sSolidLoader, name, callback, argument, pool);
}

bool eUnloadStreamingSolidPack(const char *name)
{
    return UnloadPack(&sSolidLoader, name);
}

bool eIsStreamingTexturePackOpen(const char *name)
{
    // Queries pass false so that merely asking does not change the search order of the packs.
    eStreamingPack *p = name != nullptr ? FindPackOf(&sTextureLoader, name, false) : nullptr;
    // This is also true of a pack whose header failed. It says that opening has ended, not that
    // there are members to load.
    return p != nullptr && p->HeaderDone;
}

bool eIsStreamingSolidPackOpen(const char *name)
{
    eStreamingPack *p = name != nullptr ? FindPackOf(&sSolidLoader, name, false) : nullptr;
    return p != nullptr && p->HeaderDone;
}

bool eIsStreamingTexturePackBusy(const char *name)
{
    return IsBusy(&sTextureLoader, name);
}

bool eIsStreamingSolidPackBusy(const char *name)
{
    return IsBusy(&sSolidLoader, name);
}

bool eLoadStreamingTextures(const uint32_t *hashes, int count, eStreamingCallback callback, void *argument, int pool)
{
    return LoadMembers(&sTextureLoader, hashes, count, callback, argument, pool);
}

bool eLoadStreamingSolids(const uint32_t *hashes, int count, eStreamingCallback callback, void *argument, int pool)
{
    return LoadMembers(&sSolidLoader, hashes, count, callback, argument, pool);
}

int eUnloadStreamingTextures(const uint32_t *hashes, int count)
{
    return UnloadMembers(&sTextureLoader, hashes, count);
}

int eUnloadStreamingSolids(const uint32_t *hashes, int count)
{
    return UnloadMembers(&sSolidLoader, hashes, count);
}

void eUnloadStreamingTexture(uint32_t hash)
{
    UnloadMembers(&sTextureLoader, &hash, 1);
}

void eUnloadAllStreamingTextures(const char *name)
{
    eStreamingPack *pack = name != nullptr ? FindPackOf(&sTextureLoader, name, true) : nullptr;
    if (pack == nullptr || pack->Members == nullptr)
        return;
    for (int e = 0; e < pack->MemberCount; e++)
    {
        StreamingEntry *entry = &pack->Members[e];
        if (entry->RefCount == 0)
            continue;
        // Drops all references at once, whatever their number, while the pack itself stays open.
        // Holders of these textures must not unload them again afterwards.
        entry->RefCount = 0;
        if ((entry->Flags & STREAMING_ENTRY_IN_FLIGHT) != 0)
            entry->Flags |= STREAMING_ENTRY_RELEASE_WHEN_READ;
        else
            UnloadMember(pack, entry, false);
    }
}

int eGetStreamingTextureShortfall(const uint32_t *hashes, int count, int pool)
{
    return Shortfall(&sTextureLoader, hashes, count, pool);
}

int eGetStreamingSolidShortfall(const uint32_t *hashes, int count, int pool)
{
    return Shortfall(&sSolidLoader, hashes, count, pool);
}

const char *eFindTexturePackOfTexture(uint32_t hash)
{
    eStreamingPack *pack = nullptr;
    if (FindEntry(&sTextureLoader, hash, &pack) == nullptr)
        return nullptr;
    // The name lies inside the pack's record, so the pointer is valid only as long as the pack is
    // open.
    return pack->FileName;
}

bool eFindStreamingSolidPack(const char *name)
{
    return name != nullptr && FindPackOf(&sSolidLoader, name, false) != nullptr;
}

const void *eFindStreamingSolid(uint32_t hash)
{
    StreamingEntry *entry = FindEntry(&sSolidLoader, hash, nullptr);
    if (entry == nullptr || (entry->Flags & STREAMING_ENTRY_IN_FLIGHT) != 0 || entry->Data == 0)
        return nullptr;
    // Skips the member's own chunk header, so the result points at the chunk's payload and not at
    // the aligned solid record within it.
    return eStreamingMemberData(entry) + BCHUNK_HEADER_SIZE;
}

bool eIsStreamingSolidLoaded(uint32_t hash)
{
    return eFindStreamingSolid(hash) != nullptr;
}

static bool Inside(const void *p, int64_t size, const uint8_t *lo, const uint8_t *hi)
{
    const uint8_t *b = (const uint8_t *)p;
    // The upper bound is exclusive: a block may end exactly at hi.
    return b >= lo && b + size <= hi;
}

bool eIsStreamingPackInMemoryRange(const char *name, const void *start, int size)
{
    const uint8_t *lo = (const uint8_t *)start;
    const uint8_t *hi = lo + size;
    for (eStreamingPackLoader *loader : {&sSolidLoader, &sTextureLoader})
    {
        for (eStreamingPack *p = loader->Packs.GetHead(); p != loader->Packs.EndOfList(); p = p->GetNext())
        {
            // Both loaders are searched, because a solid pack and a texture pack may share a file
            // name. When no pack has the name nothing contradicts the range, and the answer is
            // true.
            if (std::strcmp(p->FileName, name) != 0)
                continue;
            if (p->HeaderBuffer != nullptr && !Inside(p->HeaderBuffer, p->HeaderSize, lo, hi))
                return false;
            if (p->HeaderResource != nullptr && p->HeaderResource->Data != nullptr &&
                !Inside(p->HeaderResource->Data, p->HeaderResource->Size, lo, hi))
                return false;
            for (int e = 0; e < p->MemberCount; e++)
            {
                // The test covers the whole buffer from its allocated start, including the
                // alignment bytes, and not just the rounded contents.
                const uint8_t *d = (const uint8_t *)bRef32Decode(p->Members[e].Data);
                if (d != nullptr && !Inside(d, MemberBufferSize(MemberDataSize(&p->Members[e])), lo, hi))
                    return false;
            }
        }
    }
    return true;
}

int eCountStreamingPacks()
{
    return sSolidLoader.PackCount + sTextureLoader.PackCount;
}

int eCountResidentStreamingMembers()
{
    int n = 0;
    for (eStreamingPackLoader *loader : {&sSolidLoader, &sTextureLoader})
    {
        for (eStreamingPack *p = loader->Packs.GetHead(); p != loader->Packs.EndOfList(); p = p->GetNext())
        {
            for (int e = 0; e < p->MemberCount; e++)
                n += p->Members[e].Data != 0 ? 1 : 0;
        }
    }
    return n;
}

int eCountStreamingReads()
{
    // Counts the attempts to queue a header or member read, including those the queue refused;
    // header bundles are not part of it.
    return sReadsIssued;
}
