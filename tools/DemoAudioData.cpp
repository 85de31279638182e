/*
 * Synthesises audio files for the demo: short tones are encoded, packed into sound banks, wrapped
 * in modules with their classes, and appended as named files. AppendDemoAudioFiles also writes six
 * interface files, both loose and inside one archive, then lets the car, reverb and music helpers
 * append theirs. AddDemoAudioDataChunk is separate and writes the collision and woosh layer
 * tables, whose sample numbers must stay within the stitch banks built here.
 */
#include "tools/DemoAudioData.h"

#include "audio/frontend/CsisNames.h"
#include "audio/modules/AudioModuleCode.h"
#include "audio/stitch/StitchedSound.h"
#include "audio/world/WorldModuleCode.h"
#include "medialib/sound/sources/SampleSource.h"
#include "medialib/sound/voices/Voices.h"
#include "tools/AdpcmEncoder.h"
#include "tools/AudioModuleWriter.h"
#include "tools/BigFileWriter.h"
#include "tools/DemoMusicData.h"
#include "tools/DemoReverbPresets.h"
#include "tools/InterfaceTableWriter.h"
#include "tools/SoundBankWriter.h"

#include <cmath>
#include <string>

// A short decaying tone of a pitch of its own, as block ADPCM. A tone cut off
// part-way through a cycle and fading sits off zero; played as a loop, its
// mean is taken away, so that a held loop does not push the mix off centre.
static std::vector<uint8_t> SampleData(int index, int frames, bool loop)
{
    std::vector<float> tone((size_t)frames);
    // Sample 0 sounds at 220 Hz and each further one 40 Hz higher. In 560 frames at 22050 a
    // second, 220 Hz makes about 5.6 cycles, so the end falls inside a cycle.
    const float step = 6.2831853f * (220.0f + 40.0f * (float)index) / 22050.0f;
    double mean = 0.0;
    for (int i = 0; i < frames; i++)
    {
        // The factor falls linearly from 1 towards 0, so the peak stays below 12000 and well
        // inside 16 bits even after the mean is taken off.
        tone[(size_t)i] = 12000.0f * std::sin(step * (float)i) * (1.0f - (float)i / (float)frames);
        mean += tone[(size_t)i];
    }
    mean = loop ? mean / frames : 0.0;
    std::vector<int16_t> pcm((size_t)frames);
    for (int i = 0; i < frames; i++)
        pcm[(size_t)i] = (int16_t)std::lround(tone[(size_t)i] - mean);
    AdpcmEncoderState state;
    return EncodeAdpcm(pcm.data(), frames, &state);
}

std::vector<uint8_t> BuildDemoAudioBank(const char *code, const std::vector<DemoAudioClass> &classes, int samples, bool loops)
{
    const int frames = 28 * 20;
    std::vector<DemoAudioSample> list;
    // Loop start 0 repeats the whole sample, while -1 marks one without a loop.
    for (int s = 0; s < samples; s++)
        list.push_back({SampleData(s, frames, loops), frames, loops ? 0 : -1});
    return BuildDemoAudioBank(code, classes, list);
}

std::vector<uint8_t> BuildDemoAudioBank(const char *code, const std::vector<DemoAudioClass> &classes,
                                        const std::vector<DemoAudioSample> &samples)
{
    SoundBankWriter bank;
    std::vector<int32_t> patches;
    for (const DemoAudioSample &sample : samples)
    {
        const int block = bank.AddData(sample.Adpcm);
        // The rate has to agree with the 22050 in SampleData, or the tones change pitch.
        TagStreamWriter patch = SimpleRegion(block, SND_CODEC_ADPCM, 22050, sample.Frames, sample.LoopStart);
        patch.EndPatch();
        // Patches keep the order of the samples, and all classes share the one list made from
        // them.
        patches.push_back(bank.AddPatch(patch));
    }
    AudioModuleWriter w(code);
    const uint32_t list = w.AddPatchList(patches);
    for (const DemoAudioClass &c : classes)
    {
        AudioModuleWriter::ClassSpec spec;
        spec.Name = c.Name;
        spec.Tick = c.Tick;
        spec.Release = true;
        spec.MessageWords = AUDIO_MODULE_MESSAGE_WORDS;
        spec.Own = VoiceNodeBytes(list, {{SND_VOICE_OP_PITCH, 4096}, {SND_VOICE_OP_VOLUME, 32767}, {SND_VOICE_OP_PAN, 0}});
        spec.VoiceNodes = {0};
        w.AddClass(spec);
    }
    // With no samples the module is still built, just without a bank.
    if (!samples.empty()) w.SetBank(0, bank.Build());
    return w.Build();
}

// The interface files: the names of each group of the game's named classes.
static std::vector<uint8_t> InterfaceFile(uint16_t id, int firstName, int endName)
{
    // Takes names from firstName up to but not including endName, and files them as functions or
    // classes by their own flag.
    InterfaceTableWriter table(id);
    for (int i = firstName; i < endName; i++)
    {
        CsisNamedHandle *h = GetCsisName(i);
        if (h->IsFunction) table.AddFunction(h->Key.Name);
        else table.AddClass(h->Key.Name);
    }
    return table.Build().Bytes();
}

void AppendDemoAudioFiles(std::vector<DemoFile> &files)
{
    // The ranges meet end to start, from CSISNAME_PlayCommonSample up to CSISNAME_COUNT, though
    // the rows are not in that order. A row's position sets the file's id, 10 to 15, so reordering
    // rows renumbers the files.
    struct Csi
    {
        const char *Name;
        int First, End;
    } csis[6] = {
        {"HV2_MAIN_AEMS.csi", CSISNAME_FX_NITROUS, CSISNAME_Sputter_Message},
        {"HV2_FE_AEMS.csi", CSISNAME_PlayCommonSample, CSISNAME_FX_NITROUS},
        {"HV2_ENGINES_AEMS2.csi", CSISNAME_Sputter_Message, CSISNAME_FX_ROADNOISE},
        {"HV2_TURBO.csi", CSISNAME_FX_TURBO_01, CSISNAME_AEMS_StichCollision},
        {"HV2_ENVIRO_AEMS.csi", CSISNAME_FX_ROADNOISE, CSISNAME_FX_TURBO_01},
        {"HV2_STITCH_AEMS.csi", CSISNAME_AEMS_StichCollision, CSISNAME_COUNT},
    };
    BigFileWriter archive;
    for (int i = 0; i < 6; i++)
    {
        std::vector<uint8_t> bytes = InterfaceFile((uint16_t)(10 + i), csis[i].First, csis[i].End);
        const std::string name = std::string("sound\\Global\\") + csis[i].Name;
        // The archive must read the bytes before the next line moves them into files.
        archive.Add(name, bytes.data(), bytes.size());
        files.push_back({name, std::move(bytes)});
    }
    files.push_back({"sdata\\sdat.viv", archive.Build(2)});

    const std::vector<DemoAudioClass> frontEnd = {{"PlayFrontEndSample", AUDIO_CLASS_FE_SAMPLE},
                                                  {"PlayFrontEndSample_loop", AUDIO_CLASS_FE_LOOP}};
    files.push_back({"sound\\FE\\FE_MB.abk", BuildDemoAudioBank(kAudioCodeFrontEnd, frontEnd, 22)});
    files.push_back({"sound\\Global\\FE_COMMON_MB.abk",
                     BuildDemoAudioBank(kAudioCodeFrontEnd, {{"PlayCommonSample", AUDIO_CLASS_FE_SAMPLE}}, 7)});
    // Sixteen samples here and in the whoosh bank, matching the % 16 in AddDescription.
    files.push_back({"sound\\IG_Global\\MB_Stich_Collision.abk",
                     BuildDemoAudioBank(kAudioCodeStitch, {{"AEMS_StichCollision", AUDIO_CLASS_STITCH}}, 16)});
    files.push_back({"sound\\IG_Global\\MB_Stitch_Whoosh.abk",
                     BuildDemoAudioBank(kAudioCodeStitch, {{"AEMS_StichWoosh", AUDIO_CLASS_STITCH}}, 16)});
    files.push_back({"sound\\IG_Global\\FX_Misc_MB.abk",
                     BuildDemoAudioBank(kAudioCodeCamera, {{"FX_Camera", AUDIO_CLASS_CAMERA}}, 2)});
    // The static sounds' samples: the world sources' 0 to 4, the traffic horns' 5 to 7, the stereos' 8 and 9.
    files.push_back({"sound\\IG_Global\\ENV_COMMON_MB.abK",
                     BuildDemoAudioBank(kAudioCodeWorld, {{"ENV_STATIC", WORLD_CLASS_STATIC}, {"FX_Scrape", WORLD_CLASS_SCRAPE}}, 10, true)});
    files.push_back({"sound\\IG_Global\\FX_MAIN_MEM_MB.abk",
                     BuildDemoAudioBank(kAudioCodeWorld, {{"FX_MAIN_MEM", WORLD_CLASS_MAIN_MEM}}, 2, true)});
    files.push_back({"sound\\IG_Global\\FX_Rain_MB.abk", BuildDemoAudioBank(kAudioCodeWorld, {{"FX_Weather", WORLD_CLASS_WEATHER}}, 2, true)});
    AppendDemoCarAudioFiles(files);
    AppendDemoReverbPresets(files);
    AppendDemoMusicFiles(files);
}

// A description of n layers of alternating samples, for a category.
static void AddDescription(ChunkWriter &w, int category, int number)
{
    // Number 14 gets 1 + 14 % 3 = 3 layers, with samples 14, 15 and, wrapping round, 0.
    const int layers = 1 + number % 3;
    StitchDescription d{};
    d.Volume = 30000;
    d.TableIndex = (uint16_t)number;
    d.Category = (int8_t)category;
    d.LayerCount = (uint8_t)layers;
    // The layer records follow their description directly, and LayerCount must equal the number of
    // records.
    w.AddChunk(BCHUNK_STITCH_DESCRIPTION, &d, sizeof(d));
    std::vector<StitchLayerRecord> records((size_t)layers);
    for (int i = 0; i < layers; i++)
    {
        StitchLayerRecord &l = records[(size_t)i];
        l.Sample = (uint8_t)((number + i) % 16);
        l.Class = (uint8_t)category;
        // Further layers are quieter, later and higher: levels 28000, 25000, 22000, delays 0, 30,
        // 60 and pitch offsets -100, 0, 100.
        l.Level = (int16_t)(28000 - 3000 * i);
        l.ToneBase = 400;
        l.DelayMs = (uint16_t)(30 * i);
        l.PitchOffset = (int16_t)(i * 100 - 100);
        l.LevelRange = 2000;
        l.ToneRange = 200;
    }
    w.AddChunk(0x3B503, records.data(), records.size() * sizeof(StitchLayerRecord));
}

void AddDemoAudioDataChunk(ChunkWriter &w)
{
    w.BeginChunk(BCHUNK_AUDIO_DATA);
    for (int i = 0; i < DEMO_STITCH_COLLISIONS; i++)
    {
        // Both categories count from 0. Wooshes are written inside the collision loop, so there
        // can be no more of them than collisions.
        AddDescription(w, 0, i);
        if (i < DEMO_STITCH_WOOSHES) AddDescription(w, 1, i);
    }
    w.EndChunk();
}
