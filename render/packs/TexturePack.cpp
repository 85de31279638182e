/*
 * Turns texture pack chunks and streamed members into records that are found by name hash, and
 * binds texels and palettes to them once these are in memory. In a pack container the description
 * yields the records, while pixel containers wait on a list until a pack with the same key claims
 * them; a streamed member brings its record and pixels together. Lookups consult a table of hash
 * counts before they walk the packs, so attaching and detaching must keep those counts exact.
 * Chunk data is used and written in place, so it has to stay in memory until its unload has run.
 */
#include "render/packs/TexturePack.h"

#include "base/SlotPool.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "base/bSystemMemory.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "render/RenderEngineLinks.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/eEngine.h"
#include "render/packs/PackReports.h"
#include "render/packs/PlatformTexture.h"
#include "render/packs/Solids.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/TextureInfo.h"
#include "render/packs/Textures.h"
#include "render/packs/eRefList.h"
#include "render/particles/Particles.h"
#include "runstate/FrameClock.h"

#include <cmath>
#include <cstdio>
#include <cstring>

enum
{
    TEXTURE_PACK_SLOTS = 128,
    HASH_COUNT_TABLE = 8192,
    TEXTURE_RECORD_SIZE = 124,
    PLATFORM_RECORD_SIZE = 32,
    ANIMATED_ENTRY_SIZE = 52,
    ANIMATED_SLOT_SIZE = 16,
    PALETTE_BYTES = 1024,
};

// The composited car-skin textures whose compositor caches go with their data.
const uint32_t FIRST_SKIN_TEXTURE_HASH = 0x530B82B0u;
const uint32_t LAST_SKIN_TEXTURE_HASH = 0x530B82B5u;

// Texture packs and animated sets both take their slots here, so the 128 slots are a limit on the
// two together.
static SlotPool *sPackPool;
// A found texture moves its pack to the head, so when two packs hold the same hash the order of
// this list decides which record is returned.
static bTList<TexturePack> sPacks;
// Attached index entries per (hash & 0x1FFF): a zero rejects a hash without touching a pack.
static uint16_t sHashCounts[HASH_COUNT_TABLE];
static int sAttachedTotal;
// The attached record with DEFAULT_TEXTURE_HASH, null while there is none; the latest one attached
// wins.
static TextureInfo *sDefaultTexture;
// The pack from the latest container's description, null when that was refused. An animated
// texture chunk that arrives outside a container is matched to it.
static TexturePack *sPackReadLast;
// Headers of pixel data that is in memory but not yet claimed by a pack.
static eRefList<TexturePixelHeader> sWaiting;

void eInitTexturePackPool()
{
    if (sPackPool != nullptr)
        return;
    static_assert(sizeof(TexturePack) <= 160, "a texture pack fills one pool slot");
    sPackPool = bNewSlotPool((int)sizeof(TexturePack), TEXTURE_PACK_SLOTS, "TexturePackSlotPool", 0);
    // The pool is not to grow past its 128 slots, so callers of TakePackSlot have to deal with a
    // null slot.
    if (sPackPool != nullptr)
        sPackPool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
}

static void *TakePackSlot()
{
    eInitTexturePackPool();
    return sPackPool != nullptr ? sPackPool->MallocSlot() : nullptr;
}

static void Report(const char *name, const char *why)
{
    ePackReport("texture pack \"%.63s\" refused: %s", name, why);
}

// ---------------------------------------------------------------------------
// Lookups

static TextureIndexEntry *FindEntry(TexturePack *pack, uint32_t hash)
{
    // The binary search depends on the ascending hashes that ReadDescription insists on before it
    // accepts an index.
    return (TextureIndexEntry *)eBinarySearchU32(hash, pack->Index, pack->TextureCount, 0,
                                                 (int)sizeof(TextureIndexEntry));
}

TextureInfo *TexturePack::FindAttached(uint32_t hash)
{
    if (Header == nullptr || Index == nullptr)
        return nullptr;
    TextureIndexEntry *entry = FindEntry(this, hash);
    // The record may have no pixel data yet; FindTexture is the lookup that insists on it.
    return entry != nullptr ? entry->Texture.Get() : nullptr;
}

TextureInfo *TexturePack::FindTexture(uint32_t hash)
{
    // A zero count proves that no pack has the hash attached. A count above zero proves nothing,
    // since hashes with the same low 13 bits share a counter: 0x0001 and 0x2001 both use counter
    // 1.
    if (sHashCounts[hash & (HASH_COUNT_TABLE - 1)] == 0)
        return nullptr;
    TextureInfo *t = FindAttached(hash);
    // A palettised texture counts as found only when its texels and its palette are both in
    // memory.
    if (t == nullptr || t->ImageData.IsNull() || (t->PaletteSize != 0 && t->PaletteData.IsNull()))
        return nullptr;
    return t;
}

TextureInfo *eFindTextureInfo(uint32_t hash, int returnDefault, int anyState)
{
    // Hash 0 is not searched for in the packs and goes straight to the run-time table.
    if (hash != 0 && sHashCounts[hash & (HASH_COUNT_TABLE - 1)] != 0)
    {
        for (TexturePack *pack = sPacks.GetHead(); pack != sPacks.EndOfList(); pack = pack->GetNext())
        {
            TextureInfo *t = anyState ? pack->FindAttached(hash) : pack->FindTexture(hash);
            if (t == nullptr)
                continue;
            // Relinking the pack in the middle of the walk does no harm because the function
            // returns without taking another step.
            pack->Remove();
            sPacks.AddHead(pack);
            t->UsedMark = 1;
            return t;
        }
    }
    bool listed = false;
    TextureInfo *runtime = eFindRuntimeTexture(hash, &listed);
    // A hash that is listed with a null texture ends like one that is not listed: with the default
    // texture or null.
    if (listed)
    {
        if (runtime != nullptr)
            return runtime;
    }
    return returnDefault ? sDefaultTexture : nullptr;
}

TextureInfo *eGetDefaultTexture()
{
    return sDefaultTexture;
}

TextureInfo *eUpdateTextureForPack(TextureInfo *current, uint32_t hash, TexturePack *pack, bool packLoaded)
{
    if (packLoaded)
    {
        // A loaded pack only fills an empty binding; a texture that is already bound stays, even
        // if the new pack holds the same hash.
        if (current != nullptr)
            return current;
        TextureInfo *t = pack->FindTexture(hash);
        if (t == nullptr)
            return current;
        t->UsedMark = 1;
        return t;
    }
    // A binding is looked up again only when it points into this pack and the pack can no longer
    // supply the texture. The pixel pointers must therefore be cleared before this is asked, or
    // the old binding would be kept.
    if (current != nullptr && current->Pack.Get() == pack && pack->FindTexture(hash) == nullptr)
        return eFindTextureInfo(hash, 0, 0);
    return current;
}

int eCountTexturePacks()
{
    return sPacks.CountElements();
}

int eCountAttachedTextures()
{
    return sAttachedTotal;
}

TexturePack *eFindTexturePack(const char *packName)
{
    for (TexturePack *pack = sPacks.GetHead(); pack != sPacks.EndOfList(); pack = pack->GetNext())
    {
        if (std::strcmp(pack->PackName, packName) == 0)
            return pack;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Attaching records

static void CountEntry(uint32_t hash, int step)
{
    // Each filled index entry counts once here and once in the total. If a detach were missed, the
    // counter would merely let needless searches through; if an attach were missed, FindTexture
    // could reject a texture that is present.
    sHashCounts[hash & (HASH_COUNT_TABLE - 1)] = (uint16_t)(sHashCounts[hash & (HASH_COUNT_TABLE - 1)] + step);
    sAttachedTotal += step;
}

// The record named by a record's alias hash in its pack (itself for no alias, null when missing).
static void ResolveAlias(TexturePack *pack, TextureInfo *record)
{
    record->ResolvedAlias = record->AliasHash == 0 ? record : pack->FindAttached(record->AliasHash);
}

static void Attach(TexturePack *pack, TextureInfo *record, ePlatformTexture *platform, TextureIndexEntry *entry)
{
    // ReadDescription already knows the entry and passes it; for a streamed member it is looked up
    // by the record's hash.
    if (entry == nullptr)
        entry = FindEntry(pack, record->NameHash);
    if (entry != nullptr)
    {
        // A streamed member's record may replace one that the description attached to the same
        // entry. Only an empty entry is counted, so the replacement does not count the hash twice.
        if (entry->Texture.IsNull())
            CountEntry(entry->Hash, 1);
        entry->Texture = record;
    }
    record->Pack = pack;
    // The record lies in loaded data, so these fields hold whatever was stored there. They stay
    // null until BindPixelData finds the texels, which is how FindTexture tells that the texture
    // is not ready.
    record->ImageData = nullptr;
    record->PaletteData = nullptr;
    eSetPlatformRecord(record, platform);
    // The platform record is loaded data too: clearing its texture and links makes it start with
    // no device texture and in no list.
    platform->Texture = 0;
    platform->Next = nullptr;
    platform->Prev = nullptr;
    eSetCachedTexturesChanged();
    if (record->NameHash == DEFAULT_TEXTURE_HASH)
        sDefaultTexture = record;
}

// Clears an index entry (its record detached) and forgets the record as the default texture.
static void DetachEntry(TextureIndexEntry *entry)
{
    TextureInfo *record = entry->Texture.Get();
    // An entry that is already empty is left alone, so detaching twice lowers the hash count only
    // once.
    if (record == nullptr)
        return;
    if (record == sDefaultTexture)
        sDefaultTexture = nullptr;
    eReleasePlatformTexture(record);
    entry->Texture = nullptr;
    CountEntry(entry->Hash, -1);
}

// ---------------------------------------------------------------------------
// Pixel data

static bool InRange(int64_t offset, int64_t base, int64_t size)
{
    // The range is half open: with base 100 and size 50, offset 149 is inside and 150 is not. The
    // 64-bit sum cannot overflow for the 32-bit offsets and sizes used here.
    return offset >= base && offset < base + size;
}

// Binds the records whose image or palette lies in [base, base + size) of
// the pack's data to the memory at start. A record whose part begins in the
// range but does not end in it refuses the whole binding.
static bool BindPixelData(TexturePack *pack, uint8_t *start, int64_t base, int64_t size)
{
    // This first pass only checks. Nothing is written until every record has passed, so a refusal
    // leaves no pack half bound.
    for (int i = 0; i < pack->TextureCount; i++)
    {
        const TextureInfo *t = pack->Index[i].Texture.Get();
        if (t == nullptr)
            continue;
        const bool image = t->ImageSize != 0 && InRange(t->ImageOffset, base, size);
        const bool palette = t->PaletteSize != 0 && InRange(t->PaletteOffset, base, size);
        // With base 1000 and size 500, an image of 200 bytes at offset 1400 starts inside the
        // range but needs 400 + 200 = 600 bytes, so the binding is refused.
        if ((image && (int64_t)t->ImageOffset - base + t->ImageSize > size) ||
            (palette && (int64_t)t->PaletteOffset - base + t->PaletteSize > size))
        {
            ePackReport("texture pack \"%.31s\": texture \"%.24s\" runs past its pixel data; the data is not bound",
                          pack->PackName, t->Name);
            return false;
        }
    }
    for (int i = 0; i < pack->TextureCount; i++)
    {
        TextureInfo *t = pack->Index[i].Texture.Get();
        if (t == nullptr)
            continue;
        bool set = false;
        if (t->ImageSize != 0 && InRange(t->ImageOffset, base, size))
        {
            // Offsets count from the start of the pack's data, while the memory at start holds it
            // from base onwards; subtracting base gives the place in memory.
            t->ImageData = start + (t->ImageOffset - base);
            set = true;
        }
        if (t->PaletteSize != 0 && InRange(t->PaletteOffset, base, size))
        {
            t->PaletteData = start + (t->PaletteOffset - base);
            set = true;
        }
        // The device texture is made after both pointers have been set, so that a palettised
        // texture has its palette at hand. A palette without an image makes none.
        if (set && !t->ImageData.IsNull())
            eCreatePlatformTexture(t);
    }
    // Users of the textures are told once all records are bound, so they do not meet a pack that
    // is only partly ready.
    eRebindSolidTextures(pack, true);
    eRebindEmitterTextures(pack, true);
    gTexturePackLinks.RefreshFrontEndTextures(pack, true);
    eSetCachedTexturesChanged();
    return true;
}

static void ReleasePixelData(TexturePack *pack, int64_t base, int64_t size)
{
    for (int i = 0; i < pack->TextureCount; i++)
    {
        TextureInfo *t = pack->Index[i].Texture.Get();
        if (t == nullptr)
            continue;
        bool cleared = false;
        if (!t->ImageData.IsNull() && InRange(t->ImageOffset, base, size))
        {
            t->ImageData = nullptr;
            cleared = true;
        }
        if (!t->PaletteData.IsNull() && InRange(t->PaletteOffset, base, size))
        {
            t->PaletteData = nullptr;
            cleared = true;
        }
        // Losing only the palette keeps the device texture; it is released when this call leaves
        // the record without texels.
        if (cleared && t->ImageData.IsNull())
        {
            eReleasePlatformTexture(t);
            if (t->NameHash >= FIRST_SKIN_TEXTURE_HASH && t->NameHash <= LAST_SKIN_TEXTURE_HASH)
                gTexturePackLinks.ClearSkinCompositorCache(t->NameHash);
        }
    }
    // This has to follow the loop: with the pointers cleared, a lookup by FindTexture no longer
    // returns the texels that are about to go.
    eRebindSolidTextures(pack, false);
    eRebindEmitterTextures(pack, false);
    gTexturePackLinks.RefreshFrontEndTextures(pack, false);
    eSetCachedTexturesChanged();
}

// ---------------------------------------------------------------------------
// The pack description

static bool IsAligned4(const void *p)
{
    return ((uintptr_t)p & 3) == 0;
}

// Reads a 0xB3310000 description into a new pack: the counts of the index,
// the records and the platform records must agree with each other, the index
// must name the records in ascending order and the header must be whole; a
// description that does not is refused (null).
static TexturePack *ReadDescription(bChunk *description)
{
    bChunk *header = nullptr, *index = nullptr, *records = nullptr, *platform = nullptr, *table = nullptr;
    // The children may come in any order; the first of each kind is taken and repeats are ignored.
    for (bChunk *c = description->GetFirstChunk(); c < description->GetLastChunk(); c = c->GetNext())
    {
        const uint32_t id = c->GetID();
        if (id == BCHUNK_TEXTURE_HEADER && header == nullptr)
            header = c;
        else if (id == BCHUNK_TEXTURE_INDEX && index == nullptr)
            index = c;
        else if (id == BCHUNK_TEXTURE_STREAMING_TABLE && table == nullptr)
            table = c;
        else if (id == BCHUNK_TEXTURE_RECORDS && records == nullptr)
            records = c;
        else if (id == BCHUNK_TEXTURE_PLATFORM && platform == nullptr)
            platform = c;
    }
    char packName[32] = "<null>";
    // The name is fetched before the checks so that the refusals below can say which pack they
    // mean.
    if (header != nullptr && header->GetSize() >= sizeof(TexturePackHeader))
        std::snprintf(packName, sizeof(packName), "%.27s", ((TexturePackHeader *)header->GetData())->PackName);
    if (header == nullptr || header->GetSize() < sizeof(TexturePackHeader))
    {
        Report(packName, "its header is missing or short");
        return nullptr;
    }
    if (index == nullptr || records == nullptr || platform == nullptr)
    {
        Report(packName, "its index, records or platform records are missing");
        return nullptr;
    }
    // The division drops an incomplete record at the end: 250 bytes make two records of 124.
    const uint32_t recordCount = records->GetSize() / TEXTURE_RECORD_SIZE;
    if (recordCount != platform->GetSize() / PLATFORM_RECORD_SIZE)
    {
        Report(packName, "its records and platform records differ in number");
        return nullptr;
    }
    if (recordCount != index->GetSize() / sizeof(TextureIndexEntry))
    {
        Report(packName, "its index and records differ in number");
        return nullptr;
    }
    // The records refer to each other and to their data through 32-bit references, which is why
    // the description has to lie in pool memory.
    if (!IsAligned4(header->GetData()) || !IsAligned4(index->GetData()) || !IsAligned4(records->GetData()) ||
        !IsAligned4(platform->GetData()) || !bSystemArenaContains(description))
    {
        Report(packName, "its records are not laid out in pool memory on 4-byte boundaries");
        return nullptr;
    }
    // Entry i names record i, in ascending order of hash.
    const TextureIndexEntry *entries = (const TextureIndexEntry *)index->GetData();
    const TextureInfo *recordArray = (const TextureInfo *)records->GetData();
    for (uint32_t i = 0; i < recordCount; i++)
    {
        // Equal neighbouring hashes are accepted; only a descending step is refused, because it
        // would break the binary search in FindEntry.
        if (entries[i].Hash != recordArray[i].NameHash || (i > 0 && entries[i].Hash < entries[i - 1].Hash))
        {
            Report(packName, "its index does not name its records in order");
            return nullptr;
        }
    }
    TexturePackHeader *h = (TexturePackHeader *)header->GetData();
    h->Loaded = 1;
    TexturePack *pack = (TexturePack *)TakePackSlot();
    if (pack == nullptr)
    {
        Report(packName, "no texture pack slot is free");
        return nullptr;
    }
    std::memset((void *)pack, 0, sizeof(*pack));
    std::memcpy(pack->PackName, h->PackName, sizeof(h->PackName));
    // The name in the file may fill its whole field without a terminator, so one is written behind
    // the copied bytes.
    pack->PackName[sizeof(h->PackName)] = 0;
    if (pack->PackName[0] == 0)
        std::strcpy(pack->PackName, "<null>");
    std::memcpy(pack->FileName, h->FileName, sizeof(h->FileName));
    pack->FileName[sizeof(pack->FileName) - 1] = 0;
    if (pack->FileName[0] == 0)
        std::strcpy(pack->FileName, "<null>");
    pack->NameHash = bStringHash(pack->PackName);
    pack->Header = h;
    pack->TextureCount = (int32_t)recordCount;
    pack->DataSize = 0;
    pack->Index = (TextureIndexEntry *)index->GetData();
    pack->Records = (TextureInfo *)records->GetData();
    h->Index = pack->Index;
    h->StreamingTable = table != nullptr ? table->GetData() : nullptr;
    h->Pack = pack;
    // A new pack goes to the tail, so packs that are already loaded take precedence for a shared
    // hash until a lookup moves this one to the head.
    sPacks.AddTail(pack);
    ePlatformTexture *platformRecords = (ePlatformTexture *)platform->GetData();
    // The references read from the file mean nothing in memory. They must be null before Attach
    // runs, since it counts an entry only when it finds it empty.
    for (uint32_t i = 0; i < recordCount; i++)
        pack->Index[i].Texture = nullptr;
    for (uint32_t i = 0; i < recordCount; i++)
        Attach(pack, &pack->Records[i], &platformRecords[i], &pack->Index[i]);
    // Aliases are resolved once every record of the pack is attached, so that
    // a texture may stand for one that comes after it in the index.
    for (uint32_t i = 0; i < recordCount; i++)
        ResolveAlias(pack, &pack->Records[i]);
    return pack;
}

// Detaches every record, unlinks the pack and gives its slot back; nothing
// is left bound to the records (the default texture among them).
static void CloseDescription(TexturePack *pack)
{
    // This reads the index and writes to the header, both of which lie in the loaded description,
    // so that memory may be given up only after the pack is closed.
    for (int i = 0; i < pack->TextureCount; i++)
        DetachEntry(&pack->Index[i]);
    eForgetSolidTextures(pack);
    // The slot is about to be reused, and a later animated texture chunk would otherwise be
    // matched to a pack that is gone.
    if (sPackReadLast == pack)
        sPackReadLast = nullptr;
    pack->Header->Pack = nullptr;
    pack->Remove();
    sPackPool->FreeSlot(pack);
}

// ---------------------------------------------------------------------------
// Pixel containers

static void UnlinkWaiting(TexturePixelHeader *header)
{
    // Does nothing for a header that is not waiting, so loading, binding and unloading can all
    // call it without knowing the header's state.
    if (sWaiting.Contains(header))
        sWaiting.Remove(header);
}

// The pixel header of a pixel container (null when it has none or too few children).
static TexturePixelHeader *PixelHeaderOf(bChunk *pixels)
{
    // The children are taken by position: the first holds the header, the second is stepped over
    // and the third holds the texels. Each call also writes the third into the header, where
    // BindWaitingPixels picks it up.
    bChunk *first = pixels->GetFirstChunk();
    if (first >= pixels->GetLastChunk() || first->GetSize() < sizeof(TexturePixelHeader) ||
        !IsAligned4(first->GetData()))
        return nullptr;
    bChunk *second = first->GetNext();
    if (second >= pixels->GetLastChunk())
        return nullptr;
    bChunk *data = second->GetNext();
    if (data >= pixels->GetLastChunk())
        return nullptr;
    TexturePixelHeader *header = (TexturePixelHeader *)first->GetData();
    header->PixelChunk = data;
    return header;
}

// Puts a pixel container's header on the waiting list.
static void ReadPixelContainer(bChunk *pixels)
{
    if (!bSystemArenaContains(pixels))
    {
        Report("<pixels>", "its pixel data lies outside the memory pools");
        return;
    }
    TexturePixelHeader *header = PixelHeaderOf(pixels);
    if (header == nullptr)
    {
        Report("<pixels>", "its pixel container has no header and pixel chunk");
        return;
    }
    if (header->Loaded == 0)
        header->Loaded = 1;
    // Unlinking first keeps a container that is read twice from being in the list twice; the
    // newest container ends up at the head and is matched first.
    UnlinkWaiting(header);
    sWaiting.AddHead(header);
}

// Binds the waiting pixel data whose key the pack's header names.
static void BindWaitingPixels(TexturePack *pack)
{
    // At most one container is bound per pack. The loop returns right after the unlinking, so it
    // never follows the link of a removed header.
    for (TexturePixelHeader *h = sWaiting.First; h != nullptr; h = h->Next.Get())
    {
        if (h->Key != pack->Header->PixelKey)
            continue;
        bChunk *chunk = h->PixelChunk.Get();
        uint8_t *payload = chunk->GetData();
        uint8_t *end = payload + chunk->GetSize();
        // The texels start at the first 128-byte boundary in the payload: a payload at 0x1010
        // starts at 0x1080 and 0x70 bytes are skipped. A payload shorter than that padding counts
        // as empty.
        uint8_t *start = (uint8_t *)(((uintptr_t)payload + 127) & ~(uintptr_t)127);
        const int64_t size = start <= end ? end - start : 0;
        UnlinkWaiting(h);
        // The container leaves the waiting list even when the binding is refused. DataSize then
        // stays 0, which tells the unload that there is no pixel data to release.
        if (BindPixelData(pack, start, 0, size))
            pack->DataSize = (int32_t)size;
        return;
    }
}

// ---------------------------------------------------------------------------
// Animated textures

// An animated group entry (52 bytes) and a frame slot (16 bytes), file layout.
struct AnimatedEntry
{
    uint8_t Unused0[28];
    uint32_t FrameCount;                // +28
    float FramesPerSecond;              // +32
    uint32_t Clock;                     // +36: 1 real time, else world time
    bRef32<struct AnimatedSlot> First;  // +40 (written)
    uint32_t Valid;                     // +44 (written)
    uint32_t CurrentFrame;              // +48 (written)
};
struct AnimatedSlot
{
    // A slot plays two parts: its texture is one that displays the animation, and its frame is one
    // of the images that all textures of the group show in turn.
    uint32_t Hash;
    bRef32<TextureInfo> Texture;
    bRef32<eAnimTextureFrame> Frame;
    uint32_t Unused;
};
static_assert(sizeof(AnimatedEntry) == ANIMATED_ENTRY_SIZE && sizeof(AnimatedSlot) == ANIMATED_SLOT_SIZE,
              "file layout");

struct AnimatedHeader
{
    uint32_t Version;
    bRef32<struct AnimatedSet> Set;
    uint32_t Done;
};

// The animated groups of one chunk (a slot of "TexturePackSlotPool").
struct AnimatedSet : bTNode<AnimatedSet>
{
    struct AnimatedHeader *Header;
    TexturePack *Pack;
    AnimatedEntry *Entries;
    AnimatedSlot *Slots;
    int32_t EntryCount;
    int32_t SlotCount;
};

static bTList<AnimatedSet> sAnimatedSets;

static void ReadAnimatedTextures(bChunk *chunk, TexturePack *pack)
{
    bChunk *children[3] = {};
    int n = 0;
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk() && n < 3; c = c->GetNext())
    {
        // Chunks with id 0 are passed over; the first three others are taken by position as
        // header, entries and slots.
        if (c->GetID() != 0)
            children[n++] = c;
    }
    if (n < 3 || children[0]->GetSize() < sizeof(AnimatedHeader) || !IsAligned4(children[0]->GetData()) ||
        !IsAligned4(children[1]->GetData()) || !IsAligned4(children[2]->GetData()) || !bSystemArenaContains(chunk))
    {
        Report(pack != nullptr ? pack->PackName : "<none>", "its animated textures are incomplete");
        return;
    }
    AnimatedHeader *header = (AnimatedHeader *)children[0]->GetData();
    // The set written into the header is only ever believed through the list of sets.
    header->Set = nullptr;
    header->Done = 0;
    // Any other version is passed over without a report, with the header left marked as not done.
    if (header->Version != 1)
        return;
    AnimatedSet *set = (AnimatedSet *)TakePackSlot();
    if (set == nullptr)
        return;
    static_assert(sizeof(AnimatedSet) <= sizeof(TexturePack), "an animated set fills one pack slot");
    std::memset((void *)set, 0, sizeof(*set));
    set->Header = header;
    set->Pack = pack;
    set->Entries = (AnimatedEntry *)children[1]->GetData();
    set->EntryCount = (int32_t)(children[1]->GetSize() / ANIMATED_ENTRY_SIZE);
    set->Slots = (AnimatedSlot *)children[2]->GetData();
    set->SlotCount = (int32_t)(children[2]->GetSize() / ANIMATED_SLOT_SIZE);
    for (int s = 0; s < set->SlotCount; s++)
    {
        // The stored references are cleared for all slots, also those that no entry will claim,
        // because the unload goes through every slot and frees its frame.
        set->Slots[s].Texture = nullptr;
        set->Slots[s].Frame = nullptr;
    }
    int next = 0;
    for (int e = 0; e < set->EntryCount; e++)
    {
        AnimatedEntry &entry = set->Entries[e];
        entry.Valid = 0;
        entry.CurrentFrame = 0;
        entry.First = nullptr;
        // Entries whose frames do not fit the slots left stay invalid.
        if (entry.FrameCount == 0 || entry.FrameCount > (uint32_t)(set->SlotCount - next))
        {
            // Using up all the slots makes every later entry invalid as well. With 8 slots and
            // frame counts 3, 6 and 2, the first takes slots 0 to 2, the second wants 6 of the
            // remaining 5, and the third then finds none.
            next = set->SlotCount;
            continue;
        }
        entry.First = &set->Slots[next];
        bool all = true;
        for (uint32_t f = 0; f < entry.FrameCount; f++)
        {
            AnimatedSlot &slot = set->Slots[next + (int)f];
            // FindTexture needs the texels in memory, so the pack's pixel data has to be bound
            // before its animated textures are read.
            TextureInfo *t = pack != nullptr ? pack->FindTexture(slot.Hash) : nullptr;
            slot.Texture = t;
            if (t != nullptr)
                slot.Frame = eAnimTextureNewFrame((ePlatformTexture *)t->PlatformRecord.Get());
            all = all && t != nullptr;
        }
        // One missing texture stops the whole group from playing. Frames already made for it stay
        // in their slots until the unload frees them.
        entry.Valid = all ? 1 : 0;
        next += (int)entry.FrameCount;
    }
    header->Set = set;
    header->Done = 1;
    sAnimatedSets.AddTail(set);
}

static void UnloadAnimatedTextures(bChunk *chunk)
{
    // The set made from this chunk: the one whose header lies inside it.
    AnimatedSet *set = sAnimatedSets.GetHead();
    const uint8_t *start = chunk->GetData(), *end = start + chunk->GetSize();
    while (set != sAnimatedSets.EndOfList() && !((uint8_t *)set->Header >= start && (uint8_t *)set->Header < end))
        set = set->GetNext();
    if (set == sAnimatedSets.EndOfList())
        return;
    for (int s = 0; s < set->SlotCount; s++)
    {
        // Frames are freed slot by slot, whether or not their group was valid, since an invalid
        // group may still own some.
        eAnimTextureFreeFrame(set->Slots[s].Frame.Get());
        set->Slots[s].Frame = nullptr;
        set->Slots[s].Texture = nullptr;
    }
    set->Header->Set = nullptr;
    set->Header->Done = 0;
    set->Remove();
    sPackPool->FreeSlot(set);
}

void eUpdateAnimatedTextures()
{
    for (AnimatedSet *set = sAnimatedSets.GetHead(); set != sAnimatedSets.EndOfList(); set = set->GetNext())
    {
        for (int e = 0; e < set->EntryCount; e++)
        {
            AnimatedEntry &entry = set->Entries[e];
            if (entry.Valid == 0 || !std::isfinite(entry.FramesPerSecond))
                continue;
            // Both clocks are taken at 60 ticks a second. After 90 ticks at 8 frames a second, 1.5
            // * 8 = 12 frames have passed, and a group of 5 shows frame 12 % 5 = 2.
            const int32_t ticks = entry.Clock == 1 ? TheFrameClock.RealTickCount : gWorldTime.Ticks60;
            const double frames = (double)ticks / 60.0 * entry.FramesPerSecond;
            // Written as a negated comparison so that a value that is not a number is skipped too,
            // before the conversion to an integer.
            if (!(std::fabs(frames) < 2147483647.0))
                continue;
            int64_t f = (int64_t)frames % (int64_t)entry.FrameCount;
            // A negative clock or rate gives a negative remainder; with 4 frames, -1 becomes 3, so
            // the animation runs backwards without a jump.
            if (f < 0)
                f += entry.FrameCount;
            // The device textures are touched only when the frame changes. A group starts at frame
            // 0, where each texture still shows its own image.
            if ((uint32_t)f == entry.CurrentFrame)
                continue;
            entry.CurrentFrame = (uint32_t)f;
            AnimatedSlot *slots = entry.First.Get();
            for (uint32_t i = 0; i < entry.FrameCount; i++)
            {
                TextureInfo *t = slots[i].Texture.Get();
                // The frames rotate through the group, so its textures stay one step apart: with 4
                // frames and f = 1, slots 0 to 3 show frames 1, 2, 3 and 0.
                const AnimatedSlot &source = slots[(f + i) % entry.FrameCount];
                if (t != nullptr)
                    eAnimTextureSetFrame((ePlatformTexture *)t->PlatformRecord.Get(), source.Frame.Get());
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Chunk loaders

static bChunk *FindChild(bChunk *container, uint32_t id)
{
    for (bChunk *c = container->GetFirstChunk(); c < container->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() == id)
            return c;
    }
    return nullptr;
}

static void LoadPackContainer(bChunk *chunk)
{
    TexturePack *pack = nullptr;
    bool described = false;
    // Pixel containers are only put on the waiting list in this pass, so they may stand before or
    // after the description.
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        const uint32_t id = c->GetID();
        if (id == BCHUNK_TEXTURE_DESCRIPTION && !described)
        {
            described = true;
            if (!bSystemArenaContains(c))
                Report("<description>", "it lies outside the memory pools");
            else
                pack = ReadDescription(c);
            // A refused description stores null here, so that a following animated texture chunk
            // is not matched to the pack before it.
            sPackReadLast = pack;
        }
        else if (id == BCHUNK_TEXTURE_PIXELS)
            ReadPixelContainer(c);
    }
    if (!described)
        Report("<container>", "it holds no description");
    // This is the one place where waiting pixels are claimed, so a pixel container that is loaded
    // by itself has to come before the container with its description.
    if (pack != nullptr)
        BindWaitingPixels(pack);
    // A second pass is needed because animated textures look for textures with texels, wherever
    // their chunk stands in the container.
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() == BCHUNK_ANIMATED_TEXTURES)
            ReadAnimatedTextures(c, pack);
    }
}

static void UnloadPackContainer(bChunk *chunk)
{
    // Animated sets hold frames and references taken from the pack's textures, so they go before
    // the textures do.
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() == BCHUNK_ANIMATED_TEXTURES)
            UnloadAnimatedTextures(c);
    }
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() == BCHUNK_TEXTURE_PIXELS)
        {
            // A container that no pack claimed is still waiting; left in the list, it would point
            // into memory that is being unloaded.
            if (TexturePixelHeader *h = PixelHeaderOf(c))
                UnlinkWaiting(h);
        }
    }
    bChunk *description = FindChild(chunk, BCHUNK_TEXTURE_DESCRIPTION);
    bChunk *header = description != nullptr ? FindChild(description, BCHUNK_TEXTURE_HEADER) : nullptr;
    if (header == nullptr || header->GetSize() < sizeof(TexturePackHeader) || !IsAligned4(header->GetData()))
        return;
    // The pack read from this header (the header's own field is only believed through the list).
    const TexturePackHeader *h = (const TexturePackHeader *)header->GetData();
    TexturePack *pack = sPacks.GetHead();
    while (pack != sPacks.EndOfList() && pack->Header != h)
        pack = pack->GetNext();
    if (pack == sPacks.EndOfList())
        return;
    // The pixel data is released while the records are still attached, because ReleasePixelData
    // reaches them through the index that CloseDescription empties.
    if (pack->DataSize > 0)
        ReleasePixelData(pack, 0, pack->DataSize);
    pack->DataSize = 0;
    CloseDescription(pack);
}

int LoadTexturePackChunk(bChunk *chunk)
{
    // The result says whether the chunk is of a kind handled here, not whether it was accepted: a
    // refused pack also returns 1.
    switch (chunk->GetID())
    {
    case BCHUNK_TEXTURE_PACK:
        LoadPackContainer(chunk);
        return 1;
    case BCHUNK_TEXTURE_PIXELS:
        ReadPixelContainer(chunk);
        return 1;
    case BCHUNK_ANIMATED_TEXTURES:
        ReadAnimatedTextures(chunk, sPackReadLast);
        return 1;
    default:
        return 0;
    }
}

int UnloadTexturePackChunk(bChunk *chunk)
{
    switch (chunk->GetID())
    {
    case BCHUNK_TEXTURE_PACK:
        UnloadPackContainer(chunk);
        return 1;
    case BCHUNK_TEXTURE_PIXELS:
        if (TexturePixelHeader *h = PixelHeaderOf(chunk))
            UnlinkWaiting(h);
        return 1;
    case BCHUNK_ANIMATED_TEXTURES:
        UnloadAnimatedTextures(chunk);
        return 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Streamed textures

TexturePack *eStreamedTexturePackOpened(bChunk *description)
{
    // No pixel data is claimed here and DataSize stays 0; texels come with the members, one at a
    // time.
    return ReadDescription(description);
}

// The member's record: it and its platform record end the member's unpacked
// data; its texels start the member and its palette lies within it.
static TextureInfo *MemberRecord(uint8_t *data, const StreamingEntry *entry)
{
    const uint32_t trailer = TEXTURE_RECORD_SIZE + PLATFORM_RECORD_SIZE;
    // The size is checked first because the subtraction below would wrap for a member shorter than
    // the 156 trailing bytes. A multiple of 4 keeps the record aligned when the buffer is.
    if (entry->UnpackedSize < trailer || (entry->UnpackedSize & 3) != 0)
        return nullptr;
    // For a 64 x 64 palettised texture with 4096 bytes of texels and 1024 of palette, the unpacked
    // size is 5276: the record starts at 5120 and the platform record at 5244.
    TextureInfo *t = (TextureInfo *)(data + entry->UnpackedSize - trailer);
    const int bytesPerTexel = t->Format == TEXTURE_FORMAT_32BIT ? 4 : (t->Format == TEXTURE_FORMAT_8BIT ? 1 : 0);
    const int64_t texels = (int64_t)t->Width * t->Height * bytesPerTexel;
    const int64_t end = entry->UnpackedSize - trailer;
    // ImageSize may exceed what level 0 needs but not fall short of it, and the image must end
    // before the record begins.
    if (bytesPerTexel == 0 || t->NameHash != entry->Hash || texels > (int64_t)t->ImageSize ||
        (int64_t)t->ImageSize > end)
        return nullptr;
    if (t->Format == TEXTURE_FORMAT_8BIT)
    {
        // Both offsets count from the start of the pack's data, so their difference is the
        // palette's place in the member. It has to lie between the texels and the record, on a
        // 4-byte boundary.
        const int64_t at = (int64_t)t->PaletteOffset - t->ImageOffset;
        if (t->PaletteOffset == -1 || t->PaletteSize < PALETTE_BYTES || at < (int64_t)t->ImageSize ||
            at + t->PaletteSize > end || (at & 3) != 0)
            return nullptr;
    }
    else if (t->PaletteSize != 0)
        return nullptr;
    return t;
}

// The pack's data range a member covers.
static int64_t MemberDataSize(const TextureInfo *t)
{
    // With a palette the range runs from the first texel to the palette's end, including any gap
    // between them; an offset of -1 means that the image is all there is.
    return t->PaletteOffset == -1 ? (int64_t)t->ImageSize
                                  : (int64_t)t->PaletteOffset + t->PaletteSize - t->ImageOffset;
}

bool eStreamedTextureLoaded(TexturePack *pack, uint8_t *data, const StreamingEntry *entry)
{
    TextureInfo *t = pack != nullptr ? MemberRecord(data, entry) : nullptr;
    // The hash must be in the pack's index before anything is attached; the undo below looks the
    // entry up again and uses it without a test.
    if (t == nullptr || FindEntry(pack, t->NameHash) == nullptr)
        return false;
    Attach(pack, t, (ePlatformTexture *)(data + entry->UnpackedSize - PLATFORM_RECORD_SIZE), nullptr);
    ResolveAlias(pack, t);
    // The member's own image offset serves as base, so its texels are bound to the very start of
    // the buffer.
    if (!BindPixelData(pack, data, t->ImageOffset, MemberDataSize(t)))
    {
        // The caller is told that the member failed, so the index must not go on pointing into its
        // buffer.
        DetachEntry(FindEntry(pack, t->NameHash));
        return false;
    }
    return true;
}

void eStreamedTextureUnloaded(TexturePack *pack, uint8_t *data, const StreamingEntry *entry)
{
    // The record is found again from the buffer itself, which must therefore still be intact when
    // this is called.
    TextureInfo *t = pack != nullptr ? MemberRecord(data, entry) : nullptr;
    if (t == nullptr)
        return;
    TextureIndexEntry *indexEntry = FindEntry(pack, t->NameHash);
    // If the entry is empty or holds another record, this member is no longer the attached one and
    // the entry is left as it is.
    if (indexEntry == nullptr || indexEntry->Texture.Get() != t)
        return;
    ReleasePixelData(pack, t->ImageOffset, MemberDataSize(t));
    // This is noted beforehand because DetachEntry clears the default texture when it detaches
    // that record.
    const bool wasDefault = t == sDefaultTexture;
    DetachEntry(indexEntry);
    // Entries bound to the default texture follow no pack: they are bound again here.
    if (wasDefault)
        eForgetSolidTextures(pack);
}

void eStreamedTexturePackClosed(TexturePack *pack)
{
    // Records that are still attached are detached along with the pack, so their buffers have to
    // be in memory until this returns.
    if (pack != nullptr)
        CloseDescription(pack);
}
