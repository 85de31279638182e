/*
 * Keeps a choice's stamp in step with its rate, so that a jump chosen again and again still
 * carries the time it was first chosen.
 */
#include "ai/actions/DrivingChoice.h"

#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bMath.h"

bool DrivingChoice::IsJump() const
{
    return bAbs(Rate - DRIVING_RATE_JUMP) <= 0.001f;
}

bool DrivingChoice::IsStampSet() const
{
    return IsWorldStampSet(Stamp);
}

void DrivingChoice::Set(int line, float offset, float rate)
{
    // All three are stored before the test below, because IsJump reads the new Rate.
    Line = line;
    Offset = offset;
    Rate = rate;
    if (!IsJump())
        Stamp = 0;
    else if (!IsStampSet())
        Stamp = gWorldTime.Ticks4000;
}

void DrivingChoice::SetLine(int line)
{
    Line = line;
    Offset = 0.0f;
    Rate = DRIVING_RATE_SET_LINE;
    Stamp = 0;
}

void DrivingChoice::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("DrivingChoice");
    // Reading and writing share this order, so changing it breaks stored snapshots.
    stream->Value32(&Line);
    stream->Value32(&Offset);
    stream->Value32(&Rate);
    stream->Value32(&Stamp);
    stream->EndBlock();
}
