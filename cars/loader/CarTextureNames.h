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
    // 149..158: headlight left, right, brake light left, right, centre, then their glass in the
    // same order.
    CAR_TEXTURE_SET_LIGHTS = 149,
    CAR_TEXTURE_SET_NUM_LIGHTS = 10,
    CAR_TEXTURE_SET_TIRE = 160,
    CAR_TEXTURE_SET_RIM = 161,
    CAR_TEXTURE_SET_RIM_BLUR = 162,
    CAR_TEXTURE_SET_LICENSE_PLATE = 163,
    // The skin substitutions: 164, 166, 169 and 170 the body skin, 165 none, 167 the wheel skin,
    // 168 the spinner skin.
    CAR_TEXTURE_SET_BODY_SKIN = 164,
    CAR_TEXTURE_SET_WHEEL_SKIN = 167,
    CAR_TEXTURE_SET_SPINNER_SKIN = 168,
    // 172..186: the light states the renderer swaps in, three entries per light (headlight,
    // headlight glass, brake light, brake light glass, centre brake light). Headlights are drawn
    // unlit (their glow is a flare) and hold their off state second; brake lights hold off, then
    // lit; the centre brake light lit, then off; a glass's third entry is its damaged form.
    // 172, 174, 175, 180 and 186 name no texture.
    CAR_TEXTURE_SET_LIGHT_STATES = 172,
    CAR_TEXTURE_SET_NUM_LIGHT_STATES = 15,
    CAR_TEXTURE_SET_HEADLIGHT_OFF = 173,
    CAR_TEXTURE_SET_HEADLIGHT_GLASS_OFF = 176,
    CAR_TEXTURE_SET_HEADLIGHT_GLASS_DAMAGED = 177,
    CAR_TEXTURE_SET_BRAKELIGHT_OFF = 178, // 179 lit
    CAR_TEXTURE_SET_BRAKELIGHT_GLASS_OFF = 181, // 182 lit
    CAR_TEXTURE_SET_BRAKELIGHT_GLASS_DAMAGED = 183,
    CAR_TEXTURE_SET_CENTRE_BRAKELIGHT = 184,
    CAR_TEXTURE_SET_CENTRE_BRAKELIGHT_OFF = 185,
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
int BuildTextureNameSet(CarTextureNameSet *set, const RideInfo *ride, bool frontEndMode, int queueValue);

// The texture name hash of a part: its "TEXTURE_NAME" attribute, 0 when it has none (the car
// renderer names rim textures from the same value).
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
