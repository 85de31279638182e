#pragma once
// Writes the render effects' data as the renderer reads it: a track section's
// light flare pack (chunk 0x80135100: the header 0x135101 and the 48-byte
// flares 0x135102, both on 16-byte boundaries) and Acid particle chunks
// (0x80035000: emitter definitions 0x35021, version 4, 544 bytes each, and
// placed emitters 0x35020, version 6, 208 bytes each, each record chunk's
// payload on a 16-byte boundary with its 16-byte header).
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>
#include <string>
#include <vector>

class ChunkWriter;

struct LightFlareDesc
{
    bVector3 Position;
    float ReflectionHeight = 999.0f;      // 999: found on demand
    bVector3 Direction = bVector3(0.0f, 0.0f, -1.0f);
    uint8_t Type = 0;
    uint8_t Flags = 0;
};

struct LightFlarePackDesc
{
    uint32_t Version = 3;
    uint32_t SectionId = 0;
    bVector3 BoxMin;
    bVector3 BoxMax;
    std::vector<LightFlareDesc> Flares;
    int CountOverride = -1;               // a header count other than the array's (for tests of bad data)
};

void WriteLightFlarePackChunk(ChunkWriter &w, const LightFlarePackDesc &pack);

// An emitter definition; fields as the record names them, the colour keys and
// curves as four rows of four floats.
struct AcidEmitterDataDesc
{
    std::string Name;                     // its hash is the data key
    uint32_t TextureHash = 0;
    uint32_t GroupKey = 0;
    uint8_t DirectionMode = 0, Log2Columns = 0, Log2Rows = 0, FramesPerSecond = 0;
    uint8_t RandomStartFrame = 0, RandomSpin = 0, CarriedByWind = 0, QuadShape = 0, BlendList = 0, AlwaysSpawn = 0;
    float OnTime = 0, OnTimeVariance = 0, OffTime = 0, OffTimeVariance = 0;
    float Rate = 10, RateVariance = 0, Life = 1, LifeVariance = 0, Speed = 1, SpeedVariance = 0;
    float RotationRange = 0, Spread = 0, Inheritance = 0, InheritanceVariance = 0;
    uint32_t DrawClass = 0;
    float BoxOffset[3] = {0, 0, 0};
    float BoxSize[3] = {0, 0, 0};
    float ActivationRange = 1000, Gravity = 0, Drag = 0, MaxScreenSize = 0;
    float KeyTimes[4] = {0, 1, 2, 3};
    float Keys[4][4] = {};
    float ColourCurve[4][4] = {};
    float SizeCurve[4][4] = {};
};

struct AcidEmitterDesc
{
    std::string Name;
    uint32_t DataKey = 0;                 // the definition's key (the hash of its name)
    uint32_t State = 1;
    uint32_t SectionId = 0;
    bMatrix4 Matrix;                      // emitter space to world
    bVector3 Velocity = bVector3(0.0f, 0.0f, 0.0f);

    AcidEmitterDesc() { bIdentity(&Matrix); }
};

struct AcidParticleDataDesc
{
    std::vector<AcidEmitterDataDesc> Definitions;
    std::vector<AcidEmitterDesc> Emitters;
    int DefinitionCountOverride = -1;     // header counts other than the records' (for tests of bad data)
    int EmitterCountOverride = -1;
    uint32_t DefinitionVersion = 4;
    uint32_t EmitterVersion = 6;
};

// The particle container with the definitions first (when there are any), then the emitters.
void WriteAcidParticleChunk(ChunkWriter &w, const AcidParticleDataDesc &data);
