/*
 * Turns action type numbers into action objects and carries an owned action pointer through a
 * snapshot stream. Saving writes a presence byte, the type and then the action's own state.
 * Loading reads them in the same order, replaces the held action with a blank one of the stored
 * type and lets that object read its state. The constructor arguments here are therefore only
 * placeholders.
 */
#include "ai/actions/AIAction.h"

#include "ai/actions/RacingActions.h"
#include "ai/actions/RecoveryActions.h"
#include "ai/actions/TrafficActions.h"
#include "base/SnapshotStream.h"

// Accepts the range from Pass to Rolling Start except 10 and 14, numbers for which
// CreateBlankAction has no case. A new action type must be added to both functions.
bool IsActionType(int type)
{
    return type >= AI_ACTION_PASS && type <= AI_ACTION_ROLLING_START && type != 10 && type != 14;
}

// The caller owns the returned object; an unknown type gives null.
AIAction *CreateBlankAction(int type)
{
    switch (type)
    {
    case AI_ACTION_PASS: return new AIActionPass(0, 0.0f, nullptr);
    case AI_ACTION_AVOID_AVOIDABLE: return new AIActionAvoidAvoidable(0, 0.0f, nullptr, 0.0f, 0.0f);
    case AI_ACTION_AVOID_AS_TRAFFIC: return new AIActionAvoidAvoidableAsTraffic(0, 0.0f, nullptr, 0.0f);
    case AI_ACTION_DRAFT: return new AIActionDraft(0, 0.0f);
    case AI_ACTION_BLOCK: return new AIActionBlock(0, 0.0f, nullptr);
    case AI_ACTION_NUDGE_AVOIDABLE: return new AIActionNudgeAvoidable(0, 0.0f, nullptr);
    case AI_ACTION_JUST_DRIVE: return new AIActionJustDrive(0, 0.0f);
    case AI_ACTION_DRIVE_TRAFFIC_LANE: return new AIActionDriveTrafficLane(0, 0.0f);
    case AI_ACTION_PULL_OVER: return new AIActionPullOver(0, 0.0f, 0.0f, nullptr);
    case AI_ACTION_GET_UNSTUCK: return new AIActionGetUnstuck(0, 0.0f, AI_PLAN_NO_TIME_LIMIT);
    case AI_ACTION_I_JUST_GOT_HIT: return new AIActionIJustGotHit(0, 0.0f, nullptr);
    case AI_ACTION_I_JUST_GOT_HIT_DRAG_RACE: return new AIActionIJustGotHitDragRace(0, 0.0f, nullptr);
    case AI_ACTION_ACCIDENT_RECOVERY: return new AIActionAccidentRecovery(0, 0.0f);
    case AI_ACTION_HIT_WALL_DRAG_RACE: return new AIActionHitWallDragRace(0, 0.0f);
    case AI_ACTION_STOP_DRIVING: return new AIActionStopDriving(0, 0.0f);
    case AI_ACTION_OBEY_TRAFFIC_INTERSECTIONS: return new AIActionObeyTrafficIntersections(0, 0.0f, nullptr);
    case AI_ACTION_PICK_ROUTE_TO_AVOID_ANIMATION: return new AIActionPickRouteToAvoidAnimation(0, 0.0f);
    case AI_ACTION_DRIVE_AT_OFFSET: return new AIActionDriveAtOffset(0, 0.0f, nullptr, 0.0f, 0.0f);
    case AI_ACTION_ROLLING_ROADBLOCK: return new AIActionRollingRoadblock(0, 0.0f, nullptr, 0.0f, 0.0f);
    case AI_ACTION_ROLLING_START: return new AIActionRollingStart(0, 0.0f);
    default: return nullptr;
    }
}

void SnapshotActionPtr(SnapshotStream *stream, AIAction **action)
{
    stream->BeginBlock("AIActionPtr");
    uint8_t present = *action != nullptr ? 1 : 0;
    const int before = stream->Position;
    stream->Value8(&present);
    // Only a presence byte that was really consumed counts as read, so a failed read never deletes
    // or replaces the held action.
    const bool read = stream->IsReading() && stream->Position == before + 1;
    if (read && present == 0)
    {
        delete *action;
        *action = nullptr;
    }
    if (present != 0)
    {
        // When saving, this is the value written; when loading, it is only a starting value for
        // the read.
        int32_t type = *action != nullptr ? (*action)->Type : -1;
        stream->Value32(&type);
        if (read)
        {
            if (!IsActionType(type))
            {
                // A type of no class: nothing is read into the action held.
                stream->Fail();
                stream->EndBlock();
                return;
            }
            // The type has been checked by now, so a bad number leaves the old action in place.
            delete *action;
            *action = CreateBlankAction(type);
            if (*action == nullptr)
            {
                stream->Fail();
                stream->EndBlock();
                return;
            }
        }
        if (*action != nullptr) (*action)->DoSnapshot(stream);
    }
    stream->EndBlock();
}
