#include "shell/FrontEndLoading.h"

#include "audio/AudioManager.h"
#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/core/SysTicks.h"
#include "base/files/QueuedFile.h"
#include "base/files/bFile.h"
#include "carrender/CarEmitterPositions.h"
#include "cars/CarLoader.h"
#include "fe/engine/FEngine.h"
#include "fe/engine/FrontEndState.h"
#include "fe/engine/Language.h"
#include "fe/shell/LoadingScreen.h"
#include "fe/shops/FrontEndUnloadNotify.h"
#include "render/Particles.h"
#include "render/RenderFrame.h"
#include "render/Textures.h"
#include "shell/GameFlowManager.h"
#include "shell/InstallSettings.h"
#include "shell/MainLoop.h"
#include "shell/TrackLoading.h"
#include "shell/input/JoystickEvent.h"
#include "shell/input/JoystickPort.h"

// The least form of the global and front-end loading: each load completes at
// once and loads nothing, so the steps walk the same states in the same order.
// The bundles, memory files and geometry packs come with the full loading code
// (the lines marked "pending").

static const char kLoadingPackage[] = "PC_Loading.fng";
static const char kWaitName[] = "Delay wait for Frontennd\n";

// The memory files held between their load and their release (null when none).
static void *sGlobalMemoryFile;
static void *sFrontEndMemoryFile;

// Unlinks a held memory file from the memory-file list, frees it and clears the pointer.
static void ReleaseMemoryFile(void **file)
{
    if (*file == nullptr) return;
    UnregisterMemoryFile(*file);
    bFree(*file);
    *file = nullptr;
}

void ReleaseGlobalMemoryFile() { ReleaseMemoryFile(&sGlobalMemoryFile); }

void LoadGlobalA()
{
    // pending: "GLOBAL\GLOBALA.BUN", waited for, with the full loading code
}

// The exit-demo-disc event has a handler on port 0 for the whole run; it does nothing.
static void IgnoreJoystickEvent(int, int, int, void *) {}

void LoadGlobalB()
{
    // pending: "GLOBAL\GLOBALB.LZC", the global memory file and the texture packs with the full loading code
    SetFrontEndLanguage(GetInstallLanguage());
    FEngSetPackagePersistent(kLoadingPackage, true);
    AddJoystickEventHandler(0, JOY_EVENT_EXIT_DEMO_DISC, IgnoreJoystickEvent, nullptr);
    RenderFrame();
}

void LoadingFrontEnd(int32_t)
{
    GameFlowManager &flow = TheGameFlowManager;
    FEngPopPackage("loading_boot.fng");
    flow.SetState(GAMEFLOW_STATE_LOADING_FRONTEND);
    // pending: RaceParameters::SetDefaults() once the race parameters are in
    InitAcidParticlePool();
    if (!FEngIsPackageActive(kLoadingPackage)) FEngPushPackageWithJoy(kLoadingPackage, nullptr);
    // pending: "Global\FrontEndMemoryFile.bin" and CarGeometryPacks(0) with the full loading code
    LoadLanguageResources(1, 1, 0, 0);
    flow.MarkBusy("GameFlowLoadingFrontEndPart1", 0);
    // pending: "FRONTEND\FRONTB.LZC" with its completion with the full loading code
    const char *helpBar = GetHelpBarPackageName();
    if (!FEngIsPackageActive(helpBar)) FEngPushPackage(helpBar, nullptr, 255, nullptr);
    // pending: BuildTrafficRideList() once the traffic lists are in
    GameFlowLoadingFrontEndPart2(0);  // the front-end bundle's completion
}

void GameFlowLoadingFrontEndPart2(int32_t)
{
    TheGameFlowManager.MarkBusy("GameFlowLoadingFrontEndPart2", 0);
    // pending: CarGeometryPacks(1) and the showroom platform bundle with the full loading code
    GameFlowLoadFrontEndAudio(0);  // the platform bundle's completion
}

void GameFlowLoadFrontEndAudio(int32_t)
{
    TheGameFlowManager.MarkBusy("GameFlowLoadingFrontEndPart2", 0);
    if (TheAudioManager != nullptr)
        TheAudioManager->LoadFrontEndBanks(BeginWaitForFrontEnd, 0);
    else
        BeginWaitForFrontEnd(0);
}

void BeginWaitForFrontEnd(int32_t) { TheGameFlowManager.SetCallback(WaitForFrontEnd, kWaitName); }

void WaitForFrontEnd(int32_t)
{
    if (IsFrontEndReady())
        TheGameFlowManager.SetCallback(EndGameFlowLoadingFrontEnd, "EndGameFlowLoadingFrontEnd");
    else
        TheGameFlowManager.SetCallback(WaitForFrontEnd, kWaitName);
}

void EndGameFlowLoadingFrontEnd(int32_t)
{
    eRefreshCachedTextures();
    eFillEnvironmentCubeMap();
    InitCarEmitterPositions();
    PopLoadingScreen();
    FrontEndLoadedNotify();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    while (!IsQueuedFileIdle())
    {
        ServiceQueuedFiles();
        SysPollAlarms();
    }
    ReleaseMemoryFile(&sFrontEndMemoryFile);
}

void UnloadingFrontEnd(int32_t)
{
    GameFlowManager &flow = TheGameFlowManager;
    flow.SetState(GAMEFLOW_STATE_UNLOADING_FRONTEND);
    FrontEndUnloadNotify();
    TheCarLoader.UnloadCars();
    // pending: the geometry pack walks (modes 3 and 2) with the full loading code
    ReleaseCarEmitterPositions();
    if (TheAudioManager != nullptr) TheAudioManager->UnloadFrontEndBanks();
    // pending: unload the front-end resource files with the full loading code
    LoadLanguageResources(1, 0, 0, 0);
    // pending: InstantReplay::UnloadBundles() once the instant replay is in
    bTrimSlotPools();
    ReleaseAcidParticlePool();
    while (bGetReadsInFlight() > 0)
    {
        SysPollAlarms();
        bServiceReads();
    }
    if (ExitState != EXIT_STATE_RUNNING)
        flow.SetCallback(BeginGameFlowExitDemoDisc, "BeginGameFlowExitDemoDisc");
    else
        flow.SetCallback(LoadingRegion, "LoadingRegion");
}
