// STAND-IN: see the header.
#include "race/StylePoints.h"

#include "base/SnapshotStream.h"

int32_t StylePoints::OpponentResets = 0;
int32_t StylePoints::DriftSteps = 0;

void StylePointAccumulator::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("StylePointsAccum");
    // Total is the one field that goes through the stream; Closed and Updates stay out of the
    // snapshot.
    stream->Value32(&Total);
    stream->EndBlock();
}

void MiscStyleManager::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("MiscStyleManager");
    stream->EndBlock();
}

int StylePoints::GetCarRank(const Car *)
{
    // Every car gets 0, the value that stands for no rank.
    return 0;
}

void StylePoints::ResetOpponents()
{
    // The call is only counted; no ranking changes.
    OpponentResets++;
}

void StylePoints::UpdateDriftScoring()
{
    DriftSteps++;
}
