#pragma once
// Style moments: the 39 kinds of stunt and driving moment a racer earns
// style points for, their table (chunk 0x34A07 of the race data), the slot
// pool the moments of a race come from, and the life of one moment: it is
// triggered, grows its points while triggered, and banks them when it
// completes. The handlers return 0 for a chunk of another id and 1 when
// they took the chunk.
#include "base/bList.h"

#include <cstddef>
#include <cstdint>

struct bChunk;
struct RaceParameters;
struct SnapshotStream;

const uint32_t BCHUNK_STYLE_MOMENTS = 0x34A07;

enum
{
    STYLE_MOMENT_COUNT = 39,
    STYLE_MOMENT_TABLE_BYTES = 39 * 48,

    STYLE_STATE_RUNNING = 0,
    STYLE_STATE_PENDING = 1,
    STYLE_STATE_IDLE = 2,
    STYLE_STATE_COMPLETED = 3,
    STYLE_STATE_CANCELLED = 4,

    // Race-kind bits of a record's mask.
    STYLE_RACE_CIRCUIT = 1,
    STYLE_RACE_DRAG = 2,
    STYLE_RACE_DRIFT = 4,
    STYLE_RACE_SPRINT = 8,
    STYLE_RACE_SHORT_TRACK = 16,
    STYLE_RACE_KIND_32 = 32,
    STYLE_RACE_KIND_64 = 64,
};

// One record of the moment table, used in place in the loaded chunk.
struct StyleMomentData
{
    uint32_t MessageId;      // HUD message (hash of its name)
    uint8_t OnlineCapIndex;
    uint8_t Unused5;
    uint8_t Timed;           // 0: instantaneous
    uint8_t RaceKinds;       // mask of STYLE_RACE_*
    float MinHoldTime;       // seconds
    float TimeOut;           // seconds
    float Threshold;
    float Cap;               // 0 none, > 0 maximum, < 0 minimum
    float MaxMultiplier;
    float MultiplierStep;
    uint8_t Unused32[8];
    float Factor;
    int8_t MaxCompletions;   // < 0 unlimited
    uint8_t Padding[3];
};
static_assert(sizeof(StyleMomentData) == 48, "file layout");
static_assert(offsetof(StyleMomentData, MinHoldTime) == 8, "file layout");
static_assert(offsetof(StyleMomentData, Factor) == 40, "file layout");
static_assert(offsetof(StyleMomentData, MaxCompletions) == 44, "file layout");

int LoadStyleMomentChunk(bChunk *chunk);
int UnloadStyleMomentChunk(bChunk *chunk);
// The loaded table's records (39), or null while none is loaded.
const StyleMomentData *GetStyleMomentTable();
// The cap applied to a moment's trigger value in online races.
float GetStyleOnlineCap(int index);

class StyleMoment : public bTNode<StyleMoment>
{
  public:
    const StyleMomentData *Data;
    int32_t Index;
    uint8_t Enabled;
    int32_t State;
    int32_t Counts;
    float Multiplier;
    int32_t Completions;
    float Points;
    float Value;
    float Banked;
    uint8_t Hold;
    int32_t LastTrigger;    // ticks
    int32_t PendingSince;   // ticks
    float Amount;
    float Longest;
    float BestPoints;
    int32_t StartValue;
    int32_t EndValue;
    float BestDifference;
    float LargestValue;

    void Trigger(float value, int value2);
    void Update(float dt);
    void Complete(bool hold);
    void Cancel(bool hold);
    void SetState(int state);
    void Reset();
    // The points the moment would have after dt more seconds at its value;
    // adds to the amount but does not store the points.
    float ComputePoints(float dt);
    bool IsRunningOrPending() const { return State == STYLE_STATE_RUNNING || State == STYLE_STATE_PENDING; }

    // Block "StyleMoment".
    void DoSnapshot(SnapshotStream *stream);

    // Moments come from the race's pool.
    static StyleMoment *Take();
    static void Release(StyleMoment *moment);
};

// The clock of the style objects in ticks: the world clock, or the online
// race clock in online races.
int32_t StyleNow();

// The race's moment pool, sized for the moments of the race kind times the
// racers that keep style points; it grows when it runs out.
void CreateStyleMomentPool(int raceKindBit, int racers);
void DeleteStyleMomentPool();
bool HasStyleMomentPool();
// The racers a race's pool is sized for: the players, and in drift races the
// computer opponents too.
int GetStyleMomentPoolRacers(const RaceParameters &parameters);

// A moment an online peer reports.
struct MomentReport
{
    uint8_t Index;
    uint8_t Padding[3];
    int32_t Points;
    float Value;
};
static_assert(sizeof(MomentReport) == 12, "peer message layout");

// False for a report no real moment could produce (an unknown index or more
// points than the moment's cap or its largest multiplied value allow).
bool IsStyleMomentPlausible(const MomentReport &report);
