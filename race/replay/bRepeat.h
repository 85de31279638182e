#pragma once
// The compressed input stream of a recorded race. Each value is stored once
// with a repeat counter that later equal values of its channel increment in
// place, so an unchanged input costs nothing until the counter saturates.
// Several channels interleave in one stream; each record carries its channel
// number so that a reader asking in another order notices. The stream lives
// in one block whose head holds its own bookkeeping, so the block can be
// saved or handed over whole.
//
// Record: channel (4 bits), repeat counter (the channel's RepeatBits), value
// (the writer's width). Bits are packed least significant first.

#include <cstddef>
#include <cstdint>

struct SnapshotStream;

enum
{
    BREPEAT_MAGIC = 0x12345678,
    BREPEAT_MAX_CHANNELS = 16,     // the channel number is 4 bits
    BREPEAT_RECORD_ROOM = 68,      // bits of the largest record: 4 + 32 + 32
    BREPEAT_FLUSH_PIECE = 2016,
};

struct bRepeatChannel
{
    int32_t RepeatBits;     // width R of the repeat counter (0..8)
    int32_t DefaultValue;   // returned when the stream has nothing for the channel
    int32_t LastBits;       // writer: width of the last record's value
    int32_t LastRepeats;    // writer: repeats stored in it
    int32_t LastCounterBit; // writer: bit offset of its counter; 0 when none
    int32_t LastValue;      // writer: its value
    int32_t ReadRepeats;    // reader: repeats delivered from the current record
    int32_t ReadCounterBit; // reader: bit offset of its counter; 0 when none
    int32_t ReadValue;      // reader: its value
};
static_assert(sizeof(bRepeatChannel) == 36, "a channel is 36 bytes");

// The head of the block; the channel table and the bit data follow it.
struct bRepeat
{
    uint32_t Magic;
    int32_t FlushWrites;
    int32_t WriteBit;
    int32_t HeaderBytes;
    int32_t ReadBit;
    int32_t SizeBytes;
    int32_t ChannelCount;
    int32_t Streaming;
    int32_t WriteCount;
    int32_t ReadCount;
    int32_t Exhausted;
    int32_t Reserved;

    // Output stage of the streaming variant: receives whole data bytes.
    typedef void (*FlushOutput)(const uint8_t *bytes, int count, void *argument);

    static int HeaderBytesFor(int channelCount) { return 48 + 36 * channelCount; }

    // Sets up a block of sizeBytes at this address: the head, then zeroes
    // the channel table and the data. The owner then sets each channel's
    // RepeatBits and DefaultValue. False when the block cannot hold its head.
    bool Init(int sizeBytes, int channelCount, int streaming);

    // Appends a value of 1..32 bits; 1 when written, 0 when the stream is full
    // or the channel or width is outside the table.
    int Write(uint32_t value, int bits, int channel);
    // The channel's next value; its default (and Exhausted set) when the
    // stream has no more values or the next record belongs to another channel.
    uint32_t Read(int bits, int channel);

    // Block "bRepeat": the writer's position and runs, or the reader's. A
    // writer-side image read back as the reader side leaves the reader
    // exactly where the writer stood.
    void DoSnapshot(SnapshotStream *stream, bool writerSide);

    // Bit primitives; offsets outside the block write nothing and read 0.
    void WriteBits(int bitOffset, uint32_t value, int count);
    uint32_t ReadBits(int bitOffset, int count) const;

    bRepeatChannel *Channels() { return reinterpret_cast<bRepeatChannel *>(this + 1); }
    const bRepeatChannel *Channels() const { return reinterpret_cast<const bRepeatChannel *>(this + 1); }
    uint8_t *Bytes() { return reinterpret_cast<uint8_t *>(this); }
    const uint8_t *Bytes() const { return reinterpret_cast<const uint8_t *>(this); }
    // The bytes of the block that hold its head and every recorded bit, in
    // whole 32-bit words: what a saved copy keeps.
    int SavedBytes() const;

    // The streaming variant's flush target (none: the bytes are dropped).
    static void SetFlushOutput(FlushOutput output, void *argument);

    // A block image of length bytes read from a file or a recording: true when
    // its head and channel table are sound (magic, channel count, head size,
    // positions and counts inside the block, counter widths) and the image
    // holds every recorded bit. The block it describes is SizeBytes long;
    // only the image's bytes need be present.
    static bool CheckImage(const void *image, size_t length);

  private:
    void Flush();
};
static_assert(sizeof(bRepeat) == 48, "the head is 48 bytes");
static_assert(offsetof(bRepeat, WriteBit) == 8 && offsetof(bRepeat, ChannelCount) == 24, "head layout");
