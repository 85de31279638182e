#pragma once
// Node pools of the front end's lists: nodes of one size handed out from blocks of 8224 bytes,
// a new block put in front when every node of every block is in use; and the two fixed pools
// (64 nodes of 24 bytes, 32 of 52) whose free lists are built at start and taken apart at the
// end, a taken-apart node's links reading 0xABADCAFE.
#include <cstdint>

enum
{
    FE_NODE_POOL_BLOCK_SIZE = 8224,
    FE_SMALL_POOL_NODES = 64,
    FE_SMALL_POOL_NODE_SIZE = 24,
    FE_LARGE_POOL_NODES = 32,
    FE_LARGE_POOL_NODE_SIZE = 52,
};

const uint32_t FE_NODE_FREED_LINK = 0xABADCAFEu;

// A free node's links (the first two words of every node).
struct FEPoolNode
{
    FEPoolNode *Next;
    FEPoolNode *Prev;
};

struct FENodeBlock
{
    FENodeBlock *Next;
    FEPoolNode *Free;     // the block's free nodes
    int32_t UseCount;
    int32_t Capacity;
};

class FENodePool
{
  public:
    // Nodes of nodeSize bytes (at least two pointers; rounded up to pointer alignment).
    explicit FENodePool(int nodeSize);
    ~FENodePool();
    FENodePool(const FENodePool &) = delete;
    FENodePool &operator=(const FENodePool &) = delete;

    // A node of the first block with a free one; a new block in front when none has. Null only
    // when no block can be allocated.
    void *Acquire();
    // Gives a node back to its block; false for a node no block of this pool holds.
    bool Release(void *node);
    int BlockCount() const;
    int NodesPerBlock() const { return PerBlock; }

    FENodeBlock *Blocks = nullptr;
    int32_t NodeSize;
    int32_t PerBlock;
};

// A pool of a fixed number of nodes of one size, all on the free list after Init.
class FEFixedNodePool
{
  public:
    FEFixedNodePool(int nodes, int nodeSize) : Nodes(nodes), NodeSize(nodeSize) {}
    ~FEFixedNodePool() { Destroy(); }
    FEFixedNodePool(const FEFixedNodePool &) = delete;
    FEFixedNodePool &operator=(const FEFixedNodePool &) = delete;

    bool Init();
    // Unlinks every node of the free list (its links filled with 0xABADCAFE), then frees them.
    // Returns the number of nodes unlinked.
    int Destroy();
    int FreeCount() const;

    uint8_t *Storage = nullptr;
    FEPoolNode *Free = nullptr;
    int32_t Nodes;
    int32_t NodeSize;
};

struct FESmallNodePool : FEFixedNodePool
{
    FESmallNodePool() : FEFixedNodePool(FE_SMALL_POOL_NODES, FE_SMALL_POOL_NODE_SIZE) {}
};

struct FELargeNodePool : FEFixedNodePool
{
    FELargeNodePool() : FEFixedNodePool(FE_LARGE_POOL_NODES, FE_LARGE_POOL_NODE_SIZE) {}
};
