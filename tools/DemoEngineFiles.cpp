#include "tools/DemoEngineFiles.h"

#include "audio/cars/EngineTables.h"
#include "audio/engine/EngineModuleCode.h"
#include "medialib/sound/sources/SampleSource.h"
#include "medialib/sound/voices/Voices.h"
#include "tools/AdpcmEncoder.h"
#include "tools/AudioModuleWriter.h"
#include "tools/GinWriter.h"
#include "tools/SoundBankWriter.h"

#include <cmath>
#include <cstdint>
#include <string>

const DemoEngineSet kDemoEngineSets[DEMO_ENGINE_SETS] = {
    {"Muscle_V8", 22, 8, 140.0f},
    {"Tuner_I4", 10, 4, 260.0f},
    {"Sport_V6", 6, 6, 200.0f},
};

std::vector<uint8_t> BuildDemoEngineFile(int set, int layer)
{
    const DemoEngineSet &s = kDemoEngineSets[set];
    EngineSweepParams p;
    p.Cylinders = s.Cylinders;
    p.Resonance = s.Resonance;
    p.Seed = (uint32_t)(set * 2 + layer + 1);
    if (layer == 1)
    {
        // Off throttle: the engine falls through its range, the firings
        // ring a duller body and more of the sound is noise.
        p.StartSpeed = 9000.0f;
        p.EndSpeed = 1000.0f;
        p.Resonance = s.Resonance * 0.6f;
        p.Damping = 0.99f;
        p.Noise = 0.3f;
    }
    return BuildGinFile(SynthesizeEngineSweep(p));
}

namespace
{

const int kRate = 22050;
// Four firings of the V8 at the loop's speed, two of the I4, three of the V6:
// a whole number of periods, and of 28-sample ADPCM frames.
const int kLoopFrames = 28 * 63;

std::vector<uint8_t> Encode(const std::vector<int16_t> &pcm)
{
    AdpcmEncoderState state;
    return EncodeAdpcm(pcm.data(), (int)pcm.size(), &state);
}

// The engine loop: each firing rings the engine's body and dies away before
// the next; firings come cylinders / 2 times a revolution at the loop's speed.
// A firing cut short by the next is not a whole number of the body's rings,
// so the loop's mean (the same over every firing) is taken away.
std::vector<int16_t> EngineLoop(const DemoEngineSet &s)
{
    const double firing = ENGINE_LOOP_SPEED / 60.0 * s.Cylinders / 2.0;
    const double period = kRate / firing;
    std::vector<double> ring((size_t)kLoopFrames);
    double mean = 0.0;
    for (int i = 0; i < kLoopFrames; i++)
    {
        const double tau = std::fmod((double)i, period) / kRate;
        ring[(size_t)i] = 14000.0 * std::exp(-tau * 90.0) * std::sin(6.2831853 * s.Resonance * tau);
        mean += ring[(size_t)i] / kLoopFrames;
    }
    std::vector<int16_t> pcm((size_t)kLoopFrames);
    for (int i = 0; i < kLoopFrames; i++)
        pcm[(size_t)i] = (int16_t)std::lround(ring[(size_t)i] - mean);
    return pcm;
}

// A short click or clunk: a damped tone of a pitch, with a noisy edge.
std::vector<int16_t> Knock(double hz, double decay, int frames, uint32_t seed)
{
    std::vector<int16_t> pcm((size_t)frames);
    for (int i = 0; i < frames; i++)
    {
        seed = seed * 1664525u + 1013904223u;
        const double noise = (double)(seed >> 16) / 32768.0 - 1.0;
        const double t = (double)i / kRate;
        pcm[(size_t)i] = (int16_t)(12000.0 * std::exp(-t * decay) * (0.7 * std::sin(6.2831853 * hz * t) + 0.3 * noise));
    }
    return pcm;
}

struct BankClass
{
    const char *Name;
    int Class;
    int32_t EngineId;
    int32_t Racing;
};

// An ".abk" image of the engine module's classes over a bank of samples
// (looped where asked); every class plays the bank's patch list.
std::vector<uint8_t> EngineBank(const std::vector<BankClass> &classes, const std::vector<std::vector<int16_t>> &samples,
                                const std::vector<bool> &looped)
{
    SoundBankWriter bank;
    std::vector<int32_t> patches;
    for (size_t k = 0; k < samples.size(); k++)
    {
        const int block = bank.AddData(Encode(samples[k]));
        const int frames = (int)samples[k].size();
        TagStreamWriter patch = SimpleRegion(block, SND_CODEC_ADPCM, kRate, frames, looped[k] ? 0 : -1);
        patch.EndPatch();
        patches.push_back(bank.AddPatch(patch));
    }
    AudioModuleWriter w(kAudioCodeEngine);
    const uint32_t list = w.AddPatchList(patches);
    for (const BankClass &c : classes)
    {
        AudioModuleWriter::ClassSpec spec;
        spec.Name = c.Name;
        spec.Tick = (uint32_t)c.Class;
        spec.Release = true;
        spec.MessageWords = kEngineClassWords[c.Class];
        spec.Own = VoiceNodeBytes(list, {{SND_VOICE_OP_PITCH, 4096}, {SND_VOICE_OP_VOLUME, 32767}, {SND_VOICE_OP_PAN, 0}});
        // The bank's identity and the instance's ended and released words.
        auto word = [&](int32_t v) {
            for (int b = 0; b < 4; b++)
                spec.Own.push_back((uint8_t)((uint32_t)v >> (8 * b)));
        };
        for (int32_t v : {c.EngineId, c.Racing, 0, 0})
            word(v);
        if (c.Class == ENGINE_CLASS_SPUTTER)
        {
            // The output object's two words, then its block: the class
            // handle's place, the request, one value of any size.
            word(0);
            word(0);
            spec.ObjectBlocks = {(uint32_t)spec.Own.size()};
            spec.ObjectClasses = {"CAR_SputOutput"};
            for (int32_t v : {0, 0, 0, 1, INT32_MIN, INT32_MAX, 0})
                word(v);
        }
        spec.VoiceNodes = {0};
        w.AddClass(spec);
    }
    w.SetBank(0, bank.Build());
    return w.Build();
}

} // namespace

std::vector<uint8_t> BuildDemoEngineBank(int set, bool racing)
{
    const DemoEngineSet &s = kDemoEngineSets[set];
    // Both kinds of bank chatter: the racing bank in ordinary races, the
    // alternate one when the player drives on it (game mode 4).
    const int32_t kind = racing ? 1 : 0;
    const std::vector<BankClass> classes = {{"CAR", ENGINE_CLASS_CAR, set, kind},
                                            {"CAR_Sputter", ENGINE_CLASS_SPUTTER, set, kind},
                                            {"CAR_SputOutput", ENGINE_CLASS_SPUT_OUTPUT, set, kind}};
    return EngineBank(classes, {EngineLoop(s), Knock(90.0, 40.0, 28 * 80, 7u + (uint32_t)set)}, {true, false});
}

void AppendDemoEngineFiles(std::vector<DemoFile> &files)
{
    for (int i = 0; i < DEMO_ENGINE_SETS; i++)
    {
        const EngineSetRecord *set = GetEngineSet(i);
        files.push_back({std::string("sound\\Engine\\") + set->RacingBank, BuildDemoEngineBank(i, true)});
        files.push_back({std::string("sound\\Engine\\") + set->AlternateBankName, BuildDemoEngineBank(i, false)});
        // The clutch: patch 0 lets go, patch 1 takes up.
        files.push_back({std::string("sound\\Engine\\") + GetShiftSoundRecord(i)->ClutchBank,
                         EngineBank({{"CAR_SWTN", ENGINE_CLASS_CLUTCH, i, 0}},
                                    {Knock(1800.0, 120.0, 28 * 60, 11u + (uint32_t)i), Knock(900.0, 60.0, 28 * 80, 13u + (uint32_t)i)},
                                    {false, false})});
    }
    // The gear sounds: patch 0 up, patch 1 down.
    for (int p = 0; p < SHIFT_PROFILE_COUNT; p++)
        files.push_back({std::string("sound\\Shifting\\") + GetShiftProfile(p)->GearBank,
                         EngineBank({{"FX_SHIFTING_01", ENGINE_CLASS_SHIFT, p, 0}},
                                    {Knock(2400.0 - 200.0 * p, 90.0, 28 * 70, 17u + (uint32_t)p), Knock(1600.0, 70.0, 28 * 90, 19u + (uint32_t)p)},
                                    {false, false})});
    for (int i = 0; i < DEMO_ENGINE_SETS; i++)
    {
        // The names the engine tables give the set's two layers.
        files.push_back({std::string("sound\\Engine\\") + GetEngineSet(i)->SampleFile, BuildDemoEngineFile(i, 0)});
        files.push_back({std::string("sound\\Engine\\") + GetEngineExtra(i)->DecelFile, BuildDemoEngineFile(i, 1)});
    }
}
