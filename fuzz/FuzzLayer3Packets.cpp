// Fuzz target: Layer III granule packet streams read through the decoder in
// pieces. The first four bytes give the sample budget (0xFFFF: no limit), the
// piece size and the channel a one-channel read takes; the rest is the
// stream. The decoder delivers no more than asked and than the budget, stops,
// reads nothing past the bytes, and every sample is a finite number.
#include "medialib/sound/codecs/Layer3Decoder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5 || size > 65536) return 0;
    const int budgetField = data[0] | data[1] << 8;
    const int budget = budgetField == 0xFFFF ? -1 : budgetField;
    const int piece = 1 + data[2] % 700;
    const int channel = data[3] & 3;
    std::vector<uint8_t> copy(data + 4, data + size); // exact size, so a read past it is caught
    static std::unique_ptr<LayerIIIGranuleDecoder> d = std::make_unique<LayerIIIGranuleDecoder>();
    d->Reset();
    const int set = d->SetData(copy.data(), (int)copy.size(), budget);
    if (set != (copy.size() < 10 ? -2 : 0)) std::abort();
    std::vector<float> left(piece), right(piece);
    float *outputs[2] = {left.data(), right.data()};
    // Every packet takes at least two bytes and gives 576 samples.
    const long most = (long)copy.size() / 2 * L3_GRANULE_SAMPLES;
    long total = 0;
    for (int round = 0;; round++)
    {
        const int got = (round & 1) ? d->ReadChannel(left.data(), channel, piece) : d->Read(outputs, piece);
        if (got < 0 || got > piece) std::abort();
        if (got == 0) break;
        for (int i = 0; i < got; i++)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) std::abort();
        total += got;
        if (total > most || (budget >= 0 && total > budget)) std::abort();
    }
    return 0;
}
