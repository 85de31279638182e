/*
 * Turns loaded chunk data into live solids, in place, and keeps models and textures bound to them
 * as data comes and goes. Loading reads a list header, then its solids, and then binds the models
 * that were waiting for those names; unloading hands the models to a duplicate solid or back to
 * the waiting list. Lookups pass a table of hash counts before searching each list's index. While
 * the section move delta is nonzero, unloading parks models with their solid's new address and the
 * next load binds them again. Texture pack dependencies are worked out lazily: changes mark a list
 * stale, and the next query rebuilds it. Records, tables and list links lie in the chunk memory,
 * so that memory must stay put until the unload.
 */
#include "render/packs/Solids.h"

#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/bList.h"
#include "base/bSystemMemory.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "render/engine/eEngine.h"
#include "render/lighting/Lighting.h"
#include "render/packs/PackReports.h"
#include "render/packs/PlatformSolid.h"
#include "render/packs/eRefList.h"
#include "render/packs/TexturePack.h"
#include "render/packs/Textures.h"

#include <cstring>
#include <initializer_list>
#include <new>

// Marks a replacement whose texture has not been looked up yet. It differs from null, so a null
// texture is not looked up again.
TextureInfo *const EREPLACEMENT_LOOK_UP = (TextureInfo *)(intptr_t)-1;

enum
{
    MODEL_SLOTS = 5000,
    // Must stay a power of two, since hashes are reduced with a mask: 0x12345678 & 8191 is 0x1678.
    HASH_COUNT_TABLE = 8192,
    SOLID_RECORD_SIZE = 148,
    MARKER_SIZE = 80,
};

// The texture packs a list's solids use and the entries bound to the default
// texture (kept in pool memory, named by the list header's 32-bit reference).
struct eSolidPackDependencies
{
    bPList Packs;
    // Points at table entries inside the solids, one for each missing hash. These pointers die
    // with a solid's data, which is why unloading a solid marks its list stale.
    bPList DefaultBound;
};

// The solid lists (most recently used first), the loaded solids, the models
// waiting for their solid and the models of a section being relocated.
static eRefList<eSolidPack> sLists;
static eRefList<eSolid> sSolids;
static eModel *sUnresolvedFirst, *sUnresolvedLast;
static eModel *sRelocatingFirst, *sRelocatingLast;
// Loaded solids counted by the low 13 bits of their name hash. A zero proves that no loaded solid
// has the name; a nonzero count may come from another name with the same low bits.
static uint16_t sSolidHashCounts[HASH_COUNT_TABLE];
static int sSolidTotal;
static SlotPool *sModelPool;
static ptrdiff_t sSectionMoveDelta;
static bool sSectionLoading;

// The delta is the new address minus the old one. It has to be nonzero through both the unload at
// the old place and the load at the new one, and zero again for ordinary loading.
void eSetSectionMoveDelta(ptrdiff_t delta)
{
    sSectionMoveDelta = delta;
}

void eSetSectionLoading(bool loading)
{
    // Only decides whether a duplicate found by ReadSolid is also marked as found outside a
    // section.
    sSectionLoading = loading;
}

// ---------------------------------------------------------------------------
// Model lists: the unresolved and relocating lists have native heads, a
// solid's list has its head in the solid record.

static void ModelHead(eModel *model, eModel ***first, eModel ***last, eModel **tmpFirst, eModel **tmpLast)
{
    // Gives the address of the head and tail pointers, so linking and unlinking need no case for
    // each list.
    switch (model->List)
    {
    case EMODEL_UNRESOLVED:
        *first = &sUnresolvedFirst;
        *last = &sUnresolvedLast;
        return;
    case EMODEL_RELOCATING:
        *first = &sRelocatingFirst;
        *last = &sRelocatingLast;
        return;
    // The solid holds its head and tail as references, not native pointers, so they are copied to
    // the caller's temporaries. The caller must write them back, or its changes are lost.
    default:
        *tmpFirst = model->Solid->FirstModel.Get();
        *tmpLast = model->Solid->LastModel.Get();
        *first = tmpFirst;
        *last = tmpLast;
        return;
    }
}

// Does nothing for a model in no list, so it may be called at any time. Solid keeps its value;
// callers overwrite or clear it.
static void UnlinkModel(eModel *model)
{
    if (model->List == EMODEL_IN_NO_LIST)
        return;
    eModel **first, **last, *tmpFirst = nullptr, *tmpLast = nullptr;
    ModelHead(model, &first, &last, &tmpFirst, &tmpLast);
    if (model->Prev != nullptr)
        model->Prev->Next = model->Next;
    else
        *first = model->Next;
    if (model->Next != nullptr)
        model->Next->Prev = model->Prev;
    else
        *last = model->Prev;
    // Writes the temporaries back to the solid, which may now have an empty list.
    if (model->List == EMODEL_BOUND)
    {
        model->Solid->FirstModel = tmpFirst;
        model->Solid->LastModel = tmpLast;
    }
    model->Next = model->Prev = nullptr;
    model->List = EMODEL_IN_NO_LIST;
}

// Appends at the tail. The model must be in no list, or its old neighbours would keep pointing at
// it.
static void LinkModel(eModel *model, uint8_t list, eSolid *solid)
{
    // List and Solid come first because ModelHead picks the list from them.
    model->List = list;
    model->Solid = solid;
    eModel **first, **last, *tmpFirst = nullptr, *tmpLast = nullptr;
    ModelHead(model, &first, &last, &tmpFirst, &tmpLast);
    model->Next = nullptr;
    model->Prev = *last;
    if (*last != nullptr)
        (*last)->Next = model;
    else
        *first = model;
    *last = model;
    if (list == EMODEL_BOUND)
    {
        solid->FirstModel = tmpFirst;
        solid->LastModel = tmpLast;
    }
}

// ---------------------------------------------------------------------------
// Models

void eInitModelPool()
{
    if (sModelPool == nullptr)
    {
        sModelPool = bNewSlotPool((int)sizeof(eModel), MODEL_SLOTS, "eModelSlotPool", 0);
        // Without automatic growth the pool stops at 5000 models, and eNewModel then returns null.
        if (sModelPool != nullptr)
            sModelPool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
    }
}

eModel *eNewModel()
{
    eInitModelPool();
    eModel *model = sModelPool != nullptr ? (eModel *)sModelPool->MallocSlot() : nullptr;
    // Init begins by unlinking, which reads List, so a new slot must not carry an earlier model's
    // bytes.
    if (model != nullptr)
        std::memset((void *)model, 0, sizeof(*model));
    return model;
}

void eFreeModel(eModel *model)
{
    if (model == nullptr)
        return;
    // Takes the model out of its list first; otherwise the list would run through a freed slot.
    model->UnInit();
    sModelPool->FreeSlot(model);
}

// May be called again to give a model another name. It forgets the replacement table, so applied
// replacements have to be undone beforehand. A hash of 0 leaves the model unbound and in no list.
void eModel::Init(uint32_t hash)
{
    UnlinkModel(this);
    NameHash = hash;
    Solid = nullptr;
    ReplacementTable = nullptr;
    ReplacementCount = 0;
    if (hash == 0)
        return;
    // A bound model is named by references in the solid record, which need pool memory. A model
    // elsewhere keeps its hash but joins no list, so later loads do not bind it either.
    if (!bSystemArenaContains(this))
    {
        SysPrintAlert("eModel: a model outside the memory pools cannot wait for its solid; it stays unbound\n");
        return;
    }
    // The model waits first and is bound at once if its solid is loaded; otherwise
    // eResolveSolidModels finds it here later.
    LinkModel(this, EMODEL_UNRESOLVED, nullptr);
    if (eSolid *solid = eFindSolid(hash))
    {
        UnlinkModel(this);
        LinkModel(this, EMODEL_BOUND, solid);
    }
}

void eModel::UnInit()
{
    UnlinkModel(this);
    NameHash = 0;
    Solid = nullptr;
    ReplacementTable = nullptr;
    ReplacementCount = 0;
}

// The table is kept by pointer, not copied: the caller owns it and must keep it alive while it is
// attached. A null table forces the count to 0.
void eModel::AttachReplacementTextureTable(eReplacementTexture *table, uint32_t count)
{
    ReplacementTable = table;
    ReplacementCount = table != nullptr ? count : 0;
}

// Swaps textures between the solid's table and the replacement table. If the solid has A and the
// replacement B, the solid then has B, the replacement keeps A, and Slot remembers where to put it
// back. The table belongs to the solid, so every model bound to it sees B until
// UndoReplacementTextures.
void eModel::ApplyReplacementTextures()
{
    if (Solid == nullptr || ReplacementTable == nullptr)
        return;
    for (uint32_t i = 0; i < ReplacementCount; i++)
    {
        eReplacementTexture &r = ReplacementTable[i];
        // The result replaces the marker, so the lookup is done once even if the textures are
        // applied and undone many times.
        if (r.Replacement != 0 && r.Texture == EREPLACEMENT_LOOK_UP)
            r.Texture = eFindTextureInfo(r.Replacement, 1);
    }
    eTextureTableEntry *table = Solid->Textures.Get();
    for (int s = 0; table != nullptr && s < Solid->TextureCount; s++)
    {
        for (uint32_t i = 0; i < ReplacementCount; i++)
        {
            eReplacementTexture &r = ReplacementTable[i];
            // A set Slot means the replacement is in use already. Each one therefore covers one
            // table entry, and two entries of the same hash need two replacements.
            if (r.Replacement == 0 || r.Hash != table[s].Hash || r.Slot != nullptr)
                continue;
            TextureInfo *previous = table[s].Texture.Get();
            table[s].Texture = r.Texture;
            r.Texture = previous;
            r.Slot = &table[s];
            break;
        }
    }
}

// Goes by the stored slots, not by Solid, so it must run while the table that was changed is still
// in memory. Afterwards r.Texture holds the replacement again, ready for the next apply.
void eModel::UndoReplacementTextures()
{
    for (uint32_t i = 0; ReplacementTable != nullptr && i < ReplacementCount; i++)
    {
        eReplacementTexture &r = ReplacementTable[i];
        if (r.Slot == nullptr)
            continue;
        TextureInfo *applied = r.Slot->Texture.Get();
        r.Slot->Texture = r.Texture;
        r.Texture = applied;
        r.Slot = nullptr;
    }
}

// Without a solid both corners are the origin, so callers get an empty box and not stale values.
void eModel::GetBoundingBox(bVector3 *min, bVector3 *max) const
{
    *min = Solid != nullptr ? Solid->BoxMin : bVector3(0, 0, 0);
    *max = Solid != nullptr ? Solid->BoxMax : bVector3(0, 0, 0);
}

void eModel::GetBoundingSphere(bVector3 *centre, float *radius) const
{
    *centre = Solid != nullptr ? bVector3(Solid->Sphere[0], Solid->Sphere[1], Solid->Sphere[2]) : bVector3(0, 0, 0);
    *radius = Solid != nullptr ? Solid->Sphere[3] : 0.0f;
}

// Sphere is x, y, z and radius. The pointer leads into the solid record and is good only while the
// solid stays loaded.
const float *eModel::GetBoundingSpherePointer() const
{
    return Solid != nullptr ? Solid->Sphere : nullptr;
}

bool eModel::GetSolidFlag40() const
{
    return Solid != nullptr && (Solid->Flags & SOLID_FLAG_QUERIED) != 0;
}

// Steps through the markers: null gives the first one, and each result is passed back to get the
// next. With 3 markers, passing the third computes index 3 and ends with null.
ePositionMarker *eModel::GetNextPositionMarker(ePositionMarker *previous) const
{
    if (Solid == nullptr || Solid->MarkerCount == 0)
        return nullptr;
    ePositionMarker *markers = Solid->Markers.Get();
    if (previous == nullptr)
        return markers;
    const ptrdiff_t next = previous - markers + 1;
    return next > 0 && next < Solid->MarkerCount ? markers + next : nullptr;
}

// Returns the first marker of that name. With no markers the count is 0, so the null table is not
// touched.
ePositionMarker *eModel::FindPositionMarker(uint32_t hash) const
{
    if (Solid == nullptr)
        return nullptr;
    ePositionMarker *markers = Solid->Markers.Get();
    for (int i = 0; i < Solid->MarkerCount; i++)
    {
        if (markers[i].NameHash == hash)
            return &markers[i];
    }
    return nullptr;
}

// Sets each entry with the hash, not just the first. The table is the solid's, so the change shows
// in all models bound to it.
void eModel::SetLightBinding(uint32_t lightHash, void *light) const
{
    if (Solid == nullptr)
        return;
    eLightBinding *lights = Solid->Lights.Get();
    for (int i = 0; i < Solid->LightCount; i++)
    {
        if (lights[i].Hash == lightHash)
            lights[i].Light = light;
    }
}

void eModel::SetMaterial(uint32_t materialHash, const eLightMaterial *material) const
{
    // Materials share the light table and are told apart by hash alone. A null material is
    // ignored, so it cannot clear a binding.
    if (material != nullptr)
        SetLightBinding(materialHash, (void *)material);
}

// ---------------------------------------------------------------------------
// Lookups

static eSolidIndexEntry *FindIndexEntry(eSolidPack *list, uint32_t hash)
{
    // A binary search, so the index must be sorted by hash. An entry that is found may still have
    // a null solid: listed, but not loaded.
    return (eSolidIndexEntry *)eBinarySearchU32(hash, list->Index.Get(), (int)list->SolidCount, 0,
                                                (int)sizeof(eSolidIndexEntry));
}

// With a list given, only that list is searched. Without one, all lists are tried from the front
// and the first loaded match wins, so list order decides between duplicates.
eSolid *eFindSolid(uint32_t hash, eSolidPack *list)
{
    // Most misses can end here without a search in any index.
    if (sSolidHashCounts[hash & (HASH_COUNT_TABLE - 1)] == 0)
        return nullptr;
    if (list != nullptr)
    {
        eSolidIndexEntry *entry = FindIndexEntry(list, hash);
        return entry != nullptr ? entry->Solid.Get() : nullptr;
    }
    for (eSolidPack *l = sLists.First; l != nullptr; l = l->Next.Get())
    {
        eSolidIndexEntry *entry = FindIndexEntry(l, hash);
        if (entry == nullptr || entry->Solid.IsNull())
            continue;
        // Moves the list that answered to the front, so runs of lookups in one pack stay short.
        // The function returns straight after, as l->Next no longer leads through the rest of the
        // lists.
        if (l != sLists.First)
        {
            sLists.Remove(l);
            sLists.AddHead(l);
        }
        return entry->Solid.Get();
    }
    return nullptr;
}

int eCountLoadedSolids()
{
    return sSolidTotal;
}

int eCountUnresolvedModels()
{
    int n = 0;
    for (eModel *m = sUnresolvedFirst; m != nullptr; m = m->Next)
        n++;
    return n;
}

int eCountSolidPacks()
{
    int n = 0;
    for (eSolidPack *l = sLists.First; l != nullptr; l = l->Next.Get())
        n++;
    return n;
}

// ---------------------------------------------------------------------------
// Reading lists and solids

static void Report(const char *what, const char *name, const char *why)
{
    ePackReport("solid pack: %s \"%.55s\" refused: %s", what, name, why);
}

static bool IsAligned4(const void *p)
{
    return ((uintptr_t)p & 3) == 0;
}

static eSolidPackDependencies *Dependencies(eSolidPack *list)
{
    if (list->Dependencies.IsNull())
    {
        void *memory = bMalloc((int)sizeof(eSolidPackDependencies), 0);
        if (memory == nullptr)
            return nullptr;
        // The memory comes raw from bMalloc, so the lists are constructed in place;
        // FreeDependencies must call the destructor by hand.
        list->Dependencies = new (memory) eSolidPackDependencies;
    }
    return list->Dependencies.Get();
}

static void FreeDependencies(eSolidPack *list)
{
    eSolidPackDependencies *d = list->Dependencies.Get();
    if (d == nullptr)
        return;
    // Nodes go first, then the object, then its memory. The packs and table entries they point at
    // are not owned here and stay.
    d->Packs.Clear();
    d->DefaultBound.Clear();
    d->~eSolidPackDependencies();
    bFree(d);
    list->Dependencies = nullptr;
}

// Resets the bookkeeping fields, as the header comes from file data. A count of 0 is right for a
// list without solids; the first solid read marks it stale.
void eLinkSolidPack(eSolidPack *list)
{
    list->Loaded = 1;
    list->DependencyCount = 0;
    list->DefaultBoundCount = 0;
    list->Dependencies = nullptr;
    // A new list joins at the tail, so it is searched after those already loaded.
    sLists.AddTail(list);
}

// Does not touch the solids, which have to be unloaded before this while their list can still be
// found.
static void UnlinkSolidPack(eSolidPack *list)
{
    sLists.Remove(list);
    FreeDependencies(list);
    list->Loaded = 0;
}

// Reads a 0x80134001 list: its header must be whole, its index must hold the
// header's solid count and its tables must lie on 4-byte boundaries.
static eSolidPack *ReadList(bChunk *chunk)
{
    bChunk *header = nullptr, *index = nullptr, *table = nullptr;
    // The first chunk of each kind counts; later ones are ignored.
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        const uint32_t id = c->GetID();
        if (id == BCHUNK_SOLID_LIST_HEADER && header == nullptr)
            header = c;
        else if (id == BCHUNK_SOLID_LIST_INDEX && index == nullptr)
            index = c;
        else if (id == BCHUNK_SOLID_LIST_STREAMING && table == nullptr)
            table = c;
    }
    if (header == nullptr || header->GetSize() < sizeof(eSolidPack) || !IsAligned4(header->GetData()))
    {
        Report("list", "<null>", "its header is missing or short");
        return nullptr;
    }
    eSolidPack *list = (eSolidPack *)header->GetData();
    // Until it is linked the list counts as not loaded, whatever the file says.
    list->Loaded = 0;
    // The name field may fill all 56 bytes without a terminator, so a terminated copy is made for
    // the reports.
    char name[57];
    std::memcpy(name, list->Name, 56);
    name[56] = 0;
    // The product is taken in 64 bits so that a huge solid count cannot wrap round and pass as a
    // small one.
    if (index == nullptr || !IsAligned4(index->GetData()) ||
        (uint64_t)list->SolidCount * sizeof(eSolidIndexEntry) > index->GetSize() ||
        (table != nullptr && !IsAligned4(table->GetData())))
    {
        Report("list", name, "its index does not hold its solids");
        return nullptr;
    }
    if (!bSystemArenaContains(chunk))
    {
        Report("list", name, "it lies outside the memory pools");
        return nullptr;
    }
    list->Index = (eSolidIndexEntry *)index->GetData();
    // The streaming table is optional and needs 24 bytes per solid, so 10 solids need 240. A
    // shorter one is ignored and the list is still accepted.
    list->StreamingTable = table != nullptr && (uint64_t)list->SolidCount * 24 <= table->GetSize()
                               ? (StreamingEntry *)table->GetData()
                               : nullptr;
    eSolidIndexEntry *entries = list->Index.Get();
    // The file's values are no valid references. Lookups treat a non-null entry as a loaded solid,
    // so all must be cleared before the list is linked.
    for (uint32_t i = 0; i < list->SolidCount; i++)
        entries[i].Solid = nullptr;
    eLinkSolidPack(list);
    return list;
}

static void BindTextures(eSolid *solid)
{
    eTextureTableEntry *table = solid->Textures.Get();
    for (int i = 0; table != nullptr && i < solid->TextureCount; i++)
        table[i].Texture = eFindTextureInfo(table[i].Hash, 1);
}

// A light that is not found falls back to the default one. Unlike the textures, lights are bound
// again during a section move too.
static void BindLights(eSolid *solid)
{
    eLightBinding *lights = solid->Lights.Get();
    for (int i = 0; lights != nullptr && i < solid->LightCount; i++)
    {
        void *light = eFindLight(lights[i].Hash);
        lights[i].Light = light != nullptr ? light : eGetDefaultLight();
    }
}

// Walks all loaded solids, since a duplicate may be in any list or be missing from its list's
// index.
static eSolid *FindOtherLoaded(const eSolid *solid)
{
    for (eSolid *s = sSolids.First; s != nullptr; s = s->Next.Get())
    {
        if (s != solid && s->NameHash == solid->NameHash)
            return s;
    }
    return nullptr;
}

static uint8_t *AlignedPayload(bChunk *c)
{
    // Rounds the address 8 bytes past the chunk's start up to a multiple of 16: a chunk at 0x1004
    // gives 0x1010. The result depends on where the chunk lies, so loading and unloading must see
    // it at the same place.
    return (uint8_t *)(((uintptr_t)c + 23) & ~(uintptr_t)15);
}

static uint8_t *PayloadEnd(bChunk *c)
{
    return c->GetData() + c->GetSize();
}

// Reads a 0x80134010 solid into a list; null when it holds no whole record or
// its tables do not lie on 4-byte boundaries.
static eSolid *ReadSolid(eSolidPack *list, bChunk *chunk)
{
    bChunk *record = nullptr, *textures = nullptr, *lights = nullptr, *geometry = nullptr, *entries8 = nullptr,
           *entries12 = nullptr, *markers = nullptr, *blob = nullptr, *mesh = nullptr;
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        switch (c->GetID())
        {
        case BCHUNK_SOLID_RECORD:
            // The first record is the solid (the one its unload finds).
            if (record == nullptr) record = c;
            break;
        case BCHUNK_SOLID_TEXTURES: textures = c; break;
        case BCHUNK_SOLID_LIGHTS: lights = c; break;
        case BCHUNK_SOLID_GEOMETRY: geometry = c; break;
        case BCHUNK_SOLID_GEOMETRY8: entries8 = c; break;
        case BCHUNK_SOLID_GEOMETRY12: entries12 = c; break;
        case BCHUNK_SOLID_MARKERS: markers = c; break;
        case BCHUNK_SOLID_BLOB: blob = c; break;
        case BCHUNK_SOLID_MESH: mesh = c; break;
        default: break;
        }
    }
    // Alignment can skip bytes of the payload, so the room is measured from the aligned start.
    if (record == nullptr || AlignedPayload(record) + SOLID_RECORD_SIZE > PayloadEnd(record))
    {
        Report("solid of list", list->Name, "it holds no whole solid record");
        return nullptr;
    }
    // Nothing has been written to the solid yet, so refusing it here leaves no state to undo.
    for (bChunk *table : {textures, lights, geometry, entries8, entries12})
    {
        if (table != nullptr && !IsAligned4(table->GetData()))
        {
            Report("solid of list", list->Name, "its tables do not lie on 4-byte boundaries");
            return nullptr;
        }
    }
    eSolid *solid = (eSolid *)AlignedPayload(record);
    // Counts beyond what the tables hold are cut to them.
    const uint32_t textureEntries = textures != nullptr ? textures->GetSize() / sizeof(eTextureTableEntry) : 0;
    if (solid->TextureCount > textureEntries)
        solid->TextureCount = (uint8_t)textureEntries;
    // LightCount is signed: a negative value becomes 0, and a count of 12 with room for 9 entries
    // becomes 9.
    const uint32_t lightEntries = lights != nullptr ? lights->GetSize() / sizeof(eLightBinding) : 0;
    if (solid->LightCount < 0)
        solid->LightCount = 0;
    else if ((uint32_t)solid->LightCount > lightEntries)
        solid->LightCount = (int8_t)lightEntries;
    solid->Textures = textures != nullptr ? (eTextureTableEntry *)textures->GetData() : nullptr;
    solid->Lights = lights != nullptr ? (eLightBinding *)lights->GetData() : nullptr;
    // The record's own marker count is ignored and taken from the chunk: 170 bytes after alignment
    // hold 2 markers of 80. The cap of 255 keeps it within the 8-bit field.
    solid->Markers = nullptr;
    solid->MarkerCount = 0;
    if (markers != nullptr && AlignedPayload(markers) <= PayloadEnd(markers))
    {
        const ptrdiff_t count = (PayloadEnd(markers) - AlignedPayload(markers)) / MARKER_SIZE;
        solid->Markers = (ePositionMarker *)AlignedPayload(markers);
        solid->MarkerCount = (uint8_t)(count < 255 ? count : 255);
    }
    // Geometry is optional. Its entry counts come from the sizes of the two chunks, at 8 and 12
    // bytes each, and are held at 0xFFFF to fit 16 bits.
    solid->Geometry = nullptr;
    if (geometry != nullptr && geometry->GetSize() >= sizeof(eSolidGeometry))
    {
        eSolidGeometry *g = (eSolidGeometry *)geometry->GetData();
        g->Entries8 = entries8 != nullptr ? entries8->GetData() : nullptr;
        g->Entries12 = entries12 != nullptr ? entries12->GetData() : nullptr;
        const uint32_t n8 = entries8 != nullptr ? entries8->GetSize() / 8 : 0;
        const uint32_t n12 = entries12 != nullptr ? entries12->GetSize() / 12 : 0;
        g->Count8 = (uint16_t)(n8 < 0xFFFF ? n8 : 0xFFFF);
        g->Count12 = (uint16_t)(n12 < 0xFFFF ? n12 : 0xFFFF);
        solid->Geometry = g;
    }
    solid->Blob = blob != nullptr ? blob->GetData() : nullptr;
    // The links in the record are file data; they must be null before any model or list uses them.
    solid->FirstModel = nullptr;
    solid->LastModel = nullptr;
    solid->Next = nullptr;
    solid->Prev = nullptr;
    if (mesh != nullptr)
        eLoadSolidPlatformData(solid, mesh);

    // Set only after the last check that can refuse the solid, since UnloadSolid trusts it to mean
    // that the counts and lists below include this solid.
    solid->Loaded = 1;
    list->DependencyCount = SOLID_DEPENDENCIES_STALE;
    // During a section move the entries keep the texture references they had; RebindEntriesOfPack
    // shifts those whose pack moves.
    if (sSectionMoveDelta == 0)
        BindTextures(solid);
    BindLights(solid);
    // Both solids of a pair are marked, so whichever unloads first makes DetachModels look for the
    // other.
    if (sSectionMoveDelta == 0 && (solid->Flags & SOLID_FLAG_DUPLICATE_ALLOWED) == 0)
    {
        if (eSolid *other = FindOtherLoaded(solid))
        {
            uint16_t marks = SOLID_FLAG_DUPLICATE;
            if (!sSectionLoading)
                marks |= SOLID_FLAG_DUPLICATE_OUTSIDE_SECTION;
            solid->Flags |= marks;
            other->Flags |= marks;
        }
    }
    // A duplicate within the same list takes over the entry. A solid whose hash is not in the
    // index is loaded, but eFindSolid cannot reach it.
    if (eSolidIndexEntry *entry = FindIndexEntry(list, solid->NameHash))
        entry->Solid = solid;
    // UnloadSolid takes back the list link, the hash count and the total; the two places must
    // change together.
    sSolids.AddTail(solid);
    sSolidHashCounts[solid->NameHash & (HASH_COUNT_TABLE - 1)]++;
    sSolidTotal++;
    eSetCachedTexturesChanged();
    return solid;
}

void eResolveSolidModels(eSolidPack *list)
{
    if (sSectionMoveDelta != 0)
    {
        // DetachModels already stored the solid's new address in each model, so no lookup by name
        // is needed. Unlinking removes the head, which ends the loop.
        while (eModel *model = sRelocatingFirst)
        {
            eSolid *solid = model->Solid;
            UnlinkModel(model);
            LinkModel(model, EMODEL_BOUND, solid);
        }
        return;
    }
    eModel *next = nullptr;
    for (eModel *model = sUnresolvedFirst; model != nullptr; model = next)
    {
        // Read before the model moves to the solid's list, where its Next changes.
        next = model->Next;
        if (model->NameHash == 0)
            continue;
        // Searches just this list, so models waiting for solids of other lists stay where they
        // are.
        eSolid *solid = eFindSolid(model->NameHash, list);
        if (solid == nullptr)
            continue;
        UnlinkModel(model);
        LinkModel(model, EMODEL_BOUND, solid);
    }
}

static void DetachModels(eSolid *solid)
{
    eSolid *heir = nullptr;
    // The heir is another loaded solid of the same name. It is not sought during a move, when
    // models stay with their own solid.
    if (sSectionMoveDelta == 0 && (solid->Flags & SOLID_FLAG_DUPLICATE) != 0)
        heir = FindOtherLoaded(solid);
    // Each unlink moves the solid's head on, so the loop runs until no model is left.
    while (eModel *model = solid->FirstModel.Get())
    {
        UnlinkModel(model);
        // The moved solid does not exist yet; only its future address is stored. ReadSolid finds
        // the record by rounding to 16 bytes, so the delta must be a multiple of 16 for the two to
        // agree.
        if (sSectionMoveDelta != 0)
            LinkModel(model, EMODEL_RELOCATING, (eSolid *)((uint8_t *)solid + sSectionMoveDelta));
        else if (heir != nullptr)
            LinkModel(model, EMODEL_BOUND, heir);
        else
            LinkModel(model, EMODEL_UNRESOLVED, nullptr);
    }
}

static void UnloadSolid(eSolidPack *list, eSolid *solid)
{
    // A solid that was refused or is already unloaded was never counted, or is no longer, so
    // taking it off again would spoil the counts.
    if (solid->Loaded == 0)
        return;
    eReleaseSolidPlatformData(eFindSolidPlatformData(solid));
    eSolidIndexEntry *entry = list != nullptr ? FindIndexEntry(list, solid->NameHash) : nullptr;
    // The entry may belong to a duplicate read later into the same list; that one must stay
    // findable.
    if (entry != nullptr && entry->Solid.Get() == solid)
        entry->Solid = nullptr;
    sSolidHashCounts[solid->NameHash & (HASH_COUNT_TABLE - 1)]--;
    sSolidTotal--;
    if (list != nullptr)
        list->DependencyCount = SOLID_DEPENDENCIES_STALE;
    // Models must leave while the solid's record is still intact, since their list hangs from it.
    DetachModels(solid);
    sSolids.Remove(solid);
    solid->Loaded = 0;
    eSetCachedTexturesChanged();
}

static eSolid *SolidOfChunk(bChunk *chunk);

// A solid that is not read counts as not loaded, whatever its record says.
static void MarkNotLoaded(bChunk *chunk)
{
    if (eSolid *solid = SolidOfChunk(chunk))
        solid->Loaded = 0;
}

static eSolid *SolidOfChunk(bChunk *chunk)
{
    // The first record chunk, as the solid is read from it; none when it is not whole.
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() == BCHUNK_SOLID_RECORD)
            return AlignedPayload(c) + SOLID_RECORD_SIZE <= PayloadEnd(c) ? (eSolid *)AlignedPayload(c) : nullptr;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Chunk loaders

int LoadSolidPackChunk(bChunk *chunk)
{
    // Returns 0 for a chunk of another kind and 1 for its own, even if lists or solids in it were
    // refused.
    if (chunk->GetID() != BCHUNK_SOLID_PACK)
        return 0;
    eSolidPack *list = nullptr;
    // Remembers that a list chunk was seen, even a refused one, so its solids are skipped without
    // a further report each.
    bool listed = false;
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() == BCHUNK_SOLID_LIST)
        {
            // The list before is complete once the next one starts. Its models are bound now
            // because eResolveSolidModels looks at one list at a time.
            if (list != nullptr)
                eResolveSolidModels(list);
            list = ReadList(c);
            listed = true;
        }
        else if (c->GetID() == BCHUNK_SOLID)
        {
            // Done before reading, so a solid that is skipped or refused cannot be taken for
            // loaded at the unload.
            MarkNotLoaded(c);
            if (list != nullptr)
                ReadSolid(list, c);
            else if (!listed)
                Report("solid", "<no list>", "no solid list comes before it");
        }
    }
    // The last list has no successor to trigger its binding.
    if (list != nullptr)
        eResolveSolidModels(list);
    return 1;
}

// Walks the same chunks as the load, which must still be at the address they were loaded from.
// Lists and solids that were refused are recognised by Loaded being 0.
int UnloadSolidPackChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SOLID_PACK)
        return 0;
    eSolidPack *list = nullptr;
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() == BCHUNK_SOLID_LIST)
        {
            // The header the list was read from: its first header chunk, when it is whole.
            list = nullptr;
            for (bChunk *h = c->GetFirstChunk(); h < c->GetLastChunk(); h = h->GetNext())
            {
                if (h->GetID() != BCHUNK_SOLID_LIST_HEADER)
                    continue;
                if (h->GetSize() >= sizeof(eSolidPack) && IsAligned4(h->GetData()) &&
                    ((eSolidPack *)h->GetData())->Loaded != 0)
                    list = (eSolidPack *)h->GetData();
                break;
            }
        }
        else if (c->GetID() == BCHUNK_SOLID && list != nullptr)
        {
            if (eSolid *solid = SolidOfChunk(c))
                UnloadSolid(list, solid);
        }
        // A list goes once its last solid has: look ahead for the next list or the end.
        bChunk *next = c->GetNext();
        if (list != nullptr && (next >= chunk->GetLastChunk() || next->GetID() == BCHUNK_SOLID_LIST))
        {
            UnlinkSolidPack(list);
            list = nullptr;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Texture-pack dependencies

static bool ContainsObject(bPList *list, const void *object)
{
    // Compares addresses, whereas ContainsHash compares names: many table entries can miss the
    // same texture.
    return list->Find(object) != nullptr;
}

static bool ContainsHash(bPList *list, uint32_t hash)
{
    for (bPNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
    {
        if (((eTextureTableEntry *)n->GetObject())->Hash == hash)
            return true;
    }
    return false;
}

static bool IsDefaultBound(const eTextureTableEntry &entry)
{
    // Both cases mean that the entry still waits for its real texture.
    TextureInfo *t = entry.Texture.Get();
    return t == nullptr || t == eGetDefaultTexture();
}

// Calls visit(solid) for every solid the list's index holds.
template <typename F> static void ForEachSolid(eSolidPack *list, F visit)
{
    eSolidIndexEntry *entries = list->Index.Get();
    for (uint32_t i = 0; entries != nullptr && i < list->SolidCount; i++)
    {
        if (eSolid *solid = entries[i].Solid.Get())
            visit(solid);
    }
}

// Rebuilds both lists from the texture tables, and only when the count holds the stale marker. If
// the memory cannot be had, the marker stays and the next call tries again.
void eUpdateSolidPackDependencies(eSolidPack *list)
{
    if (list->DependencyCount != SOLID_DEPENDENCIES_STALE)
        return;
    eSolidPackDependencies *d = Dependencies(list);
    if (d == nullptr)
        return;
    // Old entries may point into unloaded solids, so they are thrown away unread.
    d->Packs.Clear();
    d->DefaultBound.Clear();
    int packs = 0, defaults = 0;
    ForEachSolid(list, [&](eSolid *solid) {
        eTextureTableEntry *table = solid->Textures.Get();
        for (int i = 0; table != nullptr && i < solid->TextureCount; i++)
        {
            if (IsDefaultBound(table[i]))
            {
                // One entry stands for all those with the same missing hash. It is counted only if
                // the node could be added, so the count matches the list.
                if (!ContainsHash(&d->DefaultBound, table[i].Hash) && d->DefaultBound.AddTail(&table[i]) != nullptr)
                    defaults++;
            }
            else
            {
                TexturePack *pack = (TexturePack *)table[i].Texture->Pack.Get();
                if (pack != nullptr && !ContainsObject(&d->Packs, pack) && d->Packs.AddTail(pack) != nullptr)
                    packs++;
            }
        }
    });
    // Held one below the marker, so a true count is never mistaken for stale.
    list->DependencyCount = (uint16_t)(packs < SOLID_DEPENDENCIES_STALE ? packs : SOLID_DEPENDENCIES_STALE - 1);
    list->DefaultBoundCount = (uint16_t)defaults;
}

int eCountSolidPackDependencies(eSolidPack *list, int *defaultBound)
{
    // Brings the lists up to date first, so the counts reflect the solids loaded now.
    eUpdateSolidPackDependencies(list);
    if (defaultBound != nullptr)
        *defaultBound = list->DefaultBoundCount;
    return list->DependencyCount;
}

// Works in two passes. The first tries the pack on the missing hashes, one entry each, and ends
// early if none is found. The second walks all solids for the other entries: if three solids miss
// one hash, the first pass binds one and the second the other two.
static void RebindLoaded(eSolidPack *list, TexturePack *pack)
{
    eUpdateSolidPackDependencies(list);
    eSolidPackDependencies *d = list->Dependencies.Get();
    if (d == nullptr)
        return;
    bool changed = false;
    bPNode *next = nullptr;
    for (bPNode *n = d->DefaultBound.GetHead(); n != d->DefaultBound.EndOfList(); n = next)
    {
        // Fetched before the node may be removed below.
        next = n->GetNext();
        eTextureTableEntry *entry = (eTextureTableEntry *)n->GetObject();
        TextureInfo *t = pack->FindTexture(entry->Hash);
        if (t == nullptr)
            continue;
        t->UsedMark = 1;
        entry->Texture = t;
        d->DefaultBound.Remove(n);
        list->DefaultBoundCount--;
        changed = true;
    }
    if (!changed)
        return;
    // The counts are adjusted in place, so a full rebuild is not needed.
    if (!ContainsObject(&d->Packs, pack) && d->Packs.AddTail(pack) != nullptr)
        list->DependencyCount++;
    ForEachSolid(list, [&](eSolid *solid) {
        eTextureTableEntry *table = solid->Textures.Get();
        for (int i = 0; table != nullptr && i < solid->TextureCount; i++)
        {
            if (!IsDefaultBound(table[i]))
                continue;
            if (TextureInfo *t = pack->FindTexture(table[i].Hash))
                table[i].Texture = t;
        }
    });
}

// Binds again the entries of the list's solids whose texture belongs to the
// pack: another pack's texture of the entry's name, else the default texture.
// With gone only the entries the pack no longer has loaded (and, during a
// section move, the entries move with the pack's data instead). True when an
// entry changed.
static bool RebindEntriesOfPack(eSolidPack *list, TexturePack *pack, bool gone)
{
    bool changed = false;
    ForEachSolid(list, [&](eSolid *solid) {
        eTextureTableEntry *table = solid->Textures.Get();
        for (int i = 0; table != nullptr && i < solid->TextureCount; i++)
        {
            TextureInfo *t = table[i].Texture.Get();
            if (t == nullptr || t->Pack.Get() != pack)
                continue;
            // The texture moves with its pack's data, so the reference is shifted by the delta. It
            // still names the same texture, so this does not count as a change.
            if (gone && sSectionMoveDelta != 0)
            {
                table[i].Texture.Relocate(sSectionMoveDelta);
                continue;
            }
            if (gone && pack->FindTexture(table[i].Hash) != nullptr)
                continue;
            // Only other loaded textures of that name or the default one can follow, so no entry
            // is left on the pack's data.
            TextureInfo *other = eFindTextureInfo(table[i].Hash, 0, 0);
            table[i].Texture = other != nullptr ? other : eGetDefaultTexture();
            changed = true;
        }
    });
    return changed;
}

static void RebindReleased(eSolidPack *list, TexturePack *pack)
{
    eUpdateSolidPackDependencies(list);
    eSolidPackDependencies *d = list->Dependencies.Get();
    // A list that uses nothing from the pack is left without walking its solids.
    if (d == nullptr || !ContainsObject(&d->Packs, pack))
        return;
    if (RebindEntriesOfPack(list, pack, true))
    {
        // Entries may now use other packs or the default texture, so both lists are rebuilt at
        // once.
        list->DependencyCount = SOLID_DEPENDENCIES_STALE;
        eUpdateSolidPackDependencies(list);
    }
}

// Moves entries off the pack even where it still has their texture. The lists are only marked
// stale and are rebuilt when next asked for.
void eForgetSolidTextures(TexturePack *pack)
{
    for (eSolidPack *list = sLists.First; list != nullptr; list = list->Next.Get())
    {
        if (RebindEntriesOfPack(list, pack, false))
            list->DependencyCount = SOLID_DEPENDENCIES_STALE;
    }
}

void eRebindSolidTextures(TexturePack *pack, bool loaded)
{
    // During a move the entries were already shifted when the pack was released.
    if (loaded && sSectionMoveDelta != 0)
        return;
    for (eSolidPack *list = sLists.First; list != nullptr; list = list->Next.Get())
    {
        if (loaded)
            RebindLoaded(list, pack);
        else
            RebindReleased(list, pack);
    }
}

// ---------------------------------------------------------------------------
// Streamed solids

eSolidPack *eStreamedSolidPackOpened(bChunk *list)
{
    // Links the list with no solids loaded; they come one by one through eStreamedSolidLoaded.
    // Null when the list is refused.
    return ReadList(list);
}

// Takes one solid chunk in its own buffer, which is used in place and must stay there until
// eStreamedSolidUnloaded gets the same address.
bool eStreamedSolidLoaded(eSolidPack *list, uint8_t *data, uint32_t size)
{
    bChunk *chunk = (bChunk *)data;
    // The order matters: the size is tested before the header is read, and the whole chunk must
    // fit the buffer before its tree is walked. The sum is in 64 bits so that a huge chunk size
    // cannot wrap.
    if (list == nullptr || size < (uint32_t)BCHUNK_HEADER_SIZE || chunk->GetID() != BCHUNK_SOLID ||
        (uint64_t)chunk->GetSize() + BCHUNK_HEADER_SIZE > size ||
        bCheckChunkTree(chunk, (int)chunk->GetSize() + BCHUNK_HEADER_SIZE) != BCHUNK_TREE_OK)
        return false;
    MarkNotLoaded(chunk);
    if (ReadSolid(list, chunk) == nullptr)
        return false;
    // Each solid binds its waiting models as soon as it arrives.
    eResolveSolidModels(list);
    return true;
}

void eStreamedSolidUnloaded(eSolidPack *list, uint8_t *data)
{
    // Data that was refused is skipped, since it holds no whole record or its solid counts as not
    // loaded.
    if (eSolid *solid = SolidOfChunk((bChunk *)data))
        UnloadSolid(list, solid);
}

void eStreamedSolidPackClosed(eSolidPack *list)
{
    // Loaded is cleared by the unlink, so closing a list twice does nothing. Its solids have to be
    // unloaded before this.
    if (list != nullptr && list->Loaded != 0)
        UnlinkSolidPack(list);
}
