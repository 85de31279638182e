#pragma once
// Light flares: camera-facing glows of street lamps, traffic lights and car
// lights, up to two textured quads each whose size, colour and fade follow the
// flare's type, its distance and how directly it faces the camera, mirrored
// below the ground on wet roads. Section flare packs come with the track
// (chunk 0x80135100); frame flares are taken from two fixed pools each frame.
#include "base/bMatrix.h"
#include "base/bRef32.h"
#include "base/bVector.h"

#include <cstddef>
#include <cstdint>

struct bChunk;
struct eView;
struct TextureInfo;

const uint32_t BCHUNK_LIGHT_FLARE_HEADER = 0x135101;
const uint32_t BCHUNK_LIGHT_FLARE_ARRAY = 0x135102;

enum
{
    LIGHT_FLARE_TWO_SIDED = 0x01,
    LIGHT_FLARE_FRAME_KIND0 = 0x02,
    LIGHT_FLARE_POWER = 0x04,
    LIGHT_FLARE_TYPES = 15,
    LIGHT_FLARE_TRAFFIC_LIGHT = 13,
    LIGHT_FLARE_KIND0_CAPACITY = 200,
    LIGHT_FLARE_KIND1_CAPACITY = 50,
};

// The reflection heights with a meaning of their own.
const float LIGHT_FLARE_REFLECT_ON_DEMAND = 999.0f;
const float LIGHT_FLARE_NO_REFLECTION = 9999.0f;
const float LIGHT_FLARE_FAR = 40000.0f;

// A flare as the packs hold it (48 bytes, used in place).
struct eLightFlare
{
    bRef32<eLightFlare> Next;
    bRef32<eLightFlare> Prev;
    uint32_t Unused8[2];
    float PositionX, PositionY, PositionZ; // +16
    float ReflectPosZ;                     // +28
    float DirectionX, DirectionY, DirectionZ; // +32
    uint8_t Type;                          // +44
    uint8_t Flags;                         // +45
    uint8_t Unused46[2];
};
static_assert(sizeof(eLightFlare) == 48, "file layout");
static_assert(offsetof(eLightFlare, PositionX) == 16 && offsetof(eLightFlare, ReflectPosZ) == 28 &&
                  offsetof(eLightFlare, Type) == 44 && offsetof(eLightFlare, Flags) == 45,
              "file layout");

// A track section's flare pack header (the 0x135101 payload from its first 16-byte boundary).
struct eLightFlarePackHeader
{
    bRef32<eLightFlarePackHeader> Next;
    bRef32<eLightFlarePackHeader> Prev;
    uint32_t Version;                      // +8: only 3 is read
    uint8_t Unused12[36];
    float BoxMin[4];                       // +48
    float BoxMax[4];                       // +64
    uint16_t NumFlares;                    // +80
    uint8_t Loaded;                        // +82 (written)
    uint8_t Unused83;
    uint32_t SectionId;                    // +84
    bRef32<eLightFlare> FirstFlare;        // +88: the list head (written)
    bRef32<eLightFlare> LastFlare;
};
static_assert(sizeof(eLightFlarePackHeader) == 96, "file layout");
static_assert(offsetof(eLightFlarePackHeader, BoxMin) == 48 && offsetof(eLightFlarePackHeader, BoxMax) == 64 &&
                  offsetof(eLightFlarePackHeader, NumFlares) == 80 &&
                  offsetof(eLightFlarePackHeader, SectionId) == 84 &&
                  offsetof(eLightFlarePackHeader, FirstFlare) == 88,
              "file layout");

// The texture slots' fixed name hashes; reflections always use the third.
const uint32_t LIGHT_FLARE_TEXTURE_HASHES[3] = {0x8868656Fu, 0x88D8E8A2u, 0x3394FE62u};

// One quad of a flare as it is drawn: centre, two half-axes in world space,
// the colour word (alpha, blue, green, red from high to low byte) and the
// texture slot.
struct eLightFlareQuad
{
    bVector3 Centre;
    bVector3 AxisA;
    bVector3 AxisB;
    uint32_t Colour;
    int TextureSlot;
};

// The glow of a car light (flare type 4) follows settings that the car passes set per view
// before they draw the car glows: a strength that scales the glow's colour and alpha, its sizes
// at intensity 0 and 1, and a fade value that scales how far the glow is pulled toward the
// camera (the base value keeps the type's own pull).
enum
{
    LIGHT_FLARE_CAR_GLOW = 4,
};
struct eCarGlowFlareParams
{
    float Strength;
    float Size0, Size1;
    float Fade;
};
// The base set (strength 1, the type's own sizes, fade 0.2) and the current one.
const eCarGlowFlareParams &eGetCarGlowFlareBaseParams();
const eCarGlowFlareParams &eGetCarGlowFlareParams();
void eSetCarGlowFlareParams(const eCarGlowFlareParams &params);

// Flares on or off (built-in: on).
void eSetLightFlaresEnabled(bool enabled);
// Builds the frame flares (kind 0: flags 0x02, reflection height 10000; kind
// 1: flags 0, height on demand; both facing (0, 0, -1)) and clears the counts.
void eInitLightFlares();

// A frame flare of kind 0 or 1 for this frame seen in the views of the mask
// (1 first player view, 2 second, 3 both); null when the kind's capacity is
// used. The caller fills position, type, flags and direction.
eLightFlare *eAllocFrameLightFlare(int kind, int viewMask);
// End of the world pass: the blink timer advances by the world time step
// (toggling after more than 0.5 s) and both counts go back to zero.
void eResetFrameLightFlares(float worldStep);
bool eIsLightFlareBlinkOn();

// The passes' flare draws; each returns how many flares it drew.
int eDrawFrameLightFlares(eView *view, int second, int pass);
int eDrawSectionLightFlares(eView *view, int type);
// Draws one flare; 1 when a quad was drawn.
int eDrawLightFlare(eView *view, eLightFlare *flare, const bMatrix4 *matrix, float intensity, int groundTest,
                    int type, float reflectionHeight, uint32_t colour);
// The quads eDrawLightFlare would draw (at most two), their count; nothing is drawn.
int eBuildLightFlareQuads(eView *view, eLightFlare *flare, const bMatrix4 *matrix, float intensity, int groundTest,
                          int type, float reflectionHeight, uint32_t colour, eLightFlareQuad out[2]);
// The reflection scale of the last type-2 flare: 1.2 dry rising to 10.0 fully wet.
float eGetLightFlareReflectionScale();

// Looks the three flare textures up again by their hashes (after chunk loads and unloads).
void eFindLightFlareTextures();
TextureInfo *eGetLightFlareTexture(int slot);

// The 0x80135100 chunk handlers: 1 when taken, 0 for another id.
int LoadLightFlarePackChunk(bChunk *chunk);
int UnloadLightFlarePackChunk(bChunk *chunk);
int eCountLightFlarePacks();
// The loaded pack of a track section, null when none.
eLightFlarePackHeader *eFindLightFlarePack(uint32_t section);
// The flare array of a loaded pack.
eLightFlare *eGetLightFlarePackFlares(eLightFlarePackHeader *pack);
