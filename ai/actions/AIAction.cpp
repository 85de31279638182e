/*
 * Implements the common part of every AI action: its pool storage, time limit, status and
 * snapshot. An action is stamped with the world time when built, CheckStatus later combines the
 * virtual tests into one status, and HasEnded reads that stored status without testing again.
 */
#include "ai/actions/AIAction.h"

#include "ai/AIPools.h"
#include "ai/actions/DriveTargetBuilding.h"
#include "ai/actions/DrivingInformation.h"
#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "race/world/Car.h"

AIPlan::AIPlan(float timeLimit)
    : HasTimeLimit(timeLimit >= 0.0f ? 1 : 0), StartStamp(gWorldTime.Ticks4000), TimeLimit(timeLimit),
      Status(AI_PLAN_RUNNING)
{
}

void AIPlan::DoSnapshot(SnapshotStream *stream)
{
    // Values are streamed by position, so the order and widths here are the snapshot format.
    stream->BeginBlock("AIPlan");
    stream->Value8(&HasTimeLimit);
    stream->Value32(&StartStamp);
    stream->Value32(&TimeLimit);
    stream->Value32(&Status);
    stream->EndBlock();
}

void *AIAction::operator new(size_t size) noexcept
{
    SlotPool *pool = GetAIPool(AI_POOL_ACTIONS);
    // As the operator is noexcept, a null result makes the new expression skip the constructor and
    // yield null, so whoever creates an action must test for it. A class too large for the slot is
    // turned away the same way.
    return pool != nullptr && size <= (size_t)pool->SlotSize ? SlotPool::Malloc(pool) : nullptr;
}

void AIAction::operator delete(void *slot)
{
    SlotPool *pool = GetAIPool(AI_POOL_ACTIONS);
    if (slot != nullptr && pool != nullptr) SlotPool::Free(pool, slot);
}

AIAction::AIAction(int type, int priority, float timeLimit)
    : AIPlan(timeLimit), TargetSpeed(0.0f), HoldTime(0.0f), ThirdValue(0.0f), UseRouteSpeed(1), Go(1),
      CatchUpAllowed(1), NitrousRequested(0), Priority(priority), Type(type)
{
    Target.Clear();
    Target.RestartEmpty();
}

void AIAction::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIAction");
    Target.DoSnapshot(stream);
    stream->Value32(&TargetSpeed);
    // The third value goes before the hold time, unlike the order of the fields in the class.
    stream->Value32(&ThirdValue);
    stream->Value32(&HoldTime);
    stream->Value8(&UseRouteSpeed);
    stream->Value8(&CatchUpAllowed);
    stream->Value8(&Go);
    stream->Value8(&NitrousRequested);
    stream->Value32(&Priority);
    AIPlan::DoSnapshot(stream);
    stream->EndBlock();
}

void AIAction::OnEnd(DrivingInformation *info)
{
    if (info != nullptr && info->Owner != nullptr) info->Owner->SetDebugColour(nullptr, false);
}

bool AIAction::IsTimeUp(DrivingInformation *)
{
    // The stamp counts 4000 ticks a second, so a limit of 2 s is up once more than 8000 ticks have
    // passed; exactly 8000 is still in time.
    return HasTimeLimit && (float)(gWorldTime.Ticks4000 - StartStamp) * 0.00025f > TimeLimit;
}

int AIAction::CheckStatus(DrivingInformation *info)
{
    // Starts afresh, so an earlier result does not stick when its test no longer holds.
    Status = AI_PLAN_RUNNING;
    if (IsTimeUp(info)) Status = AI_PLAN_TIMED_OUT;
    if (ShouldAbandon(info)) Status = AI_PLAN_ABANDONED;
    if (IsComplete(info)) Status = AI_PLAN_COMPLETE;
    return Status;
}

bool AIAction::BuildFromInfoChoice(DrivingInformation *info)
{
    // The information must not be null here, unlike in OnEnd.
    return BuildFromChoice(info->Choice, &Target, info);
}

bool AIAction::HasEnded() const
{
    return Status == AI_PLAN_COMPLETE || Status == AI_PLAN_ABANDONED || (Status == AI_PLAN_TIMED_OUT && HasTimeLimit);
}

