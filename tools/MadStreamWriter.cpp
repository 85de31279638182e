/*
 * Collects a MAD bit stream with one bit per vector element, then packs it into 16-bit words
 * behind a 24-byte frame header.
 */
#include "tools/MadStreamWriter.h"

#include "medialib/movie/MadCodec.h"

#include <cstdlib>
#include <cstring>

void MadBitWriter::Put(uint32_t bits, int count)
{
    for (int i = count - 1; i >= 0; --i)
        mBits.push_back((uint8_t)((bits >> i) & 1));
}

// Zero takes one bit, other values six: 1 gives 100000, 16 gives 101111, -16 gives 110000 and -1
// gives 111111. Values must lie in -16..16, the range MadEncoder keeps its vectors and brightness
// steps to.
void MadBitWriter::PutMotion(int32_t value)
{
    if (value == 0)
        Put(0, 1);
    else if (value > 0)
        Put(0x20 | (uint32_t)(value - 1), 6);
    else
        Put(0x30 | (uint32_t)(value + 16), 6);
}

void MadBitWriter::PutRunLevel(int run, int level)
{
    int magnitude = std::abs(level);
    for (const AV::MadRunLevelCode &code : AV::kMadRunLevelCodes)
        if (code.Run == run && code.Level == magnitude)
        {
            Put(code.Bits, code.Length);
            Put(level < 0 ? 1 : 0, 1);
            return;
        }
    // A pair that is not in the table takes 22 bits: 000001, the level as 10-bit two's complement,
    // then the run in 6 bits.
    Put(0x1, 6);
    Put((uint32_t)(level & 0x3FF), 10);
    Put((uint32_t)run, 6);
}

std::vector<uint8_t> MadBitWriter::Words() const
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < mBits.size(); i += 16)
    {
        uint16_t word = 0;
        for (size_t b = 0; b < 16; ++b)
            if (i + b < mBits.size() && mBits[i + b])
                word |= (uint16_t)(0x8000 >> b);
        // Low byte first, so a lone leading 1 bit is stored as the bytes 00 80.
        out.push_back((uint8_t)(word & 0xFF));
        out.push_back((uint8_t)(word >> 8));
    }
    return out;
}

std::vector<uint8_t> WriteMadFrameChunk(const char tag[4], int32_t duration, int width, int height, int8_t scale,
                                        const MadBitWriter &bits)
{
    std::vector<uint8_t> words = bits.Words();
    std::vector<uint8_t> chunk(24, 0);
    std::memcpy(chunk.data(), tag, 4);
    // The size field counts the header as well as the words.
    uint32_t size = (uint32_t)(24 + words.size());
    std::memcpy(chunk.data() + 4, &size, 4);
    std::memcpy(chunk.data() + 12, &duration, 4);
    chunk[16] = (uint8_t)width, chunk[17] = (uint8_t)(width >> 8);
    chunk[18] = (uint8_t)height, chunk[19] = (uint8_t)(height >> 8);
    chunk[21] = (uint8_t)scale;
    chunk.insert(chunk.end(), words.begin(), words.end());
    return chunk;
}
