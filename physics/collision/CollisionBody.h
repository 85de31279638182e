#pragma once
// What the collision system knows of one thing that can be hit: a car, a live
// or dormant prop, or one polygon of the track's collision geometry. Every
// body has a convex shape, a bounding rectangle on the ground plane, a number
// (0..213) that indexes the pair matrix of the broad phase, and operations
// through which the collision step reads its motion, winds it back to the
// moment of impact, gives it impulses and lets it finish its step.
//
// All bodies are kept in one list sorted by the right edge of their
// rectangle (maxX, then number), which the broad phase sweeps.
#include "base/bList.h"
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstddef>
#include <cstdint>

class BehaviourSystem;
class Collision;
class RigidBody;
struct CollisionShape;
struct SnapshotStream;
struct SlotPool;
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
    CAR_COLLISION_BODY_SLOTS = 22,
    TRACK_POLYGON_BODY_SLOTS = 160,
    COLLISION_BODY_WITNESS_SLOTS = 128,
    COLLISION_SLOTS = 32,
    CONTACT_SLOTS = 48,
};

// The pools of the collision system.
enum CollisionPool
{
    COLLISION_POOL_CAR_BODY = 0,      // "CarCollisionBodySlotPool"
    COLLISION_POOL_POLYGON_BODY = 1,  // "TrackPolygonCollisionBodySlotPool"
    COLLISION_POOL_WITNESS = 2,       // "CollisionBodyWitnessSlotPool"
    COLLISION_POOL_COLLISION = 3,     // "CollisionSlotPool"
    COLLISION_POOL_CONTACT = 4,       // "ContactSlotPool"
    NUM_COLLISION_POOLS = 5,
};

// A live count and its high-water mark.
struct CollisionCounter
{
    int32_t Live;
    int32_t Most;

    void Up()
    {
        if (++Live > Most) Most = Live;
    }
    void Down()
    {
        if (Live > 0) Live--;
    }
};

struct CollisionCounters
{
    CollisionCounter Bodies, Dynamic, Static, Cars, Polygons, Pairs, Collisions, Dormant, Live;
};

extern CollisionCounters gCollisionCounters;

class CollisionBody : public bTNode<CollisionBody>
{
  public:
    // Takes the number (when 0..213), bounds at -9999999, an empty name,
    // and enters the body at the front of the body list.
    CollisionBody(int number, int kind);
    // Leaves the list, deletes the pairs that hold it, frees its number.
    virtual ~CollisionBody();
    CollisionBody(const CollisionBody &) = delete;
    CollisionBody &operator=(const CollisionBody &) = delete;

    // The state byte: suspend count low, awake high (both 0..15).
    virtual void DoSnapshot(SnapshotStream *stream);
    virtual bVector3 GetPosition() = 0;
    virtual bVector3 GetVelocity() = 0;
    virtual bVector3 GetAcceleration() = 0;
    virtual bMatrix4 GetOrientation() = 0;
    virtual bVector3 GetAngularVelocity() = 0;
    // The offset subtracted from a polyhedron shape's vertices.
    virtual bVector3 GetShapeOffset() = 0;
    virtual void SetPosition(const bVector3 &position) = 0;
    virtual float GetRadius() = 0;
    virtual float GetStepLength() = 0;
    virtual void Advance(float seconds) = 0;
    virtual void RewindTo(float backOff) = 0;
    virtual void GetPoseAt(float backOff, bVector3 *position, bMatrix4 *matrix) = 0;
    virtual void SyncPhysics() = 0;
    virtual void GetVelocities(bVector3 *linear, bVector3 *angular) = 0;
    virtual void GetVelocitiesAfterImpulse(bVector3 *linear, bVector3 *angular, const bVector3 &impulse,
                                           const bVector3 &arm) = 0;
    virtual void OnCollideWith(CollisionBody *other) = 0;
    // The share of an impulse the body takes; -57575 cancels the impulse and a
    // negative share ends the impulse loop after this impulse.
    virtual float GetImpulseScale(const bVector3 &impulse, const bVector3 &arm) = 0;
    virtual void ApplyImpulse(const bVector3 &impulse, const bVector3 &arm) = 0;
    // other null: whether the body takes part in collisions at all.
    virtual bool CanCollideWith(CollisionBody *other) = 0;
    virtual int GetSurface() = 0;
    virtual float GetInverseMass() = 0;
    virtual bMatrix4 GetInverseInertia() = 0;
    virtual bool IsMovable() = 0;
    virtual float GetEnergyChange(const bVector3 &impulse, const bVector3 &arm) = 0;
    virtual bool IsGhost() { return false; }
    virtual float GetRestitution(CollisionBody *other) = 0;
    virtual float GetFriction(CollisionBody *other) = 0;
    virtual CollisionShape *GetShape(CollisionBody *) { return Shape; }
    virtual void AddCollision(Collision *) { CollisionCount++; }
    virtual void RemoveCollision(Collision *)
    {
        if (CollisionCount > 0) CollisionCount--;
    }

    // Keeps the body list sorted when maxX changes.
    void SetBounds(const bVector2 &min, const bVector2 &max);
    // The two rectangles, each grown by margin, overlap (edges included).
    bool OverlapsBounds(const CollisionBody *other, float margin) const;
    void Suspend();
    // Lowers the suspend count (or clears it with force); returns what remains.
    int Resume(bool force);
    // The n-th live collision (0-based) of the body, or null.
    Collision *GetCollision(int n) const;
    bool IsDynamic() const { return Dynamic != 0; }
    bool IsTrackPolygon() const { return Kind == COLLISION_BODY_TRACK_POLYGON; }
    // A track polygon with |normal z| below 0.1 (a wall) or above 0.7 (a floor).
    bool IsWall() const;
    bool IsFloor() const;

    // The body of a node of the body list.
    static CollisionBody *FromNode(bNode *node)
    {
        return static_cast<CollisionBody *>(static_cast<bTNode<CollisionBody> *>(node));
    }
    static CollisionBody *GetBodyByNumber(int number);
    // The lowest number that may be free.
    static int GetFreeNumber();
    // True for a number of 0..213 that no body holds.
    static bool IsNumberFree(int number);
    static bList *GetBodyList();
    static float GetWidestExtent();
    static bool IsPairBitSet(int a, int b);
    static void SetPairBits(int a, int b, bool on);
    static void DeleteIfPresent(CollisionBody *body);
    // Block "AllCollisionBodies", which holds no fields.
    static void DoSnapshotAll(SnapshotStream *stream);
    // The five pools, the number allocator and table, the pair matrix; the
    // world's link that deletes a polygon's body.
    static void CreatePools();
    static void DeletePools();
    static SlotPool *GetPool(int pool);

    CollisionShape *Shape;
    uint8_t OwnsShape;
    int8_t Kind;
    uint8_t Dynamic;
    int16_t Number;
    uint8_t PairCount;
    uint8_t SuspendCount;
    uint8_t CollisionCount;
    uint8_t Awake;
    float MinX, MinY, MaxX, MaxY;
    char Name[40];
    int32_t Reserved;

  protected:
    // The body list, the widest extent and the counters lose the body; the
    // pairs that hold it go. Derived destructors run it first so that the
    // pairs are deleted while the body is still whole.
    void Detach();

  private:
    void UpdateWidestExtent(float newWidth);
    bool Detached;
};

class DynamicCollisionBody : public CollisionBody
{
  public:
    DynamicCollisionBody(int number, int kind, WorldCollider *collider);
    ~DynamicCollisionBody() override;

    // Block "DynamicCollisionBody": the state byte, hasPhysics in one byte;
    // saving or restoring clears the owner's world collider and the step
    // record, so the next step starts from the current pose.
    void DoSnapshot(SnapshotStream *stream) override;
    void SetPosition(const bVector3 &position) override;
    float GetRadius() override { return Radius; }
    float GetStepLength() override { return StepLength; }
    void RewindTo(float backOff) override;
    void GetPoseAt(float backOff, bVector3 *position, bMatrix4 *matrix) override;
    void SyncPhysics() override;
    void GetVelocities(bVector3 *linear, bVector3 *angular) override;
    void GetVelocitiesAfterImpulse(bVector3 *linear, bVector3 *angular, const bVector3 &impulse,
                                   const bVector3 &arm) override;
    void OnCollideWith(CollisionBody *) override {}
    void ApplyImpulse(const bVector3 &impulse, const bVector3 &arm) override;
    bool CanCollideWith(CollisionBody *other) override;
    float GetInverseMass() override;
    bMatrix4 GetInverseInertia() override;
    float GetEnergyChange(const bVector3 &impulse, const bVector3 &arm) override;
    // 0 without collisions; otherwise the largest z of the unit direction
    // from a floor collision's last contact point up to the body.
    virtual float GetFloorSupport();

    void SaveStepStart(float seconds);
    bVector3 GetVelocityAt(float backOff);
    // Radius, extents and the shape's centre in body space from the shape.
    void ComputeExtents();
    // The rectangle around the position by the radius; the shape's centre at
    // the start of the step.
    void RefreshBounds();
    void GetLocalBounds(bVector3 *min, bVector3 *max) const;
    // Takes a loaded shape and makes the box around its vertices (less the
    // shape offset) in the storage; the box, or null when it has no bounds.
    CollisionShape *UseShape(CollisionShape *shape, CollisionShape *boxStorage);
    // The owner's collider stands on a track section.
    bool HasTrackSection() const;

    int32_t HasPhysics;
    WorldCollider *Collider;            // the owner's world collider
    BehaviourSystem *PhysicsInterface;  // refreshed by SyncPhysics
    RigidBody *Rigid;
    float StepLength;
    bMatrix4 StartMatrix;
    bVector3 StartPosition;
    bVector3 StartVelocity;
    float Below;
    float Above;
    float RadiusXY;
    bVector3 LocalMin;
    bVector3 LocalMax;
    bVector3 Centre;
    bVector3 ShapeCentre;
    int32_t WallContacts;
    int32_t CarContacts;
    float Radius;
};

class StaticCollisionBody : public CollisionBody
{
  public:
    StaticCollisionBody(int number, int kind);
    ~StaticCollisionBody() override;

    void DoSnapshot(SnapshotStream *stream) override;
    bVector3 GetPosition() override { return bVector3(0, 0, 0); }
    bVector3 GetVelocity() override { return bVector3(0, 0, 0); }
    bVector3 GetAcceleration() override { return bVector3(0, 0, 0); }
    bMatrix4 GetOrientation() override;
    bVector3 GetAngularVelocity() override { return bVector3(0, 0, 0); }
    bVector3 GetShapeOffset() override { return bVector3(0, 0, 0); }
    void SetPosition(const bVector3 &) override {}
    float GetRadius() override { return Radius; }
    float GetStepLength() override { return 1000.0f; }
    void Advance(float) override {}
    void RewindTo(float) override {}
    void GetPoseAt(float backOff, bVector3 *position, bMatrix4 *matrix) override;
    void SyncPhysics() override {}
    void GetVelocities(bVector3 *linear, bVector3 *angular) override;
    void GetVelocitiesAfterImpulse(bVector3 *linear, bVector3 *angular, const bVector3 &impulse,
                                   const bVector3 &arm) override;
    void OnCollideWith(CollisionBody *) override {}
    float GetImpulseScale(const bVector3 &, const bVector3 &) override { return 1.0f; }
    void ApplyImpulse(const bVector3 &, const bVector3 &) override {}
    bool CanCollideWith(CollisionBody *) override { return SuspendCount == 0; }
    float GetInverseMass() override { return 0.0f; }
    bMatrix4 GetInverseInertia() override;
    bool IsMovable() override { return false; }
    float GetEnergyChange(const bVector3 &, const bVector3 &) override { return 0.0f; }
    float GetRestitution(CollisionBody *) override { return 0.001f; }
    float GetFriction(CollisionBody *) override { return 0.001f; }

    float Radius;
};

// The matrices static bodies answer with.
const bMatrix4 &GetCollisionIdentityMatrix();
const bMatrix4 &GetCollisionZeroMatrix();
