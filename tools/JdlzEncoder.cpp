/*
 * Compresses a buffer into one block by walking it once and writing a literal byte or a two-byte
 * match at each step. EncodeJDLZ chooses the token and writes its bytes, then EndToken advances
 * the flag state they share through JdlzFlags. The block header goes out first and its total is
 * patched once the last token is written.
 */
#include "tools/JdlzEncoder.h"

#include "base/files/CompressedBlock.h"
#include "tools/CompressedBlockWriter.h"
#include "tools/LzMatchFinder.h"

static const int NEAR_MAX_DISTANCE = 16;
static const int NEAR_MAX_LENGTH = 4098;
static const int FAR_MIN_DISTANCE = 17;
static const int FAR_MAX_DISTANCE = 2064;
static const int FAR_MAX_LENGTH = 34;

// The token stream carries its flag bytes in place: the token flag byte is
// reserved where the previous one ran out (after its eighth token) and the match
// flag byte where the previous one ran out (after its eighth match), the token
// byte first when both run out on the same token, exactly where the decoder
// reads them.
struct JdlzFlags
{
    // Offsets into the output rather than pointers, as the buffer grows while a flag byte is still
    // being filled.
    size_t TokenByte;
    int TokenBits;
    size_t MatchByte;
    int MatchBits;
};

static void EndToken(ByteWriter *out, JdlzFlags *flags, bool match, bool nearMatch)
{
    if (match)
    {
        // Sets the bit before the counter moves on; a far match leaves its bit 0 but still uses
        // one up.
        if (nearMatch)
            out->PatchU8(flags->MatchByte, (uint8_t)(out->Data()[flags->MatchByte] | 1u << flags->MatchBits));
        flags->MatchBits++;
    }
    // Reserves the next byte at once, even when no token follows.
    if (++flags->TokenBits == 8)
    {
        flags->TokenByte = out->Size();
        flags->TokenBits = 0;
        out->WriteU8(0);
    }
    if (flags->MatchBits == 8)
    {
        flags->MatchByte = out->Size();
        flags->MatchBits = 0;
        out->WriteU8(0);
    }
}

void EncodeJDLZ(const uint8_t *data, size_t size, ByteWriter *out)
{
    size_t header = WriteCompressedBlockHeader(out, COMPRESSED_MAGIC_JDLZ, COMPRESSED_VERSION_JDLZ, 0,
                                               (uint32_t)size, 0);
    JdlzFlags flags;
    flags.TokenByte = out->Size();
    flags.TokenBits = 0;
    out->WriteU8(0);
    flags.MatchByte = out->Size();
    flags.MatchBits = 0;
    out->WriteU8(0);

    LzMatchFinder finder(data, size, 32);
    size_t pos = 0;
    while (pos < size)
    {
        int bestLength = 0;
        int bestDistance = 0;
        // The bound by pos keeps a match from starting before the data, so position 0 is a
        // literal.
        for (int d = 1; d <= NEAR_MAX_DISTANCE && (size_t)d <= pos; d++)
        {
            int length = finder.MatchLength(pos, d, NEAR_MAX_LENGTH);
            // Only a longer match replaces the best, so equal lengths keep the smallest distance,
            // and near wins over far.
            if (length > bestLength)
            {
                bestLength = length;
                bestDistance = d;
            }
        }
        int farDistance;
        int farLength = finder.Find(pos, FAR_MIN_DISTANCE, FAR_MAX_DISTANCE, FAR_MAX_LENGTH, &farDistance);
        if (farLength > bestLength)
        {
            bestLength = farLength;
            bestDistance = farDistance;
        }

        if (bestLength >= 3)
        {
            uint32_t length = (uint32_t)bestLength - 3;
            bool nearMatch = bestDistance <= NEAR_MAX_DISTANCE;
            if (nearMatch)
            {
                // Length 300 at distance 5 stores 297 (0x129) and 4, giving 0x14 0x29.
                out->WriteU8((uint8_t)((length >> 8) << 4 | (uint32_t)(bestDistance - 1)));
                out->WriteU8((uint8_t)length);
            }
            else
            {
                uint32_t distance = (uint32_t)bestDistance - FAR_MIN_DISTANCE;
                // Length 10 at distance 1000 stores 7 and 983 (0x3D7), giving 0x67 0xD7.
                out->WriteU8((uint8_t)((distance >> 8) << 5 | length));
                out->WriteU8((uint8_t)distance);
            }
            // Must come before EndToken, which may move TokenByte to a new byte.
            out->PatchU8(flags.TokenByte, (uint8_t)(out->Data()[flags.TokenByte] | 1u << flags.TokenBits));
            EndToken(out, &flags, true, nearMatch);
            for (int i = 0; i < bestLength; i++)
                finder.Insert(pos + i);
            pos += bestLength;
        }
        else
        {
            out->WriteU8(data[pos]);
            EndToken(out, &flags, false, false);
            finder.Insert(pos);
            pos++;
        }
    }
    PatchCompressedBlockTotal(out, header);
}
