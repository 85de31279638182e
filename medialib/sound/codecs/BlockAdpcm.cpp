/*
 * Turns a stream of ADPCM blocks into float samples on demand. SetData hands over the bytes and a
 * sample budget; Read then delivers what an earlier call left in Buffer, decodes whole blocks
 * straight into the caller's memory, and keeps the unused rest of a last block for the next call.
 * Each block continues from the last two samples, so blocks must be decoded in order. The bytes
 * are not copied and must stay valid until they are read.
 */
#include "medialib/sound/codecs/BlockAdpcm.h"

#include <cstring>

namespace
{

// step(S, c) for every shift and every 4-bit pattern, built once.
struct StepTable
{
    float Steps[16][16];
    StepTable()
    {
        for (int s = 0; s < 16; s++)
            for (int n = 0; n < 16; n++)
            {
                // Patterns 8 to 15 are negative in two's complement: with shift 10, pattern 9 is
                // -7 and gives -28. Shifts above 12 give 0.
                const int code = n >= 8 ? n - 16 : n;
                Steps[s][n] = s <= 12 ? (float)code * (float)(1 << (12 - s)) : 0.0f;
            }
    }
};

const StepTable &Steps()
{
    static const StepTable table;
    return table;
}

const float kFilters[4][2] = {{0.0f, 0.0f}, {0.9375f, 0.0f}, {1.796875f, -0.8125f}, {1.53125f, -0.859375f}};

int16_t BigEndian16(const uint8_t *at) { return (int16_t)(at[0] << 8 | at[1]); }

int BlockBytes(uint8_t first) { return first == ADPCM_RAW_BLOCK_MARK ? ADPCM_RAW_BLOCK_BYTES : ADPCM_CODED_BLOCK_BYTES; }

} // namespace

float AdpcmStep(int shift, int code) { return Steps().Steps[shift & 15][code & 15]; }

void AdpcmFilter(int filter, float *c1, float *c2)
{
    const int f = filter >= 0 && filter < 4 ? filter : 0;
    *c1 = kFilters[f][0];
    *c2 = kFilters[f][1];
}

void DecodeAdpcmBlockPlain(const uint8_t *block, float *prev1, float *prev2, float *output)
{
    float c1, c2;
    AdpcmFilter(block[0] >> 4, &c1, &c2);
    const float *steps = Steps().Steps[block[0] & 15];
    float p1 = *prev1, p2 = *prev2;
    for (int i = 0; i < ADPCM_BLOCK_SAMPLES; i++)
    {
        const uint8_t byte = block[1 + i / 2];
        // The high nibble comes first: 0x3A gives code 3, then 10.
        const int nibble = (i & 1) ? byte & 15 : byte >> 4;
        const float x = c1 * p1 + c2 * p2 + steps[nibble];
        output[i] = x;
        p2 = p1;
        p1 = x;
    }
    *prev1 = p1;
    *prev2 = p2;
}

void BlockAdpcmDecoder::Init()
{
    std::memset(this, 0, sizeof(*this));
    // Set after the memset, which clears this pointer too.
    DecodeBlock = DecodeAdpcmBlockPlain;
}

int BlockAdpcmDecoder::SetData(const uint8_t *data, int size, int count)
{
    // New data is refused until the budget is used up or Stop is called. The history stays, so the
    // next data continues the sound.
    if (data == nullptr || Budget > 0) return -1;
    Data = data;
    BytesLeft = size;
    Budget = count > 0 ? count : 0;
    Buffered = 0;
    BufferPosition = 0;
    return 0;
}

void BlockAdpcmDecoder::SetHistory(float prev1, float prev2)
{
    Prev1 = prev1;
    Prev2 = prev2;
}

void BlockAdpcmDecoder::GetHistory(float *prev1, float *prev2) const
{
    *prev1 = Prev1;
    *prev2 = Prev2;
}

void BlockAdpcmDecoder::Stop()
{
    Budget = 0;
    Buffered = 0;
    BufferPosition = 0;
}

// Decodes the block at Data into output and moves past it; false when the
// bytes left do not hold the whole block.
static bool DecodeNextBlock(BlockAdpcmDecoder *d, float *output)
{
    if (d->BytesLeft < 1) return false;
    const int bytes = BlockBytes(d->Data[0]);
    if (d->BytesLeft < bytes) return false;
    if (d->Data[0] == ADPCM_RAW_BLOCK_MARK)
    {
        for (int i = 0; i < ADPCM_BLOCK_SAMPLES; i++)
            output[i] = (float)BigEndian16(d->Data + 5 + 2 * i);
        // A raw block stores the history for its successor in bytes 1 to 4, ahead of its samples.
        d->Prev1 = (float)BigEndian16(d->Data + 1);
        d->Prev2 = (float)BigEndian16(d->Data + 3);
    }
    else
        d->DecodeBlock(d->Data, &d->Prev1, &d->Prev2, output);
    d->Data += bytes;
    d->BytesLeft -= bytes;
    return true;
}

int BlockAdpcmDecoder::Read(float *output, int n)
{
    if (n > Budget) n = Budget;
    if (n <= 0) return 0;
    int delivered = 0;
    const int fromBuffer = n < Buffered ? n : Buffered;
    std::memcpy(output, Buffer + BufferPosition, (size_t)fromBuffer * sizeof(float));
    Buffered -= fromBuffer;
    BufferPosition += fromBuffer;
    delivered += fromBuffer;
    bool more = true;
    while (more && n - delivered >= ADPCM_BLOCK_SAMPLES)
    {
        more = DecodeNextBlock(this, output + delivered);
        if (more) delivered += ADPCM_BLOCK_SAMPLES;
    }
    const int rest = n - delivered;
    // A rest above 0 means that Buffer was drained above, so nothing unread is overwritten.
    if (more && rest > 0 && DecodeNextBlock(this, Buffer))
    {
        std::memcpy(output + delivered, Buffer, (size_t)rest * sizeof(float));
        delivered += rest;
        Buffered = ADPCM_BLOCK_SAMPLES - rest;
        BufferPosition = rest;
    }
    else if (!more || rest > 0)
        Budget = delivered; // the bytes ran out: the stream ends with what it had
    Budget -= delivered;
    // Samples decoded beyond the budget are dropped, so they cannot leak into the next data.
    if (Budget <= 0)
    {
        Budget = 0;
        Buffered = 0;
    }
    return delivered;
}
