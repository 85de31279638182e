#pragma once
// STAND-IN: the plan base alone, as the goals need it; the AI driving work brings the plans and actions with their slot pool.
// A plan with a start, an optional time limit and a status: the base of the
// AI's goals and actions.
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"

#include <cstdint>

enum AIPlanStatus
{
    AI_PLAN_RUNNING = 0,
    AI_PLAN_COMPLETE = 1,
    AI_PLAN_ABANDONED = 2,
    AI_PLAN_TIMED_OUT = 3,
};

// Time limits below 0 mean none.
static const float AI_PLAN_NO_TIME_LIMIT = -1.0f;

class AIPlan
{
  public:
    // Started now; a limit of 0 or more is a time limit.
    explicit AIPlan(float timeLimit)
        : HasTimeLimit(timeLimit >= 0.0f ? 1 : 0), StartStamp(gWorldTime.Ticks4000), TimeLimit(timeLimit),
          Status(AI_PLAN_RUNNING)
    {
    }
    virtual ~AIPlan() {}
    AIPlan(const AIPlan &) = delete;
    AIPlan &operator=(const AIPlan &) = delete;

    // Block "AIPlan": has time limit (1 byte), start stamp, time limit, status.
    virtual void DoSnapshot(SnapshotStream *stream)
    {
        stream->BeginBlock("AIPlan");
        stream->Value8(&HasTimeLimit);
        stream->Value32(&StartStamp);
        stream->Value32(&TimeLimit);
        stream->Value32(&Status);
        stream->EndBlock();
    }

    uint8_t HasTimeLimit;
    int32_t StartStamp;  // world ticks
    float TimeLimit;     // seconds; below 0 none
    int32_t Status;      // AIPlanStatus
};
