/*
 * Checks the shell helpers one at a time through what they return: colour packing from integers
 * and floats, the device kind test, unaligned word reads, and reserved screen blocks. Most checks
 * stand alone, but the block test depends on its order, because a reserved block and the global
 * pointer to it outlive the call, and each later request meets the block an earlier one left.
 */
#include "feng/screens/ShellUtilities.h"

#include "input/InputDevices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

namespace
{

TEST(ShellUtilitiesTest, PackColourPutsTheFourthArgumentOnTopAndTheFirstSecond)
{
    EXPECT_EQ(PackColour(1, 2, 3, 4), 0x04010203u);
    EXPECT_EQ(PackColour(0xFF, 0, 0, 0), 0x00FF0000u);
    EXPECT_EQ(PackColour(0, 0, 0, 0xFF), 0xFF000000u);
    EXPECT_EQ(PackColour(0, 0, 0xFF, 0), 0x000000FFu);
}

TEST(ShellUtilitiesTest, FloatColoursPackInTheirTwoOrders)
{
    EXPECT_EQ(PackColourFromFloats(1.0f, 2.0f, 3.0f, 4.0f), 0x04010203u);
    EXPECT_EQ(PackColourFromFloatsInOrder(1.0f, 2.0f, 3.0f, 4.0f), 0x01020304u);
    // 200.9 becomes 200 (0xC8), 0.5 becomes 0 and 17.2 becomes 17 (0x11); rounding would give 0xC9
    // and perhaps 1 instead.
    EXPECT_EQ(PackColourFromFloats(200.9f, 0.5f, 17.2f, 255.0f), 0xFFC80011u) << "channels are truncated";
    // A channel outside 0..255 (or not a number) is clamped rather than spilling into its neighbour.
    EXPECT_EQ(PackColourFromFloatsInOrder(300.0f, -4.0f, 0.0f / 0.0f, 128.0f), 0xFF000080u);
}

TEST(ShellUtilitiesTest, OnlyTheKeyboardIsKindOne)
{
    struct Case
    {
        int32_t Kind;
        bool KindOne;
    };
    const Case cases[] = {{19, true}, {20, false}, {21, false}, {22, false}, {0, false}, {23, false}};
    InputDeviceRecord record;
    for (const Case &c : cases)
    {
        record.Kind = c.Kind;
        EXPECT_EQ(IsInputDeviceKind1(&record), c.KindOne) << c.Kind;
    }
    EXPECT_FALSE(IsInputDeviceKind1(nullptr));
}

TEST(ShellUtilitiesTest, TheFirstAndSecondWordsAreReadLittleEndianFromAnyAddress)
{
    // The leading 0xEE shifts both words off the array's own start, so a read that needs alignment
    // or begins one byte early shows up. From bytes + 1, EF BE AD DE reads as 0xDEADBEEF and the
    // next four bytes as 0x12345678.
    const uint8_t bytes[9] = {0xEE, 0xEF, 0xBE, 0xAD, 0xDE, 0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(ReadFirstWord(bytes + 1), 0xDEADBEEFu);
    EXPECT_EQ(GetSecondWord(bytes + 1), 0x12345678u);
    EXPECT_EQ(ReadFirstWord(nullptr), 0u);
}

TEST(ShellUtilitiesTest, ReservedScreenBlocksHoldTheScreenClassesWhateverTheirSize)
{
    struct LargerThanItsOldBlock
    {
        void *Pointers[20];   // 160 bytes on a 64-bit machine: more than a fixed 92 or 96 bytes
    };
    void *tips = ReserveScreenMemory(FE_RESERVED_LOADING_TIPS, sizeof(LargerThanItsOldBlock));
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(gLoadingTipsScreenMemory, tips);
    EXPECT_GE(ReservedScreenMemorySize(FE_RESERVED_LOADING_TIPS), sizeof(LargerThanItsOldBlock));
    new (tips) LargerThanItsOldBlock{}; // constructed in place over the whole block

    void *chyron = ReserveScreenMemory(FE_RESERVED_CHYRON, 24);
    ASSERT_NE(chyron, nullptr);
    EXPECT_EQ(gChyronScreenMemory, chyron);
    EXPECT_NE(chyron, tips) << "each screen has its own block";

    EXPECT_EQ(ReserveScreenMemory(FE_RESERVED_CHYRON, 16), chyron) << "a block large enough is kept";
    // Growing may move the block, so the result is compared with the global and not with chyron,
    // which must not be used after this call.
    void *grown = ReserveScreenMemory(FE_RESERVED_CHYRON, 4096);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(gChyronScreenMemory, grown);
    EXPECT_EQ(ReservedScreenMemorySize(FE_RESERVED_CHYRON), 4096u);
}

} // namespace
