// The native code module of the car effect classes. Each class plays one
// voice of its bank's patches, chosen, scaled and pitched from the words the
// game posts; loops play while the game holds them, one-shots to their end.
#include "audio/carfx/CarFx.h"
#include "audio/modules/AudioModuleCode.h"
#include "medialib/sound/modules/AudioModules.h"

const char kAudioCodeCarFx[] = "carfx";

namespace
{

int32_t Word(SndModuleInstance *i, int k)
{
    return AudioModulePosted(i, k);
}

int32_t PitchOf(int32_t pitch)
{
    return pitch <= 0 ? 4096 : pitch;
}

// A loop of a sample at a pan: plays while held, a release or a stop ends it.
void Loop(SndModuleInstance *i, int32_t sample, int32_t volume, int32_t pitch, int32_t pan, bool stop)
{
    if (AudioModuleReleased(i) || stop || AudioModuleEnded(i))
    {
        AudioModuleRunNode(i, sample, 0, 4096, 0);
        AudioModuleFinish(i);
        return;
    }
    AudioModulePanNode(i, pan);
    AudioModuleRunNode(i, sample, 1, PitchOf(pitch), volume);
}

// A one-shot at a pan: starts with the first tick and plays to its end.
void Shot(SndModuleInstance *i, int32_t sample, int32_t volume, int32_t pitch, int32_t pan)
{
    AudioModulePanNode(i, pan);
    const int32_t playing = AudioModuleRunNode(i, sample, 1, PitchOf(pitch), volume);
    if (AudioModuleReleased(i) && playing == 0) AudioModuleFinish(i);
}

// Volumes 0..2 scaled by levels 3..5 (0..1024): the loudest; pan 6.
void SkidTick(SndModuleInstance *i)
{
    int32_t loudest = 0;
    for (int k = 0; k < 3; k++)
    {
        const int32_t v = (int32_t)((int64_t)Word(i, k) * CarFxClamp(Word(i, 3 + k), 0, 1024) >> 10);
        if (v > loudest) loudest = v;
    }
    Loop(i, 0, loudest, 4096, Word(i, 6), false);
}

// Kind, volume, pitch, pan.
void LoopTick(SndModuleInstance *i) { Loop(i, Word(i, 0), Word(i, 1), Word(i, 2), Word(i, 3), false); }
// The road's transitions follow its eight loops in the bank.
void ShotTick(SndModuleInstance *i) { Shot(i, 8 + Word(i, 0), Word(i, 1), Word(i, 2), Word(i, 3)); }

// Two sides' volumes (1 and 4) and pans (3 and 5): the louder side.
void WindTick(SndModuleInstance *i)
{
    const int32_t a = Word(i, 1), b = Word(i, 4);
    Loop(i, 0, a > b ? a : b, Word(i, 2), a > b ? Word(i, 3) : Word(i, 5), false);
}

// The weather's wind, which shares the wind bank and is all about: volume, -, pitch.
void WeatherWindTick(SndModuleInstance *i) { Loop(i, 0, Word(i, 0), Word(i, 2), 0, false); }

// Kind 0 the spool (a loop pitched by the boost), 1..3 a blow-off variant; pan 3.
void TurboTick(SndModuleInstance *i)
{
    const int32_t kind = Word(i, 0);
    if (kind == 0) Loop(i, 0, Word(i, 1), 3072 + Word(i, 2), Word(i, 3), false);
    else Shot(i, kind, Word(i, 1), 4096, Word(i, 3));
}

// Kind, volume, pan, stop.
void NitrousTick(SndModuleInstance *i) { Loop(i, Word(i, 0), Word(i, 1), 4096, Word(i, 2), Word(i, 3) != 0); }
// The purge follows the three injection loops in the bank: volume, pan, stop, pitch.
void PurgeTick(SndModuleInstance *i) { Loop(i, 3, Word(i, 0), Word(i, 3), Word(i, 1), Word(i, 2) != 0); }
// Words 3 (the action, the patch), 4 (its volume) and 5 (pan).
void HydraulicTick(SndModuleInstance *i) { Shot(i, Word(i, 3), Word(i, 4), 4096, Word(i, 5)); }
// The bounce has no pan of its own: it plays centred.
void BounceTick(SndModuleInstance *i) { Shot(i, 0, Word(i, 2), 4096, 0); }

// Variant, volume, a signed pitch offset (16383 an octave up at most), pan.
void TrafficTick(SndModuleInstance *i)
{
    Loop(i, Word(i, 0), Word(i, 1), 4096 + Word(i, 2) / 4, Word(i, 3), false);
}

const SndClassTick kTicks[CARFX_CLASSES] = {SkidTick, LoopTick, ShotTick, WindTick, TurboTick,
                                            NitrousTick, PurgeTick, HydraulicTick, BounceTick, TrafficTick,
                                            WeatherWindTick};
const SndModuleCode kCode = {kAudioCodeCarFx, CARFX_CLASSES, kTicks};

} // namespace

void RegisterCarEffectCode()
{
    SndRegisterModuleCode(&kCode);
}
