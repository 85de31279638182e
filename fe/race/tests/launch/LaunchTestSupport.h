// What the launch tests share: the demo cars and AI tuning loaded, a track
// table of the events the launches name (with traffic counts per level and
// direction), a fresh race record and front-end database, and the game-flow
// calls counted.
#pragma once

#include "ai/AITuning.h"
#include "ai/traffic/TrafficModels.h"
#include "base/bRandom.h"
#include "base/files/bChunk.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/ride/DriverInfo.h"
#include "fe/race/launch/RaceLaunch.h"
#include "fe/race/launch/RaceSetup.h"
#include "feng/FEDatabase.h"
#include "race/rules/RaceParameters.h"
#include "runstate/GameFlowLinks.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/AIDataWriter.h"
#include "tools/DemoAITuning.h"
#include "tools/LoadedDemoCars.h"
#include "world/TrackInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace launchtest
{

// The traffic count every test track gives at level 2 (beyond what a race takes).
const int kTrafficByte = 20;

// The links that SetUp installs write the two counters and read the flow state, so a test sets
// gFlowState before a launch and reads the counts after it. They are inline, so the test sources
// that include this header share one set of variables.
inline int gUnloads = 0;
inline int gRegionLoads = 0;
inline int gFlowState = -1;

// A fixture object is built per test, so the members start fresh; the globals that the launches
// read outlive it and are put back by hand in SetUp and TearDown.
class LaunchTest : public ::testing::Test
{
  protected:
    // A failed car load leaves SetUp at the ASSERT, before the tuning is built; gtest then skips
    // the test body but still runs TearDown.
    void SetUp() override
    {
        InstallChunkLoaderTable();
        ASSERT_TRUE(Cars.Load());
        LoadTuning(BuildDemoAITuning());
        const int events[] = {1002, 4000, 4021, 4091, 4092, 4093, 4094, 4173, 4174, 4179,
                              4180, 4201, 4301, 4705, 4706, 4708, 4709, 4800};
        Tracks.assign(sizeof(events) / sizeof(events[0]), TrackInfo());
        for (size_t i = 0; i < Tracks.size(); i++)
        {
            std::memset(&Tracks[i], 0, sizeof(TrackInfo));
            Tracks[i].TrackNumber = (int16_t)events[i];
            for (int level = 1; level < 4; level++)
            {
                // The counts lie in pairs, 2 * level for direction 0 and the next index for
                // direction 1. Level 1 gives 3 and 3, level 2 gives 20 and 5, level 3 gives 9 and
                // 7; level 0 keeps the zeros of the memset.
                Tracks[i].ObjectCounts[2 * level] = (uint8_t)(level == 2 ? kTrafficByte : 3 * level);
                Tracks[i].ObjectCounts[2 * level + 1] = (uint8_t)(2 * level + 1);
            }
        }
        SavedTable = TrackInfoTable;
        SavedCount = TrackInfoCount;
        // The global table points into the storage of Tracks, so Tracks must not grow or shrink
        // while it is installed. A test may still edit an entry in place and the launch sees it.
        TrackInfoTable = Tracks.data();
        TrackInfoCount = (int)Tracks.size();
        TheRaceParameters.SetDefaults();
        ResetDatabase();
        gUnloads = gRegionLoads = 0;
        gFlowState = -1;
        gGameFlowLinks.BeginUnloadingFrontEnd = [] { gUnloads++; };
        gGameFlowLinks.BeginLoadingRegion = [] { gRegionLoads++; };
        gGameFlowLinks.GetState = [] { return gFlowState; };
        gForcedOpponentCarType = -1;
        gHumanStartPositionOverride[0] = gHumanStartPositionOverride[1] = 0;
        // A fixed seed keeps a test's draws independent of the tests that ran before it.
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    }

    // The saved table goes back before Tracks is destroyed with the fixture, which would leave the
    // global pointing at freed memory. The car unload is an EXPECT, so the resets after it run
    // even when it fails.
    void TearDown() override
    {
        ResetGameFlowLinks();
        ResetRaceLaunchLinks();
        TrackInfoTable = SavedTable;
        TrackInfoCount = SavedCount;
        if (!Tuning.empty()) UnloadAITuning((bChunk *)Tuning.data());
        TheStreamingTrafficCarManager.Clear();
        EXPECT_TRUE(Cars.Unload());
        ResetCarPartDatabase();
        TheRaceParameters.SetDefaults();
        ResetDatabase();
    }

    // Loads a tuning table as its chunk (the previous one forgotten).
    void LoadTuning(const AITuningDesc &desc)
    {
        // The old table must be unloaded while its bytes are still there, because the assign below
        // overwrites or frees the buffer it was loaded from.
        if (!Tuning.empty()) UnloadAITuning((bChunk *)Tuning.data());
        const std::vector<uint8_t> payload = WriteAITuningPayload(desc);
        // The chunk is an 8-byte header followed by the payload, and its size field counts the
        // payload alone: 100 bytes of payload make a buffer of 108 with a size of 100.
        Tuning.assign(8 + payload.size(), 0);
        bChunk *chunk = (bChunk *)Tuning.data();
        chunk->SetID(BCHUNK_AI_TUNING);
        chunk->SetSize((uint32_t)payload.size());
        std::memcpy(Tuning.data() + 8, payload.data(), payload.size());
        ASSERT_EQ(LoadAITuning(chunk), 1);
    }

    static void ResetDatabase()
    {
        FEDatabase &db = TheFEDatabase;
        db.GameMode = 0;
        std::memset(db.Profiles[0].RaceOptions, 0, sizeof(db.Profiles[0].RaceOptions));
        for (int i = 0; i < 2; i++)
        {
            // The port is set after the default settings are assigned, since the assignment
            // replaces the whole record; players 0 and 1 get ports 0 and 1.
            db.PlayerSettings[i] = FEPlayerSettings();
            db.PlayerSettings[i].Port = i;
        }
        db.User.OnlineTrack = 0;
        db.User.OnlineLaps = 3;
    }

    // The settings record of a race kind.
    static RaceTypeSettings Kind(int kind) { return TheFEDatabase.GetRaceOptions().GetTypeSettings(kind); }

    // Looks only at the first NumDrivers entries of the race record, so it reflects the latest
    // launch.
    static int Count(int kind)
    {
        int n = 0;
        for (int i = 0; i < TheRaceParameters.NumDrivers; i++)
            n += TheRaceParameters.GetDriverInfo(i)->GetKind() == kind ? 1 : 0;
        return n;
    }

    LoadedDemoCars Cars;
    // Holds the chunk passed to LoadAITuning; the same bytes are needed again for the unload, so
    // it lives as long as the fixture. Empty means that no tuning was loaded.
    std::vector<uint8_t> Tuning;
    std::vector<TrackInfo> Tracks;
    TrackInfo *SavedTable = nullptr;
    int SavedCount = 0;
};

}  // namespace launchtest
