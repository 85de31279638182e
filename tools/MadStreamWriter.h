// Writes the movie codec's "MAD" frame chunks: the bit writer of its 16-bit
// word stream (each word little-endian, filled from its most significant
// bit) and the codes a frame is made of: block DC values, run/level codes,
// escapes, end of block, macroblock heads and motion codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class MadBitWriter
{
public:
    void Put(uint32_t bits, int count);
    void PutMotion(int32_t value);             // -16 .. 16
    void PutDc(int32_t value) { Put((uint32_t)(value & 0xFF), 8); }
    void PutRunLevel(int run, int level);      // a table code with its sign, else an escape
    void PutEndOfBlock() { Put(0x2, 2); }
    void Append(const MadBitWriter &other) { mBits.insert(mBits.end(), other.mBits.begin(), other.mBits.end()); }
    size_t BitCount() const { return mBits.size(); }
    // The stream's words, the last one padded with zeros.
    std::vector<uint8_t> Words() const;

private:
    std::vector<uint8_t> mBits;
};

// A frame chunk: tag ("MADk", "MADm", "MADe"), duration (milliseconds x 65536), size, quantiser
// scale and the bit stream.
std::vector<uint8_t> WriteMadFrameChunk(const char tag[4], int32_t duration, int width, int height, int8_t scale,
                                        const MadBitWriter &bits);
