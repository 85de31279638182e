// The player's camera: which mover each camera type makes, restoring the
// chase camera, the track-side cameras along the road, the replay director,
// the replay menu's view cycle, the look-back camera, the turret aim and the
// rear-view mirror. The movers themselves belong to the animation system.
#include "race/coordinator/Player.h"

#include <initializer_list>

#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "base/bRandom.h"
#include "race/world/Car.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceSession.h"
#include "race/replay/ReplayManager.h"
#include "race/world/World.h"
#include "input/JoystickPort.h"
#include "runstate/FrameClock.h"
#include "world/roads/RoadNetwork.h"
#include "world/surfaces/WorldCollider.h"

// The replay director's own generator: its cuts never touch the world's
// random sequence, so cameras cannot change the simulation.
static unsigned int sDirectorSeed = 0x2545F491u;

static int CoordinatorState() { return TheRaceCoordinator != nullptr ? TheRaceCoordinator->State : RCSTATE_NONE; }

int Player::GetCameraType() const
{
    return cameraMover != nullptr ? gRaceSceneLinks.GetMoverType(cameraMover) : -1;
}

CameraMover *Player::SetCameraMode(int type, bool keepOld)
{
    RaceSceneLinks &scenes = gRaceSceneLinks;
    if (gRaceFrontEndLinks.IsShowcaseMode() && type != 20) return cameraMover;
    if (cameraMover != nullptr && type != 18 && !spectating && scenes.GetMoverType(cameraMover) == type)
        return cameraMover;
    if (CoordinatorState() == RCSTATE_INSTANT_REPLAY && type == 17) return cameraMover;

    Car *target = car != nullptr ? car : (TheWorld != nullptr ? TheWorld->GetCar(0) : nullptr);
    if (spectating && lastFocusCar != nullptr) target = lastFocusCar;

    if (cameraMover != nullptr)
    {
        if (keepOld)
        {
            if (olderMover != nullptr) scenes.DestroyMover(olderMover);
            olderMover = previousMover;
            previousMover = cameraMover;
            scenes.PauseMover(cameraMover);
        }
        else
            scenes.DestroyMover(cameraMover);
        cameraMover = nullptr;
    }
    cameraChangeWorldTime = gWorldTime.Ticks4000;
    cameraChangeRealTime = TheFrameClock.RealTime4000;
    if (cameraChangeRealTime == 0) cameraChangeRealTime = 1;
    if (type == 0) return nullptr;

    CameraMoverArgs args = {};
    args.Type = type;
    args.View = mainView;
    args.TargetCar = target;
    args.Owner = this;
    args.ChaseView = GetChaseView();
    args.Inverted = settings.Bytes[2];
    args.LookBack = lookBack;
    bVector3 eye;
    if (type == 2 && target != nullptr)
    {
        eye = *target->GetPosition();
        eye.z += 4.0f;
        args.Eye = &eye.x;
    }
    if (type == 15 || type == 16)
    {
        if (type == 15)
            PlaceTrackCamera();
        else
            trackCamSide = -trackCamSide;
        for (int k = 0; k < PLAYER_TRACK_CAM_KEYS; k++)
            trackCamKeys[k * 4] = type == 15 ? 20.0f : 20.0f - 0.25f * k;
        if (!trackCamValid)
        {
            args.Type = 1;
        }
        else
        {
            args.Eye = &trackCamEye[0].x;
            args.Target = &trackCamTarget.x;
            args.Keys = trackCamKeys;
            args.Side = trackCamSide;
        }
    }
    if (type == 18) args.Track = cameraTrack;
    if (type == 19) args.OtherCar = proximityCar;
    cameraMover = scenes.CreateMover(&args);
    return cameraMover;
}

void Player::RestoreCamera(bool refresh)
{
    const bool hadMover = cameraMover != nullptr;
    SetCameraMode(gRaceFrontEndLinks.IsShowcaseMode() ? 20 : 1, false);
    if ((refresh || !hadMover) && cameraMover != nullptr) gRaceSceneLinks.RefreshMover(cameraMover);
}

// The replay menu's camera button: automatic (0), then the five chase views.
void Player::CycleReplayView()
{
    static const int kViews[6] = {0, 2, 4, 1, 0, 5};
    replayView = (replayView + 1) % 6;
    if (replayView == 0) return;
    if (lastReplayView == 0 && chaseReplayView == kViews[replayView] && GetCameraType() == 1)
        replayView = (replayView + 1) % 6;
    RestoreCamera(true);
    chaseReplayView = kViews[replayView];
    if (cameraMover != nullptr) gRaceSceneLinks.SetMoverChaseView(cameraMover, chaseReplayView);
}

void Player::SetRearViewMirror(bool on)
{
    if (mirrorView == 0) return;
    if (mirrorMover != nullptr) gRaceSceneLinks.DestroyMover(mirrorMover);
    mirrorMover = nullptr;
    if (!on || car == nullptr) return;
    CameraMoverArgs args = {};
    args.Type = -1;
    args.View = mirrorView;
    args.TargetCar = car;
    args.Owner = this;
    mirrorMover = gRaceSceneLinks.CreateMover(&args);
}

// The road stretch ahead of the car for the track-side cameras: from the
// segment of the car's road, forward until 75 m of road lie behind; accepted
// with more than four points.
bool Player::ChooseRoadStretch()
{
    ClearRoadStretch();
    trackCamValid = 0;
    roadStretchCount = 0;
    if (RaceIsOnline() || car == nullptr) return false;
    Road *road = car->GetRoad();
    RoadSegment *segment = car->GetRoadSegment();
    if (road == nullptr || segment == nullptr) return false;
    const int count = road->GetSegmentCount();
    int at = (int)(segment - road->GetSegments());
    float walked = 0.0f;
    for (; at < count && roadStretchCount < PLAYER_ROAD_STRETCH_MAX; at++)
    {
        const RoadSegment *s = road->GetSegment(at);
        roadStretch[roadStretchCount] = bVector3(s->X, s->Y, s->GetHeight());
        roadStretchEdges[roadStretchCount] = s->GetLargerHalfWidth();
        roadStretchCount++;
        if (walked >= 75.0f) break;
        walked += s->GetLengthUnits();
    }
    if (roadStretchCount <= 4 || walked < 75.0f)
    {
        roadStretchCount = 0;
        return false;
    }
    stretchFirst = 0;
    stretchLast = roadStretchCount - 1;
    return true;
}

// A spot 2 m beyond the road's edge on one side of a stretch point, lifted 1 m
// above the ground there (never below 1 m above the road).
static bVector3 TrackCameraSpot(WorldCollider *collider, const bVector3 &point, const bVector3 &right, float edge,
                                float side)
{
    bVector3 spot = point + right * (edge * side);
    spot.z = point.z + 2.0f;
    int found = 0, surface = 0;
    bVector3 normal;
    const float ground = collider->GetWorldHeight(spot, &surface, &normal, &found);
    spot.z = bMax((found ? ground : point.z) + 1.0f, point.z + 1.0f);
    return spot;
}

// Places the track-side camera near the end of the road stretch: the road
// edge on the side the car faces is tried first, the other when the car's
// line of sight to it is blocked; without a stretch one is chosen first.
// The camera's two eye points stand on that side: the spot, and the spot
// beside the stretch's last point, so that the eye slides along the verge
// (never across the road) while the car drives past.
// False when there is none or the car can see neither spot.
// The camera keeps a collider of its own, so its probes never move the
// car's gather.
bool Player::PlaceTrackCamera()
{
    trackCamValid = 0;
    if (car != nullptr && stretchFirst < 0) ChooseRoadStretch();
    if (car == nullptr || stretchFirst < 0 || roadStretchCount <= 4) return false;
    if (cameraCollider == nullptr) cameraCollider = new WorldCollider();
    const int spot = stretchLast - 2;
    const bVector3 &p = roadStretch[spot];
    bVector3 along = roadStretch[spot + 1] - p;
    along.z = 0.0f;
    bNormalize(&along, along);
    const bVector3 right(along.y, -along.x, 0.0f);
    const float edge = roadStretchEdges[spot] + 2.0f;
    const float facing = bDot(car->Body.matrix.v1.Vec3(), right) > 0.0f ? 1.0f : -1.0f;
    bVector3 eye = *car->GetPosition();
    eye.z += 1.0f;
    for (int attempt = 0; attempt < 2; attempt++)
    {
        const float side = attempt == 0 ? facing : -facing;
        const bVector3 at = TrackCameraSpot(cameraCollider, p, right, edge, side);
        bVector3 hit, normal;
        if (cameraCollider->CheckSegment(eye, at, &hit, &normal, false)) continue;
        trackCamSide = attempt == 0 ? 0.4f : -0.4f;
        trackCamEye[0] = at;
        const float lastEdge = roadStretchEdges[stretchLast] + 2.0f;
        trackCamEye[1] = TrackCameraSpot(cameraCollider, roadStretch[stretchLast], right, lastEdge, side);
        trackCamTarget = roadStretch[stretchFirst];
        trackCamValid = 1;
        return true;
    }
    return false;
}

// Cuts between the world's camera tracks and the chase views while a replay
// plays or the player spectates; otherwise a leftover track camera returns
// to the chase camera.
void Player::UpdateReplayDirector()
{
    RaceSceneLinks &scenes = gRaceSceneLinks;
    const int state = CoordinatorState();
    const bool acts = sceneCamera != 0 || scenes.IsCameraEditorActive() ||
                      (RaceRollingStart() > 0.0f && RaceGetStage() == RACE_STAGE_COUNTDOWN) ||
                      state == RCSTATE_INSTANT_REPLAY || spectating;
    const int type = GetCameraType();
    if (!acts)
    {
        if (type == 18) RestoreCamera(true);
        return;
    }
    if (state == RCSTATE_INSTANT_REPLAY && TheReplayManager != nullptr && TheReplayManager->HoldAtPresent) return;
    if (type >= 2 && type <= 4) return;
    const float cameraTime = GetCameraTime();
    if (type == 1 && cameraTime > 1.5f && cameraTime < 4.0f) return;
    Car *focus = GetFocusCar();
    if (focus == nullptr) return;
    bool wantNew = forceNewTrack != 0;
    if (replayView == 0 || spectating)
    {
        if (cameraTrack == nullptr || type != 18) wantNew = true;
        if (spectating && focus != lastFocusCar) wantNew = true;
        if (bDot(focus->Body.velocity, focus->GetForwardVector()) < 0.0f) wantNew = true;
        if (!wantNew && cameraTime >= 4.0f) wantNew = true;
    }
    lastReplayView = replayView;
    if (!wantNew) return;
    int status = 0;
    const int draw = (int)bRandomSeeded(100, &sDirectorSeed);
    void *track = scenes.FindCameraTrack(&focus->GetPosition()->x, forceNewTrack != 0, draw, &status);
    const bool backwards = bDot(focus->Body.velocity, focus->GetForwardVector()) < 0.0f;
    if (track == nullptr || status < 2 || backwards || (gPlayerCount == 2 && index == 1))
    {
        if (type != 1)
            RestoreCamera(true);
        else if (replayView == 0)
        {
            static const int kChase[5] = {2, 4, 1, 0, 5};
            int pick = kChase[bRandomSeeded(5, &sDirectorSeed)];
            if (forceNewTrack && pick == chaseReplayView) pick = kChase[(pick + 1) % 5];
            chaseReplayView = pick;
            gRaceSceneLinks.SetMoverChaseView(cameraMover, pick);
            cameraChangeWorldTime = gWorldTime.Ticks4000;
            cameraChangeRealTime = TheFrameClock.RealTime4000;
        }
        forceNewTrack = 0;
        return;
    }
    recentTracks[2] = recentTracks[1];
    recentTracks[1] = recentTracks[0];
    recentTracks[0] = track;
    cameraTrack = track;
    lastFocusCar = focus;
    SetCameraMode(18, false);
    forceNewTrack = 0;
}

// A car close behind for the look-back camera: within 10 m of track position,
// heading the same way, and with the player's car in a trapezoid ahead of it.
static bool IsLookBackCandidate(const Car *player, const Car *other, bool loose)
{
    const float trackDelta = bAbs(player->RoadPosition.Distance - other->RoadPosition.Distance);
    if (trackDelta > 10.0f) return false;
    const float limit = loose ? 0.7f : 0.9f;
    if (bDot(player->GetForwardVector(), other->GetForwardVector()) < limit) return false;
    const bVector3 d = *other->GetPosition() - *player->GetPosition();
    const float ahead = -bDot(d, other->GetForwardVector());
    const float side = bAbs(bDot(d, other->Body.matrix.v1.Vec3()));
    const float near = loose ? 7.0f : 10.0f, far = loose ? 30.0f : 20.0f;
    const float w0 = loose ? 8.0f : 4.0f, w1 = loose ? 20.0f : 12.0f;
    if (ahead < near || ahead > far) return false;
    return side <= w0 + (w1 - w0) * (ahead - near) / (far - near);
}

void Player::UpdateLookBackCamera()
{
    const int option = gRaceFrontEndLinks.GetLookBackCameraOption();
    if (option == 0 || car == nullptr || TheWorld == nullptr) return;
    const int32_t now = gWorldTime.Ticks4000;
    if (proximityCar != nullptr && !IsLookBackCandidate(car, proximityCar, true)) proximityCar = nullptr;
    if (proximityCar == nullptr && !lookBack && now - proximityTime >= 5 * 4000)
    {
        proximityTime = now;
        for (int i = 0; i < TheWorld->CarCount; i++)
        {
            Car *other = TheWorld->Cars[i];
            if (other == car) continue;
            if (CoordinatorState() != RCSTATE_INSTANT_REPLAY && other->GetDriverKind() != 4) continue;
            if (IsLookBackCandidate(car, other, false))
            {
                proximityCar = other;
                break;
            }
        }
    }
    const int type = GetCameraType();
    if (lookBack && proximityCar != nullptr && option != 3)
        SetCameraMode(19, false);
    else if (!lookBack && type == 19)
        RestoreCamera(false);
}

void Player::BeginTurretAim()
{
    aimedCar = nullptr;
    if (GetCameraType() == 17 || car == nullptr) return;
    lookHeading = car->Body.heading;
    const bVector3 f = car->GetForwardVector();
    int pitch = bATan2Int((int)(bSqrt(f.x * f.x + f.y * f.y) * 4096.0f), (int)(f.z * 4096.0f));
    if (pitch > 0x8000) pitch -= 0x10000;
    if (pitch > 4000) pitch = 4000;
    if (pitch < -4000) pitch = -4000;
    lookPitch = (uint16_t)pitch;
    // The followers start on the car, at rest.
    const bVector3 base = *car->GetPosition() + car->Body.matrix.v2.Vec3() * 2.0f;
    for (AimFollower *follower : {&eyeFollower, &targetFollower})
        for (int i = 0; i < 3; i++)
        {
            follower->Position[i] = (&base.x)[i];
            follower->Velocity[i] = 0.0f;
        }
}

static int ClampPitch(int pitch)
{
    if (pitch > 0x8000) pitch -= 0x10000;
    return pitch > 4000 ? 4000 : pitch < -4000 ? -4000 : pitch;
}

// A follower closes on its goal as a damped spring on each axis: the gain is
// its natural frequency, the damping its damping ratio.
static void FollowTowards(AimFollower *f, const bVector3 &goal, float dt)
{
    const float g[3] = {goal.x, goal.y, goal.z};
    for (int i = 0; i < 3; i++)
    {
        const float a = f->Gain * f->Gain * (g[i] - f->Position[i]) - 2.0f * f->Damping * f->Gain * f->Velocity[i];
        f->Velocity[i] += a * dt;
        f->Position[i] += f->Velocity[i] * dt;
    }
}

// The car the view looks at: the nearest car within 200 m whose direction
// from the eye lies within about 14 degrees of the view.
static Car *FindCarAlongView(const Car *own, const bVector3 &eye, const bVector3 &view)
{
    Car *best = nullptr;
    float bestDistance = 200.0f;
    for (int i = 0; TheWorld != nullptr && i < TheWorld->CarCount; i++)
    {
        Car *other = TheWorld->Cars[i];
        if (other == own || !other->IsInPlay()) continue;
        const bVector3 d = *other->GetPosition() - eye;
        const float distance = bLength(d);
        if (distance <= 0.0f || distance > bestDistance || bDot(d, view) < 0.97f * distance) continue;
        best = other;
        bestDistance = distance;
    }
    return best;
}

// The turret camera: the view turns at the aim rates, or follows the aimed
// car; holding the zoom on an aimed car narrows the field of view to it. The
// eye and target followers trail the car along the view, and the car seen
// along it becomes the next aimed car.
void Player::UpdateTurretAim(float dt)
{
    if (car == nullptr) return;
    const bVector3 up = car->Body.matrix.v2.Vec3();
    const bVector3 base = *car->GetPosition() + up * 2.0f;
    lookFov = 13020;
    if (aimedCar != nullptr)
    {
        const bVector3 d = *aimedCar->GetPosition() - base;
        const float horizontal = bSqrt(d.x * d.x + d.y * d.y);
        lookHeading = (uint16_t)bATan2Int((int)(d.x * 256.0f), (int)(d.y * 256.0f));
        lookPitch = (uint16_t)ClampPitch(bATan2Int((int)(horizontal * 256.0f), (int)(d.z * 256.0f)));
        if (GetJoystickEventValue(port, JOY_EVENT_AIM_ZOOM) != 0)
            lookFov = (uint16_t)(2 * bATan2Int((int)(bLength(d) * 256.0f), (int)(2.5f * 256.0f)));
    }
    else
    {
        lookPitch = (uint16_t)ClampPitch((int16_t)lookPitch + (int)(dt * lookPitchRate));
        lookHeading = (uint16_t)(lookHeading + (int)(dt * lookHeadingRate));
    }
    const float cp = bCos(lookPitch), sp = bSin(lookPitch);
    const bVector3 view(cp * bCos(lookHeading), cp * bSin(lookHeading), sp);
    FollowTowards(&eyeFollower, base - view * 4.0f, dt);
    FollowTowards(&targetFollower, base + view * 20.0f, dt);
    bVector3 side, top;
    bCross(&side, bVector3(0.0f, 0.0f, 1.0f), view);
    bNormalize(&side, side);
    bCross(&top, view, side);
    bIdentity(&lookMatrix);
    lookMatrix.v0 = bVector4(view.x, view.y, view.z, 0.0f);
    lookMatrix.v1 = bVector4(side.x, side.y, side.z, 0.0f);
    lookMatrix.v2 = bVector4(top.x, top.y, top.z, 0.0f);
    lookMatrix.v3 = bVector4(eyeFollower.Position[0], eyeFollower.Position[1], eyeFollower.Position[2], 1.0f);
    aimedCar = FindCarAlongView(car, base, view);
}

int Player::StepChaseView(int direction)
{
    const int track = RaceTrackNumber();
    const int last = RaceIsDrift() || (track >= 4174 && track <= 4179) ? 4 : 3;
    gRaceFrontEndLinks.StepChaseView(index, direction, last);
    const int view = GetChaseView();
    if (cameraMover != nullptr && GetCameraType() == 1) gRaceSceneLinks.SetMoverChaseView(cameraMover, view);
    return view;
}

// The debug camera control: chase, orbit (4), free (2), route editor (3), then
// the camera-track editor with the chase camera back; while the editor runs
// the control stops it.
void Player::CycleDebugCamera()
{
    if (!gDebugCameraSwitch || sceneCamera != 0) return;
    RaceSceneLinks &scenes = gRaceSceneLinks;
    if (scenes.IsCameraEditorActive())
    {
        scenes.SetCameraEditor(false);
        RestoreCamera(true);
        return;
    }
    switch (GetCameraType())
    {
    case 4:
        SetCameraMode(2, false);
        break;
    case 2:
        SetCameraMode(3, false);
        break;
    case 3:
        scenes.SetCameraEditor(true);
        RestoreCamera(true);
        break;
    default:
        SetCameraMode(4, false);
        break;
    }
}
