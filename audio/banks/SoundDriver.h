#pragma once
// The sound driver: starts the sound library for the game (its settings, the
// mix arena in the audio pool, the lock and service task) and hands the
// registry of named audio interfaces its allocator, whose objects live in the
// "AUD:Csis SlotPools" slot pool.

#include "base/core/Allocator.h"

#include <cstdint>

struct SlotPool;

enum
{
    SOUND_DRIVER_MIX_BYTES = 409600,
    CSIS_SLOT_BYTES = 128,
    CSIS_SLOT_COUNT = 256,
};

// The registry's allocator: every request takes one 128-byte slot of the
// "AUD:Csis SlotPools" pool (a larger request is refused), counting live slots.
class AudioAllocator : public Allocator
{
  public:
    void *Alloc(int size, const AllocatorParam *params) override;
    void Free(void *memory, int size) override;
    int Release() override;  // the static instance is never deleted

    SlotPool *Pool = nullptr;
    int32_t LiveSlots = 0;
};

extern AudioAllocator TheAudioAllocator;

struct SoundDriver
{
    virtual ~SoundDriver();

    void *MixArena = nullptr;
    void *SecondBuffer = nullptr;
    int32_t MixBufferSize = SOUND_DRIVER_MIX_BYTES;
    int32_t Spare = 0;
    int32_t SpeakerMode = 0;
    int32_t Started = 0;

    // Starts the sound library; false when audio is off, stereo is not
    // available or the library does not start.
    bool Start();
    // Stores the speaker mode (0 mono, 1 stereo) and tells the library.
    void SetOutputMode(int mode);
};

// The output rate for a performance level: 22050 for levels 0 and 1, else 44100.
int SoundDriverOutputRate(int performanceLevel);
// The performance level the driver reads at start (the render options' level).
extern int32_t gAudioPerformanceLevel;
