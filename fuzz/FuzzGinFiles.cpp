// Fuzz target: engine sample files (".gin"). The input is a whole file; when
// it parses, every speed and cycle look-up across and beyond its range and
// reads of the recording at its ends, in the middle and past them must stay
// inside the file.
#include "audio/engine/GinData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 20) return 0;
    // A copy of exactly the input, so reads past it are caught.
    std::vector<uint8_t> image(data, data + size);
    GinData d;
    if (!d.Parse(image.data(), image.size())) return 0;
    for (float speed : {-1.0f, d.MinSpeed, (d.MinSpeed + d.MaxSpeed) * 0.5f, d.MaxSpeed, d.MaxSpeed * 2.0f})
    {
        const int32_t position = d.PositionForSpeed(speed);
        if (d.SpeedSteps > 0 && (position < 0 || position >= d.Samples)) std::abort();
        const float cycle = d.CycleForPosition(position);
        if (cycle < 0.0f || cycle > (float)d.Cycles) std::abort();
        d.CycleLength(cycle);
        d.CycleLength(cycle + 0.5f);
        d.PositionForCycle(cycle + 1.0f);
    }
    int16_t out[300];
    const int32_t s = d.Samples;
    for (int32_t first : {0, s / 2, s - 300, s - 1, s, -1})
        d.ReadSamples(first, 300, out);
    // Sequential reads across the whole recording, a chunk at a time.
    for (int32_t first = 0; first < s && first < 200000; first += 243)
        d.ReadSamples(first, s - first < 243 ? s - first : 243, out);
    return 0;
}
