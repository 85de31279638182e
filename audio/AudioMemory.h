#pragma once
// The audio memory pool: every object of the game audio lives in memory pool
// 6, and an allocation is served only while the pool's largest free block
// holds the request plus 1024 bytes, so the pool never runs completely dry.

#include <cstdint>

enum
{
    AUDIO_MEMORY_POOL = 6,
    AUDIO_MEMORY_SIZE = 0x400000,          // with audio enabled
    AUDIO_MEMORY_SIZE_DISABLED = 0x4000,   // with audio off
    AUDIO_MEMORY_SLACK = 1024,             // left free in the largest block by every allocation
};

// The audio-enabled flag (1 at start); start-up copies the joylog
// configuration's setting into it, and a sound driver that does not start
// clears it.
extern int32_t AudioEnabledSetting;
// The music-enabled flag (1 at start; read at data initialisation).
extern int32_t MusicEnabledSetting;

// Creates the "Audio Memory Pool" over a block of the main pool (4 MB with
// audio on, 16 KB off) and the audio manager in it (AudioManager::Create).
// Later calls keep both.
void InitAudioMemory();

// An allocation of the audio pool under the size + 1024 rule; null when the
// pool's largest block is too small. The name is only a diagnostic label.
void *AudioPoolAlloc(int size);
void *AudioPoolAllocNamed(int size, const char *name);
// Frees an allocation of the audio pool (or of any pool); null is ignored.
void AudioPoolFree(void *memory);
// Constructs a T in the audio pool; null when the pool refuses it.
template <class T> T *AudioNew()
{
    void *memory = AudioPoolAlloc((int)sizeof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}
// Destroys and frees an object made by AudioNew.
template <class T> void AudioDelete(T *object)
{
    if (object == nullptr) return;
    object->~T();
    AudioPoolFree(object);
}
