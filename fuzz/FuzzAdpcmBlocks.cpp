// Fuzz target: ADPCM blocks read through the decoder in pieces. The first
// four bytes give the sample count and the piece size; the rest are blocks.
// The decoder delivers exactly the samples of the whole blocks that the bytes
// hold, cut to the count, and reads nothing past the bytes.
#include "medialib/sound/codecs/BlockAdpcm.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5 || size > 65536) return 0;
    const int count = data[0] | data[1] << 8;
    const int piece = 1 + data[2] % 64;
    const uint8_t *blocks = data + 4;
    const int bytes = (int)size - 4;
    std::vector<uint8_t> copy(blocks, blocks + bytes); // exact size, so a read past it is caught
    int decodable = 0;
    for (int at = 0; at < bytes;)
    {
        const int length = copy[at] == ADPCM_RAW_BLOCK_MARK ? ADPCM_RAW_BLOCK_BYTES : ADPCM_CODED_BLOCK_BYTES;
        if (bytes - at < length) break;
        at += length;
        decodable += ADPCM_BLOCK_SAMPLES;
    }
    BlockAdpcmDecoder d;
    d.Init();
    if (d.SetData(copy.data(), bytes, count) != 0) std::abort();
    std::vector<float> out(piece);
    int total = 0;
    for (;;)
    {
        const int got = d.Read(out.data(), piece);
        if (got < 0 || got > piece) std::abort();
        if (got == 0) break;
        total += got;
    }
    if (total != (count < decodable ? count : decodable)) std::abort();
    return 0;
}
