#pragma once
// One racer of the race: its car, the timing lines it crossed, its laps,
// splits and lap times, the progress it is ranked by, its place and the way
// its race ended, its statistics and the style objects it owns.
#include "base/Timer.h"
#include "race/rules/RacingCarStats.h"

#include <cstdint>

class Car;
class DriftManager;
class DynoManager;
class MiscStyleManager;
class StylePointAccumulator;
struct Player;
struct SnapshotStream;

enum
{
    RACE_MAX_LINES = 5,
    RACE_MAX_LAPS = 21,   // lap arrays are kept by lap counter 0..20
};

// A line crossing found by RacingCar::TestLineCrossing.
struct LineCrossing
{
    int32_t Direction;   // 1 forward, -1 backward
    int32_t TimeSince;   // ticks since the car was on the line
};

struct RacingCar
{
    Car *TheCar;
    int16_t Checkpoint;       // line index + 5 x lap counter of the last line crossed; -1 before
    int16_t BestCheckpoint;
    int8_t LapCounter;        // -1 until the finish line is first crossed
    int8_t LapsCompleted;
    int8_t Position;          // rank, 1-based; 0 before the first ranking
    int8_t PreviousPosition;
    int8_t Place;             // final place once the race has ended for it
    int8_t LapCompleted;      // set for the step in which LapsCompleted grew
    int8_t NewCheckpoint;     // set for the step in which BestCheckpoint grew
    int16_t Status;           // RACING_CAR_*
    float Progress;           // lap counter + fraction of the lap
    float ProgressRate;       // smoothed progress per second
    float TrackPercent;       // 0..100 at the last update
    float RankProgress;       // frozen when the race ends for the racer
    float Gap;                // get-away: distance behind the leader
    Timer NitrousStamp;
    float NitrousPercent;
    int32_t LineTime[RACE_MAX_LINES];
    int32_t Split[RACE_MAX_LINES];
    int32_t PreviousSplit[RACE_MAX_LINES];
    int32_t BestSplit[RACE_MAX_LINES];
    int32_t PreviousBestSplit[RACE_MAX_LINES];
    int32_t LapTime[RACE_MAX_LAPS];
    int32_t CumulativeTime[RACE_MAX_LAPS];
    float LapStyle[RACE_MAX_LAPS];
    float LapStyleBase;
    float StyleTotal;
    int32_t FinishTime;
    uint8_t FinishTimeEstimated;
    RacingCarStats Stats;
    StylePointAccumulator *StyleAccumulator;
    DriftManager *Drift;
    MiscStyleManager *MiscStyle;
    DynoManager *Dyno;
    // Marked by the get-away races' set-up: a chasing AI keeps to 0.84 of its
    // route's speed while it is 1.
    int8_t RivalMark = 0;
    // The car left the scripted route of a route test.
    uint8_t OffRoute = 0;

    RacingCar();
    ~RacingCar();
    RacingCar(const RacingCar &) = delete;
    RacingCar &operator=(const RacingCar &) = delete;

    // Binds the car (both ways) and resets the record for a new race.
    void Init(Car *car);
    // Destroys the owned style, drift and dyno objects.
    void ReleaseOwned();
    // Once per race step while the racer races.
    void Update();
    void UpdateProgress();
    // Whether the car crossed a line at the given track percent since the last update.
    bool TestLineCrossing(LineCrossing *out, float percent, float linePercent) const;
    // Fills the finish time and the laps left of a racer whose race ends early.
    void EstimateFinish(int lapCount, const Timer &startTime);
    // The drift race's per-lap style entry.
    void RecordLapStyle();
    // The AI found the car off the scripted route: the run has failed.
    // STAND-IN: only marks the racer; the route test's report writes its time file.
    void ReportOffRoute() { OffRoute = 1; }

    bool HasFinished() const;
    int32_t GetStartLineTime() const;
    int32_t GetFinishLineSplit() const;
    int32_t GetBestFinishLineSplit() const;
    float GetBestLapStyle() const;
    Player *GetPlayer() const;

    // Block "RacingCar".
    void DoSnapshot(SnapshotStream *stream);
};
