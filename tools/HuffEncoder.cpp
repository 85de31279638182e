#include "tools/HuffEncoder.h"

#include "base/files/CompressedBlock.h"
#include "tools/CompressedBlockWriter.h"

#include <algorithm>
#include <cstring>
#include <queue>
#include <vector>

static const int HUFF_MAX_CODE_LENGTH = 16;
// The longest run one escape codes. Numbers of 2^18 - 4 and more start with 16
// or more zero bits, a prefix whose width rule readers do not agree on; keeping
// every number below it makes the stream read the same under either rule.
static const uint32_t HUFF_MAX_RUN = (1u << 18) - 5;

// Collects bits most significant first.
class BitWriter
{
public:
    explicit BitWriter(ByteWriter *out) : mOut(out), mBits(0), mCount(0) {}

    void Write(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; i--)
        {
            mBits = mBits << 1 | ((value >> i) & 1);
            if (++mCount == 8)
            {
                mOut->WriteU8((uint8_t)mBits);
                mBits = 0;
                mCount = 0;
            }
        }
    }

    void Flush()
    {
        if (mCount != 0)
            Write(0, 8 - mCount);
    }

private:
    ByteWriter *mOut;
    uint32_t mBits;
    int mCount;
};

// getnum's code: 1xx for 0..3, else (n - 2) zero bits, a one bit and n bits of
// value - 2^n + 4, with n the width whose range [2^n - 4, 2^(n+1) - 5] holds value.
static void WriteNumber(BitWriter *bits, uint32_t value)
{
    if (value < 4)
    {
        bits->Write(4 | value, 3);
        return;
    }
    int n = 3;
    while ((uint64_t)value + 4 >= ((uint64_t)1 << (n + 1)))
        n++;
    bits->Write(0, n - 2);
    bits->Write(1, 1);
    bits->Write((uint32_t)((uint64_t)value + 4 - ((uint64_t)1 << n)), n);
}

// Huffman code lengths for the given frequencies, at most 16 bits: when the tree
// is too deep the frequencies are flattened and the tree built again.
static void BuildLengths(const uint64_t *frequencies, int *lengths)
{
    std::vector<uint64_t> f(frequencies, frequencies + 256);
    for (;;)
    {
        struct Node
        {
            uint64_t Weight;
            int Left;
            int Right;
        };
        std::vector<Node> nodes;
        typedef std::pair<uint64_t, int> Entry;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
        for (int s = 0; s < 256; s++)
        {
            lengths[s] = 0;
            if (f[s] != 0)
            {
                nodes.push_back({f[s], -1, s});
                heap.push({f[s], (int)nodes.size() - 1});
            }
        }
        while (heap.size() > 1)
        {
            Entry a = heap.top();
            heap.pop();
            Entry b = heap.top();
            heap.pop();
            nodes.push_back({a.first + b.first, a.second, b.second});
            heap.push({a.first + b.first, (int)nodes.size() - 1});
        }
        // Depth of every leaf, walking from the root.
        int maxLength = 0;
        std::vector<std::pair<int, int>> stack;
        stack.push_back({heap.top().second, 0});
        while (!stack.empty())
        {
            std::pair<int, int> top = stack.back();
            stack.pop_back();
            const Node &node = nodes[top.first];
            if (node.Left < 0)
            {
                lengths[node.Right] = top.second;
                maxLength = std::max(maxLength, top.second);
            }
            else
            {
                stack.push_back({node.Left, top.second + 1});
                stack.push_back({node.Right, top.second + 1});
            }
        }
        if (maxLength <= HUFF_MAX_CODE_LENGTH)
            return;
        for (int s = 0; s < 256; s++)
            if (f[s] != 0)
                f[s] = f[s] / 2 + 1;
    }
}

// The filtered bytes: the inverse of the decoder's running sums.
static std::vector<uint8_t> FilterData(const uint8_t *data, size_t size, HuffFilter filter)
{
    std::vector<uint8_t> bytes(data, data + size);
    if (filter == HUFF_FILTER_DELTA)
    {
        uint8_t previous = 0;
        for (size_t i = 0; i < size; i++)
        {
            uint8_t value = data[i];
            bytes[i] = (uint8_t)(value - previous);
            previous = value;
        }
    }
    else if (filter == HUFF_FILTER_DELTA2)
    {
        uint8_t previousValue = 0;
        uint8_t previousStep = 0;
        for (size_t i = 0; i < size; i++)
        {
            uint8_t step = (uint8_t)(data[i] - previousValue);
            bytes[i] = (uint8_t)(step - previousStep);
            previousStep = step;
            previousValue = data[i];
        }
    }
    return bytes;
}

// One coded token: a plain symbol, or an escape with its run length (0: a
// literal escape of Literal).
struct HuffToken
{
    bool Escape;
    uint8_t Symbol;
    uint32_t Run;
};

void EncodeHuffStream(const uint8_t *data, size_t size, ByteWriter *out, const HuffEncodeOptions &options)
{
    std::vector<uint8_t> bytes = FilterData(data, size, options.Filter);

    uint64_t byteCounts[256] = {};
    for (uint8_t b : bytes)
        byteCounts[b]++;
    int clue = options.Clue;
    if (clue < 0 || clue > 255)
    {
        clue = 0;
        for (int s = 1; s < 256; s++)
            if (byteCounts[s] < byteCounts[clue])
                clue = s;
    }

    // Tokenise: plain bytes, runs of the last byte, literal escapes of the clue value.
    std::vector<HuffToken> tokens;
    for (size_t i = 0; i < bytes.size();)
    {
        uint8_t b = bytes[i];
        if (b == clue)
            tokens.push_back({true, b, 0});
        else
            tokens.push_back({false, b, 0});
        i++;
        size_t run = 0;
        while (i + run < bytes.size() && bytes[i + run] == b)
            run++;
        if (run > HUFF_MAX_RUN)
            run = HUFF_MAX_RUN;
        if (options.MinRun > 0 && run >= (size_t)options.MinRun)
        {
            tokens.push_back({true, b, (uint32_t)run});
            i += run;
        }
    }

    uint64_t frequencies[256] = {};
    for (const HuffToken &t : tokens)
        frequencies[t.Escape ? clue : t.Symbol]++;
    frequencies[clue]++; // the end code
    // A complete code needs two symbols at least.
    int used = 0;
    for (int s = 0; s < 256; s++)
        used += frequencies[s] != 0;
    if (used < 2)
        frequencies[(clue + 1) & 255] = 1;

    int lengths[256];
    BuildLengths(frequencies, lengths);

    // Canonical order: by length, then by symbol; codes ascend in that order.
    std::vector<int> order;
    for (int s = 0; s < 256; s++)
        if (lengths[s] != 0)
            order.push_back(s);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lengths[a] < lengths[b]; });
    int maxLength = lengths[order.back()];
    uint32_t counts[HUFF_MAX_CODE_LENGTH + 1] = {};
    for (int s : order)
        counts[lengths[s]]++;
    uint32_t codes[256] = {};
    uint32_t next = 0;
    size_t at = 0;
    for (int length = 1; length <= maxLength; length++)
    {
        next <<= 1;
        for (uint32_t k = 0; k < counts[length]; k++)
            codes[order[at++]] = next++;
    }

    uint32_t type = options.Filter == HUFF_FILTER_DELTA ? 0x32FB : options.Filter == HUFF_FILTER_DELTA2 ? 0x34FB : 0x30FB;
    // A size that does not fit 24 bits needs the 32-bit fields.
    bool wide = options.WideSizes || size > 0xFFFFFF;
    if (wide)
        type |= 0x8000;
    if (options.ExtraSizeField)
        type |= 0x100;
    int sizeBits = wide ? 32 : 24;

    BitWriter bits(out);
    bits.Write(type, 16);
    if (options.ExtraSizeField)
        bits.Write(0, sizeBits);
    bits.Write((uint32_t)size, sizeBits);
    bits.Write((uint32_t)clue, 8);
    for (int length = 1; length <= maxLength; length++)
        WriteNumber(&bits, counts[length]);

    // The symbol list: each symbol as the number of untaken symbols skipped after the previous one.
    bool taken[256] = {};
    int previous = 255;
    for (int s : order)
    {
        uint32_t skipped = 0;
        for (int p = (previous + 1) & 255; p != s; p = (p + 1) & 255)
            if (!taken[p])
                skipped++;
        WriteNumber(&bits, skipped);
        taken[s] = true;
        previous = s;
    }

    for (const HuffToken &t : tokens)
    {
        if (!t.Escape)
        {
            bits.Write(codes[t.Symbol], lengths[t.Symbol]);
            continue;
        }
        bits.Write(codes[clue], lengths[clue]);
        WriteNumber(&bits, t.Run);
        if (t.Run == 0)
        {
            bits.Write(0, 1);
            bits.Write(t.Symbol, 8);
        }
    }
    bits.Write(codes[clue], lengths[clue]);
    WriteNumber(&bits, 0);
    bits.Write(1, 1);
    bits.Flush();
    // Readers that fetch two bytes at a time may look up to two bytes past the last bit.
    out->WriteU16(0);
}

void EncodeHUFF(const uint8_t *data, size_t size, ByteWriter *out, const HuffEncodeOptions &options)
{
    size_t header = WriteCompressedBlockHeader(out, COMPRESSED_MAGIC_HUFF, COMPRESSED_VERSION_OTHER, 0,
                                               (uint32_t)size, 0);
    EncodeHuffStream(data, size, out, options);
    PatchCompressedBlockTotal(out, header);
}
