// Test helper: releases what the global and front-end loads left behind, so
// that tests sharing a process start clean.
#pragma once

#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "cars/loader/CarLoader.h"
#include "cars/parts/CarPartDatabase.h"
#include "render/packs/StreamingPack.h"
#include "shell/FrontEndLoading.h"
#include "shell/GameFlowManager.h"
#include "audio/AudioMemory.h"
#include "base/files/tests/TestDataFolder.h"
#include "feng/FEngine.h"
#include "platform/Clock.h"
#include "race/coordinator/RaceCoordinator.h"
#include "runstate/FrameClock.h"
#include "runstate/IdleTimeoutRecord.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "tools/DemoData.h"

inline void ReleaseLoadedGameData()
{
    TheGameFlowManager = GameFlowManager();
    ReleaseGlobalMemoryFile();
    for (const char *pack : {"GLOBAL\\DYNTEX.BIN", "CARS\\TEXTURES.BIN", "CARS\\WHEELS\\TEXTURES.BIN"})
        eUnloadStreamingTexturePack(pack);
    TheCarLoader.Shutdown();
    ClearResourceFiles();
    ClearQueuedFiles();
    ResetCarPartDatabase();
    ClearGameDataFailure();
    SetExitOnGameDataFailure(false);
}

// A program that has just finished start-up on the virtual clock: its start-up
// registrations, a clean game flow, the front-end engine and audio memory.
inline void ResetProgramForTest()
{
    PlatformUseVirtualClock(10000);
    InstallStartupRegistrations();
    TheGameFlowManager = GameFlowManager();
    ExitState = EXIT_STATE_RUNNING;
    TheRaceCoordinator = nullptr;
    TheIdleTimeoutRecord.Init(0);
    TheFrameClock = FrameClock();
    InitFrontEndEngine();
    InitAudioMemory();
}

// The demo data written to a fresh folder (the search path) and its global
// bundles loaded as start-up does; false when any of it failed.
inline bool LoadDemoGameData(TestDataFolder &folder, const char *tag)
{
    if (!folder.Create(tag) || WriteDemoData(folder.Root.c_str()) <= 0) return false;
    InitQueuedFiles();
    InitResourceFiles();
    TheCarLoader.Init();
    ClearGameDataFailure();
    SetExitOnGameDataFailure(false);
    LoadGlobalA();
    LoadGlobalB();
    ReleaseGlobalMemoryFile();
    return !HasGameDataFailed();
}
