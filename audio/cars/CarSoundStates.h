#pragma once
// The sound states of cars: ZJXTunerCar for a local player's car,
// ZJXAITunerCar for an opponent (the computer's or a remote player's),
// ZJXTrafficCar for a traffic car. They carry what the car's sound objects
// read of the car: its engine set, its upgrade levels and the short-lived
// events the car simulation posts. Also here: which engine sets the opponents
// share, the shared engine slots, and how the traffic states follow the
// traffic cars nearest the listener.

#include "audio/states/SoundStates.h"

#include <cstdint>

struct EngineRow;
struct EngineSetRecord;
struct EngineExtraRecord;
class Car;
class DriverInfo;

enum
{
    CAR_ENGINE_FAMILIES = 3,
    CAR_ENGINE_SLOTS = 6,
    CAR_TRAFFIC_CARS = 16,
    CAR_MSG_GEAR = 1,
    CAR_MSG_BOTTOM_OUT = 5,
    CAR_MSG_6 = 6,
    CAR_MSG_7 = 7,
    CAR_MSG_8 = 8,
    CAR_MSG_GEAR_EFFECT = 9,
    CAR_MSG_10 = 10,
    CAR_MSG_ACTIVATED = 11,
    DRIVE_BY_KIND_NEAR_MISS = 9,
};

// The distance under which a traffic car is heard.
const float TRAFFIC_HEARING_DISTANCE = 70.0f;

// The engine id of a car type (18 for a type without its own).
int SndEngineIdOfCarType(int carType);
// The engine family (0, 1 or 2) of an engine id.
int SndEngineFamily(int engineId);
// Whether an engine set may be used by a family.
bool SndEngineSetAllowed(int family, int setIndex);
// A random engine set of a family, from the audio's own random sequence.
int SndRandomEngineSet(int family);

// A drive-by handed to the drive-by states (audio/world/DriveBys.h): the
// object kind (1 tree, 5 post-like, 9 near miss), the car state that caused
// it, its speed (the source car's, or the two cars' difference for a near
// miss) and the place.
struct SndDriveByRecord
{
    int32_t ObjectKind;
    void *Source;
    float Speed;
    int32_t Unused;
    float Position[3];
};

struct ZJXCar : CSTATE_Base
{
    // A car state that goes lets go of the drive-bys it caused.
    ~ZJXCar() override;
    // Binds the driver before the car exists: engine id, tier, upgrade levels,
    // engine row and set, alternate bank and extra record.
    virtual void AttachDriver(DriverInfo *driver);
    DriverInfo *GetDriver() const { return Driver; }
    // Start, Update and PostUpdate work only once a car is attached.
    void Start() override;
    void Update(float dt) override;
    void PostUpdate() override;
    int GetEngineTier() const { return EngineTierCopy; }
    // A message of the car simulation: kinds 7 and 8 here, more in the
    // derived states; unknown kinds are ignored.
    virtual void PostMessage(int kind, int value, float extra);
    // Refreshes the view value and the in-car flag.
    virtual void RefreshView() { InCar = 0; }
    virtual void SetViewLevel() { ViewLevel = 512; }
    // Stores the engine set of an index (its record, null when none).
    void SetEngineSet(int setIndex);

    uint8_t Started = 0;
    uint8_t *NotifyFlag = nullptr;
    DriverInfo *Driver = nullptr;
    int32_t AlternateBank = 0;
    int32_t EngineSetIndex = -1;
    const EngineSetRecord *EngineSet = nullptr;
    const EngineExtraRecord *EngineExtra = nullptr;
    const EngineRow *Row = nullptr;
    int32_t EngineId = 0;
    int32_t EngineTier = 0;
    int32_t EngineTierCopy = 0;
    // Upgrade levels of the categories 4, 2, 8 and 1, in that order.
    int32_t UpgradeLevels[4] = {};
    int32_t ViewValue = 0;
    int32_t InCar = 0;
    int32_t ViewLevel = 0;
    uint8_t Msg8Flag = 0;
    float Msg8Value = 0.0f;
    float Msg8Time = 0.0f;
    uint8_t Msg7Flag = 0;
    int32_t Msg7Value = 0;
    float Msg7Time = 0.0f;
    // Written by the car's sound controllers, read by its sound objects.
    void *PhysicsLink = nullptr;
    float SmoothedThrottle = 0.0f;
    float SoundSpeed = 1000.0f;
    int32_t OnThrottle = 0;
    int32_t Gear = 0;
    float RawThrottle = 0.0f;
    float EngineSpeed = 0.0f;
    float DriveByPosition[3] = {};
    float DriveByDistance = 0.0f;
};

struct ZJXTunerCar : ZJXCar
{
    const SndClassRecord *GetClassRecord() const override;
    void Update(float dt) override;
    void PostMessage(int kind, int value, float extra) override;
    void RefreshView() override;
    void SetViewLevel() override { ViewLevel = 0; }

    uint8_t Msg5Flag = 0;
    int32_t Msg5Strength = 0;
    uint8_t Msg6Flag = 0;
    int32_t Msg6Value = 0;
    uint8_t Msg10Flag = 0;
    int32_t Msg10Value = 0;
    uint8_t Msg9Flag = 0;
    uint8_t FirstFrame = 1;
};

struct ZJXAITunerCar : ZJXCar
{
    const SndClassRecord *GetClassRecord() const override;
    void AttachDriver(DriverInfo *driver) override;
    // Takes the next filled engine slot's set when its own is not loaded.
    void AttachCar(Car *car) override;
    void Update(float dt) override;
    void PostMessage(int kind, int value, float extra) override;
    // A near miss with the nearest local player's car (closer than 8, speed
    // difference 15 or more) hands a drive-by record to a free drive-by state.
    void CheckNearMiss();

    int32_t EngineFamily = 0;
    uint8_t Msg1Flag = 0;
    SndDriveByRecord NearMiss = {};
};

struct ZJXTrafficCar : CSTATE_Base
{
    const SndClassRecord *GetClassRecord() const override;
    void AttachEmitter(Car *car);
    void DetachEmitter();

    uint8_t Attached = 0;
    Car *AttachedCar = nullptr;
    // Set for the car types 35, 37, 38, 39, 41, 42 and 43.
    uint8_t TypeFlag = 0;
};

// The engine sets whose opponent banks are loaded for the race.
struct SndEngineSlot
{
    int32_t SetIndex;
    const EngineSetRecord *Set;
};
struct SndEngineSlots
{
    SndEngineSlot Slots[CAR_ENGINE_SLOTS];
    int32_t Next;
    int32_t Cursor;
};
extern SndEngineSlots gSndEngineSlots;
void SndClearEngineSlots();
int SndFilledEngineSlots();
bool SndEngineSlotHolds(int setIndex);
// Puts a set into the next slot; false when it is there already or all are full.
bool SndAddEngineSlot(int setIndex);

// Shares out the opponents' engine sets: at most three distinct sets for all,
// each opponent one of its own family.
void AssignOpponentEngineSets(ZJXAITunerCar *const *states, int count);

// The car managers' work around the plain manager steps.
void SndCarManagerCreated(SndStateManager *m);
void SndCarManagerCollectedBanks(SndStateManager *m);
void SndCarManagerBeforeUpdate(SndStateManager *m);
void SndCarManagerAfterUpdate(SndStateManager *m);

// Set for one frame when the race coordinator's state changed.
extern uint8_t gSndRaceStateChanged;
