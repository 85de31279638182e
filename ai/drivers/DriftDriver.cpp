#include "ai/drivers/DriftDriver.h"

#include "base/SnapshotStream.h"

void DriftDriver::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("DriftDriver");
    CarDriver::DoSnapshot(stream);
    stream->EndBlock();
}
