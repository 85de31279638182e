#pragma once
// Road surfaces: every collision polygon of the track names one of 29 surfaces.
// The table is compiled in: name, skid texture, the values the vehicle physics
// reads (two of them the bump-noise frequency and amplitude), the colour used
// when collision is shown and the seven tyre-effect slots.

#include <cstdint>

struct bVector3;

const int SURFACE_TYPE_COUNT = 29;
const int SURFACE_EFFECT_SLOTS = 7;

enum
{
    SURFACE_FLAG_ROAD = 0x1,        // a road-like surface
    SURFACE_FLAG_OBSTACLE = 0x100,  // walls, posts, glass, cars
};

// Surface ids used by the track data and its tests.
enum
{
    SURFACE_NONE = 0,
    SURFACE_ROAD = 1,
    SURFACE_GRAVEL = 9,
    SURFACE_GRASS = 15,
    SURFACE_SOLID_WALL = 20,
    SURFACE_CAR = 28,
};

struct SurfaceEffectSlot
{
    const char *EffectName;  // null: none
    float Value1;
    float Value2;
};

struct SurfaceType
{
    const char *Name;
    uint32_t NameHash;                  // filled by InitSurfaceHashes
    int32_t Id;
    uint32_t Flags;
    const char *SkidTextureName;        // null: no skid marks
    float PhysicsValues[11];            // values 1..11; values 2 and 3 the bump frequency and amplitude
    uint32_t Colour;                    // ARGB
    SurfaceEffectSlot Effects[SURFACE_EFFECT_SLOTS];

    float GetBumpFrequency() const { return PhysicsValues[1]; }
    float GetBumpAmplitude() const { return PhysicsValues[2]; }
};

// The compiled-in table, by id.
extern SurfaceType gSurfaceTypes[SURFACE_TYPE_COUNT];

// The row of an id; null outside 0..28. Inline: the tyres ask it for every
// wheel of every physics sub-step.
inline const SurfaceType *GetSurfaceType(int id)
{
    if (id < 0 || id >= SURFACE_TYPE_COUNT)
        return nullptr;
    return &gSurfaceTypes[id];
}

// Fills every row's hash with the name hash of its name (done on first lookup
// when start-up has not).
void InitSurfaceHashes();

// The id of the first row whose hash equals hash; 0 ("NONE") when none does.
int FindSurfaceByHash(uint32_t hash);

// The bump-noise height offset of a surface at (x, y); 0 for an unknown id.
float SurfaceBumpNoise(float x, float y, int surface);

// Starts the effect of an effect slot (0..6) of a surface at a position: one
// instance of every emitter template of the slot's list, with the velocity and
// strength -intensity. The number started (0 without emitters).
int SpawnSurfaceEffect(int effectSlot, int surface, float intensity, const bVector3 &position,
                       const bVector3 &velocity);
