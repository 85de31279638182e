#pragma once
// Streaming-pack files written into a data folder of their own and read
// through the queued reads, serviced until the packs settle.
#include "base/MemoryPool.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "render/packs/StreamingPackRecords.h"
#include "tools/CarDataWriter.h"

#include <gtest/gtest.h>

struct StreamingTestRig : ::testing::Test
{
    TestDataFolder Folder;
    int BasePacks = 0;

    void SetUp() override
    {
        bInitMainPool();
        bInitPNodeSlotPool(512);
        ASSERT_TRUE(Folder.Create("streaming"));
        InitQueuedFiles();
        InitResourceFiles();
        eInitStreamingPacks();
        BasePacks = eCountStreamingPacks();
    }
    void TearDown() override
    {
        Settle();
        ClearResourceFiles();
        ClearQueuedFiles();
    }
    void Write(const char *name, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(Folder.Write(name, bytes.data(), bytes.size()));
        bCloseCachedHandles();
    }
    static bool Idle(void *)
    {
        return !eIsStreamingTexturePackBusy(nullptr) && !eIsStreamingSolidPackBusy(nullptr) && IsQueuedFileIdle() &&
               IsResourceLoadingIdle();
    }
    void Settle() { ASSERT_TRUE(bWaitForReads(Idle, nullptr, READ_WAIT_BUNDLES, "test")); }

    // The entry of a member in the open pack of that name.
    static StreamingEntry *Entry(bool textures, const char *pack, uint32_t hash)
    {
        eStreamingPack *p = eFindStreamingPack(textures ? eGetTextureStreamingLoader() : eGetSolidStreamingLoader(), pack);
        for (int e = 0; p != nullptr && e < p->MemberCount; e++)
            if (p->Members[e].Hash == hash)
                return &p->Members[e];
        return nullptr;
    }
};
