// Fuzz target: an effect preset applied to the effect bus while a voice
// sends to it, mixed, then removed. A preset whose counts, kinds or
// connections leave its block builds no chain; any other is run.
#include "FuzzSound.h"

#include "tools/SoundBankWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = StartFuzzSound();
    static int bank = -1;
    static std::vector<uint8_t> bankBytes;
    if (bank < 0)
    {
        SoundBankWriter w;
        std::vector<uint8_t> samples(4000);
        for (size_t i = 0; i < samples.size(); i += 2)
            samples[i + 1] = (uint8_t)(i * 7);
        const int block = w.AddData(samples);
        TagStreamWriter t = SimpleRegion(block, 8, 44100, 2000, 0);
        t.EndPatch();
        w.AddPatch(t);
        bankBytes = w.Build();
        SndRegisterBank(&bank, bankBytes.data(), (uint32_t)bankBytes.size());
    }
    (void)ready;
    if (size > 65536) return 0;
    std::vector<uint8_t> preset(data, data + size);
    SndEffect *effect = nullptr;
    if (SndCreateEffect(0, 0, &effect) != SND_OK) std::abort();
    const int result = SndApplyEffectPreset(effect, preset.data(), (int32_t)preset.size());
    if ((result == SND_OK) != (effect->NoChain == 0)) std::abort();
    SndNoteParams note;
    SndInitNoteParams(&note);
    note.SendLevel = 127;
    SndLock();
    const int handle = SndPlayPatch(bank, 0, &note);
    SndUnlock();
    RenderFuzzFrames(1024);
    if (handle >= 0) SndStopVoice(handle);
    SndDestroyEffect(effect);
    return 0;
}
