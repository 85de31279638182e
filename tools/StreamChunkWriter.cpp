/*
 * Appends stream blocks to one growing byte vector, in the order of the calls. Header, Data and
 * End build a payload and pass it to Block, which works out the size word and hands over to
 * RawBlock. Tags and sizes are little-endian throughout; the bigEndian choice affects only the
 * words inside a data payload, so Header and Data need the same value.
 */
#include "tools/StreamChunkWriter.h"

#include "tools/SoundBankWriter.h"

static void PutLe32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)(v >> (8 * i)));
}

static void PutWord(std::vector<uint8_t> &out, uint32_t v, bool bigEndian)
{
    if (bigEndian) PutBe32(out, v);
    else PutLe32(out, v);
}

uint32_t StreamTag(const char *c)
{
    // Going through uint8_t stops a negative char from spreading sign bits into the other bytes.
    return (uint32_t)(uint8_t)c[0] | (uint32_t)(uint8_t)c[1] << 8 | (uint32_t)(uint8_t)c[2] << 16 |
           (uint32_t)(uint8_t)c[3] << 24;
}

void StreamChunkWriter::RawBlock(uint32_t tag, uint32_t sizeWord, const std::vector<uint8_t> &payload)
{
    PutLe32(mBytes, tag);
    PutLe32(mBytes, sizeWord);
    mBytes.insert(mBytes.end(), payload.begin(), payload.end());
}

void StreamChunkWriter::Block(uint32_t tag, const std::vector<uint8_t> &payload)
{
    RawBlock(tag, (uint32_t)(payload.size() + 8), payload);
}

void StreamChunkWriter::Header(int channels, int rate, int codec, bool bigEndian)
{
    std::vector<uint8_t> payload = {'P', 'T', 0, 0};
    TagStreamWriter tags;
    tags.Value(130, channels, 1);
    tags.Value(132, rate, 2);
    tags.Value(160, codec, 1);
    if (bigEndian) tags.Value(141, 1, 1);
    payload.insert(payload.end(), tags.Bytes().begin(), tags.Bytes().end());
    payload.push_back(0xFE);
    // Without the big-endian tag the payload is 15 bytes here and is padded to 16.
    while (payload.size() % 4 != 0)
        payload.push_back(0);
    Block(StreamTag("SCHl"), payload);
}

void StreamChunkWriter::Data(int32_t length, const std::vector<std::vector<uint8_t>> &channels, bool bigEndian)
{
    std::vector<uint8_t> payload;
    PutWord(payload, (uint32_t)length, bigEndian);
    uint32_t offset = 0;
    for (const std::vector<uint8_t> &c : channels)
    {
        // Offsets count from the end of the offset list: channels of 10 and 6 bytes get 0 and 10.
        PutWord(payload, offset, bigEndian);
        offset += (uint32_t)c.size();
    }
    for (const std::vector<uint8_t> &c : channels)
        payload.insert(payload.end(), c.begin(), c.end());
    while (payload.size() % 4 != 0)
        payload.push_back(0);
    Block(StreamTag("SCDl"), payload);
}

void StreamChunkWriter::End()
{
    Block(StreamTag("SCEl"), {});
}
