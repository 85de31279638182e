// The AI's pools, made and deleted with the route table of the route test.
#include "ai/AIPools.h"
#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"
#include "base/core/tests/TempFolder.h"
#include "base/files/bFile.h"
#include "tools/AIDataWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Takes the AI's pools through two rounds of set-up and teardown, with the route test's switch off
// and then on. The main pool and the file system come up first, and a RoutesToTake.bin with roads
// 7 and 9 lies on the search path in both rounds, so the empty route table of the first is the
// switch's doing. The second round finds both roads and shows that the pools can be made again
// after a teardown.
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
    // A full pool answers null, which ends the loop; a pool that grew would push the count past
    // 22.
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
    // The switch is a global that outlives the test, so it is put back for those that follow.
    gRouteTestSwitch = false;
    bShutdownFiles();
    SysFileSystemShutdown();
}

} // namespace
