#include "audio/world/WorldModuleCode.h"

#include "audio/modules/AudioModuleCode.h"
#include "medialib/sound/modules/AudioModules.h"

const char kAudioCodeWorld[] = "world";

namespace
{

int32_t PitchOf(int32_t word)
{
    return word <= 0 ? 4096 : word;
}

// A loop that plays while held and stops when released (or, with a stop
// word, when that word is set): patch choice, pitch, volume and pan from
// words. The release is read only once: a loop stopped after playing stays
// stopped.
void Loop(SndModuleInstance *i, int32_t choice, int32_t pitch, int32_t volume, int32_t pan, bool stop)
{
    if (AudioModuleReleased(i) || stop || AudioModuleEnded(i))
    {
        AudioModuleRunNode(i, choice, 0, 4096, 0);
        AudioModuleFinish(i);
        return;
    }
    AudioModulePanNode(i, pan);
    AudioModuleRunNode(i, choice, 1, PitchOf(pitch), volume);
}

// Words: volume, pitch, pan, -, strength (0..127, scaling the volume).
void ScrapeTick(SndModuleInstance *i)
{
    const uint8_t *d = SndInstanceData(i);
    const int32_t volume = (int32_t)((int64_t)AudioModulePosted(d, 0) * AudioModulePosted(d, 4) / 127);
    Loop(i, 0, AudioModulePosted(d, 1), volume, AudioModulePosted(d, 2), false);
}

// Words: sample, volume, pitch, pan.
void StaticTick(SndModuleInstance *i)
{
    const uint8_t *d = SndInstanceData(i);
    Loop(i, AudioModulePosted(d, 0), AudioModulePosted(d, 2), AudioModulePosted(d, 1), AudioModulePosted(d, 3), false);
}

// Words: -, volume, pitch, pan, signed distance.
void MainMemoryTick(SndModuleInstance *i)
{
    const uint8_t *d = SndInstanceData(i);
    Loop(i, 0, AudioModulePosted(d, 2), AudioModulePosted(d, 1), AudioModulePosted(d, 3), false);
}

// Words: inside (the patch: 0 outside, 1 inside), -, volume, pitch, -,
// release. The rain falls all about: it plays centred.
void WeatherTick(SndModuleInstance *i)
{
    const uint8_t *d = SndInstanceData(i);
    Loop(i, AudioModulePosted(d, 0) != 0 ? 1 : 0, AudioModulePosted(d, 3), AudioModulePosted(d, 2), 0,
         AudioModulePosted(d, 5) != 0);
}

// Words: volume, -, pitch. The weather's wind is all about: centred.
void WindTick(SndModuleInstance *i)
{
    const uint8_t *d = SndInstanceData(i);
    Loop(i, 0, AudioModulePosted(d, 2), AudioModulePosted(d, 0), 0, false);
}

const SndClassTick kTicks[5] = {ScrapeTick, StaticTick, MainMemoryTick, WeatherTick, WindTick};
const SndModuleCode kCode = {kAudioCodeWorld, 5, kTicks};

} // namespace

void RegisterWorldModuleCode()
{
    SndRegisterModuleCode(&kCode);
}
