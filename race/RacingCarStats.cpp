/*
 * Gathers a racer's driving statistics: top and average speed, acceleration times, the drag mark,
 * shift counts and lateral g. Reset clears the record and allocates the lateral average that
 * Release frees; Update then samples the car's current state against the race clock, and
 * DoSnapshot passes the results through a stream.
 */
#include "race/RacingCarStats.h"

#include "ai/control/CarMover.h"
#include "base/Average.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "physics/DriveTrain.h"
#include "physics/PhysicsMover.h"
#include "race/Car.h"
#include "race/Race.h"
#include "race/RaceParameters.h"
#include "race/RacingCar.h"
#include "world/TrackPathManager.h"

#include <cmath>

void RacingCarStats::Init()
{
    ClearRacingStats(this);
    // The pointer is dropped without being freed, so a record that already owns an average must go
    // through Release first, as Reset does.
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

static const PhysicsMover *FullPhysics(const Car *car)
{
    // The cast is valid only for this mover kind, so other cars give null.
    return car->MoverKind == MOVER_KIND_PHYSICS && car->Mover != nullptr ? static_cast<const PhysicsMover *>(car->Mover)
                                                                         : nullptr;
}

void RacingCarStats::Update(RacingCar &racer)
{
    const Car *car = racer.TheCar;
    const Race *race = TheRace;
    if (car == nullptr || race == nullptr)
        return;
    const CarState &body = car->Body;
    const float speed = body.speed;
    if (body.wheelsOnGround > 2)
    {
        if (car->IsHuman())
            TopSpeed = speed > TopSpeed ? speed : TopSpeed;
        else
        {
            // A computer driver counts only what its car could really reach.
            const float candidate = std::fabs(speed);
            // A NaN speed fails these comparisons as well and so cannot become the top speed.
            if (candidate >= 0.0f && candidate <= 1000.0f && candidate > TopSpeed)
                TopSpeed = candidate;
        }
    }
    // A DragMarkSpeed of -1 means the mark is not yet taken; the first update that finds the car
    // 400 or more past the start line takes it.
    if (TheRaceParameters.IsDragRace() && DragMarkSpeed == -1.0f)
    {
        const TrackPathManager &path = TheTrackPathManager;
        // The line is stored as a percentage of the track: 5 on a track of length 4000 gives 200.
        const float startDistance = race->Lines.Percent[race->Lines.StartLine] * 0.01f * path.TrackLength;
        const float along = path.LoopDistanceDelta(car->RoadPosition.Distance, startDistance);
        if (along >= 400.0f)
        {
            DragMarkTime = race->RaceTime;
            DragMarkSpeed = speed;
        }
    }
    const int32_t t = race->RaceTime;
    // Requiring a positive time also keeps the average below from dividing by zero.
    if (t > 0)
    {
        AverageSpeed = body.distanceTravelled / ((float)t * 0.00025f);
        // 2.237 turns metres per second into miles per hour, so 60 mph is reached at about 26.8.
        const float mph = speed * 2.237f;
        if (!Timer(TimeTo60).IsSet() && mph >= 60.0f)
            TimeTo60 = t;
        if (!Timer(TimeTo100).IsSet() && mph >= 100.0f)
            TimeTo100 = t;
    }
    // Only upward changes count: 2 to 3 is a shift, 3 to 2 is not.
    if (body.gear > LastGear && body.gear != 0)
    {
        ShiftCount++;
        const PhysicsMover *mover = FullPhysics(car);
        if (mover != nullptr && mover->driveTrain != nullptr && mover->driveTrain->shiftQuality > 0.5f)
            GoodShiftCount++;
    }
    LastGear = body.gear;
    if (body.wheelsOnGround == 4 && !car->IsAtRest() && LateralAverage != nullptr)
    {
        const bVector3 side = body.matrix.v1.Vec3();
        const float along = body.acceleration.x * side.x + body.acceleration.y * side.y + body.acceleration.z * side.z;
        // 0.10204081 is 1/9.8, which turns the sideways acceleration into g; a value of 9.8 is
        // therefore recorded as 0.21.
        LateralAverage->Record(std::fabs(along) * 0.10204081f * 0.21f);
        LateralG = LateralAverage->GetMean();
        MaxLateralG = LateralG > MaxLateralG ? LateralG : MaxLateralG;
    }
}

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
    // The samples join the block only while an average is allocated, so the block's contents vary
    // with it.
    if (LateralAverage != nullptr)
        LateralAverage->Serialize(stream, LateralAverage->Samples);
    stream->EndBlock();
}
