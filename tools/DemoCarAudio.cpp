// The demo's car sound banks: noise loops for the skids, the road, the wind,
// the rain, the nitrous and the traffic engines, a whine for the turbo spool,
// and clicks (short noise bursts) for transitions, blow-offs and hydraulics.
#include "audio/carfx/CarFx.h"
#include "audio/carfx/CarHardware.h"
#include "tools/AdpcmEncoder.h"
#include "tools/DemoAudioData.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace
{

const int kLoopFrames = 28 * 80;
const int kClickFrames = 28 * 12;

// Noise of a colour (0 white .. near 1 dark) from a seed, as block ADPCM;
// a click decays over its length, a loop keeps its level. A loop's mean (the
// darker the noise, the further a short stretch of it strays from zero) is
// taken away, so that a held loop does not push the mix off centre.
DemoAudioSample Noise(uint32_t seed, float colour, float level, bool click)
{
    const int frames = click ? kClickFrames : kLoopFrames;
    std::vector<float> noise((size_t)frames);
    uint32_t state = seed * 2654435761u + 1u;
    float held = 0.0f;
    double mean = 0.0;
    for (int i = 0; i < frames; i++)
    {
        state = state * 1664525u + 1013904223u;
        const float white = (float)(int32_t)(state >> 16 & 0xFFFF) / 32768.0f - 1.0f;
        held = colour * held + (1.0f - colour) * white;
        const float envelope = click ? 1.0f - (float)i / (float)frames : 1.0f;
        noise[(size_t)i] = level * held * envelope;
        mean += noise[(size_t)i];
    }
    mean = click ? 0.0 : mean / frames;
    std::vector<int16_t> pcm((size_t)frames);
    for (int i = 0; i < frames; i++)
        pcm[(size_t)i] = (int16_t)std::lround(noise[(size_t)i] - mean);
    AdpcmEncoderState encoder;
    return {EncodeAdpcm(pcm.data(), frames, &encoder), frames, click ? -1 : 0};
}

// A looping whine of a pitch, for the turbo's spool.
DemoAudioSample Whine(float hz)
{
    std::vector<int16_t> pcm((size_t)kLoopFrames);
    // A whole number of cycles, so that the loop joins.
    const float cycles = std::round(hz * (float)kLoopFrames / 22050.0f);
    for (int i = 0; i < kLoopFrames; i++)
        pcm[(size_t)i] = (int16_t)(6000.0f * std::sin(6.2831853f * cycles * (float)i / (float)kLoopFrames));
    AdpcmEncoderState encoder;
    return {EncodeAdpcm(pcm.data(), kLoopFrames, &encoder), kLoopFrames, 0};
}

void Add(std::vector<DemoFile> &files, const std::string &name, const std::vector<DemoAudioClass> &classes,
         const std::vector<DemoAudioSample> &samples)
{
    files.push_back({name, BuildDemoAudioBank(kAudioCodeCarFx, classes, samples)});
}

} // namespace

void AppendDemoCarAudioFiles(std::vector<DemoFile> &files)
{
    const char *skids[4] = {"SKID_PAV_MB.abk", "SKID_PAV2_MB.abk", "SKIDS_DRIFT_MB.abk", "SKIDS_DRIFT2_MB.abk"};
    for (int i = 0; i < 4; i++)
        Add(files, std::string("sound\\Skids\\") + skids[i], {{"FX_SKID", CARFX_CLASS_SKID}},
            {Noise(10 + (uint32_t)i, 0.2f + 0.1f * (float)i, 9000.0f, false)});

    // Eight loops by loop kind, then the transition clicks (patch 8 + kind).
    std::vector<DemoAudioSample> road;
    for (int kind = 0; kind < 8; kind++)
        road.push_back(Noise(20 + (uint32_t)kind, 0.5f + 0.05f * (float)kind, 7000.0f, false));
    for (int kind = 0; kind < 5; kind++)
        road.push_back(Noise(30 + (uint32_t)kind, 0.3f, 12000.0f, true));
    Add(files, "sound\\IG_Global\\ROADNOISE_00_MB.abk",
        {{"FX_ROADNOISE", CARFX_CLASS_LOOP}, {"FX_ROADNOISE_TRANS", CARFX_CLASS_SHOT}}, road);

    // The car's wind and the weather's wind share the wind bank; the rain's bank is the world's.
    Add(files, "sound\\IG_Global\\WIND_00_MB.abk",
        {{"FX_WIND", CARFX_CLASS_WIND}, {"FX_WIND_Weather", CARFX_CLASS_WEATHER_WIND}}, {Noise(40, 0.9f, 8000.0f, false)});

    // The spool's whine, then three blow-off hisses.
    for (int r = 0; r < TURBO_RECORDS; r++)
        Add(files, std::string("sound\\Turbo\\") + kTurboRecords[r].Bank, {{"FX_TURBO_01", CARFX_CLASS_TURBO}},
            {Whine(900.0f + 300.0f * (float)r), Noise(50, 0.1f, 12000.0f, true), Noise(51, 0.15f, 11000.0f, true),
             Noise(52, 0.2f, 10000.0f, true)});

    // Three injection loops by kind, then the purge.
    for (const char *nitrous : {"Nitrous_00_MB.abk", "Nitrous_01_MB.abk"})
        Add(files, std::string("sound\\NOS\\") + nitrous,
            {{"FX_NITROUS", CARFX_CLASS_NITROUS}, {"FX_PURGE", CARFX_CLASS_PURGE}},
            {Noise(60, 0.1f, 9000.0f, false), Noise(61, 0.15f, 9000.0f, false), Noise(62, 0.2f, 9000.0f, false),
             Noise(63, 0.05f, 7000.0f, false)});

    // The bounce, then the rising and falling actions.
    Add(files, "sound\\NOS\\Hydraulics_00_MB.abk",
        {{"FX_Hydraulic", CARFX_CLASS_HYDRAULIC}, {"FX_Hydr_Bounce", CARFX_CLASS_BOUNCE}},
        {Noise(70, 0.7f, 14000.0f, true), Noise(71, 0.3f, 9000.0f, true), Noise(72, 0.4f, 9000.0f, true)});

    Add(files, "sound\\IG_Global\\TRAFFIC_MB.abk", {{"FX_TRAFFIC", CARFX_CLASS_TRAFFIC}},
        {Noise(80, 0.85f, 8000.0f, false), Noise(81, 0.8f, 8000.0f, false)});
}
