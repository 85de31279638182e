#include "audio/AudioMemory.h"

#include <new>

#include "audio/AudioManager.h"
#include "base/MemoryPool.h"

int32_t AudioEnabledSetting = 1;

static void *sAudioRegion;

void InitAudioMemory()
{
    if (sAudioRegion == nullptr)
    {
        const int size = AudioEnabledSetting != 0 ? AUDIO_MEMORY_SIZE : AUDIO_MEMORY_SIZE_DISABLED;
        sAudioRegion = bMalloc(size, ALLOC_ALIGN(128));
        if (sAudioRegion == nullptr) return;
        bInitMemoryPool(AUDIO_MEMORY_POOL, sAudioRegion, size, "Audio Memory Pool");
    }
    if (TheAudioManager == nullptr && bLargestMalloc(AUDIO_MEMORY_POOL) >= AUDIO_MANAGER_MIN_MEMORY)
    {
        void *memory = bMalloc((int)sizeof(AudioManager), AUDIO_MEMORY_POOL);
        if (memory != nullptr) TheAudioManager = new (memory) AudioManager();
    }
}
