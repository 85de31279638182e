/*
 * Streams tagged blocks from queued files or memory through a ring buffer and hands them out by
 * channel. Queueing appends an entry; Pump starts it, issues reads, and passes arrived bytes to
 * Parse and Route, which give each block a channel or mark it released. A file request ends with
 * just a flag, so StreamReaderService must be called to carry on. Consumers take a block with
 * StreamReaderNextBlock and return it with StreamReaderReleaseBlock, which makes its room
 * reusable. Ring offsets say where a block lies; the running positions Produced and Consumed say
 * which entry it came from.
 */
#include "medialib/StreamReader.h"

#include "base/core/SysThread.h"
#include "base/core/SysTicks.h"
#include "medialib/StreamReaderLinks.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace
{

// Written by StreamReaderCreate and cleared by StreamReaderDestroy; a handle whose reader lacks it
// is refused.
const char kMark[4] = {'S', 'T', 'R', 'M'};
// Shared by all readers and stepped by 256, which leaves the low byte of an id for the entry's
// index: serial 0x300 and index 5 make 0x305.
uint32_t sSerial = 0;
// Set while a service waits for the read it finds in flight.
bool sWaitForReads = false;

// A block's second word holds its size in the low 24 bits and its channel in the top 8. The margin
// at the ring's end leaves room for a wrap marker and for the padding of an end block.
enum
{
    PENDING_NONE = 0,
    PENDING_OPEN = 1,
    PENDING_READ = 2,
    SIZE_MASK = 0xFFFFFF,
    WRAP_MARGIN = 64,
};

// Copied byte by byte, since a block in a memory source may start at an odd address.
uint32_t Get32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Put32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, 4); }

// The tables follow the header in one piece of memory: entries, filters, channels, then the ring.
// Each is found from the one before, so the counts must not change after creation.
StreamReaderFilter *Filters(const StreamReader *r)
{
    return (StreamReaderFilter *)((uint8_t *)r->Entries + r->EntryCount * STREAM_READER_ENTRY_BYTES);
}

StreamReaderChannel *Channels(const StreamReader *r)
{
    return (StreamReaderChannel *)((uint8_t *)Filters(r) + r->FilterCount * STREAM_READER_FILTER_BYTES);
}

bool Marked(const StreamReader *r) { return r != nullptr && std::memcmp(r->Mark, kMark, 4) == 0; }

// A handle is one of the reader's channels, and ReaderOffset leads from it back to the header; so
// each channel can stand for the whole reader.
StreamReader *Reader(StreamReaderChannel *handle)
{
    if (handle == nullptr) return nullptr;
    StreamReader *r = (StreamReader *)((uint8_t *)handle - handle->ReaderOffset);
    return Marked(r) ? r : nullptr;
}

int ChannelNumber(const StreamReader *r, const StreamReaderChannel *c) { return (int)(c - Channels(r)) + 1; }

// The largest block the ring can ever hold whole, whatever the wraps.
int32_t LargestBlock(const StreamReader *r) { return r->RingEnd - 2 * WRAP_MARGIN - r->ChunkSize; }

// The new priority is also recorded: IssueRead compares it with UrgentPriority to decide whether a
// read may be held back.
void RaisePending(StreamReader *r)
{
    if (r->PendingKind == PENDING_NONE) return;
    r->PendingPriority = r->UrgentPriority;
    SysSetAsyncPriority(r->Pending, r->UrgentPriority);
}

// Sets the flag and leaves the result to TakeCompletion. The release store pairs with the acquire
// loads in Pump and StreamReaderDestroy.
void OnRequestDone(SysAsyncHandle, int, void *userData)
{
    StreamReader *r = (StreamReader *)userData;
    __atomic_store_n(&r->PendingDone, 1, __ATOMIC_RELEASE);
}

// The queue list: entries from First to Last in queue order.
void Unlink(StreamReader *r, int index)
{
    // Callers hold the lock. The Id stays in the freed entry, so its state can still be asked for
    // until AllocEntry uses the slot again.
    StreamReaderEntry &e = r->Entries[index];
    if (e.Prev >= 0) r->Entries[e.Prev].Next = e.Next;
    else r->First = e.Next;
    if (e.Next >= 0) r->Entries[e.Next].Prev = e.Prev;
    else r->Last = e.Prev;
    if (r->Current == index) r->Current = -1;
    e.State = STREAM_ENTRY_FREE;
    e.Prev = -1;
    e.Next = r->Free;
    r->Free = (int16_t)index;
}

// The stream position where an entry's data ends: the next started entry's
// start, or the end of the parsed blocks.
uint32_t EntryEnd(const StreamReader *r, int index)
{
    // Queued entries are passed over because their Start is set only when StartNext picks them.
    for (int n = r->Entries[index].Next; n >= 0; n = r->Entries[n].Next)
        if (r->Entries[n].State != STREAM_ENTRY_QUEUED) return r->Entries[n].Start;
    return r->Produced;
}

// Moves the oldest unconsumed position over released blocks and wrap markers.
void AdvanceOldest(StreamReader *r)
{
    // Stops at the first block still in use: with 100 bytes released, 64 held and 32 released, it
    // moves on by 100, and the last 32 wait for the 64. A wrap marker moves the offset but not
    // Consumed, since it is no part of the stream.
    while (r->Oldest != r->Complete)
    {
        const uint8_t *p = r->Ring + r->Oldest;
        const int32_t tag = (int32_t)Get32(p);
        if (tag == STREAM_TAG_WRAP)
        {
            r->Oldest = r->RingStart;
            continue;
        }
        if (tag != STREAM_TAG_RELEASED) break;
        const int32_t size = (int32_t)(Get32(p + 4) & SIZE_MASK);
        r->Oldest += size;
        r->Consumed += (uint32_t)size;
    }
}

// Gives back leading read entries whose data has all been consumed.
void RetireEntries(StreamReader *r)
{
    SysCriticalSectionLock lock(&r->Lock);
    while (r->First >= 0)
    {
        const int i = r->First;
        const int s = r->Entries[i].State;
        if (s != STREAM_ENTRY_READ && s != STREAM_ENTRY_CANCELLED) break;
        // The signed difference stays right when the 32-bit positions overflow: an end of 0x10
        // against 0xFFFFFFF0 consumed is 32 bytes left.
        if ((int32_t)(EntryEnd(r, i) - r->Consumed) > 0) break;
        Unlink(r, i);
    }
}

// Finds the next block of channel number from ring offset pos (stream
// position spos) up to the parsed end.
void ScanChannel(StreamReader *r, StreamReaderChannel *c, int32_t pos, uint32_t spos)
{
    const uint32_t number = (uint32_t)ChannelNumber(r, c);
    c->Next = -1;
    if (c->Bytes <= 0) return;
    while (pos != r->Complete)
    {
        const uint8_t *p = r->Ring + pos;
        const int32_t tag = (int32_t)Get32(p);
        if (tag == STREAM_TAG_WRAP)
        {
            pos = r->RingStart;
            continue;
        }
        const uint32_t word = Get32(p + 4);
        // StreamReaderNextBlock clears the top byte of what it hands out, so such a block matches
        // no channel and is not found twice.
        if (tag != STREAM_TAG_RELEASED && (word >> 24) == number)
        {
            c->Next = pos;
            c->NextPosition = spos;
            return;
        }
        const int32_t size = (int32_t)(word & SIZE_MASK);
        // A size below the header could keep the walk on the same spot for ever.
        if (size < 8) return;
        pos += size;
        spos += (uint32_t)size;
    }
}

void FinishEntry(StreamReader *r)
{
    {
        SysCriticalSectionLock lock(&r->Lock);
        if (r->Current >= 0)
        {
            // A cancelled entry keeps its state; RetireEntries accepts both that and a read one.
            StreamReaderEntry &e = r->Entries[r->Current];
            if (e.State == STREAM_ENTRY_READING) e.State = STREAM_ENTRY_READ;
        }
        r->Current = -1;
        r->State = STREAM_READER_IDLE;
    }
    // A block cut off by the end of its source is never parsed.
    r->Fill = r->Complete;
}

// Routes one parsed block by the filters.
void Route(StreamReader *r, uint8_t *p, uint32_t tag, int32_t size)
{
    int channel = STREAM_FILTER_DROP;
    for (int i = 0; i < r->FilterCount; i++)
    {
        const StreamReaderFilter &f = Filters(r)[i];
        // The first match wins. With mask 0xFF00 and value 0x1200 the tag 0x1234 matches; a value
        // with bits outside its mask never does.
        if ((tag & f.Mask) == f.Value)
        {
            channel = f.Channel;
            break;
        }
    }
    // Tags -1 and -2 are the ring's own marks: such a block is never handed out.
    if (channel < 1 || channel > r->ChannelCount || (int32_t)tag == STREAM_TAG_WRAP ||
        (int32_t)tag == STREAM_TAG_RELEASED)
    {
        Put32(p, (uint32_t)STREAM_TAG_RELEASED);
        return;
    }
    // 0x120 bytes for channel 2 are stored as 0x02000120.
    Put32(p + 4, (uint32_t)size | (uint32_t)channel << 24);
    SysCriticalSectionLock lock(&r->Lock);
    StreamReaderChannel &c = Channels(r)[channel - 1];
    // Parse has not moved Complete and Produced yet, so they still give this block's own place. A
    // channel with blocks waiting keeps its Next, which is older.
    if (c.Bytes <= 0)
    {
        c.Next = r->Complete;
        c.NextPosition = r->Produced;
    }
    c.Bytes += size;
    const int32_t before = r->Buffered;
    r->Buffered += size;
    // Cleared only as the count rises past the mark, so an urgency set by hand above the mark is
    // not undone by each new block.
    if (before <= r->LowWater && r->Buffered > r->LowWater) r->Urgent = 0;
}

// Parses the new data; true when the entry's end block was met.
bool Parse(StreamReader *r)
{
    StreamReaderEntry &e = r->Entries[r->Current];
    // A header cut off by the end of a read waits here until the rest arrives.
    while (r->Fill - r->Complete >= 8)
    {
        uint8_t *p = r->Ring + r->Complete;
        uint32_t tag = Get32(p);
        const uint32_t word = Get32(p + 4);
        int32_t size = (int32_t)(word & SIZE_MASK);
        // A size word with channel bits, below a header or too large for the
        // ring ends the source as its end block would.
        if ((word >> 24) != 0 || size < 8 || size > LargestBlock(r))
        {
            tag = e.EndTag;
            size = 8;
            Put32(p, tag);
        }
        const bool end = tag == e.EndTag;
        if (end)
        {
            // The end block keeps what of it is here, padded so that the
            // next source starts on a 64-byte boundary.
            if (size > r->Fill - r->Complete) size = r->Fill - r->Complete;
            // With the end block at 100 and 8 bytes of it here, 171 rounds down to 128, so its
            // size becomes 28.
            size = ((r->Complete + size + 63) & ~63) - r->Complete;
        }
        else if (r->Complete + size > r->Fill) break;
        Put32(p + 4, (uint32_t)size);
        // What still arrives for a cancelled entry is marked released at once, so AdvanceOldest
        // can pass it without a consumer.
        if (e.State == STREAM_ENTRY_CANCELLED) Put32(p, (uint32_t)STREAM_TAG_RELEASED);
        else Route(r, p, tag, size);
        r->Complete += size;
        r->Produced += (uint32_t)size;
        if (end) return true;
    }
    return false;
}

// Copies a partial block to the ring's base; false when the consumed room
// in front of the oldest block cannot take it yet.
bool Wrap(StreamReader *r, bool file)
{
    const int32_t c = r->Fill - r->Complete;
    // For a file, the copy is placed so that the next read lands on a 64-byte boundary: 100
    // partial bytes start at 28 and end at 128.
    const int32_t to = file && (c % 64) != 0 ? 64 - c % 64 : 0;
    if (r->Oldest == r->Complete)
    {
        // Nothing unconsumed: the partial block is all there is.
        std::memmove(r->Ring + to, r->Ring + r->Complete, (size_t)c);
        r->Oldest = r->Complete = r->RingStart = to;
        r->Fill = to + c;
        return true;
    }
    // The copy must end below the oldest block, as Fill below Oldest is how the other functions
    // recognise a wrapped ring.
    if (r->Oldest - (file ? 16 : 0) - to <= c) return false;
    // The bytes are moved first, because the marker is written over the partial block's own
    // header.
    std::memmove(r->Ring + to, r->Ring + r->Complete, (size_t)c);
    Put32(r->Ring + r->Complete, (uint32_t)STREAM_TAG_WRAP);
    Put32(r->Ring + r->Complete + 4, 8);
    // Readers that meet the marker go on from RingStart, which need not be 0.
    r->RingStart = to;
    r->Complete = to;
    r->Fill = to + c;
    return true;
}

int32_t Room(const StreamReader *r)
{
    // Keeps Fill below Oldest even after an end block is padded by up to 63 bytes: with Fill at
    // 1000 and Oldest at 5000 there is room for 3935.
    if (r->Fill < r->Oldest) return r->Oldest - r->Fill - 65;
    return r->RingEnd - WRAP_MARGIN - r->Fill;
}

// Issues the next read of the current entry; false when the reader stops
// (waiting for room or permission, or a request in flight).
bool IssueRead(StreamReader *r)
{
    StreamReaderEntry &e = r->Entries[r->Current];
    const bool file = e.Kind == 0;
    // Released blocks are collected first, so that the room measured below includes them.
    AdvanceOldest(r);
    RetireEntries(r);
    int32_t room = Room(r);
    if (room < r->ChunkSize)
    {
        // A ring that has already wrapped cannot wrap again until Oldest has followed; it waits
        // for a release instead.
        if (r->Fill < r->Oldest || !Wrap(r, file))
        {
            r->State = STREAM_READER_WAITING;
            return false;
        }
        room = Room(r);
        // After a wrap a memory source can use whatever room there is, while a file needs at least
        // one whole chunk.
        if (room <= 0 || (file && room < r->ChunkSize))
        {
            r->State = STREAM_READER_WAITING;
            return false;
        }
    }
    // The link may hold back a read that is neither urgent by flag nor already at urgent priority.
    if (!r->Urgent && r->PendingPriority != r->UrgentPriority && gStreamReaderLinks.ReadHeldBack(r))
    {
        r->State = STREAM_READER_WAITING;
        return false;
    }
    r->State = STREAM_READER_READING;
    if (!file)
    {
        const int32_t left = e.Offset - r->EntryRead;
        // For a memory source Offset is its length. The copy happens at once, so Pump can go
        // straight on without a request.
        const int32_t n = room < left ? room : left;
        std::memcpy(r->Ring + r->Fill, e.Memory + r->EntryRead, (size_t)n);
        r->Fill += n;
        r->EntryRead += n;
        if (Parse(r) || r->EntryRead >= e.Offset) FinishEntry(r);
        return true;
    }
    // Files are read in whole chunks: room for 10000 bytes with a chunk of 4096 gives a read of
    // 8192.
    const int32_t length = room / r->ChunkSize * r->ChunkSize;
    r->ReadSize = length;
    // Cleared before the request goes out, so that a completion left from the last one cannot be
    // taken for this one.
    r->PendingDone = 0;
    r->PendingKind = PENDING_READ;
    r->Pending = SysReadAsync(r->File, e.Offset + r->EntryRead, r->Ring + r->Fill, length, r->PendingPriority, r);
    SysSetAsyncCallback(r->Pending, OnRequestDone);
    return false;
}

// Makes the first queued entry current; false when there is none.
bool StartNext(StreamReader *r)
{
    int index = -1;
    {
        SysCriticalSectionLock lock(&r->Lock);
        for (int i = r->First; i >= 0; i = r->Entries[i].Next)
            if (r->Entries[i].State == STREAM_ENTRY_QUEUED)
            {
                index = i;
                break;
            }
        if (index < 0)
        {
            r->State = STREAM_READER_IDLE;
            return false;
        }
        StreamReaderEntry &e = r->Entries[index];
        e.State = STREAM_ENTRY_READING;
        // Marks where the entry's blocks begin in the stream; EntryEnd takes it as the end of the
        // entry before.
        e.Start = r->Produced;
        r->Current = (int16_t)index;
        r->EntryRead = 0;
        r->State = STREAM_READER_READING;
        r->PendingPriority = r->Urgent != 0 ? r->UrgentPriority : r->NormalPriority;
    }
    StreamReaderEntry &e = r->Entries[index];
    if (e.Kind != 0) return true;
    // Consecutive entries from one file share the open handle, so the second starts with its read.
    if (r->File != nullptr && std::strcmp(r->OpenName, e.Name) == 0) return true;
    if (r->File != nullptr)
    {
        // Taking the result here waits for the close before the next open is issued.
        SysGetAsyncResult(SysCloseAsync(r->File, r->PendingPriority, nullptr));
        r->File = nullptr;
        r->OpenName[0] = 0;
    }
    r->PendingDone = 0;
    r->PendingKind = PENDING_OPEN;
    r->Pending = SysOpenAsync(e.Name, SYS_OPEN_READ, r->PendingPriority, r);
    SysSetAsyncCallback(r->Pending, OnRequestDone);
    return true;
}

// Takes the result of the finished request.
void TakeCompletion(StreamReader *r)
{
    const int kind = r->PendingKind;
    const int status = SysGetAsyncStatus(r->Pending);
    const int64_t value = SysGetAsyncResult(r->Pending);
    r->PendingKind = PENDING_NONE;
    r->PendingDone = 0;
    // RetireEntries can unlink a cancelled entry while its request is still in flight. The bytes
    // of such a read are dropped, as Fill has not moved over them.
    if (r->Current < 0)
    {
        // An open that finished after its entry was cancelled: its file is closed, not lost.
        if (kind == PENDING_OPEN && status == SYS_ASYNC_SUCCESS && value != 0)
            SysGetAsyncResult(SysCloseAsync((SysFile *)(intptr_t)value, r->PendingPriority, nullptr));
        return;
    }
    StreamReaderEntry &e = r->Entries[r->Current];
    if (kind == PENDING_OPEN)
    {
        if (status != SYS_ASYNC_SUCCESS || value == 0)
        {
            // The file does not open: the entry is dropped and the next one starts.
            SysCriticalSectionLock lock(&r->Lock);
            Unlink(r, r->Current);
            r->State = STREAM_READER_IDLE;
            return;
        }
        r->File = (SysFile *)(intptr_t)value;
        std::memcpy(r->OpenName, e.Name, sizeof(r->OpenName));
        return;
    }
    // A failed read counts as 0 bytes, which is less than was asked for and so ends the entry like
    // the end of the file.
    const int32_t bytes = status == SYS_ASYNC_SUCCESS && value > 0 ? (int32_t)value : 0;
    r->Fill += bytes;
    r->EntryRead += bytes;
    const bool end = Parse(r);
    if (end || bytes < r->ReadSize || e.State == STREAM_ENTRY_CANCELLED)
    {
        FinishEntry(r);
        return;
    }
    // One below urgent, so IssueRead consults ReadHeldBack before the next read of this entry
    // unless Urgent is set.
    r->PendingPriority = (int16_t)(r->UrgentPriority - 1);
}

// Runs the reader until it waits: on a request in flight, for room, or for
// nothing left to read.
void Pump(StreamReader *r)
{
    for (;;)
    {
        if (r->PendingKind != PENDING_NONE)
        {
            // Waiting, the completion's own result call blocks until the read ends.
            if (!__atomic_load_n(&sWaitForReads, __ATOMIC_ACQUIRE) && __atomic_load_n(&r->PendingDone, __ATOMIC_ACQUIRE) == 0)
                return;
            TakeCompletion(r);
            continue;
        }
        if (r->State == STREAM_READER_WAITING) return;
        // Current can be -1 while the state still says reading, after a cancelled entry was
        // retired under its request.
        if (r->State == STREAM_READER_IDLE || r->Current < 0)
        {
            if (!StartNext(r)) return;
            continue;
        }
        // A false result with a request pending does not end the loop: the next turn checks
        // whether that request is already done.
        if (!IssueRead(r) && r->PendingKind == PENDING_NONE) return;
    }
}

int32_t AllocEntry(StreamReader *r)
{
    // Finished entries are given back first, which may free a slot in a full table.
    RetireEntries(r);
    SysCriticalSectionLock lock(&r->Lock);
    const int index = r->Free;
    if (index < 0) return -1;
    StreamReaderEntry &e = r->Entries[index];
    // Read before the memset below, which would clear the link to the rest of the free list.
    r->Free = e.Next;
    sSerial += 256;
    // Serial 0 with index 0 would make id 0, which the queue functions return for failure.
    if (sSerial == 0) sSerial = 256;
    std::memset(&e, 0, sizeof(e));
    e.Id = (int32_t)(sSerial | (uint32_t)index);
    e.State = STREAM_ENTRY_QUEUED;
    e.Prev = r->Last;
    e.Next = -1;
    if (r->Last >= 0) r->Entries[r->Last].Next = (int16_t)index;
    else r->First = (int16_t)index;
    r->Last = (int16_t)index;
    return index;
}

// True when a block starts at ring offset at among the parsed blocks not yet consumed. A block
// handed back twice may by then lie under data read since, perhaps in the middle of a block.
bool IsUnconsumedBlock(const StreamReader *r, int32_t at)
{
    int32_t pos = r->Oldest;
    while (pos != r->Complete)
    {
        // The bytes at pos may no longer be a header if the data was overwritten, so each step is
        // checked before it is read.
        if (pos < 0 || pos + 8 > r->RingEnd) return false;
        if (pos == at) return true;
        const uint8_t *p = r->Ring + pos;
        if ((int32_t)Get32(p) == STREAM_TAG_WRAP)
        {
            pos = r->RingStart;
            continue;
        }
        const int32_t size = (int32_t)(Get32(p + 4) & SIZE_MASK);
        if (size < 8) return false;
        pos += size;
    }
    return false;
}

// Releases the routed blocks of the stream positions [from, to) and finds
// every channel's next block again.
void DropRoutedBlocks(StreamReader *r, uint32_t from, uint32_t to)
{
    int32_t pos = r->Oldest;
    uint32_t spos = r->Consumed;
    while (pos != r->Complete)
    {
        uint8_t *p = r->Ring + pos;
        const int32_t tag = (int32_t)Get32(p);
        if (tag == STREAM_TAG_WRAP)
        {
            pos = r->RingStart;
            continue;
        }
        const uint32_t word = Get32(p + 4);
        const int32_t size = (int32_t)(word & SIZE_MASK);
        const int number = (int)(word >> 24);
        if (size < 8) break;
        // A block already handed out has channel number 0 and is left alone; its consumer still
        // has to release it.
        if (tag != STREAM_TAG_RELEASED && number >= 1 && number <= r->ChannelCount &&
            (int32_t)(spos - from) >= 0 && (int32_t)(to - spos) > 0)
        {
            Put32(p, (uint32_t)STREAM_TAG_RELEASED);
            Put32(p + 4, (uint32_t)size);
            Channels(r)[number - 1].Bytes -= size;
            r->Buffered -= size;
        }
        pos += size;
        spos += (uint32_t)size;
    }
    // A channel's Next may point at a block just dropped, so each one is searched again from the
    // oldest data.
    for (int c = 0; c < r->ChannelCount; c++)
        ScanChannel(r, &Channels(r)[c], r->Oldest, r->Consumed);
}

} // namespace

// The ring is not included: the caller adds at least STREAM_READER_MIN_RING and up to 63 bytes for
// its alignment.
int StreamReaderSize(int entries, int filters, int channels)
{
    return entries * STREAM_READER_ENTRY_BYTES + filters * STREAM_READER_FILTER_BYTES +
           channels * STREAM_READER_CHANNEL_BYTES + STREAM_READER_HEADER_BYTES;
}

// Builds the reader inside the caller's memory, which must outlive it, and returns the first
// channel as handle. At most 256 entries are allowed because an id has one byte for the index.
StreamReaderChannel *StreamReaderCreate(int entries, int filters, int channels, void *memory, int memorySize)
{
    if (memory == nullptr || entries < 2 || entries > 256 || filters < 1 || filters > 16 || channels < 1 ||
        channels > filters || memorySize < 0 || ((uintptr_t)memory % alignof(StreamReader)) != 0)
        return nullptr;
    uint8_t *base = (uint8_t *)memory;
    const uintptr_t tables = (uintptr_t)base + (uintptr_t)StreamReaderSize(entries, filters, channels);
    const uintptr_t ring = (tables + 63) & ~(uintptr_t)63;
    const uintptr_t end = (uintptr_t)base + (uintptr_t)memorySize;
    // The first test guards the second, whose unsigned difference would wrap round if the tables
    // alone passed the end.
    if (ring > end || end - ring < STREAM_READER_MIN_RING) return nullptr;
    std::memset(base, 0, STREAM_READER_HEADER_BYTES);
    StreamReader *r = new (base) StreamReader();
    std::memcpy(r->Mark, kMark, 4);
    r->Lock.Init();
    r->Entries = (StreamReaderEntry *)(base + STREAM_READER_HEADER_BYTES);
    r->Ring = (uint8_t *)ring;
    r->EntryCount = (int16_t)entries;
    r->FilterCount = (int16_t)filters;
    r->ChannelCount = (int16_t)channels;
    r->RingEnd = (int32_t)(end - ring);
    r->NormalPriority = STREAM_READER_NORMAL_PRIORITY;
    r->UrgentPriority = STREAM_READER_URGENT_PRIORITY;
    r->First = r->Last = r->Current = -1;
    r->Free = 0;
    // Chains the entries into the free list from 0 upwards, ending in -1.
    for (int i = 0; i < entries; i++)
    {
        std::memset(&r->Entries[i], 0, sizeof(StreamReaderEntry));
        r->Entries[i].Prev = -1;
        r->Entries[i].Next = (int16_t)(i + 1 < entries ? i + 1 : -1);
    }
    // Mask and value 0 match each tag, so until filters are set all blocks go to channel 1.
    for (int i = 0; i < filters; i++)
        Filters(r)[i] = StreamReaderFilter{0, 0, 1};
    for (int i = 0; i < channels; i++)
        Channels(r)[i] = StreamReaderChannel{(int32_t)((uint8_t *)&Channels(r)[i] - base), 0, -1, 0};
    // Larger rings read in larger pieces: a ring of 40 KB uses chunks of 8192 bytes.
    r->ChunkSize = r->RingEnd < 16 * 1024 ? 2048 : r->RingEnd < 32 * 1024 ? 4096 : r->RingEnd < 64 * 1024 ? 8192
                 : r->RingEnd < 96 * 1024 ? 16384 : 32768;
    return &Channels(r)[0];
}

StreamReader *StreamReaderOf(StreamReaderChannel *handle) { return Reader(handle); }

// Accepted only while the reader is idle, so that the blocks of one source are not routed by two
// sets of rules. Filters and channels count from 1.
bool StreamReaderSetFilter(StreamReaderChannel *handle, int number, uint32_t mask, uint32_t value, int channel)
{
    StreamReader *r = Reader(handle);
    if (r == nullptr || r->State != STREAM_READER_IDLE || number < 1 || number > r->FilterCount) return false;
    if (!(channel >= 1 && channel <= r->ChannelCount) && channel != STREAM_FILTER_DROP && channel != STREAM_FILTER_DROP_ALSO)
        return false;
    // The last filter takes every block the others left.
    if (number == r->FilterCount && (mask != 0 || value != 0)) return false;
    Filters(r)[number - 1] = StreamReaderFilter{mask, value, channel};
    return true;
}

// A request in flight keeps the priority it was issued with.
void StreamReaderSetPriorities(StreamReaderChannel *handle, int normal, int urgent)
{
    StreamReader *r = Reader(handle);
    if (r == nullptr) return;
    r->NormalPriority = (int16_t)normal;
    r->UrgentPriority = (int16_t)urgent;
}

void StreamReaderSetUrgent(StreamReaderChannel *handle, int flag)
{
    StreamReader *r = Reader(handle);
    if (r == nullptr) return;
    SysCriticalSectionLock lock(&r->Lock);
    r->Urgent = flag != 0;
    if (r->Urgent && r->State == STREAM_READER_READING) RaisePending(r);
}

void StreamReaderSetLowWater(StreamReaderChannel *handle, int bytes)
{
    StreamReader *r = Reader(handle);
    if (r == nullptr) return;
    SysCriticalSectionLock lock(&r->Lock);
    // Urgency follows a change of side, not the mark itself: with 5000 bytes buffered, moving the
    // mark from 4000 to 6000 turns it on, from 6000 to 7000 leaves it as it is.
    const bool wasBelow = r->Buffered < r->LowWater;
    r->LowWater = bytes;
    const bool below = r->Buffered < bytes;
    if (below == wasBelow) return;
    r->Urgent = below;
    if (below) RaisePending(r);
}

StreamReaderChannel *StreamReaderChannelOf(StreamReaderChannel *handle, int number)
{
    StreamReader *r = Reader(handle);
    if (r == nullptr || number < 1 || number > r->ChannelCount) return nullptr;
    return &Channels(r)[number - 1];
}

int32_t StreamReaderQueueFile(StreamReaderChannel *handle, const char *name, int32_t offset, uint32_t endTag)
{
    StreamReader *r = Reader(handle);
    if (r == nullptr || name == nullptr || offset < 0 || std::strlen(name) >= STREAM_READER_NAME) return 0;
    const int index = AllocEntry(r);
    if (index < 0) return 0;
    StreamReaderEntry &e = r->Entries[index];
    e.Kind = 0;
    std::strcpy(e.Name, name);
    e.Offset = offset;
    e.EndTag = endTag;
    const int32_t id = e.Id;
    // A busy reader reaches the new entry by itself once those before it are done.
    if (r->State == STREAM_READER_IDLE) Pump(r);
    return id;
}

// The memory is not copied here, so it must stay in place until the entry has been read. A size of
// 0 asks for the length to be found from the blocks.
int32_t StreamReaderQueueMemory(StreamReaderChannel *handle, const void *memory, int32_t size, uint32_t endTag)
{
    StreamReader *r = Reader(handle);
    if (r == nullptr || memory == nullptr || size < 0) return 0;
    if (size == 0)
    {
        // Walks the blocks to the end block, which is part of the source.
        const uint8_t *p = (const uint8_t *)memory;
        int64_t at = 0;
        for (;;)
        {
            const uint32_t tag = Get32(p + at);
            const uint32_t word = Get32(p + at + 4);
            const uint32_t bytes = word & SIZE_MASK;
            // A header Parse would reject counts as 8 bytes, the size Parse gives it when it turns
            // it into the end block.
            if ((word >> 24) != 0 || bytes < 8)
            {
                at += 8;
                break;
            }
            at += bytes;
            // A block adds at most 0xFFFFFF bytes, so stopping above 0x7F000000 keeps the total
            // within an int32_t.
            if (tag == endTag || at > 0x7FFFFFFF - SIZE_MASK) break;
        }
        size = (int32_t)at;
    }
    const int index = AllocEntry(r);
    if (index < 0) return 0;
    StreamReaderEntry &e = r->Entries[index];
    e.Kind = 1;
    e.Memory = (const uint8_t *)memory;
    e.Offset = size;
    e.EndTag = endTag;
    const int32_t id = e.Id;
    if (r->State == STREAM_READER_IDLE) Pump(r);
    return id;
}

// One switch for all readers, not for the handle's alone.
void StreamReaderSetWaitForReads(bool on) { __atomic_store_n(&sWaitForReads, on, __ATOMIC_RELEASE); }

bool StreamReaderWaitsForReads() { return __atomic_load_n(&sWaitForReads, __ATOMIC_ACQUIRE); }

void StreamReaderService(StreamReaderChannel *handle)
{
    StreamReader *r = Reader(handle);
    if (r != nullptr) Pump(r);
}

// Hands out a pointer into the ring, header included, which holds its room until
// StreamReaderReleaseBlock gets it back. The channel's count drops now, the reader's Buffered only
// at the release.
uint8_t *StreamReaderNextBlock(StreamReaderChannel *channel)
{
    StreamReader *r = Reader(channel);
    if (r == nullptr) return nullptr;
    SysCriticalSectionLock lock(&r->Lock);
    if (channel->Bytes <= 0 || channel->Next < 0) return nullptr;
    uint8_t *p = r->Ring + channel->Next;
    const int32_t size = (int32_t)(Get32(p + 4) & SIZE_MASK);
    // Clearing the channel byte marks the block as handed out; StreamReaderReleaseBlock accepts no
    // block that still has it.
    Put32(p + 4, (uint32_t)size);
    channel->Bytes -= size;
    ScanChannel(r, channel, channel->Next + size, channel->NextPosition + (uint32_t)size);
    return p;
}

void StreamReaderReleaseBlock(StreamReaderChannel *channel, void *block)
{
    StreamReader *r = Reader(channel);
    if (r == nullptr || block == nullptr) return;
    uint8_t *p = (uint8_t *)block;
    if (p < r->Ring || p + 8 > r->Ring + r->RingEnd) return;
    {
        SysCriticalSectionLock lock(&r->Lock);
        // The walk proves that a block really starts here; without it, a late second release could
        // overwrite data read since.
        if (!IsUnconsumedBlock(r, (int32_t)(p - r->Ring))) return;
        const int32_t tag = (int32_t)Get32(p);
        const uint32_t word = Get32(p + 4);
        // Released blocks, wrap markers and blocks not yet handed out stay.
        if (tag == STREAM_TAG_RELEASED || tag == STREAM_TAG_WRAP || (word >> 24) != 0) return;
        Put32(p, (uint32_t)STREAM_TAG_RELEASED);
        const int32_t before = r->Buffered;
        r->Buffered -= (int32_t)(word & SIZE_MASK);
        // Falling below the mark makes reading urgent: with a mark of 4096, a release that takes
        // 5000 down to 3000 does.
        if (before >= r->LowWater && r->Buffered < r->LowWater)
        {
            r->Urgent = 1;
            RaisePending(r);
        }
    }
    // The freed room may be what the reader waited for. Pump returns at once in the waiting state,
    // so it is changed first.
    if (r->State == STREAM_READER_WAITING)
    {
        r->State = STREAM_READER_READING;
        Pump(r);
    }
}

int StreamReaderChannelBytes(StreamReaderChannel *channel)
{
    return Reader(channel) != nullptr ? channel->Bytes : 0;
}

int StreamReaderBufferedBytes(StreamReaderChannel *handle)
{
    StreamReader *r = Reader(handle);
    return r != nullptr ? r->Buffered : 0;
}

int StreamReaderRingSize(StreamReaderChannel *handle)
{
    StreamReader *r = Reader(handle);
    return r != nullptr ? r->RingEnd : 0;
}

int StreamReaderState(StreamReaderChannel *handle)
{
    StreamReader *r = Reader(handle);
    return r != nullptr ? r->State : 0;
}

// Blocks handed out but not yet released do not count, so the ring may still be in use when this
// is true.
bool StreamReaderChannelDrained(StreamReaderChannel *channel)
{
    StreamReader *r = Reader(channel);
    return r != nullptr && r->State == STREAM_READER_IDLE && channel->Bytes <= 0;
}

int32_t StreamReaderEntryOfChannel(StreamReaderChannel *channel)
{
    StreamReader *r = Reader(channel);
    if (r == nullptr || channel->Next < 0) return 0;
    SysCriticalSectionLock lock(&r->Lock);
    for (int i = r->First; i >= 0; i = r->Entries[i].Next)
    {
        const StreamReaderEntry &e = r->Entries[i];
        if (e.State == STREAM_ENTRY_QUEUED) break;
        // The entry's range includes its start but not its end: with starts at 0 and 1000, a block
        // at position 1000 belongs to the second.
        if ((int32_t)(channel->NextPosition - e.Start) >= 0 && (int32_t)(EntryEnd(r, i) - channel->NextPosition) > 0)
            return e.Id;
    }
    return 0;
}

int StreamReaderEntryState(StreamReaderChannel *handle, int32_t id)
{
    StreamReader *r = Reader(handle);
    const int index = id & 0xFF;
    // The low byte picks the slot and the full comparison rejects an id from an earlier use of it.
    if (r == nullptr || index >= r->EntryCount || r->Entries[index].Id != id) return 0;
    return r->Entries[index].State;
}

// A queued entry is simply removed. One that has started keeps its slot as cancelled until its
// data is consumed, and blocks already handed out must still be released.
void StreamReaderCancel(StreamReaderChannel *handle, int32_t id)
{
    StreamReader *r = Reader(handle);
    const int index = id & 0xFF;
    if (r == nullptr || index >= r->EntryCount || r->Entries[index].Id != id) return;
    bool finishCurrent = false;
    {
        SysCriticalSectionLock lock(&r->Lock);
        StreamReaderEntry &e = r->Entries[index];
        if (e.State == STREAM_ENTRY_FREE || e.State == STREAM_ENTRY_CANCELLED) return;
        if (e.State == STREAM_ENTRY_QUEUED)
        {
            Unlink(r, index);
            return;
        }
        const bool reading = e.State == STREAM_ENTRY_READING;
        e.State = STREAM_ENTRY_CANCELLED;
        DropRoutedBlocks(r, e.Start, reading ? r->Produced : EntryEnd(r, index));
        // Without a read in flight the cancelled source ends now.
        finishCurrent = reading && r->Current == index && r->PendingKind == PENDING_NONE;
    }
    // Done after the lock's scope, as FinishEntry and Pump take the lock themselves.
    if (finishCurrent)
    {
        FinishEntry(r);
        Pump(r);
    }
}

void StreamReaderCancelAll(StreamReaderChannel *handle)
{
    StreamReader *r = Reader(handle);
    if (r == nullptr) return;
    // Goes from the last entry back to the first: cancelling the current one runs Pump, which
    // would start an entry still queued behind it.
    for (int i = r->Last; i >= 0;)
    {
        // Taken before the cancel, since Unlink resets Prev.
        const int prev = r->Entries[i].Prev;
        const int s = r->Entries[i].State;
        if (s == STREAM_ENTRY_QUEUED || s == STREAM_ENTRY_READING || s == STREAM_ENTRY_READ)
            StreamReaderCancel(handle, r->Entries[i].Id);
        i = prev;
    }
    AdvanceOldest(r);
    RetireEntries(r);
}

void StreamReaderDestroy(StreamReaderChannel *handle)
{
    StreamReader *r = Reader(handle);
    if (r == nullptr) return;
    StreamReaderCancelAll(handle);
    // A read in flight writes into the ring, so the caller's memory cannot be given up before it
    // has ended. TakeCompletion issues no new read, which lets the loop finish.
    while (r->PendingKind != PENDING_NONE)
    {
        if (__atomic_load_n(&r->PendingDone, __ATOMIC_ACQUIRE) != 0)
        {
            TakeCompletion(r);
            continue;
        }
        SysPollAlarms();
        SysSleep(0);
    }
    // From here on Reader refuses the handle. The memory itself is left to the caller.
    std::memset(r->Mark, 0, 4);
    r->Lock.Delete();
    if (r->File != nullptr)
    {
        SysGetAsyncResult(SysCloseAsync(r->File, STREAM_READER_CLOSE_PRIORITY, nullptr));
        r->File = nullptr;
    }
}

int StreamReaderPendingPriority(StreamReaderChannel *handle)
{
    StreamReader *r = Reader(handle);
    return r != nullptr && r->PendingKind != PENDING_NONE ? r->PendingPriority : 0;
}

// AllocEntry adds 256 before use, so 512 here makes the next id 512 plus its index. The low byte
// must be 0, as the index is put there.
void StreamReaderSetNextSerial(uint32_t serial) { sSerial = serial - 256; }
