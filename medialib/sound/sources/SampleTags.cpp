/*
 * Walks the tagged bytes of a sample header and turns them into format, parameter and data
 * records. A cursor carries the reading place; each read moves it past one tag and leaves that
 * tag's payload and short value in it. The header reader loops over such reads, keeps the last
 * value per known tag, and then fills its records from those values or from defaults. Payloads
 * point into the caller's bytes, which must therefore outlive them.
 */
#include "medialib/sound/sources/SampleTags.h"

#include <cstring>

namespace
{

// STAND-IN: the library's channel-order table, filled when the output
// speaker layouts name their slots; until then channels keep their order.
const uint8_t kChannelOrder[SND_MAX_SAMPLE_CHANNELS + 1][SND_MAX_SAMPLE_CHANNELS] = {
    {0}, {0}, {0, 1}, {0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5}};

// The tags whose last value the header reader keeps: 0..42 and 128..173.
int KeptSlot(uint8_t tag)
{
    if (tag <= 42) return tag;
    // The upper range follows directly on the lower: tag 128 takes slot 43 and tag 173 slot 88,
    // the last of the 89.
    if (tag >= 128 && tag <= 173) return 43 + (tag - 128);
    return -1;
}

const int kKeptSlots = 43 + 46;

} // namespace

void StartSampleTags(SndTagCursor *cursor, const uint8_t *data, int bytes)
{
    std::memset(cursor, 0, sizeof(*cursor));
    cursor->At = data;
    // Null data or a count of 0 or less gives an empty range, so the first read returns false.
    cursor->End = data != nullptr && bytes > 0 ? data + bytes : data;
}

bool ReadSampleTag(SndTagCursor *c)
{
    while (c->At < c->End && *c->At == SND_TAG_PAD)
        c->At++;
    // The end tag is not stepped over, so further reads keep returning false.
    if (c->At >= c->End || *c->At == SND_TAG_END) return false;
    c->Tag = *c->At++;
    c->Payload = nullptr;
    c->Length = 0;
    c->Value = 0;
    c->HasValue = 0;
    // These two tags stand alone, with no length byte after them.
    if (c->Tag == SND_TAG_MARK || c->Tag == SND_TAG_HEADER_END) return true;
    if (c->At >= c->End) return false;
    uint32_t length = *c->At++;
    // 0xFF is an escape: the real length follows as four bytes, high byte first.
    if (length == 0xFF)
    {
        if (c->End - c->At < 4) return false;
        length = (uint32_t)c->At[0] << 24 | (uint32_t)c->At[1] << 16 | (uint32_t)c->At[2] << 8 | c->At[3];
        c->At += 4;
    }
    if (length > (uint32_t)(c->End - c->At))
    {
        // A payload that overruns the data ends the walk for good.
        c->At = c->End;
        return false;
    }
    c->Payload = c->At;
    c->Length = length;
    c->At += length;
    if (length >= 1 && length <= 4)
    {
        uint32_t value = 0;
        for (uint32_t i = 0; i < length; i++)
            value = value << 8 | c->Payload[i];
        // Shifting up and back down extends the sign: the single byte 0xFF has 24 unused bits and
        // reads as -1, while 01 00 reads as 256.
        const int unused = 32 - 8 * (int)length;
        c->Value = (int32_t)(value << unused) >> unused;
        c->HasValue = 1;
    }
    return true;
}

bool ReadGstrHeader(const uint8_t *header, int bytes, SndSampleFormat *format, SndSampleParams *params,
                    SndSampleData *data)
{
    std::memset(format, 0, sizeof(*format));
    std::memset(params, 0, sizeof(*params));
    std::memset(data, 0, sizeof(*data));
    if (header == nullptr || bytes < 8 || std::memcmp(header, "GSTR", 4) != 0) return false;
    int32_t values[kKeptSlots];
    uint8_t seen[kKeptSlots] = {};
    SndTagCursor cursor;
    StartSampleTags(&cursor, header + 8, bytes - 8);
    while (ReadSampleTag(&cursor) && cursor.Tag != SND_TAG_HEADER_END)
    {
        if (cursor.Tag == 20 && params->BlockCount < SND_MAX_DATA_BLOCKS)
            params->Blocks[params->BlockCount++] = {cursor.Payload, cursor.Length};
        const int slot = KeptSlot(cursor.Tag);
        if (slot < 0) continue;
        // A tag without a short value still counts as seen, with value 0, and so replaces the
        // default.
        values[slot] = cursor.Value;
        seen[slot] = 1;
    }
    auto value = [&](uint8_t tag, int32_t otherwise) {
        const int slot = KeptSlot(tag);
        return seen[slot] ? values[slot] : otherwise;
    };
    int channels = value(130, 1);
    format->Channels = (uint8_t)channels;
    format->SampleRate = (uint16_t)value(132, 48000);
    format->Codec = (uint8_t)value(160, 10);
    data->LengthFrames = value(133, 0);
    params->Fixed[0] = 2;
    params->Fixed[1] = 4;
    // An out-of-range count uses the one-channel row, which keeps the lookup inside the table.
    if (channels < 1 || channels > SND_MAX_SAMPLE_CHANNELS) channels = 1;
    std::memcpy(params->ChannelOrder, kChannelOrder[channels], SND_MAX_SAMPLE_CHANNELS);
    return true;
}
