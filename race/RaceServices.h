#pragma once
// What the race reads of and asks of the subsystems above it: the AI and
// traffic, the car renderer, audio, animation and cameras, the career and the
// program shell. Each owner installs its entries at start-up; an entry left
// null answers as if its subsystem had nothing to do (no traffic teleporter,
// no render data, no sound, no places).
#include "base/bVector.h"

#include <cstdint>

class Car;
class CarController;
struct SnapshotStream;
struct TrafficTeleporter;
struct TriggerSphere;

enum TriggerPlaceSource
{
    TRIGGER_PLACE_EVENT_MARKERS = 0,  // the career's world-map event markers (key: event kind)
    TRIGGER_PLACE_GAME_TIPS = 1,
    TRIGGER_PLACE_BANKS = 2,          // every position of every bank group
};

struct TriggerPlace
{
    bVector3 Position;
    int32_t Key;
};

struct RaceServices
{
    // AI and traffic.
    TrafficTeleporter *(*CreateTrafficTeleporter)();
    void (*DestroyTrafficTeleporter)(TrafficTeleporter *teleporter);
    void (*UpdateTrafficTeleporter)(TrafficTeleporter *teleporter, float dt);
    void (*SnapshotTrafficTeleporter)(TrafficTeleporter *teleporter, SnapshotStream *stream);
    // A traffic car asked for a reset; remove: it is off every loaded section.
    void (*ReportTrafficReset)(TrafficTeleporter *teleporter, Car *car, bool remove);
    void (*RunRouteService)();
    void (*SnapshotTrafficManager)(SnapshotStream *stream);
    void (*RemoveTrafficCar)(Car *car);
    // The controller's avoidance radius; 0 or below when it has none.
    float (*GetAvoidanceRadius)(CarController *controller);
    // The AI's test whether a car can reach an avoidable at a distance.
    bool (*CanReachAvoidable)(const void *avoidable, const Car *car, float distance, float relativeSpeed);
    // The point at the driver's look-ahead distance along its GPS route, when
    // the route finds the car's place on it.
    bool (*GetGpsRoutePoint)(Car *car, bVector3 *point);
    // A computer racer's start: its road position found anew, its start on a
    // route of the track (false when there is none), or a lane of its own
    // (the drag lanes, left first, in drag races).
    void (*ResolveStartRoadPosition)(Car *car);
    bool (*StartOnRoute)(Car *car, int route);
    void (*FindStartLane)(Car *car, bool dragLanes);

    // Car rendering, effects and sound.
    void (*InitCarRenderServices)();
    void (*ReleaseCarRenderServices)();
    void *(*BindCarRender)(Car *car);
    void (*ReleaseCarRender)(Car *car, void *renderData);
    void (*EmitCarEffect)(Car *car, int type, float intensity, int parameter, const bVector3 *position);
    void (*InitPrecipitation)();
    // The precipitation system's value at a point (x, y); null: none is active.
    float (*GetPrecipitationAt)(float x, float y);
    void *(*CreateCarSound)(Car *car);
    void (*RemoveCarSound)(void *sound);
    void (*SendCarSoundEvent)(void *sound, int event, int level);
    // The audio zone a player's car drives through: the trigger's id, key,
    // centre and radius; null when the trigger names no zone.
    void (*SetCarSoundZone)(void *sound, const TriggerSphere *zone);

    // Animation and cameras.
    void (*ResetCameraEffectInputs)();
    void (*UpdateWorldAnimations)(float dt);
    // Writes, reads or hashes the world animation controller's block; false
    // when no controller exists (nothing is visited).
    bool (*SnapshotWorldAnimations)(SnapshotStream *stream);

    // The frame limiter's minimum frame time (1/rate) and its default.
    void (*SetMinimumFrameRate)(float rate);
    void (*RestoreMinimumFrameTime)();

    // The career's places of one source; returns how many were written (at most max).
    int (*GetTriggerPlaces)(int source, TriggerPlace *out, int max);
};

extern RaceServices TheRaceServices;

// Restores the empty entries.
void ResetRaceServices();
