/*
 * Gathers a racer's driving figures step by step: speeds, sprint times, the drag mark, shifts,
 * lateral load and the launch. Update reads the car's body and the race clock, and uses cleared
 * values such as -1 to tell what has not been measured yet. Reset must run before a race, because
 * it creates the average that the lateral figures need. For computer drivers the top speed is
 * first held to what gearing and tuning allow.
 */
#include "race/rules/RacingCarStats.h"

#include "control/CarMover.h"
#include "base/Average.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "physics/vehicle/DriveTrain.h"
#include "physics/movers/PhysicsMover.h"
#include "performance/TuningRecord.h"
#include "race/world/Car.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "race/style/StylePointAccumulator.h"
#include "world/paths/TrackPathManager.h"

#include <cfloat>
#include <cmath>

// The style moment a good launch raises, with the metres it took.
static const int kLaunchMoment = 26;

// Drops the average's pointer without deleting it, so a record that owns one must go through
// Release first, as Reset does.
void RacingCarStats::Init()
{
    ClearRacingStats(this);
    LateralAverage = nullptr;
}

void RacingCarStats::Release()
{
    delete LateralAverage;
    LateralAverage = nullptr;
}

void RacingCarStats::Reset()
{
    Release();
    Init();
    LateralAverage = new Average(10);
}

// The cast is valid only for the physics mover kind, so the kind is tested first.
static const PhysicsMover *FullPhysics(const Car *car)
{
    return car->MoverKind == MOVER_KIND_PHYSICS && car->Mover != nullptr ? static_cast<const PhysicsMover *>(car->Mover)
                                                                         : nullptr;
}

// The drivetrain's shift quality of a full-physics car; 0 under any other mover.
static float ShiftQuality(const Car *car)
{
    const PhysicsMover *mover = FullPhysics(car);
    return mover != nullptr && mover->driveTrain != nullptr ? mover->driveTrain->shiftQuality : 0.0f;
}

// Wheel radius and final drive are blended by the rear axle's share of the drive: a share of 1
// takes the rear values alone, 0.5 the mean of both axles.
float EngineTopSpeedInGear(const TuningRecord &tuning, int gear)
{
    const DrivetrainTuning &d = tuning.Drivetrain;
    const float s = d.RearDriveShare;
    const float radius = s * tuning.Wheels[2].Radius + (1.0f - s) * tuning.Wheels[0].Radius;
    const float finalDrive = (1.0f - s) * d.FinalDrive[0] + s * d.FinalDrive[1];
    // Without usable gearing the result is so large that it limits nothing for the caller.
    if (!(finalDrive > 0.0f) || !(radius > 0.0f))
        return FLT_MAX;
    // The speed at the maximum revs through the final drive alone.
    const float engineTop = tuning.Engine.MaxRpm / 9.549304f * radius / finalDrive;
    // A ratio of 2 halves the speed, and a negative one counts by its size. Ratios below 1 are
    // raised to 1, so no gear exceeds the final drive's own speed.
    float ratio = gear >= 0 && gear < TUNING_NUM_GEAR_RATIOS ? std::fabs(d.Ratios[gear]) : 1.0f;
    if (ratio < 1.0f)
        ratio = 1.0f;
    return engineTop / ratio;
}

// Takes the lowest of the actual speed, the speed at maximum revs in this gear and the tuning's
// limit. Without tuning only the actual speed is left.
float ComputerTopSpeedCandidate(const CarState &body)
{
    float candidate = std::fabs(body.speed);
    if (body.tuning == nullptr)
        return candidate;
    const float inGear = EngineTopSpeedInGear(*body.tuning, body.gear);
    if (inGear < candidate)
        candidate = inGear;
    // The tuning's top speed is a limit in mph; 0 sets none.
    if (body.tuning->TopSpeedLimit > 0.0f)
    {
        // Miles per hour to metres per second: 150 becomes about 67.
        const float limit = body.tuning->TopSpeedLimit * 0.44702727f;
        if (limit < candidate)
            candidate = limit;
    }
    return candidate;
}

// The mean slip ratio of the wheels on the ground: each wheel's longitudinal
// slip speed over the car's forward speed (at least 1 m/s). False with no
// wheel down.
static bool MeanSlipRatio(const CarState &body, float *out)
{
    float ground = std::fabs(body.forwardSpeed);
    if (ground < 1.0f)
        ground = 1.0f;
    // Slips are added with their signs, so wheels slipping in opposite directions cancel out.
    float sum = 0.0f;
    int count = 0;
    for (int i = 0; i < CAR_WHEELS; i++)
    {
        if (!body.wheelOnGround[i])
            continue;
        sum += body.wheelSlip[i][0] / ground;
        count++;
    }
    if (count == 0)
        return false;
    *out = sum / (float)count;
    return true;
}

void RacingCarStats::Update(RacingCar &racer)
{
    const Car *car = racer.TheCar;
    const Race *race = TheRace;
    if (car == nullptr || race == nullptr)
        return;
    const CarState &body = car->Body;
    const float speed = body.speed;
    // With two or more wheels off the ground the speed does not count.
    if (body.wheelsOnGround > 2)
    {
        if (car->IsHuman())
            TopSpeed = speed > TopSpeed ? speed : TopSpeed;
        else
        {
            // A computer driver counts only what its car could really reach.
            const float candidate = ComputerTopSpeedCandidate(car->Body);
            if (candidate >= 0.0f && candidate <= 1000.0f && candidate > TopSpeed)
                TopSpeed = candidate;
        }
    }
    // The cleared -1 means the mark has not been passed, so only the first step at or beyond 400 m
    // is recorded.
    if (TheRaceParameters.IsDragRace() && DragMarkSpeed == -1.0f)
    {
        const TrackPathManager &path = TheTrackPathManager;
        // The start line's percent as a distance: 10 percent of a 5000 m track is 500 m.
        const float startDistance = race->Lines.Percent[race->Lines.StartLine] * 0.01f * path.TrackLength;
        const float along = path.LoopDistanceDelta(car->RoadPosition.Distance, startDistance);
        if (along >= 400.0f)
        {
            DragMarkTime = race->RaceTime;
            DragMarkSpeed = speed;
        }
    }
    const int32_t t = race->RaceTime;
    if (t > 0)
    {
        // Metres over seconds: 1200 m in 160000 ticks, which is 40 s, gives 30 m/s. The test for t
        // above 0 prevents a division by zero.
        AverageSpeed = body.distanceTravelled / ((float)t * 0.00025f);
        const float mph = speed * 2.237f;
        if (!Timer(TimeTo60).IsSet() && mph >= 60.0f)
            TimeTo60 = t;
        if (!Timer(TimeTo100).IsSet() && mph >= 100.0f)
            TimeTo100 = t;
    }
    // Only a rise in gear counts as a shift, and its quality is read on that same step.
    if (body.gear > LastGear && body.gear != 0)
    {
        ShiftCount++;
        if (ShiftQuality(car) > 0.5f)
            GoodShiftCount++;
    }
    // Updated after the comparison and on downshifts too, so changing up again counts as a new
    // shift.
    LastGear = body.gear;
    if (body.wheelsOnGround == 4 && !car->IsAtRest() && LateralAverage != nullptr)
    {
        const bVector3 side = body.matrix.v1.Vec3();
        // The part of the acceleration that points along the car's side axis.
        const float along = body.acceleration.x * side.x + body.acceleration.y * side.y + body.acceleration.z * side.z;
        // 0.10204081 is 1 / 9.8 and turns m/s² into g, which 0.21 then scales: 19.6 m/s² is
        // recorded as 0.42.
        LateralAverage->Record(std::fabs(along) * 0.10204081f * 0.21f);
        LateralG = LateralAverage->GetMean();
        // The maximum is taken from the mean, so a single spike counts only as far as it moves the
        // mean.
        MaxLateralG = LateralG > MaxLateralG ? LateralG : MaxLateralG;
    }
    // The launch: armed by wheelspin in the first 5 s of racing, recorded
    // (distance travelled) once the wheels grip again.
    float slip = 0.0f;
    if ((LaunchMeasure == 0.0f || LaunchMeasure == -1.0f) && race->Stage == RACE_STAGE_RACING &&
        TheRaceParameters.GameMode != RACE_MODE_GET_AWAY && MeanSlipRatio(body, &slip))
    {
        // The field doubles as the state: -1 is waiting, 0 is armed, and a distance is the
        // finished result. Slip of 0.8 at 1 s arms it; when slip falls to 0.4 after 12 m, 12 is
        // stored. Without wheelspin in the first 5 s it stays at -1.
        if (LaunchMeasure == -1.0f)
        {
            if ((float)t * 0.00025f < 5.0f && slip > 0.5f)
                LaunchMeasure = 0.0f;
        }
        else if (slip < 0.5f)
        {
            LaunchMeasure = body.distanceTravelled;
            if (racer.StyleAccumulator != nullptr)
                racer.StyleAccumulator->TriggerSlot(kLaunchMoment, LaunchMeasure, 0);
        }
    }
}

// The order of the calls is the block's layout. The average is added only if Reset has created
// one.
void RacingCarStats::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("RacingCarStats");
    stream->Value32(&TopSpeed);
    stream->Value32(&AverageSpeed);
    stream->Value32(&TimeTo60);
    stream->Value32(&TimeTo100);
    stream->Value32(&DragMarkSpeed);
    stream->Value32(&DragMarkTime);
    stream->Bytes(&ShiftCount, 4, 4, true);
    stream->Bytes(&GoodShiftCount, 4, 4, true);
    stream->Value32(&MaxLateralG);
    stream->Value32(&LateralG);
    stream->Value32(&LaunchMeasure);
    stream->Bytes(&LastGear, 1, 4, true);
    if (LateralAverage != nullptr)
        LateralAverage->Serialize(stream, LateralAverage->Samples);
    stream->EndBlock();
}
