// The front end's counted lists: appending after the tail links both ways and counts, the
// 1-based look-up finds each node and nothing outside 1..count, and the block list keeps every
// block's start at the sum of the sizes before it.
#include "feng/FEList.h"

#include <gtest/gtest.h>

namespace
{

// Checks the two intrusive lists on nodes that live on the test's stack, so the lists link what
// they are handed and the links can be read straight from the nodes. The counted list is checked
// through its head, tail, count and neighbour pointers, the block list through the running total
// that each append returns.
TEST(FECountedLists, AppendAfterTailLinksBothWaysAndCounts)
{
    FEList list;
    FEListNode a, b, c;
    FEList::AppendAfterTail(&list, &a);
    EXPECT_EQ(list.Head, &a);
    EXPECT_EQ(list.Tail, &a);
    EXPECT_EQ(a.Prev, nullptr);
    FEList::AppendAfterTail(&list, &b);
    FEList::AppendAfterTail(&list, &c);
    // Neither null call may change anything: c is already the tail, and the count stays at 3.
    FEList::AppendAfterTail(&list, nullptr);
    FEList::AppendAfterTail(nullptr, &c);
    EXPECT_EQ(list.Count, 3);
    EXPECT_EQ(list.Head, &a);
    EXPECT_EQ(list.Tail, &c);
    EXPECT_EQ(a.Next, &b);
    EXPECT_EQ(b.Prev, &a);
    EXPECT_EQ(b.Next, &c);
    EXPECT_EQ(c.Prev, &b);
    EXPECT_EQ(c.Next, nullptr);
}

TEST(FECountedLists, GetOneBasedFindsEachNodeAndNothingOutsideTheCount)
{
    FEList list;
    FEListNode nodes[3];
    EXPECT_EQ(list.GetOneBased(1), nullptr) << "empty list";
    for (FEListNode &n : nodes)
        FEList::AppendAfterTail(&list, &n);
    const struct
    {
        int Index;
        FEListNode *Expected;
    } cases[] = {{1, &nodes[0]}, {2, &nodes[1]}, {3, &nodes[2]}, {0, nullptr}, {4, nullptr}, {-1, nullptr}};
    for (const auto &c : cases)
        EXPECT_EQ(list.GetOneBased(c.Index), c.Expected) << c.Index;
}

TEST(FECountedLists, BlockStartsAreTheRunningSumOfTheSizesBefore)
{
    FEBlockList list;
    FEListBlock blocks[3];
    const uint32_t sizes[3] = {100, 28, 7};
    uint32_t totals[3];
    for (int i = 0; i < 3; i++)
    {
        blocks[i].Size = sizes[i];
        // A start of 999 shows that Append writes the field itself, even for the first block,
        // where the result is 0.
        blocks[i].Start = 999;
        totals[i] = FEBlockList::Append(&list, &blocks[i]);
    }
    EXPECT_EQ(totals[0], 100u);
    EXPECT_EQ(totals[1], 128u);
    EXPECT_EQ(totals[2], 135u);
    // The sizes 100, 28 and 7 give starts of 0, 100 and 128; the returned totals include the block
    // just added, so they run 100, 128, 135.
    EXPECT_EQ(blocks[0].Start, 0u);
    EXPECT_EQ(blocks[1].Start, 100u);
    EXPECT_EQ(blocks[2].Start, 128u);
    // Indices count from 0 here, unlike GetOneBased on the other list.
    EXPECT_EQ(list.Get(0), &blocks[0]);
    EXPECT_EQ(list.Get(2), &blocks[2]);
    EXPECT_EQ(list.Get(3), nullptr) << "past the end";
    EXPECT_EQ(list.Get(-1), nullptr);
    EXPECT_EQ(FEBlockList::Append(&list, nullptr), 135u) << "a null block adds nothing";
    EXPECT_EQ(list.Count, 3);
}

} // namespace
