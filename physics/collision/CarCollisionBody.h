#pragma once
// The collision body of a car. Its motion is the car's: while the car drives
// under a mover with a rigid body (full or light physics) the body reads and
// writes that rigid body; under any other mover it reads the car's own
// position, velocity and orientation. It chooses the car's shape by the car
// type, decides what the car may hit, gives the solver the car's restitution,
// friction, inverse mass and inertia, applies impulses with a damage hit, and
// puts a struck car without physics onto a physics mover first.
#include "physics/collision/CollisionBody.h"
#include "physics/collision/CollisionShape.h"

#include <cstddef>
#include <cstdint>

class Car;

// The box a car collides as when no shape of its type is loaded.
static const bVector3 CAR_FALLBACK_BOX_MIN(-2.217f, -0.971f, -0.2f);
static const bVector3 CAR_FALLBACK_BOX_MAX(2.165f, 0.971f, 0.624f);
// The largest inverse mass a car presents: 1 / 1.85.
static const float CAR_INVERSE_MASS_CAP = 1.0f / 1.85f;
static const int CAR_BODY_SURFACE = 28;

class CarCollisionBody : public DynamicCollisionBody
{
  public:
    // A slot of "CarCollisionBodySlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // The body of a car with a number (GetFreeNumber, or the one of a
    // snapshot): its shape by key, its extents and bounds, awake.
    CarCollisionBody(Car *car, int number);
    ~CarCollisionBody() override;

    // Block "CarCollisionBody".
    void DoSnapshot(SnapshotStream *stream) override;
    bVector3 GetPosition() override;
    bVector3 GetVelocity() override;
    bVector3 GetAcceleration() override;
    bMatrix4 GetOrientation() override;
    bVector3 GetAngularVelocity() override;
    bVector3 GetShapeOffset() override;
    void Advance(float seconds) override;
    void OnCollideWith(CollisionBody *other) override;
    float GetImpulseScale(const bVector3 &, const bVector3 &) override { return 1.0f; }
    void ApplyImpulse(const bVector3 &impulse, const bVector3 &arm) override;
    bool CanCollideWith(CollisionBody *other) override;
    int GetSurface() override { return CAR_BODY_SURFACE; }
    float GetInverseMass() override;
    bMatrix4 GetInverseInertia() override;
    bool IsMovable() override;
    bool IsGhost() override;
    float GetRestitution(CollisionBody *other) override;
    float GetFriction(CollisionBody *other) override;
    CollisionShape *GetShape(CollisionBody *other) override;
    float GetFloorSupport() override;

    // The physics interface and rigid body of the car's mover (kinds 1 and
    // 3 while hasPhysics is set), else none.
    void RefreshPhysicsLinks();
    // Cars, props, and track polygons flagged 0x02.
    static bool IsSolidBody(const CollisionBody *other);
    // A computer-driven car with its box and all four wheels down.
    bool UsesBox() const;

    Car *Owner;
    CollisionShape *BoxShape;     // a box around the car's shape, or null
    int32_t LastContactTime;
    int32_t LastGhostContactTime;
    int32_t LastSolidContactTime;
    bMatrix4 Response;
    uint8_t CollidesWithCars;
    CollisionShape BoxStorage;    // what BoxShape and a fallback box point at
    CollisionShape FallbackStorage;
};
