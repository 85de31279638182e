#pragma once
// Space nodes: transforms in a hierarchy. A node has a parent, children, a
// local matrix and a world matrix recomputed lazily when the node or one of
// its ancestors has moved. Children hold a reference on their parent; a
// parent that loses its last reference is queued and released at the end of
// the world's frame.
#include "base/bList.h"
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

struct SpaceNode : public bTNode<SpaceNode>
{
    bTList<SpaceNode> Children;
    bMatrix4 World;            // valid while Dirty is 0
    bMatrix4 Local;            // relative to the parent
    bVector3 WorldVelocity;
    bVector3 LocalVelocity;
    bVector3 Extra[2];
    int32_t RefCount;          // children plus external holders
    SpaceNode *Parent;
    int32_t Dirty;
    int32_t User;

    // A node from the pool attached to parent, holding the caller's
    // reference; null when the pool is empty.
    static SpaceNode *Create(SpaceNode *parent);
    // Returns a node to the pool.
    static void Free(SpaceNode *node);
    // Drops a holder's reference; the node that nothing holds any more leaves
    // its parent and is queued for release at the end of the world's frame.
    void Release();

    // Leaves the old parent (which is queued for release when that was its
    // last reference) and joins the new one. The same parent changes nothing.
    void SetParent(SpaceNode *parent);
    // Marks the node and every child that is not dirty yet.
    void MarkDirty();
    // world = local then the parent's world; the parent is brought up to date first.
    void UpdateWorldTransform();
    // Every child leaves the node and loses its parent.
    void DetachChildren();
};

// Creates "SpaceNodeSlotPool" (240 bytes x 224); a pool that does not grow.
void InitSpaceNodePool();
// Destroys the nodes queued for release (end of the world's frame).
void ReleaseQueuedSpaceNodes();
int CountQueuedSpaceNodes();
// Destroys every node of a list and returns it to the pool.
void ReleaseSpaceNodeList(bTList<SpaceNode> *list);
