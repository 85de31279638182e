/*
 * Encodes 16-bit samples into 4-bit ADPCM blocks by trying the filter and shift pairs and keeping
 * the one that decodes closest. The encoder state carries the decoder's last two outputs from
 * block to block, so blocks must be coded in playing order with the same state. The remaining
 * functions write uncompressed blocks, rearrange coded blocks into a 16-byte layout and put a file
 * header before them.
 */
#include "tools/AdpcmEncoder.h"
#include "medialib/sound/codecs/BlockAdpcm.h"

#include <cmath>
#include <cstring>

// Codes one block with the given filter and shift; answers the squared error.
static double TryBlock(const int16_t *samples, int filter, int shift, const AdpcmEncoderState &start,
                       uint8_t out[15], AdpcmEncoderState *end)
{
    float c1, c2;
    AdpcmFilter(filter, &c1, &c2);
    // The size of one code step: 4096 at shift 0, 1 at shift 12. A larger shift would make the
    // shift count negative.
    const float scale = (float)(1 << (12 - shift));
    float p1 = start.Prev1, p2 = start.Prev2;
    double error = 0.0;
    out[0] = (uint8_t)(filter << 4 | shift);
    // The codes are OR-ed in two to a byte, so the bytes must start at zero.
    std::memset(out + 1, 0, 14);
    for (int i = 0; i < ADPCM_BLOCK_SAMPLES; i++)
    {
        // Predicts from decoded values, not from the input, so the coding error of earlier samples
        // is taken into account.
        const float predicted = c1 * p1 + c2 * p2;
        long code = std::lround(((float)samples[i] - predicted) / scale);
        if (code < -8) code = -8;
        if (code > 7) code = 7;
        const float x = predicted + AdpcmStep(shift, (int)code);
        const double d = (double)x - samples[i];
        error += d * d;
        // Even samples take the high nibble. A code of -3 is stored as 13, its low four bits.
        out[1 + i / 2] |= (uint8_t)((code & 15) << ((i & 1) ? 0 : 4));
        p2 = p1;
        p1 = x;
    }
    end->Prev1 = p1;
    end->Prev2 = p2;
    return error;
}

void EncodeAdpcmBlock(const int16_t samples[28], AdpcmEncoderState *state, uint8_t out[15])
{
    // A negative best means no candidate yet, so the first one is taken and out is filled. On
    // equal errors the earlier pair stays.
    double best = -1.0;
    AdpcmEncoderState bestEnd;
    for (int filter = 0; filter < 4; filter++)
        for (int shift = 0; shift <= 12; shift++)
        {
            uint8_t block[15];
            AdpcmEncoderState end;
            const double error = TryBlock(samples, filter, shift, *state, block, &end);
            if (best < 0.0 || error < best)
            {
                best = error;
                bestEnd = end;
                std::memcpy(out, block, 15);
            }
        }
    *state = bestEnd;
}

std::vector<uint8_t> EncodeAdpcm(const int16_t *samples, int count, AdpcmEncoderState *state)
{
    std::vector<uint8_t> out;
    for (int at = 0; at < count; at += ADPCM_BLOCK_SAMPLES)
    {
        // Zeros pad the last block: 30 samples make two blocks, the second with 26 zeros.
        int16_t block[ADPCM_BLOCK_SAMPLES] = {};
        for (int i = 0; i < ADPCM_BLOCK_SAMPLES && at + i < count; i++)
            block[i] = samples[at + i];
        uint8_t coded[15];
        EncodeAdpcmBlock(block, state, coded);
        out.insert(out.end(), coded, coded + 15);
    }
    return out;
}

void AppendAdpcmRawBlock(std::vector<uint8_t> &out, int16_t prev1, int16_t prev2, const int16_t samples[28],
                         AdpcmEncoderState *state)
{
    // 1 mark byte and 30 values of 2 bytes, high byte first, make 61 bytes.
    out.push_back(ADPCM_RAW_BLOCK_MARK);
    auto put = [&](int16_t v) {
        out.push_back((uint8_t)((uint16_t)v >> 8));
        out.push_back((uint8_t)v);
    };
    put(prev1);
    put(prev2);
    for (int i = 0; i < ADPCM_BLOCK_SAMPLES; i++)
        put(samples[i]);
    // The history becomes the two given values, not the last two samples.
    state->Prev1 = prev1;
    state->Prev2 = prev2;
}

std::vector<uint8_t> RepackAdpcmAsPsx(const uint8_t *blocks, int bytes)
{
    std::vector<uint8_t> out;
    for (int at = 0; at + ADPCM_CODED_BLOCK_BYTES <= bytes; at += ADPCM_CODED_BLOCK_BYTES)
    {
        // An uncompressed block has no 4-bit codes to rearrange, so the whole result is dropped.
        if (blocks[at] == ADPCM_RAW_BLOCK_MARK) return {};
        out.push_back(blocks[at]);
        out.push_back(0);
        // Swaps the nibbles: 0x3A becomes 0xA3.
        for (int i = 1; i < ADPCM_CODED_BLOCK_BYTES; i++)
            out.push_back((uint8_t)(blocks[at + i] << 4 | blocks[at + i] >> 4));
    }
    return out;
}

std::vector<uint8_t> WrapVag(const std::vector<uint8_t> &psxBlocks, int sampleRate)
{
    std::vector<uint8_t> out(48, 0);
    std::memcpy(out.data(), "VAGp", 4);
    // The header's numbers are stored high byte first, whatever the host's order.
    auto big = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            out[at + i] = (uint8_t)(v >> (24 - 8 * i));
    };
    big(4, 0x20);
    big(12, (uint32_t)psxBlocks.size());
    big(16, (uint32_t)sampleRate);
    std::memcpy(out.data() + 32, "vexorun", 7);
    out.insert(out.end(), psxBlocks.begin(), psxBlocks.end());
    return out;
}
