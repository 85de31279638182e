#pragma once
// The online state of a car in an online race: the car-state payload of the
// peer messages (pose, motion, hydraulics, driver and engine) written from
// the local car and read into a remote one, the remote car's timed samples
// and their smoothing into the car every frame, and the plausibility check of
// nitrous, speed and acceleration that every machine runs on every car.
#include "base/Average.h"
#include "base/bList.h"
#include "base/bQuaternion.h"
#include "base/bVector.h"
#include "race/online/ExtrapolatedState.h"

#include <cstdint>

struct BitReader;
struct BitWriter;
class Car;
class DriverInfo;

enum
{
    ONLINE_GROUP_POSE = 1,
    ONLINE_GROUP_MOTION = 2,
    ONLINE_GROUP_HYDRAULICS = 4,
    ONLINE_GROUP_DRIVER = 8,
    ONLINE_MAX_SAMPLES = 10,
    ONLINE_CAR_PARTS = 170,
    ONLINE_NO_PART = 16000,
};

// A car state as the message carries it.
struct OnlineCarDecoded
{
    bVector3 Position;
    bQuaternion Orientation;
    bVector3 Velocity;
    bVector3 AngularVelocity;
    bVector3 Acceleration;
    float NitrousSeconds;
    uint8_t NitrousBoost;
    uint8_t Fade;
    uint8_t BodyFlags[3];   // settling, car contact, collides with cars
    float ShiftQuality;
    uint16_t Steering;
    float Gas;
    float Brake;
    float Handbrake;
    float Hydraulic[4];
    int32_t Gear;
    float EngineSpeed;
};

struct OnlineCarState
{
    Car *OwnerCar;
    bTList<ExtrapolatedState> Samples;   // oldest first
    int32_t SampleCount;
    ExtrapolatedState Current;
    uint8_t ResetToLast;
    int32_t VelocityJumpStamp;            // world ticks
    bVector3 LastVelocity;
    OnlineCarDecoded Decoded;
    bVector3 AccelerationSum;
    int32_t AccelerationCount;
    Average Latency;                      // ms over 10 messages
    float LastStamp;
    int32_t LastLatency;
    int32_t MessageCount;
    uint8_t BoostRunning;
    uint8_t FadeRunning;
    float MessageRate;                    // messages a second the blend time allows for

    // Plausibility (real-time ticks).
    float NitrousAllowance;               // seconds; -1 not yet taken
    int32_t NitrousBoostStamp;
    int32_t AirborneStamp;
    int32_t ContactStamp;
    int32_t BoostWindowStamp;
    float BoostShiftQuality;
    float IntervalStartSpeed;
    float IntervalEndSpeed;
    int32_t IntervalStamp;
    Average AccelerationAverage;
    Average SpeedAverage;

    // Sets the remote car's brake to 1.
    explicit OnlineCarState(Car *car);
    ~OnlineCarState();
    OnlineCarState(const OnlineCarState &) = delete;
    OnlineCarState &operator=(const OnlineCarState &) = delete;

    void Write(BitWriter &writer, int groups);
    // False when the message was dropped (stamped too far ahead, or cut short).
    bool Read(BitReader &reader, float timeStamp, int groups);
    void Apply(const OnlineCarDecoded &decoded, float timeStamp);
    // One frame's acceleration sample of the local car, averaged into the next message.
    void AccumulateAcceleration(const bVector3 &a);

    // Smoothing of a remote car before physics, and its samples' advance after it.
    void Extrapolate(float dt);
    void StepRemote(float dt);

    void CheckPlausibility(float dt);
    int CountContactSigns() const;
    float GetAccelerationLimit(float speed) const;
    float GetNitrousAllowanceFraction() const;
    void AddNitrousAllowance(float scoreDelta);

    void ClearSamples();
};

// The car description: type, digest, part sets, upgrades, tuning and parts.
uint32_t WriteCarDescription(DriverInfo *driver, BitWriter &writer, bool withParts);
// Reads a description into the driver's car; false (the car left as it was)
// when the description is cut short or names a car type beyond the table.
bool ReadCarDescription(DriverInfo *driver, BitReader &reader, int skin, uint32_t *digest);
void WriteDriverDescription(int driverIndex, BitWriter &writer);
bool ReadDriverDescription(DriverInfo *driver, BitReader &reader, char name[16]);
