#pragma once
// The record of one driver of a race: who drives, the driver's name and a copy of the car.
#include "cars/ride/RideInfo.h"

#include <cstdint>

struct SnapshotStream;

enum
{
    DRIVER_NAME_LENGTH = 16,
    DRIVER_AI_TYPE_TEST = 9,
};

class DriverInfo
{
  public:
    DriverInfo(int firstByte, int kind, const RideInfo *ride, const char *name, int aiType, int sixthByte);
    // An unused record of the race's driver array: no kind, no car, no name.
    DriverInfo() : DriverInfo(0, 0, nullptr, nullptr, 0, 0) {}
    ~DriverInfo() {}
    // Takes another record's driver, car, remote state and name.
    void CopyFrom(const DriverInfo &other) { *this = other; }

    // The AI type; while the AI's test flag is set any value but 254 and 255 reads as 9.
    int GetAIType() const;
    // The driver's class byte (the sixth constructor argument), read signed;
    // the AI's tuning table keeps an entry per class 0..2.
    int GetClass() const { return (int8_t)Byte6; }
    int GetKind() const { return Kind; }
    int GetCarType() const { return CarType; }
    // The car type chosen for the driver (the traffic models set it).
    void SetCarType(int type) { CarType = type; }
    // The name, always terminated (a name of 16 characters keeps all 16).
    const char *GetName() const { return Name; }
    RideInfo &GetRide() { return Ride; }
    const RideInfo &GetRide() const { return Ride; }
    uint8_t IsCounted() const { return CountedFlag; }
    // The driver's id byte (signed), which names the driver's car.
    int GetId() const { return (int8_t)Byte1; }
    void SetId(int id) { Byte1 = (uint8_t)id; }
    // The record's first byte: 0 or below for a driver that takes a grid slot.
    int GetFirstByte() const { return (int8_t)Byte0; }
    void SetFirstByte(int value) { Byte0 = (uint8_t)value; }
    // The grid slot (1..6) the driver starts from.
    int GetGridSlot() const { return Byte3; }
    void SetGridSlot(int slot) { Byte3 = (uint8_t)slot; }
    // A human driver whose car another machine drives (online races).
    bool IsRemote() const { return Remote != 0; }
    void SetRemote(bool on) { Remote = on ? 1 : 0; }
    void SetCounted(bool on) { CountedFlag = on ? 1 : 0; }
    // A place of its own to start from (the career keeps where the player stood): the flag, the
    // position and the 16-bit heading.
    void SetStartPlacement(const float position[3], int16_t heading);
    bool HasStartPlacement() const { return StartPlacementFlag != 0; }
    const float *GetStartPosition() const { return StartPosition; }
    int16_t GetStartHeading() const { return StartHeading; }

    void DoSnapshot(SnapshotStream *stream);

  private:
    uint8_t Byte0;
    uint8_t Byte1;
    uint8_t Reserved2;
    uint8_t Byte3;
    int32_t Kind;
    RideInfo Ride;
    uint8_t CountedFlag;
    uint8_t AIType;
    uint8_t Byte6;
    uint8_t Reserved7;
    int32_t Word;
    int32_t CarType;
    char Name[DRIVER_NAME_LENGTH + 1];
    uint8_t StartPlacementFlag;
    float StartPosition[3];
    int16_t StartHeading;
    uint8_t Remote = 0;
};

// The AI's test flag (set by the AI while it runs its test mode).
void SetDriverAITestFlag(bool on);
