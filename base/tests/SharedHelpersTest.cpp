// The small shared helpers: pointer and record utilities, sentinels, change flags, timer seconds,
// id lists, rectangles and the clamped mapping.
#include "base/MemoryPool.h"
#include "base/SharedHelpers.h"
#include "base/SharedHelperLinks.h"
#include "base/bRect.h"

#include <gtest/gtest.h>

#include <cstring>

// Feeds small free functions and records hand-made values and compares the exact results. Each
// test builds its own data; the one thing shared is the global gSharedHelperLinks table, which the
// second test changes and must reset. Ordinary inputs are mixed with edge cases: a null pointer,
// overlapping memory, a repeated free, an oversized count and values outside a range.
TEST(SharedHelpersTest, PointerAndRecordUtilities)
{
    EXPECT_EQ(AdjustToOwnerFromOffset4(nullptr), nullptr);
    uint8_t owner[8];
    EXPECT_EQ(AdjustToOwnerFromOffset4(owner + 4), owner);

    char text[8] = "abcdefg";
    // Source and target overlap by three bytes: abcd lands on positions 1 to 4. A plain forward
    // byte copy would smear the first a over all four.
    EXPECT_EQ(bMemMoveCount(text + 1, text, 4), 4);
    EXPECT_STREQ(text, "aabcdfg");
    EXPECT_EQ(ClearString(text), 0);
    EXPECT_STREQ(text, "");

    uint32_t record[2] = {7, 9};
    EXPECT_FALSE(IsFirstWordZero(record));
    EXPECT_EQ(ClearFirstWord(record), record);
    EXPECT_TRUE(IsFirstWordZero(record));
    EXPECT_EQ(record[1], 9u);
    EXPECT_EQ(bFindExternalHook("anything"), nullptr);
    NullMemberCall();

    uint32_t words[14] = {};
    uint32_t source[13];
    for (int i = 0; i < 13; i++)
        source[i] = 100 + i;
    // words has one element more than is copied, so the 0 left in words[13] shows that the copy
    // stops after 13.
    CopyWords13(words, source);
    EXPECT_EQ(words[12], 112u);
    EXPECT_EQ(words[13], 0u);

    HeapArray array = {3, bMalloc(16, 0)};
    array.Free();
    EXPECT_EQ(array.Buffer, nullptr);
    // The first call left Buffer null, so freeing again must be harmless.
    array.Free();
    void *first = bMalloc(8, 0);
    FreeFirstWord(&first);
    EXPECT_EQ(first, nullptr);
}

TEST(SharedHelpersTest, ChainsSentinelsAndChangeFlags)
{
    ChainRecord end = {0, 0, nullptr};
    ChainRecord c = {0, 0, &end}; // flag 0: its next is the answer
    ChainRecord b = {0, 1, &c};
    ChainRecord a = {0, 1, &b};
    // a and b have flag 1 and are stepped over; c has flag 0, so the walk ends there and returns
    // c's next.
    EXPECT_EQ(ChainGetLast(&a), &end);
    ChainHolder holder = {0, &a};
    // With Count 0 the holder answers with its first record and follows no links.
    EXPECT_EQ(holder.GetLast(), &a);
    holder.Count = 3;
    EXPECT_EQ(holder.GetLast(), &end);

    SentinelPair pair;
    // The 0x11 fill shows what each call writes: Init leaves More alone, InitAndClear zeroes it.
    memset(&pair, 0x11, sizeof(pair));
    pair.Init();
    EXPECT_EQ(pair.Words[1], SentinelPair::NOT_SET);
    EXPECT_EQ(pair.More[0], 0x11111111u);
    pair.InitAndClear();
    EXPECT_EQ(pair.More[2], 0u);

    // Static, so that the lambda can count calls without a capture.
    static int hooked = 0;
    gSharedHelperLinks.FEValueChanged = [](FEValue *) { hooked++; };
    FEValue value = {5, 0};
    value.Set(5);
    EXPECT_EQ(value.Flags, 0u);
    EXPECT_EQ(hooked, 0);
    value.Set(6);
    EXPECT_EQ(value.Value, 6);
    EXPECT_EQ(value.Flags, FEValue::CHANGED);
    EXPECT_EQ(hooked, 1);
    ResetSharedHelperLinks();
    value.Set(7);
    EXPECT_EQ(hooked, 1);
}

TEST(SharedHelpersTest, TimersIdListsAveragesAndNumbers)
{
    EXPECT_EQ(TimerSeconds(Timer(0)), 0.0f);
    EXPECT_EQ(TimerSeconds(Timer(TIMER_INFINITE)), 0.0f);
    EXPECT_FLOAT_EQ(TimerSeconds(Timer(6000)), 1.5f);
    // The first factor is floored and the second cut to an integer before multiplying: 2 * 3 = 6,
    // not the floor of 10.53. In the next case -0.5 floors to -1, giving -2.
    EXPECT_EQ(FloorTimesInt({2.7f, 3.9f}), 6);
    EXPECT_EQ(FloorTimesInt({-0.5f, 2.0f}), -2);

    CountedIdList from = {3, {4, 5, 6, 7}};
    CountedIdList to = {};
    to.CopyFrom(from);
    EXPECT_EQ(to.Count, 3);
    EXPECT_EQ(to.Ids[2], 6u);
    EXPECT_EQ(to.Ids[3], 0u);
    from.Count = 1000; // a count past the list copies what the list holds
    to.CopyFrom(from);
    EXPECT_EQ(to.Count, 16);

    AverageTriple triple(4, 2, 0.5f);
    EXPECT_EQ(triple.First.Capacity, 4);
    EXPECT_EQ(triple.Second.Capacity, 4);
    EXPECT_EQ(triple.Third.Capacity, 2);
    EXPECT_EQ(triple.Value, 0.5f);
    EXPECT_EQ(triple.Words[1], 0);
}

TEST(SharedHelpersTest, RectanglesAndTheClampedMapping)
{
    bRect rect = {1, 2, 3, 4};
    rect.Offset(bVector2(10, 20));
    EXPECT_EQ(rect.X0, 11.0f);
    EXPECT_EQ(rect.Y1, 24.0f);

    bVector2 out;
    // Each axis is mapped separately: x is 5/10 of the way from 100 to 200, so 150; y is 50/40,
    // held at 1.
    bLerpClamped2D(&out, bVector2(5, 50), bVector2(0, 0), bVector2(10, 40), bVector2(100, 0), bVector2(200, 1));
    EXPECT_EQ(out.x, 150.0f);
    EXPECT_EQ(out.y, 1.0f); // clamped at the top of its range
    bLerpClamped2D(&out, bVector2(-5, 3), bVector2(0, 3), bVector2(10, 3), bVector2(100, 7), bVector2(200, 9));
    EXPECT_EQ(out.x, 100.0f);
    EXPECT_EQ(out.y, 7.0f); // an empty range maps to its start, not to a division by zero
}
