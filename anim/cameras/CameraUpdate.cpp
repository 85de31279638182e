/*
 * Moves the cameras of the views once a frame, then tells the track streamer which car or place to
 * load around. The rest is geometry for the movers, working on matrices that take world points to
 * view space. Both constraint functions follow one path: read the eye out of the matrix, shift it,
 * and rebuild the matrix through KeepScreenPosition. They share one collider and one static record
 * of the blocking car, so a result has to be used before the next call replaces it.
 */
#include "anim/cameras/CameraUpdate.h"

#include <cmath>

#include "base/WorldTime.h"
#include "input/CameraShake.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "render/engine/eMatrices.h"
#include "render/views/CameraMover.h"
#include "render/views/eView.h"
#include "runstate/FrameClock.h"
#include "world/CameraNotices.h"
#include "world/sections/TopologySectionTable.h"
#include "world/sections/TrackStreamer.h"
#include "world/surfaces/SurfaceCamera.h"
#include "world/surfaces/WorldCollider.h"

float CameraFrameStep() { return TheFrameClock.TimeStep; }
float CameraWorldStep() { return gWorldTime.TimeStep; }
float CameraShakeTime() { return (float)gWorldTime.Ticks4000 * 0.00025f; }
// With no pause hook installed the game counts as running.
bool IsCameraGamePaused() { return gRaceGameFlowLinks.IsPaused != nullptr && gRaceGameFlowLinks.IsPaused(); }

void ApplyViewShake(bMatrix4 *matrix, int viewIndex) { ApplyCameraShake(viewIndex, matrix); }

static int WorldCarIndex(const Car *car)
{
    // -1 makes UpdateCameras stream around the camera's own position instead of a car.
    if (TheWorld == nullptr) return -1;
    for (int i = 0; i < TheWorld->CarCount; i++)
        if (TheWorld->Cars[i] == car) return i;
    return -1;
}

// The car a player view's streaming follows: its mover's car. The front end's car showroom mover
// looks at the showroom, not at the track; left at the head of a view while the race loads and
// starts (a race entered through the online rooms loads under the front end), it follows the view
// player's car once there is one, and places nothing before (the loader's start place stands), so
// the track is streamed around the race's start and car, never around the showroom camera.
static const Car *StreamedCar(const eView *view, const CameraMover *m)
{
    if (const Car *car = m->GetTargetCar()) return car;
    if (m->kind != CAMERA_MOVER_SELECT_CAR) return nullptr;
    const int index = view->GetPlayer();
    const Player *p = index >= 0 && index < PLAYER_MAX ? gPlayersByIndex[index] : nullptr;
    return p != nullptr ? p->car : nullptr;
}

void UpdateCameras()
{
    // All movers run before the loops below, so waking objects and streaming see this frame's
    // camera positions.
    for (int i = 0; i < NUM_VIEWS; i++)
        if (CameraMover *m = eGetView(i)->GetFirstMover()) m->Update();
    // The first player's camera, once moved, wakes the world's objects near it.
    if (eGetView(1)->GetFirstMover() != nullptr && eGetView(1)->GetCamera() != nullptr)
        WakeWorldObjectsNearCamera(eGetView(1)->GetCamera()->position.Vec3());
    bool cleared = false;
    for (int v = 1; v <= 2; v++)
    {
        eView *view = eGetView(v);
        CameraMover *m = view->GetFirstMover();
        if (!view->Active || m == nullptr || view->GetCamera() == nullptr) continue;
        const Car *followed = StreamedCar(view, m);
        if (followed == nullptr && m->kind == CAMERA_MOVER_SELECT_CAR) continue;
        // The old positions are cleared once, and only when a view has something to put in their
        // place. If both views are skipped, the earlier positions stand.
        if (!cleared)
        {
            TheTrackStreamer.ClearStreamingPositions();
            cleared = true;
        }
        const int slot = v - 1;
        const int car = WorldCarIndex(followed);
        if (car >= 0)
            TheTrackStreamer.SetStreamingSource(slot, car);
        else
        {
            const Camera *c = view->GetCamera();
            TheTrackStreamer.SetStreamingPositionAndVelocity(slot, bVector2(c->position.x, c->position.y),
                                                             bVector2(c->positionVelocity.x, c->positionVelocity.y));
        }
    }
}

const bMatrix4 &GetCarDrawnRotation(const Car *car)
{
    const bVector3 up = car->Body.previousMatrix.v2.Vec3();
    // A row of a rotation has a squared length of 1, so a value under 0.25 shows that the previous
    // matrix holds no rotation.
    return bDot(up, up) < 0.25f ? car->Body.matrix : car->Body.previousMatrix;
}

bVector3 GetMatrixEye(const bMatrix4 &m)
{
    // The eye is the point that the matrix sends to zero. For a rotation with a translation, that
    // is the negated translation turned back by the transposed rotation. Without rotation, a
    // translation of (0, 0, 5) puts the eye at (0, 0, -5).
    const bVector3 t = m.v3.Vec3();
    return bVector3(-(t.x * m(0, 0) + t.y * m(0, 1) + t.z * m(0, 2)), -(t.x * m(1, 0) + t.y * m(1, 1) + t.z * m(1, 2)),
                    -(t.x * m(2, 0) + t.y * m(2, 1) + t.z * m(2, 2)));
}

bool GetViewScreenPosition(const bMatrix4 &m, const bVector3 &point, bVector2 *screen)
{
    bVector3 v;
    bMulMatrixVector3(&v, m, point);
    // Depth must be positive for the division, and on failure the output is left unwritten. A view
    // point (2, 1, 10) gives the screen position (0.2, 0.1).
    if (!(v.z > 0.0f)) return false;
    *screen = bVector2(v.x / v.z, v.y / v.z);
    return true;
}

void KeepScreenPosition(bMatrix4 *cameraMatrix, const bVector3 &newEye, const bVector3 &subject, const bVector2 &screen)
{
    // The view's y axis points down, so its negative is up. Taking it from the old matrix carries
    // the camera's roll over to the new one.
    const bVector3 up = -bVector3((*cameraMatrix)(0, 1), (*cameraMatrix)(1, 1), (*cameraMatrix)(2, 1));
    bMatrix4 look;
    eCreateLookAtMatrix(&look, newEye, subject, up);
    bVector3 v;
    bMulMatrixVector3(&v, look, subject);
    if (!(v.z > 0.0f)) return;  // the subject sits on or behind the new eye
    // Looking straight at the subject would centre it, so the aim moves the opposite way by the
    // wanted offset times the depth. At depth 10 with a screen x of 0.2 the aim goes 2 to the
    // left, and the subject shows at 0.2 again.
    const bVector3 shifted(v.x - v.z * screen.x, v.y - v.z * screen.y, v.z);
    bMatrix4 back;
    eInvertRigidTransform(&back, look);
    bVector3 target;
    bMulMatrixVector3(&target, back, shifted);
    eCreateLookAtMatrix(cameraMatrix, newEye, target, up);
}

bVector3 RollUpVector(const bVector3 &eye, const bVector3 &look, int roll)
{
    bVector3 u;
    // The rotation needs a unit axis, so eye and look must not coincide. The returned row is the z
    // axis turned about the viewing line.
    bNormalize(&u, look - eye);
    bMatrix4 r;
    eMatrixRotateAxis(&r, u, (uint16_t)roll);
    return r.v2.Vec3();
}

// The cameras' own collider: the cars' colliders keep their gathers.
WorldCollider *GetCameraCollider()
{
    // Created on the first call and kept for the whole run. Callers must set its region before
    // reading its polygons, as ConstrainToWorld does.
    static WorldCollider *sCollider = new WorldCollider();
    return sCollider;
}

static bool CameraPassesThrough(int surface)
{
    return GetSurfaceCameraValues(surface)->PassThrough != 0;
}

// Returns the shift to add to the eye, not the new eye. The collider's region must already cover
// the line from look to eye.
static bVector3 PushEyeOutOfWorld(CameraMover *mover, WorldCollider *collider, const bVector3 &look, const bVector3 &eye,
                                  bool *obstructed)
{
    bVector3 end = eye;
    *obstructed = collider->Sweep(1, false, look, &end, 0.7f, 0.0f);
    bVector3 d = end - eye;
    // Pushes from several walls are averaged, so one round may not clear a corner. With two walls
    // at right angles, each 0.2 too close, the rounds leave 0.1, 0.05 and then 0.025.
    for (int round = 0; round < 3; round++)
    {
        const bVector3 p = eye + d;
        bVector3 sum(0, 0, 0);
        int count = 0;
        for (int i = 0; i < collider->PolygonCount; i++)
        {
            const TrackPolygon *poly = collider->Polygons[i];
            if (CameraPassesThrough(poly->Surface)) continue;
            const float s = poly->PlaneDistance(p);
            const float r = (poly->Flags & 0x04) != 0 ? mover->GetCollisionRadius() : 0.7f;
            // Planes the eye is behind are ignored. One at distance 0.5 with a radius of 0.7
            // pushes by 0.2 along its normal.
            if (s >= 0.0f && s < r)
            {
                sum += poly->Normal * (r - s);
                count++;
            }
        }
        if (count == 0) break;
        d += sum * (1.0f / (float)count);
    }
    return d;
}

static float BoxReach(const Car *car)
{
    bVector3 mn, mx;
    car->GetLocalBounds(&mn, &mx);
    // Half the box's diagonal: a box of 4 by 2 by 4 reaches 3 from its centre.
    return bLength((mx - mn) * 0.5f);
}

bool ConstrainToWorld(CameraMover *mover, bMatrix4 *cameraMatrix, Car *car, const bVector3 *lookPoint)
{
    bVector3 look(0, 0, 0);
    if (lookPoint != nullptr)
        look = *lookPoint;
    else if (car != nullptr)
        look = *car->GetPosition();
    else
        return false;
    bVector3 eye = GetMatrixEye(*cameraMatrix);
    WorldCollider *collider = GetCameraCollider();
    const bVector3 centre = (eye + look) * 0.5f;
    collider->UpdateSection(centre, 0.0f);
    // The sphere spans the sight line and half a unit past either end: for points 10 apart the
    // radius is 5.5.
    collider->SetRegion(centre, (bDistBetween(eye, look) + 1.0f) * 0.5f, nullptr);
    bVector2 screen(0, 0);
    // Must be taken before the eye moves, since it records where the subject has to reappear.
    const bool onScreen = GetViewScreenPosition(*cameraMatrix, look, &screen);
    bool obstructed = false;
    eye += PushEyeOutOfWorld(mover, collider, look, eye, &obstructed);
    if (car != nullptr)
    {
        const float l = BoxReach(car) + 1.0f;
        if (bDistBetween(eye, look) < l)
        {
            const float dx = eye.x - look.x, dy = eye.y - look.y;
            // Lifts the eye straight up onto the sphere around the look point. With l = 5 and a
            // horizontal distance of 3 it ends 4 above it.
            eye.z = look.z + std::sqrt(std::fmax(0.0f, l * l - dx * dx - dy * dy));
        }
    }
    // When the look point was not in front of the camera the matrix stays unchanged, though the
    // return value still reports the blocked sight line.
    if (onScreen) KeepScreenPosition(cameraMatrix, eye, look, screen);
    return obstructed;
}

static BlockingCar sBlocking;

const BlockingCar *FindBlockingCar(CameraMover *mover, const bVector3 &eye, bool trafficOnly)
{
    if (TheWorld == nullptr) return nullptr;
    const Car *target = mover->GetTargetCar();
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        const Car *car = TheWorld->Cars[i];
        if (car == nullptr || car == target || !car->IsInPlay()) continue;
        if (trafficOnly && car->GetDriverKind() != DRIVER_KIND_TRAFFIC) continue;
        const bVector3 p = *car->GetPosition();
        if (bDot(p - eye, p - eye) >= 144.0f) continue;
        if (target != nullptr && !IsCameraGamePaused())
        {
            const bVector3 v = *target->GetVelocity() - *car->GetVelocity();
            // Cars with a relative speed of up to 15 count at once. Faster ones count only if that
            // motion lies within about 37 degrees of the direction to the car, from the eye or
            // from the target. While paused, or without a target, this test is skipped.
            bool goOn = bDot(v, v) <= 225.0f;
            if (!goOn)
            {
                bVector3 uv, toCar, fromTarget;
                bNormalize(&uv, v);
                bNormalize(&toCar, p - eye);
                bNormalize(&fromTarget, p - *target->GetPosition());
                goOn = bDot(uv, toCar) >= 0.8f || bDot(uv, fromTarget) >= 0.8f;
            }
            if (!goOn) continue;
        }
        const float r = BoxReach(car) + 1.0f;
        if (bDot(eye - p, eye - p) >= r * r) continue;
        bVector3 mn, mx;
        car->GetLocalBounds(&mn, &mx);
        // A tilted car's height range comes from all eight corners turned into the world.
        // Sideways, only the sphere test above applies.
        float zmin = 1e30f, zmax = -1e30f;
        bMatrix4 m;
        bCopyMatrixRowsSetPosition(&m, car->Body.matrix, p);
        for (int c = 0; c < 8; c++)
        {
            const bVector3 corner((c & 1) ? mx.x : mn.x, (c & 2) ? mx.y : mn.y, (c & 4) ? mx.z : mn.z);
            bVector3 w;
            bMulMatrixVector3(&w, m, corner);
            zmin = std::fmin(zmin, w.z);
            zmax = std::fmax(zmax, w.z);
        }
        if (eye.z >= zmin - 0.5f && eye.z <= zmax + 0.5f)
        {
            sBlocking = {p.x, p.y, p.z, r * r};
            return &sBlocking;
        }
    }
    return nullptr;
}

void ConstrainToCars(CameraMover *mover, bMatrix4 *cameraMatrix, Car *car, bool trafficOnly)
{
    bVector3 eye = GetMatrixEye(*cameraMatrix);
    bool moved = false;
    // Each lift puts the eye above the car's box, so the walk ends; the bound
    // keeps a pathological pile of cars from holding the frame.
    for (int guard = 0; guard < 64; guard++)
    {
        const BlockingCar *b = FindBlockingCar(mover, eye, trafficOnly);
        if (b == nullptr) break;
        const float dx = eye.x - b->x, dy = eye.y - b->y;
        // The extra 0.1 puts the eye just outside the sphere, so the next search passes over this
        // car. With a squared radius of 9 and the eye right above, the height is the root of 9.1,
        // about 3.02.
        eye.z = b->z + std::sqrt(std::fmax(0.0f, b->radiusSquared + 0.1f - dx * dx - dy * dy));
        moved = true;
    }
    if (!moved || car == nullptr) return;
    bVector2 screen;
    if (GetViewScreenPosition(*cameraMatrix, *car->GetPosition(), &screen))
        KeepScreenPosition(cameraMatrix, eye, *car->GetPosition(), screen);
}
