/*
 * Presents a car to the collision code: its pose and motion, its shape, its mass response and its
 * contact coefficients. While the car has physics and a rigid body, motion is read from that body;
 * otherwise it comes from the CarState, or is zero without one. Cars, movers and damage are
 * reached through link hooks, each tested before the call, so an unset hook gives a neutral
 * answer. The rigid body pointer is cached, so RefreshPhysicsLinks must run whenever the mover may
 * have changed, as OnCollideWith does before impulses arrive.
 */
#include "physics/collision/CarCollisionBody.h"

#include "control/CarMover.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "cars/ride/CarPartDamage.h"
#include "cars/ride/RideInfo.h"
#include "physics/CarState.h"
#include "physics/PhysicsLinks.h"
#include "physics/RigidBody.h"
#include "physics/collision/CollisionLinks.h"
#include "physics/collision/TrackPolygonCollisionBody.h"
#include "performance/TuningRecord.h"
#include "world/sections/TopologySectionTable.h"
#include "world/surfaces/WorldCollider.h"

#include <cstdio>

static const int kHumanDriver = 1;
static const float kAngularFactorSettling = 1.0f;
static const float kAngularFactor = 0.4f;

static CarState *StateOf(Car *car)
{
    return car != nullptr && gCollisionLinks.GetCarState != nullptr ? gCollisionLinks.GetCarState(car) : nullptr;
}

static WorldCollider *ColliderOf(Car *car)
{
    return car != nullptr && gCollisionLinks.GetCarCollider != nullptr ? gCollisionLinks.GetCarCollider(car)
                                                                        : nullptr;
}

static CarMover *MoverOf(Car *car)
{
    return car != nullptr && gCollisionLinks.GetMover != nullptr ? gCollisionLinks.GetMover(car) : nullptr;
}

static int MoverKindOf(Car *car)
{
    return car != nullptr && gCollisionLinks.GetMoverKind != nullptr ? gCollisionLinks.GetMoverKind(car) : 0;
}

static int DriverKindOf(Car *car)
{
    return car != nullptr && gPhysicsLinks.GetDriverKind != nullptr ? gPhysicsLinks.GetDriverKind(car) : 0;
}

static int SettleStateOf(Car *car)
{
    return car != nullptr && gPhysicsLinks.GetSettleState != nullptr ? gPhysicsLinks.GetSettleState(car) : 0;
}

// A car without a state counts as having no wheel down, which rules out the box shape and gives
// the highest floor friction.
static int WheelsOnGround(Car *car)
{
    const CarState *s = StateOf(car);
    return s != nullptr ? s->wheelsOnGround : 0;
}

static bool HasRigidBodyMover(int kind)
{
    return kind == MOVER_KIND_PHYSICS || kind == MOVER_KIND_MELLOW;
}

// The world vector in the frame of the orientation m.
static bVector3 ToBody(const bMatrix4 &m, const bVector3 &v)
{
    // The rows are the body axes in world coordinates, so each dot product is one body component.
    // With the forward axis at (0, 1, 0), the world vector (0, 2, 0) has a body x of 2.
    return bVector3(bDot(v, m.v0.Vec3()), bDot(v, m.v1.Vec3()), bDot(v, m.v2.Vec3()));
}

CarCollisionBody::CarCollisionBody(Car *car, int number)
    : DynamicCollisionBody(number, COLLISION_BODY_CAR, ColliderOf(car)), Owner(car), BoxShape(nullptr),
      CollidesWithCars(1)
{
    gCollisionCounters.Cars.Up();
    Awake = 1;
    // All three times start at now, so the age of a contact is counted from the body's creation
    // and not from time 0.
    LastContactTime = LastGhostContactTime = LastSolidContactTime = gWorldTime.Ticks4000;
    bIdentity(&Response);
    const int id = car != nullptr && gCollisionLinks.GetCarId != nullptr ? gCollisionLinks.GetCarId(car) : 0;
    // The id is cut to 16 signed bits, so 65535 is named "Car-1".
    snprintf(Name, sizeof(Name), "Car%d", (int)(int16_t)id);
    OwnsShape = 0;

    // The car's own shape, else its base type's, else the fallback box.
    const RideInfo *ride = car != nullptr && gCollisionLinks.GetRide != nullptr ? gCollisionLinks.GetRide(car) : nullptr;
    const uint32_t baseKey = ride != nullptr ? ride->GetDefaultCollisionVolumeHash() : 0;
    const uint32_t ownKey = ride != nullptr ? ride->GetCollisionVolumeHash() : 0;
    // Key 0 means no shape, so it is never looked up. A key of the car's own that finds nothing
    // still falls through to the base type's.
    CollisionShape *found = ownKey != 0 ? CollisionShape::FindByKey(ownKey) : nullptr;
    if (found == nullptr && baseKey != 0) found = CollisionShape::FindByKey(baseKey);
    if (found != nullptr)
        BoxShape = UseShape(found, &BoxStorage);
    else
    {
        // BoxShape stays null on this path, so UsesBox is false and GetShape answers with this box
        // for every partner.
        FallbackStorage.InitBox(CAR_FALLBACK_BOX_MIN, CAR_FALLBACK_BOX_MAX);
        Shape = &FallbackStorage;
        OwnsShape = 1;
    }
    ComputeExtents();
    RefreshBounds();
}

CarCollisionBody::~CarCollisionBody()
{
    Detach();
    gCollisionCounters.Cars.Down();
    BoxShape = nullptr;
    // Shape may point at FallbackStorage, so it is cleared before the base destructor runs.
    Shape = nullptr;
}

void CarCollisionBody::RefreshPhysicsLinks()
{
    // Cleared first, so that each early return below leaves no pointer to the rigid body of a
    // former mover.
    PhysicsInterface = nullptr;
    Rigid = nullptr;
    if (!HasPhysics || !HasRigidBodyMover(MoverKindOf(Owner))) return;
    CarMover *mover = MoverOf(Owner);
    if (mover == nullptr) return;
    PhysicsInterface = mover->GetBehaviourSystem();
    Rigid = mover->GetRigidBody();
}

// Cars and both smokeable kinds count as solid. A track polygon does so only with its special flag
// set, and null does not.
bool CarCollisionBody::IsSolidBody(const CollisionBody *other)
{
    if (other == nullptr) return false;
    switch (other->Kind)
    {
    case COLLISION_BODY_CAR:
    case COLLISION_BODY_SMOKEABLE:
    case COLLISION_BODY_VIRGIN_SMOKEABLE:
        return true;
    case COLLISION_BODY_TRACK_POLYGON:
    {
        const TrackPolygon *p = static_cast<const TrackPolygonCollisionBody *>(other)->Polygon;
        return p != nullptr && (p->Flags & POLYGON_SPECIAL_02) != 0;
    }
    default:
        return false;
    }
}

void CarCollisionBody::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("CarCollisionBody");
    DynamicCollisionBody::DoSnapshot(stream);
    // Must come before RefreshBounds and SetRegion: GetPosition reads through Rigid, which has to
    // belong to the present mover.
    if (stream->IsReading()) RefreshPhysicsLinks();
    if (stream->IsWriting() || stream->IsReading())
    {
        RefreshBounds();
        if (Collider != nullptr) Collider->SetRegion(GetPosition(), 3.0f, nullptr);
    }
    stream->Value32(&LastSolidContactTime);
    stream->Value32(&LastGhostContactTime);
    stream->Value32(&LastContactTime);
    stream->EndBlock();
}

bVector3 CarCollisionBody::GetPosition()
{
    // Both tests matter: Rigid is a cached pointer, and with HasPhysics off the CarState is the
    // source even if the pointer is still set.
    if (HasPhysics && Rigid != nullptr) return Rigid->position;
    const CarState *s = StateOf(Owner);
    return s != nullptr ? s->position : bVector3(0, 0, 0);
}

bVector3 CarCollisionBody::GetVelocity()
{
    if (HasPhysics && Rigid != nullptr) return Rigid->velocity;
    const CarState *s = StateOf(Owner);
    return s != nullptr ? s->velocity : bVector3(0, 0, 0);
}

bVector3 CarCollisionBody::GetAcceleration()
{
    // The rigid body's value is in units of 9.8: a force over mass of 19.6 reads as 2.
    if (HasPhysics && Rigid != nullptr) return Rigid->accelerationG;
    const CarState *s = StateOf(Owner);
    return s != nullptr ? s->acceleration : bVector3(0, 0, 0);
}

bMatrix4 CarCollisionBody::GetOrientation()
{
    if (HasPhysics && Rigid != nullptr) return Rigid->orientation;
    const CarState *s = StateOf(Owner);
    return s != nullptr ? s->matrix : GetCollisionIdentityMatrix();
}

bVector3 CarCollisionBody::GetAngularVelocity()
{
    if (HasPhysics && Rigid != nullptr) return Rigid->angularVelocity;
    const CarState *s = StateOf(Owner);
    return s != nullptr ? s->angularVelocity : bVector3(0, 0, 0);
}

bVector3 CarCollisionBody::GetShapeOffset()
{
    // Asks the mover directly instead of using Rigid, so the offset is available even when the
    // cached links are not set. The tuning record is the second choice.
    CarMover *mover = MoverOf(Owner);
    const RigidBody *rigid = mover != nullptr ? mover->GetRigidBody() : nullptr;
    if (rigid != nullptr) return rigid->centreOfMassOffset;
    const CarState *s = StateOf(Owner);
    if (s == nullptr || s->tuning == nullptr) return bVector3(0, 0, 0);
    const float *c = s->tuning->CentreOfMass;
    return bVector3(c[0], c[1], c[2]);
}

void CarCollisionBody::Advance(float seconds)
{
    // The start of the step has to be saved before StepCar moves the car, and the bounds taken
    // after it.
    SaveStepStart(seconds);
    if (Owner != nullptr && gCollisionLinks.StepCar != nullptr) gCollisionLinks.StepCar(Owner, seconds);
    RefreshBounds();
}

void CarCollisionBody::OnCollideWith(CollisionBody *other)
{
    Car *otherCar = other != nullptr && other->Kind == COLLISION_BODY_CAR ? static_cast<CarCollisionBody *>(other)->Owner
                                                                        : nullptr;
    // The request comes before the refresh because it may give the car a rigid body. In the other
    // order Rigid would still be null and ApplyImpulse would drop the impulse.
    if (Owner != nullptr && gCollisionLinks.RequestPhysicsMover != nullptr)
        gCollisionLinks.RequestPhysicsMover(Owner, otherCar);
    RefreshPhysicsLinks();
    Awake = 1;
}

void CarCollisionBody::ApplyImpulse(const bVector3 &impulse, const bVector3 &arm)
{
    if (Rigid == nullptr) return;
    bVector3 j = impulse;
    // Keeps the speed change in line with the capped value GetInverseMass reports: at twice the
    // cap the impulse is halved, so impulse times inverse mass equals the full impulse times the
    // cap.
    if (Rigid->inverseMass > CAR_INVERSE_MASS_CAP) j = j * (CAR_INVERSE_MASS_CAP / Rigid->inverseMass);
    // Measured after the mass cap but before the rigid body's own limit of 1000. An impulse of
    // 1500 thus adds 1000 to the momentum but gives a damage strength of 0.013 × 1500 = 19.5.
    const float m = bLength(j);
    const float k = SettleStateOf(Owner) == 1 ? kAngularFactorSettling : kAngularFactor;
    Rigid->ApplyImpulseScaled(j, arm, k);
    CarPartDamage *damage =
        Owner != nullptr && gCollisionLinks.GetDamage != nullptr ? gCollisionLinks.GetDamage(Owner) : nullptr;
    if (damage != nullptr) damage->ApplyImpact(ToBody(Rigid->orientation, arm), 0.013f * m);
}

bool CarCollisionBody::CanCollideWith(CollisionBody *other)
{
    if (!DynamicCollisionBody::CanCollideWith(other)) return false;
    return !(CollidesWithCars == 0 && other != nullptr && other->Kind == COLLISION_BODY_CAR);
}

float CarCollisionBody::GetInverseMass()
{
    // Inverse mass 0 stands for a body that impulses cannot move, which matches ApplyImpulse doing
    // nothing without a rigid body.
    if (Rigid == nullptr) return 0.0f;
    return bMin(Rigid->inverseMass, CAR_INVERSE_MASS_CAP);
}

bMatrix4 CarCollisionBody::GetInverseInertia()
{
    Response = DynamicCollisionBody::GetInverseInertia();
    // The same factor ApplyImpulse uses, so the predicted and the applied spin agree; change both
    // together. Response is fetched afresh above, so repeated calls do not compound it: an entry
    // of 0.5 becomes 0.2 each time.
    const float k = SettleStateOf(Owner) == 1 ? kAngularFactorSettling : kAngularFactor;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++)
            Response(r, c) *= k;
    return Response;
}

bool CarCollisionBody::IsMovable()
{
    const int kind = MoverKindOf(Owner);
    if (!HasRigidBodyMover(kind)) return true;
    CarMover *mover = MoverOf(Owner);
    // Only rest state 2 of a rigid body mover makes the car immovable; a car with another mover
    // kind, or with no mover found, counts as movable.
    return mover == nullptr || mover->GetRestState() != 2;
}

bool CarCollisionBody::IsGhost()
{
    return Owner != nullptr && gCollisionLinks.IsSpawnFading != nullptr && gCollisionLinks.IsSpawnFading(Owner);
}

float CarCollisionBody::GetRestitution(CollisionBody *other)
{
    return other != nullptr && other->IsWall() ? 0.05f : 0.1f;
}

float CarCollisionBody::GetFriction(CollisionBody *other)
{
    if (other == nullptr || other->Kind != COLLISION_BODY_TRACK_POLYGON) return 0.3f;
    // Each wheel off the ground adds 17 %: four wheels down give 0.3, two give 0.402 and none
    // 0.504. The limit of 1 is not reached for counts from 0 to 4.
    if (other->IsFloor()) return bMin(1.0f, 0.3f * (1.0f + 0.17f * (float)(4 - WheelsOnGround(Owner))));
    if (other->IsWall()) return 0.3f * 0.3f;
    return 0.3f;
}

bool CarCollisionBody::UsesBox() const
{
    // A driver kind of 0, the answer for an unset hook, counts as not human here.
    return BoxShape != nullptr && DriverKindOf(Owner) != kHumanDriver && WheelsOnGround(Owner) == CAR_WHEELS;
}

CollisionShape *CarCollisionBody::GetShape(CollisionBody *other)
{
    if (other == nullptr || !UsesBox()) return Shape;
    if (other->Kind == COLLISION_BODY_TRACK_POLYGON) return BoxShape;
    if (other->Kind == COLLISION_BODY_CAR)
    {
        Car *car = static_cast<CarCollisionBody *>(other)->Owner;
        // The partner must meet the same driver and wheel conditions, so when either car has a
        // human driver both sides use their ordinary Shape.
        if (DriverKindOf(car) != kHumanDriver && WheelsOnGround(car) == CAR_WHEELS) return BoxShape;
    }
    return Shape;
}

float CarCollisionBody::GetFloorSupport()
{
    // One wheel on the ground is enough for full support; the base class's answer counts only with
    // all wheels off it.
    if (WheelsOnGround(Owner) > 0) return 1.0f;
    return DynamicCollisionBody::GetFloorSupport();
}
