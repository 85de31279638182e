#pragma once
// The one short-lived plan an AI car carries out at a time: which path to
// follow (a drive target) and how fast, decided at each update. A goal or the
// controller makes it; the controller keeps it, updates it, asks whether it
// has ended and replaces it. Every action lives in a slot of
// "AIActionSlotPool", shared by all cars.
#include "control/DriveTarget.h"

#include <cstddef>
#include <cstdint>

class DrivingInformation;
struct SnapshotStream;

// The action kinds. 10 and 14 have no class; AI_ACTION_CHOOSE is no action
// but the request that the goal choose one.
enum AIActionType
{
    AI_ACTION_PASS = 0,
    AI_ACTION_AVOID_AVOIDABLE = 1,
    AI_ACTION_AVOID_AS_TRAFFIC = 2,
    AI_ACTION_DRAFT = 3,
    AI_ACTION_BLOCK = 4,
    AI_ACTION_NUDGE_AVOIDABLE = 5,
    AI_ACTION_JUST_DRIVE = 6,
    AI_ACTION_DRIVE_TRAFFIC_LANE = 7,
    AI_ACTION_PULL_OVER = 8,
    AI_ACTION_GET_UNSTUCK = 9,
    AI_ACTION_I_JUST_GOT_HIT = 11,
    AI_ACTION_I_JUST_GOT_HIT_DRAG_RACE = 12,
    AI_ACTION_ACCIDENT_RECOVERY = 13,
    AI_ACTION_HIT_WALL_DRAG_RACE = 15,
    AI_ACTION_STOP_DRIVING = 16,
    AI_ACTION_OBEY_TRAFFIC_INTERSECTIONS = 17,
    AI_ACTION_PICK_ROUTE_TO_AVOID_ANIMATION = 18,
    AI_ACTION_DRIVE_AT_OFFSET = 19,
    AI_ACTION_ROLLING_ROADBLOCK = 20,
    AI_ACTION_ROLLING_START = 21,
    AI_ACTION_CHOOSE = 22,
};

enum AIPlanStatus
{
    AI_PLAN_RUNNING = 0,
    AI_PLAN_COMPLETE = 1,
    AI_PLAN_ABANDONED = 2,
    AI_PLAN_TIMED_OUT = 3,
};

// Time limits below 0 mean none.
static const float AI_PLAN_NO_TIME_LIMIT = -1.0f;

// A plan with a start, an optional time limit and a status.
class AIPlan
{
  public:
    // Started now; a limit of 0 or more is a time limit.
    explicit AIPlan(float timeLimit);
    virtual ~AIPlan() {}
    AIPlan(const AIPlan &) = delete;
    AIPlan &operator=(const AIPlan &) = delete;

    // Block "AIPlan": has time limit (1 byte), start stamp, time limit, status.
    virtual void DoSnapshot(SnapshotStream *stream);

    uint8_t HasTimeLimit;
    int32_t StartStamp;  // world ticks
    float TimeLimit;     // seconds; below 0 none
    int32_t Status;      // AIPlanStatus
};

class AIAction : public AIPlan
{
  public:
    // A slot of "AIActionSlotPool"; null (and no object) when it has none
    // free or does not exist. Deleting returns the slot.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // Started now with an empty drive target, no speed command, the route's
    // speed, go and catch-up allowed.
    AIAction(int type, int priority, float timeLimit);

    // Block "AIAction": the drive target's block, target speed, third value,
    // hold time, the four flags, priority, then the plan's block. Each class
    // wraps it in a block of its own with its fields.
    void DoSnapshot(SnapshotStream *stream) override;

    // Decides the path and the speed; the controller ignores the result.
    virtual bool Update(DrivingInformation *info) = 0;
    // The controller drops the action: the car's debug colour goes off.
    virtual void OnEnd(DrivingInformation *info);
    // Updated every simulation step, not only when the controller thinks.
    virtual bool UpdatesEveryFrame() { return false; }
    virtual const char *GetName() { return ""; }
    virtual bool IsComplete(DrivingInformation *) { return false; }
    virtual bool ShouldAbandon(DrivingInformation *) { return false; }
    // With a time limit, more of it than the limit has passed since the start.
    virtual bool IsTimeUp(DrivingInformation *info);

    // The status recomputed as the controller does at a think: running, then
    // timed out, abandoned and complete in turn, the last true test winning.
    int CheckStatus(DrivingInformation *info);
    // Whether the action is over by that status: complete, abandoned, or
    // timed out with a time limit.
    bool HasEnded() const;
    // The drive target built from the driving information's choice, as every
    // action's update does until it steers by its own rules.
    bool BuildFromInfoChoice(DrivingInformation *info);

    DriveTarget Target;
    float TargetSpeed;     // m/s; negative reverses
    float HoldTime;        // seconds, handed to the driver with the speed
    float ThirdValue;
    uint8_t UseRouteSpeed; // the goal commands the route's speed instead
    uint8_t Go;            // false keeps the driver off both pedals
    uint8_t CatchUpAllowed;
    uint8_t NitrousRequested;
    int32_t Priority;      // replaced only by a strictly higher one
    int32_t Type;          // AIActionType
};

// A fresh action of a type with priority 0, time limit 0, no targets and
// zero values, as a snapshot reads it; null for a type without a class or
// when the pool has no free slot.
AIAction *CreateBlankAction(int type);
// Whether a type number has a class.
bool IsActionType(int type);

// Block "AIActionPtr": a presence byte, the type (4 bytes) and the action's
// own block. Reading makes a fresh action of the type in place of the one
// held (released first, so no slot is lost) and reads its block into it; a
// record of no action releases the one held. A type without a class is
// refused: the stream fails and nothing is read into the action held. With no
// free slot the stream fails too, the pointer left empty.
void SnapshotActionPtr(SnapshotStream *stream, AIAction **action);
