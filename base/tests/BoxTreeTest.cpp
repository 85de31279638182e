#include "base/BoxTree.h"

#include <gtest/gtest.h>

#include <cstring>

// Builds a block: root box of half size 10 around the origin with two
// children, a leaf around (-5,0,0) and an inner node around (5,0,0) holding a
// leaf around (6,0,0). Offsets are from the start of the block.
struct TreeBlock
{
    alignas(4) uint8_t Bytes[256];
    uint32_t Used = 0;

    uint32_t AddNode(float cx, float cy, float cz, float h, int children, uint16_t value)
    {
        uint32_t at = Used;
        BoxTreeNode n = {cx, cy, cz, value, (int16_t)children, h, h, h};
        memcpy(Bytes + at, &n, sizeof(n));
        Used += sizeof(n) + 2 * children;
        Used = (Used + 3) & ~3u;
        return at;
    }
    void SetChild(uint32_t node, int i, uint32_t child)
    {
        uint16_t o = (uint16_t)child;
        memcpy(Bytes + node + sizeof(BoxTreeNode) + 2 * i, &o, 2);
    }
};

TEST(BoxTree, FindsLeavesStrictlyInside)
{
    TreeBlock b;
    uint32_t root = b.AddNode(0, 0, 0, 10, 2, 0);
    uint32_t left = b.AddNode(-5, 0, 0, 5, 0, 1);
    uint32_t right = b.AddNode(5, 0, 0, 5, 1, 2);
    uint32_t inner = b.AddNode(6, 0, 0, 1, 0, 3);
    b.SetChild(root, 0, left);
    b.SetChild(root, 1, right);
    b.SetChild(right, 0, inner);

    BoxTree tree;
    tree.Init(b.Bytes, b.Used, root);
    ASSERT_NE(tree.Root, nullptr);

    const BoxTreeNode *n = tree.FindLeaf(-5, 1, 1);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Value, 1);
    n = tree.FindLeaf(6.5f, 0.5f, 0);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Value, 3);

    EXPECT_EQ(tree.FindLeaf(3, 0, 0), nullptr);      // in the inner node, in no leaf of it
    EXPECT_EQ(tree.FindLeaf(0, 0, 0), nullptr);      // on the face shared by both children
    EXPECT_EQ(tree.FindLeaf(-10, 0, 0), nullptr);    // on the root's face
    EXPECT_EQ(tree.FindLeaf(-5, 5, 5), nullptr);     // on an edge of the left leaf
    EXPECT_EQ(tree.FindLeaf(7, 0, 0), nullptr);      // on the face of the small leaf
    EXPECT_EQ(tree.FindLeaf(50, 0, 0), nullptr);     // outside everything

    // A root without children is its own leaf.
    BoxTree single;
    single.Init(b.Bytes, b.Used, left);
    EXPECT_EQ(single.FindLeaf(-5, 0, 0), single.Root);
}

TEST(BoxTree, EmptyAndDamagedTrees)
{
    BoxTree empty;
    EXPECT_EQ(empty.FindLeaf(0, 0, 0), nullptr);
    empty.Init(nullptr, 100, 0);
    EXPECT_EQ(empty.FindLeaf(0, 0, 0), nullptr);

    TreeBlock b;
    uint32_t root = b.AddNode(0, 0, 0, 10, 2, 0);
    b.SetChild(root, 0, 0xFFF0); // beyond the block: skipped
    b.SetChild(root, 1, root);   // a cycle: ends at the depth limit
    BoxTree tree;
    tree.Init(b.Bytes, b.Used, root);
    EXPECT_EQ(tree.FindLeaf(1, 1, 1), nullptr);

    BoxTree tooSmall;
    tooSmall.Init(b.Bytes, 20, 0);
    EXPECT_EQ(tooSmall.Root, nullptr);
}

// A node that lists itself many times would be searched again at every level
// (exponential in the depth); the search gives up after as many visits as the
// block could hold nodes.
TEST(BoxTree, SharedChildrenDoNotMultiplyTheSearch)
{
    TreeBlock b;
    uint32_t root = b.AddNode(0, 0, 0, 10, 40, 0);
    for (int i = 0; i < 40; i++) b.SetChild(root, i, root);
    BoxTree tree;
    tree.Init(b.Bytes, b.Used, root);
    EXPECT_EQ(tree.FindLeaf(1, 1, 1), nullptr);
}
