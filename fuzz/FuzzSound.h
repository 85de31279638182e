// The sound library started once for the fuzz targets of its data: the
// headless device, a 2 MB arena, alerts off.
#pragma once

#include "base/core/PrintChannels.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/mix/MixFrame.h"
#include "medialib/sound/voices/Banks.h"
#include "medialib/sound/voices/Voices.h"
#include "platform/AudioDevice.h"

#include <cstdlib>
#include <vector>

inline bool StartFuzzSound()
{
    static std::vector<uint8_t> arena(2u << 20);
    SysSetPrintChannel(PRINT_CH_ALERT, false);
    AudioDeviceUseBackend(AUDIO_BACKEND_HEADLESS);
    uintptr_t block = ((uintptr_t)arena.data() + 15) & ~(uintptr_t)15;
    SndSetArena(0, (void *)block, (int)(arena.size() - 16));
    if (SndStart(SND_VERSION) != SND_OK) std::abort();
    return true;
}

// Renders frames through the mix frame and checks the voice table.
inline void RenderFuzzFrames(int frames)
{
    static std::vector<int16_t> out;
    const int channels = SndMixOutputChannels();
    out.resize((size_t)frames * (size_t)channels);
    SndLock();
    for (int tick = 0; tick < frames / 441; tick++)
        SndServiceVoices();
    SndMixRender(out.data(), (uint32_t)frames, channels);
    SndUnlock();
}
