/*
 * Draws a car's glows and feeds its two dynamic lights from the state held in CarRenderInfo. For
 * flares, the car's switches become raw strengths, the spoiler and the extra part take some away,
 * and each marker's name hash then selects and clamps one of them. For neon, distance and part
 * opening give a strip's alpha and width, which are turned into camera-facing strips in world
 * space. The dynamic lights live inside the render data, so they must be added before updates have
 * any effect and removed before that data goes.
 */
#include "carrender/CarLights.h"

#include "base/FrameMalloc.h"
#include "carrender/CarPartMotion.h"
#include "carrender/CarRenderInfo.h"
#include "race/world/Car.h"
#include "render/engine/ePoly.h"
#include "render/particles/LightFlares.h"
#include "render/passes/MeshRender.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eView.h"

#include <cmath>
#include <cstring>

namespace
{
const uint32_t kLeftHead = 0x9DB90133u, kRightHead = 0xD09091C6u;
const uint32_t kLeftBrake = 0x31A66786u, kRightBrake = 0xBF700A79u, kCentreBrake = 0xA2A2FC7Cu;

// The one place where the car's RenderData pointer is cast. Callers test the result, since a null
// car or a car without render data gives null.
CarRenderInfo *InfoOf(const Car *car) { return car != nullptr ? (CarRenderInfo *)car->RenderData : nullptr; }
} // namespace

// The values may exceed 1 because GetCarFlareIntensity clamps them later. A non-traffic car has
// head glow 1 with its lights off and 2 with them on; traffic has 0 and 1. A trail sets the head
// glow to 0 whatever the switch says. The brake glow stays at 0.85 without braking, while the
// centre one goes out.
CarGlowIntensities ComputeCarGlowIntensities(bool traffic, bool headlightsOn, bool braking, bool trail)
{
    CarGlowIntensities i;
    i.Head = traffic ? 0.0f : 1.0f;
    if (trail)
        i.Head = 0.0f;
    else if (headlightsOn)
        i.Head += 1.0f;
    i.Brake = braking ? 16.85f : 0.85f;
    i.Centre = braking ? 8.425f : 0.0f;
    i.NoBrakeLights = i.NoHeadlights = false;
    return i;
}

// A missing spoiler or one of upgrade level 0 leaves the centre light showing on any car type.
bool SpoilerHidesCentreBrakeLight(int carType, const CarPart *spoiler)
{
    if (spoiler == nullptr || spoiler->GetUpgradeLevel() == 0) return false;
    switch (carType)
    {
    case 5: case 11: case 12: case 24: case 25: case 30: return true;
    default: return false;
    }
}

// This only sets flags and never clears them, so the intensities must come from
// ComputeCarGlowIntensities, which starts both at false.
void ApplyCarLightFilter(const CarPart *extra, CarGlowIntensities *i)
{
    if (extra == nullptr) return;
    if (extra->GetPartType() == CARPART_TYPE_BRAKELIGHT) i->NoBrakeLights = true;
    if (extra->GetPartType() == CARPART_TYPE_HEADLIGHT) i->NoHeadlights = true;
}

CarGlowIntensities GetCarGlowIntensities(const CarRenderInfo *info, uint32_t flags)
{
    const Car *car = info->GetCar();
    // Driver kind 3 is treated as traffic, and flag bit 8 marks a trail glow. A render info
    // without a car counts as non-traffic with its lights and brakes off.
    CarGlowIntensities i = ComputeCarGlowIntensities(car != nullptr && car->GetDriverKind() == 3,
                                                     car != nullptr && car->HeadlightsOn,
                                                     car != nullptr && car->BrakeLight != 0, (flags & 8) != 0);
    const RideInfo &ride = info->GetRide();
    if (SpoilerHidesCentreBrakeLight(ride.GetCarType(), ride.GetPart(CARSLOT_SPOILER))) i.Centre = 0.0f;
    ApplyCarLightFilter(ride.GetExtraPart(), &i);
    return i;
}

float GetCarFlareIntensity(const CarGlowIntensities &i, uint32_t hash, float scale)
{
    float v = 0.0f;
    if ((hash == kLeftHead || hash == kRightHead) && !i.NoHeadlights) v = i.Head;
    if ((hash == kLeftBrake || hash == kRightBrake) && !i.NoBrakeLights) v = i.Brake;
    if (hash == kCentreBrake && !i.NoBrakeLights) v = i.Centre;
    if (v <= 0.0f) return 0.0f;
    v = v > 1.0f ? 1.0f : v;
    return scale != 0.0f ? v * scale : v;
}

int CarLightGlow(CarRenderInfo *info, eView *view, const bVector3 &position, const bMatrix4 &matrix, uint32_t flags,
                 int reflection, float scale)
{
    // The matrix comes from frame memory and is not freed here; when none is left, the car simply
    // shows no glows.
    bMatrix4 *m = (bMatrix4 *)FrameMallocMatrices(1);
    if (m == nullptr) return 0;
    bCopyMatrixRowsSetPosition(m, matrix, position);
    int pixels = (int)view->GetProjectedSizeAt(position, 3.0f);
    // View mode 3 drops the glows sooner: 5 pixels become 3.5, cut to 3, which fails the limit of
    // 4, while 6 become 4 and pass.
    if (eGetViewMode() == 3) pixels = (int)((float)pixels * 0.7f);
    if (pixels < 4 || view->GetVisibleState(info->BoxMin, info->BoxMax, m) == VIEW_OUTSIDE) return 0;
    const CarGlowIntensities i = GetCarGlowIntensities(info, flags);
    const Car *car = info->GetCar();
    int drawn = 0;
    for (int f = 0; f < info->NumFlares; f++)
    {
        const CarLightFlare &c = info->Flares[f];
        const float intensity = GetCarFlareIntensity(i, c.NameHash, scale);
        if (intensity <= 0.0f) continue;
        eLightFlare flare;
        // Only part of the flare is filled in below, so the rest must start at zero.
        memset(&flare, 0, sizeof(flare));
        flare.PositionX = c.Position[0];
        flare.PositionY = c.Position[1];
        flare.PositionZ = c.Position[2];
        flare.DirectionX = c.Direction[0];
        flare.DirectionY = c.Direction[1];
        flare.DirectionZ = c.Direction[2];
        flare.Type = c.Kind;
        const uint32_t colour = c.Brake ? 0u : info->HeadlightColour;
        int mode = 0;
        float height = 0.0f;
        if (reflection)
        {
            // A reflection uses mode 1 when there is no car or fewer than three of its wheels are
            // flagged, and mode 2 with an explicit height otherwise.
            const bool flat = car == nullptr || car->GetFlaggedWheelCount() < 3;
            mode = flat ? 1 : 2;
            // This is the world z of the marker with its car-space z negated. For a level car at z
            // 10, a marker 0.5 above the origin gives 9.5.
            if (!flat) height = c.Position[0] * m->v0.z + c.Position[1] * m->v1.z - c.Position[2] * m->v2.z + m->v3.z;
        }
        drawn += eDrawLightFlare(view, &flare, m, intensity, mode, reflection ? 2 : 0, height, colour);
    }
    return drawn;
}

// The distances grow with the square of 13018 / fieldOfView. At 13018 they are 10 and 75, so a
// distance of 42.5 gives h 0.5, fade 0.5 and growth 10.5. At 6509 they become 40 and 300. A field
// of view of 0 or less uses the factor 1.
void GetNeonFade(float d, int fieldOfView, float *fade, float *grow)
{
    const float r = fieldOfView > 0 ? 13018.0f / (float)fieldOfView : 1.0f;
    const float nearD = 10.0f * r * r, farD = 75.0f * r * r;
    *fade = 1.0f;
    *grow = 1.0f;
    if (d >= farD)
        *fade = 0.0f;
    else if (d > nearD)
    {
        const float h = (d - nearD) / (farD - nearD);
        *fade = 1.0f - h;
        *grow = 1.0f + 19.0f * h;
    }
}

// The product is cut to a whole number before it is doubled: fade 0.5, strength 1 and byte 128
// give 64, then 128. From 127 up the result stays at 254, so it always fits the alpha byte.
int GetNeonAlpha(float fade, float strength, int alphaByte)
{
    const int a = (int)(fade * strength * (float)alphaByte);
    if (a <= 0) return 0;
    return 2 * a >= 254 ? 254 : 2 * a;
}

// Works for one neon set. An alpha of 0, from distance, strength or the colour's own top byte,
// ends it before any tube is built.
static void NeonTubeGlow(CarRenderInfo *info, eView *view, const bVector3 &position, const bMatrix4 &matrix,
                         const CarNeonTubes &tubes, uint32_t colour, float size, bool underbody, float strength)
{
    if (tubes.Count == 0 || view->GetCamera() == nullptr || info->NeonTexture == nullptr) return;
    const Camera *camera = view->GetCamera();
    const bVector3 to = position - camera->position.Vec3();
    float fade, grow;
    GetNeonFade(std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z), view->FieldOfView, &fade, &grow);
    const int alpha = GetNeonAlpha(fade, strength, (int)(colour >> 24));
    if (alpha == 0) return;
    const float width = grow * size;
    // Red and blue are swapped here and swapped back in abgr below, so the vertices get the
    // colour's low 24 bits under the new alpha: 0xFF102030 with alpha 0x80 ends as 0x80102030.
    const uint32_t argb = (uint32_t)alpha << 24 | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
    bMatrix4 car = matrix;
    car.v3 = bVector4(position.x, position.y, position.z, 1.0f);
    // Markers are used in pairs, one tube per pair; a last marker without a partner is ignored.
    for (int p = 0; p + 1 < tubes.Count; p += 2)
    {
        bVector3 a = GetMarkerPosition(tubes.Markers[p]), b = GetMarkerPosition(tubes.Markers[p + 1]);
        // The second underbody tube is shortened by 6 percent at each end, so a length of 2
        // becomes 1.76.
        if (underbody && p == 2)
        {
            const bVector3 d((b.x - a.x) * 0.06f, (b.y - a.y) * 0.06f, (b.z - a.z) * 0.06f);
            a = bVector3(a.x + d.x, a.y + d.y, a.z + d.z);
            b = bVector3(b.x - d.x, b.y - d.y, b.z - d.z);
        }
        bVector3 wa, wb, w;
        bMulMatrixVector3(&wa, car, a);
        bMulMatrixVector3(&wb, car, b);
        // A tube seen end on has no direction on the screen to widen across, so it is skipped and
        // the next pair goes on.
        if (!NeonSideOffset(wa, wb, width, camera->matrix, &w)) continue;
        NeonTubeStrips strips;
        BuildNeonTubeStrips(wa, wb, w, &strips);
        const uint32_t abgr = (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
        // Corners and texture coordinates share one index, so the arrays passed in must match in
        // order and length: 4 for a band, 6 for a cap.
        auto strip = [&](const bVector3 *corners, const float (*uv)[2], int n) {
            eBeginStrip(info->NeonTexture, nullptr);
            for (int c = 0; c < n; c++)
            {
                eStripPosition(corners[c].x, corners[c].y, corners[c].z);
                eStripColour(abgr);
                eStripTexCoord(uv[c][0], uv[c][1]);
            }
            eEndStrip();
        };
        for (int k = 0; k < 2; k++) strip(strips.Bands[k], strips.BandUVs, 4);
        for (int k = 0; k < 2; k++) strip(strips.Caps[k], strips.CapUVs, 6);
    }
}

// Finds the tube's direction as the camera sees it, turns it a quarter turn in the camera's plane
// and carries the result back to the world. The matrix must be world to camera.
bool NeonSideOffset(const bVector3 &a, const bVector3 &b, float width, const bMatrix4 &worldToCamera, bVector3 *w)
{
    bVector3 ca, cb;
    bMulMatrixVector3(&ca, worldToCamera, a);
    bMulMatrixVector3(&cb, worldToCamera, b);
    float dx = cb.x - ca.x, dy = cb.y - ca.y;
    // On the screen where both ends are in front of the camera; else the direction in its plane.
    if (ca.z > 0.01f && cb.z > 0.01f)
    {
        dx = cb.x / cb.z - ca.x / ca.z;
        dy = cb.y / cb.z - ca.y / ca.z;
    }
    const float length = std::sqrt(dx * dx + dy * dy);
    // Written as a negated comparison so that a length that is not a number is refused as well.
    if (!(length > 1e-6f)) return false;
    dx /= length;
    dy /= length;
    // The camera's right and up axes in the world: the columns of its rotation.
    const bVector3 right(worldToCamera.v0.x, worldToCamera.v1.x, worldToCamera.v2.x);
    // The offset is (dy, -dx) on these two axes. A tube running along the camera's right has dx 1
    // and dy 0, so it is widened by -width along up.
    const bVector3 up(worldToCamera.v0.y, worldToCamera.v1.y, worldToCamera.v2.y);
    *w = bVector3(width * (dy * right.x - dx * up.x), width * (dy * right.y - dx * up.y), width * (dy * right.z - dx * up.z));
    return true;
}

// Works purely from the world points and the side offset, whose length doubles as the reach of the
// caps.
void BuildNeonTubeStrips(const bVector3 &a, const bVector3 &b, const bVector3 &w, NeonTubeStrips *out)
{
    const float width = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    const bVector3 ab = b - a;
    const float length = std::sqrt(ab.x * ab.x + ab.y * ab.y + ab.z * ab.z);
    // Scales the tube vector to one glow width: width 0.045 on a tube 0.9 long gives k 0.05. A
    // tube of zero length gets 0 instead of a division by zero, and its caps have no reach.
    const float k = length > 0.0f ? width / length : 0.0f;
    const bVector3 e(ab.x * k, ab.y * k, ab.z * k); // one width along the tube
    for (int side = 0; side < 2; side++)
    {
        const float s = side == 0 ? -1.0f : 1.0f;
        const bVector3 o(w.x * s, w.y * s, w.z * s);
        bVector3 *band = out->Bands[side];
        // Outer and inner corners alternate, as a triangle strip needs, and bandUVs follows the
        // same order.
        band[0] = a + o;
        band[1] = a;
        band[2] = b + o;
        band[3] = b;
    }
    // A cap closes each end with the right half of the texture, fading out one width beyond it.
    for (int end = 0; end < 2; end++)
    {
        const bVector3 p = end == 0 ? a : b;
        const bVector3 out1 = end == 0 ? p - e : p + e;
        bVector3 *cap = out->Caps[end];
        // The corners go across the tube in pairs, at the end and then one width beyond it; capUVs
        // relies on this order.
        cap[0] = p - w;
        cap[1] = out1 - w;
        cap[2] = p;
        cap[3] = out1;
        cap[4] = p + w;
        cap[5] = out1 + w;
    }
    static const float bandUVs[4][2] = {{0.5f, 0.0f}, {0.5f, 0.5f}, {0.5f, 0.0f}, {0.5f, 0.5f}};
    static const float capUVs[6][2] = {{0.5f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.0f}, {1.0f, 0.0f}};
    memcpy(out->BandUVs, bandUVs, sizeof(bandUVs));
    memcpy(out->CapUVs, capUVs, sizeof(capUVs));
}

// Each set needs its neon part fitted. Engine neon is drawn only while the hood is not closed, and
// its strength follows how far the hood is open.
void CarNeonGlows(CarRenderInfo *info, eView *view, const bVector3 &position, const bMatrix4 &matrix)
{
    const RideInfo &ride = info->GetRide();
    const uint32_t key = info->GetCarTypeKey();
    const bool hoodClosed = !IsCarPartMoving(key, 0);
    const bool trunkClosed = !IsCarPartMoving(key, 1);
    if (ride.GetPart(CARSLOT_NEON) != nullptr)
        NeonTubeGlow(info, view, position, matrix, info->NeonTubes[CAR_NEON_BODY], info->Neon[CAR_NEON_BODY].Tube, 0.045f, true, 1.0f);
    if (ride.GetPart(CARSLOT_NEON_ENGINE) != nullptr && !hoodClosed)
    {
        const float s = GetCarPartOpenAmount(key, 0);
        const uint32_t c = info->Neon[CAR_NEON_ENGINE].Tube;
        NeonTubeGlow(info, view, position, matrix, info->NeonTubes[CAR_NEON_ENGINE], c, 0.0175f, false, s);
        // The halo redraws the same tubes ten times as wide at 0.3 of the alpha, so a top byte of
        // 200 becomes 60.
        const uint32_t halo = (c & 0xFFFFFFu) | (uint32_t)((float)(c >> 24) * 0.3f) << 24;
        NeonTubeGlow(info, view, position, matrix, info->NeonTubes[CAR_NEON_ENGINE], halo, 0.175f, false, s);
    }
    if (ride.GetPart(CARSLOT_NEON_CABIN) != nullptr)
        NeonTubeGlow(info, view, position, matrix, info->NeonTubes[CAR_NEON_CABIN], info->Neon[CAR_NEON_CABIN].Tube, 0.0225f, false, 1.0f);
    if (ride.GetPart(CARSLOT_NEON_TRUNK) != nullptr && (!trunkClosed || eIsInFrontEnd()))
    {
        const float s = trunkClosed ? 0.0f : GetCarPartOpenAmount(key, 1);
        const uint32_t c = info->Neon[CAR_NEON_TRUNK].Tube;
        NeonTubeGlow(info, view, position, matrix, info->NeonTubes[CAR_NEON_TRUNK], c, 0.0225f, false, s);
        // The trunk's halo is 3.5 times as wide as its tube, at 0.35 of the alpha.
        const uint32_t halo = (c & 0xFFFFFFu) | (uint32_t)((float)(c >> 24) * 0.35f) << 24;
        NeonTubeGlow(info, view, position, matrix, info->NeonTubes[CAR_NEON_TRUNK], halo, 0.07875f, false, s);
    }
}

bool DrawHeadlightSplash(CarRenderInfo *, eView *view, const bMatrix4 &matrix, uint32_t colour)
{
    // 0.707 is about the cosine of 45 degrees, so a car tilted further than that, or overturned,
    // casts no splash.
    if (matrix.v2.z < 0.707f) return false;
    ePoly poly;
    poly.Init();
    const float corners[4][2] = {{3.0f, -4.9f}, {23.0f, -4.9f}, {23.0f, 4.9f}, {3.0f, 4.9f}};
    // Setting the top bit keeps the top byte at 128 or more, even for a colour that comes without
    // alpha.
    const uint32_t c = colour | 0x80000000u;
    for (int i = 0; i < 4; i++)
    {
        poly.Corners[i][0] = corners[i][0];
        poly.Corners[i][1] = corners[i][1];
        poly.Corners[i][2] = 0.0f;
        for (int b = 0; b < 4; b++) poly.Colours[i][b] = (uint8_t)(c >> (8 * b));
    }
    eRenderPoly(view, poly, nullptr, &matrix);
    return true;
}

namespace CarLights
{
// Writes both lights from the car's present place and heading. Light 0 points forward and light 1
// backward.
static void Fill(CarRenderInfo *info, const Car *car, bool adding)
{
    const bVector3 p = *car->GetPosition(), f = car->GetForwardVector();
    for (int i = 0; i < 2; i++)
    {
        eLight &l = info->Lights.Lights[i].Light;
        // The fixed fields are set once, on adding. Clearing the light on later updates would wipe
        // them, so updates rewrite only colour, place, direction, radii and cone.
        if (adding)
        {
            memset(&l, 0, sizeof(l));
            l.Type = 3;
            l.Unused5[0] = 2;
            l.Unused5[1] = 0;
            l.Enabled = 1;
        }
        const float sign = i == 0 ? 1.0f : -1.0f;
        l.Colour = i == 0 ? (car->HeadlightsOn ? info->HeadlightColour : 0u) : 0x00000090u;
        if (adding && i == 0) l.Colour = info->HeadlightColour;
        l.Position[0] = p.x + f.x * (float)i;
        l.Position[1] = p.y + f.y * (float)i;
        l.Position[2] = p.z + f.z * (float)i;
        l.OuterRadius = i == 0 ? 90.0f : 10.0f;
        l.Direction[0] = sign * f.x;
        l.Direction[1] = sign * f.y;
        l.Direction[2] = sign * f.z;
        l.InnerRadius = i == 0 ? 14000.0f : 16384.0f;
        l.ConeAngle = 10.0f;
    }
}

void Add(Car *car)
{
    CarRenderInfo *info = InfoOf(car);
    // The Registered flag makes a second Add harmless; without it the same lights would be linked
    // into the group twice.
    if (info == nullptr || info->Lights.Registered) return;
    info->Lights.Group.Enabled = 1;
    for (eDynamicLight &l : info->Lights.Lights) info->Lights.Group.Lights.AddTail(&l);
    // The lights are filled before the group is registered, so it never goes in with unset values.
    Fill(info, car, true);
    eAddDynamicLight(&info->Lights.Group);
    info->Lights.Registered = true;
}

void Remove(Car *car)
{
    CarRenderInfo *info = InfoOf(car);
    if (info == nullptr || !info->Lights.Registered) return;
    // The group leaves the renderer before its lights are unlinked, and the unlinking lets a later
    // Add link them again.
    eRemoveDynamicLight(&info->Lights.Group);
    for (eDynamicLight &l : info->Lights.Lights) l.Remove();
    info->Lights.Registered = false;
}

void Update(Car *car)
{
    CarRenderInfo *info = InfoOf(car);
    // Before Add the fixed light fields are not set, so an unregistered car is passed over.
    if (info != nullptr && info->Lights.Registered) Fill(info, car, false);
}
} // namespace CarLights

uint32_t GetCarHeadlightColour(const Car *car)
{
    const CarRenderInfo *info = InfoOf(car);
    return info != nullptr ? info->HeadlightColour : 0u;
}

// The value is dropped when the car has no render data; it is not kept for later.
void SetCarForceTrails(Car *car, uint32_t value)
{
    CarRenderInfo *info = InfoOf(car);
    if (info != nullptr) info->ForceTrails = value;
}
