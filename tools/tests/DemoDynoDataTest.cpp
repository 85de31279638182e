// The demo's global bundle carries the dyno's roller model: loaded through
// the program's loader table, the roller's name has its bounding radius until
// the bundle is unloaded.
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/ChunkLoader.h"
#include "cars/parts/CarPartDatabase.h"
#include "render/packs/ModelPool.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoData.h"
#include "tools/DemoDynoData.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(DemoDynoData, TheGlobalBundleGivesTheRollerModelItsBounds)
{
    std::vector<uint8_t> bundle;
    for (const DemoFile &f : BuildDemoDataFiles())
    {
        if (f.Name == "GLOBAL\\GLOBALA.BUN")
            bundle = f.Data;
    }
    ASSERT_FALSE(bundle.empty());
    const uint32_t roller = bStringHash("XO_DYNOROLLERA_1A_01");
    ASSERT_EQ(ModelPool::FindBounds(roller), 0.0f);
    InstallChunkLoaderTable();
    void *buffer = bMalloc((int)bundle.size(), ALLOC_ALIGN(128));
    std::memcpy(buffer, bundle.data(), bundle.size());
    ASSERT_TRUE(LoadChunks((bChunk *)buffer, (int)bundle.size(), "GLOBAL\\GLOBALA.BUN"));
    EXPECT_FLOAT_EQ(ModelPool::FindBounds(roller), GetDemoDynoRollerRadius());
    ASSERT_TRUE(UnloadChunks((bChunk *)buffer, (int)bundle.size(), "GLOBAL\\GLOBALA.BUN"));
    EXPECT_EQ(ModelPool::FindBounds(roller), 0.0f);
    bFree(buffer);
    ResetCarPartDatabase();
}
