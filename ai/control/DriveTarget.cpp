/*
 * Empties a drive target and carries it through a snapshot stream, one routine serving both saving
 * and loading.
 */
#include "ai/control/DriveTarget.h"

#include "base/SnapshotStream.h"

#include <cstring>

void DriveTarget::Clear()
{
    memset(this, 0, sizeof(*this));
}

void DriveTarget::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("DriveTarget");
    stream->Value8(&Count);
    stream->Value8(&NextPoint);
    stream->Value32(&Values[0]);
    stream->Value32(&Values[1]);
    stream->Value32(&ClearedTime);
    stream->Value32(&Length);
    stream->Value8(&RestartFlag);
    stream->Value8(&FromChoice);
    // Count has just been read and bounds the loop below, so it is checked against the 20-slot
    // arrays first; with Count 0 no point is touched.
    if (stream->IsReading() && (Count < 0 || Count > DRIVE_TARGET_MAX_POINTS || NextPoint > DRIVE_TARGET_MAX_POINTS))
    {
        Count = 0;
        NextPoint = 0;
        stream->Fail();
    }
    for (int i = 0; i < Count; i++)
    {
        stream->Vector3(&Points[i]);
        stream->Value16(&SegmentIndices[i]);
        stream->Value16(&RoadNumbers[i]);
        stream->Value8(&LaneCodes[i]);
    }
    stream->EndBlock();
}
