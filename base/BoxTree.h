// The point query of an axis-aligned box tree stored as one compact block:
// nodes addressed by 16-bit offsets from the block's start.
#pragma once

#include <cstdint>

// A node as stored in the block (28 bytes, then one 16-bit child offset per child).
struct BoxTreeNode
{
    float CentreX, CentreY, CentreZ;
    uint16_t Value;
    int16_t ChildCount;   // 0 or less: a leaf
    float HalfX, HalfY, HalfZ;

    const uint16_t *GetChildOffsets() const { return (const uint16_t *)(this + 1); }

    // True when the point lies strictly inside the box (a point on a face is outside).
    bool Contains(float x, float y, float z) const;
};

static_assert(sizeof(BoxTreeNode) == 28, "box-tree node layout");
static_assert(__builtin_offsetof(BoxTreeNode, ChildCount) == 14, "box-tree node layout");

static const int BOXTREE_MAX_DEPTH = 32;

struct BoxTree
{
    const uint8_t *Block;
    uint32_t BlockSize;
    const BoxTreeNode *Root;   // null when the tree is empty

    BoxTree() : Block(nullptr), BlockSize(0), Root(nullptr) {}

    // Uses the block's node at root_offset as the root; an empty or too small block leaves the tree empty.
    void Init(const void *block, uint32_t block_size, uint32_t root_offset);

    // The leaf whose box holds the point, or null. Children whose offsets run
    // past the block, and trees deeper than BOXTREE_MAX_DEPTH, are not followed;
    // a search gives up after as many child visits as the block could hold nodes.
    const BoxTreeNode *FindLeaf(float x, float y, float z) const;

  private:
    const BoxTreeNode *FindIn(const BoxTreeNode *node, float x, float y, float z, int depth,
                              uint32_t *budget) const;
    bool IsValidNode(uint32_t offset) const;
};
