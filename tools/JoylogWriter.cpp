/*
 * Serializes values into the byte stream a joylog is read from. Everything but BuildSnapshotImage
 * ends in Record, which appends to mOut, so the order of calls is the order of the records.
 * BuildSnapshotImage makes a separate image of the kind RaceSnapshots takes.
 */
#include "tools/JoylogWriter.h"

#include "race/replay/Joylog.h"
#include "runstate/JoylogConfig.h"

#include <cstring>

void JoylogWriter::Record(uint32_t value, int bits, int channel)
{
    // Widths round up to whole bytes and stop at four: 12 bits on channel 3 give the header 0x23
    // and two payload bytes.
    const int count = bits <= 0 ? 0 : bits >= 32 ? 4 : (bits + 7) / 8;
    mOut.WriteU8((uint8_t)(count * 16 + (channel & 15)));
    for (int i = 0; i < count; i++) mOut.WriteU8((uint8_t)(value >> (8 * i)));
}

void JoylogWriter::String(const char *text, int channel)
{
    const size_t length = strlen(text);
    Record((uint32_t)length, 16, channel);
    for (size_t i = 0; i < length; i++) Record((uint8_t)text[i], 8, channel);
}

void JoylogWriter::WideString(const uint16_t *text, int channel)
{
    // Counts 16-bit units up to the terminating zero, which is not recorded.
    size_t length = 0;
    while (text[length] != 0) length++;
    Record((uint32_t)length, 16, channel);
    for (size_t i = 0; i < length; i++) Record(text[i], 16, channel);
}

void JoylogWriter::Bytes(const void *data, size_t size, int channel)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < size; i++) Record(bytes[i], 8, channel);
}

void JoylogWriter::StartupBlock(const char *build, const int32_t *config, int configCount, uint32_t clock, uint32_t seed)
{
    String(build, JOYLOG_CHANNEL_CONFIG);
    for (int i = 0; i < configCount; i++) Record((uint32_t)config[i], 32, JOYLOG_CHANNEL_CONFIG);
    Record(JOYLOG_CONFIG_MARKER, 32, JOYLOG_CHANNEL_CONFIG);
    Record(clock, 32, JOYLOG_CHANNEL_CONFIG);
    Record(seed, 32, JOYLOG_CHANNEL_RANDOM);
}

static void Words(JoylogWriter *w, const std::vector<uint8_t> &image)
{
    for (size_t at = 0; at < image.size(); at += 4)
    {
        uint32_t v = 0;
        // A last word that is cut short is filled with zeros: a 5-byte image gives two words, the
        // second holding only byte 4.
        for (size_t i = 0; i < 4 && at + i < image.size(); i++) v |= (uint32_t)image[at + i] << (8 * i);
        w->Record(v, 32, JOYLOG_CHANNEL_REPLAY_SNAPSHOT_DATA);
    }
}

void JoylogWriter::RaceSnapshots(uint32_t word, const std::vector<uint8_t> &first, const std::vector<uint8_t> &second)
{
    Record(word, 32, JOYLOG_CHANNEL_REPLAY_SNAPSHOT_INFO);
    // The sizes are in bytes and precede the images, since the zero fill hides where an image
    // ends.
    Record((uint32_t)first.size(), 32, JOYLOG_CHANNEL_REPLAY_SNAPSHOT_INFO);
    Record((uint32_t)second.size(), 32, JOYLOG_CHANNEL_REPLAY_SNAPSHOT_INFO);
    Words(this, first);
    Words(this, second);
}

std::vector<uint8_t> BuildSnapshotImage(const char *name, int32_t createdTime, int32_t createdFrame,
                                        const std::vector<uint8_t> &data)
{
    ByteWriter w;
    // The 32-byte name and eight 4-byte fields put the data at offset 64.
    w.WriteFixedString(name, 32);
    w.WriteI32(createdTime);
    w.WriteI32(0);
    w.WriteI32(createdFrame);
    w.WriteI32(0);
    w.WriteI32(0);
    w.WriteF32(0.0f);
    w.WriteU32((uint32_t)data.size());
    w.WriteU32(0);
    w.WriteBytes(data.data(), data.size());
    return w.Bytes();
}
