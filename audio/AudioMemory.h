#pragma once
// The audio memory pool and the audio manager object.

#include <cstdint>

enum
{
    AUDIO_MEMORY_POOL = 6,
    AUDIO_MEMORY_SIZE = 4194304,         // with audio enabled
    AUDIO_MEMORY_SIZE_DISABLED = 16384,  // with audio off
    AUDIO_MANAGER_MIN_MEMORY = 1260,     // the manager is made only when this much is free in one block
};

// The audio-enabled setting (1 at start); start-up copies it from the joylog
// configuration record before InitAudioMemory.
extern int32_t AudioEnabledSetting;

// Creates the "Audio Memory Pool" (memory pool 6, 128-byte aligned from the
// main pool) and the audio manager in it. Later calls keep both.
void InitAudioMemory();
