#pragma once
// Sound states and their managers. A state owns the sound objects and
// controllers of one emitter (a car, a collision, a plane, the global sounds);
// nine managers, one per emitter kind, make the states for the front end or a
// race and drive them every frame.

#include "audio/states/SndBase.h"

#include <cstdint>

struct SndClassRecord;
struct SndStateManager;
class Car;
class DriverInfo;

enum SndStateKind
{
    SND_KIND_MAIN = 0,
    SND_KIND_PLAYER_CAR = 1,
    SND_KIND_AI_CAR = 2,
    SND_KIND_TRAFFIC = 3,
    SND_KIND_FOUNTAIN = 4,
    SND_KIND_COLLISION = 5,
    SND_KIND_DRIVE_BY = 6,
    SND_KIND_PLANE = 7,
    SND_KIND_TRAIN = 8,
};

// The most controllers a state sorts.
const int SND_MAX_STATE_CONTROLLERS = 64;

struct CSTATE_Base
{
    virtual ~CSTATE_Base();
    // Makes the objects of the mask, then every controller they and their
    // controllers ask for (once per class index), sorted by class index.
    virtual void Setup(uint32_t objectMask);
    // Every object appends the banks it needs to the bank list.
    virtual void CollectBanks();
    virtual void AttachCar(Car *car) { Emitter = car; }
    // Init of every object, then of every controller.
    virtual void Start();
    virtual void Update(float dt);
    // UpdateParams of every object.
    virtual void PostUpdate();
    // Deletes every controller, then every object.
    virtual void DestroyAll();
    virtual const SndClassRecord *GetClassRecord() const = 0;
    const char *GetName() const;

    // The state's controller of a class index, made (and attached) when
    // missing; null for -1 or when it cannot be made.
    SndBase *GetOrCreateController(int classIndex);
    SndBase *FindController(int classIndex) const;
    SndBase *FindObject(int classIndex) const;
    void AddControllers(uint32_t mask);
    // Tells every object that the emitter was attached (or detached).
    void TellObjectsOfEmitter(bool attached);

    CSTATE_Base *NextState = nullptr;
    CSTATE_Base *PrevState = nullptr;
    SndStateManager *Manager = nullptr;
    int32_t Slot = 0;
    int32_t Kind = 0;
    int32_t Key = 0;
    SndBase *Controllers = nullptr;
    SndBase *Objects = nullptr;
    uint32_t ObjectMask = 0;
    int32_t ObjectCount = 0;
    int32_t ControllerCount = 0;
    void *Emitter = nullptr;
    float Elapsed = 0.0f;
    float LastDt = 0.0f;
};

// The global state: music, speech, ambience, front-end and scene sounds.
struct CSTATE_Main : CSTATE_Base
{
    const SndClassRecord *GetClassRecord() const override;
};

// The car states (kinds 1 to 3) are in audio/cars/CarSoundStates.h.

// The world and collision states (kinds 4 to 8): attached to and detached
// from emitters as these come and go.
struct CSTATE_World : CSTATE_Base
{
    virtual void AttachEmitter(void *emitter);
    virtual bool DetachEmitter();

    uint8_t Attached = 0;
    void *AttachedEmitter = nullptr;
    int32_t Extra = 0;
};
struct CSTATE_Fountain : CSTATE_World
{
    const SndClassRecord *GetClassRecord() const override;
};
struct CSTATE_Collision : CSTATE_World
{
    const SndClassRecord *GetClassRecord() const override;
};
struct CSTATE_DriveBy : CSTATE_World
{
    const SndClassRecord *GetClassRecord() const override;
};
struct CSTATE_Plane : CSTATE_World
{
    const SndClassRecord *GetClassRecord() const override;
};
struct CSTATE_Train : CSTATE_World
{
    const SndClassRecord *GetClassRecord() const override;
};

struct SndStateManager
{
    virtual ~SndStateManager();
    void Init(int kind, int maxStates);
    // Makes this kind's states for the coming front end or race.
    void CreateStates(int gameMode);
    void CollectBanks();
    // Kinds 1 and 2: the state of the car's driver takes the car; kind 3
    // records the traffic car. Null otherwise.
    CSTATE_Base *AttachCar(Car *car);
    void Start();
    void Update(float dt);
    void PostUpdate();
    void DestroyAll();
    // Kinds 1 and 2: the state of the emitter goes; kind 3 forgets the car.
    void RemoveState(void *emitter);
    // Kinds 4 to 8: the first state with no emitter attached, or null.
    CSTATE_World *FindFreeState();

    // A new state of the manager's kind appended to the list, or null once
    // the manager holds its maximum.
    CSTATE_Base *CreateState(int key);
    // The state of a slot, or null.
    CSTATE_Base *StateAt(int slot) const;
    // The first state of a key, or null.
    CSTATE_Base *FindState(int key) const;

    float Elapsed = 0.0f;
    float LastDt = 0.0f;
    int32_t Kind = 0;
    CSTATE_Base *States = nullptr;
    int32_t MaxStates = 0;
    int32_t StateCount = 0;
    uint8_t Active = 0;
    // Kind 3 only: the traffic cars recorded, each in an entry that stays its
    // own until the car is removed (null entries are free).
    Car *TrafficCars[16] = {};
    int32_t TrafficCarCount = 0;
};

// The manager capacities by kind.
extern const int kSndManagerCapacity[9];
// The shared bank-already-requested flags of the car object classes.
extern uint8_t gSndSharedBankRequested[16];
// True while the audio manager's pause is in force.
bool SndIsAudioPaused();
