// Banks for the voice, bank and mix tests, written with the bank writer.
#pragma once

#include "medialib/sound/tests/SoundTestSetup.h"
#include "medialib/sound/voices/Banks.h"
#include "medialib/sound/voices/Voices.h"
#include "tools/AdpcmEncoder.h"
#include "tools/SoundBankWriter.h"

#include <cmath>

// 16-bit PCM samples as little-endian bytes.
inline std::vector<uint8_t> PcmBytes(const std::vector<int16_t> &samples)
{
    std::vector<uint8_t> out(samples.size() * 2);
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

inline std::vector<int16_t> Constant(int frames, int16_t value) { return std::vector<int16_t>((size_t)frames, value); }

// A sine of frequency Hz at rate, a whole number of cycles long when asked.
inline std::vector<int16_t> Sine(int frames, double frequency, int rate, double amplitude = 12000.0)
{
    std::vector<int16_t> s((size_t)frames);
    for (int i = 0; i < frames; i++)
        s[(size_t)i] = (int16_t)std::lround(amplitude * std::sin(2.0 * 3.14159265358979 * frequency * i / rate));
    return s;
}

class SoundBankTest : public SoundTest
{
public:
    void SetUp() override
    {
        ArenaSize = 512 * 1024;
        SoundTest::SetUp();
    }

    // Registers the bank (kept alive by the fixture); the slot.
    int Register(std::vector<uint8_t> bank)
    {
        Banks.push_back(std::move(bank));
        int index = -1;
        const int result = SndRegisterBank(&index, Banks.back().data(), (uint32_t)Banks.back().size());
        return result == 8 ? index : result;
    }

    // A bank of one PCM patch per region list given.
    static std::vector<uint8_t> PcmBank(int frames, int16_t value, int loopStart = -1, int priority = 50)
    {
        SoundBankWriter w;
        const int data = w.AddData(PcmBytes(Constant(frames, value)));
        w.AddPatch(Finish(SimpleRegion(data, 8, 44100, frames, loopStart, priority)));
        return w.Build();
    }

    static TagStreamWriter Finish(TagStreamWriter t)
    {
        t.EndPatch();
        return t;
    }

    // Ends the patch of t, registers the writer's bank and plays the patch:
    // the handle (or the code).
    int PlayPatchOf(SoundBankWriter &w, TagStreamWriter t, int key = 60)
    {
        t.EndPatch();
        w.AddPatch(t);
        const int bank = Register(w.Build());
        if (bank < 0) return bank;
        SndNoteParams note = Note(key);
        return SndPlayPatch(bank, 0, &note);
    }

    // Starts the library on a mono output.
    int StartMono()
    {
        UseDevice(44100, 0x1);
        SndSetSpeakerMode(SND_SPEAKERS_MONO);
        return Start();
    }

    static SndNoteParams Note(int key = 60)
    {
        SndNoteParams p;
        SndInitNoteParams(&p);
        p.Key = (uint8_t)key;
        return p;
    }

    // Renders frames straight from the mix frame (the device is not used).
    static std::vector<int16_t> Render(int frames, int channels)
    {
        std::vector<int16_t> out((size_t)frames * (size_t)channels);
        SndLock();
        SndMixRender(out.data(), (uint32_t)frames, channels);
        SndUnlock();
        return out;
    }

    std::vector<std::vector<uint8_t>> Banks;
};
