#pragma once
// A racer's statistics for the result screens: top and average speed, the
// 60 and 100 mph times, the drag mark, shifts, lateral g and the launch.
#include <cstdint>

struct Average;
struct CarState;
struct RacingCar;
struct SnapshotStream;
struct TuningRecord;

// The speed the engine allows in a gear index: the speed at the maximum revs
// through the final drive, divided by the gear's ratio (at least 1). A
// tuning without a final drive or wheel radius allows any speed.
float EngineTopSpeedInGear(const TuningRecord &tuning, int gear);
// What a computer racer's top speed may count: the smallest of its engine's
// top speed in the gear, |speed| and the tuning's top-speed limit (when set).
float ComputerTopSpeedCandidate(const CarState &body);

// Clears the statistics words of a racer's record or of a result record's copy of them.
template <typename Stats> void ClearRacingStats(Stats *s)
{
    s->TopSpeed = s->AverageSpeed = 0.0f;
    s->TimeTo60 = s->TimeTo100 = 0;
    s->DragMarkSpeed = -1.0f;
    s->DragMarkTime = 0;
    s->ShiftCount = s->GoodShiftCount = 0;
    s->MaxLateralG = s->LateralG = 0.0f;
    s->LaunchMeasure = -1.0f;
    s->LastGear = 1;
}

struct RacingCarStats
{
    float TopSpeed;        // m/s
    float AverageSpeed;    // distance travelled / race time
    int32_t TimeTo60;      // race ticks; 0 or 0x7FFFFFFF unset
    int32_t TimeTo100;
    float DragMarkSpeed;   // speed 400 m from the start line in a drag race; -1 unset
    int32_t DragMarkTime;
    int32_t ShiftCount;
    int32_t GoodShiftCount;
    float MaxLateralG;
    float LateralG;
    float LaunchMeasure;   // -1 unset, 0 armed, else the distance recorded
    int32_t LastGear;
    Average *LateralAverage;  // owned, 10 samples

    // Clears the record (the average pointer too, without freeing it).
    void Init();
    // Init, with a new 10-sample lateral average in place of the old one.
    void Reset();
    void Release();
    // One race step of the racer's car.
    void Update(RacingCar &racer);
    // Block "RacingCarStats".
    void DoSnapshot(SnapshotStream *stream);
};
