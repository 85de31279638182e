#include "base/BoxTree.h"

#include <cmath>

bool BoxTreeNode::Contains(float x, float y, float z) const
{
    return fabsf(x - CentreX) < HalfX && fabsf(y - CentreY) < HalfY && fabsf(z - CentreZ) < HalfZ;
}

// A node is usable when it starts 4-byte aligned and its header and child
// offsets lie within the block.
bool BoxTree::IsValidNode(uint32_t offset) const
{
    if ((offset & 3) != 0 || (uint64_t)offset + sizeof(BoxTreeNode) > BlockSize)
        return false;
    const BoxTreeNode *node = (const BoxTreeNode *)(Block + offset);
    int children = node->ChildCount > 0 ? node->ChildCount : 0;
    return (uint64_t)offset + sizeof(BoxTreeNode) + 2u * (uint64_t)children <= BlockSize;
}

void BoxTree::Init(const void *block, uint32_t block_size, uint32_t root_offset)
{
    Block = (const uint8_t *)block;
    BlockSize = block ? block_size : 0;
    Root = nullptr;
    if (Block && ((uintptr_t)Block & 3) == 0 && IsValidNode(root_offset))
        Root = (const BoxTreeNode *)(Block + root_offset);
}

// A tree visits each node at most once; a block whose children point back at
// shared nodes would be searched again and again, so a search stops after as
// many visits as the block could hold nodes.
const BoxTreeNode *BoxTree::FindIn(const BoxTreeNode *node, float x, float y, float z, int depth,
                                   uint32_t *budget) const
{
    if (depth >= BOXTREE_MAX_DEPTH)
        return nullptr;
    const uint16_t *offsets = node->GetChildOffsets();
    for (int i = 0; i < node->ChildCount; i++)
    {
        if (*budget == 0)
            return nullptr;
        (*budget)--;
        if (!IsValidNode(offsets[i]))
            continue;
        const BoxTreeNode *child = (const BoxTreeNode *)(Block + offsets[i]);
        if (!child->Contains(x, y, z))
            continue;
        if (child->ChildCount <= 0)
            return child;
        const BoxTreeNode *found = FindIn(child, x, y, z, depth + 1, budget);
        if (found)
            return found;
    }
    return nullptr;
}

const BoxTreeNode *BoxTree::FindLeaf(float x, float y, float z) const
{
    if (!Root || !Root->Contains(x, y, z))
        return nullptr;
    if (Root->ChildCount <= 0)
        return Root;
    uint32_t budget = BlockSize / sizeof(BoxTreeNode) + 1;
    return FindIn(Root, x, y, z, 1, &budget);
}
