/*
 * Packs recorded inputs bit by bit into one block of memory and reads them back. Init must run
 * first, and the owner then sets the channels' RepeatBits. Write either raises the counter of the
 * channel's latest record or appends a new record at WriteBit; Read follows the same records from
 * ReadBit and compares against the counters in the stream. DoSnapshot can place a reader where a
 * writer stood, and CheckImage tests a stored block without building one. The flush target is
 * static, so the blocks share it.
 */
#include "race/replay/bRepeat.h"

#include "base/SnapshotStream.h"

#include <cstring>

static bRepeat::FlushOutput sFlushOutput;
static void *sFlushArgument;

// Shifting a 32-bit value by 32 is undefined in C++, so full width returns the value as it is.
static uint32_t LowBits(uint32_t value, int bits) { return bits >= 32 ? value : value & ((1u << bits) - 1u); }

static int32_t ImageWord(const uint8_t *image, size_t offset)
{
    int32_t v;
    memcpy(&v, image + offset, 4);
    return v;
}

bool bRepeat::Init(int sizeBytes, int channelCount, int streaming)
{
    if (channelCount < 1 || channelCount > BREPEAT_MAX_CHANNELS || sizeBytes < HeaderBytesFor(channelCount))
        return false;
    Magic = BREPEAT_MAGIC;
    FlushWrites = 0;
    HeaderBytes = HeaderBytesFor(channelCount);
    WriteBit = HeaderBytes * 8;
    ReadBit = 0;
    SizeBytes = sizeBytes;
    ChannelCount = channelCount;
    Streaming = streaming;
    WriteCount = 0;
    ReadCount = 0;
    Exhausted = 0;
    Reserved = 0;
    // Zeroing the channel table leaves the counter offsets at 0, meaning no record yet. A real
    // counter lies past the head, so 0 cannot be mistaken for one.
    memset(Bytes() + sizeof(bRepeat), 0, (size_t)sizeBytes - sizeof(bRepeat));
    return true;
}

void bRepeat::WriteBits(int bitOffset, uint32_t value, int count)
{
    // A write that would cross the end is dropped whole. A count of 0 also returns here, as
    // happens for the counter of a channel whose RepeatBits is 0.
    if (count <= 0 || bitOffset < 0 || (int64_t)bitOffset + count > (int64_t)SizeBytes * 8) return;
    uint8_t *bytes = Bytes();
    for (int i = 0; i < count; i++)
    {
        const int bit = bitOffset + i;
        // Bit 13, for example, is bit 5 of byte 1. Zero bits are written too, so a counter can be
        // overwritten in place.
        const uint8_t mask = (uint8_t)(1u << (bit & 7));
        if ((value >> i) & 1u)
            bytes[bit >> 3] |= mask;
        else
            bytes[bit >> 3] &= (uint8_t)~mask;
    }
}

uint32_t bRepeat::ReadBits(int bitOffset, int count) const
{
    if (count <= 0 || count > 32 || bitOffset < 0 || (int64_t)bitOffset + count > (int64_t)SizeBytes * 8) return 0;
    const uint8_t *bytes = Bytes();
    uint32_t value = 0;
    for (int i = 0; i < count; i++)
    {
        const int bit = bitOffset + i;
        value |= (uint32_t)((bytes[bit >> 3] >> (bit & 7)) & 1u) << i;
    }
    return value;
}

int bRepeat::Write(uint32_t value, int bits, int channel)
{
    if (channel < 0 || channel >= ChannelCount || bits < 1 || bits > 32) return 0;
    // Tested before counting, so a refused value leaves WriteCount alone.
    if ((int64_t)WriteBit >= (int64_t)SizeBytes * 8 - BREPEAT_RECORD_ROOM) return 0;
    WriteCount++;
    bRepeatChannel &c = Channels()[channel];
    const int r = c.RepeatBits;
    const uint32_t v = LowBits(value, bits);
    // With RepeatBits 2 the counter stops at 3: one record carries four equal values and the fifth
    // opens a new record. With 0 each value gets its own. The width must match too, because the
    // record does not store it.
    if (c.LastCounterBit != 0 && c.LastBits == bits && c.LastRepeats < (1 << r) - 1 && (uint32_t)c.LastValue == v)
    {
        c.LastRepeats++;
        WriteBits(c.LastCounterBit, (uint32_t)c.LastRepeats, r);
    }
    else
    {
        WriteBits(WriteBit, (uint32_t)channel, 4);
        WriteBit += 4;
        c.LastCounterBit = WriteBit;
        WriteBits(WriteBit, 0, r);
        WriteBit += r;
        c.LastRepeats = 0;
        WriteBits(WriteBit, v, bits);
        WriteBit += bits;
        c.LastValue = (int32_t)v;
        c.LastBits = bits;
    }
    if (Streaming && (int64_t)WriteBit >= (int64_t)SizeBytes * 8 - BREPEAT_RECORD_ROOM) Flush();
    return 1;
}

// A wrong-channel record is left where it stands, so a reader that asked out
// of order has not lost the record for the channel it belongs to.
uint32_t bRepeat::Read(int bits, int channel)
{
    if (channel < 0 || channel >= ChannelCount || bits < 1 || bits > 32)
    {
        Exhausted = 1;
        return 0;
    }
    bRepeatChannel &c = Channels()[channel];
    const int r = c.RepeatBits;
    // The counter is read from the stream on each call, so repeats the writer adds later are still
    // delivered.
    if (c.ReadCounterBit != 0 && c.ReadRepeats < (int32_t)ReadBits(c.ReadCounterBit, r))
    {
        c.ReadRepeats++;
        ReadCount++;
        return (uint32_t)c.ReadValue;
    }
    // A block set up but never positioned by a snapshot reads from the data's start.
    if (ReadBit < HeaderBytes * 8) ReadBit = HeaderBytes * 8;
    if (ReadCount < WriteCount && (int64_t)ReadBit + 4 + r + bits <= (int64_t)WriteBit &&
        ReadBits(ReadBit, 4) == (uint32_t)channel)
    {
        ReadBit += 4;
        c.ReadCounterBit = ReadBit;
        c.ReadRepeats = 0;
        ReadBit += r;
        const uint32_t v = ReadBits(ReadBit, bits);
        ReadBit += bits;
        c.ReadValue = (int32_t)v;
        ReadCount++;
        return v;
    }
    // A failed read takes nothing from the stream but is counted like any
    // other, so the count of reads keeps step with the writer's count.
    Exhausted = 1;
    ReadCount++;
    return (uint32_t)c.DefaultValue;
}

void bRepeat::DoSnapshot(SnapshotStream *stream, bool writerSide)
{
    stream->BeginBlock("bRepeat");
    const int channels = ChannelCount > BREPEAT_MAX_CHANNELS ? BREPEAT_MAX_CHANNELS : ChannelCount;
    // A loading stream takes the reader branch whatever writerSide says. Both branches pass
    // matching fields in the same order, so a saved LastRepeats of 2 arrives as ReadRepeats 2, and
    // the reader next delivers the third repeat, if the writer adds one.
    if (writerSide && !stream->IsReading())
    {
        stream->Value32(&WriteBit);
        stream->Value32(&WriteCount);
        for (int i = 0; i < channels; i++)
        {
            bRepeatChannel &c = Channels()[i];
            stream->Value32(&c.LastRepeats);
            stream->Value32(&c.LastCounterBit);
            stream->Value32(&c.LastValue);
        }
    }
    else
    {
        Exhausted = 0;
        stream->Value32(&ReadBit);
        stream->Value32(&ReadCount);
        for (int i = 0; i < channels; i++)
        {
            bRepeatChannel &c = Channels()[i];
            stream->Value32(&c.ReadRepeats);
            stream->Value32(&c.ReadCounterBit);
            stream->Value32(&c.ReadValue);
        }
    }
    stream->EndBlock();
}

int bRepeat::SavedBytes() const
{
    // WriteBit 700 gives 87 + 4 = 91, rounded down to 88 bytes, which covers the 87.5 in use.
    const int bytes = (WriteBit / 8 + 4) & ~3;
    return bytes < SizeBytes ? bytes : SizeBytes;
}

void bRepeat::SetFlushOutput(FlushOutput output, void *argument)
{
    sFlushOutput = output;
    sFlushArgument = argument;
}

// Hands the whole data bytes to the output stage and starts the data again
// with the bits of the last, partial byte; no run continues across a flush.
void bRepeat::Flush()
{
    const int start = HeaderBytes;
    const int end = WriteBit / 8;
    for (int at = start; at < end; at += BREPEAT_FLUSH_PIECE)
    {
        const int piece = end - at < BREPEAT_FLUSH_PIECE ? end - at : BREPEAT_FLUSH_PIECE;
        if (sFlushOutput != nullptr) sFlushOutput(Bytes() + at, piece, sFlushArgument);
    }
    FlushWrites++;
    // The old counters leave with the flushed bytes, so the next value of each channel must open a
    // new record.
    for (int i = 0; i < ChannelCount; i++) Channels()[i].LastCounterBit = 0;
    const int partial = WriteBit & 7;
    uint8_t *bytes = Bytes();
    // With start 84 and WriteBit 8003, bytes 84 to 999 have gone out; byte 1000 holds 3 live bits
    // and moves to 84, bytes 85 to 1000 are zeroed, and WriteBit becomes 675.
    bytes[start] = partial != 0 ? bytes[end] : 0;
    memset(bytes + start + 1, 0, (size_t)(end - start));
    WriteBit = start * 8 + partial;
}

bool bRepeat::CheckImage(const void *image, size_t length)
{
    if (image == nullptr || length < sizeof(bRepeat)) return false;
    const uint8_t *b = static_cast<const uint8_t *>(image);
    const int32_t channels = ImageWord(b, offsetof(bRepeat, ChannelCount));
    if ((uint32_t)ImageWord(b, offsetof(bRepeat, Magic)) != BREPEAT_MAGIC || channels < 1 ||
        channels > BREPEAT_MAX_CHANNELS)
        return false;
    const int32_t head = ImageWord(b, offsetof(bRepeat, HeaderBytes));
    const int32_t size = ImageWord(b, offsetof(bRepeat, SizeBytes));
    // Requiring the whole head here lets the loop below read the channel table. The size cap keeps
    // bit positions within 2^29, so they fit an int32.
    if (head != HeaderBytesFor(channels) || length < (size_t)head || size < head || size > (1 << 26)) return false;
    const int64_t firstBit = (int64_t)head * 8;
    const int32_t writeBit = ImageWord(b, offsetof(bRepeat, WriteBit));
    const int32_t readBit = ImageWord(b, offsetof(bRepeat, ReadBit));
    if (writeBit < firstBit || (int64_t)writeBit > (int64_t)size * 8 || length < (size_t)((writeBit + 7) / 8)) return false;
    // 0 stands for a reader not yet positioned; Read moves it to the start of the data.
    if (readBit != 0 && (readBit < firstBit || readBit > writeBit)) return false;
    const int32_t streaming = ImageWord(b, offsetof(bRepeat, Streaming));
    if (ImageWord(b, offsetof(bRepeat, WriteCount)) < 0 || ImageWord(b, offsetof(bRepeat, ReadCount)) < 0 ||
        (streaming != 0 && streaming != 1))
        return false;
    for (int i = 0; i < channels; i++)
    {
        const size_t at = sizeof(bRepeat) + (size_t)i * sizeof(bRepeatChannel);
        const int32_t r = ImageWord(b, at + offsetof(bRepeatChannel, RepeatBits));
        const int32_t lastBits = ImageWord(b, at + offsetof(bRepeatChannel, LastBits));
        const int32_t counters[2] = {ImageWord(b, at + offsetof(bRepeatChannel, LastCounterBit)),
                                     ImageWord(b, at + offsetof(bRepeatChannel, ReadCounterBit))};
        if (r < 0 || r > 8 || lastBits < 0 || lastBits > 32) return false;
        for (int32_t counter : counters)
            if (counter != 0 && (counter < firstBit || (int64_t)counter + r > (int64_t)writeBit)) return false;
    }
    return true;
}
