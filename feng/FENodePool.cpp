#include "feng/FENodePool.h"

#include "base/MemoryPool.h"

#include <cstring>

namespace
{
const int kHeader = (int)((sizeof(FENodeBlock) + sizeof(void *) - 1) / sizeof(void *) * sizeof(void *));

int RoundedNodeSize(int size)
{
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

FENodePool::FENodePool(int nodeSize)
    : NodeSize(RoundedNodeSize(nodeSize)), PerBlock((FE_NODE_POOL_BLOCK_SIZE - kHeader) / RoundedNodeSize(nodeSize))
{
}

FENodePool::~FENodePool()
{
    while (Blocks != nullptr)
    {
        FENodeBlock *next = Blocks->Next;
        bFree(Blocks);
        Blocks = next;
    }
}

void *FENodePool::Acquire()
{
    FENodeBlock *block = Blocks;
    while (block != nullptr && block->Free == nullptr)
        block = block->Next;
    if (block == nullptr)
    {
        block = (FENodeBlock *)bMallocTagged(FE_NODE_POOL_BLOCK_SIZE, "FENodeBlock", __LINE__, 0);
        if (block == nullptr)
            return nullptr;
        block->Free = nullptr;
        block->UseCount = 0;
        block->Capacity = PerBlock;
        for (int i = PerBlock - 1; i >= 0; i--)
            PushFree(&block->Free, (FEPoolNode *)NodeAt(block, i, NodeSize));
        block->Next = Blocks;
        Blocks = block;
    }
    block->UseCount++;
    return PopFree(&block->Free);
}

bool FENodePool::Release(void *node)
{
    for (FENodeBlock *block = Blocks; block != nullptr; block = block->Next)
    {
        const uint8_t *first = NodeAt(block, 0, NodeSize), *end = NodeAt(block, PerBlock, NodeSize);
        const uint8_t *p = (const uint8_t *)node;
        if (p < first || p >= end || (p - first) % NodeSize != 0)
            continue;
        PushFree(&block->Free, (FEPoolNode *)node);
        block->UseCount--;
        return true;
    }
    return false;
}

int FENodePool::BlockCount() const
{
    int n = 0;
    for (const FENodeBlock *block = Blocks; block != nullptr; block = block->Next)
        n++;
    return n;
}

bool FEFixedNodePool::Init()
{
    Destroy();
    const int size = RoundedNodeSize(NodeSize);
    Storage = (uint8_t *)bMallocTagged(Nodes * size, "FEFixedNodePool", __LINE__, 0);
    if (Storage == nullptr)
        return false;
    std::memset(Storage, 0, (size_t)(Nodes * size));
    for (int i = Nodes - 1; i >= 0; i--)
        PushFree(&Free, (FEPoolNode *)(Storage + i * size));
    return true;
}

int FEFixedNodePool::Destroy()
{
    int unlinked = 0;
    while (FEPoolNode *node = PopFree(&Free))
    {
        std::memcpy(&node->Next, &FE_NODE_FREED_LINK, sizeof(uint32_t));
        std::memcpy(&node->Prev, &FE_NODE_FREED_LINK, sizeof(uint32_t));
        unlinked++;
    }
    if (Storage != nullptr)
        bFree(Storage);
    Storage = nullptr;
    return unlinked;
}

int FEFixedNodePool::FreeCount() const
{
    int n = 0;
    for (const FEPoolNode *node = Free; node != nullptr; node = node->Next)
        n++;
    return n;
}
