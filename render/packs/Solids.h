#pragma once
// Solids and models. An eSolid is a piece of geometry read in place from a
// solid-pack chunk: its bounds, texture table, light bindings, position
// markers and platform mesh. Solids are grouped in solid lists (eSolidPack),
// each with a sorted index of the solid name hashes it can hold; a list is
// resident in a bundle or is the header of a solid streaming pack whose
// solids arrive one by one. An eModel is a small instance record that names a
// solid by hash: it binds to the solid as soon as one of that name is loaded
// and goes back to the unresolved models when the solid goes.
//
// Chunk tree:
//   0x80134000 container: 0x80134001 lists, each followed by its 0x80134010 solids
//   0x80134001 container: 0x134002 list header, 0x134003 index (8-byte
//     entries sorted by hash), 0x134004 streaming table (24-byte entries),
//     0x80134008 platform part (not read)
//   0x80134010 container: 0x134011 solid record (from the payload's first
//     16-byte boundary), 0x134012 texture table, 0x134013 light bindings,
//     0x134017 geometry record, 0x134018 and 0x134019 geometry entries,
//     0x13401A position markers (80 bytes each, from the first 16-byte
//     boundary), 0x13401B blob, 0x80134100 platform mesh
#include "base/bRef32.h"
#include "base/bVector.h"

#include <cstddef>
#include <cstdint>

struct bChunk;
struct TextureInfo;
struct TexturePack;
struct eLightMaterial;
struct eModel;
struct eSolid;
struct StreamingEntry;

const uint32_t BCHUNK_SOLID_PACK = 0x80134000u;
const uint32_t BCHUNK_SOLID_LIST = 0x80134001u;
const uint32_t BCHUNK_SOLID_LIST_HEADER = 0x134002u;
const uint32_t BCHUNK_SOLID_LIST_INDEX = 0x134003u;
const uint32_t BCHUNK_SOLID_LIST_STREAMING = 0x134004u;
const uint32_t BCHUNK_SOLID_LIST_PLATFORM = 0x80134008u;
const uint32_t BCHUNK_SOLID = 0x80134010u;
const uint32_t BCHUNK_SOLID_RECORD = 0x134011u;
const uint32_t BCHUNK_SOLID_TEXTURES = 0x134012u;
const uint32_t BCHUNK_SOLID_LIGHTS = 0x134013u;
const uint32_t BCHUNK_SOLID_GEOMETRY = 0x134017u;
const uint32_t BCHUNK_SOLID_GEOMETRY8 = 0x134018u;
const uint32_t BCHUNK_SOLID_GEOMETRY12 = 0x134019u;
const uint32_t BCHUNK_SOLID_MARKERS = 0x13401Au;
const uint32_t BCHUNK_SOLID_BLOB = 0x13401Bu;
const uint32_t BCHUNK_SOLID_MESH = 0x80134100u;

struct eSolidIndexEntry
{
    uint32_t Hash;
    bRef32<eSolid> Solid; // 0 in the file; the loaded solid
};
static_assert(sizeof(eSolidIndexEntry) == 8, "file layout");

struct eTextureTableEntry
{
    uint32_t Hash;
    bRef32<TextureInfo> Texture; // bound at load
};
static_assert(sizeof(eTextureTableEntry) == 8, "file layout");

struct eLightBinding
{
    uint32_t Hash;
    bRef32<void> Light; // bound at load
};
static_assert(sizeof(eLightBinding) == 8, "file layout");

struct eSolidGeometry
{
    bRef32<void> Entries8;  // the 0x134018 payload
    bRef32<void> Entries12; // the 0x134019 payload
    uint16_t Count8;
    uint16_t Count12;
};
static_assert(sizeof(eSolidGeometry) == 12, "file layout");

struct ePositionMarker
{
    uint32_t NameHash;
    uint8_t Rest[76]; // a matrix and more, read by the users of markers
};
static_assert(sizeof(ePositionMarker) == 80, "file layout");

struct eSolidPackDependencies;

// A solid list: the 0x134002 payload.
struct eSolidPack
{
    bRef32<eSolidPack> Next;                      // +0: the list of solid lists
    bRef32<eSolidPack> Prev;
    uint32_t Unused8;                             // +8
    uint32_t SolidCount;                          // +12: entries of the index and the streaming table
    char Name[56];                                // +16
    uint8_t Unused72[32];
    uint32_t ResourceOffset;                      // +104: a bundle region loaded with a streaming pack's header
    uint32_t ResourceSize;                        // +108
    uint16_t Unused112;
    uint16_t Loaded;                              // +114
    bRef32<eSolidIndexEntry> Index;               // +116
    bRef32<StreamingEntry> StreamingTable;        // +120
    uint16_t DependencyCount;                     // +124: 0xFFFF = rebuild the dependencies
    uint16_t DefaultBoundCount;                   // +126
    bRef32<eSolidPackDependencies> Dependencies;  // +128: the texture packs the solids use and the entries bound to the default texture
    uint32_t Unused132;
    uint8_t Unused136[8];
};
static_assert(sizeof(eSolidPack) == 144, "file layout");
static_assert(offsetof(eSolidPack, ResourceOffset) == 104 && offsetof(eSolidPack, Index) == 116 &&
                  offsetof(eSolidPack, DependencyCount) == 124,
              "file layout");

enum
{
    SOLID_FLAG_DUPLICATE_ALLOWED = 0x10,
    SOLID_FLAG_QUERIED = 0x40,
    SOLID_FLAG_DUPLICATE = 0x100,
    SOLID_FLAG_DUPLICATE_OUTSIDE_SECTION = 0x200,
    SOLID_DEPENDENCIES_STALE = 0xFFFF,
};

// A solid: the aligned 0x134011 payload.
struct eSolid
{
    uint32_t Unused0;
    bRef32<eSolid> Next;               // +4: the list of loaded solids
    bRef32<eSolid> Prev;
    uint8_t Unused12;
    uint8_t Loaded;                    // +13
    uint16_t Flags;                    // +14
    uint32_t NameHash;                 // +16
    uint8_t Unused20[5];
    uint8_t TextureCount;              // +25
    int8_t LightCount;                 // +26
    uint8_t MarkerCount;               // +27 (written)
    uint32_t Unused28;
    bVector3 BoxMin;                   // +32
    bRef32<eTextureTableEntry> Textures; // +44
    bVector3 BoxMax;                   // +48
    bRef32<eLightBinding> Lights;      // +60
    uint8_t Unused64[48];
    float Sphere[4];                   // +112: centre x, y, z and radius
    bRef32<ePositionMarker> Markers;   // +128
    bRef32<eSolidGeometry> Geometry;   // +132
    bRef32<eModel> FirstModel;         // +136: the models bound to this solid
    bRef32<eModel> LastModel;
    bRef32<void> Blob;                 // +144
};
static_assert(sizeof(eSolid) == 148, "file layout");
static_assert(offsetof(eSolid, NameHash) == 16 && offsetof(eSolid, BoxMin) == 32 && offsetof(eSolid, BoxMax) == 48 &&
                  offsetof(eSolid, Sphere) == 112 && offsetof(eSolid, Markers) == 128 &&
                  offsetof(eSolid, FirstModel) == 136,
              "file layout");

// A replacement texture of a model: while the model is drawn, the solid's
// texture-table slots named Hash show the texture named Replacement.
struct eReplacementTexture
{
    uint32_t Hash;                     // the texture as the solid's table names it
    uint32_t Replacement;              // 0: the entry is off
    TextureInfo *Texture;              // EREPLACEMENT_LOOK_UP: find it on first use; while applied, the slot's old texture
    eTextureTableEntry *Slot;          // the patched slot while applied
};
extern TextureInfo *const EREPLACEMENT_LOOK_UP;

enum eModelList : uint8_t
{
    EMODEL_IN_NO_LIST = 0,
    EMODEL_UNRESOLVED = 1,
    EMODEL_BOUND = 2,
    EMODEL_RELOCATING = 3,
};

// A model (from "eModelSlotPool"); a plain record, so that owners may embed
// and zero it. A model with a non-zero hash must lie in pool memory.
struct eModel
{
    eModel *Next;                      // the list that holds it
    eModel *Prev;
    uint32_t NameHash;                 // 0 = none
    eSolid *Solid;                     // null while unbound
    eReplacementTexture *ReplacementTable;
    uint32_t ReplacementCount;
    uint8_t List;                      // eModelList

    // Names the solid; a non-zero hash puts the model with the unresolved
    // models and binds it at once when such a solid is loaded.
    void Init(uint32_t hash);
    // Takes the model out of its list and clears it.
    void UnInit();
    void AttachReplacementTextureTable(eReplacementTexture *table, uint32_t count);
    // Patches the solid's texture table for this model's draw, and undoes it.
    void ApplyReplacementTextures();
    void UndoReplacementTextures();

    // Accessors of the solid (0 or zero vectors without one).
    void GetBoundingBox(bVector3 *min, bVector3 *max) const;
    void GetBoundingSphere(bVector3 *centre, float *radius) const;
    const float *GetBoundingSpherePointer() const;
    bool GetSolidFlag40() const;
    // The marker after previous (the first for null); null after the last.
    ePositionMarker *GetNextPositionMarker(ePositionMarker *previous) const;
    // The first marker with the name hash, null when none.
    ePositionMarker *FindPositionMarker(uint32_t hash) const;
    // Every light binding of the solid with the hash gets the light.
    void SetLightBinding(uint32_t lightHash, void *light) const;
    // Binds a light material to the solid's light bindings named materialHash, so that the
    // model's next draws shade those meshes with it; a null material leaves the bindings as
    // they are. The solid is shared: every model of it draws with what was bound last.
    void SetMaterial(uint32_t materialHash, const eLightMaterial *material) const;
};

// Creates "eModelSlotPool" (engine start-up; also made on first use); a model
// slot and its return.
void eInitModelPool();
eModel *eNewModel();
void eFreeModel(eModel *model);

// The loaded solid with the hash: in the given list only, or in every list
// (the list that has it moves to the head).
eSolid *eFindSolid(uint32_t hash, eSolidPack *list = nullptr);

// The chunk loaders of 0x80134000: 1 when taken, 0 for another id.
int LoadSolidPackChunk(bChunk *chunk);
int UnloadSolidPackChunk(bChunk *chunk);

// The texture tables follow a texture pack whose pixel data was bound (loaded) or released.
void eRebindSolidTextures(TexturePack *pack, bool loaded);
// A texture pack's records go away: every texture-table entry still bound to
// one of them is bound again (another pack's texture of its name, the
// default texture, or none).
void eForgetSolidTextures(TexturePack *pack);
// Rebuilds a list's texture-pack dependencies when they are stale.
void eUpdateSolidPackDependencies(eSolidPack *list);
int eCountSolidPackDependencies(eSolidPack *list, int *defaultBound);

// What the track streamer's section work looks like to the solids: the byte
// delta while it relocates a section's loaded data (0 otherwise), and whether
// it is loading a section's chunks.
void eSetSectionMoveDelta(ptrdiff_t delta);
void eSetSectionLoading(bool loading);

// What the solid streaming packs do with their header and members.
eSolidPack *eStreamedSolidPackOpened(bChunk *list);
// A member (one 0x80134010 chunk of size bytes) arrived: reads it into the
// list and binds the list's waiting models. False when it is no solid.
bool eStreamedSolidLoaded(eSolidPack *list, uint8_t *data, uint32_t size);
void eStreamedSolidUnloaded(eSolidPack *list, uint8_t *data);
void eStreamedSolidPackClosed(eSolidPack *list);
// Links a list built in memory (the hibernation list) like a read one.
void eLinkSolidPack(eSolidPack *list);
// Binds the unresolved models whose solid the list holds.
void eResolveSolidModels(eSolidPack *list);

// Loaded solids and models waiting for theirs (for tests and statistics).
int eCountLoadedSolids();
int eCountUnresolvedModels();
int eCountSolidPacks();
