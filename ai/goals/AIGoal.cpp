/*
 * Supplies what the goal kinds have in common: fixed answers looked up by type number, storage in
 * a shared slot pool, creation by type, and saving and restoring through a snapshot stream. A
 * goal's type is set at construction and selects its table row whenever a base query is not
 * overridden. Restoring works in two stages: SnapshotGoalPtr reads the type and has CreateGoal
 * build the matching object, then that object reads its own fields.
 */
#include "ai/goals/AIGoal.h"

#include "ai/AIPools.h"
#include "ai/goals/AIGoals.h"
#include "base/SlotPool.h"
#include "base/SnapshotStream.h"

// The kinds' fixed answers by type: description, category, route mode,
// speed cap. The kinds with a target car format their own description, and
// rolling start, offset pursuit and park give their own cap or mode.
struct AIGoalKindRow
{
    const char *Description;
    int Category;
    int RouteMode;
    float SpeedCap;
};

// Indexed directly by AIGoalType, so the rows must stay in the enum's order. Row 0 also answers
// for type numbers out of range.
static const AIGoalKindRow kGoalKinds[NUM_AI_GOAL_TYPES] = {
    {"", AI_GOAL_CATEGORY_OTHER, AI_ROUTE_MODE_NONE, AI_GOAL_NO_SPEED_CAP},
    {"Win road race", AI_GOAL_CATEGORY_RACING, AI_ROUTE_MODE_FREE, AI_GOAL_NO_SPEED_CAP},
    {"Win drag race", AI_GOAL_CATEGORY_RACING, AI_ROUTE_MODE_LANES, AI_GOAL_NO_SPEED_CAP},
    {"Steer player in drag race", AI_GOAL_CATEGORY_RACING, AI_ROUTE_MODE_LANES, AI_GOAL_NO_SPEED_CAP},
    {"Rolling start", AI_GOAL_CATEGORY_RACING, AI_ROUTE_MODE_FREE, AI_GOAL_NO_SPEED_CAP},
    {"Chase car %d", AI_GOAL_CATEGORY_RACING, AI_ROUTE_MODE_FREE, AI_GOAL_NO_SPEED_CAP},
    {"Get away from car %d", AI_GOAL_CATEGORY_RACING, AI_ROUTE_MODE_FREE, AI_GOAL_NO_SPEED_CAP},
    {"Be traffic car", AI_GOAL_CATEGORY_TRAFFIC, AI_ROUTE_MODE_LANES, AI_GOAL_TRAFFIC_SPEED_CAP},
    {"Be ambient traffic car", AI_GOAL_CATEGORY_AMBIENT_TRAFFIC, AI_ROUTE_MODE_LANES, AI_GOAL_TRAFFIC_SPEED_CAP},
    {"Offset pursuit of car %d", AI_GOAL_CATEGORY_OTHER, AI_ROUTE_MODE_FREE, AI_GOAL_NO_SPEED_CAP},
    {"Rolling roadblock of car %d", AI_GOAL_CATEGORY_OTHER, AI_ROUTE_MODE_FREE, AI_GOAL_NO_SPEED_CAP},
    {"Park", AI_GOAL_CATEGORY_OTHER, AI_ROUTE_MODE_LANES, 0.0f},
};

// Being noexcept, a null return makes the new expression yield null without running the
// constructor, so callers must test the result. A kind larger than a slot is refused rather than
// overrunning it.
void *AIGoal::operator new(size_t size) noexcept
{
    SlotPool *pool = GetAIPool(AI_POOL_GOALS);
    return pool != nullptr && size <= (size_t)pool->SlotSize ? SlotPool::Malloc(pool) : nullptr;
}

void AIGoal::operator delete(void *slot)
{
    SlotPool *pool = GetAIPool(AI_POOL_GOALS);
    if (slot != nullptr && pool != nullptr) SlotPool::Free(pool, slot);
}

AIGoal::AIGoal(int type, float timeLimit) : AIPlan(timeLimit), Type(type)
{
}

// The type is not part of this block: SnapshotGoalPtr stores it ahead, since a reader needs it
// before there is an object to read into.
void AIGoal::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIGoal");
    AIPlan::DoSnapshot(stream);
    stream->EndBlock();
}

// Guards the table lookups as well as types read from a stream: 0 and 12 fail, 1 and 11 pass.
bool IsGoalType(int type)
{
    return type > AI_GOAL_NONE && type < NUM_AI_GOAL_TYPES;
}

const char *AIGoal::GetDescription()
{
    return kGoalKinds[IsGoalType(Type) ? Type : 0].Description;
}

int AIGoal::GetCategory()
{
    return kGoalKinds[IsGoalType(Type) ? Type : 0].Category;
}

int AIGoal::GetRouteMode(Car *)
{
    return kGoalKinds[IsGoalType(Type) ? Type : 0].RouteMode;
}

float AIGoal::GetSpeedCap(DrivingInformation *)
{
    return kGoalKinds[IsGoalType(Type) ? Type : 0].SpeedCap;
}

AIGoal *CreateGoal(int type)
{
    // Two classes serve two types each, so they are handed the type: 6 makes an AIGoalChaseCar
    // that still answers from row 6.
    switch (type)
    {
    case AI_GOAL_WIN_ROAD_RACE: return new AIGoalWinRoadRace;
    case AI_GOAL_WIN_DRAG_RACE: return new AIGoalWinDragRace;
    case AI_GOAL_STEER_PLAYER_IN_DRAG_RACE: return new AIGoalSteerPlayerInDragRace;
    case AI_GOAL_ROLLING_START: return new AIGoalRollingStart(0.0f);
    case AI_GOAL_CHASE_CAR:
    case AI_GOAL_GET_AWAY: return new AIGoalChaseCar(type, nullptr);
    case AI_GOAL_BE_TRAFFIC_CAR:
    case AI_GOAL_BE_AMBIENT_TRAFFIC_CAR: return new AIGoalTraffic(type);
    case AI_GOAL_OFFSET_PURSUIT: return new AIGoalOffsetPursuit(nullptr, 0.0f, 0.0f, 0.0f);
    case AI_GOAL_ROLLING_ROADBLOCK: return new AIGoalRollingRoadblock;
    case AI_GOAL_PARK: return new AIGoalPark;
    default: return nullptr;
    }
}

void SnapshotGoalPtr(SnapshotStream *stream, AIGoal **goal)
{
    stream->BeginBlock("AIGoalPtr");
    uint8_t present = *goal != nullptr ? 1 : 0;
    stream->Value8(&present);
    if (!present)
    {
        if (stream->IsReading())
        {
            delete *goal;
            *goal = nullptr;
        }
        stream->EndBlock();
        return;
    }
    // When writing, this is the type to store; when reading, only a starting value that the stream
    // replaces.
    int32_t type = *goal != nullptr ? (*goal)->Type : AI_GOAL_NONE;
    stream->Bytes(&type, 1, 4, true);
    if (stream->IsReading())
    {
        // Checked before the delete below, while the held goal can still be kept.
        if (!IsGoalType(type))
        {
            stream->Fail();
            stream->EndBlock();
            return;
        }
        // The held goal goes first, so that its slot serves the fresh one.
        delete *goal;
        *goal = CreateGoal(type);
        // The type is known to be valid here, so null means that no slot was obtained.
        if (*goal == nullptr)
        {
            stream->Fail();
            stream->EndBlock();
            return;
        }
        (*goal)->HasTimeLimit = 1;
        (*goal)->TimeLimit = 0.0f;
    }
    // The call is virtual, so the kind's own fields are handled too.
    if (*goal != nullptr) (*goal)->DoSnapshot(stream);
    stream->EndBlock();
}
