// Intrusive, circular, doubly linked lists. A listed object starts with a bNode;
// the list's head is a node of the list itself, so an empty list is a head that
// points at itself. Objects that cannot embed a node are listed through bPNode
// cells from the shared "bPNode SlotPool".
#pragma once

struct bNode
{
    bNode *Next;
    bNode *Prev;

    bNode *GetNext() const { return Next; }
    bNode *GetPrev() const { return Prev; }

    // Joins the previous and next nodes; the node's own links stay as they were.
    bNode *Remove()
    {
        Prev->Next = Next;
        Next->Prev = Prev;
        return this;
    }

    // Links this node in after (before) the given node.
    bNode *AddAfter(bNode *node)
    {
        Prev = node;
        Next = node->Next;
        node->Next->Prev = this;
        node->Next = this;
        return this;
    }
    bNode *AddBefore(bNode *node)
    {
        Next = node;
        Prev = node->Prev;
        node->Prev->Next = this;
        node->Prev = this;
        return this;
    }
};

// compare(a, b): non-zero while a may stay before b (see bList::Sort, AddSorted).
typedef int (*bListSortFunc)(bNode *a, bNode *b);

struct bList
{
    bNode HeadNode;

    bList() { InitList(); }
    bList(const bList &) = delete;
    bList &operator=(const bList &) = delete;

    void InitList() { HeadNode.Next = HeadNode.Prev = &HeadNode; }
    bool IsEmpty() const { return HeadNode.Next == &HeadNode; }
    bNode *GetHead() const { return HeadNode.Next; }
    bNode *GetTail() const { return HeadNode.Prev; }
    // The head node: iteration ends when it is reached.
    bNode *EndOfList() { return &HeadNode; }
    const bNode *EndOfList() const { return &HeadNode; }

    bNode *AddHead(bNode *node) { return node->AddAfter(&HeadNode); }
    bNode *AddTail(bNode *node) { return node->AddBefore(&HeadNode); }
    bNode *AddBefore(bNode *before, bNode *node) { return node->AddBefore(before); }
    bNode *AddAfter(bNode *after, bNode *node) { return node->AddAfter(after); }
    bNode *Remove(bNode *node) { return node->Remove(); }
    bNode *RemoveHead() { return IsEmpty() ? nullptr : HeadNode.Next->Remove(); }
    bNode *RemoveTail() { return IsEmpty() ? nullptr : HeadNode.Prev->Remove(); }

    int CountElements() const;
    bool IsInList(const bNode *node) const;

    // The node at 0-based position n, or the head when the list has n or fewer nodes.
    bNode *GetNode(int n);
    // 1-based position of node, 0 when it is not listed; for null the node count.
    int GetNodeNumber(const bNode *node) const;
    // Moves every node of other to the tail of this list, in order.
    void Splice(bList *other);
    // Inserts node before the first node for which compare(node, existing) is 0.
    void AddSorted(bListSortFunc compare, bNode *node);
    // One bubbling pass; runs Sort when the pass moved anything.
    void ReSort(bListSortFunc compare);
    // Stable bottom-up merge sort.
    void Sort(bListSortFunc compare);
};

// Typed forms for objects whose first member is their node.
template <typename T> struct bTNode : public bNode
{
    T *GetNext() const { return (T *)Next; }
    T *GetPrev() const { return (T *)Prev; }
    T *Remove() { return (T *)bNode::Remove(); }
};

template <typename T> struct bTList : public bList
{
    typedef int (*SortFunc)(T *a, T *b);

    T *GetHead() const { return (T *)HeadNode.Next; }
    T *GetTail() const { return (T *)HeadNode.Prev; }
    T *EndOfList() { return (T *)&HeadNode; }
    T *AddHead(T *node) { return (T *)bList::AddHead(node); }
    T *AddTail(T *node) { return (T *)bList::AddTail(node); }
    T *AddBefore(T *before, T *node) { return (T *)bList::AddBefore(before, node); }
    T *AddAfter(T *after, T *node) { return (T *)bList::AddAfter(after, node); }
    T *Remove(T *node) { return (T *)bList::Remove(node); }
    T *RemoveHead() { return (T *)bList::RemoveHead(); }
    T *RemoveTail() { return (T *)bList::RemoveTail(); }
    T *GetNode(int n) { return (T *)bList::GetNode(n); }
    void AddSorted(SortFunc compare, T *node) { bList::AddSorted((bListSortFunc)compare, node); }
    void ReSort(SortFunc compare) { bList::ReSort((bListSortFunc)compare); }
    void Sort(SortFunc compare) { bList::Sort((bListSortFunc)compare); }
};

// A list cell for an object that has no node of its own (24 bytes here, 12 on
// the 32-bit original).
struct bPNode : public bNode
{
    void *Object;

    bPNode *GetNext() const { return (bPNode *)Next; }
    bPNode *GetPrev() const { return (bPNode *)Prev; }
    void *GetObject() const { return Object; }
};

// A list of bPNode cells. The cells belong to the list; the objects they point
// at belong to their owners unless the list's owner says otherwise
// (DeleteAllPayloads).
struct bPList : public bList
{
    bPNode *GetHead() const { return (bPNode *)HeadNode.Next; }
    bPNode *GetTail() const { return (bPNode *)HeadNode.Prev; }
    bPNode *EndOfList() { return (bPNode *)&HeadNode; }
    // Take a cell, point it at object and link it last (first); with the cell
    // pool exhausted nothing is linked and the result is null.
    bPNode *AddTail(void *object);
    bPNode *AddHead(void *object);
    // Unlinks a cell and returns it to the pool; returns its object.
    void *Remove(bPNode *node);
    // The first cell that points at object, or null.
    bPNode *Find(const void *object);
    // Returns every cell to the pool; the objects are left to their owners.
    void Clear();
    // Deletes every non-null object (as a T), then returns every cell.
    template <typename T> void DeleteAllPayloads()
    {
        for (bPNode *n = GetHead(); n != EndOfList(); n = n->GetNext())
            delete (T *)n->Object;
        Clear();
    }
};

// Deletes every object of a list whose objects embed their node and are owned
// by the list. The first node is read again after each deletion, so a
// destructor may unlink (and delete) further objects of the same list.
template <typename T> void DeleteAllListElements(bTList<T> *list)
{
    while (!list->IsEmpty())
    {
        bNode *node = list->bList::GetHead()->Remove();
        delete static_cast<T *>(static_cast<bTNode<T> *>(node));
    }
}

struct SlotPool;
// Creates the "bPNode SlotPool" with count cells once; later calls do nothing.
void bInitPNodeSlotPool(int count);
SlotPool *bGetPNodeSlotPool();
bPNode *bMallocPNode();
void bFreePNode(bPNode *node);
