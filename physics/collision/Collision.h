#pragma once
// The lasting record of two bodies that touched. It is made at the first
// impulse between them, gathers the impulses and contact points of every
// later one, is what the rest of the game sees of a crash (AI, audio, race,
// style points), and expires 0.3 s after its last impulse. Every impulse is
// also where a collision becomes visible and audible: effects by surface,
// sounds, rumble, style points, and the crash reaction of heavy car-to-car
// impacts.
#include "base/bList.h"
#include "base/bVector.h"

#include <cstddef>
#include <cstdint>

class Car;
class CollisionBody;
class CollisionBodyWitness;
struct SnapshotStream;

// The world event posted when a human's car and a car of driver kind 4 meet.
const uint32_t COLLISION_EVENT_HUMAN_AND_KIND4 = 0x20004;

class Collision : public bTNode<Collision>
{
  public:
    // A slot of "CollisionSlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // Listed in the world's collisions; a point registers it with the
    // collision sounds.
    Collision(CollisionBodyWitness *witness, const bVector3 *point);
    ~Collision();
    Collision(const Collision &) = delete;
    Collision &operator=(const Collision &) = delete;

    // The world's live collisions, in creation order.
    static bTList<Collision> *GetList();

    // Less than 0.3 s since the last impulse.
    bool IsFresh() const;
    // Of the two bodies' surfaces the one of the higher priority (A's on a tie).
    int GetSurface() const;
    bool IsCarToCar() const;
    void GetCars(Car **a, Car **b) const;
    bool InvolvesPlayerCar() const;
    bool InvolvesSmokeable() const;
    CollisionBody *GetSmokeableBody() const;
    bool IsWithWall() const;
    bool IsWithFloor() const;
    CollisionBody *GetBodyA() const;
    CollisionBody *GetBodyB() const;

    // Records one impulse on body A (J) with the sliding speed at the point
    // and runs the reactions.
    void AddImpulse(const bVector3 &point, const bVector3 &impulse, float slide);
    // The crash reaction of heavy car-to-car impacts.
    void OnImpulse(const bVector3 &point, const bVector3 &impulse);
    // Block "Collision".
    void DoSnapshot(SnapshotStream *stream);

    int32_t CreatedTime;
    int32_t LastImpulseTime;
    int32_t Crashed;
    bVector3 FirstPoint;
    bVector3 LastPoint;
    float LastSlideSpeed;
    bVector3 ImpulseSum;
    float ImpulseSumLength;
    CollisionBodyWitness *Witness;
    int32_t Reserved;
    bVector3 LastDirection;

  private:
    // The contact counters the creation raised (undone by the destructor).
    void CountContacts(int delta);
    uint8_t Registered;  // with the collision sounds
};
