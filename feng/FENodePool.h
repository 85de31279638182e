#pragma once
// The front end's pools of small records: records of one size handed out from blocks, each block
// holding a header, its records, a free list and a use count. A record comes from the first
// block in the list that has a free one; when none has, a new block goes in front. The two fixed
// kinds (64 records of 24 bytes: key and response nodes; 32 of 52: scripts) have their first
// block built at start and taken apart at the end, a taken-apart record's links reading
// 0xABADCAFE.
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

// A free record's links (the first two words of every record).
struct FEPoolNode
{
    FEPoolNode *Next;
    FEPoolNode *Prev;
};

struct FENodeBlock
{
    FENodeBlock *Next;
    FEPoolNode *Free;     // the block's free records
    int32_t UseCount;
    int32_t Capacity;
};

class FENodePool
{
  public:
    // Records of nodeSize bytes (at least two pointers; rounded up to pointer alignment),
    // nodesPerBlock to a block, or as many as fit in 8224 bytes when 0.
    explicit FENodePool(int nodeSize, int nodesPerBlock = 0);
    ~FENodePool() { Destroy(); }
    FENodePool(const FENodePool &) = delete;
    FENodePool &operator=(const FENodePool &) = delete;

    // A record of the first block with a free one; a new block in front when none has. Null
    // only when no block can be allocated.
    void *Acquire();
    // Gives a record back to its block; false for a record no block of this pool holds. With
    // FreeEmptyBlocks a block whose records are all back is freed.
    bool Release(void *node);
    // Builds the first block with every record on its free list (the fixed pools' start).
    bool Init();
    // Unlinks every free record (its links filled with 0xABADCAFE), then frees every block.
    // Returns the number of records unlinked.
    int Destroy();
    int FreeCount() const;
    int BlockCount() const;
    int NodesPerBlock() const { return PerBlock; }

    FENodeBlock *Blocks = nullptr;
    int32_t NodeSize;
    int32_t PerBlock;
    uint8_t FreeEmptyBlocks = 0;

  private:
    FENodeBlock *NewBlock();
};

// 64 records of 24 bytes a block: key and response nodes.
struct FESmallNodePool : FENodePool
{
    FESmallNodePool() : FENodePool(FE_SMALL_POOL_NODE_SIZE, FE_SMALL_POOL_NODES) {}
};

// 32 records of 52 bytes a block: scripts.
struct FELargeNodePool : FENodePool
{
    FELargeNodePool() : FENodePool(FE_LARGE_POOL_NODE_SIZE, FE_LARGE_POOL_NODES) {}
};
