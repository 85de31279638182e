#pragma once
// The front end's small counted lists: nodes linked both ways with the list's head, tail and
// count, looked up by a 1-based index; and the block list of the script reader, whose blocks
// carry their size and their start offset, the running sum of the sizes before them.
#include <cstdint>

struct FEListNode
{
    FEListNode *Next = nullptr;
    FEListNode *Prev = nullptr;
};

struct FEList
{
    FEListNode *Head = nullptr;
    FEListNode *Tail = nullptr;
    int32_t Count = 0;

    // Appends the node after the list's tail (or makes it the only node) and counts it. A null
    // list or node changes nothing.
    static void AppendAfterTail(FEList *list, FEListNode *node);
    // The node at index - 1; null for an index outside 1..Count.
    FEListNode *GetOneBased(int index) const;
};

struct FEListBlock : FEListNode
{
    uint32_t Size = 0;
    uint32_t Start = 0; // the sum of the sizes of the blocks before this one
};

struct FEBlockList : FEList
{
    // Appends the block and sets every block's start to the sum of the sizes before it; returns
    // the sum of all sizes. A null list or block appends nothing (the total is still returned,
    // 0 for a null list).
    static uint32_t Append(FEBlockList *list, FEListBlock *block);
    // The block at the 0-based index; null past the end or below 0.
    FEListBlock *Get(int index) const;
};
