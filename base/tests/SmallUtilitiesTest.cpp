#include "base/SmallUtilities.h"
#include "base/SnapshotStream.h"
#include "base/bList.h"

#include <gtest/gtest.h>

TEST(SmallUtilities, TerritorySubcode)
{
    struct Case
    {
        uint8_t code;
        bool result;
    } cases[] = {{0, false}, {1, true}, {4, false}, {5, true}, {9, true}, {10, false}};
    for (const Case &c : cases)
    {
        gTerritorySubcode = c.code;
        EXPECT_EQ(TestTerritorySubcode(), c.result) << (int)c.code;
    }
    gTerritorySubcode = 0;
}

TEST(SmallUtilities, DrawRecordAndStubs)
{
    FEDrawRecord r;
    EXPECT_EQ(r.Colour, 0xFFFF0000u);
    EXPECT_EQ(r.Flag, 1);
    EXPECT_FLOAT_EQ(r.Scale, 4.2666669f);
    EXPECT_FLOAT_EQ(r.Depth, 60.0f);
    EXPECT_FLOAT_EQ(r.Matrix[15], 0.0f);
    EXPECT_EQ(ClearField68(&r), &r);
    EXPECT_EQ(r.Flag, 0);
    EXPECT_EQ(ReturnAddressPlus4(&r), (char *)&r + 4);
    EXPECT_TRUE(ReturnTrue());
    EXPECT_FALSE(ReturnFalseArg(nullptr));
}

TEST(SmallUtilities, DebugTimers)
{
    gDebugTimers[2].Total = 55;
    DebugTimerHook();
    EXPECT_EQ(gDebugTimers[2].Total, 55u);
    ClearDebugTimer(2);
    ClearDebugTimer(7);
    EXPECT_EQ(gDebugTimers[2].Total, 0u);
}

TEST(SnapshotStream, LocalStreamLimitsAndBlocks)
{
    SnapshotStream s;
    s.InitLocal(SNAPSHOT_WRITE);
    EXPECT_EQ(s.Capacity, 2048);
    EXPECT_EQ(s.WritePosition, 0);
    s.BeginBlock("Outer");
    uint32_t v = 7;
    s.Value32(&v);
    s.EndBlock();
    ASSERT_FALSE(s.Failed);

    s.Rewind(SNAPSHOT_READ);
    s.BeginBlock("Other"); // a different block name fails the read
    EXPECT_TRUE(s.Failed);

    s.Rewind(SNAPSHOT_READ);
    s.BeginBlock("Outer");
    uint32_t r = 0;
    s.Value32(&r);
    s.Value32(&r); // past the data written
    EXPECT_TRUE(s.Failed);
    EXPECT_EQ(r, 7u);

    s.InitLocal(SNAPSHOT_WRITE);
    uint8_t big[3000] = {};
    EXPECT_FALSE(s.WriteBytes(big, sizeof(big)));
    EXPECT_TRUE(s.Failed);
}

TEST(SmallUtilities, MovePendingToList)
{
    bPNodeList from, to;
    int a = 1, b = 2;
    MovePendingToList(&from, &to); // empty: nothing happens
    EXPECT_TRUE(to.IsEmpty());
    from.AddTail(&a);
    from.AddTail(&b);
    MovePendingToList(&from, &to);
    ASSERT_EQ(to.CountElements(), 1);
    EXPECT_EQ(to.GetHead()->Object, &a);
    ASSERT_EQ(from.CountElements(), 1);
    EXPECT_EQ(from.GetHead()->Object, &b);

    from.GetHead()->Object = nullptr; // a first cell without payload stays
    MovePendingToList(&from, &to);
    EXPECT_EQ(from.CountElements(), 1);
    EXPECT_EQ(to.CountElements(), 1);
    from.RemoveAll();
    to.RemoveAll();
}
