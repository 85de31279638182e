/*
 * Plays chunked sound streams. A service hook takes header, data and end chunks from a stream
 * reader and hands the data, uncopied, to a sample queue that a voice pulls from. Each queued
 * stream has a buffer record, kept in an active list until its frames have played. The queue calls
 * back when a block is consumed, which gives the oldest chunk back to the reader, and when frames
 * are played, which advances the buffers. A stream in another format waits until the queue has
 * drained, then the voice is restarted. Calls that change this state do so under the library lock.
 */
#include "medialib/sound/streams/StreamChannels.h"

#include "medialib/sound/SoundState.h"
#include "medialib/sound/mix/MixFrame.h"
#include "medialib/sound/sources/SampleSource.h"
#include "medialib/sound/sources/SampleTags.h"
#include "medialib/sound/streams/SampleQueue.h"
#include "medialib/sound/voices/Voices.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{

enum
{
    MAX_STREAMS = 32,
    STOPPED = 0,
    PLAYING = 1,
    RESTART_PENDING = 2,
    SPEAKERS = 6,
    // Bounds the buffers that one position report may walk through.
    MAX_BUFFER_WALK = 200,
    // Far outside any angle in degrees, so it cannot be mistaken for a set one.
    UNSET_ANGLE = -1000000,
};

// The tags as a little-endian load of a chunk's first four bytes gives them: SCHl for a header,
// SCDl for data, SCEl for the end.
const uint32_t kHeaderTag = 'S' | 'C' << 8 | 'H' << 16 | (uint32_t)'l' << 24;
const uint32_t kDataTag = 'S' | 'C' << 8 | 'D' << 16 | (uint32_t)'l' << 24;
const uint32_t kEndTag = 'S' | 'C' << 8 | 'E' << 16 | (uint32_t)'l' << 24;

// A queued stream (40 bytes).
struct StreamBuffer
{
    // Indices into the channel's Buffers, -1 at either end. The free list links through Next
    // alone.
    int16_t Prev, Next;
    // The channel index in the low byte and a serial above it; 0 while the record is free.
    int32_t Id;
    int32_t Entry;             // the reader's entry
    int32_t BytesPerSecond;
    int32_t Total;             // frames of the whole stream, known at its end chunk
    int32_t Played;
    int32_t Queued;            // frames handed to the queue
    // Negative holds the channel until SndStreamSetLimit changes it, positive asks for that many
    // milliseconds of data in the reader first, and 0 holds nothing back.
    int32_t LimitMs;
    uint8_t Started;
    uint8_t BigEndian;
    uint8_t Ended;
    uint8_t HeaderRead;
    int32_t Unused;
};
// The memory sizes are computed from the constant while Open steps by the struct, so the two must
// agree.
static_assert(sizeof(StreamBuffer) == SND_STREAM_BUFFER_BYTES, "stream buffer");

struct StreamFormat
{
    SndStreamFormat Format;
    int16_t ChannelPan[SPEAKERS];
    uint8_t BigEndian;
    uint8_t Valid;
};

// One speaker's volume and its ramp. The task points back at this record, so it must be removed
// before the channel's memory goes away.
struct SpeakerVolume
{
    int32_t Speaker;
    int32_t Angle;             // degrees, UNSET_ANGLE when unset
    uint8_t Absolute;
    // The change in volume per control tick, signed.
    float Step;
    float Target;
    float Volume;
    SndTask Task;
};

// The record at the start of the caller's memory, with the queue, the buffers and the send gains
// behind it. Its pointers lead into that block, which must stay in place until the stream is
// closed.
struct StreamChannel
{
    StreamReaderChannel *Reader;
    int32_t Voice;
    int32_t Queue;
    int32_t Serial;
    int32_t Index;
    uint8_t State;
    uint8_t OwnReader;
    uint8_t Positioned;
    // Set by a header and cleared by the first data block queued after it, which is the block that
    // starts the decoder afresh.
    uint8_t FirstAfterHeader;
    // The format the voice plays. Next is that of the header read last, by which data chunks are
    // parsed; the two differ while a restart is pending.
    StreamFormat Current;
    StreamFormat Next;
    SndStreamPlayParams Play;
    SpeakerVolume Speakers[SPEAKERS];
    int16_t FreeList;
    // The buffer now playing. CurrentBuffer is the one whose chunks are being read, which may be
    // further down the list.
    int16_t ActiveFirst;
    int16_t ActiveLast;
    int16_t CurrentBuffer;
    int32_t BufferCount;
    // Data chunks handed to the queue and not yet consumed, oldest first; each
    // holds the distance to the next in its length word.
    uint8_t *OldestChunk;
    // Kept so that the next chunk's distance can be written into it.
    uint8_t *NewestChunk;
    int32_t OutstandingChunks;
    float *Sends;
    StreamBuffer *Buffers;
};
static_assert(sizeof(StreamChannel) <= SND_STREAM_RECORD_BYTES, "stream channel record");

StreamChannel *sStreams[MAX_STREAMS];
int sOpenCount = 0;

// Little-endian values are copied in the machine's own order; the copy also allows an unaligned
// address.
uint32_t Get32(const uint8_t *p, bool bigEndian)
{
    if (bigEndian) return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Put32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, 4); }

int StreamLimit()
{
    const int n = gSnd.Params.Settable.StreamChannels;
    return n < 1 ? 1 : n > MAX_STREAMS ? MAX_STREAMS : n;
}

StreamChannel *Stream(int index)
{
    if (index < 0 || index >= MAX_STREAMS) return nullptr;
    return sStreams[index];
}

int Check(int index)
{
    if (!gSnd.Initialised) return SND_ERR_NOT_READY;
    return Stream(index) != nullptr ? SND_OK : SND_ERR_BAD_INDEX;
}

// Rounds up to a multiple of 16: 0x1001 becomes 0x1010, while 0x1010 stays.
uintptr_t Align16(uintptr_t p) { return (p + 15) & ~(uintptr_t)15; }

// The least bytes a channel's data of frames needs in a codec (0 where the
// codec does not tell).
int64_t LeastChannelBytes(int codec, int64_t frames)
{
    switch (codec)
    {
    case SND_CODEC_PCM16: return frames * 2;
    case SND_CODEC_PCM8: return frames;
    // Four bytes, then 15 for every 28 frames or part of them: 28 frames need 19 bytes, 29 need
    // 34.
    case SND_CODEC_ADPCM: return 4 + (frames + 27) / 28 * 15;
    default: return 0;
    }
}

// Reads a stream's sample header: a "GSTR" header, or tags from the fifth byte.
bool ReadStreamHeader(const uint8_t *header, int bytes, StreamFormat *out)
{
    // Cleared first, so that a return on failure leaves Valid at 0.
    std::memset(out, 0, sizeof(*out));
    // What a tagged header leaves out keeps these defaults: 22050 Hz, mono, ADPCM.
    out->Format = SndStreamFormat{22050, 1, SND_CODEC_ADPCM};
    if (bytes >= 4 && std::memcmp(header, "GSTR", 4) == 0)
    {
        SndSampleFormat f;
        SndSampleParams p;
        SndSampleData d;
        if (!ReadGstrHeader(header, bytes, &f, &p, &d)) return false;
        out->Format = SndStreamFormat{f.SampleRate, f.Channels, f.Codec};
    }
    else
    {
        if (bytes < 4) return false;
        static const uint8_t kPanTags[SPEAKERS] = {156, 157, 158, 159, 166, 167};
        SndTagCursor c;
        StartSampleTags(&c, header + 4, bytes - 4);
        while (ReadSampleTag(&c))
        {
            if (c.Tag == SND_TAG_HEADER_END) break;
            // Elements without a value of one to four bytes are passed over.
            if (!c.HasValue) continue;
            switch (c.Tag)
            {
            case 130: out->Format.Channels = c.Value; break;
            // The rate is kept to 16 bits. 44100 fits; 65536 would become 0 and fail the check at
            // the end.
            case 132: out->Format.Rate = (uint16_t)c.Value; break;
            case 160: out->Format.Codec = c.Value; break;
            case 141: out->BigEndian = c.Value != 0; break;
            default:
                for (int k = 0; k < SPEAKERS; k++)
                    if (c.Tag == kPanTags[k]) out->ChannelPan[k] = (int16_t)c.Value;
                break;
            }
        }
    }
    const int n = out->Format.Channels;
    // These are the channel counts that SndQueuePlay accepts.
    out->Valid = (n == 1 || n == 2 || n == 4 || n == 6) && out->Format.Rate > 0;
    return out->Valid != 0;
}

bool SameFormat(const StreamFormat &a, const StreamFormat &b)
{
    // The byte order is left out, since it matters to the parsing of chunks and not to the voice.
    // The pans count because they are applied only when a voice starts.
    return a.Valid && b.Valid && a.Format.Rate == b.Format.Rate && a.Format.Channels == b.Format.Channels &&
           a.Format.Codec == b.Format.Codec && std::memcmp(a.ChannelPan, b.ChannelPan, sizeof(a.ChannelPan)) == 0;
}

// Buffer lists.
void Append(StreamChannel *s, int16_t *first, int16_t *last, int i)
{
    StreamBuffer &b = s->Buffers[i];
    b.Prev = *last;
    b.Next = -1;
    if (*last >= 0) s->Buffers[*last].Next = (int16_t)i;
    else *first = (int16_t)i;
    *last = (int16_t)i;
}

// Unlinks the buffer and puts it at the head of the free list. Its id becomes 0, so FindBuffer no
// longer finds the old one.
void RemoveActive(StreamChannel *s, int i)
{
    StreamBuffer &b = s->Buffers[i];
    if (b.Prev >= 0) s->Buffers[b.Prev].Next = b.Next;
    else s->ActiveFirst = b.Next;
    if (b.Next >= 0) s->Buffers[b.Next].Prev = b.Prev;
    else s->ActiveLast = b.Prev;
    // Without a current buffer, data chunks go back unplayed until a header picks the next one.
    if (s->CurrentBuffer == i) s->CurrentBuffer = -1;
    b.Id = 0;
    b.Prev = -1;
    b.Next = s->FreeList;
    s->FreeList = (int16_t)i;
}

// The id's low byte picks the channel, then only its active list is searched, so the id of a
// finished stream gives null.
StreamBuffer *FindBuffer(int32_t id, StreamChannel **owner, int *index)
{
    StreamChannel *s = Stream(id & 0xFF);
    if (s == nullptr || id == 0) return nullptr;
    for (int i = s->ActiveFirst; i >= 0; i = s->Buffers[i].Next)
        if (s->Buffers[i].Id == id)
        {
            if (owner != nullptr) *owner = s;
            if (index != nullptr) *index = i;
            return &s->Buffers[i];
        }
    return nullptr;
}

void ApplySpeakerVolume(StreamChannel *s, int k)
{
    const int master = SndVoiceIndex(s->Voice);
    // With no voice the volume just stays in the speaker's record, and StartVoice applies it
    // later.
    if (master < 0) return;
    const SndVoiceSlot *m = &gSnd.VoiceTable[master];
    const int slot = m->GroupSlots[k];
    if (k >= m->GroupSize || slot < 0) return;
    SndVoiceSlot *v = &gSnd.VoiceTable[slot];
    v->Volume = s->Speakers[k].Volume;
    SndUpdateVoiceGain(slot);
}

// Starts the voice with the current format and the play parameters.
void StartVoice(StreamChannel *s)
{
    // Does nothing without a valid format. If no voice can be had the state is left as it was, so
    // a stopped channel tries again at its next header.
    if (!s->Current.Valid) return;
    SndNoteParams note;
    SndInitNoteParams(&note);
    note.Volume = s->Play.Volume;
    note.ChannelLevel = s->Play.Level;
    note.SendLevel = s->Play.SendLevel;
    note.PanAngle = s->Play.PanAngle;
    note.PanSpread = s->Play.PanSpread;
    note.PitchMultiplier = s->Play.PitchMultiplier;
    const int handle = SndQueuePlay(s->Queue, s->Current.Format, note);
    if (handle < 0) return;
    s->Voice = handle;
    const int master = SndVoiceIndex(handle);
    const SndVoiceSlot *m = &gSnd.VoiceTable[master];
    const int channels = s->Current.Format.Channels;
    for (int k = 0; k < channels; k++)
    {
        const int slot = m->GroupSlots[k];
        SndVoiceSlot *v = &gSnd.VoiceTable[slot];
        // The queue set only the first bus, from the note's send level; all buses now take the
        // stream's own gains.
        for (int b = 0; b < SND_MIX_BUSES; b++)
            v->SendGains[b] = s->Sends[b];
        // The speaker's volume replaces the one the queue derived from the note.
        v->Volume = s->Speakers[k].Volume;
        if (!s->Positioned && channels > 1)
        {
            const SpeakerVolume &sp = s->Speakers[k];
            const int layout = SndDefaultChannelAngle(channels, k) + s->Current.ChannelPan[k];
            // Voice angles are 65536ths of a turn, so a degree is about 182.04 units: 90 degrees
            // is 16384, and 270 is 49152, which wraps to -16384 in 16 bits. An angle that is not
            // absolute is added to the channel's place in the layout.
            if (sp.Angle == UNSET_ANGLE) v->PanAngle = (int16_t)layout;
            else
                v->PanAngle = (int16_t)((int32_t)((float)sp.Angle * 182.04445f) + (sp.Absolute ? 0 : layout));
        }
        // SndQueuePlay worked out gain and pan from the note, so both are computed again from the
        // values just set.
        SndUpdateVoiceGain(slot);
        SndUpdateVoicePan(slot);
    }
    s->State = PLAYING;
}

// Gives every data chunk still in the queue back to the reader.
void ReleaseOutstanding(StreamChannel *s)
{
    while (s->OutstandingChunks > 0 && s->OldestChunk != nullptr)
    {
        uint8_t *chunk = s->OldestChunk;
        int32_t distance;
        std::memcpy(&distance, chunk + 8, 4);
        // The last chunk's distance is 0 and leads nowhere, so the count decides whether there is
        // a next. The distance is read before the release, after which the memory is the reader's
        // again.
        s->OldestChunk = s->OutstandingChunks > 1 ? chunk + distance : nullptr;
        s->OutstandingChunks--;
        StreamReaderReleaseBlock(s->Reader, chunk);
    }
    s->OldestChunk = s->NewestChunk = nullptr;
    s->OutstandingChunks = 0;
}

// The data pointer is not needed: blocks are consumed in the order they were pushed, so the one
// reported is the oldest chunk.
void OnConsumed(const uint8_t *, void *owner)
{
    StreamChannel *s = (StreamChannel *)owner;
    if (s->OutstandingChunks <= 0 || s->OldestChunk == nullptr) return;
    uint8_t *chunk = s->OldestChunk;
    int32_t distance;
    std::memcpy(&distance, chunk + 8, 4);
    s->OldestChunk = s->OutstandingChunks > 1 ? chunk + distance : nullptr;
    if (--s->OutstandingChunks == 0) s->NewestChunk = nullptr;
    StreamReaderReleaseBlock(s->Reader, chunk);
}

// Played frames move through the active buffers; a buffer that has played
// all of its stream is finished.
void OnPosition(int, int32_t frames, void *owner)
{
    // With 500 frames reported and an ended first buffer at 800 of 1000, that buffer takes 200 and
    // is removed, and the next one gets the other 300.
    StreamChannel *s = (StreamChannel *)owner;
    for (int walked = 0; walked < MAX_BUFFER_WALK && frames > 0 && s->ActiveFirst >= 0; walked++)
    {
        const int i = s->ActiveFirst;
        StreamBuffer &b = s->Buffers[i];
        // Until the end chunk has come the total is unknown, and the frames queued so far are the
        // bound.
        const int32_t room = (b.Ended ? b.Total : b.Queued) - b.Played;
        const int32_t take = frames < room ? frames : room > 0 ? room : 0;
        b.Played += take;
        frames -= take;
        // A buffer that still has frames to play, or whose end is not known yet, stays first;
        // frames it could not take are dropped.
        if (!b.Ended || b.Played < b.Total) break;
        RemoveActive(s, i);
    }
}

void HandleHeader(StreamChannel *s, uint8_t *chunk, int32_t size)
{
    // A header opens the next queued stream: the buffer after the current one or, when there is no
    // current one, the first active.
    int next = s->CurrentBuffer >= 0 ? s->Buffers[s->CurrentBuffer].Next : s->ActiveFirst;
    if (next < 0) next = s->ActiveFirst;
    s->CurrentBuffer = (int16_t)next;
    StreamFormat f;
    const bool read = ReadStreamHeader(chunk + 8, size - 8, &f);
    // The format has been copied into f, so the chunk can go back at once.
    StreamReaderReleaseBlock(s->Reader, chunk);
    s->Next = f;
    s->FirstAfterHeader = 1;
    if (next >= 0)
    {
        StreamBuffer &b = s->Buffers[next];
        b.HeaderRead = read;
        b.BigEndian = f.BigEndian;
        b.BytesPerSecond = SndFormatBytesPerSecond(f.Format.Codec, f.Format.Channels, f.Format.Rate);
    }
    // The buffer stays active with HeaderRead at 0, which makes HandleData return its chunks
    // unplayed.
    if (!read) return;
    // In the same format the running voice simply plays on into the new stream. In another format
    // a running voice must first play out its queue, which ServiceChannel waits for; a stopped
    // channel starts at once.
    if (SameFormat(f, s->Current))
    {
        if (s->State == STOPPED) StartVoice(s);
    }
    else if (s->State != STOPPED && s->Current.Valid) s->State = RESTART_PENDING;
    else
    {
        s->Current = f;
        StartVoice(s);
    }
}

// A data chunk is tag, size, length in frames, one offset per channel, then the data. The queue
// gets pointers into the chunk, so an accepted chunk is held until OnConsumed or a stop releases
// it.
void HandleData(StreamChannel *s, uint8_t *chunk, int32_t size)
{
    StreamBuffer *b = s->CurrentBuffer >= 0 ? &s->Buffers[s->CurrentBuffer] : nullptr;
    const StreamFormat &f = s->Next;
    const int channels = f.Format.Channels;
    // Without a readable header, or when the chunk's length or offsets pass
    // its end, the chunk goes back unplayed.
    bool ok = b != nullptr && b->HeaderRead && f.Valid && size >= 12 + 4 * channels;
    const uint32_t length = ok ? Get32(chunk + 8, f.BigEndian) : 0;
    // The top bit has to be free, because the queue uses it to mark a block that continues a
    // stream.
    ok = ok && length > 0 && length <= 0x7FFFFFFF;
    SndQueueBlock block{};
    block.Bytes = size;
    for (int c = 0; c < channels && ok; c++)
    {
        const uint32_t offset = Get32(chunk + 12 + 4 * c, f.BigEndian);
        // Offsets count from the end of the offset table: in a stereo chunk, offset 0 is byte 20.
        const int64_t start = 12 + 4 * (int64_t)channels + offset;
        const int64_t bytes = size - start;
        // A PCM16 channel of 1000 frames, for example, needs 2000 bytes between its start and the
        // chunk's end.
        if (bytes <= 0 || LeastChannelBytes(f.Format.Codec, length) > bytes) ok = false;
        else
        {
            block.Data[c] = chunk + start;
            // The queue keeps one byte count for all channels, so it must be the smallest.
            if (bytes < block.Bytes) block.Bytes = (int32_t)bytes;
        }
    }
    if (!ok || SndQueueFree(s->Queue) <= 0)
    {
        StreamReaderReleaseBlock(s->Reader, chunk);
        return;
    }
    // A clear top bit on the first block after a header tells the source that its decoder starts
    // afresh.
    block.Length = length | (s->FirstAfterHeader ? 0u : 0x80000000u);
    Put32(chunk, (uint32_t)b->Id);
    // The length word becomes the link to the next chunk, so the length must have been read before
    // this.
    Put32(chunk + 8, 0);
    // The distance is signed, since a newer chunk may lie at a lower address than the one before
    // it.
    if (s->NewestChunk != nullptr) Put32(s->NewestChunk + 8, (uint32_t)(int32_t)(chunk - s->NewestChunk));
    else s->OldestChunk = chunk;
    s->NewestChunk = chunk;
    s->OutstandingChunks++;
    SndQueuePush(s->Queue, block);
    s->FirstAfterHeader = 0;
    b->Queued += (int32_t)length;
    b->Started = 1;
}

void HandleEnd(StreamChannel *s, uint8_t *chunk)
{
    StreamReaderReleaseBlock(s->Reader, chunk);
    if (s->CurrentBuffer < 0) return;
    const int i = s->CurrentBuffer;
    StreamBuffer &b = s->Buffers[i];
    b.Ended = 1;
    // The end chunk gives no length of its own; the total is whatever was queued.
    b.Total = b.Queued;
    // If every frame was already reported, or the stream had none, no later report need come to
    // finish the buffer, so it is removed here.
    if (b.Played >= b.Total && i == s->ActiveFirst) RemoveActive(s, i);
}

void ServiceChannel(StreamChannel *s)
{
    StreamReaderService(s->Reader);
    // Zero means that the old format's frames have all been played and reported, so stopping the
    // voice cuts nothing off.
    if (s->State == RESTART_PENDING && SndQueueBytes(s->Queue) == 0)
    {
        s->Current = s->Next;
        SndQueueStop(s->Queue);
        s->Voice = -1;
        // Set before the start, so that a failed start leaves the channel stopped instead of
        // pending.
        s->State = STOPPED;
        StartVoice(s);
    }
    if (s->ActiveFirst >= 0)
    {
        StreamBuffer &b = s->Buffers[s->ActiveFirst];
        if (b.LimitMs < 0) return;
        // Until its header is read a buffer's byte rate is unknown: the turn
        // goes on to the header and the limit stays.
        if (b.LimitMs > 0 && b.HeaderRead)
        {
            // At 40000 bytes a second, 20000 bytes in the reader are 500 ms, so a limit of 1000
            // keeps waiting. The wait is given up when the reader itself is waiting, or when the
            // channel is stopped with no buffer free.
            int64_t have = StreamReaderChannelBytes(s->Reader);
            if (have > SND_STREAM_MAX_READER_BYTES) have = SND_STREAM_MAX_READER_BYTES;
            // A format without a byte rate never holds a buffer back.
            const int64_t ms = b.BytesPerSecond > 0 ? have * 1000 / b.BytesPerSecond : -1;
            if (ms >= 0 && ms < b.LimitMs && StreamReaderState(s->Reader) != STREAM_READER_WAITING &&
                (s->FreeList >= 0 || s->State != STOPPED))
                return;
            // Once met, the limit is gone: a buffer that runs low later is not held back again.
            b.LimitMs = 0;
        }
    }
    // A new format waits until the old one's data has played.
    if (s->State == RESTART_PENDING) return;
    // A turn takes a bounded number of chunks, and none while the queue is full, so a chunk that
    // finds no room stays in the reader.
    for (int taken = 0; taken < SND_STREAM_CHUNKS_A_TURN && SndQueueFree(s->Queue) > 0; taken++)
    {
        uint8_t *chunk = StreamReaderNextBlock(s->Reader);
        if (chunk == nullptr) break;
        uint32_t tag, size;
        // Tag and size are in the machine's order even where the stream's header declares
        // big-endian data.
        std::memcpy(&tag, chunk, 4);
        std::memcpy(&size, chunk + 4, 4);
        if (tag == kHeaderTag)
        {
            HandleHeader(s, chunk, (int32_t)size);
            // The turn ends at a header because it may have made a restart pending; data behind it
            // must not join the old format's queue.
            break;
        }
        if (tag == kDataTag) HandleData(s, chunk, (int32_t)size);
        else if (tag == kEndTag) HandleEnd(s, chunk);
        else StreamReaderReleaseBlock(s->Reader, chunk);
    }
}

void ServiceHook() { SndServiceStreams(); }

// The caller has checked that the free list is not empty.
int TakeBuffer(StreamChannel *s, int32_t limitMs, int32_t entry)
{
    const int i = s->FreeList;
    StreamBuffer &b = s->Buffers[i];
    // The link must be read before the record is cleared.
    s->FreeList = b.Next;
    std::memset(&b, 0, sizeof(b));
    s->Serial += 256;
    if (s->Serial < 0) s->Serial = 0;
    // Channel 3's first buffer gets serial 256 and so id 259, whose low byte gives the 3 back.
    b.Id = s->Index | s->Serial;
    b.Entry = entry;
    b.LimitMs = limitMs;
    Append(s, &s->ActiveFirst, &s->ActiveLast, i);
    return b.Id;
}

// Builds a channel in the caller's memory, which must be 16-byte aligned and at least the size the
// matching size function gives. A null reader means the channel makes its own behind the send
// gains.
int Open(StreamReaderChannel *reader, const SndStreamPlayParams *params, int buffers, int queueEntries, void *memory,
         int memorySize)
{
    if (!gSnd.Initialised) return SND_ERR_NOT_READY;
    if (params == nullptr || memory == nullptr || buffers < 1 || buffers > 254 || queueEntries < 2)
        return SND_ERR_NOTHING_FREE;
    const int needed = reader != nullptr ? SndStreamMemorySizeNoReader(buffers, queueEntries)
                                         : SndStreamMemorySize(buffers, queueEntries);
    if (memorySize < needed || ((uintptr_t)memory % 16) != 0) return SND_ERR_NOTHING_FREE;
    SndLock();
    int index = SND_ERR_NOTHING_FREE;
    for (int i = 0; i < StreamLimit(); i++)
        if (sStreams[i] == nullptr)
        {
            index = i;
            break;
        }
    if (index < 0)
    {
        SndUnlock();
        return index;
    }
    uint8_t *base = (uint8_t *)memory;
    std::memset(base, 0, SND_STREAM_RECORD_BYTES);
    StreamChannel *s = new (base) StreamChannel();
    s->Index = index;
    s->Voice = -1;
    s->Play = *params;
    if (s->Play.PitchMultiplier > SND_STREAM_MAX_PITCH) s->Play.PitchMultiplier = SND_STREAM_MAX_PITCH;
    // The record, the queue, the stream buffers, the send gains, then the reader.
    uint8_t *queue = base + SND_STREAM_RECORD_BYTES;
    s->Buffers = (StreamBuffer *)(queue + SndQueueSize(queueEntries));
    s->Sends = (float *)(s->Buffers + buffers);
    for (int b = 0; b < SND_MIX_BUSES; b++)
        s->Sends[b] = (float)params->SendLevel / 127.0f;
    s->BufferCount = buffers;
    s->FreeList = 0;
    s->ActiveFirst = s->ActiveLast = s->CurrentBuffer = -1;
    // Chains all buffers into the free list in index order, the last one ending it with -1.
    for (int i = 0; i < buffers; i++)
    {
        std::memset(&s->Buffers[i], 0, sizeof(StreamBuffer));
        s->Buffers[i].Prev = -1;
        s->Buffers[i].Next = (int16_t)(i + 1 < buffers ? i + 1 : -1);
    }
    for (int k = 0; k < SPEAKERS; k++)
    {
        s->Speakers[k].Speaker = k;
        s->Speakers[k].Angle = UNSET_ANGLE;
        s->Speakers[k].Volume = 1.0f;
        s->Speakers[k].Target = 1.0f;
    }
    // The channel is the owner that both callbacks get back.
    s->Queue = SndCreateQueue(OnConsumed, OnPosition, s, queue, SndQueueSize(queueEntries));
    if (s->Queue < 0)
    {
        SndUnlock();
        return SND_ERR_NOTHING_FREE;
    }
    if (reader == nullptr)
    {
        uint8_t *readerMemory = (uint8_t *)Align16((uintptr_t)(s->Sends + SND_MIX_BUSES));
        // The arguments must match those in SndStreamMemorySize, which sized the memory; the
        // reader is given all that is left of it.
        reader = StreamReaderCreate(buffers + 2, 1, 1, readerMemory, (int)(base + memorySize - readerMemory));
        if (reader == nullptr)
        {
            SndReleaseQueue(s->Queue);
            SndUnlock();
            return SND_ERR_NOTHING_FREE;
        }
        s->OwnReader = 1;
        StreamReaderSetLowWater(reader, StreamReaderRingSize(reader) / 3);
    }
    s->Reader = reader;
    // Entered only once everything has succeeded, so a failure above leaves the slot free.
    sStreams[index] = s;
    // The first open stream installs the service hook, and the last one closed removes it.
    if (sOpenCount++ == 0)
    {
        SndAddServiceHook(ServiceHook);
        gSnd.CloseAllStreams = [] { SndCloseAllStreams(); };
    }
    SndUnlock();
    return index;
}

int QueueOn(int channel, int32_t limitMs, int32_t entry)
{
    StreamChannel *s = Stream(channel);
    // An entry of 0 means that the reader took nothing, so no buffer is used up.
    if (entry == 0) return -1;
    return TakeBuffer(s, limitMs, entry);
}

} // namespace

// The factor is bytes per frame times 256, so PCM16 has 512: stereo at 44100 Hz gives 176400. An
// unknown codec gives 0, and ServiceChannel then holds nothing back.
int32_t SndFormatBytesPerSecond(int codec, int channels, int rate)
{
    int factor = 0;
    switch (codec)
    {
    case SND_CODEC_SPEECH: factor = 51; break;
    case SND_CODEC_PCM16: factor = 512; break;
    case SND_CODEC_PCM8: factor = 256; break;
    case SND_CODEC_ADPCM: factor = 136; break;
    case SND_CODEC_SPEECH_ALT: factor = 102; break;
    case SND_CODEC_NONE:
    case SND_CODEC_LAYER3: return 8 * channels;
    default: return 0;
    }
    return (int32_t)((int64_t)channels * rate * factor / 256);
}

int SndStreamMemorySizeNoReader(int buffers, int queueEntries)
{
    // Must cover the parts that Open lays out one after another.
    return SND_STREAM_RECORD_BYTES + 4 * SND_MIX_BUSES + SND_STREAM_BUFFER_BYTES * buffers + SndQueueSize(queueEntries);
}

int SndStreamMemorySize(int buffers, int queueEntries)
{
    return SndStreamMemorySizeNoReader(buffers, queueEntries) + StreamReaderSize(buffers + 2, 1, 1);
}

int SndOpenStream(const SndStreamPlayParams *params, int buffers, int queueEntries, void *memory, int memorySize)
{
    return Open(nullptr, params, buffers, queueEntries, memory, memorySize);
}

// The reader stays the caller's: stopping does not cancel its entries and closing does not destroy
// it.
int SndOpenStreamWithReader(StreamReaderChannel *reader, const SndStreamPlayParams *params, int buffers,
                            int queueEntries, void *memory, int memorySize)
{
    if (StreamReaderOf(reader) == nullptr) return SND_ERR_NOTHING_FREE;
    return Open(reader, params, buffers, queueEntries, memory, memorySize);
}

int SndSetStreamLowWater(int channel, int bytes)
{
    const int r = Check(channel);
    if (r != SND_OK) return r;
    StreamReaderSetLowWater(Stream(channel)->Reader, bytes);
    return SND_OK;
}

int SndStreamStop(int channel)
{
    const int r = Check(channel);
    if (r != SND_OK) return r;
    SndLock();
    StreamChannel *s = Stream(channel);
    // The order matters. Stopping the queue ends the voice's reads and delivers waiting events,
    // the flush drops the remaining blocks, and only then may their chunks go back to the reader.
    SndQueueStop(s->Queue);
    SndQueueFlush(s->Queue);
    s->Voice = -1;
    ReleaseOutstanding(s);
    if (s->OwnReader) StreamReaderCancelAll(s->Reader);
    while (s->ActiveFirst >= 0)
        RemoveActive(s, s->ActiveFirst);
    s->CurrentBuffer = -1;
    s->State = STOPPED;
    // The next header then counts as a new format and becomes the current one.
    s->Current.Valid = 0;
    // Ramps end where they are; the volumes reached are kept for the next voice.
    for (int k = 0; k < SPEAKERS; k++)
        SndRemoveTask(&s->Speakers[k].Task);
    SndUnlock();
    return SND_OK;
}

int SndCloseStream(int channel)
{
    // Stopping also removes the ramp tasks that point into this memory. After a successful close
    // the caller may reuse it.
    const int r = SndStreamStop(channel);
    if (r != SND_OK) return r;
    SndLock();
    StreamChannel *s = Stream(channel);
    SndReleaseQueue(s->Queue);
    if (s->OwnReader) StreamReaderDestroy(s->Reader);
    sStreams[channel] = nullptr;
    if (--sOpenCount == 0) SndRemoveServiceHook(ServiceHook);
    SndUnlock();
    return SND_OK;
}

int SndCloseAllStreams()
{
    for (int i = 0; i < MAX_STREAMS; i++)
        if (sStreams[i] != nullptr) SndCloseStream(i);
    return SND_OK;
}

int SndStreamQueue(int channel, int32_t limitMs, const char *file, int32_t offset)
{
    const int r = Check(channel);
    if (r != SND_OK) return r;
    StreamChannel *s = Stream(channel);
    // Checked before the reader is asked, so that no entry is queued without a buffer to follow
    // it.
    if (s->FreeList < 0) return SND_ERR_FULL;
    SndLock();
    const int id = QueueOn(channel, limitMs, StreamReaderQueueFile(s->Reader, file, offset, kEndTag));
    SndUnlock();
    return id;
}

int SndStreamQueueMemory(int channel, int32_t limitMs, const void *base, int32_t offset)
{
    const int r = Check(channel);
    if (r != SND_OK) return r;
    StreamChannel *s = Stream(channel);
    if (s->FreeList < 0) return SND_ERR_FULL;
    if (base == nullptr || offset < 0) return -1;
    SndLock();
    const int id = QueueOn(channel, limitMs, StreamReaderQueueMemory(s->Reader, (const uint8_t *)base + offset, 0, kEndTag));
    SndUnlock();
    return id;
}

// Attaches a buffer to an entry the reader already holds; an entry that is free gives -1.
int SndStreamQueueReady(int channel, int32_t limitMs, int32_t entryId)
{
    const int r = Check(channel);
    if (r != SND_OK) return r;
    StreamChannel *s = Stream(channel);
    if (s->FreeList < 0) return SND_ERR_FULL;
    if (StreamReaderEntryState(s->Reader, entryId) == STREAM_ENTRY_FREE) return -1;
    SndLock();
    const int id = QueueOn(channel, limitMs, entryId);
    SndUnlock();
    return id;
}

void SndServiceStreams()
{
    SndLock();
    for (int i = 0; i < MAX_STREAMS; i++)
        if (sStreams[i] != nullptr && sStreams[i]->Reader != nullptr) ServiceChannel(sStreams[i]);
    SndUnlock();
}

int SndStreamBufferStatus(int32_t id, SndStreamBufferState *out)
{
    if (!gSnd.Initialised) return SND_ERR_NOT_READY;
    if (out == nullptr) return SND_ERR_BAD_INDEX;
    *out = SndStreamBufferState{3, 0, 0, 0};
    StreamChannel *s = nullptr;
    int i = -1;
    SndLock();
    const StreamBuffer *b = FindBuffer(id, &s, &i);
    // An id that is not active keeps state 3, and the call still succeeds.
    if (b != nullptr)
    {
        const bool playing = i == s->ActiveFirst;
        // 0 while no frames are queued, 2 for the first active buffer, 1 for one further back.
        out->State = b->Queued > 0 ? (playing ? 2 : 1) : 0;
        const int32_t rate = playing ? s->Current.Format.Rate : s->Next.Format.Rate;
        if (rate > 0)
        {
            const int32_t total = b->Ended ? b->Total : b->Queued;
            // 22050 frames played at 44100 Hz are 500 ms.
            out->ElapsedMs = (int32_t)((int64_t)b->Played * 1000 / rate);
            out->RemainingMs = (int32_t)((int64_t)(total - b->Played) * 1000 / rate);
            out->QueuedMs = (int32_t)((int64_t)(b->Queued - b->Played) * 1000 / rate);
        }
    }
    SndUnlock();
    return SND_OK;
}

int SndStreamStatus(int channel, SndStreamChannelState *out)
{
    const int r = Check(channel);
    if (r != SND_OK) return r;
    StreamChannel *s = Stream(channel);
    SndLock();
    int active = 0;
    for (int i = s->ActiveFirst; i >= 0; i = s->Buffers[i].Next)
        active++;
    out->ActiveBuffers = active;
    out->PlayingId = s->ActiveFirst >= 0 ? s->Buffers[s->ActiveFirst].Id : 0;
    const int32_t rate = s->Current.Format.Rate;
    out->QueuedMs = rate > 0 ? (int32_t)((int64_t)SndQueueBytes(s->Queue) * 1000 / rate) : 0;
    // With nothing in the queue the time is estimated from the bytes the reader holds and the
    // first buffer's byte rate.
    if (out->QueuedMs == 0 && s->ActiveFirst >= 0 && s->Buffers[s->ActiveFirst].BytesPerSecond > 0)
    {
        int64_t have = StreamReaderChannelBytes(s->Reader);
        if (have > SND_STREAM_MAX_READER_BYTES) have = SND_STREAM_MAX_READER_BYTES;
        out->QueuedMs = (int32_t)(have * 1000 / s->Buffers[s->ActiveFirst].BytesPerSecond);
    }
    SndUnlock();
    return SND_OK;
}

int SndStreamSetLimit(int32_t id, int32_t milliseconds)
{
    if (!gSnd.Initialised) return SND_ERR_NOT_READY;
    SndLock();
    StreamBuffer *b = FindBuffer(id, nullptr, nullptr);
    // Takes effect at the next service turn; 0 lets go a buffer held by a negative limit.
    if (b != nullptr) b->LimitMs = milliseconds;
    SndUnlock();
    return b != nullptr ? SND_OK : SND_ERR_BAD_INDEX;
}

int SndStreamSetSend(int channel, int bus, int level)
{
    const int r = Check(channel);
    if (r != SND_OK) return r;
    if (bus < 0 || bus >= SND_MIX_BUSES) return SND_ERR_BAD_INDEX;
    StreamChannel *s = Stream(channel);
    SndLock();
    // Kept for voices started later, as well as applied to the one now playing.
    s->Sends[bus] = (float)(level < 0 ? 0 : level > 127 ? 127 : level) / 127.0f;
    if (s->Voice >= 0) SndSetVoiceSend(s->Voice, bus, level);
    SndUnlock();
    return SND_OK;
}

int SndStreamSetLevel(int channel, int level)
{
    const int r = Check(channel);
    if (r != SND_OK) return r;
    StreamChannel *s = Stream(channel);
    SndLock();
    s->Play.Level = (uint8_t)(level < 0 ? 0 : level > 127 ? 127 : level);
    if (s->Voice >= 0) SndSetVoiceLevel(s->Voice, s->Play.Level);
    SndUnlock();
    return SND_OK;
}

int SndStreamSetPitch(int channel, int multiplier)
{
    const int r = Check(channel);
    if (r != SND_OK) return r;
    StreamChannel *s = Stream(channel);
    SndLock();
    s->Play.PitchMultiplier = (uint16_t)(multiplier > SND_STREAM_MAX_PITCH ? SND_STREAM_MAX_PITCH : multiplier < 0 ? 0 : multiplier);
    if (s->Voice >= 0) SndSetVoicePitch(s->Voice, s->Play.PitchMultiplier);
    SndUnlock();
    return SND_OK;
}

// Speaker -1 sets all six.
int SndStreamSetVolume(int channel, int speaker, float volume)
{
    const int r = Check(channel);
    if (r != SND_OK) return r;
    if (speaker < -1 || speaker >= SPEAKERS) return SND_ERR_BAD_INDEX;
    StreamChannel *s = Stream(channel);
    const float v = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
    SndLock();
    for (int k = 0; k < SPEAKERS; k++)
    {
        if (speaker >= 0 && k != speaker) continue;
        // A ramp left running would overwrite the new volume at its next tick.
        SndRemoveTask(&s->Speakers[k].Task);
        s->Speakers[k].Step = 0.0f;
        s->Speakers[k].Volume = s->Speakers[k].Target = v;
        ApplySpeakerVolume(s, k);
    }
    SndUnlock();
    return SND_OK;
}

namespace
{

// A control tick of a speaker's volume ramp.
void RampTick(void *argument)
{
    SpeakerVolume *sp = (SpeakerVolume *)argument;
    // The last step lands on the target, whatever the rounding of the steps.
    const float left = sp->Target - sp->Volume;
    // The small margin lets a remainder that rounding left just above one step still count as the
    // last.
    const bool done = std::fabs(left) <= std::fabs(sp->Step) * 1.001f;
    sp->Volume = done ? sp->Target : sp->Volume + sp->Step;
    // The task knows only its speaker, so the channel is found by whose Speakers array the pointer
    // falls in.
    for (int i = 0; i < MAX_STREAMS; i++)
    {
        StreamChannel *s = sStreams[i];
        if (s != nullptr && sp >= s->Speakers && sp < s->Speakers + SPEAKERS)
            ApplySpeakerVolume(s, (int)(sp - s->Speakers));
    }
    if (done) SndRemoveTask(&sp->Task);
}

} // namespace

int SndStreamRampVolume(int channel, int milliseconds, int level)
{
    const int r = Check(channel);
    if (r != SND_OK) return r;
    const float target = (float)(level < 0 ? 0 : level > 127 ? 127 : level) / 127.0f;
    // Too short for a ramp: the volume is set at once.
    if (milliseconds < 1) return SndStreamSetVolume(channel, -1, target);
    StreamChannel *s = Stream(channel);
    const float period = gSnd.Params.Settable.ControlPeriod > 0.0f ? gSnd.Params.Settable.ControlPeriod : 20.0f;
    SndLock();
    for (int k = 0; k < SPEAKERS; k++)
    {
        SpeakerVolume &sp = s->Speakers[k];
        // Removed before its fields are rewritten, so that a new ramp takes over from the volume
        // reached so far.
        SndRemoveTask(&sp.Task);
        sp.Target = target;
        // From 1 to 0 in 1000 ms with a 20 ms period the step is -0.02, which takes 50 ticks.
        sp.Step = (target - sp.Volume) * period / (float)milliseconds;
        if (sp.Step == 0.0f) continue;
        sp.Task.Function = RampTick;
        sp.Task.Argument = &sp;
        SndAddTask(&sp.Task);
    }
    SndUnlock();
    return SND_OK;
}

StreamReaderChannel *SndStreamReader(int channel)
{
    StreamChannel *s = Stream(channel);
    return s != nullptr ? s->Reader : nullptr;
}

int SndStreamVoice(int channel)
{
    StreamChannel *s = Stream(channel);
    return s != nullptr ? s->Voice : -1;
}

int SndStreamState(int channel)
{
    StreamChannel *s = Stream(channel);
    return s != nullptr ? s->State : -1;
}

// The pointer leads into the channel's own record and is good only until the stream is closed.
const SndStreamPlayParams *SndStreamParams(int channel)
{
    StreamChannel *s = Stream(channel);
    return s != nullptr ? &s->Play : nullptr;
}
