#include "render/packs/StreamingPack.h"

#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "base/files/QueuedFile.h"
#include "base/files/bChunk.h"
#include "base/files/bFile.h"
#include "render/packs/TextureInfo.h"

#include <cstdio>
#include <cstring>

enum
{
    ENTRY_IN_FLIGHT = 0x10,
    ENTRY_RELEASE_WHEN_READ = 0x20,
    MAX_OPEN_CALLBACKS = 8,
};

struct StreamingPack
{
    bool InUse;
    bool HeaderDone;
    bool Closing;
    int Kind;
    char FileName[128];
    int Pool;
    int RefCount;
    int FileSize;
    uint8_t *FirstRead;
    int FirstReadSize;
    uint8_t *HeaderBuffer;
    int HeaderBufferSize;
    StreamingEntry *Entries;
    int NumEntries;
    int ReadsInFlight;
    int NumOpenCallbacks;
    eStreamingCallback OpenCallbacks[MAX_OPEN_CALLBACKS];
    void *OpenArguments[MAX_OPEN_CALLBACKS];
};

struct StreamingRequest
{
    bool InUse;
    int Pending;
    eStreamingCallback Callback;
    void *Argument;
};

static StreamingPack sPacks[STREAMING_MAX_PACKS];
static StreamingRequest sRequests[STREAMING_MAX_REQUESTS];
static int sReadsIssued = 0;

static void *AllocateIn(int size, int pool)
{
    if (pool > 0 && pool < NUM_MEMORY_POOLS && bGetMemoryPool(pool) != nullptr && bLargestMalloc(pool) > size + 256)
        return bMalloc(size, pool | ALLOC_ALIGN(128));
    return bMalloc(size, ALLOC_ALIGN(128));
}

static StreamingPack *FindPack(int kind, const char *name)
{
    for (int i = 0; i < STREAMING_MAX_PACKS; i++)
    {
        StreamingPack &p = sPacks[i];
        if (p.InUse && !p.Closing && p.Kind == kind && (name == nullptr || strcmp(p.FileName, name) == 0))
            return &p;
    }
    return nullptr;
}

static StreamingEntry *FindEntry(int kind, uint32_t hash, StreamingPack **packOut)
{
    for (int i = 0; i < STREAMING_MAX_PACKS; i++)
    {
        StreamingPack &p = sPacks[i];
        if (!p.InUse || p.Kind != kind || !p.HeaderDone)
            continue;
        for (int e = 0; e < p.NumEntries; e++)
        {
            if (p.Entries[e].Hash == hash)
            {
                if (packOut != nullptr)
                    *packOut = &p;
                return &p.Entries[e];
            }
        }
    }
    return nullptr;
}

static void ClosePackNow(StreamingPack *pack);

static void FinishOpen(StreamingPack *pack)
{
    pack->HeaderDone = true;
    int n = pack->NumOpenCallbacks;
    pack->NumOpenCallbacks = 0;
    eStreamingCallback callbacks[MAX_OPEN_CALLBACKS];
    void *arguments[MAX_OPEN_CALLBACKS];
    memcpy(callbacks, pack->OpenCallbacks, sizeof(callbacks));
    memcpy(arguments, pack->OpenArguments, sizeof(arguments));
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
        if (c->GetSize() > (uint64_t)(end - p) - BCHUNK_HEADER_SIZE)
            return nullptr;
        if (c->GetID() == id)
            return c;
        p = (const uint8_t *)c->GetNext();
    }
    return nullptr;
}

// Reads the member table from the header chunk: the streaming table (0x33310003) of a texture
// pack description (0xB3310000), one entry per index entry, or the streaming table (0x134004) of
// a solid list (0x80134001), as many entries as the list header's solid count. A header that
// does not hold together, or an entry that lies outside the file, leaves the pack without members
// and the result false.
static bool ParseHeader(StreamingPack *pack)
{
    pack->Entries = nullptr;
    pack->NumEntries = 0;
    if (pack->HeaderBufferSize < (int)BCHUNK_HEADER_SIZE)
        return false;
    const bChunk *header = (const bChunk *)pack->HeaderBuffer;
    if ((int64_t)header->GetSize() + BCHUNK_HEADER_SIZE > pack->HeaderBufferSize)
        return false;
    const bChunk *table = nullptr;
    int64_t count = 0;
    if (pack->Kind == STREAMING_PACK_TEXTURES)
    {
        if (header->GetID() != TEXTURE_PACK_DESCRIPTION_CHUNK)
            return false;
        const bChunk *index = FindChild(header, TEXTURE_PACK_INDEX_CHUNK);
        table = FindChild(header, TEXTURE_PACK_STREAMING_TABLE_CHUNK);
        const bChunk *records = FindChild(header, TEXTURE_PACK_RECORDS_CHUNK);
        const bChunk *platform = FindChild(header, TEXTURE_PACK_PLATFORM_CHUNK);
        if (index == nullptr || table == nullptr)
            return false;
        // Without as many platform records as texture records the description builds no pack.
        if (records != nullptr && platform != nullptr && records->GetSize() / 124 != platform->GetSize() / 32)
            return false;
        count = index->GetSize() / 8;
    }
    else
    {
        if (header->GetID() != SOLID_LIST_CHUNK)
            return false;
        const bChunk *listHeader = FindChild(header, SOLID_LIST_HEADER_CHUNK);
        const bChunk *index = FindChild(header, SOLID_LIST_INDEX_CHUNK);
        table = FindChild(header, SOLID_LIST_STREAMING_TABLE_CHUNK);
        if (listHeader == nullptr || index == nullptr || table == nullptr || listHeader->GetSize() < 16)
            return false;
        uint32_t solids;
        memcpy(&solids, listHeader->GetData() + 12, 4);
        if ((uint64_t)solids * 8 > index->GetSize())
            return false;
        count = solids;
    }
    if (count * (int64_t)sizeof(StreamingEntry) > (int64_t)table->GetSize() || count > 0xFFFF)
        return false;
    StreamingEntry *entries = (StreamingEntry *)const_cast<uint8_t *>(table->GetData());
    if (((uintptr_t)entries & 3) != 0)
        return false;
    for (int64_t e = 0; e < count; e++)
    {
        StreamingEntry &entry = entries[e];
        if ((uint64_t)entry.FileOffset + entry.StoredSize > (uint64_t)pack->FileSize || entry.StoredSize == 0)
            return false;
    }
    for (int64_t e = 0; e < count; e++)
    {
        entries[e].Flags &= STREAMING_ENTRY_COMPRESSED;
        entries[e].RefCount = 0;
        entries[e].Data = 0;
    }
    pack->Entries = entries;
    pack->NumEntries = (int)count;
    return true;
}

// A pack that opens without its members is named on the error output: its textures or models
// will be missing, and the file is the one to look at.
static void ReportUnusablePack(const StreamingPack *pack, const char *why)
{
    SysPrintAlert("eStreamingPack: \"%s\" opens without members: %s\n", pack->FileName, why);
}

static void OnHeaderRegionRead(void *argument, int failed)
{
    StreamingPack *pack = &sPacks[(intptr_t)argument];
    if (failed)
        ReportUnusablePack(pack, "the file could not be read");
    else if (!ParseHeader(pack))
        ReportUnusablePack(pack, "its header is damaged");
    FinishOpen(pack);
}

// The first read is in: the header chunk is the one that follows the first child of the file's
// first chunk, and its region is its chunk header and payload plus 8 bytes (cut at the file's
// end). It is copied from the first read when that holds it, else read on its own.
static void OnHeaderRead(void *argument, int failed)
{
    StreamingPack *pack = &sPacks[(intptr_t)argument];
    uint8_t *first = pack->FirstRead;
    int firstSize = pack->FirstReadSize;
    pack->FirstRead = nullptr;
    int64_t at = -1;
    int64_t region = 0;
    if (!failed && firstSize >= 2 * (int)BCHUNK_HEADER_SIZE)
    {
        const bChunk *firstChild = (const bChunk *)(first + BCHUNK_HEADER_SIZE);
        at = 2 * (int64_t)BCHUNK_HEADER_SIZE + firstChild->GetSize();
        if (at + (int64_t)BCHUNK_HEADER_SIZE <= firstSize)
        {
            int64_t payload = ((const bChunk *)(first + at))->GetSize();
            region = payload + 16;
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
    pack->HeaderBufferSize = (int)region;
    pack->HeaderBuffer = (uint8_t *)AllocateIn((int)region, pack->Pool);
    if (pack->HeaderBuffer == nullptr)
    {
        pack->HeaderBufferSize = 0;
        bFree(first);
        ReportUnusablePack(pack, "no memory for its header");
        FinishOpen(pack);
        return;
    }
    if (at + region <= firstSize)
    {
        memcpy(pack->HeaderBuffer, first + at, (size_t)region);
        bFree(first);
        if (!ParseHeader(pack))
            ReportUnusablePack(pack, "its header is damaged");
        FinishOpen(pack);
        return;
    }
    bFree(first);
    sReadsIssued++;
    if (AddQueuedFile(pack->HeaderBuffer, pack->FileName, (int)at, (int)region, OnHeaderRegionRead, argument) == 0)
    {
        ReportUnusablePack(pack, "no read request is free");
        FinishOpen(pack);
    }
}

static bool LoadPack(int kind, const char *name, eStreamingCallback callback, void *argument, int pool)
{
    StreamingPack *pack = FindPack(kind, name);
    if (pack != nullptr)
    {
        // A caller waiting for a header that has no room left for its callback is refused rather
        // than left waiting for a call that would never come.
        if (!pack->HeaderDone && callback != nullptr && pack->NumOpenCallbacks >= MAX_OPEN_CALLBACKS)
            return false;
        pack->RefCount++;
        if (pack->HeaderDone)
        {
            if (callback != nullptr)
                callback(argument);
        }
        else if (callback != nullptr)
        {
            pack->OpenCallbacks[pack->NumOpenCallbacks] = callback;
            pack->OpenArguments[pack->NumOpenCallbacks++] = argument;
        }
        return true;
    }
    if (name == nullptr || strlen(name) >= sizeof(pack->FileName))
        return false;
    int fileSize = bFileSizeByName(name);
    if (fileSize <= 64)
        return false;
    int slot = -1;
    for (int i = 0; i < STREAMING_MAX_PACKS && slot < 0; i++)
    {
        if (!sPacks[i].InUse)
            slot = i;
    }
    if (slot < 0)
        return false;
    pack = &sPacks[slot];
    memset(pack, 0, sizeof(*pack));
    pack->InUse = true;
    pack->Kind = kind;
    strcpy(pack->FileName, name);
    pack->Pool = pool;
    pack->RefCount = 1;
    pack->FileSize = fileSize;
    pack->OpenCallbacks[0] = callback;
    pack->OpenArguments[0] = argument;
    pack->NumOpenCallbacks = 1;
    pack->FirstReadSize = fileSize < STREAMING_PACK_FIRST_READ ? fileSize : STREAMING_PACK_FIRST_READ;
    pack->FirstRead = (uint8_t *)AllocateIn(pack->FirstReadSize, 0);
    if (pack->FirstRead == nullptr)
    {
        memset(pack, 0, sizeof(*pack));
        return false;
    }
    sReadsIssued++;
    if (AddQueuedFile(pack->FirstRead, name, 0, pack->FirstReadSize, OnHeaderRead, (void *)(intptr_t)slot) == 0)
    {
        bFree(pack->FirstRead);
        memset(pack, 0, sizeof(*pack));
        return false;
    }
    return true;
}

// The start of a member's data as the pack kind uses it: a solid member is one solid chunk
// (0x80134010) and its payload is the solid; a texture member is its pixel data.
static uint8_t *MemberPayload(const StreamingPack *pack, const StreamingEntry *entry)
{
    uint8_t *data = (uint8_t *)bRef32Decode(entry->Data);
    if (data == nullptr || pack->Kind != STREAMING_PACK_SOLIDS)
        return data;
    return data + BCHUNK_HEADER_SIZE;
}

// Makes a loaded member usable. A solid member must be one whole solid chunk. A texture member
// carries its TextureInfo record and its 32-byte platform record at its end (their end lies at
// the entry's unpacked size); the record's texels start the member (base offset = its image
// offset) and its palette lies at (palette offset - image offset).
static bool AttachMember(StreamingPack *pack, StreamingEntry *entry)
{
    uint8_t *data = (uint8_t *)bRef32Decode(entry->Data);
    if ((entry->Flags & STREAMING_ENTRY_COMPRESSED) != 0)
        return false; // compressed members are not read by this layer
    if (pack->Kind == STREAMING_PACK_SOLIDS)
    {
        const bChunk *solid = (const bChunk *)data;
        return entry->StoredSize >= BCHUNK_HEADER_SIZE && solid->GetID() == SOLID_CHUNK &&
               (uint64_t)solid->GetSize() + BCHUNK_HEADER_SIZE <= entry->StoredSize;
    }
    const uint32_t trailer = sizeof(TextureInfo) + 32;
    if (entry->UnpackedSize < trailer || entry->UnpackedSize > entry->StoredSize ||
        (entry->UnpackedSize & 3) != 0)
        return false;
    TextureInfo *t = (TextureInfo *)(data + entry->UnpackedSize - trailer);
    int bytesPerTexel = t->Format == TEXTURE_FORMAT_32BIT ? 4 : (t->Format == TEXTURE_FORMAT_8BIT ? 1 : 0);
    int64_t texels = (int64_t)t->Width * t->Height * bytesPerTexel;
    int64_t end = entry->UnpackedSize - trailer;
    if (bytesPerTexel == 0 || t->NameHash != entry->Hash || texels > (int64_t)t->ImageSize || t->ImageSize > end)
        return false;
    uint8_t *palette = nullptr;
    if (t->Format == TEXTURE_FORMAT_8BIT)
    {
        int64_t at = (int64_t)t->PaletteOffset - t->ImageOffset;
        if (t->PaletteOffset == -1 || t->PaletteSize < 1024 || at < (int64_t)t->ImageSize ||
            at + t->PaletteSize > end || (at & 3) != 0)
            return false;
        palette = data + at;
    }
    t->PlatformRecord = data + entry->UnpackedSize - 32;
    t->PaletteData = palette;
    t->ImageData = data;
    t->Pack = nullptr;
    t->ResolvedAlias = t;
    eAttachStreamedTexture(t);
    return true;
}

static void ReleaseMemberData(StreamingPack *pack, StreamingEntry *entry)
{
    uint8_t *data = (uint8_t *)bRef32Decode(entry->Data);
    if (data == nullptr)
        return;
    if (pack->Kind == STREAMING_PACK_TEXTURES && entry->UnpackedSize >= sizeof(TextureInfo) + 32 &&
        entry->UnpackedSize <= entry->StoredSize)
        eDetachStreamedTexture((TextureInfo *)(data + entry->UnpackedSize - sizeof(TextureInfo) - 32));
    bFree(data);
    entry->Data = 0;
}

static void ClosePackNow(StreamingPack *pack)
{
    for (int e = 0; e < pack->NumEntries; e++)
    {
        ReleaseMemberData(pack, &pack->Entries[e]);
        pack->Entries[e].RefCount = 0;
    }
    if (pack->HeaderBuffer != nullptr)
        bFree(pack->HeaderBuffer);
    if (pack->FirstRead != nullptr)
        bFree(pack->FirstRead);
    memset(pack, 0, sizeof(*pack));
}

static void OnMemberRead(void *argument, int failed, int requestIndex)
{
    intptr_t packed = (intptr_t)argument;
    StreamingPack *pack = &sPacks[packed >> 16];
    StreamingEntry *entry = &pack->Entries[packed & 0xFFFF];
    entry->Flags &= ~ENTRY_IN_FLIGHT;
    if (failed || (entry->Flags & ENTRY_RELEASE_WHEN_READ) != 0 || !AttachMember(pack, entry))
    {
        uint8_t *data = (uint8_t *)bRef32Decode(entry->Data);
        if (data != nullptr)
            bFree(data);
        entry->Data = 0;
        entry->RefCount = 0;
        entry->Flags &= ~ENTRY_RELEASE_WHEN_READ;
    }
    pack->ReadsInFlight--;
    if (pack->Closing && pack->ReadsInFlight == 0)
        ClosePackNow(pack);
    StreamingRequest &request = sRequests[requestIndex];
    if (--request.Pending == 0)
    {
        request.InUse = false;
        if (request.Callback != nullptr)
            request.Callback(request.Argument);
    }
}

static bool LoadMembers(int kind, const uint32_t *hashes, int count, eStreamingCallback callback, void *argument,
                        int pool)
{
    int slot = -1;
    for (int i = 0; i < STREAMING_MAX_REQUESTS && slot < 0; i++)
    {
        if (!sRequests[i].InUse)
            slot = i;
    }
    if (slot < 0)
        return false;
    StreamingRequest &request = sRequests[slot];
    request.InUse = true;
    request.Pending = 1; // held until every read is queued
    request.Callback = callback;
    request.Argument = argument;
    for (int i = 0; i < count; i++)
    {
        StreamingPack *pack = nullptr;
        StreamingEntry *entry = FindEntry(kind, hashes[i], &pack);
        if (entry == nullptr)
            continue;
        if (entry->RefCount != 0 && (entry->Flags & ENTRY_RELEASE_WHEN_READ) == 0)
        {
            entry->RefCount++;
            continue;
        }
        if ((entry->Flags & ENTRY_IN_FLIGHT) != 0)
        {
            entry->Flags &= ~ENTRY_RELEASE_WHEN_READ;
            entry->RefCount = 1;
            continue;
        }
        uint8_t *buffer = (uint8_t *)AllocateIn((int)entry->StoredSize, pool);
        if (buffer == nullptr)
            continue;
        entry->Data = bRef32Encode(buffer);
        entry->RefCount = 1;
        entry->Flags |= ENTRY_IN_FLIGHT;
        pack->ReadsInFlight++;
        request.Pending++;
        sReadsIssued++;
        int packIndex = (int)(pack - sPacks);
        if (AddQueuedFileWithArgument(buffer, pack->FileName, (int)entry->FileOffset, (int)entry->StoredSize,
                                      OnMemberRead,
                                      (void *)(intptr_t)(packIndex << 16 | (int)(entry - pack->Entries)), slot) == 0)
        {
            // No read record left: the member stays absent and the request does not wait for it.
            bFree(buffer);
            entry->Data = 0;
            entry->RefCount = 0;
            entry->Flags &= ~ENTRY_IN_FLIGHT;
            pack->ReadsInFlight--;
            request.Pending--;
        }
    }
    if (--request.Pending == 0)
    {
        request.InUse = false;
        if (callback != nullptr)
            callback(argument);
    }
    return true;
}

static void UnloadMembers(int kind, const uint32_t *hashes, int count)
{
    for (int i = 0; i < count; i++)
    {
        if (hashes[i] == 0)
            continue;
        StreamingPack *pack = nullptr;
        StreamingEntry *entry = FindEntry(kind, hashes[i], &pack);
        if (entry == nullptr || entry->RefCount == 0)
            continue;
        if (--entry->RefCount != 0)
            continue;
        if ((entry->Flags & ENTRY_IN_FLIGHT) != 0)
            entry->Flags |= ENTRY_RELEASE_WHEN_READ;
        else
            ReleaseMemberData(pack, entry);
    }
}

static bool UnloadPack(int kind, const char *name)
{
    StreamingPack *pack = FindPack(kind, name);
    if (pack == nullptr)
        return false;
    if (--pack->RefCount > 0)
        return true;
    if (pack->ReadsInFlight > 0 || !pack->HeaderDone)
    {
        for (int e = 0; e < pack->NumEntries; e++)
        {
            if ((pack->Entries[e].Flags & ENTRY_IN_FLIGHT) != 0)
                pack->Entries[e].Flags |= ENTRY_RELEASE_WHEN_READ;
            else
                ReleaseMemberData(pack, &pack->Entries[e]);
        }
        pack->Closing = true;
        if (pack->ReadsInFlight == 0 && pack->HeaderDone)
            ClosePackNow(pack);
        return true;
    }
    ClosePackNow(pack);
    return true;
}

static int Shortfall(int kind, const uint32_t *hashes, int count, int pool)
{
    if (pool <= 0 || pool >= NUM_MEMORY_POOLS || bGetMemoryPool(pool) == nullptr)
        return 0;
    enum
    {
        MAX_TRIAL = 256
    };
    void *taken[MAX_TRIAL];
    int numTaken = 0;
    int shortfall = 0;
    for (int i = 0; i < count; i++)
    {
        StreamingEntry *entry = FindEntry(kind, hashes[i], nullptr);
        if (entry == nullptr || entry->RefCount != 0 || (entry->Flags & ENTRY_IN_FLIGHT) != 0)
            continue;
        bool duplicate = false;
        for (int j = 0; j < i; j++)
            duplicate = duplicate || hashes[j] == hashes[i];
        if (duplicate)
            continue;
        int size = (int)entry->StoredSize;
        if (numTaken < MAX_TRIAL && bLargestMalloc(pool) > size + 256)
            taken[numTaken++] = bMalloc(size, pool | ALLOC_ALIGN(128));
        else
            shortfall += size;
    }
    for (int i = 0; i < numTaken; i++)
        bFree(taken[i]);
    return shortfall;
}

static bool IsBusy(int kind, const char *name)
{
    for (int i = 0; i < STREAMING_MAX_PACKS; i++)
    {
        StreamingPack &p = sPacks[i];
        if (p.InUse && p.Kind == kind && (name == nullptr || strcmp(p.FileName, name) == 0) &&
            (!p.HeaderDone || p.ReadsInFlight > 0))
            return true;
    }
    return false;
}

bool eLoadStreamingTexturePack(const char *name, eStreamingCallback callback, void *argument, int pool)
{
    return LoadPack(STREAMING_PACK_TEXTURES, name, callback, argument, pool);
}

bool eUnloadStreamingTexturePack(const char *name)
{
    return UnloadPack(STREAMING_PACK_TEXTURES, name);
}

bool eLoadStreamingSolidPack(const char *name, eStreamingCallback callback, void *argument, int pool)
{
    return LoadPack(STREAMING_PACK_SOLIDS, name, callback, argument, pool);
}

bool eUnloadStreamingSolidPack(const char *name)
{
    return UnloadPack(STREAMING_PACK_SOLIDS, name);
}

bool eIsStreamingTexturePackOpen(const char *name)
{
    StreamingPack *p = FindPack(STREAMING_PACK_TEXTURES, name);
    return p != nullptr && p->HeaderDone;
}

bool eIsStreamingSolidPackOpen(const char *name)
{
    StreamingPack *p = FindPack(STREAMING_PACK_SOLIDS, name);
    return p != nullptr && p->HeaderDone;
}

bool eIsStreamingTexturePackBusy(const char *name)
{
    return IsBusy(STREAMING_PACK_TEXTURES, name);
}

bool eIsStreamingSolidPackBusy(const char *name)
{
    return IsBusy(STREAMING_PACK_SOLIDS, name);
}

bool eLoadStreamingTextures(const uint32_t *hashes, int count, eStreamingCallback callback, void *argument,
                            int pool)
{
    return LoadMembers(STREAMING_PACK_TEXTURES, hashes, count, callback, argument, pool);
}

bool eLoadStreamingSolids(const uint32_t *hashes, int count, eStreamingCallback callback, void *argument, int pool)
{
    return LoadMembers(STREAMING_PACK_SOLIDS, hashes, count, callback, argument, pool);
}

void eUnloadStreamingTextures(const uint32_t *hashes, int count)
{
    UnloadMembers(STREAMING_PACK_TEXTURES, hashes, count);
}

void eUnloadStreamingSolids(const uint32_t *hashes, int count)
{
    UnloadMembers(STREAMING_PACK_SOLIDS, hashes, count);
}

int eGetStreamingTextureShortfall(const uint32_t *hashes, int count, int pool)
{
    return Shortfall(STREAMING_PACK_TEXTURES, hashes, count, pool);
}

int eGetStreamingSolidShortfall(const uint32_t *hashes, int count, int pool)
{
    return Shortfall(STREAMING_PACK_SOLIDS, hashes, count, pool);
}

const char *eFindTexturePackOfTexture(uint32_t hash)
{
    StreamingPack *pack = nullptr;
    if (FindEntry(STREAMING_PACK_TEXTURES, hash, &pack) == nullptr)
        return nullptr;
    return pack->FileName;
}

bool eFindStreamingSolidPack(const char *name)
{
    return FindPack(STREAMING_PACK_SOLIDS, name) != nullptr;
}

const void *eFindStreamingSolid(uint32_t hash)
{
    StreamingPack *pack = nullptr;
    StreamingEntry *entry = FindEntry(STREAMING_PACK_SOLIDS, hash, &pack);
    if (entry == nullptr || (entry->Flags & ENTRY_IN_FLIGHT) != 0)
        return nullptr;
    return MemberPayload(pack, entry);
}

bool eIsStreamingSolidLoaded(uint32_t hash)
{
    return eFindStreamingSolid(hash) != nullptr;
}

bool eIsStreamingPackInMemoryRange(const char *name, const void *start, int size)
{
    const uint8_t *lo = (const uint8_t *)start;
    const uint8_t *hi = lo + size;
    for (int i = 0; i < STREAMING_MAX_PACKS; i++)
    {
        StreamingPack &p = sPacks[i];
        if (!p.InUse || strcmp(p.FileName, name) != 0)
            continue;
        if (p.HeaderBuffer < lo || p.HeaderBuffer + p.HeaderBufferSize > hi)
            return false;
        for (int e = 0; e < p.NumEntries; e++)
        {
            const uint8_t *d = (const uint8_t *)bRef32Decode(p.Entries[e].Data);
            if (d != nullptr && (d < lo || d + p.Entries[e].StoredSize > hi))
                return false;
        }
    }
    return true;
}

int eCountStreamingPacks()
{
    int n = 0;
    for (int i = 0; i < STREAMING_MAX_PACKS; i++)
        n += sPacks[i].InUse ? 1 : 0;
    return n;
}

int eCountResidentStreamingMembers()
{
    int n = 0;
    for (int i = 0; i < STREAMING_MAX_PACKS; i++)
    {
        for (int e = 0; sPacks[i].InUse && e < sPacks[i].NumEntries; e++)
            n += sPacks[i].Entries[e].Data != 0 ? 1 : 0;
    }
    return n;
}

int eCountStreamingReads()
{
    return sReadsIssued;
}
