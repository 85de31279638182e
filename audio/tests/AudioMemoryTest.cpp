// The audio pool: 16 KB with audio off, where the manager is made but starts
// nothing, and every allocation leaves 1024 bytes of the largest block free.
#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "base/MemoryPool.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// Runs in a fresh process: the pool is made once per run.
void CheckPoolWithAudioOff()
{
    AudioEnabledSetting = 0;
    InitAudioMemory();
    bool ok = TheAudioManager != nullptr && TheAudioManager->Driver == nullptr;
    const int free = bCountFreeMemory(AUDIO_MEMORY_POOL);
    ok = ok && free < AUDIO_MEMORY_SIZE_DISABLED && free + (int)sizeof(AudioManager) + 1024 >= AUDIO_MEMORY_SIZE_DISABLED;
    const int largest = bLargestMalloc(AUDIO_MEMORY_POOL);
    ok = ok && AudioPoolAlloc(largest - AUDIO_MEMORY_SLACK + 1) == nullptr;
    void *fits = AudioPoolAlloc(largest - AUDIO_MEMORY_SLACK);
    ok = ok && fits != nullptr && bLargestMalloc(AUDIO_MEMORY_POOL) < AUDIO_MEMORY_SLACK + 64;
    std::exit(ok ? 0 : 1);
}

TEST(AudioMemoryTest, WithAudioOffThePoolHolds16KBAndTheManagerStartsNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckPoolWithAudioOff(), testing::ExitedWithCode(0), "");
}

} // namespace
