/*
 * Collects light flares from two sources, the per-frame pools and the track packs registered by
 * the chunk loader, and turns them into camera-facing quads. Both draw loops pass single flares to
 * eDrawLightFlare, which has eBuildLightFlareQuads do the culling, fading and sizing and then
 * submits the result as polygons. A frame flare must be allocated before the frame's draws and
 * lasts until eResetFrameLightFlares clears the counts. Packs are used in place, so their chunk
 * memory has to stay put until the unload handler has dropped them. Car glow settings and texture
 * slots are file-wide, so set them before drawing.
 */
#include "render/particles/LightFlares.h"

#include "base/bMath.h"
#include "base/files/bChunk.h"
#include "render/engine/eDisplay.h"
#include "render/engine/ePoly.h"
#include "render/packs/PackChunks.h"
#include "render/packs/PackReports.h"
#include "render/packs/TextureInfo.h"
#include "render/particles/EffectLinks.h"
#include "render/passes/MeshRender.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eView.h"
#include "platform/RenderDevice.h"

#include <cmath>
#include <cstring>

namespace
{

// One glow of a flare type: sizes at intensity 0 and 1, colour, the facing
// exponent, the pull toward the camera, the clamp of the depth factor and the texture slot.
struct FlareElement
{
    float Size0, Size1;
    float Red, Green, Blue, Alpha;
    float Exponent;
    float Offset;
    // The depth factor is distance times 0.001, so the first element's range of 0.01 to 0.048
    // makes the glow grow with distance between 10 and 48 units, which holds its size on screen
    // roughly steady; past that its world size stays fixed and it shrinks on screen.
    float MinScale, MaxScale;
    uint32_t Texture;
};

const FlareElement kElements[14] = {
    {0, 64, 100, 120, 170, 80, 1.45f, 0.8f, 0.01f, 0.048f, 0},  // E1
    {28, 28, 100, 120, 140, 20, 3, 0.8f, 0.01f, 0.015f, 1},     // E2
    {20, 30, 128, 25, 25, 120, 0.45f, 0.2f, 0.01f, 0.03f, 2},   // E3
    {20, 20, 255, 255, 255, 128, 1.2f, 0.2f, 0.005f, 0.01f, 2}, // E4
    {20, 20, 128, 128, 128, 128, 1, 0.2f, 0.005f, 0.01f, 2},    // E5
    {30, 40, 128, 64, 64, 128, 1, 1, 0.01f, 0.02f, 0},          // E6
    {30, 40, 64, 64, 128, 128, 1, 1, 0.01f, 0.02f, 0},          // E7
    {30, 40, 128, 128, 128, 128, 1, 1, 0.01f, 0.02f, 0},        // E8
    {30, 30, 110, 100, 75, 110, 1, 4, 0.001f, 0.1f, 2},         // E9
    {10, 10, 110, 75, 0, 150, 1, 2.7f, 0.001f, 0.1f, 2},        // E10
    {10, 10, 110, 0, 0, 150, 1, 4, 0.001f, 0.1f, 2},            // E11
    {10, 10, 0, 0, 120, 150, 1, 4, 0.001f, 0.1f, 2},            // E12
    {30, 30, 110, 75, 0, 150, 1, 4, 0.001f, 0.1f, 2},           // E13
    {1, 10, 105, 26.5f, 0, 70, 1, 1, 0.07f, 0.07f, 2},          // E14
};

// The elements of each flare type (-1: none).
const int kTypeElements[LIGHT_FLARE_TYPES][2] = {
    {0, 1}, {2, -1}, {3, -1}, {4, -1}, {5, -1}, {6, -1}, {7, -1}, {0, 1},
    {0, 1}, {8, -1}, {9, -1}, {10, -1}, {11, -1}, {12, -1}, {13, -1},
};

const float kOnDemandBoxMargin = 2.0f;
const float kScreenRotation = 240.0f; // degrees over the screen width
const float kDepthFactorScale = 0.001f; // the depth factor: the distance in thousands of units

const eCarGlowFlareParams kCarGlowBase = {1.0f, 30.0f, 40.0f, 0.2f};
eCarGlowFlareParams sCarGlow = kCarGlowBase;
bool sEnabled = true;
// Both rows have room for 200 flares, but kCapacity stops kind 1 at 50. The masks below run
// parallel, so the same indices in both arrays belong to one flare.
eLightFlare sFrameFlares[2][LIGHT_FLARE_KIND0_CAPACITY];
uint8_t sFrameMasks[2][LIGHT_FLARE_KIND0_CAPACITY];
int sFrameCounts[2];
const int kCapacity[2] = {LIGHT_FLARE_KIND0_CAPACITY, LIGHT_FLARE_KIND1_CAPACITY};
float sBlinkTimer;
bool sBlinkOn = true;
float sReflectionScale = 1.2f;
TextureInfo *sTextures[3];

// The loaded section packs and their flare arrays.
const int kMaxPacks = 256;
struct LoadedPack
{
    eLightFlarePackHeader *Header;
    eLightFlare *Flares;
    bChunk *Chunk;
};
LoadedPack sPacks[kMaxPacks];
int sPackCount;

void InitFrameFlare(eLightFlare *f, int kind)
{
    std::memset(f, 0, sizeof(*f));
    f->Flags = kind == 0 ? LIGHT_FLARE_FRAME_KIND0 : 0;
    // 10000 is neither of the two special heights, so a kind 0 flare gets no ground lookup unless
    // the caller asks for the ground test.
    f->ReflectPosZ = kind == 0 ? 10000.0f : LIGHT_FLARE_REFLECT_ON_DEMAND;
    f->DirectionZ = -1.0f;
}

uint8_t ToByte(float v)
{
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return (uint8_t)v;
}

// The reflection height of step 2: 9999 when no section holds the flare or it lies on the ground,
// else the ground height mirrored below the ground.
float ComputeReflectionHeight(const bVector3 &p)
{
    float h = 0.0f;
    if (!gEffectLinks.GetGroundHeight(p, &h)) return LIGHT_FLARE_NO_REFLECTION;
    if (std::fabs(h - p.z) < 0.05f) return LIGHT_FLARE_NO_REFLECTION;
    // With the flare at 10 and the ground at 4 this gives 4 - 6 = -2, as far below the ground as
    // the flare is above it.
    return h - (p.z - h);
}

bool Passes(int visibility) { return visibility != VIEW_OUTSIDE; }

} // namespace

void eSetLightFlaresEnabled(bool enabled) { sEnabled = enabled; }

void eInitLightFlares()
{
    for (int kind = 0; kind < 2; kind++)
        for (int i = 0; i < kCapacity[kind]; i++) InitFrameFlare(&sFrameFlares[kind][i], kind);
    sFrameCounts[0] = sFrameCounts[1] = 0;
    sBlinkTimer = 0.0f;
    sBlinkOn = true;
}

eLightFlare *eAllocFrameLightFlare(int kind, int viewMask)
{
    if (kind < 0 || kind > 1 || sFrameCounts[kind] >= kCapacity[kind]) return nullptr;
    const int i = sFrameCounts[kind]++;
    eLightFlare *f = &sFrameFlares[kind][i];
    // A record handed out starts as built: a height found on demand last frame belongs to another place.
    InitFrameFlare(f, kind);
    sFrameMasks[kind][i] = (uint8_t)viewMask;
    return f;
}

void eResetFrameLightFlares(float worldStep)
{
    sBlinkTimer += worldStep;
    // The timer restarts at 0 and drops the overshoot: steps of 0.2 toggle on the third, at 0.6,
    // and the next half period starts from nothing.
    if (sBlinkTimer > 0.5f)
    {
        sBlinkOn = !sBlinkOn;
        sBlinkTimer = 0.0f;
    }
    sFrameCounts[0] = sFrameCounts[1] = 0;
}

bool eIsLightFlareBlinkOn() { return sBlinkOn; }
float eGetLightFlareReflectionScale() { return sReflectionScale; }

void eFindLightFlareTextures()
{
    for (int i = 0; i < 3; i++) sTextures[i] = eFindTextureInfo(LIGHT_FLARE_TEXTURE_HASHES[i]);
}

const eCarGlowFlareParams &eGetCarGlowFlareBaseParams() { return kCarGlowBase; }
const eCarGlowFlareParams &eGetCarGlowFlareParams() { return sCarGlow; }
void eSetCarGlowFlareParams(const eCarGlowFlareParams &params) { sCarGlow = params; }

TextureInfo *eGetLightFlareTexture(int slot) { return slot >= 0 && slot < 3 ? sTextures[slot] : nullptr; }

// Works out a flare's quads in stages: reflection height, visibility by drawing type, distance
// fade, facing, then one quad for each element that has a size. A return of 0 means that nothing
// is to be drawn; entries of out beyond the returned count are not filled.
int eBuildLightFlareQuads(eView *view, eLightFlare *flare, const bMatrix4 *matrix, float intensity, int groundTest,
                          int type, float reflectionHeight, uint32_t colour, eLightFlareQuad out[2])
{
    if (!sEnabled || view == nullptr || flare == nullptr || matrix == nullptr || view->GetCamera() == nullptr)
        return 0;
    const Camera *camera = view->GetCamera();
    // Set before the culling tests, so even a flare that is then rejected updates the scale.
    // Wetness 0.5 gives 1.2 + 8.8 * 0.5 = 5.6.
    if (type == 2)
        sReflectionScale = 1.2f + (10.0f - 1.2f) * bClamp(gEffectLinks.GetRoadWetness((int)view->ViewIndex), 0.0f, 1.0f);

    bVector3 p;
    bMulMatrixVector3(&p, *matrix, bVector3(flare->PositionX, flare->PositionY, flare->PositionZ));
    // A height of 0 means that the caller has none. The result is kept in the flare itself, so one
    // still at the on-demand value looks up the ground once and later draws reuse it, unless
    // groundTest forces a fresh lookup.
    if (reflectionHeight != 0.0f)
        flare->ReflectPosZ = reflectionHeight;
    else if (flare->ReflectPosZ == LIGHT_FLARE_REFLECT_ON_DEMAND || groundTest != 0)
        flare->ReflectPosZ = ComputeReflectionHeight(p);
    const float reflectZ = flare->ReflectPosZ;

    // Visibility by the kind of drawing.
    bVector3 at = p;
    const int flareType = flare->Type < LIGHT_FLARE_TYPES ? flare->Type : 0;
    if (type == 2)
    {
        if (reflectZ == LIGHT_FLARE_REFLECT_ON_DEMAND || reflectZ == LIGHT_FLARE_NO_REFLECTION) return 0;
        // From here on the mirrored point stands in for the flare in the distance, fade and quad
        // position; p keeps the real one for the stretch below.
        at.z = reflectZ;
        const bVector3 half(sReflectionScale, sReflectionScale, sReflectionScale);
        if (!Passes(view->BoxVisibility(at - half, at + half, nullptr))) return 0;
    }
    else if (type == 1)
    {
        const bVector3 half(kOnDemandBoxMargin, kOnDemandBoxMargin, kOnDemandBoxMargin);
        if (!Passes(view->BoxVisibility(p - half, p + half, nullptr))) return 0;
    }
    else if ((type == 3 || type == 4) && flareType != 13 && flareType != 14)
    {
        float position[3], forward[3], side[3];
        if (!gRenderPassLinks.GetPlayerCarFrame(view->GetPlayer(), position, forward, side)) return 0;
        const float dot = flare->DirectionX * forward[0] + flare->DirectionY * forward[1] +
                          flare->DirectionZ * forward[2];
        // Dots of 0.96 to 1 are spread over intensities 0 to 1 and replace the caller's value:
        // 0.98 gives 0.5.
        if (dot < 0.96f) return 0;
        intensity = (dot - 0.96f) / (1.0f - 0.96f);
    }
    else if (!Passes(view->PointVisibility(p)))
        return 0;

    // Fade with distance.
    const bVector3 toCamera = camera->position.Vec3() - at;
    const float d = bLength(toCamera);
    const float farDistance = type == 1 ? 4000.0f : LIGHT_FLARE_FAR;
    const float nearDistance = type == 1 ? 3900.0f : 32000.0f;
    if (d > farDistance) return 0;
    // Fade is 1 up to the near distance and falls to 0 at the far one: at 36000 in the range 32000
    // to 40000 it is 0.5. It lowers alpha alone, not the size or colour.
    const float fade = d > nearDistance ? 1.0f - (d - nearDistance) / (farDistance - nearDistance) : 1.0f;

    // Facing: the flare's direction against the direction to the camera.
    bVector3 facing;
    bMulMatrixDirection(&facing, *matrix, bVector3(flare->DirectionX, flare->DirectionY, flare->DirectionZ));
    bVector3 toCameraUnit = d > 0.0f ? toCamera * (1.0f / d) : bVector3(0, 0, 0);
    float f = bDot(facing, toCameraUnit);
    if ((flare->Flags & LIGHT_FLARE_TWO_SIDED) != 0) f = std::fabs(f);
    const bool facesAway = f < 0.0f;

    // The camera's axes in the world: right and up.
    const bVector3 right(camera->matrix(0, 0), camera->matrix(1, 0), camera->matrix(2, 0));
    const bVector3 up(camera->matrix(0, 1), camera->matrix(1, 1), camera->matrix(2, 1));

    int count = 0;
    for (int e = 0; e < 2; e++)
    {
        const int index = kTypeElements[flareType][e];
        if (index < 0) continue;
        FlareElement el = kElements[index];
        float strength = 1.0f;
        if (flareType == LIGHT_FLARE_CAR_GLOW)
        {
            el.Size0 = sCarGlow.Size0;
            el.Size1 = sCarGlow.Size1;
            el.Offset *= sCarGlow.Fade / kCarGlowBase.Fade;
            strength = sCarGlow.Strength;
        }
        float I = intensity;
        // A flare facing away has a negative f, and a negative base under a fractional exponent
        // gives NaN, so the power is skipped there. Exponent 3 turns a facing of 0.5 into 0.125 of
        // the intensity.
        if ((flare->Flags & LIGHT_FLARE_POWER) != 0 && !facesAway)
            I = bMin(1.0f, std::pow(f, el.Exponent) * intensity);
        const float size = el.Size0 + (el.Size1 - el.Size0) * I;
        // An element can shrink to nothing, such as the first at intensity 0. Skipping it leaves
        // count alone, so the quads in out stay without gaps.
        if (!(size > 0.0f)) continue;

        // Pulled toward the camera by the element's offset, scaled by its depth clamped to the element's range.
        eLightFlareQuad &q = out[count];
        q.Centre = at + toCameraUnit * el.Offset;
        const float scale = bClamp(d * kDepthFactorScale, el.MinScale, el.MaxScale);
        // The axes are half-extents: for the first element, size 64 at 20 units away gives 64 *
        // 0.02 * 0.5 = 0.64 to either side of the centre.
        const float half = size * scale * 0.5f;
        bVector3 a = right * half, b = up * half;
        if (type == 0)
        {
            bVector3 screen;
            view->GetScreenPosition(&screen, at);
            const int width = eGetScreenWidth();
            // The glow turns as it moves across the screen: at the middle of the width the angle
            // is 120 degrees. Turning both axes by the same angle keeps the quad square.
            const float degrees = width > 0 ? screen.x / (float)width * kScreenRotation : 0.0f;
            const float r = degrees * 3.14159265f / 180.0f;
            const float c = std::cos(r), s = std::sin(r);
            const bVector3 ra = a * c + b * s, rb = b * c - a * s;
            a = ra;
            b = rb;
        }
        // The stretch runs along the camera's up axis. For a mirrored height the gap is twice the
        // height above ground, so flares less than 2 units up get half the stretch.
        if (type == 2) b = b * (p.z - reflectZ < 4.0f ? sReflectionScale * 0.5f : sReflectionScale);
        q.AxisA = a;
        q.AxisB = b;

        const uint8_t alpha = ToByte(bMin(255.0f, 2.0f * el.Alpha * I * fade * strength));
        // A caller's colour replaces red, green and blue but not the alpha worked out here; 0
        // means that the element's own colour is used.
        if (colour != 0)
            q.Colour = (colour & 0x00FFFFFFu) | (uint32_t)alpha << 24;
        else
            q.Colour = (uint32_t)alpha << 24 | (uint32_t)ToByte(el.Blue * I * strength) << 16 |
                       (uint32_t)ToByte(el.Green * I * strength) << 8 | ToByte(el.Red * I * strength);
        q.TextureSlot = type == 2 ? 2 : (int)el.Texture;
        count++;
    }
    return count;
}

// Submits the built quads as polygons. The result counts flares, not quads, so a flare with two
// elements still gives 1, and without a render device the count is reported though nothing is
// submitted.
int eDrawLightFlare(eView *view, eLightFlare *flare, const bMatrix4 *matrix, float intensity, int groundTest,
                    int type, float reflectionHeight, uint32_t colour)
{
    eLightFlareQuad quads[2];
    const int n = eBuildLightFlareQuads(view, flare, matrix, intensity, groundTest, type, reflectionHeight, colour, quads);
    if (n == 0 || eGetRenderDevice() == nullptr) return n > 0 ? 1 : 0;
    bMatrix4 identity;
    bIdentity(&identity);
    for (int i = 0; i < n; i++)
    {
        const eLightFlareQuad &q = quads[i];
        TextureInfo *texture = sTextures[q.TextureSlot];
        if (texture == nullptr) continue;
        ePoly poly;
        poly.Init();
        const bVector3 corners[4] = {q.Centre - q.AxisA + q.AxisB, q.Centre + q.AxisA + q.AxisB,
                                     q.Centre + q.AxisA - q.AxisB, q.Centre - q.AxisA - q.AxisB};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int c = 0; c < 4; c++)
        {
            poly.Corners[c][0] = corners[c].x;
            poly.Corners[c][1] = corners[c].y;
            poly.Corners[c][2] = corners[c].z;
            poly.Corners[c][3] = 1.0f;
            poly.UVs[c][0] = uv[c][0];
            poly.UVs[c][1] = uv[c][1];
            poly.Colours[c][0] = (uint8_t)(q.Colour & 0xFF);
            poly.Colours[c][1] = (uint8_t)(q.Colour >> 8);
            poly.Colours[c][2] = (uint8_t)(q.Colour >> 16);
            poly.Colours[c][3] = (uint8_t)(q.Colour >> 24);
        }
        eRenderPoly(view, poly, texture, &identity);
    }
    return 1;
}

int eDrawFrameLightFlares(eView *view, int second, int pass)
{
    int drawn = 0;
    // Pass bits 0x01 and 0x04 leave out kind 0, and 0x02 leaves out kind 1; with no bit set both
    // are drawn. Bit 0x01 also turns the draw into reflections with a forced ground lookup.
    const int first = (pass & 0x05) != 0 ? 1 : 0;
    const int last = (pass & 0x02) != 0 ? 0 : 1;
    const uint8_t bit = second != 0 ? 2 : 1;
    const int type = (pass & 0x01) != 0 ? 2 : (second != 0 ? 4 : 3);
    bMatrix4 identity;
    bIdentity(&identity);
    for (int kind = first; kind <= last; kind++)
    {
        for (int i = 0; i < sFrameCounts[kind]; i++)
        {
            eLightFlare *f = &sFrameFlares[kind][i];
            if ((sFrameMasks[kind][i] & bit) == 0) continue;
            if (kind == 1 && f->Type == LIGHT_FLARE_TRAFFIC_LIGHT && !sBlinkOn) continue;
            drawn += eDrawLightFlare(view, f, &identity, 1.0f, pass & 0x01, type, 0.0f, 0);
        }
    }
    return drawn;
}

int eDrawSectionLightFlares(eView *view, int type)
{
    int drawn = 0;
    if (!eIsRacing() || !sEnabled || view == nullptr) return 0;
    bMatrix4 identity;
    bIdentity(&identity);
    for (int i = 0; i < sPackCount; i++)
    {
        eLightFlarePackHeader *h = sPacks[i].Header;
        if (!gEffectLinks.IsSectionActive(h->SectionId)) continue;
        const bVector3 lo(h->BoxMin[0], h->BoxMin[1], h->BoxMin[2]), hi(h->BoxMax[0], h->BoxMax[1], h->BoxMax[2]);
        if (view->BoxVisibility(lo, hi, nullptr) == VIEW_OUTSIDE) continue;
        for (int n = 0; n < h->NumFlares; n++)
            drawn += eDrawLightFlare(view, &sPacks[i].Flares[n], &identity, 1.0f, 0, type, 0.0f, 0);
    }
    return drawn;
}

// The aligned payload of a record chunk, null when nothing of size bytes fits after the alignment.
static uint8_t *AlignedPayload(bChunk *chunk, uint32_t size, uint32_t *room)
{
    uint8_t *data = chunk->GetData();
    uint8_t *aligned = (uint8_t *)(((uintptr_t)data + 15) & ~(uintptr_t)15);
    const uint32_t skip = (uint32_t)(aligned - data);
    // The first test keeps the unsigned subtraction from wrapping when a chunk is shorter than its
    // own alignment gap. Data starting 4 bytes past a boundary skips 12.
    if (skip > chunk->GetSize() || chunk->GetSize() - skip < size) return nullptr;
    *room = chunk->GetSize() - skip;
    return aligned;
}

int LoadLightFlarePackChunk(bChunk *chunk)
{
    // A pack that is refused below still returns 1, since the return value tells whether the chunk
    // id belongs here, not whether the load worked.
    if (chunk->GetID() != BCHUNK_FLARE_PACK) return 0;
    eLightFlarePackHeader *header = nullptr;
    eLightFlare *flares = nullptr;
    uint32_t arrayRoom = 0;
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        uint32_t room = 0;
        if (c->GetID() == BCHUNK_LIGHT_FLARE_HEADER)
            header = (eLightFlarePackHeader *)AlignedPayload(c, sizeof(eLightFlarePackHeader), &room);
        else if (c->GetID() == BCHUNK_LIGHT_FLARE_ARRAY)
        {
            // Asks for 0 bytes because the flare count may not be known yet; the room that is left
            // is checked against the header's count after the loop.
            flares = (eLightFlare *)AlignedPayload(c, 0, &room);
            arrayRoom = room;
        }
    }
    if (header == nullptr || header->Version != 3)
    {
        ePackReport("flare pack refused: its header is missing, short or not of version 3");
        return 1;
    }
    if (sPackCount >= kMaxPacks)
    {
        ePackReport("flare pack of section %u refused: %d packs are loaded already", header->SectionId, kMaxPacks);
        return 1;
    }
    // A count beyond the array is cut to the records the array holds.
    const uint32_t held = flares != nullptr ? arrayRoom / (uint32_t)sizeof(eLightFlare) : 0;
    if (header->NumFlares > held)
    {
        ePackReport("flare pack of section %u names %u flares, its array holds %u: cut to them", header->SectionId,
                    (unsigned)header->NumFlares, held);
        header->NumFlares = (uint16_t)held;
    }
    for (uint32_t i = 0; i < header->NumFlares; i++)
    {
        // The links are rebuilt from array positions, so whatever words the file held there are
        // not followed.
        flares[i].Prev = i > 0 ? &flares[i - 1] : nullptr;
        flares[i].Next = i + 1 < header->NumFlares ? &flares[i + 1] : nullptr;
    }
    header->FirstFlare = header->NumFlares > 0 ? flares : nullptr;
    header->LastFlare = header->NumFlares > 0 ? &flares[header->NumFlares - 1] : nullptr;
    header->Loaded = 1;
    sPacks[sPackCount++] = {header, flares, chunk};
    return 1;
}

int UnloadLightFlarePackChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_FLARE_PACK) return 0;
    for (int i = 0; i < sPackCount; i++)
    {
        if (sPacks[i].Chunk != chunk) continue;
        sPacks[i].Header->Loaded = 0;
        // Closing the gap by shifting keeps the load order, which decides the pack that
        // eFindLightFlarePack returns when two share a section id.
        for (int j = i + 1; j < sPackCount; j++) sPacks[j - 1] = sPacks[j];
        sPackCount--;
        break;
    }
    return 1;
}

int eCountLightFlarePacks() { return sPackCount; }

eLightFlarePackHeader *eFindLightFlarePack(uint32_t section)
{
    for (int i = 0; i < sPackCount; i++)
        if (sPacks[i].Header->SectionId == section) return sPacks[i].Header;
    return nullptr;
}

eLightFlare *eGetLightFlarePackFlares(eLightFlarePackHeader *pack)
{
    for (int i = 0; i < sPackCount; i++)
        if (sPacks[i].Header == pack) return sPacks[i].Flares;
    return nullptr;
}
