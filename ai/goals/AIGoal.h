#pragma once
// What an AI car is out to do: win a road or drag race, chase or flee a car,
// drive as traffic, pursue a car at an offset, park. Its controller holds one
// goal and consults it for the decisions that depend on it: the way to turn
// at a junction, how fast to drive, which road-following mode to use, and
// the actions it proposes. The kinds (AIGoals.h) differ only in these
// operations and a few fields; every goal lives in a slot of
// "AIGoalSlotPool", shared by all cars.
#include "ai/actions/AIAction.h"

#include <cstddef>
#include <cstdint>

class Car;
class DrivingInformation;
struct RoadLink;
struct SnapshotStream;

enum AIGoalType
{
    AI_GOAL_NONE = 0,
    AI_GOAL_WIN_ROAD_RACE = 1,
    AI_GOAL_WIN_DRAG_RACE = 2,
    AI_GOAL_STEER_PLAYER_IN_DRAG_RACE = 3,
    AI_GOAL_ROLLING_START = 4,
    AI_GOAL_CHASE_CAR = 5,
    AI_GOAL_GET_AWAY = 6,
    AI_GOAL_BE_TRAFFIC_CAR = 7,
    AI_GOAL_BE_AMBIENT_TRAFFIC_CAR = 8,
    AI_GOAL_OFFSET_PURSUIT = 9,
    AI_GOAL_ROLLING_ROADBLOCK = 10,
    AI_GOAL_PARK = 11,
    NUM_AI_GOAL_TYPES = 12,
};

enum AIGoalCategory
{
    AI_GOAL_CATEGORY_TRAFFIC = 1,
    AI_GOAL_CATEGORY_AMBIENT_TRAFFIC = 2,
    AI_GOAL_CATEGORY_RACING = 3,
    AI_GOAL_CATEGORY_OTHER = 4,
};

// How a car follows the roads: none, free routes along the racing line, or
// the traffic lanes.
enum AIRouteMode
{
    AI_ROUTE_MODE_NONE = 0,
    AI_ROUTE_MODE_FREE = 1,
    AI_ROUTE_MODE_LANES = 2,
};

enum
{
    AI_GOAL_SLOTS = 22,
};

// The speed cap of a goal that sets none.
static const float AI_GOAL_NO_SPEED_CAP = 1e9f;
// The traffic goals' cap: 55 mph.
static const float AI_GOAL_TRAFFIC_SPEED_CAP = 24.5865f;

class AIGoal : public AIPlan
{
  public:
    // A slot of "AIGoalSlotPool"; null (and no object) when the pool is full
    // or does not exist. Deleting returns the slot.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // Started now with the time limit (goals are made with none), running.
    AIGoal(int type, float timeLimit);

    // Block "AIGoal": the plan's block. The kinds with fields wrap it in a
    // block of their own.
    void DoSnapshot(SnapshotStream *stream) override;
    // The goal's text for the debug display ("Win road race", "Chase car 7").
    virtual const char *GetDescription();
    virtual int GetCategory();
    bool IsAmbientTraffic() { return GetCategory() == AI_GOAL_CATEGORY_AMBIENT_TRAFFIC; }
    bool IsTraffic()
    {
        const int c = GetCategory();
        return c == AI_GOAL_CATEGORY_TRAFFIC || c == AI_GOAL_CATEGORY_AMBIENT_TRAFFIC;
    }
    bool IsCategory4() { return GetCategory() == AI_GOAL_CATEGORY_OTHER; }
    bool IsRacing() { return GetCategory() == AI_GOAL_CATEGORY_RACING; }
    // AIRouteMode for the car.
    virtual int GetRouteMode(Car *car);
    // The car the goal is about (chase, get away, pursuit, roadblock); null else.
    virtual Car *GetTargetCar() { return nullptr; }
    // Junction choice: whether the car wants a connection, must take it, and
    // whether its controller remembers the choice made there.
    virtual bool WantsConnection(RoadLink *link, Car *car) = 0;
    virtual bool MustTakeConnection(RoadLink *link) = 0;
    virtual bool RemembersDecisions(RoadLink *link) = 0;
    // Hands the driver the speed the route and the current action allow.
    virtual void CommandSpeed(DrivingInformation *info) = 0;
    // The car this goal pursues (offset pursuit and roadblock); null else.
    virtual Car *GetPursuitTarget() { return nullptr; }
    // Runs at each think of the controller, and when the goal is dropped.
    virtual void OnThink(DrivingInformation *) {}
    virtual void OnRemove(DrivingInformation *) {}
    // The highest speed the goal lets its car drive (m/s).
    virtual float GetSpeedCap(DrivingInformation *info);
    // The action the goal proposes, given the current action's type and
    // priority (AI_ACTION_CHOOSE and -1 without one): a candidate its tests
    // find, else its default. Null when the action pool is full.
    virtual AIAction *ChooseAction(DrivingInformation *info, int currentType, int currentPriority);
    // The goal's own action when nothing interrupts it.
    virtual AIAction *CreateDefaultAction();

    int32_t Type;  // AIGoalType
};

// Whether a type number names a goal kind (1..11).
bool IsGoalType(int type);
// A new goal of a kind as the setters make it (no time limit, no target,
// zero values); null for a type without a kind or when the pool is full.
AIGoal *CreateGoal(int type);

// Block "AIGoalPtr": a presence byte, the type (1 byte) and the goal's own
// block. Reading makes a fresh goal of the type (time limit 0, no target,
// zero values) in place of the one held, which is released first without
// its remove call, and reads its block into it; a record of no goal releases
// the one held. A type without a kind is refused: the stream fails and the
// goal held stays untouched. With no free slot the stream fails, the pointer
// left empty.
void SnapshotGoalPtr(SnapshotStream *stream, AIGoal **goal);
