#pragma once
// The lighting data of the bundles and the light gatherer: light rigs (three
// directional key lights under a key, chunk 0x3B700), light materials (0x135200,
// found by name hash, "DEFAULT" the fallback), the light packs of the track
// sections (0x80135000: a box tree over an array of point and spot lights),
// the track lighting records with the sun direction (0x34202), and the dynamic
// lights that cars and effects add. Each chunk handler returns 0 for a chunk
// of another id and 1 when it took the chunk.
#include "base/bList.h"
#include "base/bVector.h"
#include "base/files/ChunkLoader.h"

#include <cstddef>
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_TRACK_LIGHTING = 0x34202;
const uint32_t BCHUNK_LIGHT_RIGS = 0x3B700;
const uint32_t BCHUNK_LIGHT_MATERIAL = 0x135200;
const uint32_t BCHUNK_LIGHT_PACK = 0x80135000;
const uint32_t BCHUNK_LIGHT_PACK_HEADER = 0x135001;
const uint32_t BCHUNK_LIGHT_PACK_TREE = 0x135002;
const uint32_t BCHUNK_LIGHT_PACK_LIGHTS = 0x135003;

// One key light of a rig.
struct eLightRigLight
{
    uint32_t CameraRelative;
    float Heading;    // degrees
    float Pitch;      // degrees
    float Red, Green, Blue;
    float Intensity;
};
static_assert(sizeof(eLightRigLight) == 28, "file layout");

struct eLightRig
{
    uint32_t Key;
    uint8_t Unused4[28];
    eLightRigLight Lights[3];
};
static_assert(sizeof(eLightRig) == 116, "file layout");
static_assert(offsetof(eLightRig, Lights) == 32, "file layout");

enum
{
    LIGHT_TYPE_POINT = 2,
    LIGHT_TYPE_SPOT = 3,
};

// A world light: in light packs and in dynamic-light nodes.
struct eLight
{
    uint32_t Unused0;
    uint8_t Type;           // 2 point, 3 spot; others are not gathered
    uint8_t Unused5[2];
    uint8_t Enabled;        // only 1 counts
    uint32_t Unused8;
    uint32_t Colour;        // red in the low byte, then green, then blue
    float Position[3];
    float OuterRadius;      // no light beyond it
    float Direction[3];     // of a spot, unit
    uint32_t Unused44;
    float InnerRadius;      // full strength inside it
    float ConeAngle;        // of a spot, radians
    uint8_t Unused56[40];
};
static_assert(sizeof(eLight) == 96, "file layout");
static_assert(offsetof(eLight, Colour) == 12 && offsetof(eLight, OuterRadius) == 28, "file layout");
static_assert(offsetof(eLight, InnerRadius) == 48 && offsetof(eLight, ConeAngle) == 52, "file layout");

enum
{
    LIGHT_MATERIAL_KIND = 3,   // the only kind registered
};

// A light material: the colours and scales of a surface's diffuse, specular
// and environment terms. The header is written at load; the rest is data.
struct eLightMaterial
{
    uint32_t PlatformRecord;
    uint32_t Links[2];
    uint32_t NameHash;
    uint32_t Kind;
    float DiffuseMinScale, DiffuseMaxScale;
    float DiffuseColour[3], DiffuseColour2[3];
    float SpecularMinScale, SpecularMaxScale;
    float SpecularColour[3], SpecularColour2[3];
    float EnvMinScale, EnvMaxScale;
    float EnvColour[3], EnvColour2[3];
    float Shininess;
    float EnvPower;
    float AlphaMin, AlphaMax;
    uint8_t Unused132[28];
};
static_assert(sizeof(eLightMaterial) == 160, "file layout");
static_assert(offsetof(eLightMaterial, NameHash) == 12 && offsetof(eLightMaterial, Kind) == 16, "file layout");

// The header of a light pack (the 0x135001 payload).
struct eLightPackHeader
{
    uint32_t Links[2];
    uint16_t Version;       // only 4 is read
    uint8_t Loaded;
    uint8_t Unused11;
    uint32_t SectionId;
    uint32_t Tree;
    uint32_t Unused20;
    uint32_t Lights;
    uint32_t Unused28;
};
static_assert(sizeof(eLightPackHeader) == 32, "file layout");
static_assert(offsetof(eLightPackHeader, SectionId) == 12 && offsetof(eLightPackHeader, Tree) == 16, "file layout");

enum
{
    LIGHT_PACK_VERSION = 4,
    TRACK_LIGHTING_RECORD_SIZE = 272,
    TRACK_LIGHTING_SUN_TYPE = 2,
    MAX_GATHERED_LIGHTS = 24,
    MAX_PACK_LIGHTS_GATHERED = 10,
    MAX_LIGHT_MATERIALS = 128,
    MAX_LIGHT_PACKS = 64,
};

struct eTrackLightingRecord
{
    uint32_t Type;
    uint32_t Key;
    uint8_t Unused8[24];
    float SunDirection[3];
    uint8_t Unused44[228];
};
static_assert(sizeof(eTrackLightingRecord) == TRACK_LIGHTING_RECORD_SIZE, "file layout");
static_assert(offsetof(eTrackLightingRecord, SunDirection) == 32, "file layout");

// Dynamic lights: nodes that cars and effects own, each a list of lights.
struct eDynamicLight : public bTNode<eDynamicLight>
{
    eLight Light;
};

struct eDynamicLightNode : public bTNode<eDynamicLightNode>
{
    int32_t Enabled;
    bTList<eDynamicLight> Lights;
};

// The lights gathered at a point, with their weights.
struct eLightList
{
    int32_t Count;
    const eLight *Lights[MAX_GATHERED_LIGHTS];
    float Weights[MAX_GATHERED_LIGHTS];
};

// The rig with the key, else the built-in default rig.
const eLightRig *eFindLightRig(uint32_t key);
const eLightRig *eGetDefaultLightRig();
// The registered material of the name hash, else the default one.
const eLightMaterial *eFindLightMaterial(uint32_t nameHash);
const eLightMaterial *eGetDefaultLightMaterial();

int eAddDynamicLight(eDynamicLightNode *node);
int eRemoveDynamicLight(eDynamicLightNode *node);

// Lists the lights that reach a point: the pack lights of the box-tree leaf
// holding it (at most 10 of them), then the dynamic lights, at most 24 in all.
int eGatherLights(eLightList *list, const bVector3 &position);

// The sun direction of the selected track lighting (zero when none is).
const bVector3 &eGetSunDirection();
void eSelectTrackLighting(uint32_t key);
void eClearTrackLighting();

int LoadTrackLightingChunk(bChunk *chunk);
int UnloadTrackLightingChunk(bChunk *chunk);
int LoadLightRigChunk(bChunk *chunk);
int UnloadLightRigChunk(bChunk *chunk);
int LoadLightMaterialChunk(bChunk *chunk);
int UnloadLightMaterialChunk(bChunk *chunk);
int LoadLightPackChunk(bChunk *chunk);
int UnloadLightPackChunk(bChunk *chunk);

// The run-time rows of the light materials and light packs.
extern const ChunkLoaderRow RenderLightChunkLoaderRows[];
extern const int RENDER_LIGHT_CHUNK_LOADER_ROWS;

// The number of registered light materials and light packs (for tests and statistics).
int eCountLightMaterials();
int eCountLightPacks();

enum
{
    DEFAULT_LIGHT_SIZE = 160,
};

// The solids' light bindings name light materials: the registered one with a
// name hash, null when none is; the built-in default (160 zero bytes in pool
// memory, made at engine start-up and on first use) for the bindings that name
// none.
void eInitDefaultLight();
void *eGetDefaultLight();
void *eFindLight(uint32_t nameHash);
