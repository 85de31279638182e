// Test helper: releases what the global and front-end loads left behind, so
// that tests sharing a process start clean.
#pragma once

#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "cars/CarLoader.h"
#include "cars/CarPartDatabase.h"
#include "render/StreamingPack.h"
#include "shell/FrontEndLoading.h"
#include "shell/GameFlowManager.h"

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
