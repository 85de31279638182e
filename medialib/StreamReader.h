#pragma once
// The stream reader: feeds continuous data (movie audio and video, scene and
// speech audio) from files or memory into a ring buffer inside one block of
// the caller's memory. The data is a sequence of blocks, each an 8-byte
// header {tag, size with the header} and its payload; filters on the tag
// route each block to a numbered consumer channel, and every channel takes
// its own blocks in order while other channels' blocks lie interleaved in the
// same ring. Reads go through the core file system's asynchronous requests;
// their completions are handled on the consumers' thread, by the reader's own
// calls (StreamReaderService, NextBlock, the queries), never on the device's
// worker. Every operation first checks the block's "STRM" mark: memory
// without it is left alone (0 or null).

#include "base/core/SysCriticalSection.h"
#include "base/core/SysFileSystem.h"

#include <cstdint>

enum
{
    STREAM_READER_HEADER_BYTES = 464,
    STREAM_READER_ENTRY_BYTES = 296,
    STREAM_READER_FILTER_BYTES = 12,
    STREAM_READER_CHANNEL_BYTES = 16,
    STREAM_READER_MIN_RING = 6144,
    STREAM_READER_NAME = 260,
    STREAM_READER_NORMAL_PRIORITY = 150,
    STREAM_READER_URGENT_PRIORITY = 50,
    STREAM_READER_CLOSE_PRIORITY = 100,
    // Reader states.
    STREAM_READER_IDLE = 0,
    STREAM_READER_READING = 1,
    STREAM_READER_WAITING = 2,
    // Entry states.
    STREAM_ENTRY_FREE = 0,
    STREAM_ENTRY_QUEUED = 1,
    STREAM_ENTRY_READING = 2,
    STREAM_ENTRY_READ = 3,
    STREAM_ENTRY_CANCELLED = 4,
    // Tags the reader writes into the ring.
    STREAM_TAG_RELEASED = -2,
    STREAM_TAG_WRAP = -1,
    // Filter channels that drop a block.
    STREAM_FILTER_DROP = -1,
    STREAM_FILTER_DROP_ALSO = -2,
};

// A queued source (296 bytes). Positions are stream positions: the running
// count of bytes of parsed blocks, which wrap markers do not advance.
struct StreamReaderEntry
{
    const uint8_t *Memory;    // memory source
    int32_t Id;               // index in the low 8 bits, serial above
    int8_t State;
    int8_t Kind;              // 0 file, 1 memory
    int16_t Prev;
    int16_t Next;
    int16_t Pad;
    int32_t Offset;           // file: start offset; memory: size
    uint32_t EndTag;
    uint32_t Start;           // stream position of the entry's first block
    int32_t Unused;
    char Name[STREAM_READER_NAME];
};
static_assert(sizeof(StreamReaderEntry) == STREAM_READER_ENTRY_BYTES, "stream reader entry");

struct StreamReaderFilter
{
    uint32_t Mask;
    uint32_t Value;
    int32_t Channel;
};
static_assert(sizeof(StreamReaderFilter) == STREAM_READER_FILTER_BYTES, "stream reader filter");

// A consumer channel; its handle is this record's address.
struct StreamReaderChannel
{
    int32_t ReaderOffset;     // bytes from the reader to this record
    int32_t Bytes;            // bytes of blocks buffered for the channel
    int32_t Next;             // ring offset of its next block, -1 none
    uint32_t NextPosition;    // stream position of that block
};
static_assert(sizeof(StreamReaderChannel) == STREAM_READER_CHANNEL_BYTES, "stream reader channel");

struct StreamReader
{
    char Mark[4];
    int32_t State;
    int32_t Buffered;
    int32_t LowWater;
    SysCriticalSection Lock;  // guards the queue, the channel counts and the totals
    StreamReaderEntry *Entries;  // then the filters, the channels
    uint8_t *Ring;            // 64-byte aligned base
    SysFile *File;            // the open file
    int16_t EntryCount, FilterCount, ChannelCount, Urgent;
    int16_t First, Current, Last, Free;
    int16_t NormalPriority, UrgentPriority, PendingPriority, PendingKind;
    int32_t RingStart;        // where data starts after the last wrap
    int32_t RingEnd;          // ring size
    int32_t Oldest;           // oldest unconsumed block
    int32_t Complete;         // end of the complete (parsed) blocks
    int32_t Fill;             // end of the data read
    uint32_t Produced;        // stream position at Complete
    uint32_t Consumed;        // stream position at Oldest
    int32_t EntryRead;        // bytes of the current entry read
    int32_t ReadSize;         // bytes asked of the read in flight
    SysAsyncHandle Pending;   // the request in flight (PendingKind 1 open, 2 read)
    volatile int32_t PendingDone;  // set by the completion on the device's worker
    int32_t ChunkSize;
    char OpenName[STREAM_READER_NAME];
};
static_assert(sizeof(StreamReader) <= STREAM_READER_HEADER_BYTES, "stream reader header");

// Bookkeeping bytes; the caller adds the ring's size.
int StreamReaderSize(int entries, int filters, int channels);
// Makes a reader in memory; the handle of channel 1, or null when the ring
// would be under 6144 bytes or a count is out of range (entries 2..256,
// filters 1..16, channels 1..filters).
StreamReaderChannel *StreamReaderCreate(int entries, int filters, int channels, void *memory, int memorySize);
// The reader behind any channel handle (null without the mark).
StreamReader *StreamReaderOf(StreamReaderChannel *handle);
// false when refused: not idle, a bad number or channel, or a last filter
// that would not match every tag.
bool StreamReaderSetFilter(StreamReaderChannel *handle, int number, uint32_t mask, uint32_t value, int channel);
void StreamReaderSetPriorities(StreamReaderChannel *handle, int normal, int urgent);
void StreamReaderSetUrgent(StreamReaderChannel *handle, int flag);
void StreamReaderSetLowWater(StreamReaderChannel *handle, int bytes);
StreamReaderChannel *StreamReaderChannelOf(StreamReaderChannel *handle, int number);
// Entry id, or 0 when no entry is free or the request is bad.
int32_t StreamReaderQueueFile(StreamReaderChannel *handle, const char *name, int32_t offset, uint32_t endTag);
// size 0: found by walking the blocks to the end-tag block (included).
int32_t StreamReaderQueueMemory(StreamReaderChannel *handle, const void *memory, int32_t size, uint32_t endTag);
// Handles completed reads (on the caller's thread).
void StreamReaderService(StreamReaderChannel *handle);
// While on, every reader's service waits for the read it finds in flight
// instead of leaving it to a later service, so what a consumer gets depends
// only on when it asks, never on when the device's worker finished: a run on
// a paced clock then hears the same data at the same moment every time.
void StreamReaderSetWaitForReads(bool on);
bool StreamReaderWaitsForReads();
// The channel's next block, header first (size word without the channel
// bits), or null.
uint8_t *StreamReaderNextBlock(StreamReaderChannel *channel);
void StreamReaderReleaseBlock(StreamReaderChannel *channel, void *block);
int StreamReaderChannelBytes(StreamReaderChannel *channel);
int StreamReaderBufferedBytes(StreamReaderChannel *handle);
int StreamReaderRingSize(StreamReaderChannel *handle);
int StreamReaderState(StreamReaderChannel *handle);
bool StreamReaderChannelDrained(StreamReaderChannel *channel);
int32_t StreamReaderEntryOfChannel(StreamReaderChannel *channel);
int StreamReaderEntryState(StreamReaderChannel *handle, int32_t id);
void StreamReaderCancel(StreamReaderChannel *handle, int32_t id);
void StreamReaderCancelAll(StreamReaderChannel *handle);
// Cancels everything, waits for the read in flight, closes the file and
// clears the mark; the caller then frees the block.
void StreamReaderDestroy(StreamReaderChannel *handle);

// Tests: the priority of the request in flight (0 without one), and the
// next entry serial.
int StreamReaderPendingPriority(StreamReaderChannel *handle);
void StreamReaderSetNextSerial(uint32_t serial);
