// Builds audio data payloads (pairs of description and layer sub-chunks) in
// pool memory, as a bundle holds them.
#pragma once

#include "audio/stitch/StitchedSound.h"
#include "base/MemoryPool.h"

#include <cstring>
#include <vector>

namespace audiotest
{

struct StitchSpec
{
    int8_t Category;
    uint8_t LayerCount;                 // as the description says
    std::vector<StitchLayerRecord> Layers;  // as the payload holds
    uint16_t Volume = 32768 - 1;
    uint16_t TableIndex = 2;            // a table level of 32767
};

inline void Put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)(v >> (8 * i)));
}

inline std::vector<uint8_t> StitchPayloadBytes(const std::vector<StitchSpec> &specs)
{
    std::vector<uint8_t> out;
    for (const StitchSpec &s : specs)
    {
        StitchDescription d{};
        d.Volume = s.Volume;
        d.TableIndex = s.TableIndex;
        d.Category = s.Category;
        d.LayerCount = s.LayerCount;
        Put32(out, BCHUNK_STITCH_DESCRIPTION);
        Put32(out, sizeof(d));
        const uint8_t *p = (const uint8_t *)&d;
        out.insert(out.end(), p, p + sizeof(d));
        Put32(out, 0x3B503);
        Put32(out, (uint32_t)(s.Layers.size() * sizeof(StitchLayerRecord)));
        for (const StitchLayerRecord &l : s.Layers)
        {
            const uint8_t *q = (const uint8_t *)&l;
            out.insert(out.end(), q, q + sizeof(l));
        }
    }
    return out;
}

// The payload in pool memory (the registry keeps references into it); free with bFree.
inline uint8_t *StitchPayload(const std::vector<StitchSpec> &specs, uint32_t *size)
{
    const std::vector<uint8_t> bytes = StitchPayloadBytes(specs);
    uint8_t *memory = (uint8_t *)bMalloc((int)bytes.size() + 4, 0);
    std::memcpy(memory, bytes.data(), bytes.size());
    *size = (uint32_t)bytes.size();
    return memory;
}

inline StitchLayerRecord Layer(uint8_t sample, uint8_t cls, int16_t level, int16_t tone, int16_t pitch,
                               int16_t levelRange = 0, int16_t toneRange = 0)
{
    StitchLayerRecord l{};
    l.Sample = sample;
    l.Class = cls;
    l.Level = level;
    l.ToneBase = tone;
    l.PitchOffset = pitch;
    l.LevelRange = levelRange;
    l.ToneRange = toneRange;
    return l;
}

} // namespace audiotest
