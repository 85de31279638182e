/*
 * Brings the sound library up for the game and supplies the memory from which the registry of
 * named interfaces allocates. Start opens the slot pool, installs TheAudioAllocator over it,
 * applies the library settings and hands over the mix arena before the final SndStart. The
 * destructor gives the memory back; the pool and its live slot count are shared through the one
 * static allocator.
 */
#include "audio/banks/SoundDriver.h"

#include "audio/AudioMemory.h"
#include "base/SlotPool.h"
#include "medialib/sound/Csis.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/sources/SampleSource.h"

AudioAllocator TheAudioAllocator;
int32_t gAudioPerformanceLevel = 2;

void *AudioAllocator::Alloc(int size, const AllocatorParam *)
{
    // Every slot has the same size, so a request for 129 bytes gets null rather than a slot it
    // would overrun.
    if (Pool == nullptr || size > CSIS_SLOT_BYTES) return nullptr;
    void *slot = Pool->MallocSlot();
    if (slot != nullptr) LiveSlots++;
    return slot;
}

void AudioAllocator::Free(void *memory, int)
{
    if (Pool == nullptr || memory == nullptr) return;
    Pool->FreeSlot(memory);
    LiveSlots--;
}

int AudioAllocator::Release()
{
    // The count is not lowered below 1 here, however often the static instance is released.
    if (RefCount > 1) RefCount--;
    return RefCount;
}

SoundDriver::~SoundDriver()
{
    if (TheAudioAllocator.Pool != nullptr)
    {
        // The registry loses its allocator first, so it cannot turn to a pool that is already
        // deleted.
        CsisSetAllocator(nullptr);
        bDeleteSlotPool(TheAudioAllocator.Pool);
        TheAudioAllocator.Pool = nullptr;
        TheAudioAllocator.LiveSlots = 0;
    }
    AudioPoolFree(MixArena);
    AudioPoolFree(SecondBuffer);
}

int SoundDriverOutputRate(int performanceLevel)
{
    return performanceLevel == 0 || performanceLevel == 1 ? 22050 : 44100;
}

bool SoundDriver::Start()
{
    int available = 0;
    if (AudioEnabledSetting == 0) return false;
    if (SndIsSpeakerModeAvailable(SND_SPEAKERS_STEREO, &available) < 0) return false;
    // A pool left by an earlier Start is reused, so slots already handed out stay valid.
    if (TheAudioAllocator.Pool == nullptr)
        TheAudioAllocator.Pool = bNewSlotPool(CSIS_SLOT_BYTES, CSIS_SLOT_COUNT, "AUD:Csis SlotPools", AUDIO_MEMORY_POOL);
    CsisSetAllocator(&TheAudioAllocator);
    CsisInitLock();
    SndSetLockFunctions();
    SndRegisterServiceTask();
    SndSetBankSlots(32);
    MixArena = AudioPoolAlloc(SOUND_DRIVER_MIX_BYTES);
    SndSetOutputRate(0, 32000);
    Started = 1;
    SetOutputMode(1);
    int voices = 0;
    SndGetVoiceCount(0, &voices);
    SndSetVoiceCount(0, 64);
    SndGetVoiceCount(0, &voices);
    SndSetControlRate(50.0f);
    SndSetOutputRate(0, SoundDriverOutputRate(gAudioPerformanceLevel));
    if (MixArena == nullptr) return false;
    SndSetArena(0, MixArena, SOUND_DRIVER_MIX_BYTES);
    SndSetLevel(0, 1.0f);
    // The Layer III family is the game's: the library starts with the others only.
    RegisterLayer3Sources();
    return SndStart(SND_VERSION) >= 0;
}

void SoundDriver::SetOutputMode(int mode)
{
    SpeakerMode = mode != 0 ? 1 : 0;
    SndSetSpeakerMode(SpeakerMode != 0 ? SND_SPEAKERS_STEREO : SND_SPEAKERS_MONO);
}
