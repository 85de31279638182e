#include "base/files/HuffDecoder.h"

#include "base/files/CompressedBlock.h"

#include <cstring>

static const int HUFF_MAX_CODE_LENGTH = 16;
static const int HUFF_MAX_NUMBER_BITS = 30;

// The first-level table resolves every code of up to HUFF_TABLE_BITS bits in
// one lookup (wider than the 8 bits the coding needs), and as many of the
// following codes (up to three symbols in all) as lie wholly within the bits
// looked up. An entry is a step byte and the symbols: the step holds the bits
// the symbols take in bits 0-3 (bits 4-5 stay clear, so that the bit buffer
// shifts by the step itself) and the number of symbols in bits 6-7; the
// symbols sit in a 32-bit word, first symbol lowest, so that one 4-byte store
// writes them all. A count of 0 marks an entry that takes the careful path:
// the prefix of a longer code (a step of 0) or the escape symbol's own code
// (HUFF_STEP_CLUE); neither is ever a later symbol of an entry.
static const int HUFF_TABLE_BITS = 12;
static const int HUFF_ENTRY_SYMBOLS = 3;
static const uint32_t HUFF_STEP_COUNT = 0xC0;
static const uint32_t HUFF_STEP_CLUE = 0x20;
static_assert(HUFF_TABLE_BITS <= 13, "a step's bit count fits bits 0-3, and an escape's number fits a refilled buffer");

// The fast path takes HUFF_FAST_ENTRIES entries per refill of eight stream
// bytes. Such a refill fills all 64 bits of the buffer, so the entries leave
// a whole index of stream bits for the lookup of the next one, which thus runs
// ahead of the refill. Each entry is stored as 4 bytes of which up to three
// are symbols, and a short run as 32 bytes, within HUFF_FAST_ROOM.
static const int HUFF_FAST_ENTRIES = 4;
static const int HUFF_FAST_ROOM = 16;
static_assert(HUFF_FAST_ENTRIES * HUFF_TABLE_BITS <= 64 - HUFF_TABLE_BITS, "the next lookup reads stream bits");
static_assert(HUFF_FAST_ENTRIES * HUFF_TABLE_BITS <= 56, "a refill counts at least 56 bits");
static_assert(HUFF_FAST_ROOM > HUFF_FAST_ENTRIES * HUFF_ENTRY_SYMBOLS, "the last 4-byte store stays in the output");

static inline uint8_t HuffStep(uint32_t bits, uint32_t count)
{
    return (uint8_t)(bits | count << 6);
}

static inline int StepBits(uint32_t step)
{
    return (int)(step & 0xF);
}

static inline int StepSymbols(uint32_t step)
{
    return (int)(step >> 6);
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
// symbol list (base) and the left-aligned 16-bit limit, plus the lookup table.
struct HuffCode
{
    uint8_t Step[1 << HUFF_TABLE_BITS];   // first, so that it is addressed without an offset
    int32_t Base[HUFF_MAX_CODE_LENGTH + 1];
    uint32_t Limit[HUFF_MAX_CODE_LENGTH + 1];
    uint32_t Count[HUFF_MAX_CODE_LENGTH + 1];
    int MaxLength;
    int SymbolCount;
    uint8_t Symbols[256];
    uint32_t EntrySymbols[1 << HUFF_TABLE_BITS];
    uint8_t FirstLength[1 << HUFF_TABLE_BITS];   // 0 for the prefix of a longer code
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
    std::memset(code->Step, 0, sizeof(code->Step));
    std::memset(code->EntrySymbols, 0, sizeof(code->EntrySymbols));
    std::memset(code->FirstLength, 0, sizeof(code->FirstLength));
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
            uint8_t step = symbol == clue ? (uint8_t)HUFF_STEP_CLUE : HuffStep((uint32_t)length, 1);
            uint32_t start = (first + k) << (HUFF_TABLE_BITS - length);
            uint32_t span = 1u << (HUFF_TABLE_BITS - length);
            for (uint32_t e = start; e < start + span; e++)
            {
                code->Step[e] = step;
                code->EntrySymbols[e] = symbol;
                code->FirstLength[e] = (uint8_t)length;
            }
            if (symbol == clue)
                code->ClueLength = length;
        }
        first += code->Count[length];
    }
    // A later code is known when all its bits lie within the index. Only the
    // first symbol and whether an entry takes the careful path are read for
    // it, which extending an entry does not change.
    const uint32_t mask = (1u << HUFF_TABLE_BITS) - 1;
    for (uint32_t i = 0; i <= mask; i++)
    {
        if (!(code->Step[i] & HUFF_STEP_COUNT))
            continue;
        uint32_t symbols = code->EntrySymbols[i] & 0xFF;
        int used = code->FirstLength[i];
        int count = 1;
        while (count < HUFF_ENTRY_SYMBOLS)
        {
            uint32_t next = (i << used) & mask;
            int l = code->FirstLength[next];
            if (!(code->Step[next] & HUFF_STEP_COUNT) || used + l > HUFF_TABLE_BITS)
                break;
            symbols |= (code->EntrySymbols[next] & 0xFF) << (8 * count);
            used += l;
            count++;
        }
        code->Step[i] = HuffStep((uint32_t)used, (uint32_t)count);
        code->EntrySymbols[i] = symbols;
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
    uint32_t index = PeekBits(r, HUFF_TABLE_BITS);
    uint32_t step = code.Step[index];
    if (step & HUFF_STEP_COUNT)
    {
        *symbol = (uint8_t)code.EntrySymbols[index];
        SkipBits(r, code.FirstLength[index]);
        return true;
    }
    if (step & HUFF_STEP_CLUE)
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

// Loads the next eight stream bytes below the bits held; the buffer then
// holds 64 stream bits, at least 56 of them counted.
static inline void RefillWord(const uint8_t *data, uint64_t &next, uint64_t &bits, int &count)
{
    uint64_t word;
    std::memcpy(&word, data + next, 8);
    bits |= __builtin_bswap64(word) >> count;
    next += (uint64_t)(63 - count) >> 3;
    count |= 56;
}

enum HuffFastResult
{
    HUFF_FAST_CAREFUL,   // the next symbol needs the careful path
    HUFF_FAST_END,       // the end code was read
    HUFF_FAST_ERROR,     // a run before any byte or past the output
};

// The fast path: table lookups and escapes read in place while eight stream
// bytes are left to load and the output has HUFF_FAST_ROOM bytes of room,
// with the reader in registers. It stays out of line so that the step table
// is addressed as a register plus the index, which the load of every lookup
// finishes a cycle sooner than a stack slot plus an offset.
__attribute__((noinline)) static HuffFastResult DecodeFast(HuffReader &r, const HuffCode &code, uint8_t *destination,
                                                           uint8_t *outEnd, uint8_t **outAt)
{
    const uint8_t *const stream = r.Data;
    const uint64_t size = r.Size;
    uint64_t bits = r.Bits;
    int count = r.Count;
    uint64_t next = r.Next;
    uint8_t *out = *outAt;
    HuffFastResult result = HUFF_FAST_CAREFUL;
    while (next + 8 <= size && outEnd - out >= HUFF_FAST_ROOM)
    {
        RefillWord(stream, next, bits, count);
        uint32_t step = code.Step[bits >> (64 - HUFF_TABLE_BITS)];
        for (;;)
        {
            for (int k = 0; k < HUFF_FAST_ENTRIES; k++)
            {
                if (!(step & HUFF_STEP_COUNT))
                    goto special;
                uint32_t symbols = code.EntrySymbols[bits >> (64 - HUFF_TABLE_BITS)];
                std::memcpy(out, &symbols, 4);
                out += StepSymbols(step);
                bits <<= step & 63;
                count -= StepBits(step);
                step = code.Step[bits >> (64 - HUFF_TABLE_BITS)];
            }
            if (next + 8 > size || outEnd - out < HUFF_FAST_ROOM)
                goto done;
            RefillWord(stream, next, bits, count);
        }
    special:
        if (!(step & HUFF_STEP_CLUE) || next + 8 > size)
            break;
        {
            // The escape, after a refill: with at least 44 bits left after the
            // escape symbol, every number below 2^23 and the literal or end
            // code that may follow are in the buffer.
            RefillWord(stream, next, bits, count);
            uint64_t after = bits << code.ClueLength;
            int left = count - code.ClueLength;
            uint32_t n;
            if (after >> 63)
            {
                n = (uint32_t)(after >> 61) - 4;
                after <<= 3;
                left -= 3;
            }
            else
            {
                int zeros = after != 0 ? __builtin_clzll(after) : 64;
                if (zeros > 20)
                    break;
                int width = zeros + 2;
                after <<= zeros + 1;
                n = (uint32_t)(after >> (64 - width)) + (1u << width) - 4;
                after <<= width;
                left -= zeros + 1 + width;
            }
            if (n > 0)
            {
                if (out == destination || n > (uint32_t)(outEnd - out))
                {
                    result = HUFF_FAST_ERROR;
                    break;
                }
                // Runs up to a few hundred bytes (a record's zero padding)
                // are stored 32 bytes at a time, over-writing at most 31
                // bytes that the output still has room for.
                uint64_t pattern = 0x0101010101010101ull * out[-1];
                if (n <= 512 && (uint32_t)(outEnd - out) >= n + 32)
                {
                    uint32_t i = 0;
                    do
                    {
                        std::memcpy(out + i, &pattern, 8);
                        std::memcpy(out + i + 8, &pattern, 8);
                        std::memcpy(out + i + 16, &pattern, 8);
                        std::memcpy(out + i + 24, &pattern, 8);
                        i += 32;
                    } while (i < n);
                }
                else
                    std::memset(out, out[-1], n);
                out += n;
            }
            else if (after >> 63)
            {
                // The end code; the bits it took were all in the stream.
                bits = after << 1;
                count = left - 1;
                result = HUFF_FAST_END;
                break;
            }
            else
            {
                *out++ = (uint8_t)(after >> 55);
                after <<= 9;
                left -= 9;
            }
            bits = after;
            count = left;
        }
    }
done:
    r.Bits = bits;
    r.Count = count;
    r.Next = next;
    *outAt = out;
    return result;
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
        HuffFastResult fast = DecodeFast(r, code, destination, outEnd, &out);
        if (fast == HUFF_FAST_END)
            break;
        if (fast == HUFF_FAST_ERROR)
            return DECOMPRESS_ERROR;

        // One symbol the careful way: near the end of the stream or the
        // output, a code longer than the table, or a long escape number.
        Refill(r);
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
