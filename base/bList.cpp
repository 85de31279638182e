/*
 * Implements the walks, splicing and sorting of circular lists, and the cell lists built on them.
 * Walks start after the head and stop on coming back to it, so an empty list needs no special
 * case. Cells for every bPList come from one shared pool, and removing a cell from its list also
 * hands it back there.
 */
#include "base/bList.h"

#include "base/SlotPool.h"

int bList::CountElements() const
{
    int n = 0;
    for (const bNode *node = HeadNode.Next; node != &HeadNode; node = node->Next)
        n++;
    return n;
}

bool bList::IsInList(const bNode *node) const
{
    for (const bNode *n = HeadNode.Next; n != &HeadNode; n = n->Next)
        if (n == node)
            return true;
    return false;
}

bNode *bList::GetNode(int n)
{
    bNode *node = HeadNode.Next;
    // A zero or negative n stops at once, giving the first node, or the head when the list is
    // empty.
    while (node != &HeadNode && n > 0)
    {
        node = node->Next;
        n--;
    }
    return node;
}

int bList::GetNodeNumber(const bNode *node) const
{
    int number = 0;
    for (const bNode *n = HeadNode.Next; n != &HeadNode; n = n->Next)
    {
        number++;
        if (n == node)
            return number;
    }
    return node == nullptr ? number : 0;
}

// Relinks only the two ends, so the cost does not grow with the length. The other list must not be
// this one, since its head is reset at the end.
void bList::Splice(bList *other)
{
    if (other->IsEmpty())
        return;
    bNode *first = other->HeadNode.Next;
    bNode *last = other->HeadNode.Prev;
    first->Prev = HeadNode.Prev;
    HeadNode.Prev->Next = first;
    last->Next = &HeadNode;
    HeadNode.Prev = last;
    other->InitList();
}

void bList::AddSorted(bListSortFunc compare, bNode *node)
{
    bNode *n = HeadNode.Next;
    while (n != &HeadNode && compare(node, n) != 0)
        n = n->Next;
    // When the walk reaches the end, n is the head, and linking before the head appends at the
    // tail.
    node->AddBefore(n);
}

void bList::ReSort(bListSortFunc compare)
{
    bool moved = false;
    bNode *earlier = HeadNode.Next;
    // After a move, earlier stays the same node and keeps sinking: with an ascending compare, 3 1
    // 2 becomes 1 3 2 and then 1 2 3 in one pass. A pass without moves has found every
    // neighbouring pair in order, so no sort is needed.
    while (earlier != &HeadNode && earlier->Next != &HeadNode)
    {
        bNode *later = earlier->Next;
        if (compare(earlier, later) != 0)
        {
            earlier = later;
            continue;
        }
        later->Remove();
        later->AddBefore(earlier);
        moved = true;
    }
    if (moved)
        Sort(compare);
}

// Bottom-up merge sort on the nodes as a singly linked chain; the back links
// and the head are restored at the end.
void bList::Sort(bListSortFunc compare)
{
    if (HeadNode.Next == &HeadNode || HeadNode.Next->Next == &HeadNode)
        return;
    bNode *list = HeadNode.Next;
    // Cuts the circle so that null marks the end of the chain during the merges.
    HeadNode.Prev->Next = nullptr;

    // Each pass merges neighbouring runs and doubles their length until one merge covers the whole
    // chain: five nodes take passes of 3, 2 and 1 merges.
    for (int run = 1;; run *= 2)
    {
        bNode *p = list;
        bNode *tail = nullptr;
        list = nullptr;
        int merges = 0;
        while (p != nullptr)
        {
            merges++;
            bNode *q = p;
            int psize = 0;
            // Moves q to the start of the second run; psize ends up below run when the chain is
            // too short.
            for (int i = 0; i < run && q != nullptr; i++)
            {
                psize++;
                q = q->Next;
            }
            int qsize = run;
            while (psize > 0 || (qsize > 0 && q != nullptr))
            {
                bNode *e;
                if (psize == 0)
                {
                    e = q;
                    q = q->Next;
                    qsize--;
                }
                else if (qsize == 0 || q == nullptr)
                {
                    e = p;
                    p = p->Next;
                    psize--;
                }
                else if (compare(p, q) > 0)
                {
                    // A positive result takes from the earlier run, so equal nodes keep their
                    // order only if compare answers positive for them.
                    e = p;
                    p = p->Next;
                    psize--;
                }
                else
                {
                    e = q;
                    q = q->Next;
                    qsize--;
                }
                if (tail != nullptr)
                    tail->Next = e;
                else
                    list = e;
                tail = e;
            }
            // By now q has passed both runs and stands at the start of the next pair.
            p = q;
        }
        // The last node merged can still point at a node that now comes before it, which would
        // close a loop.
        tail->Next = nullptr;
        if (merges <= 1)
            break;
    }

    bNode *prev = &HeadNode;
    for (bNode *n = list; n != nullptr; n = n->Next)
    {
        prev->Next = n;
        n->Prev = prev;
        prev = n;
    }
    prev->Next = &HeadNode;
    HeadNode.Prev = prev;
}

static SlotPool *gPNodePool;

void bInitPNodeSlotPool(int count)
{
    if (gPNodePool == nullptr)
    {
        // The cell pool does not grow: a full pool answers null.
        gPNodePool = bNewSlotPool(sizeof(bPNode), count, "bPNode SlotPool", 0);
        if (gPNodePool != nullptr)
            gPNodePool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
    }
}

SlotPool *bGetPNodeSlotPool()
{
    return gPNodePool;
}

bPNode *bMallocPNode()
{
    // Without an earlier bInitPNodeSlotPool the first request fixes the pool at 256 cells, so
    // another size must be set before any cell is taken.
    if (gPNodePool == nullptr)
        bInitPNodeSlotPool(256);
    return gPNodePool != nullptr ? (bPNode *)gPNodePool->MallocSlot() : nullptr;
}

void bFreePNode(bPNode *node)
{
    // The pool must exist, which holds for any node that came from bMallocPNode.
    gPNodePool->FreeSlot(node);
}

bPNode *bPList::AddTail(void *object)
{
    bPNode *node = bMallocPNode();
    if (node == nullptr)
        return nullptr;
    node->Object = object;
    bList::AddTail(node);
    return node;
}

bPNode *bPList::AddHead(void *object)
{
    bPNode *node = bMallocPNode();
    if (node == nullptr)
        return nullptr;
    node->Object = object;
    bList::AddHead(node);
    return node;
}

void *bPList::Remove(bPNode *node)
{
    // Read before the cell goes back to the pool, after which its contents must not be relied on.
    void *object = node->Object;
    node->bNode::Remove();
    bFreePNode(node);
    return object;
}

bPNode *bPList::Find(const void *object)
{
    for (bPNode *n = GetHead(); n != EndOfList(); n = n->GetNext())
        if (n->Object == object)
            return n;
    return nullptr;
}

void bPList::Clear()
{
    // Takes the head afresh each time, because the Next link of a returned cell must not be
    // followed.
    while (!IsEmpty())
        Remove(GetHead());
}
