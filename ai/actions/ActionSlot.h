#pragma once
// The size of a slot of "AIActionSlotPool": the largest action class, so
// that every action fits any slot. It stays within the 560 bytes a slot was
// laid out with, on this build's native types.
#include "ai/actions/RacingActions.h"
#include "ai/actions/RecoveryActions.h"
#include "ai/actions/TrafficActions.h"

static constexpr size_t kActionSizes[] = {
    sizeof(AIActionPass), sizeof(AIActionAvoidAvoidable), sizeof(AIActionAvoidAvoidableAsTraffic),
    sizeof(AIActionDraft), sizeof(AIActionBlock), sizeof(AIActionNudgeAvoidable), sizeof(AIActionJustDrive),
    sizeof(AIActionDriveTrafficLane), sizeof(AIActionPullOver), sizeof(AIActionGetUnstuck),
    sizeof(AIActionIJustGotHit), sizeof(AIActionIJustGotHitDragRace), sizeof(AIActionAccidentRecovery),
    sizeof(AIActionHitWallDragRace), sizeof(AIActionStopDriving), sizeof(AIActionObeyTrafficIntersections),
    sizeof(AIActionPickRouteToAvoidAnimation), sizeof(AIActionDriveAtOffset), sizeof(AIActionRollingRoadblock),
    sizeof(AIActionRollingStart)};

static constexpr int LargestActionSize()
{
    size_t largest = 0;
    for (size_t s : kActionSizes)
        largest = s > largest ? s : largest;
    return (int)largest;
}

static constexpr int AI_ACTION_SLOT_SIZE = LargestActionSize();

static_assert(AI_ACTION_SLOT_SIZE <= 560, "an action fits the slot size the pool was laid out with");
