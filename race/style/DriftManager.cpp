/*
 * Once per update, this code turns a car's sideways motion into points for slot 0 of its racer's
 * style moments. Update first handles the praise messages and the wrong-way timer, then asks the
 * helpers for a base rate, a level and several factors. The product of rate and factors is what
 * the slot is triggered with, and the level becomes its multiplier. The helpers share the
 * manager's fields, so their order matters: the rate and the level both read the wrong-way timer
 * set just before them. A hard enough crash cancels the drift instead of feeding it.
 */
#include "race/style/DriftManager.h"

#include "cars/ride/RideInfo.h"
#include "physics/collision/CarCollisionBody.h"
#include "race/world/Car.h"
#include "race/style/MiscStyleManager.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "race/style/StyleDisplayLinks.h"
#include "race/style/StylePointAccumulator.h"
#include "race/world/World.h"

#include <cmath>

// Indexed by level; entries 0 and 1 are never a reason to drop, since level 1 is the floor.
static const float kLevelSpeed[DRIFT_MAX_LEVEL + 1] = {0.0f, 0.0f, 8.333334f, 11.111112f, 13.888889f, 16.666668f};
static const float kHysteresis = 1.3888889f;
static const int kLevelTargets[4][4] = {
    {350, 1400, 4200, 11200}, {300, 1200, 3600, 9600}, {250, 1000, 3000, 8000}, {200, 800, 2400, 6400}};
static const float kStartSpeed[4] = {13.888889f, 12.5f, 11.111111f, 8.333333f};
static const float kRunningSpeed[4] = {11.111111f, 9.722222f, 8.333333f, 6.944445f};
static const float kSkillFactors[3] = {1.0f, 1.25f, 1.5f};
static const float kMinSlip = 0.0872665f;
static const float kLevelDropSeconds = 1.5f;
static const int kDriftSlot = 0;
static const int kFollowUpSlot = 1;
static const int kFirstPraiseSlot = 8;
static const int kPraiseCount = 7;

int GetDriftLevelTarget(int carClass, int level)
{
    if (carClass < 0 || carClass > 3 || level < 1 || level > 4) return 0;
    return kLevelTargets[carClass][level - 1];
}

// 4000 ticks make one second, so 6000 ticks give 1.5.
static float Seconds(int32_t ticks) { return (float)ticks * 0.00025f; }

DriftManager::DriftManager()
    : Moments(nullptr), Racer(nullptr), TheCar(nullptr), Class(0), Partner(nullptr), CrashFlag(0), Dropping(0),
      Slowing(0), WheelFactorValue(1.0f), Level(1), Target(0), LevelTimer(0), WrongWayTimer(0),
      WrongWayCountdown(-1.0f), FurthestProgress(0.0f), Rate(0.0f), DifficultyFactor(0.0f), ProximityFactor(1.0f),
      PraiseIndex(0), PeakSlip(0.0f)
{
}

DriftManager::DriftManager(RacingCar *racer) : DriftManager()
{
    if (racer != nullptr) Init(racer);
}

// Needs a racer that is not null. The level, the timers and the furthest progress are left as they
// were, so a second call does not start them afresh.
void DriftManager::Init(RacingCar *racer)
{
    Racer = racer;
    Moments = racer->StyleAccumulator;
    TheCar = racer->TheCar;
    Class = 0;
    if (TheCar != nullptr && TheCar->Ride != nullptr)
    {
        const int c = TheCar->Ride->GetPerformance().GetClass();
        // A class outside 0 to 3 becomes 3, because Class indexes the four-entry speed and target
        // tables unchecked.
        Class = c >= 0 && c <= 3 ? c : 3;
    }
    Partner = nullptr;
    Target = GetDriftLevelTarget(Class, 1);
    DifficultyFactor = 1.0f;
    if (TheCar != nullptr && TheCar->GetDriverKind() == DRIVER_KIND_RACER)
    {
        const int skill = TheRaceParameters.AiSkill;
        DifficultyFactor = skill >= 0 && skill <= 2 ? kSkillFactors[skill] : 1.0f;
    }
}

void DriftManager::OnCarReset()
{
    Level = 1;
    StyleMoment *drift = Moments != nullptr ? Moments->GetMoment(kDriftSlot) : nullptr;
    if (drift == nullptr) return;
    if (drift->IsRunningOrPending()) drift->Cancel(true);
    drift->Multiplier = 1.0f;
}

float DriftManager::DriftRate()
{
    Car *car = TheCar;
    const bool againstWall = car->CarBody != nullptr && car->CarBody->WallContacts > 0;
    const float progress = Racer->Progress;
    // Ground already covered earns nothing until the car is past its furthest progress again. Wall
    // contact earns nothing either, but still moves that mark forward.
    if (againstWall || progress < FurthestProgress)
    {
        if (progress > FurthestProgress) FurthestProgress = progress;
        return 0.0f;
    }
    const float slipAngle = car->Body.GetSlipAngle();
    const float slip = std::fabs(slipAngle);
    const float speed = car->Body.speed;
    const float yaw = car->Body.angularVelocity.z;
    // The car is turning against its slip; this demands the higher starting speed even of a
    // running drift.
    const bool counter = (yaw > 0.1f && slipAngle < 0.0f) || (yaw < -0.1f && slipAngle > 0.0f);
    const StyleMoment *drift = Moments->GetMoment(kDriftSlot);
    const bool running = drift != nullptr && drift->State == STYLE_STATE_RUNNING;
    const float minimum = (!running || counter) ? kStartSpeed[Class] : kRunningSpeed[Class];
    float rate = 0.0f;
    if (WrongWayTimer == 0 && slip > kMinSlip && speed > minimum)
    {
        const float s = speed / 8.333334f;
        rate = slip * (s * s);
    }
    if (progress > FurthestProgress) FurthestProgress = progress;
    return rate;
}

// Returns the new level without storing it, as Update may still force it to 1 after a crash. The
// target and the timer are changed here.
int DriftManager::UpdateLevel()
{
    int level = Level;
    const float speed = TheCar->Body.speed;
    const int32_t now = StyleNow();
    Dropping = 0;
    Slowing = 0;
    if (level > 1 && (WrongWayTimer != 0 || speed < kLevelSpeed[level] + kHysteresis))
    {
        Dropping = 1;
        // The first slow or wrong-way frame costs a level at once, and each further one takes more
        // than 1.5 seconds: level 4 falls to 3 immediately, then to 2 after the wait.
        if (LevelTimer == 0)
        {
            level--;
            LevelTimer = now;
        }
        else if (Seconds(now - LevelTimer) > kLevelDropSeconds)
        {
            level--;
            LevelTimer = now;
        }
    }
    else if (LevelTimer != 0)
    {
        // The car has recovered, but the timer runs out first. Until then no level can be gained,
        // and a new dip waits for the same timer instead of dropping at once.
        Dropping = 1;
        if (Seconds(now - LevelTimer) > kLevelDropSeconds) LevelTimer = 0;
    }
    else if (level < 4 && speed < kLevelSpeed[level + 1] - kHysteresis)
    {
        Slowing = 1;
    }
    else
    {
        const StyleMoment *drift = Moments->GetMoment(kDriftSlot);
        // At most one level is gained per call. In class 0, level 2 needs more than 350 points and
        // level 3 more than 1400.
        if (drift != nullptr && drift->State == STYLE_STATE_RUNNING && level < DRIFT_MAX_LEVEL &&
            drift->Points > (float)Target)
            level++;
    }
    Target = level <= 4 ? GetDriftLevelTarget(Class, level) : 0;
    return level;
}

// With two or more wheels off surface 1, the factor is their count scaled by speed, in full from a
// quarter of top speed. Four such wheels at an eighth of top speed give 4 * 0.5 = 2; a slow car
// can fall below 1.
float DriftManager::WheelFactor()
{
    const CarState &b = TheCar->Body;
    int off = 0;
    for (int i = 0; i < CAR_WHEELS; i++)
        if (b.wheelSurface[i] != 1) off++;
    if (off < 2) return 1.0f;
    const float top = TheCar->Ride != nullptr ? TheCar->Ride->GetPerformance().GetTopSpeed() : 0.0f;
    float f = top > 0.0f ? b.speed / (0.25f * top) : 1.0f;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    return (float)off * f;
}

float DriftManager::CrashImpact()
{
    const MiscStyleManager *misc = Racer->MiscStyle;
    // The large default makes a racer without a style manager return below, before the pointer is
    // used.
    const float t = misc != nullptr ? misc->TimeSinceCollision() : 99999.9f;
    if (t >= 0.5f)
    {
        CrashFlag = 0;
        return 0.0f;
    }
    if (CrashFlag != 0) return 0.0f;
    // The flag holds until half a second has passed since the collision, so this impact is
    // reported once and later calls return 0.
    if (misc->LastCollisionKind == 3 || misc->HitTraffic != 0) CrashFlag = 1;
    return misc->LastCollisionSpeed;
}

// Works as a gate: with a partner set, the drift scores only while that partner is local, within
// 30 units and has a rate above 0 from its own manager.
float DriftManager::TandemFactor()
{
    if (Partner == nullptr) return 1.0f;
    const bool remote = Partner->IsRemote();
    const DriftManager *other = Partner->Racing != nullptr ? Partner->Racing->Drift : nullptr;
    const bVector3 d = *Partner->GetPosition() - *TheCar->GetPosition();
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!remote && other != nullptr && other->Rate > 0.0f && distance < 30.0f) return 1.0f;
    return 0.0f;
}

// Each car in play without a racing record adds up to 1, by closeness and speed. At 23.61 the
// speed part is 0.5, and a car 10.5 away adds 0.5 * 0.5 = 0.25.
float DriftManager::ProximityMultiplier()
{
    const StyleMoment *drift = Moments->GetMoment(kDriftSlot);
    if (drift == nullptr || drift->State != STYLE_STATE_RUNNING || TheWorld == nullptr) return 1.0f;
    float s = TheCar->Body.speed;
    s = s < 2.7777778f ? 2.7777778f : (s > 44.444444f ? 44.444444f : s);
    const float speedPart = (s - 2.7777778f) / (44.444444f - 2.7777778f);
    float m = 1.0f;
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        Car *other = TheWorld->Cars[i];
        if (other == nullptr || other == TheCar || other->Racing != nullptr || !other->IsInPlay()) continue;
        const bVector3 d = *other->GetPosition() - *TheCar->GetPosition();
        float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        distance = distance < 1.0f ? 1.0f : (distance > 20.0f ? 20.0f : distance);
        m += (1.0f - (distance - 1.0f) / 19.0f) * speedPart;
    }
    return m;
}

void DriftManager::Update(float)
{
    if (Racer == nullptr || TheCar == nullptr || Moments == nullptr) return;
    StyleMoment *drift = Moments->GetMoment(kDriftSlot);
    const float slipAngle = TheCar->Body.GetSlipAngle();
    Player *player = TheCar->PlayerOwner;
    // Praise messages as the drift passes its thresholds.
    if (drift == nullptr || drift->State != STYLE_STATE_RUNNING)
    {
        PraiseIndex = 0;
        PeakSlip = 0.0f;
        Moments->ResetMultiplier(kFollowUpSlot);
    }
    else
    {
        // Several thresholds may be passed in one frame. The index advances even when no message
        // can be shown, so each praise comes once per drift.
        while (PraiseIndex < kPraiseCount)
        {
            const StyleMoment *praise = Moments->GetMoment(kFirstPraiseSlot + PraiseIndex);
            if (praise == nullptr || !(drift->Points > praise->Data->MinHoldTime)) break;
            PraiseIndex++;
            if (player != nullptr && gStyleDisplayLinks.ShowMessage != nullptr)
                gStyleDisplayLinks.ShowMessage(player, praise->Data->MessageId);
        }
        // The peak keeps the sign it first took: after 0.4, a slip of -0.6 is ignored until the
        // drift ends.
        if ((slipAngle >= 0.0f && slipAngle > PeakSlip && PeakSlip >= 0.0f) ||
            (slipAngle < 0.0f && slipAngle < PeakSlip && PeakSlip <= 0.0f))
            PeakSlip = slipAngle;
    }
    // The wrong-way timer.
    const bool wrongWay = (player != nullptr && gStyleDisplayLinks.IsWrongWay != nullptr &&
                           gStyleDisplayLinks.IsWrongWay(player)) ||
                          TheCar->Body.forwardSpeed < 0.0f;
    const int32_t now = StyleNow();
    if (!wrongWay)
    {
        WrongWayTimer = 0;
        WrongWayCountdown = -1.0f;
    }
    else
    {
        if (WrongWayTimer == 0) WrongWayTimer = now;
        // The countdown shows only after the first second: 1.5 seconds in, it reads 2.5. Past 4
        // seconds the cycle starts over.
        float elapsed = Seconds(now - WrongWayTimer);
        if (elapsed > 4.0f)
        {
            WrongWayTimer = now;
            elapsed = 0.0f;
        }
        WrongWayCountdown = elapsed > 1.0f ? 4.0f - elapsed : -1.0f;
    }
    Rate = DriftRate();
    int level = UpdateLevel();
    WheelFactorValue = WheelFactor();
    const float crash = CrashImpact();
    const float tandem = TandemFactor();
    ProximityFactor = ProximityMultiplier();
    // One factor at zero makes the whole value zero, and the moment is then not triggered this
    // frame.
    const float value = DifficultyFactor * WheelFactorValue * ProximityFactor * tandem * Rate;
    if (crash > 0.2f && CrashFlag != 0)
    {
        if (drift != nullptr && drift->IsRunningOrPending()) drift->Cancel(true);
        if (crash > 5.0f && Racer->MiscStyle != nullptr) Racer->MiscStyle->DisarmChains();
        level = 1;
    }
    else if (value > 0.0f && drift != nullptr)
    {
        drift->Multiplier = (float)level;
        Moments->TriggerSlot(kDriftSlot, value, 0);
    }
    Level = level;
}
