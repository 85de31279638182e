#include "audio/AudioManager.h"

AudioManager *TheAudioManager = nullptr;

void AudioManager::LoadGlobalBanks()
{
    GlobalBanksLoaded = true;
    Playing = true;
}

// No banks exist yet, so the load completes at once.
void AudioManager::LoadFrontEndBanks(AudioLoadCallback completion, int32_t argument)
{
    FrontEndBanksLoaded = true;
    if (completion != nullptr) completion(argument);
}

void AudioManager::UnloadFrontEndBanks() { FrontEndBanksLoaded = false; }
void AudioManager::Update(float) {}
void AudioManager::Pause(int) { PauseCount++; }
void AudioManager::Resume(int)
{
    if (PauseCount > 0) PauseCount--;
}
void AudioManager::Stop() { Playing = false; }
void AudioManager::Shutdown(int)
{
    Playing = false;
    GlobalBanksLoaded = false;
    FrontEndBanksLoaded = false;
}
