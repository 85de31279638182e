/*
 * Simulates and draws the rain of a view and answers queries about its fog, lens drops, wetness
 * and wind. Render collects the car, camera and cover state into a frame, Step moves the
 * simulation on and Draw turns the particles into sprites. The particles live in a box fixed to
 * the car, x ahead and y across, and those leaving by a side come back at the opposite one. Each
 * kind has a count and a target, and particles change kind until the two agree. Objects are made
 * on the first request by GetViewPrecipitation, and the gust clock is shared between them.
 */
#include "carrender/environment/Precipitation.h"

#include "audio/world/AudioWorldLinks.h"

#include "base/FrameMalloc.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "base/bMath.h"
#include "carrender/CarRenderInit.h"
#include "carrender/environment/Sky.h"
#include "carrender/environment/WeatherAttributes.h"
#include "race/coordinator/Player.h"
#include "race/world/Car.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/eMatrices.h"
#include "render/engine/ePoly.h"
#include "render/packs/TextureInfo.h"
#include "render/packs/TexturePack.h"
#include "render/particles/EffectLinks.h"
#include "render/passes/MeshRender.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/Camera.h"
#include "render/views/CameraMover.h"
#include "render/views/eView.h"
#include "world/paths/TrackPathManager.h"

#include <cmath>
#include <cstring>

static const float kBoxLength = 20.0f, kBoxWidth = 7.0f, kBoxHeight = 6.0f;
static const float kBoxFront = 18.0f, kBoxBack = -2.0f, kBoxSide = 3.5f;
static const float kBoxCentre = 8.0f;
static const float kAheadDistance = 9.5f;
static const float kConeCosine = 0.96f;
static const float kSwirl = 0.00005f;
static const int kHeadingClamp = 400;
static const float kDriftFactor = -0.02f;
static const float kSteadyWindScale = 0.01f;
static const float kGustScale = 25.0f, kGustSpread = 0.025f;
static const float kSmallestStep = 0.009f;
static const float kSplitRainFactor = 0.125f;

// Per kind: the wind factor by the variant bit, the sprite's half width and half length, and
// whether it streaks along its motion.
static const float kWindFactors[PRECIPITATION_KINDS][2] = {{0.3f, 0.15f}, {1.0f, 0.5f}, {0.4f, 0.2f},
                                                           {0.3f, 0.15f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
static const float kSpriteSizes[PRECIPITATION_DRAWN_KINDS][2] = {{0.03f, 0.7f}, {0.1f, 0.1f}, {0.05f, 0.05f}, {0.05f, 0.05f}};
static const bool kStreaks[PRECIPITATION_DRAWN_KINDS] = {true, false, true, false};
static const uint32_t kConeColour = 0x80808080u;
static const uint8_t kOtherColour[4] = {100, 100, 100, 28};

static float Random(float x) { return CarRenderPresentationRandomFloat(x); }

Precipitation::Precipitation(int viewIndex, int kind)
{
    memset((void *)this, 0, sizeof(*this));
    ViewIndex = viewIndex;
    ResetLensDrops();
    if (kind >= 0 && kind < PRECIPITATION_KINDS) Shares[kind] = 1.0f;
    CurrentSlot = 0;
    PreviousSlot = 1;
}

void Precipitation::ResetLensDrops()
{
    LensDropCount = 0;
    for (LensDrop &d : LensDrops)
    {
        // A timer of 0 makes the first update place the drop, and the varied lifetimes keep the
        // drops from renewing together.
        d.X = d.Y = d.Timer = 0.0f;
        d.Lifetime = 0.3f + Random(1.5f);
        d.Variant = Random(1.0f);
        d.Speed = 0.02f + Random(0.1f);
    }
}

void Precipitation::Init(int kind)
{
    if (kind < 0 || kind >= PRECIPITATION_KINDS) kind = PRECIPITATION_PARKED;
    Textures[0] = eFindTextureInfo(bStringHash("RAINDROP"));
    Textures[1] = eFindTextureInfo(bStringHash("SNOWFLAKE"));
    Textures[2] = Textures[3] = eGetDefaultTexture();
    for (int k = 0; k < PRECIPITATION_KINDS; k++) Counts[k] = Targets[k] = 0;
    Counts[kind] = PRECIPITATION_PARTICLES;
    CurrentSlot = 0;
    PreviousSlot = 1;
    SteadyWind = Wind = bVector3(0, 0, 0);
    for (int i = 0; i < PRECIPITATION_VELOCITIES; i++)
    {
        const float x = Random(0.02f) - 0.01f, y = Random(0.02f) - 0.01f;
        // Distances per update, not per second: by this velocity alone a drop falls through the
        // box height of 6 in about 13 updates.
        Velocities[i] = bVector3(x, y, -(0.45f + Random(0.03f)));
    }
    for (int i = 0; i < PRECIPITATION_PARTICLES; i++)
    {
        PrecipitationParticle &p = Particles[i];
        p.State = PARTICLE_FALLING;
        p.Kind = (uint8_t)kind;
        p.Variant = (uint8_t)CarRenderPresentationRandom(2);
        p.Cone = 0;
        const float x = Random(kBoxLength) - kBoxLength * 0.5f + kBoxCentre;
        const float y = Random(kBoxWidth) - kBoxSide;
        const float z = Random(kBoxHeight);
        p.Slots[0] = p.Slots[1] = bVector4(x, y, z, 0.0f);
        // Points into this object's own table, so a copied object would still use the velocities
        // of the first.
        p.Velocity = &Velocities[i % PRECIPITATION_VELOCITIES];
    }
}

// Splits the particles between parked and active: at 0.25 three quarters are parked. SetKindShare
// works from the active budget set here, so this has to come first.
void Precipitation::SetIntensity(float v)
{
    Intensity = v;
    Targets[PRECIPITATION_PARKED] = (int)((1.0f - v) * (float)PRECIPITATION_PARTICLES);
    ActiveBudget = PRECIPITATION_PARTICLES - Targets[PRECIPITATION_PARKED];
    float used = 0.0f;
    for (int k = 0; k < PRECIPITATION_PARKED; k++) used += Shares[k];
    Shares[PRECIPITATION_PARKED] = 1.0f - used;
}

void Precipitation::SetKindShare(int kind, float share)
{
    if (kind < 0 || kind >= PRECIPITATION_KINDS) return;
    Shares[kind] = share;
    Targets[kind] = (int)(share * (float)ActiveBudget);
}

void Precipitation::SetColour(int red, int green, int blue)
{
    Colour[0] = red;
    Colour[1] = green;
    Colour[2] = blue;
}

bool Precipitation::GetLensDrop(int index, float *x, float *y, float *remaining, float *variant) const
{
    if (index < 0 || index >= LensDropCount) return false;
    const LensDrop &d = LensDrops[index];
    *x = d.X;
    *y = d.Y;
    *remaining = d.Lifetime > 0.0f ? d.Timer / d.Lifetime : 0.0f;
    *variant = d.Variant;
    return true;
}

void Precipitation::UpdateLensDrops(float dt, bool covered, bool splitScreen, float cameraSpeed)
{
    // Under cover or without rain there are no drops. Cover and intensity are still those of the
    // previous step, as Step calls this before it renews them.
    LensDropCount = covered || Intensity <= 0.0f ? 0 : (splitScreen ? 10 : PRECIPITATION_LENS_DROPS);
    const float speedFactor = cameraSpeed * 0.0001f;
    for (int i = 0; i < LensDropCount; i++)
    {
        LensDrop &d = LensDrops[i];
        d.Timer -= dt;
        if (d.Timer <= 0.0f)
        {
            d.Timer = d.Lifetime;
            d.X = Random(1.0f);
            d.Y = Random(1.0f);
            continue;
        }
        d.Y += dt * 0.2f * d.Speed;
        if (d.Y > 1.0f || d.X < 0.0f || d.X > 1.0f)
        {
            // A drop that leaves the screen expires, and the next update gives it a new place.
            d.Timer = 0.0f;
            continue;
        }
        // Sideways push away from a point at half the width and a tenth of the height, stronger
        // with the camera's speed; only x is moved by it.
        bVector3 out(d.X - 0.5f, d.Y - 0.1f, 0.0f);
        const float length = bLength(out);
        if (length > 0.0f) d.X += speedFactor * out.x / length;
    }
}

void Precipitation::UpdateWetness()
{
    WetnessTarget = Intensity > 0.0f ? 1.0f : 0.0f;
    const float gap = WetnessTarget - Wetness;
    // Closes 5 percent of the gap per step when wetting and 0.15 percent when drying: from 0 the
    // first two steps give 0.05 and 0.0975.
    Wetness += gap * (gap > 0.0f ? 0.05f : 0.0015f);
}

bool Precipitation::Step(const PrecipitationFrame &f)
{
    // Too small a step, as when time stands still, changes nothing, and Render then skips its
    // drawing.
    if (bAbs(f.TimeStep) <= kSmallestStep) return false;
    const float dt = f.TimeStep;
    UpdateLensDrops(dt, CarCovered, f.SplitScreen, bLength(f.CameraVelocity));
    PlantSway += 45.0f * dt;
    if (PlantSway > 360.0f) PlantSway = 0.0f;
    UpdateWetness();
    RainAmount = f.RainAmount * (f.SplitScreen ? kSplitRainFactor : 1.0f);
    float intensity = Intensity + (RainAmount - Intensity) * dt / 1.0f;
    // The approach shrinks with the gap and would linger above 0, while the wetness and the lens
    // drops test for more than 0.
    if (RainAmount == 0.0f && intensity < 0.01f) intensity = 0.0f;
    SetIntensity(bMin(intensity, 1.0f));
    Shares[PRECIPITATION_RAIN] = 1.0f;
    UpdateParticles(f);
    ScreenEffect[0] = (float)Colour[0];
    ScreenEffect[1] = (float)Colour[1];
    ScreenEffect[2] = (float)Colour[2];
    ScreenEffect[3] = 128.0f;
    ScreenEffect[4] = Intensity;
    ScreenEffect[5] = 0.0f;
    return true;
}

int16_t PrecipitationHeading(const bVector3 &forward)
{
    // The direction of the forward axis in the ground plane, the same formula on both sides of
    // the x axis, so that the box never turns as the car crosses it.
    return (int16_t)bATan(forward.x, forward.y);
}

void Precipitation::MoveParticleToKind(PrecipitationParticle *p, int kind)
{
    // Each change of kind goes through here to keep the counts exact; Draw uses them to know when
    // it has found the last particle of a kind.
    Counts[p->Kind]--;
    Counts[kind]++;
    p->Kind = (uint8_t)kind;
}

bool Precipitation::BalanceTargets()
{
    int sum = 0;
    for (int k = 0; k < PRECIPITATION_KINDS; k++) sum += Targets[k];
    // The targets are cut to whole numbers, so their sum can miss the particle count. The first
    // kind large enough takes the whole difference: 3 short adds 3 to it, 3 over takes 3 away
    // without going below 0.
    const int missing = PRECIPITATION_PARTICLES - sum;
    if (missing != 0)
    {
        for (int k = 0; k < PRECIPITATION_KINDS; k++)
        {
            if (Targets[k] >= bAbs(missing))
            {
                Targets[k] += missing;
                break;
            }
        }
    }
    for (int k = 0; k < PRECIPITATION_KINDS; k++)
    {
        if (Counts[k] != Targets[k]) return false;
    }
    return true;
}

void Precipitation::UpdateParticles(const PrecipitationFrame &f)
{
    // 1. The car's rotation and its inverse.
    bMatrix4 rotation = f.CarRotation;
    rotation.v3 = bVector4(0, 0, 0, 1);
    // Without the translation this turns world directions into the car's space; StepWind and Draw
    // use it, so it comes before them.
    bInvertMatrix(&InverseRotation, rotation);
    // 2-3.
    StepWind(this, f.TimeStep, f.CameraPosition);
    SetKindShare(1, Shares[1]);
    SetKindShare(0, Shares[0]);
    SetKindShare(4, Shares[4]);
    // 4. The camera's drift.
    bVector3 drift(0, 0, 0);
    StreakAmount = 0.0f;
    if (f.RaceCamera)
    {
        bMulMatrixDirection(&drift, InverseRotation, f.CameraVelocity);
        // The drops drift against the camera's motion, 0.02 per unit of speed, with the sideways
        // part dropped. From 50 units of speed on, the length stays at 1.
        drift = drift * kDriftFactor;
        drift.y = 0.0f;
        StreakAmount = bLength(drift);
        if (StreakAmount > 1.0f)
        {
            StreakAmount = 1.0f;
            bNormalize(&drift, drift);
        }
    }
    // 5. The car frame and the heading change since the last update.
    const int16_t heading = PrecipitationHeading(f.CarForward);
    // Heading alone, so the box stays level when the car pitches or rolls.
    eBuildRotationZ(&CarFrame, (uint16_t)heading);
    CarFrame.v3 = bVector4(f.CarPosition.x, f.CarPosition.y, f.CarPosition.z, 1.0f);
    // The cast to 16 bits takes the short way round: from 32760 to -32760 is 16, not -65520. The
    // clamp holds a step to about 2.2 degrees.
    HeadingChange = (int16_t)bClamp((int)(int16_t)(heading - LastHeading), -kHeadingClamp, kHeadingClamp);
    LastHeading = heading;
    // 6.
    const int older = PreviousSlot;
    // The slots trade places, so the position last written becomes the previous one and the older
    // is overwritten.
    PreviousSlot = CurrentSlot;
    CurrentSlot = older;
    // 7.
    const bool settled = BalanceTargets();
    // 8.
    CarCovered = f.CarCovered;
    AheadCovered = f.AheadCovered;
    // 9.
    const float swirl = (float)HeadingChange * kSwirl;
    for (PrecipitationParticle &p : Particles)
    {
        bVector4 &cur = p.Slots[CurrentSlot];
        bVector4 &prev = p.Slots[PreviousSlot];
        // New targets are met by particles that have landed or were covered, so a change in the
        // rain takes hold as drops reach the ground.
        if (p.State != PARTICLE_FALLING)
        {
            if (!settled)
            {
                for (int k = 0; k < PRECIPITATION_KINDS; k++)
                {
                    if (k != p.Kind && Counts[k] < Targets[k])
                    {
                        MoveParticleToKind(&p, k);
                        break;
                    }
                }
            }
            // Kinds from 4 up wait here, not moved, until another kind falls short of its target.
            if (p.Kind >= 4) continue;
            p.Cone = 0;
            if (p.State == PARTICLE_LANDED)
            {
                // Starts again at the top of the box; both slots are set, so the jump is not taken
                // for motion.
                cur.z = kBoxHeight;
                prev = cur;
            }
            p.State = PARTICLE_FALLING;
        }
        else
        {
            cur.y += swirl * cur.x;
            // A small turn of the car as a shift growing with the distance ahead: a change of 400
            // moves a particle at x = 10 by 0.2.
            prev.y += swirl * prev.x;
            const bVector3 step = Wind * kWindFactors[p.Kind][p.Variant & 1] + *p.Velocity;
            cur = bVector4(prev.x + drift.x + step.x, prev.y + drift.y + step.y, prev.z + drift.z + step.z, prev.w);
            // One exit is handled per update. Wrapping moves both slots alike, which keeps the
            // streak between them intact: x 18.3 becomes -1.7.
            if (cur.z < 0.0f)
                p.State = PARTICLE_LANDED;
            else if (cur.x > kBoxFront)
                cur.x -= kBoxLength, prev.x -= kBoxLength;
            else if (cur.x < kBoxBack)
                cur.x += kBoxLength, prev.x += kBoxLength;
            else if (cur.y > kBoxSide)
                cur.y -= kBoxWidth, prev.y -= kBoxWidth;
            else if (cur.y < -kBoxSide)
                cur.y += kBoxWidth, prev.y += kBoxWidth;
            const float length = bLength(cur.Vec3());
            // The cosine of the angle from the forward axis: (10, 2, 1) gives 0.976 and is inside,
            // (5, 3, 1) gives 0.845 and is not.
            p.Cone = cur.x >= 0.0f && length > 0.0f && cur.x / length >= kConeCosine ? 1 : 0;
        }
        // This runs after the change of kind above, so a parked particle called up under cover is
        // parked again in the same update and is not drawn there.
        if (p.State == PARTICLE_FALLING && p.Kind < 4 &&
            ((AheadCovered && cur.x > kAheadDistance) || (CarCovered && cur.x <= kAheadDistance)))
        {
            MoveParticleToKind(&p, PRECIPITATION_PARKED);
            p.State = PARTICLE_COVERED;
        }
    }
}

// STAND-IN: sprites are drawn one by one as polygons until the renderer's sprite batches
// (begin, add, end) replace this.
static void DrawSprite(eView *view, TextureInfo *texture, const bMatrix4 *matrix, const bVector3 &centre,
                       const bVector3 &n, const bVector3 &k, uint32_t colour)
{
    ePoly poly;
    poly.Init();
    const bVector3 corners[4] = {centre - k - n, centre - k + n, centre + k + n, centre + k - n};
    for (int i = 0; i < 4; i++)
    {
        poly.Corners[i][0] = corners[i].x;
        poly.Corners[i][1] = corners[i].y;
        poly.Corners[i][2] = corners[i].z;
        poly.Corners[i][3] = 1.0f;
        for (int b = 0; b < 4; b++) poly.Colours[i][b] = (uint8_t)(colour >> (8 * b));
    }
    poly.Flags = 2;
    if (view != nullptr) eRenderPoly(view, poly, texture, matrix);
}

int Precipitation::Draw(eView *view, const bVector3 &cameraDirection)
{
    bVector3 direction;
    bMulMatrixDirection(&direction, InverseRotation, cameraDirection);
    bMatrix4 *matrix = (bMatrix4 *)FrameMallocMatrices(1);
    if (matrix == nullptr) return 0;
    *matrix = CarFrame;
    uint32_t other = 0;
    // Packed lowest byte first, as DrawSprite unpacks it: the four values become 0x1C646464.
    for (int b = 0; b < 4; b++) other |= (uint32_t)kOtherColour[b] << (8 * b);
    int submitted = 0;
    for (int kind = 0; kind < PRECIPITATION_DRAWN_KINDS; kind++)
    {
        int n = Counts[kind];
        for (int i = 0; i < PRECIPITATION_PARTICLES && n > 0; i++)
        {
            const PrecipitationParticle &p = Particles[i];
            if (p.Kind != kind) continue;
            n--;
            submitted++;
            bVector3 k(0, 0, 0), side(0, 0, 0);
            const bVector3 centre = p.Slots[CurrentSlot].Vec3();
            if (p.State == PARTICLE_FALLING)
            {
                if (kStreaks[kind])
                    bNormalize(&k, centre - p.Slots[PreviousSlot].Vec3());
                else
                    k = bVector3(0, 0, -1);
                // Turns the flat of the sprite to the camera. The product is left unnormalised, so
                // a streak seen end on grows narrow.
                bCross(&side, direction, k);
                side = side * kSpriteSizes[kind][0];
                // The half length of kind 0 thus runs from 0.7 without drift to 1.7 at full drift.
                k = k * (kSpriteSizes[kind][1] + (kStreaks[kind] ? StreakAmount : 0.0f));
            }
            DrawSprite(view, Textures[kind], matrix, centre, side, k, p.Cone ? kConeColour : other);
        }
    }
    return submitted;
}

// ---------------------------------------------------------------------------
// The map's attributes

static int sGustState = 2;
static float sGustTimer, sNextGust, sGustClock;

int GetGustState() { return sGustState; }

void ResetGust()
{
    sGustState = 2;
    sGustTimer = sNextGust = sGustClock = 0.0f;
}

// Gusts go round three states: 2 picks a target and a pause of 1 to 6 seconds, 1 eases the wind
// towards it for a second, 0 waits out the pause. The result is in the car's space, through the
// inverse rotation UpdateParticles has just made.
void StepWind(Precipitation *p, float dt, const bVector3 &cameraPosition)
{
    ReadSteadyWind(p->ViewIndex, cameraPosition.x, cameraPosition.y, &p->SteadyWind);
    const bVector3 steady = p->SteadyWind * kSteadyWindScale;
    bVector3 wind;
    bMulMatrixDirection(&wind, p->InverseRotation, steady);
    switch (sGustState)
    {
    case 0:
        sGustTimer += dt;
        if (sGustTimer >= sNextGust) sGustState = 2;
        break;
    case 1:
        // An easing, not an arrival: with short steps about 63 percent of the gap is closed in the
        // second.
        p->Wind.x += dt * (p->GustTarget.x - p->Wind.x);
        p->Wind.y += dt * (p->GustTarget.y - p->Wind.y);
        sGustClock += dt;
        if (sGustClock >= 1.0f)
        {
            sGustClock = 0.0f;
            sGustState = 0;
        }
        break;
    default:
        sGustTimer = 0.0f;
        sNextGust = Random(5.0f) + 1.0f;
        sGustState = 1;
        {
            // Up to 0.625 either way, added to the steady wind.
            const float gx = (Random(2.0f * kGustSpread) - kGustSpread) * kGustScale;
            const float gy = (Random(2.0f * kGustSpread) - kGustSpread) * kGustScale;
            p->GustTarget = bVector3(gx, gy, 0.0f) + wind;
        }
        break;
    }
}

float GetRainAmountAt(float x, float y) { return ReadRainAmount(x, y, gWorldTime.Seconds); }

static Precipitation *sViews[2];

Precipitation *GetViewPrecipitation(int view)
{
    // Views 1 and 4 share one object and view 2 has the other; other views get null. Even a query
    // makes the object if it is not there yet.
    const int i = view == 1 || view == 4 ? 0 : view == 2 ? 1 : -1;
    if (i < 0) return nullptr;
    if (sViews[i] == nullptr) sViews[i] = new Precipitation(i + 1, PRECIPITATION_RAIN);
    return sViews[i];
}

void InitPrecipitationForWorld()
{
    ResetGust();
    for (int view = 1; view <= 2; view++)
    {
        Precipitation *p = GetViewPrecipitation(view);
        // The road starts wet, and it dries slowly from there if no rain comes.
        p->Wetness = 1.0f;
        p->Init(PRECIPITATION_PARKED);
    }
}

bool ComputeViewFog(ViewFog *out, int view)
{
    const eView *v = eGetView(view);
    const Camera *camera = v != nullptr ? v->GetCamera() : nullptr;
    const float x = camera != nullptr ? camera->position.x : 0.0f, y = camera != nullptr ? camera->position.y : 0.0f;
    Precipitation *p = GetViewPrecipitation(view);
    if (!ReadViewFog(view, x, y, SkyGetBlend(), p != nullptr ? p->Intensity : 0.0f, out)) return false;
    // The fog's colour is kept for the next Step, which passes it on in the screen effect.
    if (p != nullptr) p->SetColour((int)out->Red, (int)out->Green, (int)out->Blue);
    return true;
}

void SceneryWindSway(int view, bMatrix4 *out, float phaseDegrees, const bMatrix4 &instance)
{
    const Precipitation *p = GetViewPrecipitation(view);
    const float sway = p != nullptr ? p->PlantSway : 0.0f;
    // Up to 1.5 degrees either way; the phase lets instances sway out of step.
    const float angle = 1.5f * bSin(bDegToAng(bFMod(phaseDegrees + sway, 360.0f)));
    bVector3 axis = p != nullptr ? p->SteadyWind : bVector3(1, 0, 0);
    // A zero vector has no direction to normalise, so still air falls back on the x axis.
    if (bLength(axis) == 0.0f) axis = bVector3(1, 0, 0);
    bNormalize(&axis, axis);
    bVector3 turned;
    bMulMatrixDirection(&turned, instance, axis);
    bNormalize(&turned, turned);
    // A turn about an axis (Rodrigues), then about the vertical.
    const float rad = angle * 3.14159265f / 180.0f, c = std::cos(rad), s = std::sin(rad), t = 1.0f - c;
    const bVector3 &u = turned;
    bMatrix4 about, vertical;
    bIdentity(&about);
    about.v0 = bVector4(t * u.x * u.x + c, t * u.x * u.y + s * u.z, t * u.x * u.z - s * u.y, 0);
    about.v1 = bVector4(t * u.x * u.y - s * u.z, t * u.y * u.y + c, t * u.y * u.z + s * u.x, 0);
    about.v2 = bVector4(t * u.x * u.z + s * u.y, t * u.y * u.z - s * u.x, t * u.z * u.z + c, 0);
    bIdentity(&vertical);
    vertical.v0 = bVector4(c, s, 0, 0);
    vertical.v1 = bVector4(-s, c, 0, 0);
    bMulMatrix(out, about, vertical);
}

// ---------------------------------------------------------------------------
// The game's side

static bool IsCovered(const bVector3 &point)
{
    const bVector2 p(point.x, point.y);
    for (TrackPathZone *z = TheTrackPathManager.FindNextZoneOfTypes(&p, 1u << ZONE_TUNNEL | 1u << ZONE_OVERPASS, nullptr);
         z != nullptr; z = TheTrackPathManager.FindNextZoneOfTypes(&p, 1u << ZONE_TUNNEL | 1u << ZONE_OVERPASS, z))
    {
        // A zone counts only when its value lies above the point's height, so a point higher than
        // that is in the open.
        if (z->AudioValue > point.z) return true;
    }
    return false;
}

void Precipitation::Render(eView *view)
{
    const int player = ViewIndex == 2 ? 1 : 0;
    // A view whose player has no car has no rain.
    const Car *car = player < gPlayerCount && gPlayers[player] != nullptr ? gPlayers[player]->car : nullptr;
    const Camera *camera = view != nullptr ? view->GetCamera() : nullptr;
    if (car == nullptr || camera == nullptr) return;
    PrecipitationFrame f;
    f.TimeStep = gWorldTime.TimeStep;
    f.CarPosition = *car->GetPosition();
    bNormalize(&f.CarForward, car->GetForwardVector());
    f.CarRotation = *car->GetRenderMatrix((int)view->ViewIndex);
    f.CameraPosition = camera->position.Vec3();
    f.CameraDirection = camera->direction.Vec3();
    f.CameraVelocity = camera->positionVelocity.Vec3();
    const CameraMover *mover = view->GetFirstMover();
    f.RaceCamera = mover != nullptr && mover->kind == CAMERA_MOVER_CHASE;
    f.CarCovered = IsCovered(f.CarPosition);
    f.AheadCovered = IsCovered(f.CarPosition + f.CarForward * kAheadDistance);
    f.SplitScreen = eGetViewMode() >= 3;
    f.RainAmount = GetRainAmountAt(f.CameraPosition.x, f.CameraPosition.y);
    if (!Step(f)) return;
    if (eIsRacing()) Draw(view, f.CameraDirection);
}

static void RenderRain(eView *view)
{
    if (view == nullptr || view->ViewIndex != 1 || !eIsRacing()) return;
    if (Precipitation *p = GetViewPrecipitation(1)) p->Render(view);
}

static void GetViewFogState(int view, eViewFogState *out)
{
    static eViewFogState sLast[2];
    eViewFogState &last = sLast[view == 2 ? 1 : 0];
    ViewFog fog;
    // When no fog can be read, the view's last state is given again. The colour keeps its low 24
    // bits.
    if (ComputeViewFog(&fog, view)) last = eViewFogState{fog.Start, fog.Strength, fog.Colour & 0xFFFFFFu};
    *out = last;
}

static int GetRainDrops(int view, eRainDrop *out, int capacity)
{
    const Precipitation *p = GetViewPrecipitation(view);
    if (p == nullptr || p->CarCovered) return 0;
    int n = 0;
    for (int i = 0; i < p->LensDropCount && n < capacity; i++)
    {
        eRainDrop &d = out[n];
        if (p->GetLensDrop(i, &d.X, &d.Y, &d.Alpha, &d.Size)) n++;
    }
    return n;
}

static float GetRoadWetness(int view)
{
    const Precipitation *p = GetViewPrecipitation(view);
    return p != nullptr ? p->Wetness : 0.0f;
}

// The world sounds' rain: the view's rain intensity (0 for a view without rain).
static float RainIntensityOfView(int view)
{
    const Precipitation *p = GetViewPrecipitation(view);
    return p != nullptr ? p->Intensity : 0.0f;
}

void InstallPrecipitationLinks()
{
    gAudioWorldLinks.GetRainIntensity = RainIntensityOfView;
    gRenderPassLinks.RenderRain = RenderRain;
    gRenderPassLinks.GetViewFogState = GetViewFogState;
    gRenderPassLinks.GetRainDrops = GetRainDrops;
    gEffectLinks.GetRoadWetness = GetRoadWetness;
}
