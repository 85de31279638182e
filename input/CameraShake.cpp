// Camera shakes from impacts.

#include "input/CameraShake.h"

#include "base/bAngle.h"
#include "input/InputLinks.h"

#include <cmath>

// Strength of a shake over its life: time runs from 0 to 1 whatever the duration, and strength
// falls from 1 to 0, fastest at the start.
static const GraphPoint kShakePoints[] = {{0, 1}, {0.1f, 0.7f}, {0.3f, 0.5f}, {0.5f, 0.4f}, {1, 0}};
static const Graph kShakeEnvelope(kShakePoints, 5);

// Shake tuning.
static const float kPitchGain = -1200.0f;   // angle units per unit of offset
static const float kYawGain = 2000.0f;
static const float kRollGain = 0.0f;
static const float kImpactWeightX = 0.7f;
static const float kImpactWeightY = 0.5f;
static const float kImpactWeightZ = 2.0f;
static const float kImpactMin = 250.0f;
static const float kImpactMax = 600.0f;
static const float kFlicker = 17.0f;
static const bVector3 kTestShakeDirection(0, 0, 0.3f);
static const float kTestShakeDuration = 0.6f;

CameraShake gCameraShakes[CAMERA_SHAKE_COUNT];
bool gCameraShakeTestRequest;

static bool ValidShake(int shake)
{
    return shake >= 0 && shake < CAMERA_SHAKE_COUNT;
}

void ResetCameraShakes()
{
    for (CameraShake &s : gCameraShakes)
    {
        // A null Envelope marks a slot as idle; the other fields are plain defaults that
        // StartCameraShake overwrites.
        s.Direction = bVector3(0, 0, 0);
        s.Envelope = nullptr;
        s.Time = 0;
        s.Duration = 1;
        s.Frequency = kFlicker;
    }
}

// Replaces whatever the slot was playing and restarts it at time 0. The offset is stored negated,
// so the camera moves against the push it is given.
void StartCameraShake(int shake, const bVector3 &offset, float duration, float frequency)
{
    if (!ValidShake(shake))
        return;
    CameraShake &s = gCameraShakes[shake];
    s.Direction = -offset;
    s.Envelope = &kShakeEnvelope;
    s.Time = 0;
    s.Duration = duration;
    s.Frequency = frequency;
}

float GetCameraShakeValue(int shake)
{
    if (!ValidShake(shake) || !gCameraShakes[shake].Envelope)
        return 0;
    return GetCurveValueOrZero(gCameraShakes[shake].Envelope, gCameraShakes[shake].Time);
}

bVector3 GetCameraShakeOffset(int shake)
{
    if (!ValidShake(shake))
        return bVector3(0, 0, 0);
    const CameraShake &s = gCameraShakes[shake];
    // The shake flickers: odd steps of Frequency * Time give no offset. Time is a fraction of the
    // duration, so frequency 17 means 17 steps per shake, however long it lasts. At time 0.1 the
    // product is 1.7, step 1, off; at 0.12 it is 2.04, step 2, on.
    if (((int)(s.Frequency * s.Time)) & 1)
        return bVector3(0, 0, 0);
    return s.Direction * GetCameraShakeValue(shake);
}

void UpdateCameraShakes(float dt)
{
    if (gCameraShakeTestRequest)
    {
        gCameraShakeTestRequest = false;
        StartCameraShake(0, kTestShakeDirection, kTestShakeDuration, kFlicker);
    }
    for (CameraShake &s : gCameraShakes)
    {
        if (!s.Envelope)
            continue;
        // Converts dt to a fraction of the duration: 0.03 of a 0.6 shake adds 0.05. A duration of
        // 0 or less skips the division, and the check below ends the shake at once.
        if (s.Duration > 0)
            s.Time += dt / s.Duration;
        const Graph *g = s.Envelope;
        if (s.Duration <= 0 || s.Time < g->Points[0].X || s.Time >= g->Points[g->Count - 1].X)
            s.Envelope = nullptr;
    }
}

void ShakeOnImpact(int player, const bVector3 &impulse)
{
    if (!ValidShake(player) || gInputLinks.IsPlayerShakeSuppressed(player))
        return;
    bVector3 w(impulse.x * kImpactWeightX, impulse.y * kImpactWeightY, impulse.z * kImpactWeightZ);
    // The impulse is weighted per axis first, so the same push counts most along z and least along
    // y.
    float m = sqrtf(w.x * w.x + w.y * w.y + w.z * w.z);
    if (m < kImpactMin)
        return;
    // Maps strengths from 250 to 600 onto 0 to 1, with anything stronger held at 1. For m = 425, k
    // is 0.5, level 0.12 and amplitude 0.5.
    float k = ((m < kImpactMax ? m : kImpactMax) - kImpactMin) / (kImpactMax - kImpactMin);
    float level = 0.08f + 0.08f * k;
    // A running shake still at or above this level is left alone, so repeated impacts don't keep
    // restarting it. The test uses the level before the mode 7 scaling below.
    if (GetCameraShakeValue(player) >= level)
        return;
    float amplitude = 0.3f + 0.4f * k;
    if (gInputLinks.GetPlayerCameraMode(player) == 7)
    {
        level *= 0.8f;
        amplitude *= 1.2f;
    }
    // Dividing by m makes the offset exactly amplitude long; m is at least kImpactMin here, so it
    // can't be zero. The level doubles as the duration, so harder impacts shake longer as well as
    // wider.
    StartCameraShake(player, w * (amplitude / m), level, kFlicker);
}

// Multiplies m by a rotation about one axis by a 16-bit angle (out = m R).
static void RotateAbout(bMatrix4 *m, int axis, int angle)
{
    float s, c;
    bSinCos(angle, &s, &c);
    bMatrix4 r;
    bIdentity(&r);
    // The two other axes in cyclic order: axis 0 turns 1 and 2, axis 1 turns 2 and 0, axis 2 turns
    // 0 and 1. This keeps the sense of rotation the same for all three.
    int a = (axis + 1) % 3, b = (axis + 2) % 3;
    r(a, a) = c;
    r(a, b) = s;
    r(b, a) = -s;
    r(b, b) = c;
    bMatrix4Multiply(m, *m, r);
}

void ApplyCameraShake(int kind, bMatrix4 *camera)
{
    // Kinds 1 and 3 share shake 0 and kind 2 uses shake 1; any other kind leaves the camera
    // untouched.
    int shake = (kind == 1 || kind == 3) ? 0 : (kind == 2 ? 1 : -1);
    if (shake < 0 || !camera || gInputLinks.GetWorldShakeFactor() < 1.0f)
        return;
    bVector3 o = GetCameraShakeOffset(shake);
    const bMatrix4 &m = *camera;
    // Projects the offset on the first three rows of the camera matrix, so the turns below follow
    // the camera's own axes. m refers to *camera itself, so this must be done before the final
    // multiply overwrites it.
    bVector3 local(o.x * m(0, 0) + o.y * m(0, 1) + o.z * m(0, 2), o.x * m(1, 0) + o.y * m(1, 1) + o.z * m(1, 2),
                   o.x * m(2, 0) + o.y * m(2, 1) + o.z * m(2, 2));
    bMatrix4 r;
    bIdentity(&r);
    // The gains turn offsets into 16-bit angles: a sum of 0.3 gives -360 units, about 2 degrees.
    // With kRollGain at 0 the third rotation has no effect.
    RotateAbout(&r, 0, (int)((local.y + local.z) * kPitchGain));
    RotateAbout(&r, 1, (int)(local.x * kYawGain));
    RotateAbout(&r, 2, (int)((local.x + local.y) * kRollGain));
    bMatrix4Multiply(camera, r, *camera);
}
