#pragma once
// The world's traffic teleporter: keeps the traffic cars (the world's cars after its racers)
// around the human players. Once a second (every 0.3 s in drag races) it walks on through the
// traffic cars and re-places, near a player, a car that fell out of sight or was parked; a car
// that cannot be placed is parked until a later pass. It also steps the traffic intersections,
// streams the traffic models every 5 s, and parks or wakes all traffic for scripted scenes.
#include <cstdint>

class Car;
class World;
struct SnapshotStream;

static const float TRAFFIC_NO_SPAWN_DISTANCE = 99999.0f;

struct TrafficTeleporter
{
    float Timer;          // seconds until the next pass
    int32_t WalkIndex;    // the traffic car handled last
    uint8_t Active;       // 0 while a scene has parked the traffic
    int32_t RoadTurn;     // the block's spare int: the turn of the road placement's start roads
    int32_t ModelStamp;   // world ticks of the last model-streaming step

    // World creation: timers, emitters, models and the traffic cars' states.
    void Init(World *world);
    void Destroy();
    void Update(float dt);
    void ParkAll();
    // Parks every traffic car as ParkAll does and hides it until it is woken.
    void HideAll();
    void WakeAll();
    // One traffic car parked (hidden, no collisions, no mover) and flagged for placement.
    void ParkCar(Car *car);
    void ParkAllForPlacement();
    // Block "TrafficTeleporter".
    void DoSnapshot(SnapshotStream *stream);

    bool NeedsPlacement(const Car *car) const;
    // How far from the car traffic is placed: by the TRAFFIC_TYPE zone around it and the
    // race's traffic level; TRAFFIC_NO_SPAWN_DISTANCE outside every zone or near a jam.
    float SpawnDistance(const Car *car) const;
    bool PlaceTrafficCar(Car *car, const float *distances);

  private:
    float PassPeriod() const;
};

// Whether the world has traffic: the race's traffic level is set and one of its drivers drives
// a traffic car.
bool RaceHasTraffic();

// Puts the race's teleporter behind the race's AI links (creation, update, snapshot, resets and
// removals, the race-start placement).
void InstallTrafficTeleporterLinks();
