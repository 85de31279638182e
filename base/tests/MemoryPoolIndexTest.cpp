// The pools' B+ tree of free blocks against an ordered map: long random runs
// of insertions, erasures and in-place changes that grow the tree several
// levels deep and shrink it back to nothing, with every search checked.
#include "base/MemoryPoolIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>

namespace {

typedef std::map<uint64_t, int32_t> Model;

// The model's answer to FirstAtLeast / LastAtLeast, as a key (0: none).
uint64_t ModelFirst(const Model &m, uint64_t after, int32_t size)
{
    for (auto it = m.upper_bound(after); it != m.end(); ++it)
        if (it->second >= size)
            return it->first;
    return 0;
}

uint64_t ModelLast(const Model &m, uint64_t before, int32_t size)
{
    for (auto it = m.lower_bound(before); it != m.begin();)
    {
        --it;
        if (it->second >= size)
            return it->first;
    }
    return 0;
}

TEST(MemoryPoolTree, AgreesWithAnOrderedMapThroughGrowthAndShrinkage)
{
    MemoryPoolAddressTree tree = {};
    Model model;
    std::mt19937_64 rng(5);
    const int kSteps = 200000;
    for (int step = 0; step < kSteps; step++)
    {
        // Grow to about 40,000 entries, then empty the tree again.
        const bool growing = step < kSteps / 2;
        const unsigned op = (unsigned)(rng() % 10);
        if (model.empty() || (growing ? op < 6 : op < 2))
        {
            uint64_t key = 1 + rng() % 1000000007ull * 16;
            if (model.count(key))
                continue;
            int32_t size = 24 + (int32_t)(rng() % 5000);
            ASSERT_TRUE(tree.Reserve());
            MemoryPoolTreeCursor at = tree.LowerBound(key);
            MemoryPoolTreeCursor c = tree.InsertAt(at, key, size);
            ASSERT_EQ(tree.KeyAt(c), key);
            model[key] = size;
        }
        else
        {
            auto it = model.begin();
            std::advance(it, (long)(rng() % model.size() % 64));
            if (rng() % 2)
                it = model.lower_bound(rng() % 16000000000ull);
            if (it == model.end())
                it = std::prev(model.end());
            MemoryPoolTreeCursor c = tree.LowerBound(it->first);
            ASSERT_EQ(tree.KeyAt(c), it->first);
            if (op < 8 || !growing)
            {
                tree.Erase(c);
                model.erase(it);
            }
            else
            {
                // Move the key within the gap to its neighbours and change the size.
                uint64_t low = it == model.begin() ? 0 : std::prev(it)->first;
                uint64_t high = std::next(it) == model.end() ? UINT64_MAX / 2 : std::next(it)->first;
                if (high - low < 2)
                    continue;
                uint64_t key = low + 1 + rng() % (high - low - 1);
                int32_t size = 24 + (int32_t)(rng() % 5000);
                tree.Set(c, key, size);
                model.erase(it);
                model[key] = size;
            }
        }

        ASSERT_EQ(tree.Count, model.size());
        if (step % 97 == 0)
        {
            uint64_t probe = rng() % 16000000000ull;
            int32_t size = 24 + (int32_t)(rng() % 6000);
            MemoryPoolTreeCursor f = tree.FirstAtLeast(probe, size);
            MemoryPoolTreeCursor l = tree.LastAtLeast(probe, size);
            ASSERT_EQ(f.Node ? tree.KeyAt(f) : 0, ModelFirst(model, probe, size)) << "step " << step;
            ASSERT_EQ(l.Node ? tree.KeyAt(l) : 0, ModelLast(model, probe, size)) << "step " << step;
            MemoryPoolTreeCursor lb = tree.LowerBound(probe);
            auto mlb = model.lower_bound(probe);
            ASSERT_EQ(lb.Node ? tree.KeyAt(lb) : 0, mlb == model.end() ? 0 : mlb->first);
            MemoryPoolTreeCursor before = tree.Previous(lb);
            ASSERT_EQ(before.Node ? tree.KeyAt(before) : 0, mlb == model.begin() ? 0 : std::prev(mlb)->first);
            int32_t largest = 0;
            for (const auto &e : model)
                largest = std::max(largest, e.second);
            ASSERT_EQ(tree.Largest(), largest);
        }
        if (step % 5000 == 0)
        {
            ASSERT_EQ(tree.Check(), nullptr) << "step " << step;
            if (step == kSteps / 2)
            {
                EXPECT_GE(tree.Depth, 3u) << "the run should grow the tree several levels";
            }
        }
    }
    while (!model.empty())
    {
        tree.Erase(tree.LowerBound(model.begin()->first));
        model.erase(model.begin());
    }
    EXPECT_EQ(tree.Root, 0u);
    EXPECT_EQ(tree.Count, 0u);
    EXPECT_EQ(tree.Check(), nullptr);
    tree.Release();
}

} // namespace
