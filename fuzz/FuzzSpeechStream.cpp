// Fuzz target: a speech stream, plain or tagged with patches, with or
// without its header, read in pieces. The decoder stays within the budget
// and the bytes, and every sample it delivers is a finite number.
#include "medialib/sound/codecs/SpeechCodec.h"

#include <cmath>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5 || size > 16384) return 0;
    const bool header = data[0] & 1, patches = data[0] & 2;
    const int budget = (data[1] | data[2] << 8) % 4000;
    const int piece = 1 + data[3] % 500;
    std::vector<uint8_t> copy(data + 4, data + size);
    static SpeechDecoder d;
    d.Init(patches);
    if (d.SetData(copy.data(), (int)copy.size(), budget, header) != 0) std::abort();
    std::vector<float> out(piece);
    int total = 0;
    for (;;)
    {
        const int got = d.Read(out.data(), piece);
        if (got < 0 || got > piece) std::abort();
        if (got == 0) break;
        for (int i = 0; i < got; i++)
            if (!std::isfinite(out[i])) std::abort();
        total += got;
    }
    if (total > budget) std::abort();
    return 0;
}
