#pragma once
// The tag lists that describe a sample in a bank or a stream, and the reader
// of the "GSTR" sample header. Elements: 0xFC padding, 0xFF the end, 0xFD and
// 0xFE markers without payload (0xFE ends a sample header), any other tag
// byte then a length byte (0xFF: a 4-byte big-endian length follows) and the
// data. Nothing is read past the list's bytes: an element that runs past
// them ends the list.

#include <cstdint>

enum
{
    SND_TAG_PAD = 0xFC,
    SND_TAG_MARK = 0xFD,
    SND_TAG_HEADER_END = 0xFE,
    SND_TAG_END = 0xFF,
    SND_MAX_DATA_BLOCKS = 8,
    SND_MAX_SAMPLE_CHANNELS = 6,
};

struct SndTagCursor
{
    const uint8_t *At;
    const uint8_t *End;
    // The element just read.
    uint8_t Tag;
    const uint8_t *Payload;
    uint32_t Length;
    int32_t Value;        // data of 1 to 4 bytes as a big-endian signed integer
    uint8_t HasValue;
};

void StartSampleTags(SndTagCursor *cursor, const uint8_t *data, int bytes);
// Reads one element (padding is skipped); false at the end marker or the end of the bytes.
bool ReadSampleTag(SndTagCursor *cursor);

// STAND-IN: the bank reader's three sample records; they gain the fields of
// its own headers when the bank reader is built.
struct SndSampleFormat
{
    uint8_t Channels;
    uint16_t SampleRate;
    uint8_t Codec;
};

struct SndDataBlock
{
    const uint8_t *Data;
    uint32_t Length;
};

struct SndSampleParams
{
    uint8_t Fixed[2];
    uint8_t ChannelOrder[SND_MAX_SAMPLE_CHANNELS];
    SndDataBlock Blocks[SND_MAX_DATA_BLOCKS];
    uint8_t BlockCount;
};

struct SndSampleData
{
    int32_t LengthFrames;
};

// Reads a header of bytes bytes that starts with "GSTR"; false (the records
// cleared) for anything else.
bool ReadGstrHeader(const uint8_t *header, int bytes, SndSampleFormat *format, SndSampleParams *params,
                    SndSampleData *data);
