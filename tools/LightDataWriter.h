#pragma once
// Writes the lighting chunks as the renderer reads them: light rigs (0x3B700),
// a light material (0x135200), a section's light pack (0x80135000: its header,
// a box tree of leaves listing light indexes, the 96-byte lights) and the
// track lighting records (0x34202).
#include "base/bVector.h"
#include "render/lighting/Lighting.h"

#include <cstdint>
#include <vector>

class ChunkWriter;

struct LightRigDesc
{
    uint32_t Key;
    eLightRigLight Lights[3];
};

struct LightDesc
{
    uint8_t Type;          // 2 point, 3 spot
    uint8_t Enabled;       // 1 counts
    uint32_t Colour;       // 0x00BBGGRR
    bVector3 Position;
    float OuterRadius;
    float InnerRadius;
    bVector3 Direction;    // of a spot
    float ConeAngle;       // radians
};

// One leaf of a pack's box tree: its box and the lights it lists.
struct LightPackLeaf
{
    bVector3 Centre;
    bVector3 Half;
    std::vector<uint16_t> Lights;
};

struct TrackLightingDesc
{
    uint32_t Type;         // 2: a sun
    uint32_t Key;
    bVector3 SunDirection;
};

void WriteLightRigChunk(ChunkWriter &w, const std::vector<LightRigDesc> &rigs);
// A material of kind 3 named by the hash of its name; the rest of the record as given.
void WriteLightMaterialChunk(ChunkWriter &w, const char *name, const eLightMaterial &fields);
// The pack of a section: a root box around the leaves (or one leaf when there is one).
void WriteLightPackChunk(ChunkWriter &w, uint32_t sectionId, uint16_t version, const std::vector<LightDesc> &lights,
                         const std::vector<LightPackLeaf> &leaves);
void WriteTrackLightingChunk(ChunkWriter &w, const std::vector<TrackLightingDesc> &records);
