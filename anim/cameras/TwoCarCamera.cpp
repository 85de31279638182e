// The two-car camera: it stands next to the player's car and looks at a
// second car, sliding sideways and pulling back with the relation between them.
#include <cmath>

#include "anim/cameras/CameraMovers.h"
#include "anim/cameras/CameraUpdate.h"
#include "race/world/Car.h"
#include "race/world/RelativePlacement.h"
#include "race/world/World.h"
#include "render/engine/eMatrices.h"

// The eye is blended in a frame that sits at the player's car with x towards the other car, the
// look point in the other car's own frame. Both frames are rebuilt each update, so the cars'
// motion carries over at once and only changes within the frames are smoothed. ComputeTargets
// refreshes pairFrame and the targets, and must run before blended values are converted to or from
// world space.
static const bVector3 kEyeOffsets[5] = {
    bVector3(-2.0f, -3.0f, 1.2f), bVector3(-2.0f, -2.5f, 1.3f), bVector3(-2.0f, 0.0f, 1.5f),
    bVector3(-2.0f, 2.5f, 1.3f),  bVector3(-2.0f, 3.0f, 1.2f)};

static float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// Spreads side 0 to 1 over the five table entries: 0.625 gives 2.5, halfway between entries 2 and
// 3, so (-2, 1.25, 1.4). At 1 the index stays at 3 with t = 1, which yields the last entry without
// reading past the table.
bVector3 CopViewEyeOffset(float side)
{
    const float at = Clamp01(side) * 4.0f;
    const int i = at >= 4.0f ? 3 : (int)at;
    const float t = at - (float)i;
    return kEyeOffsets[i] + (kEyeOffsets[i + 1] - kEyeOffsets[i]) * t;
}

// Grows from 2 at closeness 0 to 6 at 1, while the field of view below halves, so the camera
// stands back and zooms in together.
float CopViewPullBack(float closeness) { return 2.0f + 4.0f * Clamp01(closeness); }
// In angle units of 65536 to the turn: about 66 degrees at 0, 33 at 1.
float CopViewFov(float closeness) { return 12000.0f - 6000.0f * Clamp01(closeness); }

static void CarFrame(const Car *car, bMatrix4 *out) { bCopyMatrixRowsSetPosition(out, car->Body.matrix, *car->GetPosition()); }

// Uses the rigid inverse, so the frame may hold only rotation and translation, no scale.
static bVector3 ToFrame(const bMatrix4 &frame, const bVector3 &world)
{
    bMatrix4 inverse;
    eInvertRigidTransform(&inverse, frame);
    bVector3 local;
    bMulMatrixVector3(&local, inverse, world);
    return local;
}

static bVector3 FromFrame(const bMatrix4 &frame, const bVector3 &local)
{
    bVector3 world;
    bMulMatrixVector3(&world, frame, local);
    return world;
}

CopViewCameraMover::CopViewCameraMover(int viewIndex, Car *self, Car *other)
    : CameraMover(viewIndex, CAMERA_MOVER_COP_VIEW), car(self), otherCar(other)
{
    bIdentity(&pairFrame);
    InitFollowBlend(&fovBlend, 0.7f, 1.0f);
    InitFollowBlend(&eyeBlend, 0.7f, 1.0f);
    InitFollowBlend(&lookBlend, 0.7f, 1.0f);
    if (car == nullptr || otherCar == nullptr || camera == nullptr) return;
    // Has to come first: the conversions below need pairFrame.
    ComputeTargets();
    // Continue from the camera's current state.
    fovBlend.Position = (float)camera->fov;
    // The blends keep velocity per blend duration, not per second, hence the factor 0.7: 10 a
    // second becomes 7. It has to match the durations set in Update.
    fovBlend.Velocity = (float)camera->fovVelocity * 0.7f;
    const bVector3 eye = ToFrame(pairFrame, camera->position.Vec3());
    bVector3 v;
    bMatrix4 inverse;
    eInvertRigidTransform(&inverse, pairFrame);
    // The car's velocity is taken off because the frame travels with the car. The result is
    // rotated only, as a direction.
    bMulMatrixDirection(&v, inverse, camera->positionVelocity.Vec3() - *car->GetVelocity());
    const float e[3] = {eye.x, eye.y, eye.z}, ev[3] = {v.x * 0.7f, v.y * 0.7f, v.z * 0.7f};
    eyeBlend.SetPosition(e);
    eyeBlend.SetVelocity(ev);
    bMatrix4 otherFrame;
    CarFrame(otherCar, &otherFrame);
    const bVector3 look = ToFrame(otherFrame, camera->target.Vec3());
    eInvertRigidTransform(&inverse, otherFrame);
    bMulMatrixDirection(&v, inverse, camera->targetVelocity.Vec3() - *otherCar->GetVelocity());
    const float l[3] = {look.x, look.y, look.z}, lv[3] = {v.x * 0.7f, v.y * 0.7f, v.z * 0.7f};
    lookBlend.SetPosition(l);
    lookBlend.SetVelocity(lv);
}

void CopViewCameraMover::ComputeTargets()
{
    const bVector3 p = *car->GetPosition(), q = *otherCar->GetPosition();
    bVector3 x, y, z;
    // Cars at the same spot give no direction, so the car's forward vector stands in for it.
    if (bDistBetween(p, q) > 1e-6f)
        bNormalize(&x, q - p);
    else
        x = car->GetForwardVector();
    bCross(&y, bVector3(0, 0, 1), x);
    // With one car straight above the other, x is parallel to the world's up and the cross product
    // vanishes; the car's own second axis replaces it.
    if (bDot(y, y) < 1e-12f) y = car->Body.matrix.v1.Vec3();
    bNormalize(&y, y);
    bCross(&z, x, y);
    bNormalize(&z, z);
    pairFrame.v0 = bVector4(x.x, x.y, x.z, 0);
    pairFrame.v1 = bVector4(y.x, y.y, y.z, 0);
    pairFrame.v2 = bVector4(z.x, z.y, z.z, 0);
    pairFrame.v3 = bVector4(p.x, p.y, p.z, 1);

    bMatrix4 otherFrame;
    CarFrame(otherCar, &otherFrame);
    // Side and closeness describe where the player's car is as seen from the other car.
    const RelativePlacement placement = GetRelativePlacement(ToFrame(otherFrame, p));
    bVector3 eye = CopViewEyeOffset(placement.side);
    const bVector3 otherInPair = ToFrame(pairFrame, q);
    bVector3 away;
    if (bDistBetween(eye, otherInPair) > 1e-6f)
    {
        // Pushes the eye directly away from the other car, by 4 at a closeness of 0.5. The
        // distance test avoids normalizing a zero vector.
        bNormalize(&away, eye - otherInPair);
        eye += away * CopViewPullBack(placement.closeness);
    }
    // An eye across the other car's forward axis from the player's car comes back onto the axis.
    bVector3 eyeInOther = ToFrame(otherFrame, FromFrame(pairFrame, eye));
    const float carSide = ToFrame(otherFrame, p).y;
    // Opposite signs of y mean opposite sides: with the car at 1.5 and the eye at -0.4, the eye's
    // y becomes 0 and its x and z stay. A zero on either side counts as no crossing.
    if ((eyeInOther.y < 0.0f) != (carSide < 0.0f) && eyeInOther.y != 0.0f && carSide != 0.0f)
    {
        eyeInOther.y = 0.0f;
        eye = ToFrame(pairFrame, FromFrame(otherFrame, eyeInOther));
    }
    // The look target is the origin of the other car's frame, which is that car's position.
    const float eyeTarget[3] = {eye.x, eye.y, eye.z}, lookTarget[3] = {0, 0, 0};
    eyeBlend.SetTarget(eyeTarget);
    lookBlend.SetTarget(lookTarget);
    const float fov = CopViewFov(placement.closeness);
    // Restarts only for a new value, so an unchanged target lets the running blend finish.
    if (fov != fovBlend.Target)
    {
        fovBlend.Target = fov;
        fovBlend.State = CUBICBLEND_RESTART;
    }
}

void CopViewCameraMover::Update()
{
    if (IsCameraGamePaused() || car == nullptr || otherCar == nullptr || camera == nullptr) return;
    fovBlend.Duration = 0.7f;
    eyeBlend.SetDuration(0.7f);
    lookBlend.SetDuration(0.7f);
    ComputeTargets();
    const bool halted = TheWorld != nullptr && TheWorld->IsHalted();
    // While the world is halted the blends run on frame time instead of world time.
    const float dt = halted ? CameraFrameStep() : CameraWorldStep();
    fovBlend.Update(dt, 0, 0);
    eyeBlend.Update(dt, 0, 0);
    lookBlend.Update(dt, 0, 0);
    float e[3], l[3];
    eyeBlend.GetPosition(e);
    lookBlend.GetPosition(l);
    bMatrix4 otherFrame;
    CarFrame(otherCar, &otherFrame);
    // Each value goes back through the frame it was blended in, using the cars' positions of this
    // update.
    const bVector3 eye = FromFrame(pairFrame, bVector3(e[0], e[1], e[2]));
    const bVector3 look = FromFrame(otherFrame, bVector3(l[0], l[1], l[2]));
    bMatrix4 m;
    eCreateLookAtMatrix(&m, eye, look, bVector3(0, 0, 1));
    // Gets the matrix before it is handed to the camera, so that any correction takes effect in
    // this frame.
    ConstrainToWorld(this, &m, otherCar, nullptr);
    camera->fov = (int32_t)fovBlend.Position;
    camera->SetCameraMatrix(m, CameraWorldStep());
}
