#pragma once
// The traffic car models: one entry per traffic car type (class code 2), of which at most seven
// models are loaded or queued with the car loader at once. At race load the race's traffic
// drivers are handed models by the traffic type of the area; while racing, every five seconds
// of world time, models used often enough are dropped and a random other one is loaded.
#include "base/bList.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/RideInfo.h"

#include <cstdint>

class Car;
struct SnapshotStream;

enum
{
    TRAFFIC_MAX_LOADED_MODELS = 7,
    // A model used more often than this (or than its density, when higher) may be dropped.
    TRAFFIC_MODEL_MIN_USES = 4,
};

struct StreamingTrafficCar : public bTNode<StreamingTrafficCar>
{
    RideInfo Ride;           // stock parts of the car type
    uint8_t Variation;       // the paint variation (skin number) the ride shows
    int32_t Handle;          // car-loader handle, 0 none
    int32_t LoadStamp;       // world ticks; 0 or 0x7FFFFFFF: not loaded
    int32_t LastUseStamp;    // world ticks
    int32_t Users;           // traffic cars using the loaded model now
    int32_t Uses;            // times applied since it was loaded
    int32_t Assigned;        // race drivers given this model at race load
    uint8_t Release;         // may be dropped once unused

    int GetCarType() const { return Ride.GetCarType(); }
    int GetDensity(int trafficType) const;
    bool IsKeptLoaded(int trafficType) const;
    bool IsLoaded() const;
    float GetLoadedAge() const;
    // A new paint variation: the car type's skin pick from the seed; the base paint follows it.
    void PickVariation(uint32_t *seed);
    void DoSnapshot(SnapshotStream *stream);
};

struct StreamingTrafficCarManager
{
    int32_t LoadedCount;     // models loaded or queued
    RideInfo DefaultRide;    // a copy of the first model's ride
    bTList<StreamingTrafficCar> Models;
    int32_t ModelCount;
    StreamingTrafficCar Storage[CAR_TYPE_COUNT];
    uint8_t Built;

    // Once per run: a model for every traffic car type in car-type order, then Reset.
    void Build();
    // Every model unassigned and unloaded with a fresh random paint; nothing loaded.
    void Reset();
    // The 5-second streaming step while racing.
    void Update();
    // Race load: the traffic drivers' car types for the area's traffic type.
    void AssignModels(int trafficType);
    // Race load: queues every assigned model and starts the loader.
    void LoadAssignedModels();
    // Race load: the world's traffic cars take the rides of their chosen models.
    void ApplyModels();
    // One traffic car takes its driver's model (the user counted).
    void ApplyModel(Car *car);
    // A traffic car leaves the world: its model has one user less.
    void DropUser(const Car *car);
    // The world's traffic is destroyed: every model released, the traffic drivers back on the
    // default ride.
    void ReleaseAll();
    StreamingTrafficCar *FindModel(int carType, int variation);
    const RideInfo &GetDefaultRide() const { return DefaultRide; }
    // Block "StreamingTrafficCarManager".
    void DoSnapshot(SnapshotStream *stream);

    // The traffic type of the area: the TRAFFIC_TYPE zone around the first player's car while
    // racing, else 0.
    static int GetAreaTrafficType();
    // Forgets the list (tests; the next Build builds it anew).
    void Clear();

  private:
    void StartLoading(StreamingTrafficCar *model);
    void Unload(StreamingTrafficCar *model);
};

extern StreamingTrafficCarManager TheStreamingTrafficCarManager;

// Builds the traffic models once; later calls do nothing.
void BuildTrafficRideList();
