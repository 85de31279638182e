#pragma once
// A prop in play: a dynamic body with its own rigid body, world collider and
// model. An unbroken prop is immovable to the solver until an impact reaches
// its strength; then it moves freely, tumbles, sleeps when it comes to rest,
// and finally reverts to a dormant prop, expires or is pruned.
#include "base/bList.h"
#include "physics/Behaviour.h"
#include "physics/collision/CollisionBody.h"
#include "physics/collision/CollisionShape.h"
#include "physics/collision/Smokeables.h"
#include "world/surfaces/WorldCollider.h"

#include <cstddef>
#include <cstdint>

enum SmokeableActivity
{
    SMOKEABLE_FREE = 0,
    SMOKEABLE_DAMPED = 1,
    SMOKEABLE_ASLEEP = 2,
};

// The longest sub-step of a prop: the float nearest 1/60 s.
static const float SMOKEABLE_SUB_STEP = 0.016666668f;

class Smokeable : public DynamicCollisionBody
{
  public:
    // A slot of "SmokeableSlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // A live prop of a type with a body number and a model, or null when a
    // pool (props, rigid bodies) has no slot.
    static Smokeable *Create(int number, const SmokeableType *type, uint32_t modelHash);
    ~Smokeable() override;

    void DoSnapshot(SnapshotStream *stream) override;
    bVector3 GetPosition() override;
    bVector3 GetVelocity() override;
    bVector3 GetAcceleration() override;
    bMatrix4 GetOrientation() override;
    bVector3 GetAngularVelocity() override;
    bVector3 GetShapeOffset() override;
    void Advance(float seconds) override;
    float GetImpulseScale(const bVector3 &impulse, const bVector3 &arm) override;
    void ApplyImpulse(const bVector3 &impulse, const bVector3 &arm) override;
    bool CanCollideWith(CollisionBody *other) override;
    int GetSurface() override;
    float GetInverseMass() override;
    bMatrix4 GetInverseInertia() override;
    bool IsMovable() override { return Strength == 0.0f; }
    bool IsGhost() override { return Ghost != 0; }
    float GetRestitution(CollisionBody *) override;
    float GetFriction(CollisionBody *) override;
    void RemoveCollision(Collision *collision) override;
    // The index of the operation that made the prop (the snapshot's).
    virtual int GetCreationIndex() { return 0; }
    // Called before an expired prop is destroyed.
    virtual void OnExpire() {}

    // Sets the rigid body from the matrix (the model origin; the centre of
    // mass follows), the model and the step record, and refreshes the bounds.
    void Place(const bMatrix4 &matrix, const bVector3 *velocity, const bVector3 *angularVelocity);
    void Activate();
    void Deactivate(const char *reason);
    void UpdateColliderRegion();
    void SpawnBreakEmitters();
    // The activity state after a holder step: free, damped or asleep.
    void UpdateActivity();
    // Reverts a never-activated prop (2 s, no pairs) or expires one past its
    // lifetime; true when the prop was destroyed.
    bool CheckRevert();
    // The child props of the type, placed at the model matrix and active;
    // the prop itself is destroyed. Returns how many were made.
    int BreakIntoChildren(CollisionBody **children);
    // The collider finds ground under the prop.
    bool HasGround();
    bool HasActivationTime() const;
    const bMatrix4 &GetModelMatrix() const { return ModelMatrix; }

    BehaviourSystem Holder;
    const SmokeableType *Type;
    CollisionShape *OwnedBox;   // a box around a found shape, or null
    float Strength;
    float ShatterBudget;
    int32_t CreationTime;
    int32_t ActivationTime;
    int32_t LastCarContactTime;
    int32_t InstanceNumber;     // -1: a child or a prop without instance
    float LiftOffset;
    WorldCollider OwnCollider;
    void *Model;
    uint32_t ModelHash;
    bMatrix4 ModelMatrix;
    bPList BreakEmitters;
    bPList RunningEmitters;
    uint8_t BreakEmitterState;  // 0 not spawned, 1 spawned, 2 moving
    uint8_t RunningAttached;
    uint8_t Active;
    uint8_t Ghost;
    uint8_t Activity[4];        // the state, then three bytes the snapshot carries
    CollisionShape BoxStorage;
    const char *LastDeactivation;

  private:
    Smokeable(int number, const SmokeableType *type, uint32_t modelHash, RigidBody *rigid);
    void Init(RigidBody *rigid);
    void CheckActivity();
};

// True while the collision step resolves a contact: props finish their step
// then without reverting or expiring.
bool IsResolvingContact();
