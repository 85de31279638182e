#include "base/files/HuffDecoder.h"

#include "base/files/CompressedBlock.h"

#include <cstring>

// Fast-table lengths that are not code lengths.
static const uint8_t HUFF_LONG_CODE = 64;  // the code is longer than 8 bits
static const uint8_t HUFF_CLUE_CODE = 96;  // the escape symbol's short code
static const int HUFF_MAX_CODE_LENGTH = 16;
static const int HUFF_MAX_NUMBER_BITS = 30;

// Reads the stream most significant bit first. Peeking past the end yields zero
// bits (as a reader that fetches ahead would see padding); taking bits past the
// end marks the reader overrun, which the decoder turns into an error.
struct HuffReader
{
    const uint8_t *Data;
    uint64_t Size;
    uint64_t Position;  // in bits
    bool Overrun;
};

static inline uint32_t PeekBits(const HuffReader &r, int n)
{
    uint64_t byte = r.Position >> 3;
    int shift = (int)(r.Position & 7);
    uint32_t word;
    if (byte + 4 <= r.Size)
    {
        const uint8_t *p = r.Data + byte;
        word = (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
    }
    else
    {
        word = 0;
        for (int i = 0; i < 4; i++)
            word = word << 8 | (byte + i < r.Size ? r.Data[byte + i] : 0);
    }
    return (word << shift) >> (32 - n);
}

static inline void SkipBits(HuffReader &r, int n)
{
    r.Position += n;
    if (r.Position > r.Size * 8)
        r.Overrun = true;
}

// getbits: the next n bits (n up to 32) as an unsigned number.
static uint32_t GetBits(HuffReader &r, int n)
{
    if (n > 16)
    {
        uint32_t high = GetBits(r, n - 16);
        return high << 16 | GetBits(r, 16);
    }
    uint32_t value = PeekBits(r, n);
    SkipBits(r, n);
    return value;
}

// getnum: 1xx codes 0..3; otherwise z zero bits, a one bit and n = z + 2 bits
// code value + 2^n - 4. Numbers wider than 30 bits are refused.
static bool GetNumber(HuffReader &r, uint32_t *value)
{
    if (PeekBits(r, 1))
    {
        *value = GetBits(r, 3) - 4;
        return !r.Overrun;
    }
    int zeros = 0;
    while (PeekBits(r, 1) == 0)
    {
        zeros++;
        SkipBits(r, 1);
        if (r.Overrun || zeros + 2 > HUFF_MAX_NUMBER_BITS)
            return false;
    }
    SkipBits(r, 1);
    int n = zeros + 2;
    uint32_t bits = GetBits(r, n);
    *value = bits + (1u << n) - 4;
    return !r.Overrun;
}

// The canonical code of one stream: per length the first code's offset into the
// symbol list (base) and the left-aligned 16-bit limit, plus the 8-bit tables.
struct HuffCode
{
    int32_t Base[HUFF_MAX_CODE_LENGTH + 1];
    uint32_t Limit[HUFF_MAX_CODE_LENGTH + 1];
    uint32_t Count[HUFF_MAX_CODE_LENGTH + 1];
    int MaxLength;
    int SymbolCount;
    uint8_t Symbols[256];
    uint8_t FastLength[256];
    uint8_t FastSymbol[256];
    int ClueLength;
};

// Reads the per-length code counts until the code space is exactly full, then
// the symbol list, and builds the lookup tables. False for an over-full code,
// codes longer than 16 bits or more than 256 symbols.
static bool ReadCode(HuffReader &r, uint8_t clue, HuffCode *code)
{
    uint32_t v = 0;
    uint32_t t = 0;
    code->MaxLength = 0;
    for (int length = 1;; length++)
    {
        if (length > HUFF_MAX_CODE_LENGTH)
            return false;
        uint32_t count;
        if (!GetNumber(r, &count) || count > 256)
            return false;
        v = 2 * v;
        code->Base[length] = (int32_t)v - (int32_t)t;
        v += count;
        t += count;
        code->Count[length] = count;
        if (v > (1u << length) || t > 256)
            return false;
        code->Limit[length] = count ? (v << (16 - length)) & 0xFFFF : 0;
        if (count != 0 && code->Limit[length] == 0)
        {
            code->MaxLength = length;
            code->Limit[length] = 0xFFFFFFFFu;
            break;
        }
    }
    code->SymbolCount = (int)t;

    // Each symbol is a step over the symbols not yet taken, starting after 255.
    bool taken[256];
    std::memset(taken, 0, sizeof(taken));
    int previous = 255;
    for (uint32_t i = 0; i < t; i++)
    {
        uint32_t step;
        if (!GetNumber(r, &step))
            return false;
        uint32_t left = step % (256 - i) + 1;
        int p = previous;
        while (left != 0)
        {
            p = (p + 1) & 255;
            if (!taken[p])
                left--;
        }
        taken[p] = true;
        code->Symbols[i] = (uint8_t)p;
        previous = p;
    }

    std::memset(code->FastLength, HUFF_LONG_CODE, sizeof(code->FastLength));
    std::memset(code->FastSymbol, 0, sizeof(code->FastSymbol));
    code->ClueLength = 0;
    uint32_t first = 0;
    uint32_t index = 0;
    for (int length = 1; length <= code->MaxLength; length++)
    {
        first = first * 2;
        for (uint32_t k = 0; k < code->Count[length]; k++, index++)
        {
            if (length > 8)
                continue;
            uint8_t symbol = code->Symbols[index];
            uint32_t start = (first + k) << (8 - length);
            uint32_t span = 1u << (8 - length);
            for (uint32_t e = start; e < start + span; e++)
            {
                code->FastSymbol[e] = symbol;
                code->FastLength[e] = symbol == clue ? HUFF_CLUE_CODE : (uint8_t)length;
            }
            if (symbol == clue)
                code->ClueLength = length;
        }
        first += code->Count[length];
    }
    return true;
}

// Applies the delta filters the type asks for over the decoded bytes.
static void ApplyFilter(uint32_t type, uint8_t *data, uint32_t size)
{
    uint32_t kind = type & ~0x100u;
    if (kind == 0x32FB || kind == 0xB2FB)
    {
        uint8_t sum = 0;
        for (uint32_t i = 0; i < size; i++)
        {
            sum = (uint8_t)(sum + data[i]);
            data[i] = sum;
        }
    }
    else if (kind == 0x34FB || kind == 0xB4FB)
    {
        uint8_t s = 0;
        uint8_t out = 0;
        for (uint32_t i = 0; i < size; i++)
        {
            s = (uint8_t)(s + data[i]);
            out = (uint8_t)(out + s);
            data[i] = out;
        }
    }
}

int HuffDecode(const uint8_t *stream, int streamSize, uint8_t *destination, int destinationSize)
{
    if (stream == nullptr || destination == nullptr || streamSize < 0 || destinationSize < 0)
        return DECOMPRESS_ERROR;
    HuffReader r = {stream, (uint64_t)streamSize, 0, false};

    uint32_t type = GetBits(r, 16);
    int sizeBits = (type & 0x8000) ? 32 : 24;
    if (type & 0x100)
        GetBits(r, sizeBits);
    uint32_t size = GetBits(r, sizeBits);
    uint8_t clue = (uint8_t)GetBits(r, 8);
    if (r.Overrun || size > (uint32_t)destinationSize)
        return DECOMPRESS_ERROR;

    HuffCode code;
    if (!ReadCode(r, clue, &code))
        return DECOMPRESS_ERROR;

    uint8_t *out = destination;
    uint8_t *const outEnd = destination + size;
    for (;;)
    {
        uint32_t index = PeekBits(r, 8);
        uint32_t length = code.FastLength[index];
        if (length <= 8)
        {
            if (out >= outEnd)
                return DECOMPRESS_ERROR;
            *out++ = code.FastSymbol[index];
            SkipBits(r, (int)length);
            if (r.Overrun)
                return DECOMPRESS_ERROR;
            continue;
        }
        uint8_t symbol;
        if (length == HUFF_CLUE_CODE)
        {
            symbol = clue;
            SkipBits(r, code.ClueLength);
        }
        else
        {
            if (code.MaxLength < 9)
                return DECOMPRESS_ERROR;
            uint32_t next = PeekBits(r, 16);
            int l = 9;
            while (l < code.MaxLength && next >= code.Limit[l])
                l++;
            int32_t at = (int32_t)(next >> (16 - l)) - code.Base[l];
            if (at < 0 || at >= code.SymbolCount)
                return DECOMPRESS_ERROR;
            symbol = code.Symbols[at];
            SkipBits(r, l);
        }
        if (r.Overrun)
            return DECOMPRESS_ERROR;
        if (symbol != clue)
        {
            if (out >= outEnd)
                return DECOMPRESS_ERROR;
            *out++ = symbol;
            continue;
        }

        // The escape: a run of the last byte, a literal byte, or the end.
        uint32_t n;
        if (!GetNumber(r, &n))
            return DECOMPRESS_ERROR;
        if (n > 0)
        {
            if (out == destination || n > (uint32_t)(outEnd - out))
                return DECOMPRESS_ERROR;
            std::memset(out, out[-1], n);
            out += n;
            continue;
        }
        uint32_t end = GetBits(r, 1);
        if (r.Overrun)
            return DECOMPRESS_ERROR;
        if (end)
            break;
        uint8_t literal = (uint8_t)GetBits(r, 8);
        if (r.Overrun || out >= outEnd)
            return DECOMPRESS_ERROR;
        *out++ = literal;
    }
    if (out != outEnd)
        return DECOMPRESS_ERROR;
    ApplyFilter(type, destination, size);
    return (int)size;
}

int DecompressHUFF(const void *block, int blockSize, void *destination, int destinationSize)
{
    CompressedBlockHeader header;
    if (destination == nullptr || !ReadCompressedBlockHeader(block, blockSize, &header))
        return 0;
    if (header.Magic != COMPRESSED_MAGIC_HUFF || header.Version != COMPRESSED_VERSION_OTHER)
        return 0;
    if (destinationSize < 0 || header.UncompressedSize > (uint32_t)destinationSize)
        return DECOMPRESS_ERROR;
    int produced = HuffDecode((const uint8_t *)block + COMPRESSED_BLOCK_HEADER_SIZE,
                              blockSize - COMPRESSED_BLOCK_HEADER_SIZE, (uint8_t *)destination,
                              (int)header.UncompressedSize);
    if (produced < 0 || (uint32_t)produced != header.UncompressedSize)
        return DECOMPRESS_ERROR;
    return produced;
}
