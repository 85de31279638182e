#pragma once
// The pair object of the broad phase: two bodies whose rectangles overlapped
// when one of them moved. It is the pair's GJK witness, so the distance query
// of the two shapes stays warm from step to step, and it lives while the two
// rectangles keep overlapping or the pair has a Collision.
#include "base/bList.h"
#include "physics/collision/GJKWitness.h"

#include <cstddef>
#include <cstdint>

class Collision;
class CollisionBody;
class Contact;
struct SnapshotStream;

class CollisionBodyWitness : public bTNode<CollisionBodyWitness>, public GJKWitness
{
  public:
    // A slot of "CollisionBodyWitnessSlotPool", or null when it is empty.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *slot);

    // Lists the pair, sets both pair-matrix bits and raises both pair counts.
    CollisionBodyWitness(CollisionBody *a, CollisionBody *b);
    // Removes the collision, unlinks, lowers the counts, clears the bits.
    ~CollisionBodyWitness() override;

    // The pair with exactly these bodies in this order, or null.
    static CollisionBodyWitness *Find(CollisionBody *a, CollisionBody *b);
    // The broad phase for one body: the polygons around it become bodies and
    // every body whose rectangle meets its own becomes its partner.
    static void FindPairs(CollisionBody *body);
    // Deletes every pair, then the polygon bodies no pair holds.
    static void DeleteAll();
    // Deletes every pair that holds the body.
    static void DeleteAllWith(CollisionBody *body);
    // The pairs, in creation order.
    static bList *GetList();
    static CollisionBodyWitness *FromNode(bNode *node)
    {
        return static_cast<CollisionBodyWitness *>(static_cast<bTNode<CollisionBodyWitness> *>(node));
    }
    // Block "AllCollisionBodyWitnesses": the pair count, then each pair's
    // two body numbers and its own block.
    static void DoSnapshotAll(SnapshotStream *stream);

    // True unless the pair has a collision or its rectangles overlap, one
    // body is awake and both may collide with each other.
    bool ShouldPrune();
    // The side test of a track polygon against a live prop.
    void SetSide(bool override);
    void DisableExtrusion();
    void CreateCollision(const bVector3 *point);
    void RemoveCollision();
    // Examines the pair and queues a contact when its bodies are close.
    void Evaluate(bTList<Contact> *pending);
    bool Holds(const CollisionBody *body) const { return BodyA == body || BodyB == body; }
    // Block "CollisionBodyWitness".
    void DoSnapshot(SnapshotStream *stream);

    CollisionBody *BodyA;
    CollisionBody *BodyB;
    int32_t ResolveCount;
    Collision *TheCollision;
    int32_t NormalSide;  // polygon against live prop: 0 undecided, 1 as stored, 2 reversed
};
