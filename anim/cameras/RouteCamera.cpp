// The road-side route camera: it stands by or moves along the road while the
// car drives past, its field of view following the car's progress, with a
// damped wobble of the aim and a roll along a curve.
#include <cmath>

#include "anim/cameras/CameraMovers.h"
#include "anim/cameras/CameraUpdate.h"
#include "base/bAngle.h"
#include "base/PresentationRandom.h"
#include "race/world/Car.h"
#include "render/engine/eMatrices.h"

// Distance along the segment from the first eye point to the last drives this camera. Update turns
// it into clamped fractions that pick the eye point, the field of view and the look factors, then
// builds the matrix from them. Eye comes first, since the subject distance, field of view and aim
// offsets are worked out from it in that order. The point indices, the freeze flag and the wobble
// carry over between frames, so a paused game leaves them as they are.
float RouteCameraProgress(float distance, float start, float end)
{
    const float span = end - start;
    // A span of nothing is a step at the start.
    if (!(std::fabs(span) > 0.0f) || !std::isfinite(span)) return distance >= start ? 1.0f : 0.0f;
    // The span may be negative, for a camera that counts down: start 100, end 50 and distance 75
    // give -25 / -50 = 0.5.
    const float e = (distance - start) / span;
    // Written as a negated test so that a NaN also ends up at 0.
    return !(e > 0.0f) ? 0.0f : (e > 1.0f ? 1.0f : e);
}

static int ClampCount(int n) { return n < 0 ? 0 : (n > 32 ? 32 : n); }

TrackCarCameraMover::TrackCarCameraMover(int viewIndex, Car *followed, const RouteCameraDescription &d,
                                         const RouteCameraPath &p, bool dof)
    : CameraMover(viewIndex, CAMERA_MOVER_TRACK_CAR), car(followed), description(d), path(p),
      fovCurve(POINTCURVE_CLAMP), eyeCurve(POINTCURVE_CLAMP), rollCurve(POINTCURVE_CLAMP), pathCurve(POINTCURVE_CLAMP),
      eyeIndex(0.0f), pathIndex(0.0f), frozen(0), lastDistance(1000000.0f), depthOfField(dof ? 1 : 0),
      routeOffset(0.0f)
{
    // Clamped in the mover's own copy before the curves and the last index are taken from it,
    // because Update reads the counts from there too.
    description.eyePointCount = ClampCount(description.eyePointCount);
    path.pathPointCount = ClampCount(path.pathPointCount);
    fovCurve.SetPoints(description.fovPoints, 32);
    eyeCurve.SetPoints(description.eyePoints, description.eyePointCount);
    // Roll shares the eye's point count because Update evaluates both curves at eyeIndex: roll
    // point i belongs to eye point i.
    rollCurve.SetPoints(description.rollPoints, description.eyePointCount);
    pathCurve.SetPoints(path.points, path.pathPointCount);
    if (camera != nullptr)
    {
        camera->hiddenCar = nullptr;
        camera->hideAll = 0;
    }
    look = car != nullptr ? car->Body.referencePoint : bVector3(0, 0, 0);
    wobble = bVector3(description.wobbleStart[0], description.wobbleStart[1], description.wobbleStart[1]);
    wobbleVelocity = bVector3(0, 0, 0);
    // An empty list uses index 0 for both ends. The segment then has no length and
    // GetRouteDistance returns just the offset.
    const int last = description.eyePointCount > 0 ? description.eyePointCount - 1 : 0;
    segmentStart = description.eyePoints[0].Vec3();
    segmentEnd = description.eyePoints[last].Vec3();
    if (camera != nullptr)
    {
        camera->nearClip = description.nearClip;
        camera->farClip = description.farClip;
    }
    InitFollowBlend(&focusPull, 0.42f, 1.0f);
    // The focus starts at least 26 off to a random side and is pulled towards 0.
    const float start = (float)(26 + bPresentationRandom(19));
    focusPull.Position = bPresentationRandom(2) != 0 ? start : -start;
    focusPull.Target = 0.0f;
    focusPull.State = CUBICBLEND_RESTART;
    // Update leaves the focus alone without depth of field, so these zeros, which mean no focus
    // range, stay in force.
    if (!depthOfField && camera != nullptr) camera->focusCentre = camera->focusRange = 0.0f;
}

// Signed projection of the car onto the segment, not clamped: negative before the start, beyond
// the length after the end. With a segment from (0,0,0) to (10,0,0), a car at (4,3,0) and an
// offset of 5 the result is 9. The car must not be null; Update checks that first.
float TrackCarCameraMover::GetRouteDistance() const
{
    bVector3 axis = segmentEnd - segmentStart;
    if (bDot(axis, axis) < 1e-12f) return routeOffset;
    bNormalize(&axis, axis);
    return routeOffset + bDot(*car->GetPosition() - segmentStart, axis);
}

bVector3 TrackCarCameraMover::GetTargetPoint() const
{
    return car != nullptr ? *car->GetPosition() : CameraMover::GetTargetPoint();
}

void TrackCarCameraMover::Update()
{
    if (IsCameraGamePaused() || car == nullptr || camera == nullptr || description.eyePointCount == 0) return;
    const float step = CameraWorldStep();
    const RouteCameraDescription &d = description;
    const bVector3 carPosition = *car->GetPosition();
    const float distance = GetRouteDistance();
    const float e = RouteCameraProgress(distance, d.eyeProgressStart, d.eyeProgressEnd);

    bVector3 eye;
    if (d.leadDistance != 0.0f)
    {
        if (frozen)
            eye = camera->position.Vec3();
        else
        {
            // The axis is left at full length, so t is a fraction of the segment. The lead is
            // added after the clamp and can carry the eye past the end: 20 m of segment, a car 5 m
            // along and a lead of 3 give t = 0.25 and an eye at 8 m.
            const bVector3 axis = segmentEnd - segmentStart;
            const float length2 = bDot(axis, axis);
            float t = length2 > 0.0f ? bDot(carPosition - segmentStart, axis) / length2 : 0.0f;
            t = std::fmin(std::fmax(t, 0.0f), 1.0f);
            bVector3 unit(0, 0, 0);
            if (length2 > 0.0f) bNormalize(&unit, axis);
            eye = segmentStart + axis * t + unit * d.leadDistance;
        }
        if (d.freezeWhenPassed)
        {
            const float now = bDistBetween(carPosition, eye);
            // The first frame in which the car gets farther from the eye sets the flag, and from
            // the next frame on the eye stays where the camera is. The huge initial lastDistance
            // keeps the first frame from triggering it.
            if (now > lastDistance) frozen = 1;
            lastDistance = now;
        }
    }
    else
    {
        const float last = (float)(d.eyePointCount - 1);
        // Either progress picks the point (5 points at e = 0.5 give index 2) or the index advances
        // with world time and stops at the last point.
        eyeIndex = d.eyeByProgress ? last * e : eyeIndex + d.eyeIndexSpeed * 25.0f * step;
        eyeIndex = std::fmin(eyeIndex, last);
        bVector4 p;
        eyeCurve.Evaluate(&p, eyeIndex);
        eye = p.Vec3();
    }

    const float m = RouteCameraProgress(distance, d.fovProgressStart, d.fovProgressEnd);
    bVector4 fovPoint;
    // The 32 points have indices 0 to 31, so a fraction of 0.5 reads the curve at 15.5.
    fovCurve.Evaluate(&fovPoint, m * 31.0f);
    const float v = fovPoint.x;
    const float r = std::fmax(1.0f, bDistBetween(carPosition, eye));
    // The curve value is either a subject size, turned into an angle using the distance r, or
    // plain degrees at 65536 units to the turn: 90 becomes 16384.
    camera->fov = d.fovFromSubjectSize ? 2 * bATan(r, v / 4.0f) : (int32_t)(v * 182.04445f);

    bVector3 p(0, 0, 0);
    if (path.pathPointCount > 0)
    {
        pathIndex = std::fmin(pathIndex + path.pathIndexSpeed * step, (float)(path.pathPointCount - 1));
        bVector4 q;
        pathCurve.Evaluate(&q, pathIndex);
        p = q.Vec3();
    }

    look = car->Body.referencePoint;
    float h = d.lookHeightStart, w = d.lookSideStart;
    if (d.interpolateLookFactors)
    {
        h += (d.lookHeightEnd - h) * e;
        w += (d.lookSideEnd - w) * e;
    }
    const float halfTan = bTan(camera->fov / 2);
    // halfTan * r is half the view's extent at the car's distance, so a factor shifts the aim by a
    // share of the picture whatever the zoom. With halfTan 0.5, r = 20 and h = 0.2 the aim rises
    // by 2. This needs the field of view set above.
    look.z += halfTan * h * r - p.y;
    bVector3 toEye, n;
    bNormalize(&toEye, eye - carPosition);
    bCross(&n, toEye, bVector3(0, 0, 1));
    look.x += n.x * (p.x + halfTan * w * r);
    look.y += n.y * (p.x + halfTan * w * r);

    bVector3 offset;
    bMatrix4 carFrame;
    bCopyMatrixRowsSetPosition(&carFrame, GetCarDrawnRotation(car), carPosition);
    // The offset is given in the car's axes, so it is rotated as a direction, without the car's
    // position.
    bMulMatrixDirection(&offset, carFrame, d.lookOffset);
    look += offset;

    bVector3 u;
    bNormalize(&u, look - eye);
    // Here wobbleVelocity is the displacement added to the aim and wobble is its rate. Hence
    // wobbleSpring bleeds off the rate, while wobbleDamping pulls the displacement back to zero.
    const bVector3 o = wobble * d.wobbleSpring + wobbleVelocity * d.wobbleDamping;
    wobble -= o;
    wobbleVelocity += wobble;
    // The aim point is put one unit from the eye, so the same wobble swings the view equally at
    // any car distance. The focal distance below is therefore measured to the car and not to look.
    look = eye + u + wobbleVelocity;

    bVector4 roll;
    // With a lead distance eyeIndex stays 0, so the first roll point holds throughout.
    rollCurve.Evaluate(&roll, eyeIndex);
    const bVector3 up = RollUpVector(eye, look, (int)roll.x);
    bMatrix4 matrix;
    eCreateLookAtMatrix(&matrix, eye, look, up);
    camera->focalDistance = bDistBetween(car->Body.referencePoint, eye);
    camera->nearClip = 0.5f;
    focusPull.TargetVelocity = focusPull.Position * 6.27f;
    focusPull.Update(step, 0.0f, 0.0f);
    if (depthOfField)
    {
        camera->focusCentre = focusPull.Position + std::fmax(2.0f, camera->focalDistance + focusPull.Position);
        camera->focusRange = 7.5f;
    }
    camera->SetCameraMatrix(matrix, CameraFrameStep());
}
