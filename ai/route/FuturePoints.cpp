#include "ai/route/FuturePoints.h"

#include "base/SnapshotStream.h"

int FuturePoints::RouteQuery(const bVector3 &, int, float *distance, float *lateral) const
{
    *distance = 0.0f;
    *lateral = 0.0f;
    return -1;
}

int FuturePoints::MeasureCar(const bVector3 &, int, float, float *distance) const
{
    *distance = 0.0f;
    return -1;
}

void FuturePoints::Snapshot(SnapshotStream *stream)
{
    stream->BeginBlock("FuturePoints");
    stream->Value32(&Count);
    stream->Value8(&RouteFixed);
    if (stream->IsReading()) Count = 0;
    stream->EndBlock();
}
