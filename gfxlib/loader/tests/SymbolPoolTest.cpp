// The symbol pool's table growth, duplicates, misses and hash, and the
// symbol-type registries built on it.
#include "gfxlib/loader/SymbolPool.h"
#include "gfxlib/loader/SymbolTypeRegistry.h"
#include "gfxlib/loader/tests/LoaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using ZJGL::SymbolPool;

// Each value is three times its index, so a look-up that returned a slot or an index instead of
// the stored value would fail. Both sides of the limit are checked: 255 names leave 256 slots, and
// one more gives 512.
TEST(SymbolPoolTest, The256thInsertionDoublesTheTableAndEveryNameIsStillFound)
{
    // Installed before the pool can allocate and reset when the scope ends, so Destroy has to run
    // inside the test for its frees to be counted.
    CountedMemory memory;
    SymbolPool pool;
    pool.Init();
    for (uint32_t i = 0; i < 255; i++)
        ASSERT_NE(pool.Add(("name" + std::to_string(i)).c_str(), i * 3), nullptr);
    EXPECT_EQ(pool.Capacity, 256u);
    EXPECT_EQ(pool.Count, 255u);
    ASSERT_NE(pool.Add("name255", 255 * 3), nullptr);
    EXPECT_EQ(pool.Capacity, 512u);
    EXPECT_EQ(pool.Count, 256u);
    for (uint32_t i = 0; i < 256; i++)
    {
        uint8_t found = 0;
        EXPECT_EQ(pool.Find(("name" + std::to_string(i)).c_str(), &found), i * 3);
        EXPECT_EQ(found, 1) << i;
    }
    pool.Destroy();
    // Zero also covers any table given up while growing, not just the last one.
    EXPECT_EQ(CountedMemory::Outstanding(), 0u);
    EXPECT_EQ(pool.Table, nullptr);
}

TEST(SymbolPoolTest, DuplicatesStayAndFindGivesTheFirstMetFromTheHomeSlot)
{
    CountedMemory memory;
    SymbolPool pool;
    pool.Init();
    const char *first = pool.Add("Twice", 1);
    const char *second = pool.Add("Twice", 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Different pointers show that the second Add made its own entry instead of returning the
    // first one's name.
    EXPECT_NE(first, second);
    EXPECT_EQ(pool.Count, 2u);
    uint8_t found = 0;
    EXPECT_EQ(pool.Find("Twice", &found), 1u);
    EXPECT_EQ(found, 1);
    pool.Clear();
    EXPECT_EQ(pool.Count, 0u);
    EXPECT_NE(pool.Table, nullptr); // the table stays
    // found still holds 1 from the look-up above, so this miss has to write 0 itself.
    EXPECT_EQ(pool.Find("Twice", &found), 0u);
    EXPECT_EQ(found, 0);
    pool.Destroy();
    EXPECT_EQ(CountedMemory::Outstanding(), 0u);
}

TEST(SymbolPoolTest, FindOnAnEmptyPoolAllocatesNothing)
{
    CountedMemory memory;
    SymbolPool pool;
    pool.Init();
    // Starts at 1 so that the 0 expected below can only come from Find.
    uint8_t found = 1;
    EXPECT_EQ(pool.Find("anything", &found), 0u);
    EXPECT_EQ(found, 0);
    // The count covers Init as well, which is why this test needs no Destroy.
    EXPECT_EQ(CountedMemory::Allocations(), 0);
    EXPECT_EQ(pool.Table, nullptr);
}

TEST(SymbolPoolTest, MissesAreCaseSensitiveAndWrapPastTheLastSlot)
{
    SymbolPool pool;
    pool.Init();
    pool.Add("Hero", 7);
    uint8_t found = 1;
    EXPECT_EQ(pool.Find("hero", &found), 0u);
    EXPECT_EQ(found, 0);
    // Names whose home slot is the last one probe on from slot 0.
    std::vector<std::string> last;
    for (int i = 0; last.size() < 3; i++)
    {
        const std::string name = "w" + std::to_string(i);
        if (SymbolPool::Hash(name.c_str()) % 256 == 255)
            last.push_back(name);
    }
    // Only one of the three can lie in slot 255, so the others are found only if the search goes
    // round to the start of the table. Four entries are far from the growth limit, so the modulus
    // of 256 used above still holds.
    for (size_t k = 0; k < last.size(); k++)
        pool.Add(last[k].c_str(), 100 + (uint32_t)k);
    for (size_t k = 0; k < last.size(); k++)
    {
        EXPECT_EQ(pool.Find(last[k].c_str(), &found), 100 + k);
        EXPECT_EQ(found, 1);
    }
    pool.Destroy();
}

TEST(SymbolPoolTest, BytesAbove0x7FHashSignExtended)
{
    // h = h ^ (h << 5) ^ c with c = 0xFFFFFFFF for the byte 0xFF.
    EXPECT_EQ(SymbolPool::Hash("\xFF"), 0xFFFFFFFFu);
    EXPECT_EQ(SymbolPool::Hash("a"), 0x61u);
    // Worked through, 0x61 << 5 is 0xC20, the xor with 0x61 gives 0xC41, and the xor with 0x62
    // gives 0xC23.
    EXPECT_EQ(SymbolPool::Hash("ab"), (0x61u ^ (0x61u << 5)) ^ 0x62u);
    EXPECT_EQ(SymbolPool::Hash(""), 0u);
}

// Never called: only the addresses of this pair are compared, so two separate functions are needed
// to notice a swapped first and second.
static void ConstructA(uint32_t, DynamicLoader *, const char *)
{
}
static void DestroyA(uint32_t)
{
}

TEST(SymbolTypeRegistryTest, RegisteredTypesGiveTheirPairAndOthersNull)
{
    CountedMemory memory;
    ZJGL::SymbolTypeRegistry registry;
    registry.Init();
    EXPECT_EQ(registry.FindFirst("Skeleton"), nullptr);
    EXPECT_EQ(registry.FindSecond("Skeleton"), nullptr);
    // More types than the function table's first size.
    for (int i = 0; i < 40; i++)
        ASSERT_TRUE(registry.Register(("Type" + std::to_string(i)).c_str(), nullptr, nullptr));
    // Registered after the other forty, so its pair has to be right in a function table that has
    // already grown.
    ASSERT_TRUE(registry.Register("Skeleton", (ZJGL::SymbolFunction)ConstructA, (ZJGL::SymbolFunction)DestroyA));
    EXPECT_EQ(registry.FindFirst("Skeleton"), (ZJGL::SymbolFunction)ConstructA);
    EXPECT_EQ(registry.FindSecond("Skeleton"), (ZJGL::SymbolFunction)DestroyA);
    EXPECT_EQ(registry.FindFirst("skeleton"), nullptr);
    registry.Destroy();
    EXPECT_EQ(CountedMemory::Outstanding(), 0u);
}
