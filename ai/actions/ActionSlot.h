#pragma once
// The size of a slot of "AIActionSlotPool": the largest action class, so
// that every action fits any slot. It stays within the 560 bytes a slot was
// laid out with, on this build's native types.
#include "ai/AIPools.h"
#include "ai/actions/RacingActions.h"
#include "ai/actions/RecoveryActions.h"
#include "ai/actions/TrafficActions.h"

static constexpr int AI_ACTION_SLOT_SIZE = LargestSlotSize(
    {sizeof(AIActionPass), sizeof(AIActionAvoidAvoidable), sizeof(AIActionAvoidAvoidableAsTraffic),
     sizeof(AIActionDraft), sizeof(AIActionBlock), sizeof(AIActionNudgeAvoidable), sizeof(AIActionJustDrive),
     sizeof(AIActionDriveTrafficLane), sizeof(AIActionPullOver), sizeof(AIActionGetUnstuck),
     sizeof(AIActionIJustGotHit), sizeof(AIActionIJustGotHitDragRace), sizeof(AIActionAccidentRecovery),
     sizeof(AIActionHitWallDragRace), sizeof(AIActionStopDriving), sizeof(AIActionObeyTrafficIntersections),
     sizeof(AIActionPickRouteToAvoidAnimation), sizeof(AIActionDriveAtOffset), sizeof(AIActionRollingRoadblock),
     sizeof(AIActionRollingStart)});

static_assert(AI_ACTION_SLOT_SIZE <= 560, "an action fits the slot size the pool was laid out with");
