// The race camera of the player's car: outside chase types (0, 1, 5) that
// trail the car with lag, sway and look-back, and mounted types (2, 3, 4)
// that sit on it. Every quantity follows its target through a cubic blend.
#include <cmath>

#include "anim/cameras/CameraCategories.h"
#include "anim/cameras/CameraMovers.h"
#include "anim/cameras/CameraUpdate.h"
#include "base/Graph.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "cars/parts/CarTypeInfo.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceSession.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "render/engine/eMatrices.h"
#include "render/passes/RenderFrame.h"
#include "runstate/FrameClock.h"
#include "world/CameraNotices.h"
#include "world/surfaces/WorldCollider.h"
#include "world/surfaces/SurfaceCamera.h"

// Drives a camera that follows one car, either trailing outside it or fixed to its body. Each
// Update picks the view type, advances the cubic blends toward the targets set a frame earlier,
// then has ComputeTargets rebuild the follow frame and set new targets for eye, look point, up
// vector and field of view. The blended points are mapped from that frame to the world, shaken,
// and for outside types constrained against world and cars. The blends, the frame and
// snapRequested carry state between frames, and a snap moves blends straight to their targets
// where easing would show a wrong path.
void InitFollowBlend(CubicBlend *b, float duration, float endT)
{
    *b = CubicBlend();
    b->Duration = duration;
    b->EndT = endT;
    b->Continuous = 1;
}

void InitFollowBlend(CubicBlend3 *b, float duration, float endT)
{
    for (CubicBlend &a : b->Axis) InitFollowBlend(&a, duration, endT);
}

// The target's velocity is taken along with its position, so a snapped blend goes on moving with
// its target instead of starting from rest. Clearing T drops the time already spent on the old
// curve.
void SnapBlend(CubicBlend *b)
{
    b->Position = b->Target;
    b->Velocity = b->TargetVelocity;
    b->T = 0.0f;
}

void SnapBlend(CubicBlend3 *b)
{
    for (CubicBlend &a : b->Axis) SnapBlend(&a);
}

void CameraMotionAverage::Clear()
{
    for (bVector3 &s : samples) s = bVector3(0, 0, 0);
    count = next = 0;
    mean = bVector3(0, 0, 0);
}

// Keeps a ring of the last four samples, so the fifth overwrites the first. Until the ring is full
// the sum covers just the samples added since Clear: after two calls with 4 and 8 the mean is 6,
// not 3, and a new camera does not start with damped sway.
void CameraMotionAverage::Add(const bVector3 &sample)
{
    samples[next] = sample;
    next = (next + 1) % 4;
    if (count < 4) count++;
    bVector3 sum(0, 0, 0);
    for (int i = 0; i < count; i++) sum += samples[i];
    mean = sum * (1.0f / (float)count);
}

// Record 0 and record 1 of each type's curve; the camera reads their mean.
struct ChaseTuningRecord
{
    float lags[4];  // eye, look, fov, up
    // A gain turns averaged acceleration into an offset, and the matching min and max bound that
    // offset. The headingLags are the blend durations of the heading's x, y and z.
    float upGain[3], eyeGain[3], eyeMin[3], eyeMax[3], lookGain[3], lookMin[3], lookMax[3], headingLags[3];
};

static const ChaseTuningRecord kOutside[2] = {
    {{1.5f, 0.5f, 1, 1}, {0.006f, 0.006f, 0}, {-0.25f, 0, 0}, {-2.5f, -1, -1}, {2, 1, 1}, {-0.1f, 0, 0}, {-2, 0, -1},
     {2, 0, 1}, {0.5f, 0.5f, 0.7f}},
    {{0.5f, 0.2f, 0.5f, 0.5f}, {0.002f, 0.002f, 0}, {-0.05f, 0, 0}, {-0.5f, -1, -1}, {0.5f, 1, 1}, {-0.02f, 0, 0},
     {-0.5f, 0, -1}, {0.5f, 0, 1}, {0.1f, 0.1f, 0.4f}},
};
static const ChaseTuningRecord kType1[2] = {
    {{1.5f, 0.5f, 1, 0.9f}, {0.005f, 0.005f, 0}, {-0.2f, 0, 0}, {-2, -1, -1}, {1.5f, 1, 1}, {-0.1f, 0, 0}, {-2, 0, -1},
     {2, 0, 1}, {0.5f, 0.5f, 0.7f}},
    {{0.5f, 0.2f, 0.5f, 0.1f}, {0.001f, 0.001f, 0}, {-0.05f, 0, 0}, {-0.5f, -1, -1}, {0.5f, 1, 1}, {-0.02f, 0, 0},
     {-0.5f, 0, -1}, {0.5f, 0, 1}, {0.1f, 0.1f, 0.3f}},
};
// Zero gains and zero limits leave a mounted eye and look point without any sway. The field of
// view is the one quantity with a lag here, so it still eases when the type changes.
static const ChaseTuningRecord kMounted[2] = {
    {{0, 0, 1, 0}, {}, {}, {}, {}, {}, {}, {}, {}},
    {{0, 0, 0.5f, 0}, {}, {}, {}, {}, {}, {}, {}, {}},
};
static const ChaseTuningRecord kHood[2] = {
    {{0.7f, 0.7f, 1, 0.7f}, {}, {-0.01f, 0, 0}, {-0.1f, -0.1f, -0.1f}, {0.2f, 0.1f, 0.1f}, {0, 0.005f, 0},
     {0, -0.08f, 0}, {0, 0.08f, 0}, {0.5f, 0.5f, 0.5f}},
    {{0.5f, 0.5f, 0.5f, 0.5f}, {}, {-0.01f, 0, 0}, {-0.1f, -0.1f, -0.1f}, {0.2f, 0.1f, 0.1f}, {0, 0.005f, 0},
     {0, -0.08f, 0}, {0, 0.08f, 0}, {0.1f, 0.1f, 0.1f}},
};

static bool IsOutsideType(int type) { return type == 0 || type == 1 || type == 5; }

static bVector3 Mid(const float *a, const float *b)
{
    return bVector3((a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f);
}

// Averages the two records value by value. For type 0 the eye lag is (1.5 + 0.5) / 2 = 1.0 and the
// x eye gain is (-0.25 - 0.05) / 2 = -0.15, bounded between -1.5 and 1.25. Types 0 and 5, and
// numbers outside 0 to 5, share the kOutside records.
ChaseCameraTuning GetChaseCameraTuning(int type)
{
    const ChaseTuningRecord *r = type == 1 ? kType1 : (type == 2 || type == 3) ? kMounted : type == 4 ? kHood : kOutside;
    ChaseCameraTuning t;
    t.eyeLag = (r[0].lags[0] + r[1].lags[0]) * 0.5f;
    t.lookLag = (r[0].lags[1] + r[1].lags[1]) * 0.5f;
    t.fovLag = (r[0].lags[2] + r[1].lags[2]) * 0.5f;
    t.upLag = (r[0].lags[3] + r[1].lags[3]) * 0.5f;
    t.upGain = Mid(r[0].upGain, r[1].upGain);
    const bool outside = IsOutsideType(type) || type < 0 || type > 5;
    // Both z limits are 1, so outside views lean by x and y alone and their up vector cannot
    // collapse to zero. Mounted types get a zero range because Update takes their up vector from
    // the drawn car.
    t.upMin = outside ? bVector3(-1, -1, 1) : bVector3(0, 0, 0);
    t.upMax = outside ? bVector3(1, 1, 1) : bVector3(0, 0, 0);
    t.eyeGain = Mid(r[0].eyeGain, r[1].eyeGain);
    t.eyeMin = Mid(r[0].eyeMin, r[1].eyeMin);
    t.eyeMax = Mid(r[0].eyeMax, r[1].eyeMax);
    t.lookGain = Mid(r[0].lookGain, r[1].lookGain);
    t.lookMin = Mid(r[0].lookMin, r[1].lookMin);
    t.lookMax = Mid(r[0].lookMax, r[1].lookMax);
    t.headingLags = Mid(r[0].headingLags, r[1].headingLags);
    return t;
}

int GetChaseCameraFov(int type) { return IsOutsideType(type) ? 13020 : 16384; }

// Up to a speed of 8 the heading follows the way the car points, and from 13 on the way it
// travels. At low speed the direction of travel is too unsteady to aim a camera by.
static const GraphPoint kHeadingWeight[2] = {{8.0f, 0.0f}, {13.0f, 1.0f}};

float GetChaseHeadingWeight(float speed) { return Graph(kHeadingWeight, 2).GetValue(speed); }

// The result is never null, so callers dereference it directly. The Type inside the entry can
// differ from the type asked for: the default has Type 0, which makes a car without a table count
// as an outside view even when a mounted type was requested.
const CarCameraEntry *GetCarCameraEntry(const Car *car, int type)
{
    // A car type without a table (or without a type-0 entry) is seen from a
    // plain placement behind it.
    static const CarCameraEntry kDefault = {0, 0x0300, -6.0f, 2.0f, 0.0f};
    if (car == nullptr || car->CarType == nullptr) return &kDefault;
    const CarCameraEntry *e = car->CarType->Cameras.Find(type, eGetViewMode() == VIEW_MODE_SPLIT);
    return e != nullptr ? e : &kDefault;
}

// Look-back placements: forward, side, height and pitch; normal and split screen.
static const CarCameraEntry kLookBack[2] = {{0, 5200, -17.2f, 6.0f, 0.0f}, {0, 3540, -15.8f, 4.4f, 0.0f}};
// The fixed placements of two race situations: a quick launch (high and far
// behind), and a driver that asks for its fixed camera (low and close).
static const CarCameraEntry kQuickLaunchPlacement = {0, 3003, -10.0f, 5.0f, 0.0f};
static const CarCameraEntry kDriverFixedPlacement = {0, 910, -5.0f, 1.5f, 0.0f};

// Road shake over the speed (five records from 0 to the speed scale) and the
// channel gains of the two noise layers: x, y, pitch, yaw.
static const float kShakeBySpeed[5][4] = {
    {0, 0, 1, 1}, {0.1f, 0.5f, 1.2f, 1.1f}, {0.3f, 0.8f, 1.5f, 1.2f}, {0.6f, 1, 2, 1.3f}, {1, 1, 3, 1.4f}};
static const bVector4 kLayer1Frequency(7.5f, 6.875f, 6.125f, 5.0f);
static const bVector4 kLayer1Amplitude(0.003f, 0.002f, 0.7f, 0.5f);
static const bVector4 kLayer2Frequency(3.0f, 5.0f, 7.0f, 5.5f);
static const bVector4 kLayer2Amplitude(0.007f, 0.01f, 0.6f, 0.8f);
static const float kTypeShakeScale1[6] = {1, 1, 1, 1, 1, 1};
static const float kTypeShakeScale2[6] = {1, 1, 1, 1, 1, 1};

static bVector3 ClampV(const bVector3 &v, const bVector3 &lo, const bVector3 &hi)
{
    return bVector3(std::fmin(std::fmax(v.x, lo.x), hi.x), std::fmin(std::fmax(v.y, lo.y), hi.y),
                    std::fmin(std::fmax(v.z, lo.z), hi.z));
}

static bVector3 Mul(const bVector3 &a, const bVector3 &b) { return bVector3(a.x * b.x, a.y * b.y, a.z * b.z); }

static void SetDurations(CubicBlend3 *b, const bVector3 &d)
{
    b->Axis[0].Duration = d.x;
    b->Axis[1].Duration = d.y;
    b->Axis[2].Duration = d.z;
}

static bVector3 BlendPosition(const CubicBlend3 &b)
{
    float v[3];
    b.GetPosition(v);
    return bVector3(v[0], v[1], v[2]);
}

static void SetBlendTarget(CubicBlend3 *b, const bVector3 &v)
{
    const float t[3] = {v.x, v.y, v.z};
    b->SetTarget(t);
}

static void SetBlendPosition(CubicBlend3 *b, const bVector3 &v)
{
    const float t[3] = {v.x, v.y, v.z};
    b->SetPosition(t);
}

static void SetBlendVelocity(CubicBlend3 *b, const bVector3 &v)
{
    const float t[3] = {v.x, v.y, v.z};
    b->SetVelocity(t);
}

static Car *PlayerCar(const Player *p) { return p != nullptr ? p->car : nullptr; }

// Sets up the blends, places the targets for the car, then overwrites the eye, look and field of
// view positions with what the view is showing now, so that the new camera glides over from the
// old one. With no car or no camera it stops after the blend setup.
CubicCameraMover::CubicCameraMover(int viewIndex, Car *followed, int cameraType, bool swayOff, bool look,
                                   bool noDof)
    : CameraMover(viewIndex, CAMERA_MOVER_CHASE), car(followed), otherCar(nullptr), requestedType(cameraType),
      activeType(cameraType), swayEnabled(swayOff ? 0 : 1), lookBack(look ? 1 : 0), snapRequested(0),
      noDepthOfField(noDof ? 1 : 0), justAttached(0), settleTime(gWorldTime.Ticks4000)
{
    bIdentity(&frame);
    const ChaseCameraTuning tuning = GetChaseCameraTuning(activeType);
    InitFollowBlend(&fovBlend, tuning.fovLag, 10.0f);
    InitFollowBlend(&eyeBlend, tuning.eyeLag, 10.0f);
    InitFollowBlend(&lookBlend, tuning.lookLag, 10.0f);
    InitFollowBlend(&headingBlend, 1.0f, 10.0f);
    SetDurations(&headingBlend, tuning.headingLags);
    InitFollowBlend(&upBlend, tuning.upLag, 10.0f);
    motionAverage.Clear();
    if (car == nullptr || camera == nullptr) return;
    const CarCameraEntry *entry = GetCarCameraEntry(car, activeType);
    // Must run before the seeding below: it fills the frame that is inverted next and sets the
    // targets the final distance test compares against. The snap settles the heading and up
    // blends, which are not seeded from the old view.
    ComputeTargets(*entry, tuning, true);

    // Continue from what the view showed: the camera's state in the car frame.
    const float step = CameraWorldStep();
    bMatrix4 inverse;
    eInvertRigidTransform(&inverse, frame);
    if (lookBack)
        for (int r = 0; r < 3; r++)
        {
            // Negating local x and y turns the seed half a turn about the vertical, matching the s
            // of -1 that Update applies when it looks back without the table.
            inverse(r, 0) = -inverse(r, 0);
            inverse(r, 1) = -inverse(r, 1);
        }
    fovBlend.Position = (float)camera->fov + (float)camera->fovVelocity * step;
    // A blend's velocity is measured per blend duration, not per second, so the camera's rate is
    // multiplied by the lag. A rate of 100 with the type 0 lag of 0.75 becomes 75.
    fovBlend.Velocity = (float)camera->fovVelocity * tuning.fovLag;
    fovBlend.State = CUBICBLEND_RESTART;
    const bVector3 carVelocity = *car->GetVelocity();
    bVector3 p, v;
    bMulMatrixVector3(&p, inverse, camera->position.Vec3() + camera->positionVelocity.Vec3() * step);
    SetBlendPosition(&eyeBlend, p);
    // The frame travels with the car, so the car's velocity is taken off first. A camera that
    // keeps pace with the car then has a local velocity of zero.
    bMulMatrixDirection(&v, inverse, camera->positionVelocity.Vec3() - carVelocity);
    SetBlendVelocity(&eyeBlend, v * tuning.eyeLag);
    bMulMatrixVector3(&p, inverse, camera->target.Vec3() + camera->targetVelocity.Vec3() * step);
    SetBlendPosition(&lookBlend, p);
    bMulMatrixDirection(&v, inverse, camera->targetVelocity.Vec3() - carVelocity);
    SetBlendVelocity(&lookBlend, v * tuning.lookLag);
    float target[3];
    eyeBlend.GetTarget(target);
    // When the old view stands more than 20 units from the new eye target, a glide would sweep
    // through the scene, so the blends jump to their targets instead.
    if (bDistBetween(BlendPosition(eyeBlend), bVector3(target[0], target[1], target[2])) > 20.0f)
    {
        SnapBlend(&fovBlend);
        SnapBlend(&eyeBlend);
        SnapBlend(&lookBlend);
    }
}

// The cut is announced just when the flag really changes, so calling this each frame with the same
// value is harmless.
void CubicCameraMover::SetLookBack(bool flag)
{
    const uint8_t now = flag ? 1 : 0;
    if (now != lookBack) NotifyCameraCut();
    lookBack = now;
}

// The change takes effect in the next Update, which consumes snapRequested. Asking for the type
// already in use snaps the camera as well.
void CubicCameraMover::SetCameraType(int type)
{
    requestedType = type;
    snapRequested = 1;
}

bool CubicCameraMover::IsOutsideView() const { return IsOutsideType(GetCarCameraEntry(car, activeType)->Type); }

bool CubicCameraMover::UsesLookBackTable() const
{
    return player != nullptr && gRaceFrontEndLinks.GetLookBackCameraOption() == 0;
}

float CubicCameraMover::GetCollisionRadius() const { return lookBack && UsesLookBackTable() ? 3.0f : 0.7f; }

// Jumps to the targets of the last ComputeTargets call and does not compute new ones, so after
// moving the car an Update is needed before the targets match its new place.
void CubicCameraMover::Reset()
{
    SnapBlend(&fovBlend);
    SnapBlend(&eyeBlend);
    SnapBlend(&lookBlend);
    SnapBlend(&headingBlend);
    SnapBlend(&upBlend);
    if (camera != nullptr)
    {
        camera->resetHistory = 1;
        camera->resetTick = TheFrameClock.FixedTickCount;
    }
}

void CubicCameraMover::Attach()
{
    CameraMover::Attach();
    justAttached = 1;
}

// While the driver gives input in an outside view, the heading target is frozen, the eye moves out
// by a factor of 1.3 and its lag is shortened by the same factor.
bool CubicCameraMover::IsHeld() const
{
    return IsOutsideView() && car != nullptr && (car->HasDriverInput() || car->HasAnyInput());
}

// Whether a point lies within a margin of another car's box (in that car's space).
static bool IsPointNearOtherCar(const Car *self, const bVector3 &point, float margin)
{
    if (TheWorld == nullptr) return false;
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        const Car *other = TheWorld->Cars[i];
        if (other == nullptr || other == self || !other->IsInPlay()) continue;
        bMatrix4 m, inverse;
        bCopyMatrixRowsSetPosition(&m, other->Body.matrix, *other->GetPosition());
        // Moving the point into the other car's space lets the turned box be tested as plain
        // ranges on three axes.
        eInvertRigidTransform(&inverse, m);
        bVector3 local, mn, mx;
        bMulMatrixVector3(&local, inverse, point);
        other->GetLocalBounds(&mn, &mx);
        if (local.x >= mn.x - margin && local.x <= mx.x + margin && local.y >= mn.y - margin &&
            local.y <= mx.y + margin && local.z >= mn.z - margin && local.z <= mx.z + margin)
            return true;
    }
    return false;
}

static bVector3 CarPoint(const Car *car, const bVector3 &local)
{
    bMatrix4 m;
    bCopyMatrixRowsSetPosition(&m, car->Body.matrix, *car->GetPosition());
    bVector3 w;
    bMulMatrixVector3(&w, m, local);
    return w;
}

// Types 2 and 4 give way to type 0 while something is in the way; the other types pass through
// untested. requestedType is left alone, so the mounted view comes back by itself once the tests
// pass.
int CubicCameraMover::ChooseType()
{
    int type = requestedType;
    if (requestedType == 4 || requestedType == 2)
    {
        const CarCameraEntry *e = GetCarCameraEntry(car, requestedType);
        const bVector3 eye = CarPoint(car, bVector3(e->Forward, e->Side, e->Height));
        // IsHeld still sees last frame's activeType here. Driver input therefore keeps an outside
        // view from changing to a mounted one, but does not throw the camera out of a mounted view
        // whose entry is itself mounted.
        bool fallBack = IsHeld() || IsPointNearOtherCar(car, eye, 0.5f) || car->AsksForFixedCamera();
        if (!fallBack)
        {
            // Room above the car: a sweep from its focus point up its up axis.
            const bVector3 focus = *car->GetPosition();
            bVector3 end = focus + car->Body.matrix.v2.Vec3() * 2.0f;
            WorldCollider *collider = GetCameraCollider();
            collider->UpdateSection(focus, 0.0f);
            collider->SetRegion(focus, 2.5f, nullptr);
            fallBack = collider->Sweep(2, false, focus, &end, 0.5f, 0.0f);
        }
        if (fallBack) type = 0;
    }
    // Entering or leaving type 0 moves the eye between the car and a place behind it, so it snaps
    // rather than gliding through the body. This covers changes made by the fallback, which do not
    // pass through SetCameraType.
    if ((type == 0) != (activeType == 0)) snapRequested = 1;
    return type;
}

// Works in a fixed order: heading, then the frame built from it, then sway turned into that frame,
// then the blend targets as local coordinates. The targets are followed from the next Update on
// unless snap is set.
void CubicCameraMover::ComputeTargets(const CarCameraEntry &e, const ChaseCameraTuning &r, bool snap)
{
    const bool outside = IsOutsideType(e.Type);
    const bMatrix4 &carMatrix = car->Body.matrix;
    const bVector3 f = carMatrix.v0.Vec3();
    if (outside)
    {
        if (snap || !IsHeld())
        {
            bVector3 v = *car->GetVelocity();
            const float along = bDot(v, f);
            // Mirrors the backward part of the velocity: -3 along the car's forward axis becomes
            // +3 while sideways motion is kept. Without it the camera would swing round to the
            // bonnet whenever the car reversed.
            if (along < 0.0f) v = v - f * (2.0f * along);
            const float w = GetChaseHeadingWeight(car->Body.speed);
            bVector3 unit(0, 0, 0);
            // A car at rest has no direction to normalize, so unit stays zero. The weight is zero
            // at that speed too, which leaves the car's own forward axis as the heading.
            if (bDot(v, v) > 0.0f) bNormalize(&unit, v);
            bVector3 h = unit * w + f * (1.0f - w);
            // The heading's vertical part is whole at the settle time and gone
            // two seconds later.
            const float since = (float)(gWorldTime.Ticks4000 - settleTime) / 4000.0f;
            h.z *= std::fmin(std::fmax(1.0f - since / 2.0f, 0.0f), 1.0f);
            SetBlendTarget(&headingBlend, h);
            if (snap) SnapBlend(&headingBlend);
        }
    }
    else
    {
        // Keeps the heading on the car's axis during mounted views, so a later change to an
        // outside view does not start from an old direction.
        SetBlendTarget(&headingBlend, f);
        SnapBlend(&headingBlend);
    }

    if (outside)
    {
        bVector3 x = BlendPosition(headingBlend), y, z;
        if (bDot(x, x) < 1e-12f) x = f;
        bNormalize(&x, x);
        // Crossing world up with the heading gives a level side axis, so the outside frame can
        // pitch and turn but not roll with the car. A zero heading falls back to the car's forward
        // axis, and a vertical one, whose cross product vanishes, to the car's side axis.
        bCross(&y, bVector3(0, 0, 1), x);
        if (bDot(y, y) < 1e-12f) y = carMatrix.v1.Vec3();
        bNormalize(&y, y);
        bCross(&z, x, y);
        frame.v0 = bVector4(x.x, x.y, x.z, 0);
        frame.v1 = bVector4(y.x, y.y, y.z, 0);
        frame.v2 = bVector4(z.x, z.y, z.z, 0);
        const bVector3 p = *car->GetPosition();
        frame.v3 = bVector4(p.x, p.y, p.z, 1);
    }
    else
        bCopyMatrixRowsSetPosition(&frame, carMatrix, *car->GetPosition());

    bVector3 q(0, 0, 0);
    if (swayEnabled)
    {
        bMatrix4 inverse;
        eInvertRigidTransform(&inverse, frame);
        bMulMatrixDirection(&q, inverse, motionAverage.mean);
    }
    if (car->SettleState != 0 && car->SettleFrames > 1) settleTime = gWorldTime.Ticks4000;

    // The placement: the car type's entry, the look-back table, or (over
    // both) the fixed placement of a quick launch or of a driver that asks for it.
    const CarCameraEntry *placement = &e;
    if (lookBack && UsesLookBackTable()) placement = &kLookBack[eGetViewMode() == VIEW_MODE_SPLIT ? 1 : 0];
    if (RaceIsQuickLaunch())
        placement = &kQuickLaunchPlacement;
    else if (car->AsksForFixedCamera())
        placement = &kDriverFixedPlacement;
    const bVector3 o(placement->Forward, placement->Side, placement->Height);
    const int pitch = placement->Pitch;
    const float tanPitch = bTan(pitch);
    // Outside views aim at a point straight above or below the car's origin. With forward -6,
    // height 2 and a pitch tangent of 0.1 its height is 2 + 0.1 * -6 = 1.4, so positive pitch
    // looks down. Mounted views aim one unit ahead of the eye, lowered by the tangent.
    const bVector3 look = outside ? bVector3(0, 0, o.z + tanPitch * o.x) : bVector3(o.x + 1.0f, 0, o.z - tanPitch);
    const bVector3 eyeBase = IsHeld() ? o * 1.3f : o;
    // Forward acceleration pushes an outside eye back. For type 0, 20 along x times -0.15 gives
    // -3, limited to -1.5, so an eye at -6 heads for -7.5.
    SetBlendTarget(&eyeBlend, eyeBase + ClampV(Mul(q, r.eyeGain), r.eyeMin, r.eyeMax));
    SetBlendTarget(&lookBlend, look + ClampV(Mul(q, r.lookGain), r.lookMin, r.lookMax));
    const bVector3 m = motionAverage.mean;
    SetBlendTarget(&upBlend,
                   ClampV(bVector3(m.x * r.upGain.x, m.y * r.upGain.y, m.z * r.upGain.z + 1.0f), r.upMin, r.upMax));
    fovBlend.Target = (float)GetChaseCameraFov(e.Type);
    if (fovBlend.Position != fovBlend.Target) fovBlend.State = CUBICBLEND_RESTART;
    // The bumper and in-car types sit rigidly on the car; their field of
    // view still eases in unless the whole camera snaps.
    if (snap || e.Type == 2 || e.Type == 3)
    {
        SnapBlend(&upBlend);
        SnapBlend(&eyeBlend);
        SnapBlend(&lookBlend);
        if (snap)
        {
            SnapBlend(&fovBlend);
            NotifyCameraCut();
        }
    }
}

void CubicCameraMover::ApplyRoadShake(bMatrix4 *m, float scale1, float scale2)
{
    const float x = car->Body.speed * 4.0f / GetCameraSpeedScale(car, 100.0f);
    const float at = std::fmin(std::fmax(x, 0.0f), 4.0f);
    // At the top of the range the last pair of records is used with t = 1, since i = 4 would read
    // past the table. A value of 2.5 gives i = 2 and t = 0.5, so the first column becomes (0.3 +
    // 0.6) / 2 = 0.45.
    const int i = at >= 4.0f ? 3 : (int)at;
    const float t = at - (float)i;
    float c[4];
    for (int k = 0; k < 4; k++) c[k] = kShakeBySpeed[i][k] + (kShakeBySpeed[i + 1][k] - kShakeBySpeed[i][k]) * t;
    float frequency = 0.0f, amplitude = 0.0f;
    for (int w = 0; w < CAR_WHEELS; w++)
    {
        const SurfaceCameraValues *s = GetSurfaceCameraValues(car->Body.wheelSurface[w]);
        frequency += s->ShakeFrequency;
        amplitude += s->ShakeAmplitude * 10.0f;
    }
    // Averaging over the wheels means that one wheel on a rough surface adds only its share of the
    // shake.
    frequency *= 1.0f / (float)CAR_WHEELS;
    amplitude *= 1.0f / (float)CAR_WHEELS;
    float a1 = c[0] * scale1, f1 = c[2];
    if (car->Body.IsNitrousRunning() && car->Body.speed > 0.1f)
    {
        // Added after scale1, so the nitrous shake is not weakened by the 0.2 used outside drag
        // races: at full speed 1 * 0.2 + 0.2 = 0.4.
        a1 += 0.2f;
        f1 *= 1.4f;
    }
    const float f2 = c[3] * frequency, a2 = c[1] * amplitude * scale2;
    camera->noiseFrequency1 = kLayer1Frequency * f1;
    camera->noiseAmplitude1 = kLayer1Amplitude * a1;
    camera->noiseFrequency2 = kLayer2Frequency * f2;
    camera->noiseAmplitude2 = kLayer2Amplitude * a2;
    camera->ApplyShake(m, CameraShakeTime(), 1.0f);
}

void CubicCameraMover::Update()
{
    justAttached = 0;
    if (player != nullptr) car = PlayerCar(player);
    if (car == nullptr || camera == nullptr) return;
    const float step = CameraWorldStep();
    activeType = ChooseType();
    ChaseCameraTuning r = GetChaseCameraTuning(activeType);
    if (RaceIsDrift() || RaceIsQuickLaunch()) r.eyeGain = bVector3(0, 0, 0);
    motionAverage.Add(car->Body.acceleration);
    for (CubicBlend &a : upBlend.Axis) a.Duration = r.upLag;
    fovBlend.Duration = r.fovLag;
    for (CubicBlend &a : lookBlend.Axis) a.Duration = r.lookLag;
    SetDurations(&headingBlend, r.headingLags);
    for (CubicBlend &a : eyeBlend.Axis) a.Duration = IsHeld() ? r.eyeLag / 1.3f : r.eyeLag;
    // The durations above must be set first. The blends advance before ComputeTargets runs, so
    // they chase last frame's targets; a snap below still shows this frame because the positions
    // are read afterwards.
    upBlend.Update(step, 0, 0);
    fovBlend.Update(step, 0, 0);
    eyeBlend.Update(step, 0, 0);
    lookBlend.Update(step, 0, 0);
    headingBlend.Update(step, 0, 0);

    const CarCameraEntry &e = *GetCarCameraEntry(car, activeType);
    const bool outside = IsOutsideType(e.Type);
    // The car is drawn in outside views and in type 4 looking forward. In the remaining views it
    // is hidden from its own camera.
    camera->hiddenCar = outside || (activeType == 4 && !lookBack) ? nullptr : car;
    camera->nearClip = e.Type == 3 ? 0.4f : 0.5f;
    camera->focalDistance = bDistBetween(camera->position.Vec3(), car->Body.referencePoint);
    camera->focusCentre = noDepthOfField ? 0.0f : 15.0f;
    camera->focusRange = noDepthOfField ? 0.0f : 65.0f;
    ComputeTargets(e, r, snapRequested != 0);
    snapRequested = 0;

    // Without a look-back table the normal placement is mirrored through the car's origin: an eye
    // at -6 moves to +6 and looks back over the car.
    const float s = lookBack && otherCar == nullptr && !UsesLookBackTable() ? -1.0f : 1.0f;
    bVector3 up(0, 0, 1);
    if (outside)
    {
        const bVector3 u = BlendPosition(upBlend);
        up = bVector3(u.x, u.y, 1.0f);
    }
    else
        up = GetCarDrawnRotation(car).v2.Vec3();
    const bVector3 eyeLocal = BlendPosition(eyeBlend), lookLocal = BlendPosition(lookBlend);
    bVector3 eye, look;
    bMulMatrixVector3(&eye, frame, bVector3(s * eyeLocal.x, s * eyeLocal.y, eyeLocal.z));
    bMulMatrixVector3(&look, frame, bVector3(s * lookLocal.x, s * lookLocal.y, lookLocal.z));
    camera->fov = (int32_t)(uint16_t)(int32_t)fovBlend.Position;
    bMatrix4 m;
    eCreateLookAtMatrix(&m, eye, look, up);
    ApplyViewShake(&m, viewIndex);
    ApplyRoadShake(&m, kTypeShakeScale1[activeType >= 0 && activeType < 6 ? activeType : 0] * (RaceIsDrag() ? 1.0f : 0.2f),
                   kTypeShakeScale2[activeType >= 0 && activeType < 6 ? activeType : 0]);
    if (outside)
    {
        // Comes after both shakes, so a shaken eye is constrained as well. Mounted views skip it
        // because their place on the car is fixed.
        ConstrainToWorld(this, &m, car, nullptr);
        ConstrainToCars(this, &m, car, true);
    }
    camera->SetCameraMatrix(m, step);
}
