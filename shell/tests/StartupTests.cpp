#include <gtest/gtest.h>

#include <vector>

#include "base/bRandom.h"
#include "shell/InstanceCheck.h"
#include "shell/JoylogStartup.h"
#include "shell/Startup.h"
#include "runstate/FrameClock.h"

namespace
{
TEST(StartupTest, LowestPerformanceSwitchOnlyAsTheExactFirstArgument)
{
    struct Case
    {
        std::vector<const char *> args;
        bool on;
    };
    const Case cases[] = {
        {{"vexorun", "/s"}, true},
        {{"vexorun", "/s", "more"}, true},
        {{"vexorun"}, false},
        {{"vexorun", "/S"}, false},
        {{"vexorun", "-s"}, false},
        {{"vexorun", "/s "}, false},
        {{"vexorun", "/sx"}, false},
        {{"vexorun", "x", "/s"}, false},
    };
    for (const Case &c : cases)
    {
        std::vector<char *> argv;
        for (const char *a : c.args) argv.push_back(const_cast<char *>(a));
        argv.push_back(nullptr);
        EXPECT_EQ(IsLowestPerformanceSwitch((int)c.args.size(), argv.data()), c.on)
            << (c.args.size() > 1 ? c.args[1] : "(none)");
    }
}

TEST(StartupTest, ConfigurationRecordStartValues)
{
    EXPECT_EQ(kDefaultJoylogConfig.BootToRace, 0);
    EXPECT_EQ(kDefaultJoylogConfig.BootRaceEventId, -1);
    EXPECT_EQ(kDefaultJoylogConfig.GarageSetting1, 22);
    EXPECT_EQ(kDefaultJoylogConfig.GarageSetting2, 22);
    EXPECT_EQ(kDefaultJoylogConfig.DevValue17, 7);
    EXPECT_EQ(kDefaultJoylogConfig.AudioEnabled, 1);
    EXPECT_EQ(kDefaultJoylogConfig.ShopDevValue, 0);
}

TEST(StartupTest, RandomSeedIsTheTickerPlusTheOffsetWithoutAJoylog)
{
    const uint32_t before = bGetTicker();
    InitRandomSeed();
    const uint32_t after = bGetTicker();
    const uint32_t ticker = GetStartupRandomSeed() - RANDOM_SEED_OFFSET;
    EXPECT_GE((int32_t)(ticker - before), 0);  // the ticker wraps; compare differences
    EXPECT_GE((int32_t)(after - ticker), 0);
    EXPECT_EQ(bGetRandomSeed(), GetStartupRandomSeed());  // the global generator was seeded with it
}

TEST(StartupTest, OwnProcessIsFoundByNameInAnyCase)
{
    // The test program itself is running under this name.
    EXPECT_GE(CountProcessesNamed("shell_tests"), 1);
    EXPECT_GE(CountProcessesNamed("SHELL_TESTS.EXE"), 1);
    EXPECT_EQ(CountProcessesNamed("no-such-program-here"), 0);
}
}  // namespace

#include "anim/AnimPools.h"
#include "base/SlotPool.h"
#include "carrender/CarEmitterPositions.h"
#include "carrender/CarRenderInit.h"
#include "race/world/SpaceNode.h"
#include "render/particles/Particles.h"
#include "world/events/WorldEventPools.h"

namespace
{
TEST(StartupTest, StartUpPoolsAreCreatedOnceWithTheirSizes)
{
    struct Case
    {
        const char *name;
        int slotSize;
        int count;
    };
    const Case cases[] = {
        {"EventSlotPool", 36, 60},           {"EventHandlerSlotPool", 24, 20},
        {"AcidActiveGroupSlotPool", 44, 400}, {"AcidEmitterSlotPool", 208, 250},
        {"CarPartModelPool", 24, 1024},       {"SpaceNodeSlotPool", 240, 224},
        {"AnimCtrlSlotPool", 128, 64},        {"Anim_CQRVAnimBank_SlotPool", 60, 81},
        {"Anim_CAnimPart_SlotPool", 20, 8},   {"Anim_CAnimSkeleton_SlotPool", 40, 8},
    };
    for (int round = 0; round < 2; round++)  // a second call keeps the pool it made
    {
        InitWorldEventPools();
        InitParticlePools();
        InitCarPartModelPool();
        InitSpaceNodePool();
        CreateAnimCtrlPool();
        CreateAnimBankPool();
        InitAnimPartPool();
        CreateSkeletonPool();
    }
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        SlotPool *pool = bFindSlotPool(c.name);
        ASSERT_NE(pool, nullptr);
        EXPECT_GE(pool->SlotSize, c.slotSize);
        EXPECT_EQ(pool->CountTotal(), c.count);
    }
}

bool sSmallParticlePool;
bool SmallParticlePool() { return sSmallParticlePool; }

TEST(StartupTest, ParticleAndEmitterPoolsFollowTheFrontEndLoads)
{
    for (bool small : {false, true})
    {
        sSmallParticlePool = small;
        AcidParticleSmallPoolQuery = SmallParticlePool;
        InitAcidParticlePool();
        InitAcidParticlePool();  // a second load replaces the pool
        SlotPool *pool = bFindSlotPool("AcidParticleSlotPool");
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->CountTotal(), small ? 300 : 1000);
        ReleaseAcidParticlePool();
        EXPECT_EQ(bFindSlotPool("AcidParticleSlotPool"), nullptr);
    }
    AcidParticleSmallPoolQuery = nullptr;

    InitCarEmitterPositions();
    SlotPool *emitters = bFindSlotPool("CarEmitterPositionSlotPool");
    ASSERT_NE(emitters, nullptr);
    EXPECT_EQ(emitters->CountTotal(), 550);
    ReleaseCarEmitterPositions();
    EXPECT_EQ(bFindSlotPool("CarEmitterPositionSlotPool"), nullptr);
}
}  // namespace

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "base/MemoryPool.h"
#include "race/online/OnlineRaceManager.h"

namespace
{
TEST(StartupTest, AudioAndOnlineMemoryPoolsAreMadeOnce)
{
    InitAudioMemory();
    AudioManager *manager = TheAudioManager;
    InitAudioMemory();  // a second call keeps the pool and the manager
    EXPECT_EQ(TheAudioManager, manager);
    MemoryPool *audio = bGetMemoryPool(AUDIO_MEMORY_POOL);
    ASSERT_NE(audio, nullptr);
    EXPECT_STREQ(audio->Name, "Audio Memory Pool");
    EXPECT_EQ(audio->TotalSize, AUDIO_MEMORY_SIZE);
    ASSERT_NE(TheAudioManager, nullptr);
    EXPECT_GE(audio->NumLiveBlocks, 1);  // the manager lives in the pool

    TheOnlineRaceManager.Init(0, nullptr);
    void *region = TheOnlineRaceManager.PoolMemory;
    TheOnlineRaceManager.Init(0, nullptr);
    EXPECT_EQ(TheOnlineRaceManager.PoolMemory, region);
    MemoryPool *online = bGetMemoryPool(3);
    ASSERT_NE(online, nullptr);
    EXPECT_STREQ(online->Name, "Online");
    EXPECT_EQ(online->TotalSize, 215040);
    EXPECT_FALSE(TheOnlineRaceManager.IsOnline());
}
}  // namespace

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/core/tests/TempFolder.h"
#include "platform/FileLock.h"
#include "platform/Files.h"

namespace
{
std::vector<int> sWaits;
bool sReleaseAtFirstWait = false;

// The check's wait: notes it, and at the first wait (when asked) ends the
// first copy's hold, as a copy that ends meanwhile would.
void NoteWait(int milliseconds)
{
    sWaits.push_back(milliseconds);
    if (sWaits.size() == 1 && sReleaseAtFirstWait) ReleaseInstanceLocks();
}

// The instance locks, this process standing for the first copy: a second run
// on its data folder or its save folder is refused after four tries with
// three 1 s waits, saying which; a copy that ends while the check waits lets
// the run go on at the next try; a run with folders of its own is not stopped.
TEST(StartupTest, InstanceLocksRefuseOnlyAHeldDataOrSaveFolder)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Make("instancelocks"));
    const std::string data = folder.Root + "/data";
    const std::string otherData = folder.Root + "/otherdata";
    const std::string save = folder.Root + "/home/vexorun";
    const std::string otherSave = folder.Root + "/otherhome/vexorun";
    char reason[1024] = "";
    SetInstanceCheckWait(NoteWait);

    sWaits.clear();
    ASSERT_EQ(TakeInstanceLocks(data.c_str(), save.c_str(), reason, sizeof(reason)), INSTANCE_CHECK_ALONE);
    EXPECT_TRUE(sWaits.empty());
    PlatformFileLock probe;
    EXPECT_EQ(PlatformLockFile((save + "/.instance.lock").c_str(), &probe), PLATFORM_FILE_LOCK_HELD_ELSEWHERE)
        << "the save folder is made and its lock held";

    struct Case
    {
        const std::string &data;
        const std::string &save;
        InstanceCheckResult result;
        std::string reason;
    };
    const Case refused[] = {
        {data, save, INSTANCE_CHECK_DATA_FOLDER_TAKEN, "another copy is running in the data folder " + data},
        {data, otherSave, INSTANCE_CHECK_DATA_FOLDER_TAKEN, "another copy is running in the data folder " + data},
        {otherData, save, INSTANCE_CHECK_SAVE_FOLDER_TAKEN, "another copy is using the save folder " + save},
    };
    for (const Case &c : refused)
    {
        sWaits.clear();
        EXPECT_EQ(TakeInstanceLocks(c.data.c_str(), c.save.c_str(), reason, sizeof(reason)), c.result) << c.reason;
        EXPECT_EQ(sWaits, (std::vector<int>{1000, 1000, 1000})) << c.reason;
        EXPECT_EQ(std::string(reason), c.reason);
    }

    sReleaseAtFirstWait = true;
    sWaits.clear();
    EXPECT_EQ(TakeInstanceLocks(data.c_str(), save.c_str(), reason, sizeof(reason)), INSTANCE_CHECK_ALONE);
    EXPECT_EQ(sWaits, (std::vector<int>{1000}));
    sReleaseAtFirstWait = false;

    sWaits.clear();
    EXPECT_EQ(TakeInstanceLocks(otherData.c_str(), otherSave.c_str(), reason, sizeof(reason)), INSTANCE_CHECK_ALONE);
    EXPECT_TRUE(sWaits.empty());
    ReleaseInstanceLocks();
    SetInstanceCheckWait(nullptr);
}

// The runtime folder is private to the user; one that others may write to is passed over.
TEST(StartupTest, TheRuntimeFolderForLocksIsPrivate)
{
    namespace fs = std::filesystem;
    TempFolder folder;
    ASSERT_TRUE(folder.Make("runtimefolder"));
    const char *saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string before = saved != nullptr ? saved : "";
    char out[PLATFORM_MAX_PATH];
    fs::permissions(folder.Root, fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", folder.Root.c_str(), 1);
    ASSERT_TRUE(PlatformUserRuntimeFolder(out, sizeof(out)));
    EXPECT_EQ(std::string(out), folder.Root);
    fs::permissions(folder.Root, fs::perms::all, fs::perm_options::replace);
    ASSERT_TRUE(PlatformUserRuntimeFolder(out, sizeof(out)));
    EXPECT_EQ(std::string(out).rfind("/tmp/vexorun-", 0), 0u) << out;
    if (saved != nullptr)
        setenv("XDG_RUNTIME_DIR", before.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}
}  // namespace

#include "base/core/PrintChannels.h"
#include "base/core/tests/TempFolder.h"
#include "race/replay/Joylog.h"
#include "platform/Clock.h"
#include "tools/DemoReplayData.h"
#include "tools/DemoTrack.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace
{
// The demo's start-up log, played back as a run's start-up reads it: the
// boot-to-race flag and the demo race's settings come out of the
// configuration record, the seed out of RANDOM, and playback ends there.
TEST(StartupTest, TheDemoStartUpLogBootsTheDemoRaceAndEndsWithTheStartUp)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Make("startup"));
    const std::vector<uint8_t> log = BuildDemoBootToRaceJoylog();
    ASSERT_TRUE(folder.Write("ReplayJoylog.jlg", log));
    // The seed is the last record: 32 bits on RANDOM.
    ASSERT_GT(log.size(), 5u);
    ASSERT_EQ(log[log.size() - 5], 0x4A);
    uint32_t seed;
    memcpy(&seed, &log[log.size() - 4], 4);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Root);
    JoylogEnabled = 1;
    TheJoylogConfig = kDefaultJoylogConfig;
    StartJoylog();
    EXPECT_TRUE(JoylogIsPlaying());
    EXPECT_EQ(TheJoylogConfig.BootToRace, 1);
    EXPECT_EQ(TheJoylogConfig.BootRaceEventId, DEMO_TRACK_NUMBER);
    EXPECT_EQ(TheJoylogConfig.BootRacerCount, 1);
    EXPECT_EQ(TheJoylogConfig.BootRaceKind, 1) << "a race";
    EXPECT_EQ(TheJoylogConfig.BootRaceSetting5, 2) << "of two laps";
    EXPECT_EQ(TheJoylogConfig.BootRaceSetting4, 5) << "against five computer racers";
    EXPECT_EQ(TheJoylogConfig.BootRaceSetting6, 6) << "the human starting from the last of the six slots";
    EXPECT_EQ(TheJoylogConfig.GarageSetting1, kDefaultJoylogConfig.GarageSetting1) << "the rest as by default";
    InitRandomSeed();
    EXPECT_EQ(GetStartupRandomSeed(), seed);
    EXPECT_EQ(bGetRandomSeed(), seed);
    EXPECT_FALSE(JoylogIsPlaying()) << "the log holds the start-up block alone";
    char report[160];
    ASSERT_TRUE(JoylogPlaybackReport(report, sizeof(report)));
    EXPECT_NE(strstr(report, "to the end of the log"), nullptr) << report;
    EXPECT_FALSE(std::filesystem::exists(folder.Root + "/CaptureJoylog.jlg")) << "a played-back run records nothing";
    EndJoylog();
    JoylogEnabled = 0;
    TheJoylogConfig = kDefaultJoylogConfig;
    std::filesystem::current_path(previous);
}

std::string &DebugText()
{
    static std::string sText;
    return sText;
}
void CaptureDebug(int channel, const char *text)
{
    if (channel == PRINT_CH_DEBUG) DebugText() += text;
}

// A start-up with the joylog on, in a folder of its own: recording when the
// folder has no "ReplayJoylog.jlg", else playing it back.
struct JoylogRun
{
    std::filesystem::path Previous = std::filesystem::current_path();
    explicit JoylogRun(const TempFolder &folder)
    {
        std::filesystem::current_path(folder.Root);
        JoylogEnabled = 1;
        TheJoylogConfig = kDefaultJoylogConfig;
        StartJoylog();
    }
    ~JoylogRun()
    {
        EndJoylog();
        JoylogEnabled = 0;
        TheJoylogConfig = kDefaultJoylogConfig;
        std::filesystem::current_path(Previous);
    }
};

// What a recording run prints goes into its log through the print hook, and
// its playback reads the lines back out (on the debug channel).
TEST(StartupTest, ARecordingLogsThePrintedLinesAndItsPlaybackPrintsThemBack)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Make("printlog"));
    {
        JoylogRun run(folder);
        ASSERT_TRUE(JoylogIsRecording());
        const int before = JoylogPrintedCharacters();
        SysPrintAlert("the line the run printed\n");
        EXPECT_EQ(JoylogPrintedCharacters() - before, 25);
    }
    const std::vector<uint8_t> log = folder.Read("CaptureJoylog.jlg");
    ASSERT_FALSE(log.empty());
    ASSERT_TRUE(folder.Write("ReplayJoylog.jlg", log));
    DebugText().clear();
    SysRegisterPrintDevice(5, "print_dev_debug_capture", CaptureDebug);
    SysEnablePrintDevice(5, true);
    SysEnablePrintChannel(PRINT_CH_DEBUG, true);
    {
        JoylogRun run(folder);
    }
    SysEnablePrintChannel(PRINT_CH_DEBUG, false);
    SysRegisterPrintDevice(5, nullptr, nullptr);
    EXPECT_NE(DebugText().find("the line the run printed"), std::string::npos) << DebugText();
}

// The run's clock is part of the start-up block: a recording notes it, and a
// playback runs on the recording's clock whatever it started on.
TEST(StartupTest, APlaybackRunsOnTheRecordingsClock)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Make("clocklog"));
    PlatformUseVirtualClock(250000);
    {
        JoylogRun run(folder);
        ASSERT_TRUE(JoylogIsRecording());
        InitRandomSeed();
    }
    const std::vector<uint8_t> log = folder.Read("CaptureJoylog.jlg");
    ASSERT_TRUE(folder.Write("ReplayJoylog.jlg", log));
    PlatformUseRealClock();
    {
        JoylogRun run(folder);
        EXPECT_TRUE(PlatformIsVirtualClock()) << "the recording's clock";
        EXPECT_EQ(PlatformVirtualClockStep(), 250000u);
        InitRandomSeed();
        char report[160];
        ASSERT_TRUE(JoylogPlaybackReport(report, sizeof(report)));
        EXPECT_NE(strstr(report, "in step"), nullptr) << report;
    }
    // A log recorded on the real clock brings a virtual run back to it.
    ASSERT_TRUE(folder.Make("clocklog"));
    PlatformUseRealClock();
    {
        JoylogRun run(folder);
        ASSERT_TRUE(JoylogIsRecording());
        InitRandomSeed();
    }
    ASSERT_TRUE(folder.Write("ReplayJoylog.jlg", folder.Read("CaptureJoylog.jlg")));
    PlatformUseVirtualClock(250000);
    {
        JoylogRun run(folder);
        EXPECT_FALSE(PlatformIsVirtualClock());
    }
    PlatformUseRealClock();
}
}  // namespace
