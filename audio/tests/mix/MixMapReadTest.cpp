// Mix maps read from their files: the read completes into a built map, a map
// asked for while another is still being read replaces it (the older read
// only frees its buffer), and missing or broken files are refused by name.
#include "audio/AudioMemory.h"
#include "audio/mix/DynMixer.h"
#include "audio/tests/AudioTestSetup.h"
#include "audio/tests/mix/MixTestSource.h"
#include "base/MemoryPool.h"
#include "base/core/SysFileSystem.h"
#include "base/files/QueuedFile.h"
#include "base/files/bFile.h"
#include "race/rules/RaceParameters.h"
#include "tools/DemoMixMaps.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace mixtest;

namespace
{

// Runs DynMixer's loading through the queued file layer, with demo maps written to a temporary
// folder. LoadMap or SelectRaceMap starts a read, WaitForReads services the queue until it is
// idle, and after that Map holds the built map or Why the reason for its refusal. Each demo map
// carries its own MapId, which tells the tests which file was taken. The last test goes through
// the audio manager's load and unload calls and watches the game's own mixer instead of the
// fixture's.
class MixMapReadTest : public audiotest::AudioTest
{
  public:
    void SetUp() override
    {
        audiotest::AudioTest::SetUp();
        InitQueuedFiles();
        // A folder of each test's own, and no open handle kept from an earlier test: the file layer keeps
        // handles (and sizes) by name, so an earlier test's cut file of the same name would be read instead.
        bCloseCachedHandles();
        static int sFolder = 0;
        // The process id keeps test programs that run side by side apart, and the counter does the
        // same for the tests within one process.
        Folder.Enter(std::filesystem::temp_directory_path() /
                     ("vx_mix_maps_" + std::to_string(::getpid()) + "_" + std::to_string(sFolder++)));
        std::filesystem::create_directories(Folder.Root / "SOUND" / "MIXMAPS");
        world.Instances[0] = 1;
        mixer.Source = Source(&world);
    }
    // The order matters: the map goes first, then the cached file handles are closed, and the
    // folder is left when neither refers to it any more.
    void TearDown() override
    {
        mixer.Unload();
        bCloseCachedHandles();
        Folder.Leave();
    }
    void Write(const char *file, const std::vector<uint8_t> &bytes)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and is complete before a read can start.
        std::ofstream(Folder.Root / "SOUND" / "MIXMAPS" / file, std::ios::binary)
            .write((const char *)bytes.data(), (std::streamsize)bytes.size());
    }
    void WaitForReads()
    {
        // Each round services the queue and sleeps for at least a millisecond, so a read that
        // never completes fails after 2000 rounds instead of hanging the test.
        for (int i = 0; i < 2000 && !IsQueuedFileIdle(); i++)
        {
            ServiceQueuedFiles();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A failed ASSERT leaves this helper but not the test that called it, so the callers check
        // the mixer for themselves afterwards.
        ASSERT_TRUE(IsQueuedFileIdle());
    }
    World world;
    DynMixer mixer;
    audiotest::AudioTestFolder Folder;
};

TEST_F(MixMapReadTest, AMapAskedForDuringAReadReplacesIt)
{
    Write("MAPOUTPUT.mxb", BuildDemoMixMap(0));
    Write("MAPOUTPUTDRG.mxb", BuildDemoMixMap(2));
    const int before = bCountFreeMemory(AUDIO_MEMORY_POOL);
    ASSERT_TRUE(mixer.LoadMap(0)) << mixer.Why;
    ASSERT_TRUE(mixer.LoadMap(2)) << mixer.Why;  // the first read is still in flight
    // No service call has run yet, so neither of the two reads can have built a map.
    EXPECT_EQ(mixer.Map, nullptr);
    WaitForReads();
    ASSERT_NE(mixer.Map, nullptr) << mixer.Why;
    EXPECT_EQ(mixer.Map->Info.MapId, 0x20);
    // The count covers the replaced read too: it has to complete and be counted down although its
    // map is not used.
    EXPECT_EQ(mixer.ReadCount, 0);
    mixer.Unload();
    // Memory returns to its starting level only if the buffer of the replaced read was freed as
    // well.
    EXPECT_EQ(bCountFreeMemory(AUDIO_MEMORY_POOL), before);
}

TEST_F(MixMapReadTest, MissingAndBrokenFilesAreRefusedByName)
{
    // Nothing has been written to the folder, so this refusal comes at once from LoadMap, unlike
    // that of the cut file below.
    EXPECT_FALSE(mixer.LoadMap(1));
    EXPECT_EQ(std::string(mixer.Why).rfind(std::string(kMixMapFiles[1]) + ": ", 0), 0u) << mixer.Why;
    std::vector<uint8_t> cut = BuildDemoMixMap(3);
    // Half a map still opens and reads as a file, so LoadMap succeeds and the refusal comes when
    // the contents are checked.
    cut.resize(cut.size() / 2);
    Write("MAPOUTPUTHRL.mxb", cut);
    ASSERT_TRUE(mixer.LoadMap(3)) << mixer.Why;  // the read starts; the check comes with its completion
    WaitForReads();
    EXPECT_EQ(mixer.Map, nullptr);
    EXPECT_EQ(mixer.Buffer, nullptr);
    EXPECT_EQ(std::string(mixer.Why).rfind(std::string(kMixMapFiles[3]) + ": ", 0), 0u) << mixer.Why;
    // The race kinds use the indices 0 to 3, and an index outside them is refused.
    EXPECT_FALSE(mixer.LoadMap(7));
}

TEST_F(MixMapReadTest, ARaceBeginsWithTheMapOfItsKind)
{
    const char *files[4] = {"MAPOUTPUT.mxb", "MAPOUTPUTDFT.mxb", "MAPOUTPUTDRG.mxb", "MAPOUTPUTHRL.mxb"};
    for (int i = 0; i < 4; i++)
        Write(files[i], BuildDemoMixMap(i));
    // The ids follow the file order, 0x10 for each index. The third case sets drag and drift and
    // expects drag's 0x20, and the fourth sets drift and special and expects 0x30.
    struct Case
    {
        uint8_t Drag, Drift, Special;
        int32_t MapId;
    } cases[] = {{0, 0, 0, 0x00}, {0, 1, 0, 0x10}, {1, 1, 0, 0x20}, {0, 1, 1, 0x30}};
    const uint8_t raceAudio = TheAudioManager->RaceAudio;
    TheAudioManager->RaceAudio = 1;
    for (const Case &c : cases)
    {
        TheRaceParameters.SetDefaults();
        TheRaceParameters.DragRace = c.Drag;
        TheRaceParameters.DriftTypeRace = c.Drift;
        TheRaceParameters.RaceKindFlags[2] = c.Special;
        // The map of the case before is still loaded here, so a non-null Map proves little by
        // itself. The MapId shows that the new map took its place.
        mixer.SelectRaceMap();
        WaitForReads();
        ASSERT_NE(mixer.Map, nullptr) << mixer.Why;
        EXPECT_EQ(mixer.Map->Info.MapId, c.MapId) << (int)c.Drag << (int)c.Drift << (int)c.Special;
    }
    // Outside a race nothing is loaded.
    mixer.Unload();
    TheAudioManager->RaceAudio = 0;
    mixer.SelectRaceMap();
    // A read count of 0 right after the call shows that no read was started, so there is nothing
    // to wait for.
    EXPECT_EQ(mixer.ReadCount, 0);
    TheAudioManager->RaceAudio = raceAudio;
    TheRaceParameters.SetDefaults();
}

TEST_F(MixMapReadTest, TheAudioManagerLoadsTheFrontEndsMapAndThenTheMapOfTheRaceItLoads)
{
    const char *files[4] = {"MAPOUTPUT.mxb", "MAPOUTPUTDFT.mxb", "MAPOUTPUTDRG.mxb", "MAPOUTPUTHRL.mxb"};
    for (int i = 0; i < 4; i++)
        Write(files[i], BuildDemoMixMap(i));
    // This is the mixer the audio manager works with. The fixture's own mixer takes no part in
    // this test.
    DynMixer *game = GetDynMixer();
    ASSERT_NE(game, nullptr);
    LoadFrontEndAudio(nullptr, 0);
    WaitForReads();
    ASSERT_NE(game->Map, nullptr) << game->Why;
    EXPECT_EQ(game->Map->Info.MapId, 0x00);
    UnloadFrontEndAudio();
    struct Case
    {
        uint8_t Drag, Drift, Special;
        int32_t MapId;
    } cases[] = {{0, 0, 0, 0x00}, {0, 1, 0, 0x10}, {1, 1, 1, 0x20}, {0, 1, 1, 0x30}};
    for (const Case &c : cases)
    {
        TheRaceParameters.SetDefaults();
        TheRaceParameters.ClearDrivers();
        TheRaceParameters.DragRace = c.Drag;
        TheRaceParameters.DriftTypeRace = c.Drift;
        TheRaceParameters.RaceKindFlags[2] = c.Special;
        LoadInGameAudio(nullptr, 0);
        WaitForReads();
        ASSERT_NE(game->Map, nullptr) << game->Why;
        EXPECT_EQ(game->Map->Info.MapId, c.MapId) << (int)c.Drag << (int)c.Drift << (int)c.Special;
        TheAudioManager->ReleaseRaceSounds();
        // The map is already gone before UnloadInGameAudio, so the next case starts without one
        // and its map must come from its own load.
        EXPECT_EQ(game->Map, nullptr) << "released with the race's sounds";
        UnloadInGameAudio();
    }
    TheRaceParameters.SetDefaults();
}

} // namespace
