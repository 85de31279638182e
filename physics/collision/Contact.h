#pragma once
// One pending impact of the current collision step, queued by how far back
// in the step its bodies touched, and the resolution of it: both bodies wound
// back to the moment of impact, pushed apart when they still overlap, given
// impulses along the contact normal with restitution and friction, and
// advanced again over the rest of the step.
#include "base/bList.h"
#include "base/bVector.h"

#include <cstddef>
#include <cstdint>

class CollisionBody;
class CollisionBodyWitness;

class Contact : public bTNode<Contact>
{
  public:
    // A slot of "ContactSlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // Stores the pair and finds the back-off time of the impact.
    Contact(CollisionBody *a, CollisionBody *b, CollisionBodyWitness *witness);

    // Before the first queued contact of a smaller back-off: the list runs
    // from the earliest impact to the latest.
    void InsertSorted(bTList<Contact> *pending);
    // Removes and frees every contact of the list that involves the body.
    static void DropAllWith(bTList<Contact> *pending, CollisionBody *body);
    static void DropAll(bTList<Contact> *pending);

    // The time by which both bodies must be wound back from their current
    // state for the pair to be just apart.
    float FindContactTime();
    void Resolve();
    void ApplyImpulses();
    // The middle of the pair's closest points and the normal from A to B.
    void GetPointAndNormal(bVector3 *point, bVector3 *normal);
    // The separation search: the pair is pushed apart along a direction in
    // growing steps until it no longer touches.
    void Separate(float backOff);

    float BackOff;
    CollisionBody *BodyA;
    CollisionBody *BodyB;
    CollisionBodyWitness *Witness;
    bVector3 Separation;
    int32_t Frame;
};

// The normal of a track polygon body, turned towards the other body when the
// polygon is two-sided; point may be null.
bVector3 GetPolygonNormal(CollisionBody *polygon, CollisionBody *other, CollisionBodyWitness *witness,
                          const bVector3 *point);
// The friction of a pair: the car's against a track polygon, else the larger.
float GetCombinedFriction(CollisionBody *a, CollisionBody *b);
// The collision step of a world step (after every dynamic body advanced by dt).
void UpdateCollisions(float dt);
// The resolution passes of the last collision step (at most 20).
int GetLastCollisionPasses();
