// The animation pool: size classes of byte blocks, channel objects reused by
// type, refusals past the class range and the region's end, reset.
#include "gfxlib/animation/tests/AnimTestSupport.h"

using namespace ZJGL;

namespace
{

using AnimMemoryPoolTest = AnimTest;

TEST_F(AnimMemoryPoolTest, BlocksComeInSixteenByteClassesAndReturnToTheirClass)
{
    struct Case
    {
        uint32_t Request;
        uint32_t Class;
    } cases[] = {{0, 0}, {15, 0}, {16, 1}, {31, 1}, {100, 6}, {4095, 255}};
    for (const Case &c : cases)
    {
        void *block = Pool()->AllocBlock(c.Request);
        ASSERT_NE(block, nullptr) << c.Request;
        EXPECT_EQ(AnimMemoryPool::BlockClass(block), c.Class) << c.Request;
        EXPECT_GT(16 * c.Class + 16, c.Request); // the payload is always larger than the request
        // The whole payload is usable, and a freed block serves any size of its class.
        std::memset(block, 0xA5, 16 * c.Class + 16);
        Pool()->FreeBlock(block);
        EXPECT_EQ(Pool()->AllocBlock(16 * c.Class + 15), block) << c.Request;
    }
}

TEST_F(AnimMemoryPoolTest, RequestsBeyondTheClassesOrTheRegionGetNull)
{
    const uint32_t used = Pool()->UsedBytes();
    EXPECT_EQ(Pool()->AllocBlock(4096), nullptr);
    EXPECT_EQ(Pool()->AllocBlock(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(Pool()->UsedBytes(), used);

    // Fill the region with the largest blocks; the one that does not fit gets null.
    int blocks = 0;
    while (Pool()->AllocBlock(4000) != nullptr)
        blocks++;
    EXPECT_EQ(blocks, 102400 / (4000 / 16 * 16 + 16 + (int)ANIM_BLOCK_HEADER));
    EXPECT_LE(Pool()->UsedBytes(), 102400u);
    EXPECT_EQ(Pool()->AvailableBytes(), 102400u - Pool()->UsedBytes());
    EXPECT_EQ(Pool()->NewChannel(ANIM_GROUP) == nullptr, Pool()->AvailableBytes() < sizeof(ChannelGroup));

    Pool()->Reset();
    EXPECT_EQ(Pool()->UsedBytes(), 0u);
    EXPECT_EQ(Pool()->AvailableBytes(), 102400u);
}

TEST_F(AnimMemoryPoolTest, ADestroyedChannelIsReusedByTheNextChannelOfItsType)
{
    AnimChannel *group = Pool()->NewChannel(ANIM_GROUP);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Type, ANIM_GROUP);
    Pool()->DestroyChannel(group);
    AnimChannel *wrap = Pool()->NewChannel(ANIM_WRAP);
    EXPECT_NE((void *)wrap, (void *)group); // other types do not take it
    EXPECT_EQ(Pool()->AllocChannel(ANIM_GROUP), (void *)group);
    DestroyAnimChannel(wrap);
    EXPECT_EQ(Pool()->NewChannel(ANIM_WRAP), wrap);
}

TEST_F(AnimMemoryPoolTest, OnlyThePoolAllocatedTypesAreMade)
{
    EXPECT_EQ(Pool()->NewChannel(-1), nullptr);
    EXPECT_EQ(Pool()->NewChannel(ANIM_TYPE_COUNT), nullptr);
    EXPECT_EQ(Pool()->NewChannel(ANIM_INPLACE_VECTOR), nullptr);
    EXPECT_EQ(Pool()->NewChannel(ANIM_INPLACE_SHORT), nullptr);
    EXPECT_EQ(Pool()->NewChannel(ANIM_KEYED_POSE), nullptr);
    AnimChannel *transition = Pool()->NewChannel(ANIM_TRANSITION);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->GetKind(), 0u);
    // Data of the assembled types (3 to 9) never makes a channel.
    const uint8_t wrapData[8] __attribute__((aligned(4))) = {ANIM_WRAP, 0, 0, 0};
    EXPECT_EQ(Pool()->ChannelFromData(wrapData), nullptr);
}

TEST_F(AnimMemoryPoolTest, TheFirstPoolStaysCurrentAndTheBankTypeIsRegistered)
{
    AnimMemoryPool *first = GetCurrentAnimMemoryPool();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastAnimMemoryPool(), first);
    EXPECT_EQ(first->RegionSize(), 102400u);
    void *block = first->AllocBlock(16);
    AnimMemoryPool *second = CreateAnimMemoryPool(4096);
    EXPECT_EQ(GetLastAnimMemoryPool(), second);
    EXPECT_EQ(GetCurrentAnimMemoryPool(), first);
    EXPECT_EQ(first->RegionSize(), 102400u); // the live blocks of the current pool stay
    EXPECT_EQ(AnimMemoryPool::BlockClass(block), 1u);
    EXPECT_NE(gSymbolTypes.FindFirst("AnimationBank"), nullptr);
}

} // namespace
