/*
 * Keeps the global world clock and saves or restores it. Stamps are earlier values of Ticks4000,
 * so an age is a difference against that counter. Reset and the initial value agree except in the
 * frame counter.
 */
#include "base/WorldTime.h"

#include "base/SnapshotStream.h"

WorldTime gWorldTime = {4000, 1.0f, WORLD_FRAME_COUNTER_START, 1, 0, 1, 0.0f, 0.0f};

void WorldTime::Reset()
{
    Ticks60 = 1;
    Ticks60Copy = 1;
    Ticks4000 = 4000;
    Seconds = 1.0f;
    Ticks60ThisFrame = 0;
    TimeStep = 0.0f;
    Carry = 0.0f;
    FrameCounter = 0;
}

bool IsWorldStampSet(int32_t stamp)
{
    return stamp != 0 && stamp != 0x7FFFFFFF;
}

float GetWorldStampAge(int32_t stamp)
{
    // At 12000 ticks, a stamp of 4000 is 8000 * 0.00025 = 2 seconds old.
    return IsWorldStampSet(stamp) ? (float)(gWorldTime.Ticks4000 - stamp) * 0.00025f : -1.0f;
}

bool WorldTime::Serialize(SnapshotStream *stream)
{
    // Copied first because reading overwrites the fields before the frame counter can be checked.
    const WorldTime before = *this;
    stream->BeginBlock("WorldTime");
    stream->Value32(&Ticks4000);
    stream->Value32(&Seconds);
    stream->Value32(&FrameCounter);
    stream->Value32(&Ticks60Copy);
    stream->Value32(&Ticks60ThisFrame);
    stream->Value32(&Ticks60);
    stream->Value32(&Carry);
    stream->EndBlock();
    if (stream->IsReading() && (FrameCounter < 0 || FrameCounter > WORLD_MAX_RESTORED_FRAME_COUNTER))
    {
        *this = before;
        stream->Fail();
    }
    return !stream->Failed;
}
