#pragma once
// The world: the running simulation of one race or one free-roam drive. It
// owns every car in play (human players first, then computer racers, then
// traffic), keeps the human cars' positions for distance queries, has its own
// random generator, and is stepped once a frame by the main loop. There is
// one world at a time; TheWorld names it while it exists.
#include "base/bList.h"
#include "base/bVector.h"
#include "race/world/Car.h"

#include <cstdint>

class CarController;
class CarDriver;
class CarMover;
struct SnapshotStream;
struct TrafficTeleporter;

enum
{
    WORLD_MAX_CARS = 22,
    WORLD_PLAYER_SLOTS = 6,
    WORLD_MAX_TIME_CALLBACKS = 16,
};

// Empty player slots and distances with no player car.
static const float WORLD_NO_PLAYER = 9999999.0f;

// A time callback runs once when the world's time-callback delay runs out;
// its argument is a player index (-1 for none).
typedef void (*WorldTimeCallback)(int playerIndex);

// The cars by slot with their controllers, drivers and movers, refreshed when
// the car array is rebuilt and whenever a car changes its controller or mover.
struct WorldCarSlotTables
{
    Car *Cars[WORLD_MAX_CARS];
    int32_t MoverKinds[WORLD_MAX_CARS];
    CarMover *Movers[WORLD_MAX_CARS];
    int32_t ControllerKinds[WORLD_MAX_CARS];
    CarController *Controllers[WORLD_MAX_CARS];
    CarDriver *Drivers[WORLD_MAX_CARS];

    void SetController(int slot, int kind, CarController *controller, CarDriver *driver);
    void SetMover(int slot, int kind, CarMover *mover);
    void ClearRow(int slot);
};

extern WorldCarSlotTables TheCarSlotTables;

class World
{
  public:
    // Builds the world and its services and makes it the current world.
    World();
    // Destroys the cars and the services and clears the current world.
    ~World();
    World(const World &) = delete;
    World &operator=(const World &) = delete;

    // Creates a car for a driver at a start position (or where a car state
    // stands), gives it its controller and mover and links it last. The car
    // array is rebuilt by the caller.
    Car *AddCar(const CarStartPosition *start, DriverInfo *driverInfo, int controllerKind,
                const CarState *fromCarState);
    void RebuildCarArray();
    Car *FindCar(int carId) const;
    Car *GetCar(int index) const { return index >= 0 && index < CarCount ? Cars[index] : nullptr; }

    // The base random routines on the world's own seed.
    uint32_t RandomInt(uint32_t n);
    float RandomFloat(float n);

    float GetDistanceToNearestPlayer(const bVector3 &point) const;
    float GetDistance2DToNearestPlayer(const bVector3 &point) const;
    float GetTrackDistanceToNearestPlayer(float trackDistance) const;
    bool IsNearAnyCar(const bVector3 &point, float radius, const Car *exceptCar) const;

    // The per-frame step with the world time step in seconds.
    void Update(float dt);
    // The physics step of every dynamic collision body.
    void UpdateBodies(float dt);
    // Block "World".
    void DoSnapshot(SnapshotStream *stream);

    // The time-scale record: set puts the two scales and the callback in one
    // operation, clear returns to normal time with no callback.
    void SetTimeScale(float scale, float scale2, WorldTimeCallback callback, int playerIndex);
    void ClearTimeScale();
    // Once a frame before the world step: counts the callback delay down by
    // the real frame time and runs the callback when it runs out.
    void UpdateTimeCallback(float realFrameTime);
    // The frame's world time step: the frame step (recorded in the replay, or
    // its recorded value while a replay plays) times the time scale.
    float GetTimeStep(float frameStep) const;
    // A hold of the world that the main loop honours; nothing in the race sets it yet.
    bool IsHalted() const { return HaltFlag || HaltTimer > 0.0f; }
    void ClearHalt(float realFrameTime);

    // 16-bit hash of the world time and the cars' positions, on the joylog's
    // checksum channel each world step.
    uint16_t ComputeHash() const;
    // A 64-bit hash of the world's checksum-mode snapshot, for comparing two
    // runs field by field.
    uint64_t ComputeDebugHash();

    // A car pointer travels as the car's id in one byte (-1 for none).
    static void SnapshotCarRef(SnapshotStream *stream, Car **car);
    static Car *FindCarById(int id);

    bTList<Car> CarList;
    int32_t CarCount;
    int32_t HumanCount;
    int32_t RacerCount;
    Car *Cars[WORLD_MAX_CARS];
    bVector3 PlayerPositions[WORLD_PLAYER_SLOTS];
    float PlayerTrackDistances[WORLD_PLAYER_SLOTS];
    uint32_t RandomSeed;
    // Set while a snapshot is read into the world: movers rebuilt for their
    // blocks draw nothing from the generator the snapshot restores.
    uint8_t ReadingSnapshot;
    float TimeCallbackDelay;
    float TimeScale;
    float TimeScale2;
    WorldTimeCallback TimeCallback;
    int32_t TimeCallbackPlayer;
    TrafficTeleporter *Teleporter;
    int32_t QueryCounterA;
    int32_t AiQueryCounter;
    bPList *WallCollisionManager;
    float HaltTimer;
    bool HaltFlag;

  private:
    void RefreshPlayerSlots();
    void RunControllers(float dt);
    void SortCarList();
    bool CheckConsistency();
};

// Null while no world exists.
extern World *TheWorld;

// Time callbacks travel in snapshots by number: a callback must be
// registered before a world that uses it is saved. Returns its number
// (1..16), 0 when the table is full.
int RegisterWorldTimeCallback(WorldTimeCallback callback);
