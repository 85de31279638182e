/*
 * Carries torque between the engine and four wheels, picks gears and runs the clutch. RequestGear
 * only names a target gear; Update notices it, opens the clutch, swaps the gear while it is open
 * and closes it again, while GetDerivative supplies the rate at which the engagement moves in each
 * phase. In the force computation ApplyClutchTorque comes first, SolveEngaged then refines the
 * engaged coupling pass by pass, and LockToWheels finishes. These steps meet in the wheels' drive
 * torque and the engine's load, and they read the wheel-side speed that Update stored, so Update
 * has to run before them.
 */
#include "physics/vehicle/DriveTrain.h"

#include "base/Graph.h"
#include "base/LookupTable.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/CarState.h"
#include "physics/vehicle/Engine.h"
#include "physics/PhysicsLinks.h"
#include "physics/RigidBody.h"
#include "physics/vehicle/Wheel.h"
#include "performance/CarPhysicsData.h"
#include "performance/TuningRecord.h"

// The engagement change per second per unit of clutch rate, by phase.
static const float kPhaseFactor[4] = {-3.0f, 0.0f, 1.5f, 0.0f};
// The window around the upshift point that grades a shift, by performance
// class and gear index.
static const float kShiftWindow[4][DRIVETRAIN_SHIFT_GEARS] = {
    {0, 560, 360, 175, 160, 140, 140, 0, 0},
    {0, 600, 400, 230, 220, 160, 160, 0, 0},
    {0, 850, 550, 300, 250, 200, 180, 0, 0},
    {0, 1100, 750, 400, 325, 290, 230, 0, 0},
};
// First gear holds the engine up against engine braking, by performance class.
static const float kFirstGearHold[4] = {0.0f, -0.2f, -0.4f, -0.7f};
// Read by net torque on the crank, which is negative here. The hold factors are negative too, so
// the product is a positive load: at -3.5 in class 2 it is 0.925 * -0.4 * -3.5 = 1.295.
static const GraphPoint kFirstGearHoldPoints[5] = {
    {-10.0f, 1.0f}, {-7.5f, 0.96f}, {-3.5f, 0.925f}, {-0.3f, 0.875f}, {-0.05f, 0.0f}};
static const Graph kFirstGearHoldGraph(kFirstGearHoldPoints, 5);
// The slide assist: torque by slip angle (its last point 1.0 for computer
// drivers, 0 for others) and the rear grip by slip and yaw.
static const GraphPoint kSlideTorqueComputer[7] = {{0.0f, 0.0f},      {0.2618f, 0.1f},   {0.5236f, 0.45f},
                                                   {0.7854f, 0.85f},  {1.0472f, 0.95f},  {1.5533f, 1.15f},
                                                   {1.5708f, 1.0f}};
// Angles are in radians: 0.2618 is 15 degrees and 1.5708 is 90. Past 1.5533, about 89 degrees, the
// torque falls off steeply to nothing.
static const GraphPoint kSlideTorqueHuman[7] = {{0.0f, 0.0f},     {0.2618f, 0.1f},  {0.5236f, 0.45f},
                                                {0.7854f, 0.85f}, {1.0472f, 0.95f}, {1.5533f, 1.15f},
                                                {1.5708f, 0.0f}};
// The order matters: ApplySlideAssist picks index 1 for a computer driver and 0 otherwise.
static const Graph kSlideTorque[2] = {Graph(kSlideTorqueHuman, 7), Graph(kSlideTorqueComputer, 7)};
static const float kSlideGripValues[10] = {1.1f, 0.93f, 0.86f, 0.82f, 0.8f, 0.792f, 0.78f, 0.77f, 0.765f, 0.76f};
static const LookupTable kSlideGrip = {10, 0.0f, 1.0f, 9.0f, kSlideGripValues};
// Fields of the drive-type record.
enum
{
    // The first of three gains, one for each AI skill 0 to 2, so entries 10 to 12 are taken and
    // the next field starts at 13.
    DRIVE_TYPE_SLIDE_GAIN = 10,
    DRIVE_TYPE_SLIDE_BLEND = 13,
    DRIVE_TYPE_REAR_GRIP = 14,
};
// The automatic box shifts up only while every wheel slips less than this.
static const float kUpshiftSlipLimit = 4.0f;
// The clutch closes only when the engine and the wheels turn within this.
static const float kEngageSpeedMatch = 50.0f;
// The slip the clutch can carry, rad/s.
static const float kClutchSlipLimit = 300.0f;
// Seconds of a grind's throttle cut and of a shift bonus.
static const float kGrindSeconds = 0.45f;
static const float kBonusSeconds = 0.5f;
// Seconds without a new wish after which the override hands the gearbox back to the automatic.
static const float kOverrideSeconds = 10.0f;
// The smallest gear ratio the drivetrain divides by.
static const float kMinRatio = 0.00001f;

// Being noexcept, a null result makes the new expression skip the constructor and yield null, so
// an empty pool shows up as a null pointer that the creator has to check.
void *DriveTrain::operator new(size_t size) noexcept
{
    return MallocBehaviourSlot(POOL_DRIVETRAIN, size);
}

void DriveTrain::operator delete(void *slot)
{
    FreeBehaviourSlot(POOL_DRIVETRAIN, slot);
}

// 4000 ticks make one second. Grind and bonus times are stamped with this clock, and a stamp of 0
// means none is running.
static float WorldSeconds()
{
    return (float)gWorldTime.Ticks4000 * 0.00025f;
}

DriveTrain::DriveTrain(const DrivetrainTuning *gears, const float *type, Engine *e, Wheel **w, CarState *state)
    : Behaviour("Drvtrn"), clutch(0.0f), gearTuning(gears), driveType(type), engine(e), carState(state),
      targetGear(GEAR_NEUTRAL), currentGear(GEAR_NEUTRAL), requestStartGear(GEAR_NEUTRAL),
      clutchPhase(CLUTCH_PHASE_ENGAGING), shiftInProgress(0), wheelSideSpeed(0.0f), requestTimer(0.0f),
      wantedGear(GEAR_NEUTRAL), lastSlipRpm(0.0f), grindTime(0.0f), clutchMode(0), bonusStartTime(0.0f),
      shiftQuality(0.0f), shiftStartRpm(0.0f), transmittedTorque(0.0f), handbrakeDeclutch(0), upshiftOffset(0.0f),
      downshiftOffset(0.0f), secondGearOffset(0.0f), upshiftOffsetMin(-100.0f), upshiftOffsetMax(0.0f),
      downshiftOffsetMin(-100.0f), downshiftOffsetMax(0.0f), secondGearOffsetMin(-100.0f),
      secondGearOffsetMax(0.0f), shiftWindowScale(1.0f), clutchRateScale(1.0f),
      rearShare(gears != nullptr ? gears->RearDriveShare : 0.0f), performanceClass(3), dragRace(0)
{
    // Only the pointers are copied; the drivetrain does not own the wheels.
    for (int i = 0; i < 4; i++)
        wheels[i] = w != nullptr ? w[i] : nullptr;
    for (int i = 0; i < DRIVETRAIN_SHIFT_GEARS; i++)
        upshiftRpm[i] = downshiftRpm[i] = 0.0f;

    // The shift points: the launch point, redline - 100 in every forward gear
    // but the top one, which never shifts up, and the rpm each gear lands on
    // after the upshift into it.
    const EngineTuning *t = e != nullptr ? e->tuning : nullptr;
    // Without both tunings every shift point stays 0.
    if (gears != nullptr && t != nullptr)
    {
        // With 5 forward gears top is 6: the loop fills upshift points 2 to 5 and downshift points
        // 3 to 6. First gear gets no downshift point because nothing below it is chosen
        // automatically.
        const int top = GetTopGear();
        // Entry 1 belongs to neutral and is the rpm a launch is graded against. Idle 1000, redline
        // 7000 and a fraction of 0.5 give 4000.
        upshiftRpm[1] = t->IdleRpm + (t->RedlineRpm - t->IdleRpm) * gears->UpshiftFraction;
        for (int i = 2; i < top; i++)
        {
            upshiftRpm[i] = t->RedlineRpm - 100.0f;
            const float r = GetRatio(i);
            // Road speed is the same before and after a shift, so rpm scales with the ratios: 6900
            // rpm going from ratio 2.0 to 1.5 lands on 5175.
            downshiftRpm[i + 1] = bAbs(r) > kMinRatio ? upshiftRpm[i] * GetRatio(i + 1) / r : 0.0f;
        }
        // GetUpshiftRpm caps this at the redline or the maximum, so what really keeps the box from
        // shifting past the top is the gear < top test in RequestGear.
        upshiftRpm[top] = t->MaxRpm + 500.0f;
    }
    // This scales the launch point in entry 1 alone; the upshift out of first gear is entry 2.
    if (type != nullptr) upshiftRpm[1] *= type[DRIVE_TYPE_FIRST_GEAR_SCALE];
    DrawOffsets();
}

// Forward gears start at index 2, hence the + 1: six gears give 7. Without tuning the top is first
// gear.
int DriveTrain::GetTopGear() const
{
    const int count = gearTuning != nullptr ? gearTuning->GearCount : 1;
    return bClamp(count, 1, TUNING_MAX_FORWARD_GEARS) + 1;
}

// Callers that divide by a ratio compare it with kMinRatio first, since 0 comes back for an index
// outside the table.
float DriveTrain::GetRatio(int gear) const
{
    if (gearTuning == nullptr || gear < 0 || gear >= TUNING_NUM_GEAR_RATIOS) return 0.0f;
    return gearTuning->Ratios[gear];
}

// A shift-table entry of a gear index, 0 outside the table.
static float Entry(const float *table, int gear)
{
    return gear >= 0 && gear < DRIVETRAIN_SHIFT_GEARS ? table[gear] : 0.0f;
}

void DriveTrain::DrawOffsets()
{
    // When a replay snapshot is read the offsets stay 0 and nothing is drawn, so the generator's
    // sequence is not advanced from here; DoSnapshot carries the offsets themselves.
    upshiftOffset = downshiftOffset = secondGearOffset = 0.0f;
    if (gPhysicsLinks.IsReplaySnapshotRead()) return;
    // The default range asks for a number up to 100 and adds -100, so a draw of 30 gives -70. The
    // order of the three draws decides which offset gets which number, so changing it changes
    // every later result from the same generator state.
    upshiftOffset = gPhysicsLinks.RandomFloat(upshiftOffsetMax - upshiftOffsetMin) + upshiftOffsetMin;
    downshiftOffset = gPhysicsLinks.RandomFloat(downshiftOffsetMax - downshiftOffsetMin) + downshiftOffsetMin;
    secondGearOffset = gPhysicsLinks.RandomFloat(secondGearOffsetMax - secondGearOffsetMin) + secondGearOffsetMin;
}

void DriveTrain::SetState(const float *in)
{
    clutch = in[0];
    // With the last slip at 0 the turnaround test in ApplyClutchTorque cannot fire on the next
    // step.
    lastSlipRpm = 0.0f;
}

void DriveTrain::GetDerivative(float *out)
{
    // The pedal writes the clutch itself, so nothing may be integrated on top of it. The phase
    // check also guards the table index below.
    if (clutchMode == CLUTCH_MODE_PEDAL || gearTuning == nullptr || clutchPhase < 0 || clutchPhase > 3)
    {
        out[0] = 0.0f;
        return;
    }
    // A clutch rate of 2 at scale 1 opens at 6 per second and closes at 3, so a full closing takes
    // a third of a second.
    float rate = gearTuning->ClutchRate * clutchRateScale;
    // A graded shift of 0.85 runs the clutch 1.85 times as fast. A late one slows it to 0.35, but
    // only into second gear or higher, so a bad launch keeps the normal rate.
    if (shiftQuality > 0.0f)
        rate *= 1.0f + shiftQuality;
    else if (shiftQuality < 0.0f && targetGear >= 3)
        rate *= 0.35f;
    out[0] = rate * kPhaseFactor[clutchPhase];
}

float DriveTrain::GetWheelSideSpeed() const
{
    if (gearTuning == nullptr || wheels[0] == nullptr) return 0.0f;
    float speed = 0.0f;
    int axles = 0;
    // An axle with practically no share of the drive is left out, so its freely rolling wheels do
    // not disturb the reading.
    if (rearShare >= 0.001f)
    {
        speed += (wheels[2]->spinSpeed + wheels[3]->spinSpeed) * 0.5f * gearTuning->FinalDrive[1];
        axles++;
    }
    if (rearShare <= 0.999f)
    {
        speed += (wheels[0]->spinSpeed + wheels[1]->spinSpeed) * 0.5f * gearTuning->FinalDrive[0];
        axles++;
    }
    // With both axles driven the crank sees their mean: 200 and 208 after the final drives give
    // 204, and a gear ratio of 2 makes it 408 rad/s.
    if (axles == 2) speed *= 0.5f;
    return speed * GetRatio(currentGear);
}

// The clutch cannot close on a stalling engine: with little throttle and the
// wheels turning no faster than idle, it opens instead.
bool DriveTrain::StallRisk() const
{
    const float idle = engine->tuning != nullptr ? engine->tuning->IdleRpm * ENGINE_RADIAN_PER_RPM : 0.0f;
    // Throttle of 0.3 or more is never a stall risk, which is what lets a standing car close its
    // clutch and pull away.
    return engine->throttle < 0.3f && wheelSideSpeed <= idle + 0.0001f;
}

void DriveTrain::Update()
{
    // This comes first because the stall test and the speed match below both read it.
    wheelSideSpeed = GetWheelSideSpeed();
    if (engine == nullptr) return;
    const float now = WorldSeconds();
    if (clutchMode == CLUTCH_MODE_PEDAL)
    {
        engine->throttleScale = 1.0f;
        // The rpm is remembered while the clutch is closed, because RequestGear grades a pedal
        // shift after the clutch has opened.
        if (clutchPhase == CLUTCH_PHASE_ENGAGED)
        {
            shiftStartRpm = engine->GetRpm();
            if (shiftQuality > 0.0f && bonusStartTime == 0.0f) bonusStartTime = now;
        }
        else if (clutchPhase == CLUTCH_PHASE_DISENGAGED && shiftInProgress)
        {
            // Under the pedal, the chosen gear goes in only once the clutch is fully open.
            shiftInProgress = 0;
            currentGear = targetGear;
        }
    }
    else
    {
        const bool held = handbrakeDeclutch != 0;
        const bool stall = StallRisk();
        const bool neutral = currentGear == GEAR_NEUTRAL;
        switch (clutchPhase)
        {
        case CLUTCH_PHASE_DISENGAGING:
            // The throttle is cut while the clutch opens so the unloaded engine does not race;
            // with the handbrake holding the clutch open the driver keeps full throttle.
            engine->throttleScale = held ? 1.0f : 0.0f;
            // Integration can carry the engagement past 0, so it is brought back before the phase
            // ends. The closing phase does the same at 1.
            if (clutch <= 0.0f)
            {
                clutch = 0.0f;
                clutchPhase = CLUTCH_PHASE_DISENGAGED;
            }
            if (held) clutchPhase = CLUTCH_PHASE_DISENGAGED;
            break;
        case CLUTCH_PHASE_DISENGAGED:
            engine->throttleScale = held ? 1.0f : 0.0f;
            currentGear = targetGear;
            // A pending shift closes the clutch even at a stall risk. Otherwise the clutch rests
            // open until the throttle or the wheels pick up.
            if ((shiftInProgress || !stall) && !held)
            {
                clutchPhase = CLUTCH_PHASE_ENGAGING;
                DrawOffsets();
            }
            break;
        case CLUTCH_PHASE_ENGAGING:
            engine->throttleScale = held ? 1.0f : 0.7f;
            if (clutch >= 1.0f)
            {
                clutch = 1.0f;
                // A fully closed clutch still counts as slipping until both sides turn within 50
                // rad/s. Neutral has nothing to match.
                if (bAbs(engine->angularSpeed - wheelSideSpeed) <= kEngageSpeedMatch || neutral)
                    clutchPhase = CLUTCH_PHASE_ENGAGED;
            }
            // Opening on a stalling engine ends the shift: the gear is in, and
            // the clutch then rests open instead of closing on it again.
            if (stall && !neutral)
            {
                clutchPhase = CLUTCH_PHASE_DISENGAGING;
                shiftInProgress = 0;
            }
            if (held) clutchPhase = CLUTCH_PHASE_DISENGAGED;
            break;
        default:
            // An unknown phase also lands here and becomes engaged.
            clutchPhase = CLUTCH_PHASE_ENGAGED;
            if (shiftQuality > 0.0f && bonusStartTime == 0.0f) bonusStartTime = now;
            engine->throttleScale = 1.0f;
            if (stall && !neutral) clutchPhase = CLUTCH_PHASE_DISENGAGING;
            if (currentGear != targetGear)
            {
                // This flag lets the open phase close again in the new gear even when the car is
                // nearly standing.
                shiftInProgress = 1;
                shiftStartRpm = engine->GetRpm();
                clutchPhase = CLUTCH_PHASE_DISENGAGING;
            }
            else
                shiftInProgress = 0;
            if (held) clutchPhase = CLUTCH_PHASE_DISENGAGED;
            break;
        }
    }

    // This runs after the state machine so that its throttle cut or boost overrides the scale
    // chosen there.
    if (grindTime != 0.0f)
    {
        engine->throttleScale = 0.0f;
        if (now - grindTime >= kGrindSeconds) grindTime = 0.0f;
    }
    else if (clutchPhase == CLUTCH_PHASE_ENGAGED && bonusStartTime != 0.0f)
    {
        const float elapsed = now - bonusStartTime;
        // The boost fades in a straight line: quality 0.85 starts at 2.7 times the throttle, gives
        // 1.85 after a quarter second and ends at 1.
        if (elapsed < kBonusSeconds) engine->throttleScale = 1.0f + 2.0f * shiftQuality * (kBonusSeconds - elapsed) / kBonusSeconds;
        if (elapsed >= kBonusSeconds) bonusStartTime = shiftQuality = 0.0f;
    }
}

float DriveTrain::GetUpshiftRpm(int gear, bool forced) const
{
    // Index 3 is second gear, which has its own offset. The forced form takes the lowest end of
    // the range, a fixed bound that does not vary with the draw.
    const float offset = forced ? upshiftOffsetMin : (gear == 3 ? secondGearOffset : upshiftOffset);
    const float rpm = Entry(upshiftRpm, gear) + offset;
    const EngineTuning *t = engine != nullptr ? engine->tuning : nullptr;
    if (t == nullptr) return rpm;
    return bMin(rpm, dragRace ? t->MaxRpm : t->RedlineRpm);
}

float DriveTrain::GetDownshiftRpm(int gear, bool forced) const
{
    return Entry(downshiftRpm, gear) + (forced ? downshiftOffsetMin : downshiftOffset);
}

float DriveTrain::GetShiftWindow(int gear) const
{
    const int c = bClamp((int)performanceClass, 0, 3);
    return Entry(kShiftWindow[c], gear) * shiftWindowScale;
}

// In class 3 and first gear the window is 750 rpm at scale 1. Less than 37.5 rpm past the point
// gives 1, and later gives -1. Shifting 200 early gives 0.72, quantised to 0.85; 400 early gives
// 0.44, quantised to 0.5; 712.5 or more early gives 0. A shift exactly on the point counts as
// early, so its quantised grade is 0.85.
float DriveTrain::GetShiftQuality(float rpm, int gear, bool quantize) const
{
    const float w = GetShiftWindow(gear);
    if (w <= 0.0f) return 0.0f;
    const float d = Entry(upshiftRpm, gear) - rpm;
    if (d < 0.0f) return bAbs(d) < 0.05f * w ? 1.0f : -1.0f;
    float q = 1.0f - d / (0.95f * w);
    if (q < 0.0f) q = 0.0f;
    if (quantize && q > 0.0f) q = q < 0.5f ? 0.5f : 0.85f;
    return q;
}

void DriveTrain::TakeShiftQuality(float rpm)
{
    // Callers set targetGear first, since this compares it with the current gear to leave
    // downshifts ungraded.
    if (dragRace && targetGear >= currentGear) shiftQuality = GetShiftQuality(rpm, currentGear, true);
}

// Nothing shifts here: the method only sets targetGear, and Update carries the shift out. The
// returned request replaces the driver's own, which is how a refused gear or an ended override is
// reported back.
int DriveTrain::RequestGear(int request, float rpm)
{
    if (engine == nullptr || engine->tuning == nullptr) return request;
    if (rpm <= -1.0f) rpm = engine->GetRpm();
    const int top = GetTopGear();
    const int gear = currentGear;

    if (request == GEAR_REQUEST_AUTOMATIC)
    {
        wantedGear = GEAR_NEUTRAL;
        if (gear <= GEAR_NEUTRAL)
        {
            targetGear = GEAR_FIRST;
            return request;
        }
        // Waiting for a closed clutch keeps the automatic to one shift at a time.
        if (clutchPhase != CLUTCH_PHASE_ENGAGED) return request;
        // An airborne or spinning wheel makes the rpm a poor sign of road speed. The negated
        // comparison also rejects a slip that is not a number.
        bool wheelsGrip = true;
        for (int i = 0; i < 4; i++)
            if (!wheels[i]->onGround || !(bAbs(wheels[i]->longitudinalSlip) < kUpshiftSlipLimit)) wheelsGrip = false;
        if (rpm >= GetUpshiftRpm(gear, false) && gear < top && wheelsGrip)
        {
            targetGear = gear + 1;
            TakeShiftQuality(rpm);
        }
        else if (gear > GEAR_FIRST)
        {
            // Two tests stop the box from hunting. With ratios 2.0 and 1.5, an upshift point of
            // 6900 and the lowest offset -100, the second allows a downshift only up to 6800 *
            // 0.75 - 200 = 4900 rpm, which becomes about 6533 in the lower gear, still short of
            // its upshift point.
            const float below = GetRatio(gear - 1);
            if (bAbs(below) > kMinRatio && rpm <= downshiftOffset + Entry(downshiftRpm, gear) &&
                rpm <= GetUpshiftRpm(gear - 1, true) * GetRatio(gear) / below - 200.0f)
                targetGear = gear - 1;
        }
        return request;
    }

    if (request == GEAR_REQUEST_OVERRIDE)
    {
        // Each call adds one time step, even during a shift, so calling more than once a frame
        // would shorten the override.
        requestTimer += gWorldTime.TimeStep;
        if (clutchPhase != CLUTCH_PHASE_ENGAGED) return request;
        const float maximum = engine->tuning->MaxRpm, idle = engine->tuning->IdleRpm;
        float low;
        // The highest rpm at which a downshift is granted. Ratios 2.0 and 1.5 with a maximum of
        // 8000 give 7200, which puts the lower gear at 1.2 times the maximum. From first gear,
        // neutral is granted only near idle with little throttle.
        if (gear > GEAR_FIRST)
        {
            const float below = GetRatio(gear - 1);
            low = bAbs(below) > kMinRatio ? GetRatio(gear) / below * 1.2f * maximum : 0.0f;
        }
        else
            low = engine->throttle < 0.2f ? idle + 100.0f : 0.0f;
        // A wish several gears away is met one gear at a time, each step waiting for the clutch to
        // close and restarting the timer.
        if (wantedGear != GEAR_NEUTRAL && wantedGear != targetGear)
        {
            requestStartGear = gear;
            requestTimer = 0.0f;
            if (wantedGear < targetGear)
            {
                // A downshift that would overspeed the engine is refused, and the wish is dropped
                // rather than kept waiting.
                if (rpm <= low && gear > GEAR_REVERSE)
                    targetGear = gear - 1;
                else
                    wantedGear = targetGear = gear;
            }
            else if (gear < top)
                targetGear = gear + 1;
            return request;
        }
        // The override ends after its time, or when the car has been shifted up from the starting
        // gear and is within 300 rpm of the maximum.
        if (requestTimer > kOverrideSeconds || (gear > requestStartGear && rpm > maximum - 300.0f))
            return GEAR_REQUEST_AUTOMATIC;
        if (rpm < idle + 100.0f && gear > GEAR_FIRST)
        {
            targetGear = gear - 1;
            return GEAR_REQUEST_AUTOMATIC;
        }
        return request;
    }

    // A manual gear outside the gearbox is refused.
    if (request < GEAR_REVERSE || request > top) return gear;
    // Leaving reverse is not an upshift, so it is not graded.
    const bool up = request > gear && gear >= GEAR_NEUTRAL;
    if (clutchMode == CLUTCH_MODE_PEDAL)
    {
        if (request == gear) return request;
        if (clutchPhase != CLUTCH_PHASE_DISENGAGED)
        {
            // Choosing a gear with the clutch closed grinds it and is refused.
            shiftInProgress = 0;
            grindTime = WorldSeconds();
            return gear;
        }
        // One gear choice is taken per opening; later ones are ignored until Update has put the
        // gear in.
        if (!shiftInProgress)
        {
            targetGear = request;
            shiftInProgress = 1;
            if (up) TakeShiftQuality(shiftStartRpm);
        }
        return request;
    }
    // Repeating the request every frame must not grade the same shift again at a later rpm.
    if (request != gear && request != targetGear)
    {
        targetGear = request;
        if (up) TakeShiftQuality(rpm);
    }
    return request;
}

// Here x is the engagement, 1 fully closed, with a dead zone of 0.05 at each end.
void DriveTrain::SetClutchPedal(float x)
{
    clutchMode = CLUTCH_MODE_PEDAL;
    if (x > 0.95f)
    {
        clutchPhase = CLUTCH_PHASE_ENGAGED;
        clutch = 1.0f;
        return;
    }
    if (x < 0.05f)
    {
        clutchPhase = CLUTCH_PHASE_DISENGAGED;
        clutch = 0.0f;
        return;
    }
    // The phase is chosen before the old engagement is overwritten. A pedal held still counts as
    // disengaging, which transmits slip torque just as engaging does.
    clutchPhase = x > clutch ? CLUTCH_PHASE_ENGAGING : CLUTCH_PHASE_DISENGAGING;
    clutch = x;
}

// How a torque from the clutch reaches the driven wheels: through the gear,
// the final drives and each axle's limited-slip rule; the engine feels it as
// load in proportion to the wheels on the ground.
void DriveTrain::MakeTorqueSplit(TorqueSplit *split) const
{
    split->Neutral = currentGear == GEAR_NEUTRAL || gearTuning == nullptr;
    // The other fields are left unset in neutral, so users of the split must test Neutral before
    // reading them.
    if (split->Neutral) return;
    int onGround = 0;
    for (int i = 0; i < 4; i++)
        onGround += wheels[i]->onGround ? 1 : 0;
    // Two wheels on the ground give 0.5, and even an airborne car loads the engine with a quarter.
    split->LoadShare = bMax(0.25f, (float)onGround / 4.0f);
    split->Ratio = GetRatio(currentGear);
    split->AxleFactor[0] = (1.0f - rearShare) * gearTuning->FinalDrive[0];
    split->AxleFactor[1] = rearShare * gearTuning->FinalDrive[1];
    // Each axle's first wheel (1 in front, 2 at the rear) and its partner.
    const int first[2] = {1, 2}, partner[2] = {0, 3};
    for (int axle = 0; axle < 2; axle++)
    {
        const Wheel *w1 = wheels[first[axle]], *w2 = wheels[partner[axle]];
        const float lock = w1->onGround && w2->onGround ? 0.35f : 0.5f;
        float s;
        const int mode = carState != nullptr ? carState->differentialMode : 0;
        if (mode == 1)
            s = 1.0f - lock;
        else if (mode == 2)
            s = lock;
        else
        {
            // The slower wheel gets more torque. On the ground with spins 70 and 30 the first
            // wheel's part is 0.7, above 0.65, so it gets 0.175 and its partner 0.825. Parts from
            // 0.35 to 0.65 split evenly, as does an axle whose spins sum to nearly zero.
            const float sum = w1->spinSpeed + w2->spinSpeed;
            const float r = bAbs(sum) <= 0.00001f ? 0.5f : w1->spinSpeed / sum;
            s = r < lock ? 1.0f - lock * 0.5f : (r > 1.0f - lock ? lock * 0.5f : 0.5f);
        }
        split->Share[axle] = s;
        split->Partner[axle] = 1.0f - s;
    }
}

// Torque t from the clutch to the driven wheels, split as worked out.
void DriveTrain::ApplyTorque(float t, const TorqueSplit &split)
{
    if (split.Neutral) return;
    // The total builds up over the coupling steps until ApplyClutchTorque resets it.
    transmittedTorque += t;
    engine->loadTorque -= t * split.LoadShare;
    const float a = t * split.Ratio;
    const int first[2] = {1, 2}, partner[2] = {0, 3};
    for (int axle = 0; axle < 2; axle++)
    {
        const float axleTorque = split.AxleFactor[axle] * a;
        Wheel *w1 = wheels[first[axle]], *w2 = wheels[partner[axle]];
        // A locked wheel's share is dropped, not passed to its partner.
        if (!w1->locked) w1->driveTorque += split.Share[axle] * axleTorque;
        if (!w2->locked) w2->driveTorque += split.Partner[axle] * axleTorque;
    }
}

void DriveTrain::ApplyTorque(float t)
{
    TorqueSplit split;
    MakeTorqueSplit(&split);
    ApplyTorque(t, split);
}

float DriveTrain::GetEngineTorque() const
{
    return engine != nullptr ? engine->GetTorque() : 0.0f;
}

void DriveTrain::ApplyClutchTorque(float engineTorque)
{
    transmittedTorque = 0.0f;
    if (engine == nullptr || gearTuning == nullptr) return;
    if (clutchPhase == CLUTCH_PHASE_DISENGAGING || clutchPhase == CLUTCH_PHASE_ENGAGING)
    {
        // A slip of 500 rad/s counts as 300, which bounds the torque. Positive slip means the
        // engine is faster, so it drives the wheels and is itself slowed.
        const float slip = bClamp(engine->angularSpeed - wheelSideSpeed, -kClutchSlipLimit, kClutchSlipLimit);
        float k = gearTuning->ClutchStiffness;
        // The wheels overtaking the engine (or falling back) fast: a softer grip
        // for the step in which the slip turns round.
        const float slipRpm = (wheelSideSpeed - engine->angularSpeed) * ENGINE_RPM_PER_RADIAN;
        if ((slipRpm < 0.0f) != (lastSlipRpm < 0.0f) && bAbs(slipRpm) > 2000.0f && bAbs(lastSlipRpm) > 2000.0f)
            k *= 0.5f;
        lastSlipRpm = slipRpm;
        ApplyTorque(slip * k * clutch);
    }
    else if (clutchPhase == CLUTCH_PHASE_ENGAGED)
        ApplyTorque(engineTorque);
}

// The mean angular acceleration of an axle's two wheels from their torques.
static float AxleAcceleration(const Wheel *a, const Wheel *b)
{
    float sum = 0.0f;
    const Wheel *pair[2] = {a, b};
    for (int i = 0; i < 2; i++)
    {
        const Wheel *w = pair[i];
        // A wheel without inertia adds nothing, but the sum is still halved as a pair.
        if (w->inertia > 0.0f) sum += (w->driveTorque - w->GetRadius() * w->forceX) / w->inertia;
    }
    return sum * 0.5f;
}

bool DriveTrain::PrepareEngagedPasses(EngagedPasses *passes) const
{
    if (clutchPhase != CLUTCH_PHASE_ENGAGED || engine == nullptr || gearTuning == nullptr) return false;
    const float inertia = engine->GetCrankInertia();
    // Written this way it also refuses an inertia that is not a number.
    if (!(inertia > 0.0f)) return false;
    MakeTorqueSplit(&passes->Split);
    const float ratio = GetRatio(currentGear);
    // The coupling is how much one unit of clutch torque changes the difference between crank and
    // wheel-side acceleration. A crank inertia of 0.2 gives 5; a rear axle with k = 8 and wheel
    // inertia 1.6 adds 64 / 1.6 * 0.5 = 20, making 25. One wheel's inertia stands for both on its
    // axle.
    float g = 1.0f / inertia;
    if (rearShare >= 0.001f)
    {
        const float k = ratio * gearTuning->FinalDrive[1];
        if (wheels[2]->inertia > 0.0f) g += k * k * rearShare / wheels[2]->inertia * 0.5f;
    }
    if (rearShare <= 0.999f)
    {
        const float k = ratio * gearTuning->FinalDrive[0];
        if (wheels[0]->inertia > 0.0f) g += k * k * (1.0f - rearShare) / wheels[0]->inertia * 0.5f;
    }
    passes->Ratio = ratio;
    passes->Inertia = inertia;
    passes->Coupling = g;
    return true;
}

void DriveTrain::SolveEngaged(float engineTorque, const EngagedPasses &passes)
{
    // The crank's acceleration is compared with the wheels' as seen at the crank, and the torque
    // that would close the gap is applied: 100 against 50 with a coupling of 25 gives 2. Each pass
    // starts from the torques the previous one left.
    const float a = (engineTorque + engine->loadTorque) / passes.Inertia;
    float b = 0.0f;
    int axles = 0;
    if (rearShare >= 0.001f)
    {
        b += AxleAcceleration(wheels[2], wheels[3]) * gearTuning->FinalDrive[1];
        axles++;
    }
    if (rearShare <= 0.999f)
    {
        b += AxleAcceleration(wheels[0], wheels[1]) * gearTuning->FinalDrive[0];
        axles++;
    }
    if (axles == 2) b *= 0.5f;
    b *= passes.Ratio;
    ApplyTorque((a - b) / passes.Coupling, passes.Split);
}

void DriveTrain::SolveEngaged(float engineTorque)
{
    EngagedPasses passes;
    if (PrepareEngagedPasses(&passes)) SolveEngaged(engineTorque, passes);
}

void DriveTrain::LockToWheels(float engineTorque)
{
    if (currentGear == GEAR_NEUTRAL || clutchPhase != CLUTCH_PHASE_ENGAGED || engine == nullptr ||
        gearTuning == nullptr || carState == nullptr)
        return;
    bool anyOnGround = false;
    float slip = 0.0f;
    int driven = 0;
    for (int i = 0; i < 4; i++)
    {
        anyOnGround = anyOnGround || wheels[i]->onGround;
        if (carState->IsDriveWheel(i))
        {
            slip += wheels[i]->longitudinalSlip;
            driven++;
        }
    }
    // With all wheels in the air there is nothing to lock against.
    if (!anyOnGround) return;
    const float torque = engineTorque;
    const float ratio = GetRatio(currentGear);
    if (engine->throttle > 0.2f && driven > 0 && slip / (float)driven > 0.1f)
    {
        // Spinning driven wheels are held to the engine's speed.
        const int axleWheels[2][2] = {{0, 1}, {2, 3}};
        for (int axle = 0; axle < 2; axle++)
        {
            if (!carState->IsDriveWheel(axleWheels[axle][0])) continue;
            const float k = ratio * gearTuning->FinalDrive[axle];
            if (bAbs(k) <= kMinRatio) continue;
            Wheel *w1 = wheels[axleWheels[axle][0]], *w2 = wheels[axleWheels[axle][1]];
            const float mean = (w1->spinSpeed + w2->spinSpeed) * 0.5f;
            // The correction to the axle's mean spin: an engine at 400 rad/s with k = 8 asks for
            // 50, so a mean of 60 gives -10.
            const float d = engine->angularSpeed / k - mean;
            // 2.237 turns m/s into mph. Below 40 mph, or with the axle in the air, both wheels
            // take the engine's speed. Faster than that their difference is kept so that cornering
            // survives: 62 and 58 become 52 and 48.
            if (carState->speed * 2.237f < 40.0f || (!w1->onGround && !w2->onGround))
                w1->spinSpeed = w2->spinSpeed = mean + d;
            else
            {
                w1->spinSpeed += d;
                w2->spinSpeed += d;
            }
        }
    }
    else
    {
        // Without wheelspin the engine is pulled towards the wheels' speed instead, by no more
        // than the size of its own torque.
        const float limit = bAbs(torque);
        engine->loadTorque += bClamp((wheelSideSpeed - engine->angularSpeed) * gearTuning->ClutchStiffness, -limit, limit);
    }
    if (currentGear == GEAR_FIRST)
    {
        // The load is read after the correction above, so the hold acts on what is left of the
        // engine braking.
        const float load = engine->loadTorque;
        const float net = load + torque;
        if (load < torque && net < 0.0f)
            engine->loadTorque += kFirstGearHoldGraph.GetValue(net) * kFirstGearHold[bClamp((int)performanceClass, 0, 3)] * net;
    }
}

void DriveTrain::ApplySlideAssist(RigidBody *body, int aiSkill, bool computerDriver)
{
    if (driveType == nullptr || carState == nullptr || body == nullptr) return;
    const float slip = carState->speed > 0.0f ? carState->CalcSlipAngle() : 0.0f;
    const float yaw = carState->angularVelocity.z;
    const float gain = driveType[DRIVE_TYPE_SLIDE_GAIN + bClamp(aiSkill, 0, 2)];
    // The torque needs slip and yaw of the same sign and at least two wheels on the ground. It
    // grows with the yaw rate and takes its sign.
    if (slip * yaw > 0.0f && carState->wheelsOnGround >= 2)
        body->AddTorque(body->GetUp() * (kSlideTorque[computerDriver ? 1 : 0].GetValue(bAbs(slip)) * gain * yaw));
    const float blend = driveType[DRIVE_TYPE_SLIDE_BLEND];
    // Blend 0 reads the slip alone and 1 the yaw alone. A blend of 0.25 with slip 0.4 and yaw 0.8
    // gives 0.3 + 0.2 = 0.5.
    const float w = bAbs(slip) * (1.0f - blend) + blend * bAbs(yaw);
    const float grip = kSlideGrip.GetValue(w) * driveType[DRIVE_TYPE_REAR_GRIP];
    // The rear grip is set on each call, even when no torque was added.
    wheels[2]->surfaceGripScale = grip;
    wheels[3]->surfaceGripScale = grip;
}

// A gear index or phase travels in one byte, sign-extended on reading.
static void SnapshotByteInt(SnapshotStream *stream, int32_t *value)
{
    stream->Bytes(value, 1, 4, true);
}

// One sequence serves both reading and writing, so its order and sizes are the data format. The
// shift points, offset ranges, scales, class and drag-race flag are not stored and must already be
// set up.
void DriveTrain::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("DriveTrain");
    stream->Value32(&clutch);
    SnapshotByteInt(stream, &targetGear);
    SnapshotByteInt(stream, &wantedGear);
    SnapshotByteInt(stream, &requestStartGear);
    SnapshotByteInt(stream, &currentGear);
    SnapshotByteInt(stream, &clutchPhase);
    stream->Bytes(&shiftInProgress, 4);
    stream->Value32(&wheelSideSpeed);
    stream->Value32(&requestTimer);
    stream->Value32(&lastSlipRpm);
    stream->Value32(&grindTime);
    SnapshotByteInt(stream, &clutchMode);
    stream->Value32(&bonusStartTime);
    stream->Value32(&shiftQuality);
    stream->Value32(&shiftStartRpm);
    stream->Value32(&transmittedTorque);
    stream->Value8(&handbrakeDeclutch);
    stream->Value32(&upshiftOffset);
    stream->Value32(&downshiftOffset);
    stream->Value32(&secondGearOffset);
    if (stream->IsReading())
    {
        // The rear share is not in the block, so it is taken again from the gearbox tuning.
        if (gearTuning != nullptr) rearShare = gearTuning->RearDriveShare;
        // Gears and phases read from outside are kept inside the gearbox.
        const int top = GetTopGear();
        int32_t *gears[4] = {&targetGear, &wantedGear, &requestStartGear, &currentGear};
        // For wantedGear, neutral means no wish, so a bad value there simply cancels the
        // override's wish.
        for (int i = 0; i < 4; i++)
            if (*gears[i] < GEAR_REVERSE || *gears[i] > top) *gears[i] = GEAR_NEUTRAL;
        if (clutchPhase < CLUTCH_PHASE_DISENGAGING || clutchPhase > CLUTCH_PHASE_ENGAGED)
            clutchPhase = CLUTCH_PHASE_ENGAGING;
        if (clutchMode != CLUTCH_MODE_PEDAL) clutchMode = 0;
    }
    stream->EndBlock();
}
