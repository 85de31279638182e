/*
 * Builds, queries and snapshots the record of one race driver, which owns its own copy of the
 * ride. The AI type is stored as given and filtered through a flag shared by all drivers when it
 * is read.
 */
#include "cars/ride/DriverInfo.h"

#include "base/SnapshotStream.h"
#include "base/bString.h"

#include <cstring>

static bool sAITestFlag = false;

void SetDriverAITestFlag(bool on)
{
    sAITestFlag = on;
}

DriverInfo::DriverInfo(int firstByte, int kind, const RideInfo *ride, const char *name, int aiType, int sixthByte)
    : Byte0(0), Byte1((uint8_t)firstByte), Reserved2(0), Byte3(0), Kind(kind), CountedFlag(0),
      AIType((uint8_t)aiType), Byte6((uint8_t)sixthByte), Reserved7(0), Word(0), CarType(-1),
      StartPlacementFlag(0), StartHeading(0)
{
    if (ride != nullptr)
        Ride = *ride;
    // Taken after the copy, so it follows the given ride and not the default-constructed one.
    CarType = Ride.GetCarType();
    memset(Name, 0, sizeof(Name));
    if (name != nullptr)
        bStrNCpy(Name, name, DRIVER_NAME_LENGTH);
    Name[DRIVER_NAME_LENGTH] = 0;
    StartPosition[0] = StartPosition[1] = StartPosition[2] = 0.0f;
}

void DriverInfo::SetStartPlacement(const float position[3], int16_t heading)
{
    StartPlacementFlag = 1;
    for (int i = 0; i < 3; i++) StartPosition[i] = position[i];
    StartHeading = heading;
}

int DriverInfo::GetAIType() const
{
    if (sAITestFlag && AIType != 254 && AIType != 255)
        return DRIVER_AI_TYPE_TEST;
    return AIType;
}

// The start placement and the remote flag are not in the stream, so a read leaves them as they
// were.
void DriverInfo::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("DriverInfo");
    stream->Value8(&Byte0);
    stream->Value8(&Byte1);
    stream->Value8(&Byte3);
    stream->Value32(&Kind);
    Ride.DoSnapshot(stream);
    stream->Value8(&CountedFlag);
    stream->Value8(&AIType);
    stream->Value8(&Byte6);
    stream->Value32(&Word);
    stream->Bytes(Name, DRIVER_NAME_LENGTH);
    // The stream holds 16 characters without a terminator, so it is put back after a read.
    Name[DRIVER_NAME_LENGTH] = 0;
    stream->Value32(&CarType);
    stream->EndBlock();
}
