/*
 * Sets up the online memory pool once and keeps the session offline: the per-frame hooks are empty
 * and the time step passes through unchanged.
 */
#include "race/OnlineRaceManager.h"

#include "base/MemoryPool.h"
#include "shell/services/JoylogConfig.h"

OnlineRaceManager TheOnlineRaceManager;

static const int kOnlineMemoryPool = 3;
static const int kOnlinePoolSize = 215040;

void OnlineRaceManager::Init(int, char **)
{
    Online = false;
    // A repeated Init keeps the block it already has; after a failed allocation it tries again.
    if (PoolMemory == nullptr)
    {
        PoolMemory = bMalloc(kOnlinePoolSize, 0);
        if (PoolMemory != nullptr) bInitMemoryPool(kOnlineMemoryPool, PoolMemory, kOnlinePoolSize, "Online");
    }
    if (TheJoylogConfig.BootToRace == 0) OfflineBoot = true;
}

float OnlineRaceManager::AdjustTimeStep(float seconds) { return seconds; }
void OnlineRaceManager::BeforeWorldUpdate() {}
void OnlineRaceManager::AfterWorldUpdate() {}
void OnlineRaceManager::Update(bool) {}
void OnlineRaceManager::Stop() { Online = false; }
