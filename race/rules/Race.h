#pragma once
// The race: the rules and the racers of one race. It runs its stages from the
// fly-by and the countdown to racing, keeps the race clock, measures every
// racer against the timing lines, ranks them, and ends each racer's race by the
// rules of the game mode. One exists while a track is loaded; TheRace names it.
#include "base/Timer.h"
#include "base/bVector.h"
#include "race/rules/RacingCar.h"

#include <cstdint>

class Car;
struct SnapshotStream;
struct TimeAroundTrackTable;

enum RaceStage
{
    RACE_STAGE_NONE = 0,
    RACE_STAGE_FLYBY = 1,
    RACE_STAGE_PRERACE = 2,
    RACE_STAGE_COUNTDOWN = 3,
    RACE_STAGE_RACING = 4,
};

// How a racer's race ended (its status); 0 while it races.
enum RacingCarStatus
{
    RACING_CAR_NOT_FINISHED = 0,
    RACING_CAR_NORMAL_COMPLETION = 1,
    RACING_CAR_ARRESTED = 2,
    RACING_CAR_KNOCKED_OUT = 3,
    RACING_CAR_BE_THE_COP_WON = 4,
    RACING_CAR_BE_THE_COP_LOST = 5,
    RACING_CAR_GET_AWAY_WON = 6,
    RACING_CAR_GET_AWAY_LOST = 7,
    RACING_CAR_DRAG_BLOWNENGINE = 8,
    RACING_CAR_DRAG_TOTALLED = 9,
    RACING_CAR_SMOKESHOW_TIMEUP = 10,
    RACING_CAR_TIMEUP = 11,
    RACING_CAR_ONLINE_DISCONNECT = 12,
};

enum
{
    RACE_MAX_RACERS = 6,
    RACE_GRID_SLOTS = 6,
};

// The timing lines of the track: start line, split boundaries, finish line.
struct RaceLines
{
    int16_t Count;
    int8_t StartLine;
    int8_t FinishLine;
    float Percent[6];           // track percentages 0..100
    bVector3 StartPosition;     // the markers' positions
    bVector3 FinishPosition;
};

class Race
{
  public:
    // Builds the racers, publishes itself as TheRace, takes the lap count and
    // sets the timing lines.
    Race();
    ~Race();
    Race(const Race &) = delete;
    Race &operator=(const Race &) = delete;

    // Makes the racers and enters the stage; builds the time-around-track table.
    void Start(int stage);
    void InitRacers();
    // Enters a stage and tells every car's controller.
    void SetState(int stage);
    int GetStage() const { return Stage; }
    // 3, 2, 1 during the countdown, 4 from the start signal for one step length, else 0.
    int GetCountdownPhase() const;
    float GetCountdownFraction() const;
    // Racing with a rolling start from the countdown on, or racing.
    bool IsUnderway() const;

    // Once per simulation step, the world's last.
    void Update();

    // Ends one racer's race: place 0 chooses the place. False only when the
    // online race refuses the result.
    bool FinishRacer(int orderIndex, int place, bool fade, int kind);
    void FinishCar(Car *car, int place, bool fade, int kind);
    void FinishAll();
    int FirstFreePlace() const;
    int LastFreePlace() const;

    void ReturnToFreeRoam();
    void StartGetAway();
    void ResetRacers();
    void KeepFirstRacerOnly();

    // Lines and ranking.
    int AddLine(const char *name, bVector3 *out, float fallbackPercent, int key);
    void SetupLines();
    float GetLapFraction(float percent) const;
    void SortRacers();
    // True when b must move ahead of a.
    bool CompareRacers(const RacingCar *a, const RacingCar *b) const;
    void RaisePositionEvents();
    // The time a trails b, in ticks (negative when a is ahead); returns the ticks.
    int GetTimeGap(int *out, const RacingCar *a, const RacingCar *b) const;

    // The racer of a car, its order index, or null / -1.
    RacingCar *FindRacer(const Car *car) const;
    int FindOrderIndex(const RacingCar *racer) const;
    RacingCar *GetRacer(int orderIndex) const
    {
        return orderIndex >= 0 && orderIndex < RacerCount ? Order[orderIndex] : nullptr;
    }
    int GetRacerCount() const { return RacerCount; }
    int GetLapCount() const { return LapCount; }
    const TimeAroundTrackTable *GetTimeTable() const { return TimeTable; }

    // Block "Race". A racer count above six or an order index outside the
    // racers is refused (the stream fails) and leaves the order as it was.
    void DoSnapshot(SnapshotStream *stream);

    int32_t Stage;
    Timer GoTime;
    Timer CountdownStartTime;
    float CountdownStep;
    Timer StartTime;
    int32_t RaceTime;                  // ticks since the start, to 1/100 s
    int32_t BestHumanFinishLineTime;
    Timer FinishTimeoutStart;
    float FinishTimeout;               // -1 while unarmed
    int32_t RacerCount;
    int32_t FinishedCount;
    uint8_t Flag;
    RacingCar Racers[RACE_MAX_RACERS];
    RacingCar *Order[RACE_MAX_RACERS];
    int32_t LapCount;
    int32_t ForcedPlace;
    int32_t ForcedPlayer;
    RaceLines Lines;
    uint8_t GetAwayRequest;
    TimeAroundTrackTable *TimeTable;

  private:
    void EndRacerLost(RacingCar *racer, int place);
    void SwitchPlayerAtFinish(RacingCar *racer, int kind);
    void ApplyGetAwayRule();
    void ApplyOnlineGetAwayRule();
    bool FinishOnline(RacingCar *racer, int place, bool fade, int kind);
    void PlaceOnlineFinishes();
    void ApplyForcedResult();
};

// Null while no race exists.
extern Race *TheRace;

// The current race's stage; RACE_STAGE_NONE without a race.
int GetRaceStage();
// The gap at which a get-away chaser is lost: 300.0 in metric units, else 304.9.
float GetGetAwayDistance();
// Rounds a tick count to 1/100 s (40 ticks).
int32_t RoundTicksToHundredths(int32_t ticks);
