#include "shell/Startup.h"

#include <cstdlib>
#include <cstring>

#include "ai/AITuning.h"
#include "ai/controllers/CarControllers.h"
#include "ai/AIRaceLinks.h"
#include "anim/cameras/CameraMovers.h"
#include "anim/banks/AnimBanks.h"
#include "anim/banks/AnimGraphics.h"
#include "anim/scenes/AnimSceneManager.h"
#include "anim/AnimPools.h"
#include "anim/Cameras.h"
#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/AudioOptions.h"
#include "audio/SoundTrace.h"
#include "audio/carfx/CarFx.h"
#include "audio/engine/EngineModuleCode.h"
#include "audio/engine/EngineObjects.h"
#include "audio/modules/AudioModuleCode.h"
#include "audio/music/MusicPathController.h"
#include "audio/streams/EventStreamPlayer.h"
#include "audio/world/WorldSounds.h"
#include "base/MemoryPool.h"
#include "base/Timer.h"
#include "base/TimerLinks.h"
#include "feng/widgets/OptionRows.h"
#include "feng/widgets/PCNavigationBar.h"
#include "base/bList.h"
#include "base/bRandom.h"
#include "base/core/PrintChannels.h"
#include "base/core/SysThread.h"
#include "base/core/SysTrace.h"
#include "base/core/SysTicks.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/PackedDataDevice.h"
#include "base/files/bFile.h"
#include "medialib/movie/FrontEndPlayer.h"
#include "net/NetJoylogLinks.h"
#include "net/peer/PeerAudioLinks.h"
#include "net/peer/PeerSession.h"
#include "carrender/CarRenderCache.h"
#include "carrender/CarRenderInit.h"
#include "carrender/CarPasses.h"
#include "carrender/CarRenderPassLinks.h"
#include "carrender/CarRenderShowcaseLinks.h"
#include "carrender/WorldMarkers.h"
#include "carrender/WorldModelRender.h"
#include "cars/loader/CarLoader.h"
#include "cars/loader/SkinCompositor.h"
#include "cars/CarLinks.h"
#include "cars/parts/CarTypeInfo.h"
#include "customization/shops/CustomizationContext.h"
#include "fe/online/OnlineLoginScreens.h"
#include "fe/online/OnlineScreens.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/career/CareerEncounters.h"
#include "fe/career/CareerGarageTables.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/MagazineMode.h"
#include "fe/career/CareerMapLinks.h"
#include "fe/career/MagazineShoot.h"
#include "fe/career/CareerTrackUnlocks.h"
#include "fe/career/PerformancePackageTable.h"
#include "feng/FEDatabase.h"
#include "feng/FEngRaceRuleLinks.h"
#include "feng/FEngRender.h"
#include "feng/screens/FESounds.h"
#include "feng/FEngine.h"
#include "feng/text/LanguageSwitch.h"
#include "feng/text/LocalisedText.h"
#include "fe/race/launch/RaceLaunch.h"
#include "fe/race/postrace/PostRaceLinks.h"
#include "fe/hud/chyron/ChyronScreen.h"
#include "fe/race/worldmap/InGameWorldMapScreen.h"
#include "fe/shell/CareerMovieLinks.h"
#include "fe/shell/LoadingTips.h"
#include "fe/shell/QRTrackSelectLinks.h"
#include "fe/shell/ShellScreens.h"
#include "fe/shell/ShellScreenLinks.h"
#include "physics/PhysicsLinks.h"
#include "platform/Input.h"
#include "platform/Process.h"
#include "platform/Socket.h"
#include "platform/WindowInput.h"
#include "net/OnlinePeerLinks.h"
#include "shell/BootOnline.h"
#include "race/world/DamageCell.h"
#include "race/replay/Joylog.h"
#include "race/replay/RaceReplayLinks.h"
#include "race/replay/TypedCharacters.h"
#include "race/online/OnlineRaceManager.h"
#include "race/world/SpaceNode.h"
#include "render/particles/Particles.h"
#include "render/RenderEngineLinks.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/eEngine.h"
#include "race/rules/RaceParameters.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "shell/FrontEndLoading.h"
#include "shell/FrontEndScreenLinks.h"
#include "shell/GameFlowManager.h"
#include "shell/InputGameLinks.h"
#include "shell/InstallSettings.h"
#include "shell/JoylogStartup.h"
#include "shell/MainLoop.h"
#include "shell/RunClock.h"
#include "shell/OptionDescriptors.h"
#include "shell/RaceScreenLinks.h"
#include "shell/RenderGameLinks.h"
#include "shell/LobbyLinks.h"
#include "shell/ShopLinks.h"
#include "fe/shops/ShopLocation.h"
#include "fe/shops/ShopScreens.h"
#include "fe/career/screens/CareerScreens.h"
#include "fe/career/screens/InGameCareerScreens.h"
#include "fe/career/screens/ShowcasePhotoDialog.h"
#include "fe/career/screens/SponsorStatusScreens.h"
#include "shell/WindowsLayer.h"
#include "shell/WorldGameLinks.h"
#include "input/InputDevices.h"
#include "input/JoystickPort.h"
#include "runstate/GameFlowLinks.h"
#include "runstate/IdleTimeoutRecord.h"
#include "world/events/WorldEventPools.h"


// Any non-null pointer: the final wait of start-up always services the reads.
static const int kAlwaysWait = 0;

// The program's own entries of the lower libraries' link tables: the car data
// read the game-flow state, the language and the race's damage cells; the
// physics the front end's free-roam mode; the time texts the language; the race
// and the screens start a race and leave the marketing screen through the game
// flow. The input code's links are installed with the territory known
// (InstallInputGameLinks).
static int GetGameFlowStateLink() { return TheGameFlowManager.State; }
static bool IsFreeRoamModeLink() { return TheFEDatabase.IsFreeRoamMode(); }
static void BeginLoadingRegionLink() { TheGameFlowManager.BeginLoadingRegion(); }
static void BeginUnloadingFrontEndLink() { TheGameFlowManager.BeginUnloadingFrontEnd(); }
// The player's quit is taken like the window's close: once, while the run goes on.
static void RequestExitLink()
{
    if (ExitState == EXIT_STATE_RUNNING) ExitState = EXIT_STATE_REQUESTED;
}

// A character a scripted keyboard types reaches the window as one the system posts.
static void PostScriptedCharacter(int character)
{
    PlatformCharEvent(gWindowsLayerLinks.GetMainWindow(), (uint8_t)character);
}

static void InstallGameFlowLinks()
{
    InputScriptSetCharacterSink(PostScriptedCharacter);
    gTypedCharacterLinks.Deliver = DeliverFrontEndCharacter;
    gGameFlowLinks.BeginLoadingRegion = BeginLoadingRegionLink;
    gGameFlowLinks.RequestExitDemoMarketing = RequestExitDemoMarketing;
    gGameFlowLinks.BeginUnloadingFrontEnd = BeginUnloadingFrontEndLink;
    gGameFlowLinks.GetState = GetGameFlowStateLink;
    gGameFlowLinks.RequestExit = RequestExitLink;
}

static void InstallCarGameLinks()
{
    gCarLinks.GetGameFlowState = GetGameFlowStateLink;
    gCarLinks.GetCurrentLanguage = GetCurrentLanguage;
    gCarLinks.GetDamageSector = GetDamageCell;
}

// The car renderer's showcase shot kind is the career's magazine mode; the finest detail is drawn
// while the showcase photo shoot runs.
static void InstallCarRenderShowcaseLinks()
{
    gCarRenderShowcaseLinks.GetShowcaseKind = GetMagazineMode;
    gCarRenderShowcaseLinks.IsShowcaseActive = ShowcaseDialogIsActive;
}

static void InstallPhysicsGameLinks()
{
    gPhysicsLinks.IsFreeRoamMode = IsFreeRoamModeLink;
}

static void InstallTimerGameLinks()
{
    gTimerLinks.GetCurrentLanguage = GetCurrentLanguage;
}

// The renderer's calls up: the options screen's message after a device reset
// fell back, the system mouse of the display start-up, the animation
// library's start at the end of the engine start-up, and what the choice of
// the performance level reads, which passes through the joylog with the
// start-up settings (a playback takes the recorded level).
static void OpenSystemMouseLink() { TheMouseState.Open(); }

static bool ReplayStartupValueLink(uint32_t *value) { return JoylogReadInStep(32, JOYLOG_CHANNEL_CONFIG, value); }

static void RecordStartupValueLink(uint32_t value) { JoylogWrite(value, 32, JOYLOG_CHANNEL_CONFIG); }

static void InstallRenderEngineGameLinks()
{
    gRenderEngineLinks.SendFrontEndMessage = [](uint32_t message, const char *package) {
        FEngSendMessageToPackage(message, package);
    };
    gRenderEngineLinks.OpenSystemMouse = OpenSystemMouseLink;
    gRenderEngineLinks.StartAnimGraphics = InitAnimationMemoryHooks;
    gRenderEngineLinks.ReplayStartupValue = ReplayStartupValueLink;
    gRenderEngineLinks.RecordStartupValue = RecordStartupValueLink;
}

void InstallStartupRegistrations()
{
    InstallChunkLoaderTable();
    RegisterShellScreens();
    RegisterGarageScreens();
    RegisterShopScreens();
    RegisterCareerScreens();
    RegisterCareerSponsorAndLotScreens();
    RegisterPostRaceScreens();
    RegisterChyronScreens();
    RegisterInGameWorldMapScreen();
    RegisterInGameCareerScreens();
    RegisterWidgetScreens();
    RegisterOnlineScreens();
    InstallGameFlowLinks();
    // The music plays the jukebox tracks as player 1's profile lists them.
    gJukeboxProfile = &TheFEDatabase.Profiles[0];
}

// What the music and the event streams read of the front end: its screen state is the
// front-end database's game mode (1 career, 2 career menus, 8 online, 512 LAN), the screen's
// own state the mode's race kind (9 free roam), and the location the world shop being visited.
static void InstallAudioFrontEndLinks()
{
    gMusicFrontEndLinks.ScreenState = [] { return (int)TheFEDatabase.GameMode; };
    gMusicFrontEndLinks.ScreenOwnState = [] { return TheFEDatabase.GetRaceType(); };
    InstallShopMusicLocation();
    gAudioStreamLinks.FrontEndScreenState = [] { return (int)TheFEDatabase.GameMode; };
}

void InstallServiceLinks()
{
    InstallStartupRegistrations();
    AV::InstallMovieLibraryLinks();
    InstallCarGameLinks();
    InstallCarRenderCarLinks();
    InstallCarRenderAIMarkerLinks();
    InstallCarTexturePackLinks();
    InstallCarPerformanceLinks();
    InstallCareerPerformanceLinks();
    InstallRacePerformanceLinks();
    InstallCareerGarageLinks();
    InstallCareerRaceOptionRowLinks();
    InstallCareerQRTrackSelectLinks();
    InstallCareerMovieLinks();
    InstallCareerEncounterLinks();
    InstallCareerNotifierLinks();
    InstallMagazineSceneLinks();
    InstallCustomizationCarLinks();
    RegisterCarControllers();
    InstallAITuningLinks();
    InstallAIRaceLinks();
    InstallPhysicsGameLinks();
    InstallShopLinks();
    InstallLobbyLinks();
    InstallTimerGameLinks();
    InstallRenderEngineGameLinks();
    InstallInputGameLinks();
    InstallWorldGameLinks();
    InstallJoylogQueuedFileLinks();
    InstallRaceReplayLinks();
    InstallNetJoylogLinks();
    // A network wait keeps the window served; the master volume hears the peer session's status.
    gPeerConnectionLinks.PumpWindow = PumpMessagesOnce;
    PeerInstallAudioLinks();
    InstallRaceScreenLinks();
    InstallOnlinePeerLinks();
    InstallRenderGameLinks();
    InstallCarRenderPassLinks();
    InstallCarRenderRaceLinks();
    InstallWorldModelRenderLinks();
    InstallAnimPassLinks();
    InstallFEngRenderPassLinks();
    InstallCarRenderSoundLinks();
    InstallCarRenderShowcaseLinks();
    InstallAudioFrontEndLinks();
    InstallFrontEndScreenLinks();
    InstallOnlineScreenLinks();
    gOnlineOpenPatchWebSite = OpenPatchWebSite;
    InstallFEngRaceRuleLinks();
    InstallGarageLinks();
    // The main menu hands its car to the showroom behind it.
    gShellScreenLinks.ShowGarageCar = [](const RideInfo &ride, int mode) { SetGarageCar(&ride, mode, 0); };
}

bool IsLowestPerformanceSwitch(int argc, char **argv)
{
    return argc >= 2 && argv != nullptr && argv[1] != nullptr && std::strcmp(argv[1], "/s") == 0;
}

void InitPlatform(int argc, char **argv)
{
    bInitTicker();
    bInitMainPool();
    SysInitPrint();
    InitGameFlowPrint();
    SysInitMainThread();
    SysInitTicks(100);
    InitInstallSettings();
    if (IsLowestPerformanceSwitch(argc, argv)) ForceLowestPerformanceFlag = 1;
}

void InitGame(int argc, char **argv)
{
    StartRunClock();
    InitPlatform(argc, argv);
    InstallServiceLinks();
    MountPackedDataFile();
    TheIdleTimeoutRecord.Init();
    bInitPNodeSlotPool(5120);
    StartJoylog();
    // After the joylog: a recording played back runs on the clock it noted.
    PrintRunStartLine();
    InitRandomSeed();
    InitQueuedFiles();
    InitWorldEventPools();
    TheOnlineRaceManager.Init(argc, argv);
    InitViewMatrices();
    // The engine starts the animation library and, with the window and the
    // device, the system mouse; without a device the run cannot go on.
    if (eInitEngine(WindowsLayerProc) != 0) ExitOnDisplayFailure();
    InitParticlePools();
    InitResourceFiles();
    InitJoysticks();
    AudioEnabledSetting = TheJoylogConfig.AudioEnabled;
    InitAudioMemory();
    InitFrontEndEngine();
    ReserveLoadingTipsScreenMemory();
    // The global bundles are required: without them the run ends here, cleanly.
    SetExitOnGameDataFailure(true);
    LoadGlobalA();
    if (HasGameDataFailed()) ExitOnGameDataFailure();
    InitLanguageMemory(GetTerritory());
    LoadGlobalB();
    if (HasGameDataFailed()) ExitOnGameDataFailure();
    RegisterAudioModuleCode();
    RegisterCarEffectCode();
    RegisterWorldSounds();
    RegisterEngineModuleCode();
    const char *engineTrace = std::getenv("VX_ENGINE_TRACE");
    gSndEngineTrace = engineTrace != nullptr && engineTrace[0] == '1' ? 1 : 0;
    const char *skidTrace = std::getenv("VX_SKID_TRACE");
    gSndSkidTrace = skidTrace != nullptr && skidTrace[0] == '1' ? 1 : 0;
    // The run's levels lie over the profile's audio options from the first application on.
    const char *levels = std::getenv("VX_AUDIO_LEVELS");
    if (levels != nullptr && !SetAudioOptionOverride(levels))
        SysPrintAlert("vexorun: VX_AUDIO_LEVELS=%s is not a list of up to seven levels 0..1; the profile's levels stay\n", levels);
    // A fresh profile (its names in the language, its jukebox playlist, its audio options),
    // before the music reads it.
    ResetProfileForStartUp();
    InitAudioData();
    InitCarPartModelPool();
    InitDebugLodModels();
    TheFEDatabase.Init();
    TheCarLoader.Init();
    OptionChangeBuffer::Create();
    InitSpaceNodePool();
    CreateAnimCtrlPool();
    CreateAnimBankPool();
    InitAnimPartPool();
    CreateSkeletonPool();
    InitCameras();
    if (!WaitForQueuedFiles(&kAlwaysWait)) ReportStalledGameData();
    ReleaseGlobalMemoryFile();
    if (HasGameDataFailed()) ExitOnGameDataFailure();
}

void ResetProfileForStartUp()
{
    // The install's language was made current with the global data, its resources not loaded.
    // A language the settings name is the player's choice; otherwise the user's locale chooses
    // (its language when the data has it). English stands in for a language that cannot load.
    const int install = GetCurrentLanguage();
    SetCurrentLanguage(-1);
    const LanguageSwitchResult chosen = InstallSettingsNameLanguage() ? SetLanguage(install) : SetLanguageFromSystem();
    if (chosen != LANGUAGE_SWITCH_DONE) SetLanguage(0);
    TheFEDatabase.SetDefaults();
    // The options record is built now that the language, which picks the units, is known.
    for (PlayerProfile &profile : TheFEDatabase.Profiles)
        profile.Game.SetDefaults(GetCurrentLanguage());
    ApplyUnitsOption();
    ApplyAudioOptionsRecord();
}

void ExitOnDisplayFailure()
{
    const char *why = eGetDisplayFailure();
    SysPrintAlert("vexorun: stopping: %s\n", why != nullptr ? why : "the render device failed");
    ShutdownPlatform();
    PlatformExitProcess(2);
}

void ChooseFirstGameFlowStep()
{
    if (LoadJoylogRaceSnapshot())
        StartRaceFromReplaySnapshot();
    else if (TheJoylogConfig.BootToRace != 0)
    {
        SkipFESettings settings = ReadSkipFESettings(TheJoylogConfig);
        if (ApplyBootOnline()) settings.Online = 1;
        SkipFE(settings);
    }
    else
        TheGameFlowManager.SetCallback(LoadingFrontEnd, "LoadingFrontEnd");
}

static bool IsQueueIdle(void *) { return IsQueuedFileIdle(); }

bool WaitForQueuedFiles(const void *buffer)
{
    if (buffer == nullptr) return true;
    return bWaitForReads(IsQueueIdle, nullptr, READ_WAIT_QUEUED_READS, "WaitForQueuedFiles");
}

void ShutdownPlatform()
{
    eDestroyGameFrameWindow();
    if (TheAudioManager != nullptr)
    {
        TheAudioManager->PrepareShutdown();
        SysPollAlarms();
        SysSleep(0);
        TheAudioManager->Shutdown();
        SysPollAlarms();
        SysSleep(0);
    }
    TheMouseState.Close();
    StopInputDevices();
    InputScriptReportPendingWait();
    DestroyAllScenes();
    ReleaseAllSkeletons();
    CareerSaveData::DestroyGlobal();
    eShutdownEngine();
    // What the run took from the network: a played-back recording takes nothing.
    SysTracePrint(SYS_TRACE_NET, "NET: socket uses %d\n", PlatformSocketUses());
    EndJoylog();
    bShutdownFiles();
}
