/*
 * Checks a handful of tiny functions and records against fixed results. The code table and the
 * timers are globals, so the tests set the values they need first; the list test moves cells
 * between two bPLists.
 */
#include "base/SmallUtilities.h"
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
    // The code is global, so it is put back to 0 for whatever runs next.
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
    // The hook must leave the total as it is; only the clear below resets it.
    DebugTimerHook();
    EXPECT_EQ(gDebugTimers[2].Total, 55u);
    ClearDebugTimer(2);
    ClearDebugTimer(7);
    EXPECT_EQ(gDebugTimers[2].Total, 0u);
}

TEST(SmallUtilities, MovePendingToList)
{
    bPList from, to;
    int a = 1, b = 2;
    MovePendingToList(&from, &to); // empty: nothing happens
    EXPECT_TRUE(to.IsEmpty());
    from.AddTail(&a);
    from.AddTail(&b);
    // One call moves just the first cell: a goes over and b stays for the next call.
    MovePendingToList(&from, &to);
    ASSERT_EQ(to.CountElements(), 1);
    EXPECT_EQ(to.GetHead()->Object, &a);
    ASSERT_EQ(from.CountElements(), 1);
    EXPECT_EQ(from.GetHead()->Object, &b);

    from.GetHead()->Object = nullptr; // a first cell without payload stays
    MovePendingToList(&from, &to);
    EXPECT_EQ(from.CountElements(), 1);
    EXPECT_EQ(to.CountElements(), 1);
    // Clearing returns the remaining cells to the shared pool, whose use other tests count
    // exactly.
    from.Clear();
    to.Clear();
}
