/*
 * Opens pack files, keeps their member tables in memory and reads single members on demand into
 * buffers of their own. LoadPack fills a slot of sPacks and queues the header read; OnHeaderRead
 * checks the table and runs the waiting callbacks. After that LoadMembers can find members by
 * hash, count references and queue reads, which OnMemberRead completes for both the member and its
 * request. Releasing runs the other way, but a buffer with a read in flight is only marked and is
 * freed when that read completes. The exported functions mostly just fix the pack kind.
 */
#include "render/StreamingPack.h"

#include "base/MemoryPool.h"
#include "base/files/QueuedFile.h"
#include "base/files/bChunk.h"
#include "base/files/bFile.h"
#include "render/TextureInfo.h"

#include <cstdio>
#include <cstring>

// The two entry bits live in StreamingEntry::Flags, a byte that also exists in the file, so
// ParseHeader clears it before either bit is tested.
enum
{
    ENTRY_IN_FLIGHT = 0x10,
    ENTRY_RELEASE_WHEN_READ = 0x20,
    MAX_OPEN_CALLBACKS = 8,
};

// One slot of sPacks. Reads in flight refer to the slot by its index, so it must not be cleared or
// reused until they have completed.
struct StreamingPack
{
    bool InUse;
    // Set once the header read has ended, even when it failed or the table was refused; such a
    // pack is open with no members.
    bool HeaderDone;
    // Set when the last reference went while reads were in flight. FindPack no longer returns the
    // pack, so loading the same name again takes a new slot.
    bool Closing;
    int Kind;
    char FileName[128];
    // Kept because the header may need a second, larger buffer from the same pool.
    int Pool;
    int RefCount;
    int FileSize;
    uint8_t *HeaderBuffer;
    int HeaderBufferSize;
    // Points into HeaderBuffer and is not a separate allocation, so it is valid only as long as
    // that buffer.
    StreamingEntry *Entries;
    int NumEntries;
    int ReadsInFlight;
    int NumOpenCallbacks;
    eStreamingCallback OpenCallbacks[MAX_OPEN_CALLBACKS];
    void *OpenArguments[MAX_OPEN_CALLBACKS];
};

// One LoadMembers call that waits for its reads; it is shared by members of different packs.
struct StreamingRequest
{
    bool InUse;
    // Reads still to complete, plus one while LoadMembers is still queueing.
    int Pending;
    eStreamingCallback Callback;
    void *Argument;
};

static StreamingPack sPacks[STREAMING_MAX_PACKS];
static StreamingRequest sRequests[STREAMING_MAX_REQUESTS];
static int sReadsIssued = 0;

// Uses the asked pool only when it exists and its largest free block exceeds the size by more than
// 256 bytes: 1000 bytes need a block above 1256. Otherwise, and for pool 0 or less, the default
// pool serves. Both ways align to 128 bytes.
static void *AllocateIn(int size, int pool)
{
    if (pool > 0 && pool < NUM_MEMORY_POOLS && bGetMemoryPool(pool) != nullptr && bLargestMalloc(pool) > size + 256)
        return bMalloc(size, pool | ALLOC_ALIGN(128));
    return bMalloc(size, ALLOC_ALIGN(128));
}

// A null name matches the first pack of the kind in slot order.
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

// Searches the packs in slot order, so when two packs hold the same hash the lower slot wins.
// packOut is written only on a hit. The member need not be loaded.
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

static void FinishOpen(StreamingPack *pack)
{
    // Set before the callbacks run, so that a callback can already load members of this pack.
    pack->HeaderDone = true;
    int n = pack->NumOpenCallbacks;
    pack->NumOpenCallbacks = 0;
    for (int i = 0; i < n; i++)
    {
        if (pack->OpenCallbacks[i] != nullptr)
            pack->OpenCallbacks[i](pack->OpenArguments[i]);
    }
}

// Checks the header chunk and the member table against the file; a pack that fails has no members.
static void ParseHeader(StreamingPack *pack)
{
    pack->Entries = nullptr;
    pack->NumEntries = 0;
    // The buffer starts with the container's 8-byte chunk head, then the header chunk's own 8
    // bytes, then its data at offset 16; hence the 16 added to the size below.
    uint8_t *b = pack->HeaderBuffer;
    if (pack->HeaderBufferSize < 32)
        return;
    bChunk *outer = (bChunk *)b;
    bChunk *header = (bChunk *)(b + 8);
    if (outer->GetID() != STREAMING_PACK_CHUNK || header->GetID() != STREAMING_PACK_HEADER_CHUNK)
        return;
    uint32_t size = header->GetSize();
    if (size < 16 || (int64_t)size + 16 > pack->HeaderBufferSize)
        return;
    uint32_t words[4];
    memcpy(words, header->GetData(), 16);
    // The product is taken in 64 bits so that a huge count cannot wrap past the test. A header
    // chunk of 64 bytes leaves 48 after the four words, room for two 24-byte entries.
    if (words[0] != 1 || (int)words[1] != pack->Kind || (uint64_t)words[2] * sizeof(StreamingEntry) > size - 16)
        return;
    StreamingEntry *entries = (StreamingEntry *)(header->GetData() + 16);
    for (uint32_t e = 0; e < words[2]; e++)
    {
        StreamingEntry &entry = entries[e];
        // One entry that is empty or reaches past the end of the file refuses the whole table,
        // since Entries is assigned only after the loop.
        if ((uint64_t)entry.FileOffset + entry.StoredSize > (uint64_t)pack->FileSize || entry.StoredSize == 0)
            return;
        entry.Flags = 0;
        entry.RefCount = 0;
        entry.Data = 0;
    }
    pack->Entries = entries;
    pack->NumEntries = (int)words[2];
}

// Completes both the first header read and a possible second one; the argument is the slot index.
// A failed read skips the parsing but still finishes the open, so waiting callers are called back.
static void OnHeaderRead(void *argument, int failed)
{
    StreamingPack *pack = &sPacks[(intptr_t)argument];
    if (!failed && pack->HeaderBufferSize >= 16)
    {
        uint32_t headerSize = ((bChunk *)(pack->HeaderBuffer + 8))->GetSize();
        int64_t region = (int64_t)headerSize + 16;
        // With 2000 members the header chunk is 16 + 48000 bytes and the region 48032, more than
        // the first read of 32768. On the second pass the region equals HeaderBufferSize, so no
        // third read follows. A region larger than the file is not read again and ParseHeader
        // refuses it.
        if (region > pack->HeaderBufferSize && region <= pack->FileSize)
        {
            // The header runs past the first read: read the whole region.
            bFree(pack->HeaderBuffer);
            pack->HeaderBufferSize = (int)region;
            pack->HeaderBuffer = (uint8_t *)AllocateIn((int)region, pack->Pool);
            sReadsIssued++;
            AddQueuedFile(pack->HeaderBuffer, pack->FileName, 0, (int)region, OnHeaderRead, argument);
            return;
        }
        ParseHeader(pack);
    }
    FinishOpen(pack);
}

// Adds a reference to a pack already open or opening, or else starts a new one. When it returns
// false no callback runs and no slot is taken.
static bool LoadPack(int kind, const char *name, eStreamingCallback callback, void *argument, int pool)
{
    StreamingPack *pack = FindPack(kind, name);
    if (pack != nullptr)
    {
        pack->RefCount++;
        if (pack->HeaderDone)
        {
            if (callback != nullptr)
                callback(argument);
        }
        else if (pack->NumOpenCallbacks < MAX_OPEN_CALLBACKS)
        {
            pack->OpenCallbacks[pack->NumOpenCallbacks] = callback;
            pack->OpenArguments[pack->NumOpenCallbacks++] = argument;
        }
        return true;
    }
    // The name must fit with its terminator, so 127 characters at most. A null name can only join
    // a pack found above.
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
    // Clears what the last user of the slot left, so the header flags, counts and Entries start at
    // zero.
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
    pack->HeaderBufferSize = fileSize < STREAMING_PACK_FIRST_READ ? fileSize : STREAMING_PACK_FIRST_READ;
    pack->HeaderBuffer = (uint8_t *)AllocateIn(pack->HeaderBufferSize, pool);
    sReadsIssued++;
    // The completion gets the slot index and takes everything else from the slot, which is why the
    // slot is filled in first.
    AddQueuedFile(pack->HeaderBuffer, name, 0, pack->HeaderBufferSize, OnHeaderRead, (void *)(intptr_t)slot);
    return true;
}

// Makes a loaded member usable: a texture's record is bound to its palette and texels.
static bool AttachMember(StreamingPack *pack, StreamingEntry *entry)
{
    if (pack->Kind != STREAMING_PACK_TEXTURES)
        return true;
    uint8_t *data = (uint8_t *)bRef32Decode(entry->Data);
    if (entry->StoredSize < sizeof(TextureInfo))
        return false;
    TextureInfo *t = (TextureInfo *)data;
    int bytesPerTexel = t->Format == TEXTURE_FORMAT_32BIT ? 4 : (t->Format == TEXTURE_FORMAT_8BIT ? 1 : 0);
    int palette = t->Format == TEXTURE_FORMAT_8BIT ? 1024 : 0;
    // An 8-bit texture of 64 x 64 needs 124 + 1024 + 4096 = 5244 bytes, a 32-bit one 124 + 16384 =
    // 16508. Other formats give 0 bytes per texel and are refused.
    int64_t need = (int64_t)sizeof(TextureInfo) + palette + (int64_t)t->Width * t->Height * bytesPerTexel;
    if (bytesPerTexel == 0 || need > entry->StoredSize || t->NameHash != entry->Hash)
        return false;
    // Palette and texels stay in the member's own buffer behind the record, so freeing that one
    // buffer releases all three.
    t->PaletteData = palette != 0 ? data + sizeof(TextureInfo) : nullptr;
    t->ImageData = data + sizeof(TextureInfo) + palette;
    t->Pack = nullptr;
    t->ResolvedAlias = t;
    eAttachStreamedTexture(t);
    return true;
}

// Does nothing for a member without data, so callers may pass any entry that has no read in
// flight.
static void ReleaseMemberData(StreamingPack *pack, StreamingEntry *entry)
{
    uint8_t *data = (uint8_t *)bRef32Decode(entry->Data);
    if (data == nullptr)
        return;
    // The texture must be detached before the free, because its record lies in the buffer.
    if (pack->Kind == STREAMING_PACK_TEXTURES)
        eDetachStreamedTexture((TextureInfo *)data);
    bFree(data);
    entry->Data = 0;
}

// Call only with no read in flight: a read writes into a member's buffer and its completion uses
// the entry table freed here. The members go first because the table that lists them is in
// HeaderBuffer. Clearing the slot makes it available again.
static void ClosePackNow(StreamingPack *pack)
{
    for (int e = 0; e < pack->NumEntries; e++)
    {
        ReleaseMemberData(pack, &pack->Entries[e]);
        pack->Entries[e].RefCount = 0;
    }
    if (pack->HeaderBuffer != nullptr)
        bFree(pack->HeaderBuffer);
    memset(pack, 0, sizeof(*pack));
}

static void OnMemberRead(void *argument, int failed, int requestIndex)
{
    // LoadMembers packs the slot index above the low 16 bits and the member index into them: slot
    // 3, member 5 is 0x30005.
    intptr_t packed = (intptr_t)argument;
    StreamingPack *pack = &sPacks[packed >> 16];
    StreamingEntry *entry = &pack->Entries[packed & 0xFFFF];
    entry->Flags &= ~ENTRY_IN_FLIGHT;
    // A failed read, a member released meanwhile and a texture that does not check out end alike:
    // the buffer goes and the entry can be loaded anew. None of them was attached, so the buffer
    // is freed directly, without the detach in ReleaseMemberData.
    if (failed || (entry->Flags & ENTRY_RELEASE_WHEN_READ) != 0 || !AttachMember(pack, entry))
    {
        uint8_t *data = (uint8_t *)bRef32Decode(entry->Data);
        if (data != nullptr)
            bFree(data);
        entry->Data = 0;
        entry->RefCount = 0;
        entry->Flags &= ~ENTRY_RELEASE_WHEN_READ;
    }
    // The entry must be finished with before this point, since closing the pack frees the table it
    // lies in.
    pack->ReadsInFlight--;
    if (pack->Closing && pack->ReadsInFlight == 0)
        ClosePackNow(pack);
    StreamingRequest &request = sRequests[requestIndex];
    // Failed reads count as completed too, and the callback is not told of them; a caller has to
    // look up whether its member is there.
    if (--request.Pending == 0)
    {
        // The slot is given back before the callback, which may therefore start another request in
        // it.
        request.InUse = false;
        if (request.Callback != nullptr)
            request.Callback(request.Argument);
    }
}

// Takes one reference for each listed hash that is found. A hash listed twice is read once and
// holds two references, so unloading the same list balances it.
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
    // With two reads to queue, Pending goes from 1 to 3, drops to 2 after the loop and reaches 0
    // with the second completion. Without the extra one, the count could reach 0 before the list
    // is done.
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
        // The member was released while its read was running. Taking the mark back keeps the data
        // that is on its way, with no second read.
        if ((entry->Flags & ENTRY_IN_FLIGHT) != 0)
        {
            entry->Flags &= ~ENTRY_RELEASE_WHEN_READ;
            entry->RefCount = 1;
            continue;
        }
        uint8_t *buffer = (uint8_t *)AllocateIn((int)entry->StoredSize, pool);
        // Without a buffer the member is skipped and its entry stays as it was, so a later call
        // can try again.
        if (buffer == nullptr)
            continue;
        entry->Data = bRef32Encode(buffer);
        entry->RefCount = 1;
        entry->Flags |= ENTRY_IN_FLIGHT;
        pack->ReadsInFlight++;
        request.Pending++;
        sReadsIssued++;
        int packIndex = (int)(pack - sPacks);
        AddQueuedFileWithArgument(buffer, pack->FileName, (int)entry->FileOffset, (int)entry->StoredSize,
                                  OnMemberRead, (void *)(intptr_t)(packIndex << 16 | (int)(entry - pack->Entries)),
                                  slot);
    }
    // When nothing had to be read, the callback runs here, before the function returns.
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
        // A release of a member nobody holds is ignored, which keeps the unsigned count from
        // wrapping below zero.
        if (entry == nullptr || entry->RefCount == 0)
            continue;
        if (--entry->RefCount != 0)
            continue;
        // The queued read still writes to the buffer, so OnMemberRead has to free it.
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
    // Other holders remain; the pack stays open and the call still counts as a success.
    if (--pack->RefCount > 0)
        return true;
    if (pack->ReadsInFlight > 0 || !pack->HeaderDone)
    {
        // Members at rest can be freed at once; those being read are left to OnMemberRead, whose
        // last completion closes the pack.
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

// Finds what would not fit by really allocating each missing member and then freeing them all, so
// fragmentation counts. If 10000 bytes are free in one block and two members take 6000 each, the
// first fits and the second adds 6000 to the result. A pool that is not set up, or pool 0, gives
// 0.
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
        // LoadMembers reads a repeated hash once, so only its first place in the list is counted.
        bool duplicate = false;
        for (int j = 0; j < i; j++)
            duplicate = duplicate || hashes[j] == hashes[i];
        if (duplicate)
            continue;
        int size = (int)entry->StoredSize;
        // Members beyond the 256 trial blocks are counted as not fitting, whatever room is left.
        if (numTaken < MAX_TRIAL && bLargestMalloc(pool) > size + 256)
            taken[numTaken++] = bMalloc(size, pool | ALLOC_ALIGN(128));
        else
            shortfall += size;
    }
    for (int i = 0; i < numTaken; i++)
        bFree(taken[i]);
    return shortfall;
}

// Looks at closing packs too, unlike FindPack, so a pack stays busy until its last read has
// completed.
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

// Packs are matched by kind as well as name, so the same file name opened as textures and as
// solids takes two slots with separate references.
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

// True also for a pack whose header was refused, as only the end of the header read is tested.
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

// The name returned lies in the pack's slot and lasts only until the pack is closed; copy it to
// keep it longer.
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
    StreamingEntry *entry = FindEntry(STREAMING_PACK_SOLIDS, hash, nullptr);
    // Data is set when the read is queued, so the flag must be tested too, or a half-read solid
    // would be handed out.
    if (entry == nullptr || (entry->Flags & ENTRY_IN_FLIGHT) != 0)
        return nullptr;
    return bRef32Decode(entry->Data);
}

bool eIsStreamingSolidLoaded(uint32_t hash)
{
    return eFindStreamingSolid(hash) != nullptr;
}

// Checks the packs of that name of both kinds, and buffers still being read as well. A buffer may
// end exactly at the end of the range. A name that no slot holds gives true; name must not be
// null.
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

// Packs still opening or closing are counted too.
int eCountStreamingPacks()
{
    int n = 0;
    for (int i = 0; i < STREAMING_MAX_PACKS; i++)
        n += sPacks[i].InUse ? 1 : 0;
    return n;
}

// A member counts from the moment it has a buffer, so those still being read are included.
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

// A running total of header reads, repeated header reads and member reads; it does not go down
// when they complete.
int eCountStreamingReads()
{
    return sReadsIssued;
}
