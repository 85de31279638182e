/*
 * Holds the audio and music switches and guards the pool's free space; allocations need the pool
 * that InitAudioMemory sets up.
 */
#include "audio/AudioMemory.h"

#include "audio/AudioManager.h"
#include "base/MemoryPool.h"

#include <new>

int32_t AudioEnabledSetting = 1;
int32_t MusicEnabledSetting = 1;

void InitAudioMemory()
{
    AudioManager::Create();
}

void *AudioPoolAlloc(int size)
{
    // A 100-byte request needs a free block of 1124 bytes.
    if (size < 0 || bLargestMalloc(AUDIO_MEMORY_POOL) < size + AUDIO_MEMORY_SLACK) return nullptr;
    return bMalloc(size, AUDIO_MEMORY_POOL);
}

void *AudioPoolAllocNamed(int size, const char *)
{
    return AudioPoolAlloc(size);
}

void AudioPoolFree(void *memory)
{
    if (memory != nullptr) bFree(memory);
}
