// The library's own intra and motion-compensated codec: key frames "MADk",
// predicted frames "MADm" that become the reference and predicted frames
// "MADe" that are not kept. 16.16 fixed-point blocks, one dequantisation
// table per frame with the transform's prescale folded in.
#pragma once

#include "medialib/movie/Codec.h"

namespace AV
{

// Bits read from 16-bit little-endian words, each from its most significant bit. Past the
// end of its bytes the reader reads zeros.
struct MadBitReader
{
    const uint8_t *Next;
    const uint8_t *End;
    uint32_t Window;
    int32_t Count;

    void Start(const uint8_t *bytes, const uint8_t *end);
    uint32_t Peek(int bits) const { return bits == 0 ? 0 : Window >> (32 - bits); }
    void Skip(int bits);
    uint32_t Read(int bits)
    {
        uint32_t v = Peek(bits);
        Skip(bits);
        return v;
    }
};

// One entry of the coefficient code table (the code without its sign bit).
struct MadRunLevelCode
{
    uint16_t Bits;
    uint8_t Length;
    uint8_t Run;
    uint8_t Level;
};
// The 111 run/level codes.
extern const MadRunLevelCode kMadRunLevelCodes[111];
extern const uint8_t kMadScan[64];
extern const uint8_t kMadQuantMatrix[64];   // entry 0 unused
extern const int32_t kMadPrescale[64];      // entry 0 unused

// A motion code: 0 -> 0; 10 kkkk -> k + 1; 11 kkkk -> k - 16.
int32_t MadReadMotion(MadBitReader *reader);

// Builds the frame's dequantisation table from the quantiser scale.
void MadBuildDequant(int32_t scale, int32_t table[64]);

// Reads one intra block into values (16.16, positions 8 x row + column); true when it had
// AC coefficients (then values hold coefficients to transform), else all 64 values are its DC.
bool MadReadIntraBlock(MadBitReader *reader, const int32_t dequant[64], int32_t values[64]);

// Two passes of the 8-point transform, in place.
void MadInverseTransform(int32_t block[64]);

// A 16.16 value as an output byte: its integer part as a 9-bit number, plus 128, clamped.
uint8_t MadOutputByte(int32_t value);

class MAD_CODEC_INTERNAL : public CODEC
{
public:
    ~MAD_CODEC_INTERNAL() override;
    int32_t Open(CodecSource *source) override;
    FRAME *GetFrame(int32_t frameNumber) override;
    int32_t GetFrameCount() override { return mFrameCounter; }
    float GetFrameRate() override { return mFramesPerSecond; }
    void ReleaseFrame(FRAME *frame) override { mPool.Release(frame); }

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }

private:
    FRAME *Decode(const ChunkSlot &chunk);
    void DecodeMacroblock(MadBitReader *reader, bool predicted, const int32_t dequant[64], uint8_t *planes,
                          const uint8_t *reference, int x, int y);

    float mFramesPerSecond = 0.0f;
    int32_t mFrameDuration = 0;
    int32_t mFirstFrame = 1;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    FRAME *mReference = nullptr;
    int32_t mFrameCounter = 0;
    bool mBroken = false; // a first frame that cannot make a movie
    FramePool mPool;
    CodecSource *mSource = nullptr;
};

} // namespace AV
