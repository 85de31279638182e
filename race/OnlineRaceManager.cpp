#include "race/OnlineRaceManager.h"

OnlineRaceManager TheOnlineRaceManager;

void OnlineRaceManager::Init(int, char **)
{
    // pending: the 215040-byte "Online" pool (memory pool 3) once the race state is in
    Online = false;
}

float OnlineRaceManager::AdjustTimeStep(float seconds) { return seconds; }
void OnlineRaceManager::BeforeWorldUpdate() {}
void OnlineRaceManager::AfterWorldUpdate() {}
void OnlineRaceManager::Update(bool) {}
void OnlineRaceManager::Stop() { Online = false; }
