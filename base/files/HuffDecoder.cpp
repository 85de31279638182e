#include "base/files/HuffDecoder.h"

#include "base/files/CompressedBlock.h"

#include <cstring>

static const int HUFF_MAX_CODE_LENGTH = 16;
static const int HUFF_MAX_NUMBER_BITS = 30;

// The first-level table resolves every code of up to HUFF_TABLE_BITS bits in
// one lookup (wider than the 8 bits the coding needs), and as many of the
// following codes (up to four symbols in all) as lie wholly within the bits
// looked up. An entry holds the bits its symbols take in bits 0-5 (so that
// the bit buffer shifts by the entry itself), HUFF_ENTRY_LONG (a prefix of a
// longer code) and HUFF_ENTRY_CLUE (the escape symbol's own code, which
// always takes the escape path; neither is ever a later symbol of an entry)
// in bits 6-7, the number of symbols in bits 8-10, the first code's length in
// bits 16-20, and the symbols in bits 32-63, first symbol lowest.
static const int HUFF_TABLE_BITS = 11;
static const int HUFF_ENTRY_SYMBOLS = 4;
static const uint64_t HUFF_ENTRY_LONG = 0x80;
static const uint64_t HUFF_ENTRY_CLUE = 0x40;
static const uint64_t HUFF_ENTRY_SPECIAL = HUFF_ENTRY_LONG | HUFF_ENTRY_CLUE;

static inline uint64_t HuffEntry(uint32_t symbols, uint32_t bits, uint32_t count, uint32_t firstLength)
{
    return bits | count << 8 | firstLength << 16 | (uint64_t)symbols << 32;
}

static inline int EntryBits(uint64_t entry)
{
    return (int)(entry & 0x3F);
}

static inline int EntrySymbols(uint64_t entry)
{
    return (int)(entry >> 8 & 7);
}

static inline int EntryFirstLength(uint64_t entry)
{
    return (int)(entry >> 16 & 0x1F);
}

static inline uint8_t EntryFirstSymbol(uint64_t entry)
{
    return (uint8_t)(entry >> 32);
}

// Reads the stream most significant bit first through a 64-bit buffer that
// is refilled eight bytes at a time (a byte at a time near the end). Bytes
// past the end read as zero (as a reader that fetches ahead would see
// padding); taking bits past the end is an overrun, which the decoder turns
// into an error.
struct HuffReader
{
    const uint8_t *Data;
    uint64_t Size;   // bytes
    uint64_t Next;   // the next byte to load; may pass Size (zero bytes)
    uint64_t Bits;   // the next bit is bit 63
    int Count;       // bits held; the bits below them are zero or the stream's next bits
};

static inline void Refill(HuffReader &r)
{
    if (r.Next + 8 <= r.Size)
    {
        uint64_t word;
        std::memcpy(&word, r.Data + r.Next, 8);
        r.Bits |= __builtin_bswap64(word) >> r.Count;
        r.Next += (uint64_t)(63 - r.Count) >> 3;
        r.Count |= 56;
        return;
    }
    while (r.Count <= 56)
    {
        uint64_t byte = r.Next < r.Size ? r.Data[r.Next] : 0;
        r.Bits |= byte << (56 - r.Count);
        r.Next++;
        r.Count += 8;
    }
}

static inline bool Overrun(const HuffReader &r)
{
    return r.Next * 8 - (uint64_t)r.Count > r.Size * 8;
}

// The next n bits (1 to 32; the buffer holds at least that many).
static inline uint32_t PeekBits(const HuffReader &r, int n)
{
    return (uint32_t)(r.Bits >> (64 - n));
}

static inline void SkipBits(HuffReader &r, int n)
{
    r.Bits <<= n;
    r.Count -= n;
}

// getbits: the next n bits (n up to 32) as an unsigned number (for n above 16
// the high n - 16 bits then the low 16, which is the same number).
static uint32_t GetBits(HuffReader &r, int n)
{
    if (r.Count < n)
        Refill(r);
    uint32_t value = PeekBits(r, n);
    SkipBits(r, n);
    return value;
}

// getnum: 1xx codes 0..3; otherwise z zero bits, a one bit and n = z + 2 bits
// code value + 2^n - 4. Numbers wider than 30 bits are refused.
static bool GetNumber(HuffReader &r, uint32_t *value)
{
    Refill(r);
    if (r.Bits >> 63)
    {
        *value = GetBits(r, 3) - 4;
        return !Overrun(r);
    }
    // Past the end the stream reads as zeros, so a run of zeros ends within
    // the refusal limit or is refused.
    int zeros = r.Bits != 0 ? __builtin_clzll(r.Bits) : 64;
    if (zeros + 2 > HUFF_MAX_NUMBER_BITS)
        return false;
    SkipBits(r, zeros + 1);
    int n = zeros + 2;
    uint32_t bits = GetBits(r, n);
    *value = bits + (1u << n) - 4;
    return !Overrun(r);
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
    uint64_t Table[1 << HUFF_TABLE_BITS];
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

    // One symbol per entry first, then more wherever they fit.
    for (uint64_t &entry : code->Table)
        entry = HUFF_ENTRY_LONG;
    code->ClueLength = 0;
    uint32_t first = 0;
    uint32_t index = 0;
    for (int length = 1; length <= code->MaxLength; length++)
    {
        first = first * 2;
        for (uint32_t k = 0; k < code->Count[length]; k++, index++)
        {
            if (length > HUFF_TABLE_BITS)
                continue;
            uint8_t symbol = code->Symbols[index];
            uint64_t entry = HuffEntry(symbol, (uint32_t)length, 1, (uint32_t)length) |
                             (symbol == clue ? HUFF_ENTRY_CLUE : 0);
            uint32_t start = (first + k) << (HUFF_TABLE_BITS - length);
            uint32_t span = 1u << (HUFF_TABLE_BITS - length);
            for (uint32_t e = start; e < start + span; e++)
                code->Table[e] = entry;
            if (symbol == clue)
                code->ClueLength = length;
        }
        first += code->Count[length];
    }
    // A later code is known when all its bits lie within the index. Only the
    // first symbol and the flags of an entry are read for it, which extending
    // an entry does not change.
    const uint32_t mask = (1u << HUFF_TABLE_BITS) - 1;
    uint8_t single[1 << HUFF_TABLE_BITS];
    for (uint32_t i = 0; i <= mask; i++)
        single[i] = (uint8_t)EntryFirstLength(code->Table[i]);
    for (uint32_t i = 0; i <= mask; i++)
    {
        uint64_t entry = code->Table[i];
        if (entry & HUFF_ENTRY_SPECIAL)
            continue;
        uint32_t symbols = EntryFirstSymbol(entry);
        int used = single[i];
        int count = 1;
        while (count < HUFF_ENTRY_SYMBOLS)
        {
            uint32_t next = (i << used) & mask;
            int l = single[next];
            uint64_t nextEntry = code->Table[next];
            if (l == 0 || used + l > HUFF_TABLE_BITS || (nextEntry & HUFF_ENTRY_SPECIAL))
                break;
            symbols |= (uint32_t)EntryFirstSymbol(nextEntry) << (8 * count);
            used += l;
            count++;
        }
        code->Table[i] = HuffEntry(symbols, (uint32_t)used, (uint32_t)count, single[i]);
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

// Decodes one symbol the careful way: a short code near the end of the
// output, the escape symbol, or a code longer than the table. Returns false
// for a corrupt stream, else sets *symbol.
static bool DecodeSymbol(HuffReader &r, const HuffCode &code, uint8_t clue, uint8_t *symbol)
{
    uint64_t entry = code.Table[PeekBits(r, HUFF_TABLE_BITS)];
    if (!(entry & HUFF_ENTRY_SPECIAL))
    {
        *symbol = EntryFirstSymbol(entry);
        SkipBits(r, EntryFirstLength(entry));
        return true;
    }
    if (entry & HUFF_ENTRY_CLUE)
    {
        *symbol = clue;
        SkipBits(r, code.ClueLength);
        return true;
    }
    if (code.MaxLength <= HUFF_TABLE_BITS)
        return false;
    // Codes of up to the table's width never get here, so the search for the
    // length can start above it: below, no limit is ever passed.
    uint32_t next = PeekBits(r, 16);
    int l = HUFF_TABLE_BITS + 1;
    while (l < code.MaxLength && next >= code.Limit[l])
        l++;
    int32_t at = (int32_t)(next >> (16 - l)) - code.Base[l];
    if (at < 0 || at >= code.SymbolCount)
        return false;
    *symbol = code.Symbols[at];
    SkipBits(r, l);
    return true;
}

int HuffDecode(const uint8_t *stream, int streamSize, uint8_t *destination, int destinationSize)
{
    if (stream == nullptr || destination == nullptr || streamSize < 0 || destinationSize < 0)
        return DECOMPRESS_ERROR;
    HuffReader r = {stream, (uint64_t)streamSize, 0, 0, 0};

    uint32_t type = GetBits(r, 16);
    int sizeBits = (type & 0x8000) ? 32 : 24;
    if (type & 0x100)
        GetBits(r, sizeBits);
    uint32_t size = GetBits(r, sizeBits);
    uint8_t clue = (uint8_t)GetBits(r, 8);
    if (Overrun(r) || size > (uint32_t)destinationSize)
        return DECOMPRESS_ERROR;

    HuffCode code;
    if (!ReadCode(r, clue, &code))
        return DECOMPRESS_ERROR;

    uint8_t *out = destination;
    uint8_t *const outEnd = destination + size;
    for (;;)
    {
        // A full buffer holds at least 56 bits: five table entries of up to
        // 11 bits, four symbols each, so the output needs room for 20. The
        // bit buffer stays in registers for the run of table hits.
        Refill(r);
        if (Overrun(r))
            return DECOMPRESS_ERROR;
        if (outEnd - out >= 20)
        {
            uint64_t bits = r.Bits;
            int count = r.Count;
            uint64_t entry = code.Table[bits >> (64 - HUFF_TABLE_BITS)];
            if (entry & HUFF_ENTRY_CLUE)
            {
                // The escape right after a refill: with at least 45 bits left
                // after the escape symbol, every number below 2^23 and the
                // literal or end code that may follow are in the buffer.
                bits <<= code.ClueLength;
                count -= code.ClueLength;
                uint32_t n;
                if (bits >> 63)
                {
                    n = (uint32_t)(bits >> 61) - 4;
                    bits <<= 3;
                    count -= 3;
                }
                else
                {
                    int zeros = bits != 0 ? __builtin_clzll(bits) : 64;
                    if (zeros > 20)
                        goto careful;
                    int width = zeros + 2;
                    bits <<= zeros + 1;
                    n = (uint32_t)(bits >> (64 - width)) + (1u << width) - 4;
                    bits <<= width;
                    count -= zeros + 1 + width;
                }
                if (n > 0)
                {
                    if (out == destination || n > (uint32_t)(outEnd - out))
                        return DECOMPRESS_ERROR;
                    // Runs up to a few hundred bytes (a record's zero padding)
                    // are stored 16 bytes at a time, over-writing at most 15
                    // bytes that the output still has room for.
                    uint64_t pattern = 0x0101010101010101ull * out[-1];
                    if (n <= 16 || (n <= 512 && (uint32_t)(outEnd - out) >= n + 16))
                    {
                        for (uint32_t i = 0; i < n; i += 16)
                        {
                            std::memcpy(out + i, &pattern, 8);
                            std::memcpy(out + i + 8, &pattern, 8);
                        }
                    }
                    else
                        std::memset(out, out[-1], n);
                    out += n;
                }
                else if (bits >> 63)
                {
                    r.Bits = bits << 1;
                    r.Count = count - 1;
                    if (Overrun(r))
                        return DECOMPRESS_ERROR;
                    break;
                }
                else
                {
                    *out++ = (uint8_t)(bits >> 55);
                    bits <<= 9;
                    count -= 9;
                }
                r.Bits = bits;
                r.Count = count;
                continue;
            }
            int k = 0;
            for (; k < 5; k++)
            {
                if (entry & HUFF_ENTRY_SPECIAL)
                    break;
                uint32_t symbols = (uint32_t)(entry >> 32);
                std::memcpy(out, &symbols, 4);
                out += EntrySymbols(entry);
                bits <<= entry & 63;
                count -= EntryBits(entry);
                entry = code.Table[bits >> (64 - HUFF_TABLE_BITS)];
            }
            r.Bits = bits;
            r.Count = count;
            if (k != 0)
                continue;
        }

    careful:
        uint8_t symbol;
        if (!DecodeSymbol(r, code, clue, &symbol) || Overrun(r))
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
        if (Overrun(r))
            return DECOMPRESS_ERROR;
        if (end)
            break;
        uint8_t literal = (uint8_t)GetBits(r, 8);
        if (Overrun(r) || out >= outEnd)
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
