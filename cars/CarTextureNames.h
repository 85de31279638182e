#pragma once
// The texture names of a held car: what it loads, what its skin is composited from, and the
// names the car renderer substitutes.
#include <cstdint>

class RideInfo;
struct CarPart;

enum
{
    CAR_TEXTURE_LIST_CAPACITY = 69,
    CAR_TEXTURE_SET_WORDS = 191, // 764 bytes
    CAR_TEXTURE_SET_PER_CAR = 0,
    CAR_TEXTURE_SET_SOURCES = 69,
    CAR_TEXTURE_SET_PER_CAR_COUNT = 138,
    CAR_TEXTURE_SET_SOURCE_COUNT = 139,
    CAR_TEXTURE_SET_SKIN1 = 140,
    CAR_TEXTURE_SET_SKIN1B = 141,
    CAR_TEXTURE_SET_GLOBAL_SKIN1 = 142,
    CAR_TEXTURE_SET_WHEEL = 143,
    CAR_TEXTURE_SET_SPINNER = 144,
    CAR_TEXTURE_SET_BADGING = 145,
    CAR_TEXTURE_SET_SPOILER_SKIN = 146,
    CAR_TEXTURE_SET_ROOF_SKIN = 147,
    CAR_TEXTURE_SET_LIGHTS = 149,      // 10 entries
    CAR_TEXTURE_SET_TIRE = 160,
    CAR_TEXTURE_SET_RIM = 161,
    CAR_TEXTURE_SET_RIM_BLUR = 162,
    CAR_TEXTURE_SET_LICENSE_PLATE = 163,
    CAR_TEXTURE_SET_SUBSTITUTIONS = 164, // skin, wheel, spinner
    CAR_TEXTURE_SET_LIGHTS_OFF = 172,  // 15 entries
    CAR_TEXTURE_SET_SHADOW = 190,
};

struct CarTextureNameSet
{
    uint32_t Words[CAR_TEXTURE_SET_WORDS];

    const uint32_t *GetPerCarTextures() const { return &Words[CAR_TEXTURE_SET_PER_CAR]; }
    int GetNumPerCarTextures() const { return (int)Words[CAR_TEXTURE_SET_PER_CAR_COUNT]; }
    const uint32_t *GetSourceTextures() const { return &Words[CAR_TEXTURE_SET_SOURCES]; }
    int GetNumSourceTextures() const { return (int)Words[CAR_TEXTURE_SET_SOURCE_COUNT]; }
};
static_assert(sizeof(CarTextureNameSet) == 764, "texture name set");

// Appends a hash once: 0 for a zero or listed hash; a full list keeps its count; else 1.
int AddUniqueHash(uint32_t *list, int count, int capacity, uint32_t hash);

// Fills the set; returns the number of composite sources, doubled when that list overflowed.
int BuildTextureNameSet(CarTextureNameSet *set, const RideInfo *ride, bool loaderModeZero, int queueValue);

// The texture name hash of a part's model: its "TEXTURE_NAME" attribute, else its key.
uint32_t GetPartTextureHash(const CarPart *part);

uint32_t GetVinylTextureHash(const RideInfo *ride, int layer);
uint32_t GetVinylMaskHash(const RideInfo *ride, int layer);
uint32_t GetDoorlineTextureHash(const RideInfo *ride);
uint32_t GetDoorlineMaskHash(const RideInfo *ride);
// The wheel texture ("_WHEEL" after the front wheel's texture hash) and its inner mask.
uint32_t GetWheelTextureHash(const RideInfo *ride);
uint32_t GetWheelMaskHash(const RideInfo *ride);
// The spinner texture (the front wheel's "SPINNER_TEXTURE" value) and its "_MASK".
uint32_t GetSpinnerTextureHash(const RideInfo *ride);
uint32_t GetSpinnerMaskHash(const RideInfo *ride);
