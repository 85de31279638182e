// Each car's race step after the physics: accelerations from the motion, the
// odometers, the track-path position with the lost-car checks, the honk
// pattern and brake light, and for a player's car the jump views that follow
// jumps; beside it the race-side car queries (the hold at the start, the time
// to the start, the nitrous test).
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "base/WorldTime.h"
#include "race/world/Car.h"
#include "race/coordinator/Player.h"
#include "race/online/OnlineCarState.h"
#include "race/rules/RaceSession.h"
#include "race/replay/ReplayManager.h"
#include "race/world/World.h"
#include "physics/RigidBody.h"

static const float kMph = 2.237f;

// The jump-view thresholds by the player's event budget: the speed above
// which a jump is predicted, the prediction time, and the least air time and
// height that make a jump view.
static const float kJumpSpeed = 20.0f;
static const float kJumpPredictSeconds = 1.5f;
// The longest span a jump is predicted over.
static const float kJumpPredictLongestSeconds = 10.0f;
static const float kJumpMinAirTime = 0.8f;
static const float kJumpMinHeight = 2.0f;

static float AgeSeconds(int32_t stamp)
{
    if (stamp == 0 || stamp == 0x7FFFFFFF) return 1.0e9f;
    return (gWorldTime.Ticks4000 - stamp) * 0.00025f;
}

// The checks a jump view must pass: not in a drift race or a two-player race,
// only while racing, with a budget, no blocking event of any player, and not
// within 5 s of the same view's last start.
static bool MayStartJumpView(const Player *p, int event)
{
    if (RaceIsDrift() || gPlayerCount == 2) return false;
    if (RaceGetStage() != RACE_STAGE_RACING || p->eventBudget == 0.0f) return false;
    if (AnyPlayerEventBlocks()) return false;
    return AgeSeconds(p->eventStartTime[event]) >= 5.0f;
}

static bool HasLanded(const Car *car)
{
    if (car->MoverKind == 1) return car->Body.wheelsOnGround >= 4;
    return car->Body.wheelsOnGround > 0;
}

// A ballistic walk from the wheels' average contact point: positive
// clearances add up; the walk ends on landing when asked. Returns the mean
// clearance; avg gets the highest clearance and air the landing time.
float Car::PredictJump(float seconds, float *avgClearance, float *airTime, bool stopAtLanding)
{
    *avgClearance = 0.0f;
    *airTime = 0.0f;
    // The walk takes a step per 3 m travelled. The rigid body never lets a car
    // go faster than its speed limit, so a speed beyond it (or not a number,
    // or a span of time that is not) can only come from damaged state: the
    // walk then goes no further than the limit allows.
    const float speed = Body.speed > 0.0f ? bMin(Body.speed, RIGID_BODY_MAX_SPEED) : 0.0f;
    const float span = seconds > 0.0f ? bMin(seconds, kJumpPredictLongestSeconds) : 0.0f;
    const int n = (int)(speed / 3.0f * span);
    if (n < 1) return 0.0f;
    seconds = span;
    const float step = seconds / n;
    bVector3 p = Body.position;
    bVector3 v = Body.velocity;
    float sum = 0.0f, highest = 0.0f;
    bool cleared = false;
    int taken = 0;
    for (int i = 1; i <= n; i++)
    {
        v.z -= 9.8f * step;
        p = p + v * step;
        taken = i;
        int found = 0, surface = 0;
        bVector3 normal;
        const float ground = Collider.GetWorldHeight(p, &surface, &normal, &found);
        const float clearance = found ? p.z - ground : p.z;
        if (clearance > 0.0f)
        {
            sum += clearance;
            cleared = true;
            if (clearance > highest) highest = clearance;
        }
        else if (stopAtLanding && cleared)
        {
            *airTime = i * step;
            break;
        }
        *airTime = i * step;
    }
    *avgClearance = highest;
    return sum / taken;
}

static void Highlight(float score, const char *reason)
{
    if (TheReplayManager != nullptr) TheReplayManager->AddHighlightScore(score, reason);
}

// The computer racers in play within the distance of the car.
static int CountRacersNear(const Car *car, float distance)
{
    int n = 0;
    if (TheWorld == nullptr) return 0;
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        const Car *other = TheWorld->Cars[i];
        if (other == car || other->GetDriverKind() != DRIVER_KIND_RACER || !other->IsInPlay()) continue;
        if (bDistBetween(*other->GetPosition(), *car->GetPosition()) <= distance) n++;
    }
    return n;
}

// The air-time stamp: the world ticks when the car last left the ground;
// the airborne flag says whether it is in the air now. Both travel in the
// car's block.
static void UpdateAirStamp(Car *car)
{
    const bool airborne = car->Body.wheelsOnGround == 0;
    if (airborne && car->Airborne == 0) car->AirTime = gWorldTime.Ticks4000;
    car->Airborne = airborne ? 1 : 0;
}

// After a jump view's planned end, or 3 s in the air on the full-physics
// mover, the view moves on to the second jump view when the car still flies.
static void FollowJumpView(Car *car, Player *p)
{
    if (car->MoverKind == MOVER_KIND_PHYSICS)
    {
        if (car->Body.wheelsOnGround != 0 || AgeSeconds(car->AirTime) <= 3.0f) return;
        p->EndCameraEvent(false);
        if (MayStartJumpView(p, CAMERA_EVENT_JUMPVIEW2)) p->StartCameraEvent(CAMERA_EVENT_JUMPVIEW2, false, 1);
        return;
    }
    if (!(gWorldTime.Seconds > p->jumpViewEndTime)) return;
    p->EndCameraEvent(false);
    float height, air;
    car->PredictJump(1.0f, &height, &air, true);
    if (height > 0.5f && MayStartJumpView(p, CAMERA_EVENT_JUMPVIEW2)) p->StartCameraEvent(CAMERA_EVENT_JUMPVIEW2, false, 1);
}

// The player's car starts and ends its jump views and, every eighth frame,
// scores what it does for the replay's highlights.
static void PlayerCarTriggers(Car *car, Player *p)
{
    const int e = p->cameraEvent;
    const bool jumpView = e == CAMERA_EVENT_JUMPVIEW || e == CAMERA_EVENT_JUMPVIEW2;
    if (jumpView && HasLanded(car) && (car->MoverKind != MOVER_KIND_PHYSICS || AgeSeconds(car->AirTime) > 0.5f))
    {
        p->EndCameraEvent(false);
        return;
    }
    if (gWorldTime.FrameCounter % 8 != 5) return;
    const float v = car->Body.speed;
    const float slip = bAbs(car->Body.GetSlipAngle());
    if (v > kJumpSpeed && car->Body.wheelsOnGround < 4 && slip < 0.098125f) Highlight(2.0f, "CarInAir");
    if (!jumpView && car->Body.wheelsOnGround == 0 && !p->previewsLocked && v > kJumpSpeed)
    {
        float height, air;
        car->PredictJump(kJumpPredictSeconds, &height, &air, true);
        p->jumpViewEndTime = gWorldTime.Seconds + (air < 1.0f ? 5.0f : air * 0.5f);
        if (air > kJumpMinAirTime && height > kJumpMinHeight && MayStartJumpView(p, CAMERA_EVENT_JUMPVIEW))
        {
            p->highestJumpPoint = car->Body.position.z;
            p->StartCameraEvent(CAMERA_EVENT_JUMPVIEW, false, 1);
        }
    }
    else if (e == CAMERA_EVENT_JUMPVIEW)
    {
        if (car->Body.velocity.z < 0.0f && car->Body.position.z > p->highestJumpPoint)
            p->highestJumpPoint = car->Body.position.z;
        FollowJumpView(car, p);
    }
    if (v < 5.0f && p->finishFrame == 0) Highlight(-10.0f, "GoingSlow");
    if (v > 40.0f)
    {
        const int n = CountRacersNear(car, 40.0f);
        if (n > 0) Highlight(n * 0.5f, "CloseCars");
    }
    Highlight(v / 150.0f, "Speed");
    if (v > 30.0f && slip > 0.3925f) Highlight(1.0f, "CarSlidingSideways");
}

void Car::RaceStep(float dt)
{
    CarState &b = Body;
    if (dt > 0.0f)
    {
        b.acceleration = (b.velocity - PreviousVelocity) * (1.0f / dt);
        b.angularAcceleration = (b.angularVelocity - PreviousAngular) * (1.0f / dt);
    }
    if (RaceGetStage() == RACE_STAGE_RACING)
    {
        if (b.speed >= 0.0f && b.speed <= 1000.0f) b.distanceTravelled += dt * b.speed;
        b.distanceStraight += bDistBetween(PreviousPosition, b.position);
    }
    const bVector2 here(b.position.x, b.position.y);
    RoadPosition.Update(here);
    if (Mover != nullptr && gWorldTime.FrameCounter % 32 == 25 && Collider.HasSection())
    {
        if (!Collider.HasGround(b.position.x, b.position.y) && !Collider.HasGround(b.position.x + 1.0f, b.position.y) &&
            !Collider.HasGround(b.position.x, b.position.y + 1.0f))
            RequestReset();
    }
    CheckRoadPosition();
    UpdateHonkPattern();
    UpdateBrakeLight();
    OnGearValue(b.gear);
    if (PlayerOwner != nullptr) PlayerCarTriggers(this, PlayerOwner);
    UpdateAirStamp(this);
    // The online state while racing and not every player has finished: a
    // remote car advances its samples; every car's state is checked.
    if (OnlineState != nullptr && RaceGetStage() == RACE_STAGE_RACING && !RaceOnlineAllRacersDone())
    {
        if (IsRemote()) OnlineState->StepRemote(dt);
        OnlineState->CheckPlausibility(dt);
    }
}

// A car far from its resolved path point is lost: beyond 5000 it is reset,
// beyond 300 its position is resolved afresh once a second.
void Car::CheckRoadPosition()
{
    if (RoadPosition.Point == nullptr && RoadPosition.Distance == 0.0f) return;
    const bVector2 here(Body.position.x, Body.position.y);
    const float away = bDistBetween2D(here, RoadPosition.CurvePoint);
    if (away > 5000.0f)
        RequestReset();
    else if (away > 300.0f && Mover != nullptr && gWorldTime.FrameCounter % 60 == 0)
    {
        // From scratch: whatever distance the car moved since the last resolve.
        const float threshold = RoadPosition.Threshold;
        RoadPosition.Threshold = 0.0f;
        RoadPosition.UpdateFresh(here);
        RoadPosition.Threshold = threshold;
    }
}

void Car::UpdateBrakeLight()
{
    const float brake = Driver != nullptr ? Driver->Brake : 0.0f;
    if (brake > 0.05f) BrakeTime = gWorldTime.Ticks4000;
    const int kind = GetDriverKind();
    if (kind == DRIVER_KIND_RACER || kind == 4 || kind == DRIVER_KIND_TRAFFIC)
        BrakeLight = AgeSeconds(BrakeTime) <= 0.5f ? 1 : 0;
    else
        BrakeLight = brake > 0.05f ? 1 : 0;
}

bool Car::CanStartNitrous()
{
    const float gas = Driver != nullptr ? Driver->Gas : 0.0f;
    if (bAbs(gas) <= 0.001f || Body.speed * kMph < 5.0f) return Body.CanStartNitrous() != 0;
    return false;
}

bool IsRacerHeldAtStart(const Car *car)
{
    if (RaceIsDrag() || RaceTrackNumber() == 1099) return false;
    const int id = car->CarId;
    if (id < 100 || id > 105) return false;
    return RaceTimeSeconds() <= (100 - id) * 0.5f + 12.0f;
}

float GetTimeToStart()
{
    const int stage = RaceGetStage();
    if (stage == RACE_STAGE_COUNTDOWN) return 3.0f * RaceCountdownStep() - RaceSecondsSinceCountdown();
    if (stage == RACE_STAGE_RACING) return -RaceSecondsSinceGo();
    return 1.0f;
}
