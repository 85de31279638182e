#pragma once
// What the collision system reads of and asks of the floors above it: the
// cars and the world of the race, the players' pads, cameras and style
// points, the audio manager's collision sounds and the models of props. The
// race installs its entries when it builds a world; an entry left null
// answers as if its subsystem had nothing to say (no car state, no player
// near, no sound, no model).
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

class Car;
class CarMover;
class CarPartDamage;
class Collision;
class RideInfo;
struct CarState;
struct WorldCollider;

struct CollisionLinks
{
    // The car.
    // The car's step for the seconds (mover, physics, the car's own checks).
    float (*StepCar)(Car *car, float seconds);
    CarState *(*GetCarState)(Car *car);
    WorldCollider *(*GetCarCollider)(Car *car);
    int (*GetCarId)(Car *car);
    CarMover *(*GetMover)(Car *car);
    int (*GetMoverKind)(Car *car);
    const RideInfo *(*GetRide)(Car *car);
    CarPartDamage *(*GetDamage)(Car *car);
    // The spawn fade runs or its flag is set.
    bool (*IsSpawnFading)(Car *car);
    bool (*HasPlayer)(Car *car);
    bool (*IsLocalHuman)(Car *car);
    bool (*IsRacer)(Car *car);
    void (*SetSettleState)(Car *car, int state);
    // The struck car takes a physics mover (its controller decides).
    void (*RequestPhysicsMover)(Car *car, Car *otherCar);
    void (*SetDragCrash)(Car *car);

    // Reactions of the race, the players and the style points.
    void (*OnStyleCollision)(Car *car, Collision *collision);
    // The pad port of the car's player when its rumble setting is on; -1 otherwise.
    int (*GetRumblePort)(Car *car);
    // Rumble is allowed: a race coordinator exists and is not in instant replay.
    bool (*IsRumbleAllowed)();
    // The pad effect slot 0 on a port with a magnitude.
    void (*PlayRumble)(int port, float strength);
    // The track-side crash camera of a local human's car; true when it
    // started (the player's camera event JUMPVIEW), false when refused.
    bool (*StartCrashCamera)(Car *car);

    // The world.
    float (*GetDistanceToNearestPlayer)(const bVector3 &point);
    float (*GetDistance2DToNearestPlayer)(const bVector3 &point);
    // The world's own random generator: [0, n).
    uint32_t (*RandomInt)(uint32_t n);

    // The audio manager's collision sounds.
    void (*AddCollisionSound)(Collision *collision);
    void (*RemoveCollisionSound)(Collision *collision);
    void (*UpdateCollisionSounds)(Collision *collision);
    void (*PlayCrashStream)();

    // The model of a live prop: made by name hash (null when none), placed,
    // its bounds (false when unknown) and released.
    void *(*CreatePropModel)(uint32_t nameHash, const bMatrix4 *matrix);
    void (*SetPropModelMatrix)(void *model, const bMatrix4 *matrix);
    bool (*GetPropModelBounds)(void *model, bVector3 *min, bVector3 *max);
    void (*GetPropModelMatrix)(void *model, bMatrix4 *matrix);
    void (*DestroyPropModel)(void *model);
};

extern CollisionLinks gCollisionLinks;

// Puts every entry back to its neutral answer.
void ResetCollisionLinks();
