// The AI's pools and the route table file, written with the data writer.
#include "ai/AIPools.h"
#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"
#include "base/core/tests/TempFolder.h"
#include "base/files/bFile.h"
#include "tools/AIDataWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

TEST(AIPools, RouteTableFilesOfEverySize)
{
    std::vector<uint8_t> one = WriteRouteTableFile({17});
    std::vector<uint8_t> oneWithExtra = one;
    oneWithExtra.insert(oneWithExtra.end(), {9, 9, 9, 9});
    std::vector<uint8_t> negative = WriteRouteTableFile({});
    const int32_t minus = -1;
    std::memcpy(negative.data(), &minus, 4);
    // 4 x 0x40000001 + 4 wraps to 8 in 32 bits.
    std::vector<uint8_t> wraps = WriteRouteTableFile({5});
    const int32_t huge = 0x40000001;
    std::memcpy(wraps.data(), &huge, 4);
    struct Case
    {
        const char *Name;
        std::vector<uint8_t> Bytes;
        std::vector<int32_t> Roads;
    };
    const Case cases[] = {
        {"count 1 in 8 bytes", one, {17}},
        {"count 1 in 12 bytes", oneWithExtra, {}},
        {"three roads", WriteRouteTableFile({3, 1, 400}), {3, 1, 400}},
        {"count 0 in 4 bytes", WriteRouteTableFile({}), {}},
        {"negative count", negative, {}},
        {"a count whose size wraps", wraps, {}},
        {"shorter than its count", {1, 0}, {}},
        {"empty", {}, {}},
    };
    for (const Case &c : cases)
    {
        RouteTable table = {0, nullptr};
        ReadRouteTable(&table, c.Bytes.data(), (int)c.Bytes.size());
        ASSERT_EQ(table.Count, (int)c.Roads.size()) << c.Name;
        EXPECT_EQ(table.Roads == nullptr, c.Roads.empty()) << c.Name;
        for (int32_t road : c.Roads)
            EXPECT_TRUE(table.Contains(road)) << c.Name;
        EXPECT_FALSE(table.Contains(2)) << c.Name;
        FreeRouteTable(&table);
    }
}

TEST(AIPools, ThePoolsAndTheRouteTableLiveFromSetUpToTeardown)
{
    SysInitMainThread();
    bInitMainPool();
    TempFolder folder;
    ASSERT_TRUE(folder.Make("routes"));
    ASSERT_TRUE(folder.Write("RoutesToTake.bin", WriteRouteTableFile({7, 9})));
    ASSERT_TRUE(SysFileSystemInit(nullptr, 0));
    ASSERT_TRUE(SysSetSearchPath(("C:" + folder.Root).c_str()));

    CreateAIPools();
    EXPECT_EQ(TheRouteTable.Count, 0) << "the route test's switch is off";
    const struct
    {
        int Pool;
        const char *Name;
        int Slots;
    } pools[] = {{AI_POOL_GOALS, "AIGoalSlotPool", 22},
                 {AI_POOL_ACTIONS, "AIActionSlotPool", 23},
                 {AI_POOL_FUTURE_POINTS, "FuturePointSlotPool", 600},
                 {AI_POOL_PATHFINDING_NODES, "PathfindingNodeSlotPool", 161},
                 {AI_POOL_PATHFINDING_LITE, "PathfindingNodeLiteSlotPool", 1280}};
    for (const auto &p : pools)
    {
        SlotPool *pool = GetAIPool(p.Pool);
        ASSERT_NE(pool, nullptr) << p.Name;
        EXPECT_EQ(bFindSlotPool(p.Name), pool);
        EXPECT_EQ(pool->CountTotal(), p.Slots) << p.Name;
    }
    // The pools do not grow: the last goal slot is the last.
    std::vector<void *> goals;
    while (void *slot = GetAIPool(AI_POOL_GOALS)->MallocSlot())
        goals.push_back(slot);
    EXPECT_EQ(goals.size(), 22u);
    for (void *slot : goals)
        GetAIPool(AI_POOL_GOALS)->FreeSlot(slot);
    DeleteAIPools();
    EXPECT_EQ(GetAIPool(AI_POOL_GOALS), nullptr);

    gRouteTestSwitch = true;
    CreateAIPools();
    EXPECT_EQ(TheRouteTable.Count, 2);
    EXPECT_TRUE(TheRouteTable.Contains(9));
    DeleteAIPools();
    EXPECT_EQ(TheRouteTable.Count, 0);
    EXPECT_EQ(TheRouteTable.Roads, nullptr);
    gRouteTestSwitch = false;
    bShutdownFiles();
    SysFileSystemShutdown();
}

} // namespace
