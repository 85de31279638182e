/*
 * Works out how a garage car rides on its disc. The hydraulics update turns the level asked for
 * into a lift per wheel, kept from frame to frame along with the phase, the level in force and the
 * sound cues. The pose function keeps no state: from lifts, wheel tuning and the carousel, spin
 * and steer angles it builds the body matrix and four wheel matrices. Lifts must therefore be
 * updated before the pose that is to show them.
 */
#include "fe/garage/GaragePose.h"

#include "performance/TuningRecord.h"

#include <cmath>

int32_t gGarageHydraulicsPreview = 0;

namespace
{
const float kDegrees = 3.14159265f / 180.0f;

#define T(a, f, p, o) {1, a, f, p, o}
#define OFF(a, f, p, o) {0, a, f, p, o}
#define NONE {0, 0.0f, 0.0f, 0.0f, 0.0f}
// Row n serves level n + 1. The third row has no enabled term, so that level holds its base height
// without oscillating.
const HydraulicsMotion kMotion[3] = {
    {4.0f, 4.0f, 0.1f, 1.0f, 0.01f, 0.0f, 0.0f, 1.0f, 0,
     {{T(1.0f, 0.5f, 0.0f, -0.25f), T(1.0f, 2.123f, 40.0f, 0.0f), NONE},
      {T(1.0f, 0.678f, 40.0f, -0.25f), T(1.0f, 2.0f, 0.0f, 0.0f), NONE},
      {NONE, NONE, NONE},
      {NONE, NONE, NONE}}},
    {5.0f, 4.0f, 0.1f, 1.0f, 0.01f, 0.0f, 0.0f, 1.0f, 0,
     {{T(1.0f, 0.9f, 0.0f, -0.15f), T(1.0f, 0.5f, 36.0f, 0.0f), T(-1.0f, 0.4f, 0.0f, -1.0f)},
      {T(1.0f, 0.9f, 40.0f, -0.15f), T(1.0f, 0.5f, 10.0f, 0.0f), T(-1.0f, 0.4f, 0.0f, -1.0f)},
      {T(1.0f, 0.8f, 40.0f, 0.0f), OFF(1.0f, 0.5f, 36.0f, 0.0f), T(1.0f, 0.4f, 0.0f, -1.0f)},
      {T(1.0f, 0.8f, 0.0f, 0.0f), OFF(1.0f, 0.5f, 10.0f, 0.0f), T(1.0f, 0.4f, 0.0f, -1.0f)}}},
    {4.0f, 4.0f, 0.5f, 0.15f, 0.0f, 0.0f, 0.0f, 0.0f, 0,
     {{NONE, NONE, NONE}, {NONE, NONE, NONE}, {NONE, NONE, NONE}, {NONE, NONE, NONE}}},
};
#undef T
#undef OFF
#undef NONE

// The landing sound of a wheel that went over the top (wheels 0 and 2 only), and the sounds a
// level plays as a wheel starts to rise or to fall; -1 none.
int LandingSound(int wheel) { return wheel == 0 ? 92 : (wheel == 2 ? 88 : -1); }

int RiseSound(int level, int wheel)
{
    // At level 1 the wheels of an axle move together, so one wheel of the two speaks for both.
    if (level == 1 && wheel % 2 == 0) return 89;
    if (level == 2 && wheel % 2 == 1) return 91;
    return -1;
}

int FallSound(int level, int wheel)
{
    if (level == 1 && wheel % 2 == 0) return 90;
    if (level == 2 && wheel % 2 == 1) return 93;
    return -1;
}
} // namespace

const HydraulicsMotion *GetHydraulicsMotion(int level) { return level >= 1 && level <= 3 ? &kMotion[level - 1] : nullptr; }

void GarageHydraulics::Update(const HydraulicsInput &in, void (*playSound)(int id))
{
    float maximum = 10.0f, scale = 0.1f, rise = 2.5f;
    const int newLevel = in.Level;
    bool settle = false;
    if (newLevel != Level)
    {
        // Entering or leaving level 3 glides the wheels to its base first. Level keeps its old
        // value meanwhile, so this branch runs again each frame until they arrive.
        settle = newLevel == 3 || Level == 3;
        Phase = 0.0f;
    }
    // The bases of the level in force: none for the one frame of a switch that needs no settle.
    int baseLevel = 0;
    if (newLevel == Level)
        baseLevel = newLevel;
    else if (settle)
        baseLevel = 3;
    float base[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (const HydraulicsMotion *row = GetHydraulicsMotion(baseLevel); row != nullptr && in.HasCar)
        for (int w = 0; w < 4; w++)
        {
            base[w] = row->BaseLift;
            if (in.SuspensionAmount != 0.0f) base[w] += in.SuspensionAmount * (w < 2 ? in.FrontDrop : in.RearDrop);
        }
    bool settling = false;
    // The exact comparison can end because the step below assigns the target itself once it is
    // within reach.
    if (settle)
        for (int w = 0; w < 4; w++) settling = settling || Lift[w] != base[w];
    float target[4] = {base[0], base[1], base[2], base[3]};
    if (settling)
    {
        rise = 20.0f;
        if (newLevel != 3) maximum = 0.15f;
    }
    else
    {
        // These are four wheel pairs, not wheels: 0 front, 1 rear, 2 the diagonal of wheels 0 and
        // 3, 3 that of wheels 1 and 2.
        float a[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (const HydraulicsMotion *row = GetHydraulicsMotion(newLevel))
        {
            for (int w = 0; w < 4; w++)
            {
                float sum = 0.0f;
                for (const HydraulicsTerm &t : row->Terms[w])
                    if (t.Enabled) sum += t.Amplitude * std::sin(Phase * t.Frequency + t.PhaseOffset) + t.Offset;
                // Without Analogue a pair is either fully up or down, whatever the size of the
                // sum.
                if (row->Analogue == 0) sum = sum > 0.0f ? 1.0f : 0.0f;
                a[w] = std::fmin(std::fmax(sum, row->ClampLow), row->ClampHigh);
            }
            rise = row->RiseFactor;
            scale = row->LiftScale;
            maximum = row->MaximumLift;
            Phase += in.FrameTime * row->PhaseRate;
            if (Phase > 1e13f) Phase = 0.0f;
            Level = newLevel;
        }
        else
            Level = 0;
        // A raised pair pushes the other wheels down by a tenth. With only a[0] at 1, wheels 0 and
        // 1 aim for base + scale and wheels 2 and 3 for base - 0.1 * scale. The cap keeps two
        // overlapping pairs from lifting a wheel twice.
        target[0] = base[0] + scale * std::fmin(1.0f, (a[0] + a[2]) - 0.1f * (a[1] + a[3]));
        target[1] = base[1] + scale * std::fmin(1.0f, (a[0] + a[3]) - 0.1f * (a[1] + a[2]));
        target[2] = base[2] + scale * std::fmin(1.0f, (a[1] + a[3]) - 0.1f * (a[0] + a[2]));
        target[3] = base[3] + scale * std::fmin(1.0f, (a[1] + a[2]) - 0.1f * (a[0] + a[3]));
    }
    maximum += std::fmax(std::fmax(base[0], base[1]), std::fmax(base[2], base[3]));
    MaximumLift = maximum;
    // Limits the speed of a wheel: settling moves 0.1 * 20 = 2 units a second, about 0.033 in a
    // frame of 1/60 s.
    const float step = in.FrameTime * scale * rise;
    for (int w = 0; w < 4; w++)
    {
        const float last = Lift[w];
        const float d = target[w] - last;
        Lift[w] = std::fabs(d) <= step ? target[w] : last + (d > 0.0f ? step : -step);
        if (!in.SoundsOn) continue;
        auto play = [&](int id) {
            if (id >= 0 && playSound != nullptr) playSound(id);
        };
        const float lift = Lift[w];
        // Cue remembers the last stage of the wheel, so a rise or fall sounds once and not every
        // frame. OverLift lasts until the wheel is back at its base, where the landing sound is
        // due.
        if (lift <= base[w])
        {
            if (OverLift[w]) play(LandingSound(w));
            OverLift[w] = 0;
            Cue[w] = 0;
        }
        else if (lift > maximum)
        {
            OverLift[w] = 1;
            Cue[w] = 0;
        }
        else if (lift >= base[w] + scale)
            Cue[w] = 1;
        else if (lift > last)
        {
            if (Cue[w] != 2) play(RiseSound(Level, w));
            Cue[w] = 2;
        }
        else
        {
            // A wheel standing still between base and base + scale also ends up here and counts as
            // falling.
            if (Cue[w] != 3) play(FallSound(Level, w));
            Cue[w] = 3;
        }
    }
}

static void TurnAboutZ(float degrees, float x, float y, float *ox, float *oy)
{
    const float c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
    *ox = x * c - y * s;
    *oy = x * s + y * c;
}

// A zero vector stays zero instead of dividing by zero.
static bVector3 Normalised(const bVector3 &v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? bVector3(v.x / length, v.y / length, v.z / length) : bVector3(0.0f, 0.0f, 0.0f);
}

// The spin angle alone sets the heading; the carousel angle moves the car's place without turning
// the car.
void PoseGarageCar(const WheelTuning *wheels, float discX, float discY, float carouselAngle, float spinAngle,
                   float steerAngle, const float *lift, float maximumLift, GarageCarPose *out)
{
    float px, py;
    TurnAboutZ(carouselAngle, discX, discY, &px, &py);
    // The car turned on its disc: each wheel's contact point, at the disc surface plus its lift.
    const float c = std::cos(spinAngle * kDegrees), s = std::sin(spinAngle * kDegrees);
    bVector3 contact[4];
    float below = 0.0f, heights = 0.0f;
    for (int w = 0; w < 4; w++)
    {
        const float *p = wheels[w].Position;
        contact[w] = bVector3(p[0] * c - p[1] * s + px, p[0] * s + p[1] * c + py, GaragePlatformHeight + lift[w]);
        heights += contact[w].z;
    }
    // Front minus rear, and the side of wheels 0 and 2 minus the other (the tuning record's order:
    // 0 and 1 front, 2 and 3 rear, even wheels on one side).
    const bVector3 forward = Normalised((contact[0] + contact[1]) - (contact[2] + contact[3]));
    const bVector3 side = Normalised((contact[0] + contact[2]) - (contact[1] + contact[3]));
    // Forward cross side: forward along +x and side along +y give up along +z.
    const bVector3 up(forward.y * side.z - forward.z * side.y, forward.z * side.x - forward.x * side.z,
                      forward.x * side.y - forward.y * side.x);
    // Leaning raises the body by the inverse of up's z; the fallback of 1 avoids dividing by
    // almost zero.
    const float upZ = std::fabs(up.z) > 1e-6f ? std::fabs(up.z) : 1.0f;
    for (int w = 0; w < 4; w++) below += (wheels[w].Radius - wheels[w].Position[2]) / upZ;
    // On level wheels with radius 0.3, hub height 0.1 and no lift, the body origin stands 0.2
    // above the disc, which puts the hubs at 0.3, one radius up.
    const float z = 0.25f * below + 0.25f * heights;
    bIdentity(&out->Body);
    out->Body.v0 = bVector4(forward.x, forward.y, forward.z, 0.0f);
    out->Body.v1 = bVector4(side.x, side.y, side.z, 0.0f);
    out->Body.v2 = bVector4(up.x, up.y, up.z, 0.0f);
    out->Body.v3 = bVector4(px, py, z, 1.0f);
    out->Position = bVector3(px, py, z);
    const float sc = std::cos(steerAngle * kDegrees), ss = std::sin(steerAngle * kDegrees);
    for (int w = 0; w < 4; w++)
    {
        bMatrix4 &m = out->Wheels[w];
        bIdentity(&m);
        // Only the front wheels steer; the rear ones keep the identity rotation.
        if (w < 2)
        {
            m.v0 = bVector4(sc, ss, 0.0f, 0.0f);
            m.v1 = bVector4(-ss, sc, 0.0f, 0.0f);
        }
        const float *p = wheels[w].Position;
        // Lowering the wheel by its lift keeps it on the disc while the body rises. Past the
        // maximum it leaves the disc: on a level car, lift 0.2 with maximum 0.15 leaves a gap of
        // 0.05.
        m.v3 = bVector4(p[0], p[1], p[2] - std::fmin(lift[w], maximumLift), 1.0f);
    }
}
