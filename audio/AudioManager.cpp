#include "audio/AudioManager.h"

AudioManager *TheAudioManager = nullptr;

// No banks, sounds or music exist until game audio is in: loads complete at
// once and the rest has nothing to act on.
void AudioManager::LoadGlobalBanks() {}

void AudioManager::LoadFrontEndBanks(AudioLoadCallback completion, int32_t argument)
{
    FrontEndBanksLoaded = true;
    if (completion != nullptr) completion(argument);
}

void AudioManager::UnloadFrontEndBanks() { FrontEndBanksLoaded = false; }

void AudioManager::LoadInGameBanks(AudioLoadCallback completion, int32_t argument)
{
    InGameBanksLoaded = true;
    if (completion != nullptr) completion(argument);
}

void AudioManager::UnloadInGameBanks() { InGameBanksLoaded = false; }
void AudioManager::Update(float) {}
void AudioManager::Pause(int) {}
void AudioManager::Resume(int) {}
void AudioManager::Stop() {}
void AudioManager::Shutdown(int) { FrontEndBanksLoaded = false; }
