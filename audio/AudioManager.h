#pragma once
// The audio manager: the game's one owner of sound banks, sound objects and
// music. It exists from InitAudioMemory on; a global pointer names it.

#include <cstdint>

typedef void (*AudioLoadCallback)(int32_t argument);

struct AudioManager
{
    bool FrontEndBanksLoaded;
    bool InGameBanksLoaded;

    // Audio start-up after the global bundles.
    void LoadGlobalBanks();
    // Loads the front-end banks, then calls the completion with the argument.
    void LoadFrontEndBanks(AudioLoadCallback completion, int32_t argument);
    void UnloadFrontEndBanks();
    // The in-game banks of a race: loads them, then calls the completion.
    void LoadInGameBanks(AudioLoadCallback completion, int32_t argument);
    void UnloadInGameBanks();
    // Per-frame update with the frame's time step.
    void Update(float dt);
    // Pause and resume (-1 = everything) on window deactivation and activation.
    void Pause(int which);
    void Resume(int which);
    // The audio steps of the shut-down.
    void Stop();
    void Shutdown(int flags);
};

// Null until InitAudioMemory has made it.
extern AudioManager *TheAudioManager;
