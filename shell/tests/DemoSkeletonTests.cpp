// The demo data's skeleton in the program's own chunk dispatch: the global
// bundle's tree loads through the fixed loader table, the skeleton image
// resolves in place, its "Skeleton" record is found with its relocated
// x-factor table, and unloading gives back everything its load took.
#include "anim/banks/AnimBanks.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/bRef32.h"
#include "base/files/ChunkLoader.h"
#include "cars/parts/CarPartDatabase.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/loader/DynamicLoader.h"
#include "gfxlib/loader/DynamicRecord.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace
{

// Blocks taken through CountedAlloc and not yet freed, by address, with the size asked for.
std::map<void *, uint32_t> gLive;
void *CountedAlloc(uint32_t size, const char *)
{
    void *p = bMalloc((int)size, 0);
    gLive[p] = size;
    return p;
}
void CountedFree(void *p, uint32_t size)
{
    // The size given back must equal the size taken. An unknown pointer reads as size 0 here, so
    // freeing one with a nonzero size fails as well.
    EXPECT_EQ(gLive[p], size);
    gLive.erase(p);
    bFree(p);
}

TEST(DemoSkeletonTest, TheGlobalBundlesSkeletonLoadsThroughItsChunkLoaderAndUnloadsClean)
{
    std::vector<uint8_t> bundle;
    for (const DemoFile &f : BuildDemoDataFiles())
    {
        if (f.Name == "GLOBAL\\GLOBALA.BUN")
            bundle = f.Data;
    }
    ASSERT_FALSE(bundle.empty());
    InstallChunkLoaderTable();
    // The hooks go in before the load, so that the blocks it takes are entered in gLive and can be
    // matched when they are freed.
    ZJGL::SetAllocFunction(CountedAlloc);
    ZJGL::SetFreeFunction(CountedFree);
    void *buffer = bMalloc((int)bundle.size(), ALLOC_ALIGN(128));
    std::memcpy(buffer, bundle.data(), bundle.size());
    ASSERT_TRUE(LoadChunks((bChunk *)buffer, (int)bundle.size(), "GLOBAL\\GLOBALA.BUN"));

    CAnimSkeleton *skeleton = FindSkeletonByHash(bStringHash("ROOT"));
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->Object->Status, 0u);
    ASSERT_EQ(skeleton->Valid, 1);
    const uint8_t *record = (const uint8_t *)skeleton->Skeleton;
    int32_t bones;
    std::memcpy(&bones, record + 8, 4);
    EXPECT_EQ(bones, 3);
    // The x-factor table follows the bones, which start at record + 16 and take 112 bytes each: 16
    // + 3 * 112 puts it at record + 352.
    const bRef32<float> *xFactors = (const bRef32<float> *)(record + 12);
    ASSERT_FALSE(xFactors->IsNull());
    EXPECT_EQ(xFactors->Get(), (const float *)(record + 16 + 3 * 112));
    EXPECT_EQ(xFactors->Get()[2], 1.0f);
    int32_t parent;
    // Bone 2 starts at 16 + 2 * 112 = 240 and its parent index is 12 bytes in, at record + 252.
    std::memcpy(&parent, record + 16 + 2 * 112 + 12, 4);
    EXPECT_EQ(parent, 1);
    // Shows that the load did allocate through the hooks; otherwise the empty check after the
    // unload would prove nothing.
    EXPECT_FALSE(gLive.empty());

    ASSERT_TRUE(UnloadChunks((bChunk *)buffer, (int)bundle.size(), "GLOBAL\\GLOBALA.BUN"));
    EXPECT_EQ(FindSkeletonByHash(bStringHash("ROOT")), nullptr);
    EXPECT_EQ(ZJGL::gLoadedObjects, nullptr);
    EXPECT_TRUE(gLive.empty());
    // The hooks come out only after the unload, since blocks from CountedAlloc must go back
    // through CountedFree.
    ZJGL::SetAllocFunction(nullptr);
    ZJGL::SetFreeFunction(nullptr);
    bFree(buffer);
    ResetCarPartDatabase();
}

} // namespace
