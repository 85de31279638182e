// The track world in a program linked like vexorun: its chunk loaders are
// registered before main, and start-up installs its links.
#include "base/files/ChunkLoader.h"
#include "shell/WorldGameLinks.h"
#include "world/WorldChunkLoaders.h"
#include "world/WorldLinks.h"

#include <gtest/gtest.h>

namespace
{
TEST(WorldGameLinksTest, WorldChunkLoadersSurviveStaticLinking)
{
    // Nothing in this program calls the world's registration: static
    // initialisation has to have made it.
    ASSERT_GT(WORLD_CHUNK_LOADER_ROWS, 0);
    for (int i = 0; i < WORLD_CHUNK_LOADER_ROWS; i++)
    {
        const ChunkLoader *loader = bFindChunkLoader(WorldChunkLoaderRows[i].ID);
        ASSERT_NE(loader, nullptr) << std::hex << WorldChunkLoaderRows[i].ID;
        EXPECT_EQ(loader->Load, WorldChunkLoaderRows[i].Load);
    }
    for (uint32_t id : {0x34201u, 0x80034147u, 0x80034130u, 0x3412Fu, 0x34108u, 0x80034100u, 0x34107u, 0x34110u})
        EXPECT_NE(bFindChunkLoader(id), nullptr) << std::hex << id;
}

TEST(WorldGameLinksTest, StartUpInstallsTheNeighboursLinks)
{
    ResetWorldLinks();
    InstallWorldGameLinks();
    EXPECT_NE(gWorldRaceLinks.GetRaceCoordinatorState, nullptr);
    EXPECT_NE(gWorldAILinks.IsRoadPairRecordActive, nullptr);
    EXPECT_NE(gWorldPhysicsLinks.InitClassLimitRecord, nullptr);
    EXPECT_NE(gWorldRenderLinks.InitModel, nullptr);
    EXPECT_NE(gWorldCarRenderLinks.GetSpinRotation, nullptr);
    EXPECT_EQ(gWorldRaceLinks.GetRaceCoordinatorState(), -1) << "no race coordinator yet";
    ResetWorldLinks();
}
}  // namespace
