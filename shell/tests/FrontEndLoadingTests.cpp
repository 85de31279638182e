// The global bundles and the front-end chain on the generated demo data set:
// what they load, what the front-end unload releases, and how missing or
// corrupt files are reported.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <cstring>
#include <string>
#include <vector>

#include "audio/AudioMemory.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/bString.h"
#include "base/core/SysFileSystem.h"
#include "base/core/SysTicks.h"
#include "base/files/ChunkLoader.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/bFile.h"
#include "base/files/tests/SilentDevice.h"
#include "base/files/tests/TestDataFolder.h"
#include "cars/loader/CarLoader.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/parts/PresetRide.h"
#include "feng/FEDatabase.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/FEStartPackage.h"
#include "fe/shell/BootFlow.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "platform/tests/UnprivilegedScope.h"
#include "render/packs/Solids.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/StreamingPackLoads.h"
#include "render/packs/TextureInfo.h"
#include "shell/FrontEndLoading.h"
#include "shell/GameFlowManager.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "shell/tests/LoadedGameData.h"
#include "tools/DemoFrontEndData.h"
#include "tools/CarDataWriter.h"
#include "fe/shell/OptionsMainScreen.h"
#include "feng/screens/ScreenFactory.h"
#include "tools/DemoAccessoryShopParts.h"
#include "tools/DemoData.h"

namespace
{
using Clock = std::chrono::steady_clock;

// A change to one file of the data set before the run.
enum Breakage
{
    INTACT,
    MISSING,
    TRUNCATED,   // the first 100 bytes only
    SCRAMBLED,   // the header kept, every later byte inverted
    GARBAGE,     // 64 bytes that are no chunk tree
    UNKNOWN_CHUNK,         // the first chunk's id overwritten with one no loader takes
    UNKNOWN_CHUNK_INSIDE,  // the same inside the first file a memory file holds
    FOLDER,      // a folder in the file's place
    LINK_LOOP,   // a symbolic link to itself
    FIFO,        // a FIFO in the file's place: an open that waited for a writer would hang
    UNREADABLE,  // no read permission (a superuser run acts as "nobody" for the load)
};

// Writes one file of the data set broken as asked; false when it cannot.
bool WriteBroken(const std::string &path, std::vector<uint8_t> data, Breakage how)
{
    static const uint8_t kUnknownId[4] = {0x00, 0x00, 0x99, 0x00};
    std::error_code error;
    switch (how)
    {
    case MISSING:
        return true;
    case TRUNCATED:
        data.resize(100);
        break;
    case SCRAMBLED:
        for (size_t i = 20; i < data.size(); i++) data[i] = (uint8_t)~data[i];
        break;
    case GARBAGE:
        data.assign(64, 0xEE);
        break;
    case UNKNOWN_CHUNK:
        std::memcpy(data.data(), kUnknownId, 4);
        break;
    case UNKNOWN_CHUNK_INSIDE:
    {
        uint32_t offset = 0;
        std::memcpy(&offset, data.data() + 20, 4);  // the first entry's data offset
        if (offset + 4 > data.size()) return false;
        std::memcpy(data.data() + offset, kUnknownId, 4);
        break;
    }
    case FOLDER:
        return std::filesystem::create_directories(path, error);
    case LINK_LOOP:
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        std::filesystem::create_symlink(std::filesystem::path(path).filename(), path, error);
        return !error;
    case FIFO:
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        return mkfifo(path.c_str(), 0644) == 0;
    default:
        break;
    }
    if (!WriteBytesToFile(path, data)) return false;
    return how != UNREADABLE || chmod(path.c_str(), 0) == 0;
}

class FrontEndLoadingTest : public ::testing::Test
{
protected:
    // Writes the demo data set with one file broken as asked.
    void WriteData(const char *broken = nullptr, Breakage how = INTACT)
    {
        ASSERT_TRUE(Folder.Create("fel"));
        for (DemoFile &file : BuildDemoDataFiles())
        {
            // The folders as the generator writes them (one spelling each).
            const std::string path = GetDemoDataPath(Folder.Root.c_str(), file.Name.c_str());
            if (broken != nullptr && file.Name == broken)
                ASSERT_TRUE(WriteBroken(path, file.Data, how)) << file.Name;
            else
                ASSERT_TRUE(WriteBytesToFile(path, file.Data)) << file.Name;
        }
        InstallStartupRegistrations();
        InitQueuedFiles();
        InitResourceFiles();
        InitFrontEndEngine();
        InitAudioMemory();
        TheCarLoader.Init();
        TheGameFlowManager = GameFlowManager();
        ExitState = EXIT_STATE_RUNNING;
        ClearGameDataFailure();
        SetExitOnGameDataFailure(false);
    }

    // The main loop's part in loading: dispatch and the resource service, until
    // the state is reached or the next step has the given name.
    static bool RunFlowUntil(int32_t state, const char *stopAtStep = nullptr)
    {
        // The bound only keeps a broken flow from hanging the test.
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline)
        {
            if (TheGameFlowManager.State == state) return true;
            if (stopAtStep != nullptr && TheGameFlowManager.StepName != nullptr &&
                std::strcmp(TheGameFlowManager.StepName, stopAtStep) == 0)
                return true;
            TheGameFlowManager.Dispatch();
            ServiceResourceFiles();
            SysPollAlarms();
        }
        return false;
    }

    static bool AreBundlesIdle(void *) { return IsResourceLoadingIdle() && IsQueuedFileIdle(); }
    static bool WaitForBundlesToSettle()
    {
        return bWaitForReads(AreBundlesIdle, nullptr, READ_WAIT_BUNDLES, "the test");
    }

    static std::vector<std::string> PackNames()
    {
        std::vector<std::string> names;
        ForEachGeometryPack([](const char *name, void *user) { ((std::vector<std::string> *)user)->push_back(name); },
                            &names);
        return names;
    }

    // Releases what the loads left, so that tests sharing a process start clean.
    void TearDown() override
    {
        ReleaseLoadedGameData();
    }

    TestDataFolder Folder;
};

TEST_F(FrontEndLoadingTest, FrontEndChainLoadsOnTheDemoDataAndUnloadsOnExit)
{
    WriteData();
    LoadGlobalA();
    LoadGlobalB();
    ASSERT_FALSE(HasGameDataFailed()) << GetFailedGameDataFile();

    // The global bundles' chunks: car types, parts and presets.
    for (const std::string &car : GetDemoCarTypeNames())
        EXPECT_NE(GetCarTypeInfo(FEHashUpper(car.c_str())), nullptr) << car;
    EXPECT_NE(TheCarPartDatabase.FindPart(0, 29, bStringHash("RIM_SPORT_17"), nullptr, -1), nullptr);
    EXPECT_EQ(CountPresetRides(), GetDemoPresetCount());
    EXPECT_NE(FindResourceFile("GLOBAL\\GLOBALB.BUN"), nullptr);  // under its display name
    // The global memory file serves the dynamic textures until start-up ends.
    EXPECT_NE(FindMemoryFile("GLOBAL\\DYNTEX.BIN", nullptr), nullptr);
    EXPECT_NE(eFindTextureInfo(0xAB0E817D), nullptr);
    EXPECT_TRUE(eIsStreamingTexturePackOpen("CARS\\TEXTURES.BIN"));
    EXPECT_EQ(TheCarLoader.GetMainMemorySize(), CAR_LOADER_START_MEMORY);
    ReleaseGlobalMemoryFile();
    EXPECT_FALSE(IsGlobalMemoryFileHeld());
    EXPECT_EQ(FindMemoryFile("GLOBAL\\DYNTEX.BIN", nullptr), nullptr);

    // The pack list: the car-part packs in order, then one pack per rim (the shops' rims too).
    const std::vector<std::string> packs = PackNames();
    ASSERT_EQ(packs.size(), (size_t)NUM_CAR_PART_GEOMETRY_PACKS + 6 + kDemoShopRimCount);
    EXPECT_EQ(packs[0], "CARS\\EXHAUST\\GEOMETRY.BIN");
    EXPECT_EQ(packs[10], "CARS\\AUDIO\\GEOMETRY.bin");
    EXPECT_EQ(packs[11], "CARS\\WHEELS\\GEOMETRY_RIM_STOCK_16.BIN");

    // Twice: the second load finds everything released by the first unload. The first load of
    // the run opens on the boot screens with the help bar out of sight; the second starts at the
    // start package with the bar drawn.
    ResetFirstFrontEndStart();
    for (int round = 0; round < 2; round++)
    {
        SCOPED_TRACE(round);
        TheGameFlowManager.SetCallback(LoadingFrontEnd, "LoadingFrontEnd");
        ASSERT_TRUE(RunFlowUntil(GAMEFLOW_STATE_IN_FRONTEND));
        EXPECT_FALSE(HasGameDataFailed());
        const FEPackageData *bar = FEPackageList::FindByName(GetHelpBarPackageName());
        ASSERT_NE(bar, nullptr);
        if (round == 0)
        {
            EXPECT_NE(gBootFlowManager, nullptr);
            EXPECT_TRUE(FEngIsPackageActive("LS_Demo_Warning.fng"));
            EXPECT_EQ(bar->RenderEnable, 0);
        }
        else
        {
            EXPECT_EQ(gBootFlowManager, nullptr) << "the boot screens show once a run";
            EXPECT_FALSE(FEngIsPackageActive("LS_Demo_Warning.fng"));
            EXPECT_TRUE(FEngIsPackageActive(FEngGetStartPackage())) << FEngGetStartPackage();
            EXPECT_STREQ(FEngGetStartPackage(), "UI_Main.fng");
            EXPECT_EQ(bar->RenderEnable, 1);
        }
        EXPECT_NE(FindResourceFile("FRONTEND\\FRONTB.BUN"), nullptr);
        EXPECT_NE(FindResourceFile("FRONTEND\\PLATFORMS\\SHOWROOM.BIN"), nullptr);
        EXPECT_EQ(CountFrontEndBundles(), 2);
        for (const std::string &pack : packs)
        {
            EXPECT_TRUE(eIsStreamingSolidPackOpen(pack.c_str())) << pack;
            EXPECT_TRUE(eAreSolidPackModelsActive(pack.c_str())) << pack;
        }
        EXPECT_FALSE(IsFrontEndMemoryFileHeld());
        EXPECT_FALSE(IsCarHeadersMemoryFileHeld());
        EXPECT_FALSE(FEngIsPackageActive("PC_Loading.fng"));
        EXPECT_FALSE(TheGameFlowManager.Busy);
        // The front end's textures are resident with its bundle: the packages' button, the main
        // menu's icons and the demo font's glyph texture, which the font has found.
        for (const char *texture : {"FE_BUTTON", "FE_HIGHLIGHT"})
            EXPECT_NE(eFindTextureInfo(bStringHash(texture)), nullptr) << texture;
        for (uint32_t icon : kDemoMainMenuIconHashes)
            EXPECT_NE(eFindTextureInfo(icon), nullptr) << std::hex << icon;
        const FEFont *font = FEngFindFont(FEHashUpper("Demo_Body"));
        ASSERT_NE(font, nullptr);
        EXPECT_NE(font->Texture, nullptr);
        // A wheel model a car has loaded from its rim's pack.
        const uint32_t wheel = bStringHash("RIM_STOCK_16_MODEL_A");
        ASSERT_TRUE(eLoadStreamingSolids(&wheel, 1, nullptr, nullptr, 0));
        ASSERT_TRUE(eWaitForStreamingSolidPack("CARS\\WHEELS\\GEOMETRY_RIM_STOCK_16.BIN"));
        ASSERT_NE(eFindSolid(wheel), nullptr);

        UnloadingFrontEnd(0);
        EXPECT_EQ(TheGameFlowManager.State, GAMEFLOW_STATE_UNLOADING_FRONTEND);
        ASSERT_NE(TheGameFlowManager.StepName, nullptr);
        EXPECT_STREQ(TheGameFlowManager.StepName, "LoadingRegion");
        TheGameFlowManager.NextStep = nullptr;
        EXPECT_EQ(FindResourceFile("FRONTEND\\FRONTB.BUN"), nullptr);
        EXPECT_EQ(FindResourceFile("FRONTEND\\PLATFORMS\\SHOWROOM.BIN"), nullptr);
        EXPECT_EQ(CountFrontEndBundles(), 0);
        EXPECT_EQ(eFindTextureInfo(kDemoMainMenuIconHashes[DEMO_MAIN_MENU_CHOICES - 1]), nullptr)
            << "the textures leave with the bundle";
        for (const std::string &pack : packs)
        {
            EXPECT_FALSE(eIsStreamingSolidPackOpen(pack.c_str())) << pack;
            EXPECT_FALSE(eAreSolidPackModelsActive(pack.c_str())) << pack;
        }
        // The global data stays for the whole run.
        EXPECT_NE(GetCarTypeInfo(FEHashUpper("COUPE")), nullptr);
        // The wheel model stays with the car that uses it until the car lets it go.
        EXPECT_NE(eFindSolid(wheel), nullptr) << "kept through its pack's close";
        EXPECT_EQ(eUnloadStreamingSolids(&wheel, 1), 1);
        EXPECT_EQ(eFindSolid(wheel), nullptr);
    }
}

// A screen the program registers whose package the data lacks can never open: the menus that
// lead to it refuse ("not available") or show nothing. Every registered screen's package is in
// the demo data's bundles.
TEST_F(FrontEndLoadingTest, EveryRegisteredScreensPackageIsInTheDemoData)
{
    WriteData();
    LoadGlobalA();
    LoadGlobalB();
    ASSERT_FALSE(HasGameDataFailed()) << GetFailedGameDataFile();
    ResetFirstFrontEndStart();
    TheGameFlowManager.SetCallback(LoadingFrontEnd, "LoadingFrontEnd");
    ASSERT_TRUE(RunFlowUntil(GAMEFLOW_STATE_IN_FRONTEND));
    const std::vector<const char *> packages = FEScreenCreatedPackages();
    EXPECT_GT(packages.size(), 50u);
    for (const char *name : packages)
    {
        // The debug screen is opened by no menu of the game, only by a developer's build.
        if (std::strcmp(name, DEBUG_TEST_PACKAGE) == 0)
            continue;
        EXPECT_NE(FEPackageList::FindByName(name), nullptr) << name;
    }
}

// The start-up's fresh profile takes its players' names from the language it brings in, and its
// jukebox from the track table; it is in use, named and not saving by itself.
TEST_F(FrontEndLoadingTest, TheStartUpProfileIsNamedInTheLoadedLanguage)
{
    WriteData();
    LoadGlobalA();
    LoadGlobalB();
    ASSERT_FALSE(HasGameDataFailed()) << GetFailedGameDataFile();
    for (PlayerProfile &profile : TheFEDatabase.Profiles)
    {
        profile.SetName("");
        std::memset(profile.Options, 0, sizeof(profile.Options));
        std::memset(profile.JukeboxPlaylist, 0, sizeof(profile.JukeboxPlaylist));
    }
    ResetProfileForStartUp();
    const char *expected[2] = {"PLAYER 1", "PLAYER 2"};
    for (int player = 0; player < 2; player++)
    {
        SCOPED_TRACE(player);
        const PlayerProfile &profile = TheFEDatabase.Profiles[player];
        EXPECT_STREQ(profile.Name, expected[player]);
        EXPECT_TRUE(profile.IsNamed());
        EXPECT_EQ(profile.ProfileInUse(), 1);
        EXPECT_EQ(profile.Options[PROFILE_OPTION_AUTO_SAVE], 0);
        bool playlist = false;
        for (uint8_t byte : profile.JukeboxPlaylist) playlist = playlist || byte != 0;
        EXPECT_TRUE(playlist) << "the jukebox has its default playlist";
    }
}

struct BrokenFileCase
{
    const char *file;
    Breakage how;
    const char *message;
    bool required;
};

void PrintTo(const BrokenFileCase &c, std::ostream *out) { *out << c.file << " " << (int)c.how; }

class BrokenFileTest : public FrontEndLoadingTest, public testing::WithParamInterface<BrokenFileCase>
{
};

// Start-up and the front-end chain as the program runs them, with one file broken.
TEST_P(BrokenFileTest, NamesTheFileAndOnlyARequiredOneStopsTheRun)
{
    const BrokenFileCase &c = GetParam();
    WriteData(c.file, c.how);
    std::unique_ptr<UnprivilegedScope> unprivileged;
    if (c.how == UNREADABLE)
    {
        unprivileged = std::make_unique<UnprivilegedScope>();
        if (!unprivileged->ChecksPermissions()) GTEST_SKIP() << "the superuser reads every file";
    }
    SetExitOnGameDataFailure(true);
    testing::internal::CaptureStdout();
    LoadGlobalA();
    if (!HasGameDataFailed()) LoadGlobalB();
    if (!HasGameDataFailed())
    {
        ReleaseGlobalMemoryFile();
        TheGameFlowManager.SetCallback(LoadingFrontEnd, "LoadingFrontEnd");
        // A required failure names the step that ends the run; it is not run here.
        EXPECT_TRUE(RunFlowUntil(GAMEFLOW_STATE_IN_FRONTEND, "GameFlowStopForMissingData"));
    }
    const std::string errors = testing::internal::GetCapturedStdout();
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    EXPECT_EQ(HasGameDataFailed(), c.required);
    if (c.required)
    {
        EXPECT_STREQ(GetFailedGameDataFile(), c.file);
        EXPECT_NE(TheGameFlowManager.State, GAMEFLOW_STATE_IN_FRONTEND);
    }
    else
    {
        EXPECT_EQ(TheGameFlowManager.State, GAMEFLOW_STATE_IN_FRONTEND);
    }
    if (TheGameFlowManager.State != GAMEFLOW_STATE_NONE) UnloadingFrontEnd(0);
    TheGameFlowManager.NextStep = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    DemoData, BrokenFileTest,
    testing::Values(
        BrokenFileCase{"GLOBAL\\GLOBALA.BUN", MISSING, "cannot load \"GLOBAL\\GLOBALA.BUN\": the file is missing", true},
        BrokenFileCase{"GLOBAL\\GLOBALB.LZC", SCRAMBLED, "cannot load \"GLOBAL\\GLOBALB.LZC\": the file is corrupt", true},
        BrokenFileCase{"FRONTEND\\FRONTB.LZC", TRUNCATED, "cannot load \"FRONTEND\\FRONTB.LZC\": the file is corrupt",
                       true},
        BrokenFileCase{"FRONTEND\\FRONTB.LZC", MISSING, "cannot load \"FRONTEND\\FRONTB.LZC\": the file is missing", true},
        BrokenFileCase{"Global\\FrontEndMemoryFile.bin", MISSING,
                       "cannot load \"Global\\FrontEndMemoryFile.bin\": the file is missing", false},
        BrokenFileCase{"Global\\CarHeadersMemoryFile.bin", TRUNCATED,
                       "\"Global\\CarHeadersMemoryFile.bin\": the memory file is corrupt", false},
        BrokenFileCase{"CARS\\WHEELS\\GEOMETRY_RIM_RACE_18.BIN", MISSING,
                       "\"CARS\\WHEELS\\GEOMETRY_RIM_RACE_18.BIN\": the file is missing", false},
        BrokenFileCase{"CARS\\PLATES\\TEXTURES.BIN", GARBAGE, "\"CARS\\PLATES\\TEXTURES.BIN\": the file is corrupt",
                       false},
        BrokenFileCase{"CARS\\TEXTURES.BIN", TRUNCATED, "\"CARS\\TEXTURES.BIN\" opens without members", false},
        // A chunk no loader takes refuses its bundle whole, naming the file and the chunk.
        BrokenFileCase{"GLOBAL\\GLOBALA.BUN", UNKNOWN_CHUNK,
                       "refused GLOBAL\\GLOBALA.BUN: no loader takes BCHUNK_0x00990000", true},
        BrokenFileCase{"CARS\\PLATES\\GEOMETRY.BIN", UNKNOWN_CHUNK,
                       "refused CARS\\PLATES\\GEOMETRY.BIN: no loader takes BCHUNK_0x00990000", false},
        BrokenFileCase{"Global\\FrontEndMemoryFile.bin", UNKNOWN_CHUNK_INSIDE,
                       "\"FRONTEND\\PLATFORMS\\SHOWROOM.BIN\": the file is corrupt (its data came from "
                       "\"Global\\FrontEndMemoryFile.bin\")",
                       false},
        // A file that cannot be read says why.
        BrokenFileCase{"GLOBAL\\GLOBALA.BUN", FOLDER, "\"GLOBAL\\GLOBALA.BUN\": a folder stands in its place", true},
        BrokenFileCase{"FRONTEND\\FRONTB.LZC", LINK_LOOP,
                       "\"FRONTEND\\FRONTB.LZC\": its path runs into a loop of symbolic links", true},
        BrokenFileCase{"GLOBAL\\GLOBALB.LZC", UNREADABLE, "\"GLOBAL\\GLOBALB.LZC\": permission to read it is denied",
                       true},
        BrokenFileCase{"CARS\\PLATES\\TEXTURES.BIN", FIFO,
                       "\"CARS\\PLATES\\TEXTURES.BIN\": it is not a regular file", false},
        BrokenFileCase{"Global\\GlobalMemoryFile.bin", FIFO,
                       "\"Global\\GlobalMemoryFile.bin\": it is not a regular file", false},
        BrokenFileCase{"CARS\\TEXTURES.BIN", FOLDER, "\"CARS\\TEXTURES.BIN\": a folder stands in its place", false}),
    [](const testing::TestParamInfo<BrokenFileCase> &info) { return "Case" + std::to_string(info.index); });

TEST_F(FrontEndLoadingTest, RequiredFailureGoesOnWithoutTheExitSwitch)
{
    WriteData("FRONTEND\\FRONTB.LZC", SCRAMBLED);
    LoadGlobalA();
    LoadGlobalB();
    testing::internal::CaptureStdout();
    TheGameFlowManager.SetCallback(LoadingFrontEnd, "LoadingFrontEnd");
    EXPECT_TRUE(RunFlowUntil(GAMEFLOW_STATE_IN_FRONTEND));
    const std::string errors = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(HasGameDataFailed());
    EXPECT_NE(errors.find("\"FRONTEND\\FRONTB.LZC\": the file is corrupt"), std::string::npos) << errors;
    UnloadingFrontEnd(0);
    TheGameFlowManager.NextStep = nullptr;
}

// A shop's platform is chosen for the front end that shows the shop: once that front end unloads,
// the next one (the crib's, the main menu's) chooses its own again.
TEST_F(FrontEndLoadingTest, UnloadingTheFrontEndForgetsTheShopsPlatform)
{
    WriteData();
    LoadGlobalA();
    LoadGlobalB();
    SetSelectedPlatformFileName("CARLOT01.BIN");
    TheGameFlowManager.SetCallback(LoadingFrontEnd, "LoadingFrontEnd");
    ASSERT_TRUE(RunFlowUntil(GAMEFLOW_STATE_IN_FRONTEND));
    EXPECT_STREQ(GetSelectedPlatformFileName(), "CARLOT01.BIN") << "kept while the front end is up";
    UnloadingFrontEnd(0);
    TheGameFlowManager.NextStep = nullptr;
    EXPECT_EQ(GetSelectedPlatformFileName(), nullptr);
}

// The front-end load in a run that has been asked to end (a termination
// signal) while its bundle's read never completes: the wait gives up at the
// shorter limit of a run that is ending, says so, and the flow stops at the
// step that ends the run.
// Run in a child of its own: the request to end stays with the process.
TEST_F(FrontEndLoadingTest, TerminationRequestCutsAWaitForAReadThatNeverCompletes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WriteData();
    LoadGlobalA();
    LoadGlobalB();
    ReleaseGlobalMemoryFile();
    ASSERT_FALSE(HasGameDataFailed()) << GetFailedGameDataFile();
    EXPECT_EXIT(
        {
            SilentDevice device("FRONTB.LZC", 4096);
            if (SysAddDevice(&device) <= 0 || !SysAddSearchPath("silent:", true)) std::_Exit(2);
            PlatformCreateWindow("TerminationTest", "TerminationTest", 4, 4, nullptr);  // the signal handlers
            std::raise(SIGTERM);
            if (!PlatformTerminationRequested()) std::_Exit(3);
            bSetReadStallClock(SilentDevice::StallClock);
            SetExitOnGameDataFailure(true);
            testing::internal::CaptureStdout();
            TheGameFlowManager.SetCallback(LoadingFrontEnd, "LoadingFrontEnd");
            const bool stopped = RunFlowUntil(GAMEFLOW_STATE_IN_FRONTEND, "GameFlowStopForMissingData");
            const std::string output = testing::internal::GetCapturedStdout();
            std::fputs(output.c_str(), stderr);
            const std::string limit = "for " + std::to_string(READ_STALL_TERMINATING_LIMIT_MS) + " ms";
            const bool named = output.find(limit + " while the run was asked to end") != std::string::npos &&
                               output.find("cannot load \"FRONTEND\\FRONTB.LZC\"") != std::string::npos;
            std::_Exit(stopped && named ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    UnloadingFrontEnd(0);
    TheGameFlowManager.NextStep = nullptr;
}

// The front-end bundle's read never completes: the load gives up after the
// stall limit, names the file as a required failure and stops the flow at the
// step that ends the run, instead of waiting for ever.
TEST_F(FrontEndLoadingTest, ReadThatNeverCompletesEndsTheLoadNamingTheFile)
{
    WriteData();
    LoadGlobalA();
    LoadGlobalB();
    ReleaseGlobalMemoryFile();
    ASSERT_FALSE(HasGameDataFailed()) << GetFailedGameDataFile();

    SilentDevice device("FRONTB.LZC", 4096);
    const int index = SysAddDevice(&device);
    ASSERT_GT(index, 0);
    ASSERT_TRUE(SysAddSearchPath("silent:", true));
    bSetReadStallClock(SilentDevice::StallClock);
    bSetReadStallLimit(200);
    SetExitOnGameDataFailure(true);
    testing::internal::CaptureStdout();
    TheGameFlowManager.SetCallback(LoadingFrontEnd, "LoadingFrontEnd");
    const bool stopped = RunFlowUntil(GAMEFLOW_STATE_IN_FRONTEND, "GameFlowStopForMissingData");
    const std::string output = testing::internal::GetCapturedStdout();
    SetExitOnGameDataFailure(false);
    EXPECT_TRUE(stopped) << output;
    EXPECT_EQ(TheGameFlowManager.State, GAMEFLOW_STATE_LOADING_FRONTEND);
    EXPECT_TRUE(HasGameDataFailed());
    EXPECT_STREQ(GetFailedGameDataFile(), "FRONTEND\\FRONTB.LZC");
    EXPECT_NE(output.find("gave up waiting for \"FRONTEND\\FRONTB.LZC\""), std::string::npos) << output;
    EXPECT_NE(output.find("cannot load \"FRONTEND\\FRONTB.LZC\": the read did not complete"), std::string::npos)
        << output;

    // The device answers at last (with a failure): the bundle finishes and everything unloads.
    SysRemoveSearchPath("silent:");
    PlatformEventSet(device.Gate);
    TheGameFlowManager.NextStep = nullptr;
    bSetReadStallLimit(0);
    bSetReadStallClock(nullptr);
    bClearReadStall();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(WaitForBundlesToSettle());
    UnloadingFrontEnd(0);
    TheGameFlowManager.NextStep = nullptr;
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(SysRemoveDevice(index));
}

TEST(FrontEndPlatformTest, ShowroomUnlessAnotherScreenChoseAPlatformOrTheCribOnce)
{
    struct Case
    {
        const char *current;
        const char *selected;
        bool crib;
        const char *expected;
        bool cribAfter;
    };
    const Case cases[] = {
        {nullptr, "GARAGE.BIN", true, "FRONTEND\\PLATFORMS\\SHOWROOM.BIN", true},
        {"UI_Main.fng", "GARAGE.BIN", true, "FRONTEND\\PLATFORMS\\SHOWROOM.BIN", true},
        {"ui_main.FNG", nullptr, true, "FRONTEND\\PLATFORMS\\SHOWROOM.BIN", true},
        {"UI_Garage.fng", "GARAGE.BIN", true, "FRONTEND\\PLATFORMS\\GARAGE.BIN", true},
        {"UI_Garage.fng", nullptr, true, "FRONTEND\\PLATFORMS\\CRIB01.BIN", false},
        {"UI_Garage.fng", nullptr, false, "FRONTEND\\PLATFORMS\\SHOWROOM.BIN", false},
    };
    for (const Case &c : cases)
    {
        SetFrontEndCurrentPackage(c.current);
        SetSelectedPlatformFileName(c.selected);
        SetCribPlatformRequested(c.crib);
        char name[128];
        EXPECT_STREQ(ChooseFrontEndPlatformBundle(name, sizeof(name)), c.expected);
        EXPECT_EQ(IsCribPlatformRequested(), c.cribAfter);
    }
    SetFrontEndCurrentPackage(nullptr);
    SetSelectedPlatformFileName(nullptr);
    SetCribPlatformRequested(false);
}

TEST(FrontEndGeometryPackTest, WheelPartsWithTooLongNamesHaveNoPack)
{
    InstallStartupRegistrations();
    CarDataWriter writer;
    CarTypeDesc car;
    car.Name = "COUPE";
    car.FileName = "CARS\\COUPE\\GEOMETRY.BIN";
    writer.AddCarType(car);
    const std::string fits(MAX_WHEEL_PACK_PART_NAME, 'R');
    const std::string tooLong(MAX_WHEEL_PACK_PART_NAME + 1, 'S');
    for (const std::string &name : {fits, tooLong, std::string("RIM_A")})
    {
        CarPartDesc rim;
        rim.CarTypeKey = bStringHash("WHEELS");
        rim.PartType = 28;
        rim.Name = name;
        writer.AddPart(rim);
    }
    CarPartDesc hood;
    hood.CarTypeKey = bStringHash("COUPE");
    hood.PartType = 9;
    hood.Name = "COUPE_HOOD";
    writer.AddPart(hood);
    std::vector<uint8_t> bytes = writer.Build();
    void *buffer = bMalloc((int)bytes.size(), ALLOC_ALIGN(128));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ASSERT_TRUE(LoadChunks((bChunk *)buffer, (int)bytes.size(), "wheels"));

    std::vector<std::string> names;
    ForEachGeometryPack([](const char *name, void *user) { ((std::vector<std::string> *)user)->push_back(name); },
                        &names);
    ASSERT_EQ(names.size(), (size_t)NUM_CAR_PART_GEOMETRY_PACKS + 2);
    EXPECT_EQ(names[11], "CARS\\WHEELS\\GEOMETRY_" + fits + ".BIN");
    EXPECT_EQ(names[12], "CARS\\WHEELS\\GEOMETRY_RIM_A.BIN");

    UnloadChunks((bChunk *)buffer, (int)bytes.size(), "wheels");
    bFree(buffer);
    ResetCarPartDatabase();
}
}  // namespace
