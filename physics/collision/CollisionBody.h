#pragma once
// STAND-IN: collision bodies with the car's body and the empty snapshot forms of the collision system; the collision system replaces them.
// What the collision system knows of one thing that can be hit. Bodies are
// listed globally and numbered 0..213; dynamic bodies (cars and live props)
// advance once a frame through Advance, which for a car runs the car's step.
// Until the collision system is in, only car bodies exist, nothing collides
// and no pairs are made.
#include "base/bList.h"
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

class Car;
struct CarState;
struct SnapshotStream;
struct WorldCollider;

enum CollisionBodyKind
{
    COLLISION_BODY_CAR = 0,
    COLLISION_BODY_SMOKEABLE = 1,
    COLLISION_BODY_VIRGIN_SMOKEABLE = 2,
    COLLISION_BODY_TRACK_POLYGON = 3,
};

enum
{
    COLLISION_BODY_NUMBERS = 214,
};

class CollisionBody : public bTNode<CollisionBody>
{
  public:
    // Takes the number (when 0..213) and enters the body at the front of the body list.
    CollisionBody(int number, int kind);
    virtual ~CollisionBody();
    CollisionBody(const CollisionBody &) = delete;
    CollisionBody &operator=(const CollisionBody &) = delete;

    virtual void DoSnapshot(SnapshotStream *stream);
    virtual bVector3 GetPosition() = 0;
    virtual bVector3 GetVelocity() = 0;
    virtual void Advance(float seconds) = 0;

    void Suspend();
    // Lowers the suspend count (or clears it with force); returns what remains.
    int Resume(bool force);

    static CollisionBody *GetBodyByNumber(int number);
    // The lowest free number.
    static int GetFreeNumber();
    // Block "AllCollisionBodies", which holds no fields.
    static void DoSnapshotAll(SnapshotStream *stream);
    static bList *GetBodyList();

    int8_t Kind;
    uint8_t Dynamic;
    int16_t Number;
    uint8_t SuspendCount;
    uint8_t Awake;
    float MinX, MinY, MaxX, MaxY;
    char Name[40];
};

class DynamicCollisionBody : public CollisionBody
{
  public:
    DynamicCollisionBody(int number, int kind, void *data);
    // Block "DynamicCollisionBody": the state byte (suspend count low, awake
    // high), hasPhysics in one byte; saving or restoring clears the owner's
    // world collider and the step record.
    void DoSnapshot(SnapshotStream *stream) override;
    void SaveStepStart(float seconds);

    int32_t HasPhysics;
    void *Data;          // the owner's world collider for a car
    float StepLength;
    bMatrix4 StartMatrix;
    bVector3 StartPosition;
    bVector3 StartVelocity;
    int32_t WallContacts;
    int32_t CarContacts;
    bVector3 LocalMin;   // the shape's extent in body space
    bVector3 LocalMax;
};

// The box a car collides as when no shape of its type is loaded.
static const bVector3 CAR_FALLBACK_BOX_MIN(-2.217f, -0.971f, -0.2f);
static const bVector3 CAR_FALLBACK_BOX_MAX(2.165f, 0.971f, 0.624f);

// What the car body reads of its car; the race installs it.
struct CarBodyLinks
{
    // The car's step for the seconds (mover, physics, the car's own checks).
    float (*Step)(Car *car, float seconds);
    CarState *(*GetState)(Car *car);
    WorldCollider *(*GetCollider)(Car *car);
    int (*GetCarId)(Car *car);
};

extern CarBodyLinks TheCarBodyLinks;

class CarCollisionBody : public DynamicCollisionBody
{
  public:
    CarCollisionBody(Car *car, int number);
    // Block "CarCollisionBody": the dynamic body's block, then the solid,
    // ghost and contact times.
    void DoSnapshot(SnapshotStream *stream) override;
    bVector3 GetPosition() override;
    bVector3 GetVelocity() override;
    void Advance(float seconds) override;
    // The links to the mover's rigid body; none until the movers carry one.
    void RefreshPhysicsLinks();

    Car *Owner;
    int32_t LastContactTime;
    int32_t LastGhostContactTime;
    int32_t LastSolidContactTime;
    uint8_t CollidesWithCars;
    int32_t Contacts;  // live contacts of the body (none are made yet)
};

// The pairs of the collision system.
struct CollisionBodyWitness
{
    // Deletes every pair and the unpaired track-polygon bodies.
    static void DeleteAll();
    // Block "AllCollisionBodyWitnesses": the pair count, then the pairs.
    static void DoSnapshotAll(SnapshotStream *stream);
};

struct TrackPolygonCollisionBody
{
    // Block "AllTrackPolygonCollisionBodies": the bodies, then 0xFFFF.
    static void DoSnapshotAll(SnapshotStream *stream);
};
