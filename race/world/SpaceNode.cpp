/*
 * Keeps pooled transform nodes alive by a count of their children and outside holders. When the
 * count reaches zero the node leaves its parent, which may bring that parent to zero in turn, and
 * waits in one shared queue until ReleaseQueuedSpaceNodes destroys it or finds it held again.
 * After a move, MarkDirty spreads the change downward and UpdateWorldTransform rebuilds matrices
 * from the dirty ancestors down.
 */
#include "race/world/SpaceNode.h"

#include "base/SlotPool.h"

#include <new>

static const int kSpaceNodeSlotSize = 240;
static const int kSpaceNodeSlots = 224;
static_assert(sizeof(SpaceNode) <= kSpaceNodeSlotSize, "space node slot");

static SlotPool *sSpaceNodePool;
static bTList<SpaceNode> sReleaseQueue;

void InitSpaceNodePool()
{
    if (sSpaceNodePool != nullptr) return;
    sSpaceNodePool = bNewSlotPool(kSpaceNodeSlotSize, kSpaceNodeSlots, "SpaceNodeSlotPool", 0);
    if (sSpaceNodePool != nullptr) sSpaceNodePool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
}

SpaceNode *SpaceNode::Create(SpaceNode *parent)
{
    InitSpaceNodePool();
    void *slot = sSpaceNodePool != nullptr ? sSpaceNodePool->MallocSlot() : nullptr;
    if (slot == nullptr) return nullptr;
    SpaceNode *n = new (slot) SpaceNode;
    // Linking to itself stands for being on no list, so a later bNode::Remove rewires nothing but
    // this node.
    n->Next = n->Prev = n;
    n->Children.InitList();
    bIdentity(&n->World);
    bIdentity(&n->Local);
    n->WorldVelocity = n->LocalVelocity = n->Extra[0] = n->Extra[1] = bVector3(0, 0, 0);
    n->RefCount = 0;
    n->Parent = nullptr;
    n->Dirty = 1;
    n->User = 0;
    n->SetParent(parent);
    n->RefCount++;
    return n;
}

void SpaceNode::Free(SpaceNode *node)
{
    if (node != nullptr && sSpaceNodePool != nullptr) sSpaceNodePool->FreeSlot(node);
}

// A node that nothing holds any more leaves its own parent and waits in the
// release queue for the end of the frame.
static void QueueForRelease(SpaceNode *node)
{
    node->SetParent(nullptr);
    node->bNode::Remove();
    sReleaseQueue.AddTail(node);
}

void SpaceNode::Release()
{
    if (--RefCount <= 0) QueueForRelease(this);
}

void SpaceNode::SetParent(SpaceNode *parent)
{
    if (parent == Parent) return;
    SpaceNode *old = Parent;
    if (old != nullptr)
    {
        bNode::Remove();
        Next = Prev = this;
        Parent = nullptr;
        // This can cascade: queuing the old parent makes it leave its own parent, whose count may
        // then reach zero too.
        if (--old->RefCount == 0) QueueForRelease(old);
    }
    if (parent != nullptr)
    {
        parent->Children.AddTail(this);
        parent->RefCount++;
        Parent = parent;
    }
}

void SpaceNode::MarkDirty()
{
    Dirty = 1;
    // A child that is already dirty is skipped together with its whole subtree.
    for (SpaceNode *c = Children.GetHead(); c != Children.EndOfList(); c = c->GetNext())
        if (!c->Dirty) c->MarkDirty();
}

void SpaceNode::UpdateWorldTransform()
{
    if (Parent != nullptr)
    {
        if (Parent->Dirty) Parent->UpdateWorldTransform();
        bMatrix4Multiply(&World, Local, Parent->World);
        bVector3 turned;
        // A velocity is a direction, so the parent's matrix turns it without adding the parent's
        // position.
        bMulMatrixDirection(&turned, Parent->World, LocalVelocity);
        WorldVelocity = Parent->WorldVelocity + turned;
    }
    else
    {
        World = Local;
        WorldVelocity = LocalVelocity;
    }
    Dirty = 0;
}

void SpaceNode::DetachChildren()
{
    while (!Children.IsEmpty())
    {
        SpaceNode *c = Children.GetHead();
        c->bNode::Remove();
        c->Next = c->Prev = c;
        c->Parent = nullptr;
        // The count is lowered directly because going through SetParent could queue this node for
        // release again while Destroy is taking it apart.
        RefCount--;
    }
}

static void Destroy(SpaceNode *node)
{
    node->DetachChildren();
    node->bNode::Remove();
    SpaceNode::Free(node);
}

void ReleaseQueuedSpaceNodes()
{
    while (!sReleaseQueue.IsEmpty())
    {
        SpaceNode *n = sReleaseQueue.GetHead();
        if (n->RefCount > 0)
        {
            // Taken up again before the frame ended: it lives on.
            n->bNode::Remove();
            n->Next = n->Prev = n;
            continue;
        }
        Destroy(n);
    }
}

int CountQueuedSpaceNodes()
{
    return sReleaseQueue.CountElements();
}

void ReleaseSpaceNodeList(bTList<SpaceNode> *list)
{
    while (!list->IsEmpty())
    {
        // Reference counts are not consulted, so holders must not use these nodes afterwards.
        // Destroy unlinks the head, which is what lets the loop end.
        Destroy(list->GetHead());
    }
}
