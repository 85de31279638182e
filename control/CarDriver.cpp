/*
 * Puts a driver's inputs at rest and carries them through a snapshot, whose field order is the
 * stored format.
 */
#include "control/CarDriver.h"

#include "base/SnapshotStream.h"

CarDriver::CarDriver()
    : Steering(0), SteeringHigh(0), GearRequest(1), GearTarget(1), Gas(0.0f), Handbrake(0.0f), Brake(0.0f)
{
    Target.Clear();
    for (int i = 0; i < CAR_DRIVER_WHEELS; i++)
        HydraulicBounce[i] = HydraulicPressurize[i] = 0.0f;
}

void CarDriver::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("CarDriver");
    stream->Value16(&Steering);
    stream->Value32(&Gas);
    stream->Value32(&Brake);
    stream->Value32(&Handbrake);
    // Sign extension matters because gear requests can be negative, such as -1 for automatic.
    stream->Bytes(&GearRequest, 1, 4, true);
    stream->Bytes(&GearTarget, 1, 4, true);
    Target.DoSnapshot(stream);
    stream->EndBlock();
}
