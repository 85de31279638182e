// The mix frame, the note start and the audio code modules' control tick.
//
// - Mixer cost per voice: one 10 ms tick (441 frames) at 44.1 kHz stereo with
//   1, 16 and 64 ADPCM voices at pitches from 0.6 to 1.9; "voice_us" is the
//   time of one voice's tick in microseconds (the counter counts a million
//   voice ticks as one item, so its "s" reads as microseconds); "rt_share" is
//   the tick's time as a share of the 10 ms of sound it makes (the mixing
//   thread's load; 64 voices stand for a busy race).
// - SndPlayPatch: a one-region ADPCM patch started and stopped.
// - A control tick of 64 instances of a module class that steers a voice
//   node each.
#include "base/core/Allocator.h"
#include "medialib/sound/Csis.h"
#include "medialib/sound/SoundState.h"
#include "medialib/sound/modules/AudioModules.h"
#include "medialib/sound/voices/Banks.h"
#include "medialib/sound/voices/Voices.h"
#include "platform/AudioDevice.h"
#include "tools/AdpcmEncoder.h"
#include "tools/AudioModuleWriter.h"
#include "tools/InterfaceTableWriter.h"
#include "tools/SoundBankWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

class HeapAllocator : public Allocator
{
public:
    void *Alloc(int size, const AllocatorParam *) override { return std::malloc((size_t)size); }
    void Free(void *memory, int) override { std::free(memory); }
};

std::vector<uint8_t> gArena(4u << 20);
std::vector<uint8_t> gBank;
int gBankSlot = -1;

void Start()
{
    SndForgetSettings();
    AudioDeviceUseBackend(AUDIO_BACKEND_HEADLESS);
    SndSetVoiceCount(0, 64);
    uintptr_t block = ((uintptr_t)gArena.data() + 15) & ~(uintptr_t)15;
    SndSetArena(0, (void *)block, (int)(gArena.size() - 16));
    SndStart(SND_VERSION);
    std::vector<int16_t> tone(28 * 400);
    for (size_t i = 0; i < tone.size(); i++)
        tone[i] = (int16_t)(9000.0 * std::sin(2.0 * 3.14159265 * 440.0 * (double)i / 22050.0));
    AdpcmEncoderState state;
    SoundBankWriter w;
    const int data = w.AddData(EncodeAdpcm(tone.data(), (int)tone.size(), &state));
    TagStreamWriter t = SimpleRegion(data, 10, 22050, (int)tone.size(), 0);
    t.EndPatch();
    w.AddPatch(t);
    gBank = w.Build();
    SndRegisterBank(&gBankSlot, gBank.data(), (uint32_t)gBank.size());
}

void BM_MixerTickPerVoice(benchmark::State &state)
{
    Start();
    const int voices = (int)state.range(0);
    for (int v = 0; v < voices; v++)
    {
        SndNoteParams note;
        SndInitNoteParams(&note);
        note.PitchMultiplier = (uint16_t)(2458 + v * 5324 / 64);
        note.PanAngle = (int16_t)(v * 1000);
        SndPlayPatch(gBankSlot, 0, &note);
    }
    std::vector<int16_t> out(441 * 2);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        SndMixRender(out.data(), 441, 2);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voice_us"] = benchmark::Counter((double)state.iterations() * voices / 1e6,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The mixing thread's share of real time: the time of a tick over the 10 ms it plays.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["rt_share"] = state.iterations() > 0 ? seconds / ((double)state.iterations() * 0.010) : 0.0;
    SndShutdown();
}
BENCHMARK(BM_MixerTickPerVoice)->Arg(1)->Arg(16)->Arg(64);

void BM_PlayPatch(benchmark::State &state)
{
    Start();
    SndNoteParams note;
    SndInitNoteParams(&note);
    for (auto _ : state)
    {
        const int handle = SndPlayPatch(gBankSlot, 0, &note);
        SndStopVoice(handle);
    }
    SndShutdown();
}
BENCHMARK(BM_PlayPatch);

void Tick(SndModuleInstance *i)
{
    uint8_t *d = SndInstanceData(i);
    d[24 + 24] = 1; // the node asks to play
    static int32_t step = 0;
    const int32_t pitch = 3000 + (step++ % 2000);
    std::memcpy(d + 24 + 28 + 8, &pitch, 4);
    SndOpBlock node{24};
    gSndModuleRuntime[27](i, &node);
    SndOpOscillator wobble{0, 500, 100, 0.0f};
    gSndModuleRuntime[28](i, &wobble);
}

const SndClassTick kTicks[1] = {Tick};

void BM_ModuleControlTick64(benchmark::State &state)
{
    static HeapAllocator heap;
    Start();
    CsisSetAllocator(&heap);
    CsisInitLock();
    InterfaceTableWriter table(1);
    table.AddClass("BenchPlayer");
    const std::vector<uint8_t> tableBytes = table.Build().Bytes();
    CsisRegisterTable(tableBytes.data(), tableBytes.size());
    const SndModuleCode code{"benchmod", 1, kTicks};
    SndRegisterModuleCode(&code);
    AudioModuleWriter w("benchmod");
    const uint32_t patches = w.AddPatchList({0});
    AudioModuleWriter::ClassSpec spec;
    spec.Name = "BenchPlayer";
    spec.Limit = 64;
    spec.Own = VoiceNodeBytes(patches, {{SND_VOICE_OP_PITCH, 4096}, {SND_VOICE_OP_VOLUME, 20000}});
    spec.VoiceNodes = {0};
    w.AddClass(spec);
    w.SetBank(0, gBank);
    std::vector<uint8_t> image = w.Build();
    const int id = SndLoadModule(nullptr, image.data(), (uint32_t)image.size(), "bench", 0, nullptr);
    CsisHandle cls;
    CsisInitHandle(&cls);
    CsisNameKey key{"BenchPlayer", 1, CsisNameHash("BenchPlayer")};
    CsisFindClass(&cls, &key);
    std::vector<CsisInstance *> objects(64);
    for (CsisInstance *&o : objects)
        CsisCreate(&cls, nullptr, &o);
    for (auto _ : state)
    {
        SndLock();
        SndRunModuleTicks();
        SndUnlock();
    }
    state.counters["instances"] = SndModuleLiveInstances();
    SndUnloadModule(id);
    for (CsisInstance *o : objects)
        CsisRelease(o);
    CsisUnregisterTable(tableBytes.data());
    SndShutdown();
}
BENCHMARK(BM_ModuleControlTick64);

} // namespace
