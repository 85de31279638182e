#include "physics/collision/Smokeables.h"

#include "base/SnapshotStream.h"

enum
{
    SMOKEABLE_BITMAP_BYTES = 256,
};

static uint8_t sConsumedInstances[SMOKEABLE_BITMAP_BYTES];
static int32_t sFirstActiveCounter;

void InitSmokeables() {}
void ShutdownSmokeables() {}
void UpdateSmokeablePruning() {}

void DoSnapshotAllSmokeables(SnapshotStream *stream)
{
    stream->BeginBlock("AllSmokeables");
    stream->Bytes(sConsumedInstances, SMOKEABLE_BITMAP_BYTES);
    int16_t end = -1;
    stream->Value16(&end);
    if (stream->IsReading() && end != -1) stream->Fail();
    stream->Value32(&sFirstActiveCounter);
    stream->EndBlock();
}
