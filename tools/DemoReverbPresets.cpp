#include "tools/DemoReverbPresets.h"

#include "audio/world/Reverb.h"
#include "tools/SoundBankWriter.h"

namespace
{

// Rooms from small and bright (show rooms, garages) over tunnels to open hills and city streets.
struct Room
{
    uint16_t DelayMs;   // of the first all-pass stage
    uint16_t Gain;      // all-pass feedback, 0..254
    uint16_t Cutoff;    // damping, Hz
    uint16_t Level;     // output gain, 256 unity
};
const Room kRooms[REVERB_PRESETS] = {
    {11, 120, 9000, 150}, {17, 150, 4000, 170}, {23, 160, 3000, 170}, {19, 170, 6000, 190},
    {13, 150, 7000, 180}, {37, 200, 5000, 230}, {29, 190, 5500, 210}, {43, 110, 3500, 120},
    {53, 100, 3000, 110}, {31, 120, 6000, 130}, {23, 150, 5000, 160}, {13, 180, 8000, 170},
};

} // namespace

std::vector<uint8_t> BuildDemoReverbPreset(int index)
{
    const Room &r = kRooms[index < 0 || index >= REVERB_PRESETS ? 0 : index];
    EffectPresetWriter w;
    for (int configuration = 1; configuration <= 6; configuration++)
    {
        // Unit 0 damps the bus input, units 1..3 diffuse it, then one gain per output channel.
        w.AddUnit(configuration, 1, 0, 0, r.Cutoff);
        for (int stage = 0; stage < 3; stage++)
            w.AddUnit(configuration, 7, 0, r.Gain, (uint16_t)(r.DelayMs * (stage + 2) / 2), 0);
        for (int channel = 0; channel < configuration; channel++)
            w.AddUnit(configuration, 6, (uint8_t)(channel + 1), (uint16_t)(r.Level - 8 * channel));
        for (uint32_t unit = 1; unit < 4; unit++)
            w.Connect(configuration, unit, unit - 1, 1);
        for (int channel = 0; channel < configuration; channel++)
            w.Connect(configuration, (uint32_t)(4 + channel), 3, 1);
    }
    return w.Build();
}

void AppendDemoReverbPresets(std::vector<DemoFile> &files)
{
    for (int i = 0; i < REVERB_PRESETS; i++)
        files.push_back({kReverbPresets[i].File, BuildDemoReverbPreset(i)});
}
