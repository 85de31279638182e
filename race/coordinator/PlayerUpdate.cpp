// The player's per-frame update inside the world step: wrong-way and off-lane
// resets, the controller by player mode, the delayed crash camera, the speed
// statistics and the safe positions the car reset falls back on; and the
// player's car reset itself.
#include "race/coordinator/Player.h"

#include <cstdio>

#include "control/CarController.h"
#include "control/CarDriver.h"
#include "base/Average.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "base/files/bFile.h"
#include "race/world/Car.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceSession.h"
#include "race/world/World.h"
#include "world/roads/RoadNetwork.h"
#include "world/TrackInfo.h"
#include "world/paths/TrackPathManager.h"
#include "world/paths/TrackPathRecords.h"

// Steps a player's car through one update, and puts it back on the road when asked. Update first
// carries out a pending teleport, then judges wrongWay, which UpdateDragMode reads later in the
// same call to choose requestedMode. The controller follows mode, not requestedMode, so a new
// request takes effect once SetMode has applied it. Positions recorded at the end of Update are
// the last resort of ResetCar. Angles are 16-bit throughout, 65536 to a full turn.
static const int kWrongWayLimit = 20023;  // 110 degrees
// Added to the measured angle, it lowers the limit once the player is wrong way: 18300, about
// 100.5 degrees, gives 20120 and stays over 20023, while a player not yet wrong way passes with
// the same angle.
static const int kWrongWayHysteresis = 1820;  // 10 degrees

// The mask wraps the difference and the fold takes the shorter way round, so the result lies in 0
// to 0x8000. For 0xFF00 and 0x0100 the masked difference is 0xFE00, which folds to 0x0200.
static int AngleDifference(int a, int b)
{
    int d = (a - b) & 0xFFFF;
    if (d > 0x8000) d = 0x10000 - d;
    return d;
}

static int DirectionAngle(float x, float y) { return bATan2Int((int)(x * 65536.0f), (int)(y * 65536.0f)) & 0xFFFF; }

static bVector2 XY(const bVector3 &v) { return bVector2(v.x, v.y); }

// Wrong way: facing more than 110 degrees against the route (100 once wrong
// way) and, above 10 mph, moving that way too with the wheels down.
bool Player::CheckWrongWay(bool wasWrongWay)
{
    if (car == nullptr) return false;
    TrackPathManager &paths = TheTrackPathManager;
    if (!paths.RaceRouteActive) return false;
    int d = DirectionAngle(car->RoadPosition.Direction.x, car->RoadPosition.Direction.y);
    const TrackPathZone *zone = paths.FindResetZone(XY(car->Body.position));
    if (zone != nullptr)
    {
        if (zone->Type == ZONE_NO_WRONG_WAY || zone->Type == ZONE_RESET || zone->Type == ZONE_RESET_TO_POINT)
            return false;
        // The zone's own heading replaces the route's direction for both tests below.
        if (zone->Type == ZONE_WRONG_WAY) d = (int)zone->Placement[3] & 0xFFFF;
    }
    const bVector3 f = car->GetForwardVector();
    const int hysteresis = wasWrongWay ? kWrongWayHysteresis : 0;
    if (AngleDifference(d, DirectionAngle(f.x, f.y)) + hysteresis <= kWrongWayLimit) return false;
    // 2.237 turns metres per second into miles per hour, so the limit is about 4.47 m/s. Above it
    // the direction of travel counts too: a car spun round but still sliding along the route is
    // not wrong way.
    if (car->Body.speed * 2.237f > 10.0f)
    {
        const bVector3 &v = car->Body.velocity;
        const int e2 = AngleDifference(d, DirectionAngle(v.x, v.y)) + hysteresis;
        // More than three wheels must be down to become wrong way, but a player who already is
        // stays so in the air.
        return e2 > kWrongWayLimit && (wasWrongWay || car->Body.wheelsOnGround > 3);
    }
    // At low speed the direction of travel says little, so the last verdict stands as long as the
    // car faces the wrong way.
    return wasWrongWay;
}

bool Player::IsFarFromDragLane() const
{
    if (car == nullptr || !RaceIsDrag()) return false;
    const int event = RaceEventId();
    if (!((event >= 4400 && event <= 4404) || event == 4709)) return false;
    const bVector2 lane = car->RoadPosition.CurvePoint;
    // Measured in the plane, so height above or below the lane does not count.
    return bDistBetween2D(XY(car->Body.position), lane) > 30.0f;
}

void Player::UpdateDragMode()
{
    if (car == nullptr) return;
    // Without a controller or a road segment there is no direction to compare, and the car does
    // not count as driving against it.
    const bool againstSegment = car->Controller != nullptr && car->GetRoadSegment() != nullptr &&
                                car->Controller->TravelDirection == 0;
    if (car->Body.forwardSpeed > 1.0f && !wrongWay && !againstSegment)
        requestedMode = PLAYER_MODE_DRAG_RACING;
    else if (requestedMode == PLAYER_MODE_DRAG_RACING)
        requestedMode = PLAYER_MODE_CAR_RACING;
}

// The caller must have checked the car. The driver is read here, after SetController, since the
// change of controller may change it. The default DriveTarget replaces any target the driver still
// holds.
static void GiveDriverInput(Player *p)
{
    CarDriver *driver = p->car->Driver;
    if (driver == nullptr) return;
    driver->SetJoystickPort(p->port);
    driver->SetDriveTarget(DriveTarget());
    driver->SetTransmissionMode(p->IsManualTransmission() ? 1 : 0);
}

// Does nothing when the drag controller is already in place, so Update can ask on each step
// without restarting it.
void Player::SwitchToDragController()
{
    if (car == nullptr || car->ControllerKind == CONTROLLER_KIND_DRAG) return;
    car->SetController(CONTROLLER_KIND_DRAG);
    GiveDriverInput(this);
    if (car->Driver != nullptr) car->Driver->AttachInput();
}

void Player::SwitchToRealController()
{
    if (car == nullptr || car->ControllerKind == CONTROLLER_KIND_REAL) return;
    car->SetController(CONTROLLER_KIND_REAL);
    GiveDriverInput(this);
    if (car->Driver != nullptr) car->Driver->AttachInput();
}

void Player::SwitchToAutopilot()
{
    if (car == nullptr || car->ControllerKind == CONTROLLER_KIND_RACE_CAR) return;
    car->SetController(CONTROLLER_KIND_RACE_CAR);
    // While a rolling start counts down the car gets mover 1, otherwise 3; SwitchFromAutopilot
    // sets it back to 1.
    const bool countdown = RaceRollingStart() > 0.0f && RaceGetStage() == RACE_STAGE_COUNTDOWN;
    car->SetMover(countdown ? 1 : 3);
    if (car->Controller != nullptr) car->Controller->Restart();
}

// Leaves the driver's input unattached: SetMode attaches it afterwards if the new mode is one the
// player drives in.
void Player::SwitchFromAutopilot()
{
    if (car == nullptr || car->ControllerKind == CONTROLLER_KIND_REAL) return;
    car->SetController(CONTROLLER_KIND_REAL);
    car->SetMover(1);
    GiveDriverInput(this);
}

// The crash camera waits out its delay, then starts once unless a freeze ran
// within 5 s, the race is not racing, two players share the screen or the
// player switched it off.
void Player::UpdateCrashCamera(float dt)
{
    if (pendingEffectDelay <= 0.0f) return;
    pendingEffectDelay -= dt;
    if (pendingEffectDelay > 0.0f) return;
    // Zero means nothing is pending, so the conditions below are tested once; if one refuses, this
    // crash gets no camera.
    pendingEffectDelay = 0.0f;
    if (RaceIsDrift()) return;
    const int32_t now = gWorldTime.Ticks4000;
    const int32_t last = eventStartTime[CAMERA_EVENT_FREEZE];
    // Same 5 s rule and same two excluded values as in StartCameraEvent. A freeze from the
    // joystick starts as instant and does not stamp this time, so it does not count as recent.
    const bool recent = last != 0 && last != 0x7FFFFFFF && (now - last) * 0.00025f < 5.0f;
    if (recent || RaceGetStage() != RACE_STAGE_RACING || gPlayerCount == 2) return;
    if (!gRaceFrontEndLinks.IsCrashCameraOptionOn(index)) return;
    if (cameraEvent == CAMERA_EVENT_FREEZE || cameraEvent == CAMERA_EVENT_PREVIEW) EndCameraEvent(false);
    if (AnyPlayerEventBlocks()) return;
    eventStartTime[CAMERA_EVENT_FREEZE] = now;
    if (TheRaceCoordinator == nullptr || TheRaceCoordinator->State != RCSTATE_INSTANT_REPLAY)
    {
        SetCameraMode(13, false);
        // At scale 1 the world runs on at normal speed. The effect serves as a timer whose
        // callback ends the event.
        StartTimeEffect(1.0f, 3.0f - dt);
    }
    crashCameraStart = now;
    cameraEvent = CAMERA_EVENT_FREEZE;
    eventActive = 1;
    eventValue = 1;
    eventFade = 0.0f;
}

void Player::UpdateSafePositions()
{
    if (car == nullptr) return;
    if ((gWorldTime.FrameCounter & 31) != 0 && safePositionIndex != 0) return;
    const bVector3 &p = car->Body.position;
    const bVector3 &latest = safePositions[(safePositionIndex + 3) & 3];
    if (safePositionIndex != 0 && bDistBetween2D(XY(p), XY(latest)) <= 16.0f) return;
    // A place where the collider has no section is not kept.
    if (!car->Collider.HasSection()) return;
    const int writes = safePositionIndex == 0 ? 4 : 1;
    const bVector3 f = car->GetForwardVector();
    for (int i = 0; i < writes; i++)
    {
        safePositions[safePositionIndex] = p;
        safeHeadings[safePositionIndex] = (uint16_t)DirectionAngle(f.x, f.y);
        safePositionIndex = (safePositionIndex + 1) & 3;
    }
}

// One request for all players: the first Update that has a car carries it out and clears Pending.
PlayerTeleportRequest gPlayerTeleportRequest;

// The car goes to the requested place at rest; the track streamer catches up
// with the new place before the car is put there again on the loaded ground.
void Player::ApplyPendingTeleport()
{
    PlayerTeleportRequest &r = gPlayerTeleportRequest;
    if (!r.Pending || car == nullptr) return;
    car->Teleport(r.Position, 0.0f, r.Heading, false);
    gRaceGameFlowLinks.ServiceTrackStreamer();
    car->Teleport(r.Position, 0.0f, r.Heading, false);
    r.Pending = 0;
}

bool gWriteHotPositionRequest;
PlayerTeleportRequest gHotPosition;

// Appends to "TRACKS\HotPosition<region>.HOT" a comment with the file's name
// and the car's position and heading, and keeps them as the hot position.
void Player::WriteHotPosition()
{
    // The request stays set until a player with a car comes by.
    if (!gWriteHotPositionRequest || car == nullptr) return;
    gWriteHotPositionRequest = false;
    char region[8] = "";
    const TrackInfo *info = TrackInfo::GetTrackInfo(RaceTrackNumber());
    if (info != nullptr) info->GetRegionName(region);
    char file[64];
    std::snprintf(file, sizeof(file), "TRACKS\\HotPosition%s.HOT", region);
    const bVector3 &p = car->Body.position;
    const unsigned heading = car->Body.heading;
    char text[256];
    const int length = std::snprintf(text, sizeof(text),
                                     "//\n// HotPosition - %s\n//\nHOTPOSITION: %8.2f,%8.2f,%8.2f  Angle=0x%04x\n", file,
                                     (double)p.x, (double)p.y, (double)p.z, heading);
    // snprintf returns the length the full text would have had, so a cut text is limited to the
    // 255 characters in the buffer; a negative result writes nothing.
    if (length > 0) bAppendFile(file, text, length < (int)sizeof(text) ? length : (int)sizeof(text) - 1);
    gHotPosition.Pending = 1;
    gHotPosition.Position = p;
    gHotPosition.Heading = (uint16_t)heading;
}

// The mean of the samples Update takes of the car's speed against its lane's speed; 0 without an
// average to ask.
float Player::GetSpeedRatio() const { return speedAverage != nullptr ? speedAverage->GetMean() : 0.0f; }

void Player::Update(float dt)
{
    if (car == nullptr) return;
    ApplyPendingTeleport();
    WriteHotPosition();
    // The last verdict goes back in, since the hysteresis and the low-speed case depend on it.
    wrongWay = CheckWrongWay(wrongWay != 0) ? 1 : 0;
    if (IsFarFromDragLane()) car->RequestReset();
    UpdateCrashDetection();
    const int state = TheRaceCoordinator != nullptr ? TheRaceCoordinator->State : RCSTATE_NONE;
    if (state == RCSTATE_RACE_IN_PROGRESS || state == RCSTATE_INSTANT_REPLAY)
    {
        // Counts in ticks, rounded to the nearest: a step of 1/60 s takes off 67, so a count of
        // 4000 falls below zero after 60 steps, about a second. Off the road the count stays
        // negative, and the sample is taken as soon as a segment is found.
        speedSampleCountdown -= (int32_t)(dt * 4000.0f + 0.5f);
        if (speedSampleCountdown < 0 && car->GetRoadSegment() != nullptr)
        {
            const RoadSegment *segment = car->GetRoadSegment();
            const int lane = car->GetLane();
            const float roadSpeed = lane >= 0 && lane < ROAD_LANES ? segment->LaneSpeeds[lane] : 0.0f;
            // A lane without a speed would divide by zero, so a moving car counts as 1 and a
            // standing one as 0. Otherwise 30 on a lane of 40 gives 0.75.
            const float ratio =
                roadSpeed > 0.0f ? car->Body.speed / roadSpeed : (car->Body.speed >= 0.01f ? 1.0f : 0.0f);
            speedAverage->Record(ratio);
            if (ratio > speedPeak) speedPeak = ratio;
            speedSampleCountdown = 4000;
        }
    }
    UpdateCrashCamera(dt);
    if (!HasNitrous()) eventActive = 0;
    if (mode == PLAYER_MODE_TURRET_SELECTOR && GetCameraType() == 17) UpdateTurretAim(dt);
    // A car with Racing set in a game mode other than 0 keeps its controller here.
    if (!(car->Racing != nullptr && RaceGameMode() != 0))
    {
        if (mode == PLAYER_MODE_DRAG_RACING && car->ControllerKind == CONTROLLER_KIND_REAL)
            SwitchToDragController();
        else if (mode != PLAYER_MODE_DRAG_RACING && car->ControllerKind == CONTROLLER_KIND_DRAG)
            SwitchToRealController();
    }
    // A drag request left over outside a drag race falls back to normal racing.
    if (RaceIsDrag())
        UpdateDragMode();
    else if (requestedMode == PLAYER_MODE_DRAG_RACING)
        requestedMode = PLAYER_MODE_CAR_RACING;
    UpdateCookieTrail();
    UpdateZones();
    UpdateSafePositions();
}

// The road point of a segment beside the car, 1 m up.
static bVector3 ResetPoint(const RoadSegment *segment, const bVector3 &at)
{
    const bVector2 d = segment->GetDirection();
    // The car's distance along the segment, held to its ends: on a segment 50 long, 60 becomes 50
    // and -5 becomes 0.
    const float along = bMax(0.0f, bMin((at.x - segment->X) * d.x + (at.y - segment->Y) * d.y, segment->GetLengthUnits()));
    bVector3 p = segment->GetPointAtOffset(along, 0.0f);
    p.z += 1.0f;
    return p;
}

// The car's segment when the line from the car to the road beside it is
// clear; otherwise the nearest segment of the road, up to ten either way,
// that the car can see (the car's own when none). point gets the segment's
// road point beside the car.
static RoadSegment *FindVisibleResetSegment(Car *car, RoadSegment *segment, bVector3 *point)
{
    static const int kSearch = 10;
    const bVector3 from = car->Body.referencePoint;
    bVector3 hit, normal;
    *point = ResetPoint(segment, from);
    // A hit means something stands between the car and the road.
    if (!car->Collider.CheckSegment(from, *point, &hit, &normal, false)) return segment;
    const Road *road = segment->GetRoad();
    const int at = segment->GetIndexInRoad();
    if (road == nullptr || at < 0) return segment;
    for (int step = 1; step <= kSearch; step++)
    {
        // Each step tries the higher index first: from segment 20 the order is 21, 19, 22, 18 and
        // so on, so the nearest visible one wins.
        for (int side = 0; side < 2; side++)
        {
            const int index = side == 0 ? at + step : at - step;
            // Past one end of the road the other side may still have segments, so the search goes
            // on.
            if (index < 0 || index >= road->GetSegmentCount()) continue;
            RoadSegment *other = road->GetSegment(index);
            const bVector3 p = ResetPoint(other, from);
            if (car->Collider.CheckSegment(from, p, &hit, &normal, false)) continue;
            *point = p;
            return other;
        }
    }
    // Nothing was visible, so point still holds the place on the car's own segment.
    return segment;
}

// Puts the car back on the road: a reset zone's point, else the segment
// beside it (one the car can see) when it lies within 150 m, in drag races
// in the controller's lane, else the oldest safe position.
void Player::ResetCar()
{
    if (car == nullptr) return;
    // Ended before the car moves, so that the jump's camera and slow motion do not carry over to
    // the new place.
    if (cameraEvent == CAMERA_EVENT_JUMPVIEW || cameraEvent == CAMERA_EVENT_JUMPVIEW2) EndCameraEvent(false);
    const bVector3 forward = car->GetForwardVector();
    bVector3 roadDirection = forward;
    CarController *controller = car->Controller;
    // Without a controller the car is taken to travel along the segment.
    const int direction = controller != nullptr && controller->TravelDirection == 0 ? -1 : 1;
    RoadSegment *segment = car->GetRoadSegment();
    if (TheTrackPathManager.RaceRouteActive)
        roadDirection = bVector3(car->RoadPosition.Direction.x, car->RoadPosition.Direction.y, 0.0f);
    else if (segment != nullptr)
    {
        const bVector2 d = segment->GetDirection();
        roadDirection = bVector3(d.x * direction, d.y * direction, 0.0f);
    }
    // Keeps the part of the forward speed that points along the road, up to 8: 20 at a cosine of
    // 0.3 leaves 6, at 0.5 the 10 is cut to 8. Reversing or facing against the road leaves 0.
    float speed = bMax(0.0f, car->Body.forwardSpeed) * bMax(0.0f, bDot(roadDirection, forward));
    if (speed > 8.0f) speed = 8.0f;

    const bVector2 here = XY(car->Body.position);
    const TrackPathZone *zone = TheTrackPathManager.FindNextZone(&here, ZONE_GUIDED_RESET, nullptr);
    if (zone != nullptr)
    {
        car->Teleport(bVector3(zone->Placement[0], zone->Placement[1], 0.0f), 8.0f, (int)zone->Placement[3], true);
        return;
    }
    if (segment != nullptr)
    {
        bVector3 point;
        segment = FindVisibleResetSegment(car, segment, &point);
        // Tested on the point the search chose, which may lie on another segment than the car's.
        if (bDistBetween2D(here, XY(point)) <= 150.0f)
        {
            const int lane = car->GetLane();
            // In a drag race lane 1 asks for offset 3. With no lane, or in another race, the car
            // goes to offset 0.
            const float lateral = RaceIsDrag() && lane >= 0 ? segment->GetLaneOffset(2 + lane) : 0.0f;
            car->PlaceOnRoad(segment->GetRoad(), segment, speed, true, direction, true, 0.0f, lateral);
            return;
        }
    }
    // Reached without a road segment, or when the road point is over 150 m away. Position and
    // heading share one index, so they belong to the same moment.
    const int oldest = safePositionIndex & 3;
    car->Teleport(safePositions[oldest], 0.0f, safeHeadings[oldest], true);
}
