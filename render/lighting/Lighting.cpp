/*
 * Keeps the loaded light data and answers which lights, materials, rigs and sun direction apply.
 * The chunk loaders store pointers into the chunks' own memory instead of copies, so a chunk must
 * stay in place until its unloader has run. eGatherLights walks the packs and then the dynamic
 * lights and passes candidates to OfferLight, which weighs and stores them. eFindLightMaterial
 * falls back from the named material to the loaded "DEFAULT" and then to the built-in one.
 */
#include "render/lighting/Lighting.h"

#include "base/BoxTree.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"

#include <cstring>

// The built-in rig: three white camera-relative lights of intensity 0.2.
static const eLightRig kDefaultRig = {
    0,
    {},
    {{1, 149.0f, 100.0f, 1.0f, 1.0f, 1.0f, 0.2f},
     {1, 303.0f, 36.0f, 1.0f, 1.0f, 1.0f, 0.2f},
     {1, 76.0f, 22.0f, 1.0f, 1.0f, 1.0f, 0.2f}},
};

static const eLightRig *sRigs;
static int sNumRigs;

// The built-in default material is 160 zero bytes in pool memory, so that the
// solids' light bindings can name it by a 32-bit reference; "DEFAULT" replaces
// it while it is loaded.
static eLightMaterial *sBuiltInDefaultMaterial;
static const eLightMaterial *sLoadedDefaultMaterial;
// Entries 0 to sNumMaterials - 1 are in use without gaps, but unloading can change their order.
static const eLightMaterial *sMaterials[MAX_LIGHT_MATERIALS];
static int sNumMaterials;

// A loaded light pack: its header, tree and lights, in load order.
struct LightPack
{
    eLightPackHeader *Header;
    BoxTree Tree;
    const eLight *Lights;
    int NumLights;
};
static LightPack sPacks[MAX_LIGHT_PACKS];
static int sNumPacks;

// This list links the callers' own nodes, so a node must be removed before its memory goes.
static bTList<eDynamicLightNode> sDynamicLights;

static const eTrackLightingRecord *sTrackLighting;
static int sNumTrackLighting;
static bVector3 sSunDirection(0, 0, 0);

static const uint32_t kDefaultMaterialHash = 0x2C420D64; // "DEFAULT"

const eLightRig *eGetDefaultLightRig() { return &kDefaultRig; }

const eLightRig *eFindLightRig(uint32_t key)
{
    for (int i = 0; i < sNumRigs; i++)
        if (sRigs[i].Key == key) return &sRigs[i];
    return &kDefaultRig;
}

// Calling this again keeps the block and its address, which bindings may hold, and clears it to
// zero.
void eInitDefaultLight()
{
    if (sBuiltInDefaultMaterial == nullptr)
        sBuiltInDefaultMaterial = (eLightMaterial *)bMalloc(DEFAULT_LIGHT_SIZE, 0);
    if (sBuiltInDefaultMaterial != nullptr) std::memset(sBuiltInDefaultMaterial, 0, DEFAULT_LIGHT_SIZE);
}

void *eGetDefaultLight()
{
    // Lets a material lookup work before eInitDefaultLight has been called; the result is null if
    // the allocation fails.
    if (sBuiltInDefaultMaterial == nullptr) eInitDefaultLight();
    return sBuiltInDefaultMaterial;
}

void *eFindLight(uint32_t nameHash)
{
    for (int i = 0; i < sNumMaterials; i++)
        if (sMaterials[i]->NameHash == nameHash) return (void *)sMaterials[i];
    return nullptr;
}

const eLightMaterial *eGetDefaultLightMaterial()
{
    return sLoadedDefaultMaterial != nullptr ? sLoadedDefaultMaterial : (const eLightMaterial *)eGetDefaultLight();
}

const eLightMaterial *eFindLightMaterial(uint32_t nameHash)
{
    const void *found = eFindLight(nameHash);
    return found != nullptr ? (const eLightMaterial *)found : eGetDefaultLightMaterial();
}

int eAddDynamicLight(eDynamicLightNode *node)
{
    if (node == nullptr) return 0;
    sDynamicLights.AddTail(node);
    return 1;
}

int eRemoveDynamicLight(eDynamicLightNode *node)
{
    if (node == nullptr) return 0;
    node->Remove();
    return 1;
}

// A light counts inside its outer radius, with full weight inside the inner
// one and a weight falling linearly in squared distance between them.
static void OfferLight(eLightList *list, const eLight *light, const bVector3 &position)
{
    if (light->Enabled != 1) return;
    const bVector3 d = bVector3(light->Position[0], light->Position[1], light->Position[2]) - position;
    const float s = bDot(d, d);
    const float outer2 = light->OuterRadius * light->OuterRadius;
    // Past this test s is below outer2, so the division below runs just when s lies between inner2
    // and outer2, and its divisor is above 0 even when the radii are equal.
    if (!(s < outer2)) return;
    const float inner2 = light->InnerRadius * light->InnerRadius;
    // Radii 10 and 20 at distance 15 give s = 225 and a weight of 1 - 125 / 300, about 0.58.
    const float weight = s <= inner2 ? 1.0f : 1.0f - (s - inner2) / (outer2 - inner2);
    // A light of another type is dropped, as is one that finds the list full; the ones gathered
    // first stay, whatever their weight.
    if ((light->Type == LIGHT_TYPE_POINT || light->Type == LIGHT_TYPE_SPOT) && list->Count < MAX_GATHERED_LIGHTS)
    {
        list->Lights[list->Count] = light;
        list->Weights[list->Count] = weight;
        list->Count++;
    }
}

int eGatherLights(eLightList *list, const bVector3 &position)
{
    list->Count = 0;
    // Pack lights stop at MAX_PACK_LIGHTS_GATHERED, while the dynamic lights further down are held
    // by OfferLight's limit of MAX_GATHERED_LIGHTS.
    for (int p = 0; p < sNumPacks && list->Count < MAX_PACK_LIGHTS_GATHERED; p++)
    {
        const LightPack &pack = sPacks[p];
        const BoxTreeNode *leaf = pack.Tree.FindLeaf(position.x, position.y, position.z);
        // A ChildCount of 0 or less marks a leaf and is its item count negated: -3 means three
        // light indexes.
        if (leaf == nullptr || leaf->ChildCount > 0) continue;
        const int items = -leaf->ChildCount;
        const uint16_t *indexes = leaf->GetChildOffsets();
        // Only the indexes the tree's block holds are read.
        const uint8_t *blockEnd = pack.Tree.Block + pack.Tree.BlockSize;
        for (int i = 0; i < items && list->Count < MAX_PACK_LIGHTS_GATHERED; i++)
        {
            // The test is on the end of index i, so one cut off by the block's end is not read.
            if ((const uint8_t *)(indexes + i + 1) > blockEnd) break;
            if (indexes[i] < pack.NumLights) OfferLight(list, &pack.Lights[indexes[i]], position);
        }
    }
    for (eDynamicLightNode *node = sDynamicLights.GetHead(); node != sDynamicLights.EndOfList();
         node = node->GetNext())
    {
        if (node->Enabled == 0) continue;
        for (eDynamicLight *light = node->Lights.GetHead(); light != node->Lights.EndOfList();
             light = light->GetNext())
            OfferLight(list, &light->Light, position);
    }
    return list->Count;
}

const bVector3 &eGetSunDirection() { return sSunDirection; }

void eSelectTrackLighting(uint32_t key)
{
    // Cleared first, so key 0, an unknown key and a record that is not of the sun type all leave a
    // zero direction.
    sSunDirection = bVector3(0, 0, 0);
    if (key == 0) return;
    const eTrackLightingRecord *selected = nullptr;
    // The last record with the key wins, unlike eFindLightRig, which takes the first, and its type
    // is tested after the search.
    for (int i = 0; i < sNumTrackLighting; i++)
        if (sTrackLighting[i].Key == key) selected = &sTrackLighting[i];
    if (selected != nullptr && selected->Type == TRACK_LIGHTING_SUN_TYPE)
        sSunDirection = bVector3(selected->SunDirection[0], selected->SunDirection[1], selected->SunDirection[2]);
}

void eClearTrackLighting() { sSunDirection = bVector3(0, 0, 0); }

// The records of a chunk from the payload's first 16-byte boundary to its end.
static int CountRecords(bChunk *chunk, int recordSize, const uint8_t **records)
{
    const uint8_t *start = chunk->GetAlignedData16();
    const uint8_t *end = chunk->GetData() + chunk->GetSize();
    *records = start;
    // A tail shorter than a record is dropped: 200 payload bytes with 8 skipped for alignment hold
    // two 96-byte records.
    return end > start ? (int)((size_t)(end - start) / (size_t)recordSize) : 0;
}

// Like the other chunk handlers here, returns 0 for a chunk with another ID and 1 for its own. A
// second chunk replaces the first one's table.
int LoadTrackLightingChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_LIGHTING) return 0;
    const uint8_t *records;
    sNumTrackLighting = CountRecords(chunk, TRACK_LIGHTING_RECORD_SIZE, &records);
    sTrackLighting = (const eTrackLightingRecord *)records;
    return 1;
}

int UnloadTrackLightingChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_LIGHTING) return 0;
    // The sun direction was copied by eSelectTrackLighting, so it outlasts the table until the
    // next selection or eClearTrackLighting.
    sTrackLighting = nullptr;
    sNumTrackLighting = 0;
    return 1;
}

int LoadLightRigChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_LIGHT_RIGS) return 0;
    // Rigs are read from the very start of the payload, with no step to a 16-byte boundary.
    sRigs = (const eLightRig *)chunk->GetData();
    sNumRigs = (int)(chunk->GetSize() / sizeof(eLightRig));
    return 1;
}

int UnloadLightRigChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_LIGHT_RIGS) return 0;
    sRigs = nullptr;
    sNumRigs = 0;
    return 1;
}

// A kind-3 material joins the registered ones (its platform copy is the
// device's); "DEFAULT" becomes the default. A chunk too short for a material
// is taken and ignored.
int LoadLightMaterialChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_LIGHT_MATERIAL) return 0;
    if (chunk->GetSize() < sizeof(eLightMaterial)) return 1;
    eLightMaterial *m = (eLightMaterial *)chunk->GetData();
    if (m->Kind != LIGHT_MATERIAL_KIND) return 1;
    // Materials are compared by address, so the same chunk is not entered twice, while two
    // materials with one name can both be in, and eFindLight returns the one at the lower index.
    for (int i = 0; i < sNumMaterials; i++)
        if (sMaterials[i] == m) return 1;
    if (sNumMaterials >= MAX_LIGHT_MATERIALS)
    {
        SysPrintAlert("light material 0x%08X: the %d materials are all taken\n", m->NameHash, MAX_LIGHT_MATERIALS);
        return 1;
    }
    sMaterials[sNumMaterials++] = m;
    if (m->NameHash == kDefaultMaterialHash) sLoadedDefaultMaterial = m;
    return 1;
}

int UnloadLightMaterialChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_LIGHT_MATERIAL) return 0;
    if (chunk->GetSize() < sizeof(eLightMaterial)) return 1;
    const eLightMaterial *m = (const eLightMaterial *)chunk->GetData();
    for (int i = 0; i < sNumMaterials; i++)
        if (sMaterials[i] == m)
        {
            // The last entry fills the gap: with four loaded, unloading entry 1 moves entry 3
            // there. If the entry is itself the last, it is just cleared.
            sMaterials[i] = sMaterials[--sNumMaterials];
            sMaterials[sNumMaterials] = nullptr;
            break;
        }
    if (sLoadedDefaultMaterial == m) sLoadedDefaultMaterial = nullptr;
    return 1;
}

static bChunk *FindChild(bChunk *pack, uint32_t id)
{
    // Looks at direct children only; GetLastChunk serves as the end and is not visited itself.
    for (bChunk *c = pack->GetFirstChunk(); c < pack->GetLastChunk(); c = c->GetNext())
        if (c->GetID() == id) return c;
    return nullptr;
}

// A pack is read only when its header is a version-4 header; its tree's root
// lies 16 bytes into the tree's payload and its lights are 96-byte records
// from the light chunk's first 16-byte boundary.
int LoadLightPackChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_LIGHT_PACK) return 0;
    bChunk *header = FindChild(chunk, BCHUNK_LIGHT_PACK_HEADER);
    if (header == nullptr || header->GetSize() < sizeof(eLightPackHeader)) return 1;
    eLightPackHeader *h = (eLightPackHeader *)header->GetAlignedData16();
    // The size is tested again because the step to a 16-byte boundary can push the header past the
    // end of a payload that is long enough by size alone.
    if ((const uint8_t *)(h + 1) > header->GetData() + header->GetSize()) return 1;
    if (h->Version != LIGHT_PACK_VERSION) return 1;
    if (sNumPacks >= MAX_LIGHT_PACKS)
    {
        SysPrintAlert("light pack of section %u: the %d packs are all taken\n", h->SectionId, MAX_LIGHT_PACKS);
        return 1;
    }
    LightPack &pack = sPacks[sNumPacks];
    // A pack without a light chunk keeps the null Lights and the count of 0 set here, so
    // eGatherLights takes no light from it.
    pack = LightPack{};
    pack.Header = h;
    if (bChunk *tree = FindChild(chunk, BCHUNK_LIGHT_PACK_TREE))
    {
        const uint8_t *start = tree->GetAlignedData16();
        const uint8_t *end = tree->GetData() + tree->GetSize();
        if (end > start) pack.Tree.Init(start, (uint32_t)(end - start), 16);
    }
    if (bChunk *lights = FindChild(chunk, BCHUNK_LIGHT_PACK_LIGHTS))
    {
        const uint8_t *records;
        pack.NumLights = CountRecords(lights, (int)sizeof(eLight), &records);
        pack.Lights = (const eLight *)records;
    }
    h->Loaded = 1;
    sNumPacks++;
    return 1;
}

int UnloadLightPackChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_LIGHT_PACK) return 0;
    bChunk *header = FindChild(chunk, BCHUNK_LIGHT_PACK_HEADER);
    if (header == nullptr || header->GetSize() < sizeof(eLightPackHeader)) return 1;
    const eLightPackHeader *h = (const eLightPackHeader *)header->GetAlignedData16();
    if ((const uint8_t *)(h + 1) > header->GetData() + header->GetSize() || h->Version != LIGHT_PACK_VERSION)
        return 1;
    for (int i = 0; i < sNumPacks; i++)
        if (sPacks[i].Header == h)
        {
            // Later packs move down one place, which keeps the load order eGatherLights follows
            // when its limit cuts the lights off; the header's address tells the packs apart.
            for (int j = i + 1; j < sNumPacks; j++) sPacks[j - 1] = sPacks[j];
            sPacks[--sNumPacks] = LightPack{};
            break;
        }
    return 1;
}

// The IDs here must match the ones the handlers test, or a handler returns 0 without doing
// anything.
const ChunkLoaderRow RenderLightChunkLoaderRows[] = {
    {BCHUNK_LIGHT_MATERIAL, LoadLightMaterialChunk, UnloadLightMaterialChunk},
    {BCHUNK_LIGHT_PACK, LoadLightPackChunk, UnloadLightPackChunk},
};
const int RENDER_LIGHT_CHUNK_LOADER_ROWS =
    (int)(sizeof(RenderLightChunkLoaderRows) / sizeof(RenderLightChunkLoaderRows[0]));

int eCountLightMaterials() { return sNumMaterials; }
int eCountLightPacks() { return sNumPacks; }
