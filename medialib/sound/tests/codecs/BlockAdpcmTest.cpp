// The block ADPCM decoder: the step rule and the filters, block buffering
// across reads, uncompressed blocks, and data that ends early.
#include "medialib/sound/codecs/BlockAdpcm.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A coded block of the given filter and shift holding codes[i] (-8..7).
std::vector<uint8_t> CodedBlock(int filter, int shift, const int codes[28])
{
    // One header byte and 28 four-bit codes, two to a byte: 1 + 14 = 15 bytes.
    std::vector<uint8_t> b(15, 0);
    b[0] = (uint8_t)(filter << 4 | shift);
    // Even codes go in the high half of a byte and odd ones in the low half. The mask keeps the
    // two's complement nibble, so -8 is stored as 8 and -1 as 15.
    for (int i = 0; i < 28; i++)
        b[1 + i / 2] |= (uint8_t)((codes[i] & 15) << ((i & 1) ? 0 : 4));
    return b;
}

void Append(std::vector<uint8_t> &to, const std::vector<uint8_t> &from) { to.insert(to.end(), from.begin(), from.end()); }

std::vector<float> Decode(const std::vector<uint8_t> &data, int count, float prev1 = 0.0f, float prev2 = 0.0f)
{
    BlockAdpcmDecoder d;
    d.Init();
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
    // function returns one.
    EXPECT_EQ(d.SetData(data.data(), (int)data.size(), count), 0);
    d.SetHistory(prev1, prev2);
    std::vector<float> out(count, -1.0f);
    // Shrinks the result to what Read delivered, so callers can tell from its size that a stream
    // ended early.
    out.resize(d.Read(out.data(), count));
    return out;
}

// Rises through all 16 codes from -8 to 7, then falls from 7 to -4 to fill the block.
const int kRamp[28] = {-8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4};

} // namespace

TEST(BlockAdpcm, ShiftScalesTheCodesAndHighShiftsOnlyPredict)
{
    const std::vector<float> twelve = Decode(CodedBlock(0, 12, kRamp), 28);
    const std::vector<float> zero = Decode(CodedBlock(0, 0, kRamp), 28);
    ASSERT_EQ(twelve.size(), 28u);
    for (int i = 0; i < 28; i++)
    {
        EXPECT_EQ(twelve[i], (float)kRamp[i]) << i;
        // The step is 2 to the power of 12 - shift: 1 at shift 12 and 4096 at shift 0, where code
        // -8 gives -32768.
        EXPECT_EQ(zero[i], 4096.0f * kRamp[i]) << i;
    }
    // Shifts 13..15 give steps of 0: filter 1 only decays the history.
    for (int shift = 13; shift <= 15; shift++)
    {
        const std::vector<float> out = Decode(CodedBlock(1, shift, kRamp), 28, 1000.0f, 0.0f);
        float expected = 1000.0f;
        for (int i = 0; i < 28; i++)
        {
            // The codes add nothing, so 1000 becomes 937.5, then 878.90625, and so on.
            expected = 0.9375f * expected;
            EXPECT_EQ(out[i], expected) << shift << " " << i;
        }
    }
}

TEST(BlockAdpcm, FiltersPredictFromTheLastTwoSamplesAndUndefinedFiltersActAsNone)
{
    const float coefficients[4][2] = {{0.0f, 0.0f}, {0.9375f, 0.0f}, {1.796875f, -0.8125f}, {1.53125f, -0.859375f}};
    for (int filter = 0; filter < 16; filter++)
    {
        const std::vector<float> out = Decode(CodedBlock(filter, 12, kRamp), 28, 300.0f, -200.0f);
        // Filters 4 to 15 fall back to row 0, which predicts nothing.
        const float *c = coefficients[filter < 4 ? filter : 0];
        float p1 = 300.0f, p2 = -200.0f;
        for (int i = 0; i < 28; i++)
        {
            // With filter 2 the first sample is 1.796875 * 300 + 0.8125 * 200 - 8 = 693.5625. The
            // comparison is exact, so this sum has to round just as the decoder's does.
            const float x = c[0] * p1 + c[1] * p2 + (float)kRamp[i];
            EXPECT_EQ(out[i], x) << filter << " " << i;
            p2 = p1;
            p1 = x;
        }
    }
}

TEST(BlockAdpcm, PartialReadsKeepTheRestOfTheBlock)
{
    std::vector<uint8_t> data = CodedBlock(0, 12, kRamp);
    int second[28];
    // Halving keeps the values between -3 and 4, inside the code range, and makes the second block
    // differ from the first.
    for (int i = 0; i < 28; i++)
        second[i] = -kRamp[i] / 2;
    Append(data, CodedBlock(0, 12, second));
    BlockAdpcmDecoder d;
    d.Init();
    ASSERT_EQ(d.SetData(data.data(), (int)data.size(), 56), 0);
    std::vector<float> out(56);
    EXPECT_EQ(d.Read(out.data(), 30), 30);
    // Thirty samples need both blocks, 56 samples, so 26 stay buffered and the data pointer has
    // moved 2 * 15 bytes.
    EXPECT_EQ(d.Buffered, 26);
    EXPECT_EQ(d.Data, data.data() + 30); // two blocks decoded
    EXPECT_EQ(d.Read(out.data() + 30, 100), 26);
    for (int i = 0; i < 56; i++)
        EXPECT_EQ(out[i], (float)(i < 28 ? kRamp[i] : second[i - 28])) << i;
    // The budget is used up: nothing more, and a new stream is taken.
    EXPECT_EQ(d.Read(out.data(), 10), 0);
    EXPECT_EQ(d.SetData(data.data(), (int)data.size(), 5), 0);
    // The stream just accepted still owes its 5 samples, so another is refused until they are
    // read.
    EXPECT_EQ(d.SetData(data.data(), (int)data.size(), 5), -1);
    EXPECT_EQ(d.SetData(nullptr, 0, 5), -1);
}

TEST(BlockAdpcm, UncompressedBlockSetsTheHistoryMidStream)
{
    std::vector<uint8_t> data = CodedBlock(0, 12, kRamp);
    const int16_t prev1 = 12000, prev2 = 11000;
    data.push_back(ADPCM_RAW_BLOCK_MARK);
    // The header holds the newest history sample first, then the older one, each with its high
    // byte first. With the mark and 28 samples the block takes 1 + 4 + 56 = 61 bytes.
    for (int16_t v : {prev1, prev2})
    {
        data.push_back((uint8_t)((uint16_t)v >> 8));
        data.push_back((uint8_t)v);
    }
    for (int i = 0; i < 28; i++)
    {
        const int16_t v = (int16_t)(-1000 * i);
        data.push_back((uint8_t)((uint16_t)v >> 8));
        data.push_back((uint8_t)v);
    }
    // Zero codes leave the pure prediction, which shows the history in use: 21562.5 - 8937.5 =
    // 12625 for the first sample.
    const int zeros[28] = {};
    Append(data, CodedBlock(2, 12, zeros));
    const std::vector<float> out = Decode(data, 84);
    ASSERT_EQ(out.size(), 84u);
    for (int i = 0; i < 28; i++)
        EXPECT_EQ(out[28 + i], -1000.0f * i);
    // The coded block after it continues from the header's history, not from the raw samples.
    EXPECT_EQ(out[56], 1.796875f * 12000.0f - 0.8125f * 11000.0f);
    EXPECT_EQ(out[57], 1.796875f * out[56] - 0.8125f * 12000.0f);
}

TEST(BlockAdpcm, DataShorterThanTheBudgetEndsTheStreamAtItsLastWholeBlock)
{
    std::vector<uint8_t> data = CodedBlock(0, 12, kRamp);
    Append(data, CodedBlock(0, 12, kRamp));
    data.pop_back(); // the second block is cut
    BlockAdpcmDecoder d;
    d.Init();
    ASSERT_EQ(d.SetData(data.data(), (int)data.size(), 1000), 0);
    std::vector<float> out(1000);
    // Of the 29 bytes left, the first 15 make a whole block. The 14 after it are not decoded in
    // part, so the read returns 28 and the rest of the 1000-sample budget is dropped.
    EXPECT_EQ(d.Read(out.data(), 40), 28);
    EXPECT_EQ(d.Read(out.data(), 40), 0);
    // A cut uncompressed block is refused the same way.
    std::vector<uint8_t> raw(30, 0);
    // Thirty bytes would hold two coded blocks, but the mark asks for 61, so nothing is decoded.
    raw[0] = ADPCM_RAW_BLOCK_MARK;
    EXPECT_EQ(Decode(raw, 28).size(), 0u);
}
