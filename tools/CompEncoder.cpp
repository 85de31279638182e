/*
 * Encodes a buffer as one block, either stored or as a greedy mix of literals and back references.
 * The header goes out first with a total of 0, which is patched once the data's end is known. Each
 * token sets or leaves clear one bit of the current flag word, lowest bit first.
 */
#include "tools/CompEncoder.h"

#include "base/files/CompressedBlock.h"
#include "tools/CompressedBlockWriter.h"
#include "tools/LzMatchFinder.h"

static const int COMP_MAX_DISTANCE = 4095;
static const int COMP_MAX_LENGTH = 18;

// Each flag word is reserved before the 16 tokens it describes; the last one may
// describe fewer.
void EncodeCOMP(const uint8_t *data, size_t size, ByteWriter *out, bool stored)
{
    size_t header = WriteCompressedBlockHeader(out, COMPRESSED_MAGIC_COMP, COMPRESSED_VERSION_OTHER,
                                               stored ? 1 : 0, (uint32_t)size, 0);
    if (stored)
    {
        out->WriteBytes(data, size);
        PatchCompressedBlockTotal(out, header);
        return;
    }
    LzMatchFinder finder(data, size, 32);
    size_t flagWord = 0;
    // Starting at 16 makes the first token reserve a flag word; empty input writes none.
    int flagBits = 16;
    size_t pos = 0;
    while (pos < size)
    {
        if (flagBits == 16)
        {
            flagWord = out->Size();
            out->WriteU16(0);
            flagBits = 0;
        }
        int distance;
        int length = finder.Find(pos, 1, COMP_MAX_DISTANCE, COMP_MAX_LENGTH, &distance);
        int runLength = finder.MatchLength(pos, 1, COMP_MAX_LENGTH);
        if (runLength >= 3 && runLength > length)
        {
            length = runLength;
            distance = 1;
        }
        if (length >= 3)
        {
            // Distance 300 with length 5 becomes 0x12, 0x2C: the high nibble holds the distance's
            // top bits, the low one length - 3.
            out->WriteU8((uint8_t)(((uint32_t)distance >> 8) << 4 | (uint32_t)(length - 3)));
            out->WriteU8((uint8_t)distance);
            uint16_t word = (uint16_t)(out->Data()[flagWord] | out->Data()[flagWord + 1] << 8);
            out->PatchU16(flagWord, (uint16_t)(word | 1u << flagBits));
            // Covered positions are inserted too, so later matches can start inside this one.
            for (int i = 0; i < length; i++)
                finder.Insert(pos + i);
            pos += length;
        }
        else
        {
            out->WriteU8(data[pos]);
            finder.Insert(pos);
            pos++;
        }
        flagBits++;
    }
    PatchCompressedBlockTotal(out, header);
}
