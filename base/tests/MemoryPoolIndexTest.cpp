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
#include <string>
#include <vector>

namespace {

typedef std::map<uint64_t, int32_t> Model;

// The model's answer to FirstAtLeast / LastAtLeast (and to NextAtLeast /
// PreviousAtLeast from the entry at that key), as a key (0: none).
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
            // The pool's calls: from either end, and again from a block it turned down.
            const uint64_t turnedDown = model.lower_bound(probe) == model.end() ? probe : model.lower_bound(probe)->first;
            const uint64_t bounds[3] = {0, UINT64_MAX, turnedDown};
            for (uint64_t bound : bounds)
            {
                f = tree.FirstAtLeast(bound, size);
                l = tree.LastAtLeast(bound, size);
                ASSERT_EQ(f.Node ? tree.KeyAt(f) : 0, ModelFirst(model, bound, size)) << "step " << step;
                ASSERT_EQ(l.Node ? tree.KeyAt(l) : 0, ModelLast(model, bound, size)) << "step " << step;
            }
            // And from the turned-down block's own entry.
            MemoryPoolTreeCursor at = tree.LowerBound(turnedDown);
            if (at.Node != 0)
            {
                f = tree.NextAtLeast(at, size);
                l = tree.PreviousAtLeast(at, size);
                ASSERT_EQ(f.Node ? tree.KeyAt(f) : 0, ModelFirst(model, turnedDown, size)) << "step " << step;
                ASSERT_EQ(l.Node ? tree.KeyAt(l) : 0, ModelLast(model, turnedDown, size)) << "step " << step;
            }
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

// Every search at every kind of bound over a tree several levels deep with
// sparse nodes: bounds on, between and beyond the keys, the smallest and
// largest keys as entries, entries of no size, and requests of no size, of
// the largest size present and beyond it.
TEST(MemoryPoolTree, SearchesAgreeWithAnOrderedMapAtEveryBound)
{
    MemoryPoolAddressTree tree = {};
    Model model;
    std::mt19937_64 rng(11);
    const int32_t kLargest = 5000;
    auto add = [&](uint64_t key, int32_t size) {
        ASSERT_TRUE(tree.Reserve());
        tree.InsertAt(tree.LowerBound(key), key, size);
        model[key] = size;
    };
    add(1, 7); // (key 0 would read as no answer below)
    add(UINT64_MAX, 9);
    for (uint64_t i = 0; i < 6000; i++)
    {
        const unsigned pick = (unsigned)(rng() % 100);
        add(10 + 3 * i, pick < 10 ? 0 : pick < 99 ? 1 + (int32_t)(rng() % 1000) : kLargest);
    }
    // Thin the tree out in runs, emptying whole leaves and leaving many far from full.
    for (int run = 0; run < 300; run++)
    {
        auto it = model.lower_bound(10 + 3 * (rng() % 6000));
        for (int n = 1 + (int)(rng() % 24); n > 0 && it != model.end() && it->first != UINT64_MAX; n--)
        {
            tree.Erase(tree.LowerBound(it->first));
            it = model.erase(it);
        }
    }
    ASSERT_EQ(tree.Check(), nullptr);
    ASSERT_GE(tree.Depth, 2u);
    ASSERT_EQ(tree.Largest(), kLargest);

    std::vector<uint64_t> bounds = {0, 1, UINT64_MAX - 1, UINT64_MAX};
    for (auto it = model.begin(); it != model.end(); std::advance(it, 1 + (long)(rng() % 17)))
    {
        bounds.push_back(it->first);
        bounds.push_back(it->first + 1);
        if (std::distance(it, model.end()) < 18)
            break;
    }
    const int32_t sizes[] = {-1, 0, 1, 500, 1000, kLargest, kLargest + 1};
    for (uint64_t bound : bounds)
        for (int32_t size : sizes)
        {
            MemoryPoolTreeCursor f = tree.FirstAtLeast(bound, size);
            MemoryPoolTreeCursor l = tree.LastAtLeast(bound, size);
            ASSERT_EQ(f.Node ? tree.KeyAt(f) : 0, ModelFirst(model, bound, size)) << bound << " " << size;
            ASSERT_EQ(l.Node ? tree.KeyAt(l) : 0, ModelLast(model, bound, size)) << bound << " " << size;
            // From the bound's own entry, where it is one.
            if (model.count(bound) == 0)
                continue;
            const MemoryPoolTreeCursor at = tree.LowerBound(bound);
            f = tree.NextAtLeast(at, size);
            l = tree.PreviousAtLeast(at, size);
            ASSERT_EQ(f.Node ? tree.KeyAt(f) : 0, ModelFirst(model, bound, size)) << bound << " " << size;
            ASSERT_EQ(l.Node ? tree.KeyAt(l) : 0, ModelLast(model, bound, size)) << bound << " " << size;
        }
    for (uint64_t bound : bounds)
    {
        MemoryPoolTreeCursor lb = tree.LowerBound(bound);
        auto mlb = model.lower_bound(bound);
        ASSERT_EQ(lb.Node != 0, mlb != model.end()) << bound;
        if (lb.Node != 0)
        {
            ASSERT_EQ(tree.KeyAt(lb), mlb->first) << bound;
        }
    }
    tree.Release();
}

} // namespace

namespace {

uint32_t NodesInUse(const MemoryPoolAddressTree &tree)
{
    return tree.Capacity == 0 ? 0 : tree.Capacity - tree.NumUnused - 1;
}

} // namespace

// A tree that held many entries and lost most of them shrinks with them: its
// nodes take in their thinned-out neighbours, so a pool whose free blocks came
// and went in a burst is not left searching a deep tree of nearly empty nodes.
TEST(MemoryPoolTree, ShrinksWithItsEntries)
{
    struct Case
    {
        int Grow;      // entries at the peak
        int Keep;      // entries left
        bool InOrder;  // erased from the lowest key up (else at random)
        uint32_t MaxDepth;
        uint32_t MaxNodes;
    };
    const Case cases[] = {
        {20000, 8, false, 1, 3},
        {20000, 8, true, 1, 3},
        {20000, 1, false, 0, 1},
        {40000, 200, false, 2, 50},
        {3000, 16, false, 1, 5},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE("grown to " + std::to_string(c.Grow) + ", kept " + std::to_string(c.Keep));
        MemoryPoolAddressTree tree = {};
        Model model;
        std::mt19937_64 rng(7);
        while ((int)model.size() < c.Grow)
        {
            const uint64_t key = 16 + rng() % 1000000007ull * 16;
            if (model.count(key))
                continue;
            const int32_t size = 24 + (int32_t)(rng() % 5000);
            ASSERT_TRUE(tree.Reserve());
            tree.InsertAt(tree.LowerBound(key), key, size);
            model[key] = size;
        }
        std::vector<uint64_t> keys;
        for (const auto &e : model)
            keys.push_back(e.first);
        if (!c.InOrder)
            std::shuffle(keys.begin(), keys.end(), rng);
        for (size_t i = 0; i + (size_t)c.Keep < keys.size(); i++)
        {
            MemoryPoolTreeCursor at = tree.LowerBound(keys[i]);
            ASSERT_EQ(tree.KeyAt(at), keys[i]);
            tree.Erase(at);
            model.erase(keys[i]);
        }
        ASSERT_EQ(tree.Check(), nullptr);
        EXPECT_EQ(tree.Count, (uint32_t)c.Keep);
        EXPECT_LE(tree.Depth, c.MaxDepth);
        EXPECT_LE(NodesInUse(tree), c.MaxNodes);
        // The entries left are all there and in order.
        auto it = model.begin();
        for (MemoryPoolTreeCursor at = tree.LowerBound(0); at.Node != 0; at = tree.Next(at), ++it)
        {
            ASSERT_NE(it, model.end());
            EXPECT_EQ(tree.KeyAt(at), it->first);
            EXPECT_EQ(tree.SizeAt(at), it->second);
        }
        EXPECT_EQ(it, model.end());
        tree.Release();
    }
}
