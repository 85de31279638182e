#include "ai/drivers/PsychoDriver.h"

#include "base/SnapshotStream.h"
#include "race/world/Car.h"

void PsychoDriver::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("PsychoDriver");
    CarDriver::DoSnapshot(stream);
    stream->EndBlock();
}

int PsychoDriver::GetCarId()
{
    return TheCar != nullptr ? TheCar->CarId : -1;
}
