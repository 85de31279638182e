/*
 * Serves records of one size from allocated blocks, each with its own free list threaded through
 * the free records themselves. Acquire takes the head of a block's list and builds a block through
 * NewBlock when none has a free record; Release finds the owning block by address and pushes the
 * record back. Destroy frees the blocks whatever is still handed out, so records must not be used
 * after it.
 */
#include "feng/FENodePool.h"

#include "base/MemoryPool.h"

#include <cstring>

namespace
{
const int kHeader = (int)((sizeof(FENodeBlock) + sizeof(void *) - 1) / sizeof(void *) * sizeof(void *));

int RoundedNodeSize(int size)
{
    // A free record holds its two links in its own bytes, so it cannot be smaller than FEPoolNode.
    // With 8-byte pointers a size of 52 is rounded up to 56, which keeps the next record aligned.
    const int minimum = (int)sizeof(FEPoolNode);
    const int n = size < minimum ? minimum : size;
    return (n + (int)sizeof(void *) - 1) / (int)sizeof(void *) * (int)sizeof(void *);
}

uint8_t *NodeAt(FENodeBlock *block, int i, int nodeSize)
{
    return (uint8_t *)block + kHeader + i * nodeSize;
}

void PushFree(FEPoolNode **free, FEPoolNode *node)
{
    node->Prev = nullptr;
    node->Next = *free;
    if (*free != nullptr)
        (*free)->Prev = node;
    *free = node;
}

FEPoolNode *PopFree(FEPoolNode **free)
{
    FEPoolNode *node = *free;
    if (node == nullptr)
        return nullptr;
    *free = node->Next;
    if (*free != nullptr)
        (*free)->Prev = nullptr;
    node->Next = node->Prev = nullptr;
    return node;
}
} // namespace

FENodePool::FENodePool(int nodeSize, int nodesPerBlock)
    : NodeSize(RoundedNodeSize(nodeSize)),
      PerBlock(nodesPerBlock > 0 ? nodesPerBlock : (FE_NODE_POOL_BLOCK_SIZE - kHeader) / RoundedNodeSize(nodeSize))
{
}

// A block with every record on its free list, in front of the others.
FENodeBlock *FENodePool::NewBlock()
{
    FENodeBlock *block = (FENodeBlock *)bMallocTagged(kHeader + PerBlock * NodeSize, "FENodeBlock", __LINE__, 0);
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, (size_t)(kHeader + PerBlock * NodeSize));
    block->Capacity = PerBlock;
    // Pushing from the last record down leaves record 0 at the head, so a fresh block hands its
    // records out in address order.
    for (int i = PerBlock - 1; i >= 0; i--)
        PushFree(&block->Free, (FEPoolNode *)NodeAt(block, i, NodeSize));
    block->Next = Blocks;
    Blocks = block;
    return block;
}

void *FENodePool::Acquire()
{
    FENodeBlock *block = Blocks;
    while (block != nullptr && block->Free == nullptr)
        block = block->Next;
    if (block == nullptr && (block = NewBlock()) == nullptr)
        return nullptr;
    block->UseCount++;
    return PopFree(&block->Free);
}

bool FENodePool::Release(void *node)
{
    for (FENodeBlock **link = &Blocks; *link != nullptr; link = &(*link)->Next)
    {
        FENodeBlock *block = *link;
        const uint8_t *first = NodeAt(block, 0, NodeSize), *end = NodeAt(block, PerBlock, NodeSize);
        const uint8_t *p = (const uint8_t *)node;
        // An address outside the block, or one inside a record but not at its start, moves the
        // search on to the next block.
        if (p < first || p >= end || (p - first) % NodeSize != 0)
            continue;
        PushFree(&block->Free, (FEPoolNode *)node);
        block->UseCount--;
        if (FreeEmptyBlocks && block->UseCount == 0)
        {
            *link = block->Next;
            bFree(block);
        }
        return true;
    }
    return false;
}

bool FENodePool::Init()
{
    Destroy();
    return NewBlock() != nullptr;
}

int FENodePool::Destroy()
{
    int unlinked = 0;
    while (Blocks != nullptr)
    {
        FENodeBlock *block = Blocks;
        // Just the free records are popped and counted: a block of 64 with 10 still handed out
        // adds 54 to the result.
        while (FEPoolNode *node = PopFree(&block->Free))
        {
            std::memcpy(&node->Next, &FE_NODE_FREED_LINK, sizeof(uint32_t));
            std::memcpy(&node->Prev, &FE_NODE_FREED_LINK, sizeof(uint32_t));
            unlinked++;
        }
        Blocks = block->Next;
        bFree(block);
    }
    return unlinked;
}

int FENodePool::FreeCount() const
{
    int n = 0;
    for (const FENodeBlock *block = Blocks; block != nullptr; block = block->Next)
        for (const FEPoolNode *node = block->Free; node != nullptr; node = node->Next)
            n++;
    return n;
}

int FENodePool::BlockCount() const
{
    int n = 0;
    for (const FENodeBlock *block = Blocks; block != nullptr; block = block->Next)
        n++;
    return n;
}
