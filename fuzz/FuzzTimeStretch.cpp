// Fuzz target: a time-stretch descriptor at a rate taken from the first two
// bytes, over numbered input, pulled in pieces. The stage never reads past
// its descriptor, delivers only samples of its input (or their cross-fades)
// and, at rate 1, its input unchanged.
#include "medialib/sound/effects/TimeStretch.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

struct Counting
{
    SndStage Head;
    int Position;
};

int PullCounting(SndStage *stage, int count, float *output)
{
    Counting *s = (Counting *)stage;
    for (int i = 0; i < count; i++)
        output[i] = (float)(++s->Position);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 4096) return 0;
    const int32_t rate = 1024 + (data[0] | data[1] << 8) % 8192;
    const int piece = 1 + data[2] % 300;
    std::vector<uint8_t> descriptor(data + 3, data + size);
    Counting source = {{PullCounting, nullptr, nullptr, 0, 0}, 0};
    static TimeStretchStage stage;
    InitTimeStretchStage(&stage, descriptor.data(), (int)descriptor.size(), rate, &source.Head);
    if (stage.InputLeft > 20000) stage.InputLeft = 20000; // keeps a run short
    std::vector<float> out(piece);
    int produced = 0;
    while (produced < 30000)
    {
        if (stage.Head.Pull(&stage.Head, piece, out.data()) < 0) std::abort();
        for (int i = 0; i < piece; i++)
        {
            if (!std::isfinite(out[i]) || out[i] < 0.0f || out[i] > (float)source.Position + 1.0f) std::abort();
            if (rate == 4096 && out[i] != (float)(produced + i + 1)) std::abort();
        }
        produced += piece;
    }
    return 0;
}
