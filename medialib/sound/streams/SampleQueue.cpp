#include "medialib/sound/streams/SampleQueue.h"

#include "medialib/sound/SoundState.h"
#include "medialib/sound/mix/MixFrame.h"
#include "medialib/sound/sources/StreamFeed.h"
#include "medialib/sound/voices/Voices.h"

#include <cstring>

namespace
{

// A queued block (32 bytes): the channels' data as offsets from the queue's
// base, the first block's first channel, so a block costs what it would with
// 32-bit pointers.
struct QueueEntry
{
    uint32_t Length;
    int32_t Bytes;
    int32_t Offset[SND_QUEUE_MAX_CHANNELS];
};
static_assert(sizeof(QueueEntry) == SND_QUEUE_ENTRY_BYTES, "queue entry");

struct QueueHeader
{
    int32_t Voice;                 // handle, -1 when not playing
    int32_t PushCount;
    int32_t Capacity;
    int32_t CallbackIndex;         // the oldest block not yet passed by every channel
    int32_t WriteIndex;
    int32_t Queued;                // frames queued
    int32_t Consumed;              // frames passed by all channels, not yet reported
    int32_t ChannelCount;
    int16_t ReadIndex[SND_QUEUE_MAX_CHANNELS];
    int16_t Pending[SND_QUEUE_MAX_CHANNELS];
    // 1 while the channel's source may still read the block it took last: it
    // is done with it only when it asks for the next.
    int8_t Holding[SND_QUEUE_MAX_CHANNELS];
    SndQueueConsumedCallback ConsumedCallback;
    SndQueuePositionCallback PositionCallback;
    void *Owner;
    const uint8_t *Base;
    SndStreamFormat Format;
    int32_t InUse;
};
static_assert(sizeof(QueueHeader) <= SND_QUEUE_HEADER_BYTES, "queue header");

enum
{
    MAX_QUEUES = 32,
    MAX_EVENTS = 256,
    EVENT_POSITION = 0,
    EVENT_CONSUMED = 1,
};

struct QueueEvent
{
    int32_t Kind;
    int32_t Queue;
    int32_t Value;
    const uint8_t *Data;
};

QueueHeader *sQueues[MAX_QUEUES];
QueueEvent sEvents[MAX_EVENTS];
int sEventCount = 0;

int QueueLimit()
{
    const int n = gSnd.Params.Settable.StreamChannels;
    return n < 1 ? 1 : n > MAX_QUEUES ? MAX_QUEUES : n;
}

QueueHeader *Queue(int index)
{
    if (index < 0 || index >= MAX_QUEUES) return nullptr;
    return sQueues[index];
}

QueueEntry *Entries(QueueHeader *q) { return (QueueEntry *)((uint8_t *)q + SND_QUEUE_HEADER_BYTES); }

void AddEvent(int kind, int queue, int32_t value, const uint8_t *data)
{
    if (sEventCount < MAX_EVENTS) sEvents[sEventCount++] = QueueEvent{kind, queue, value, data};
}

// The blocks a channel has not passed: those pending and the one its source
// may still be reading.
int Unpassed(const QueueHeader *q, int c) { return q->Pending[c] + q->Holding[c]; }

// The most blocks any playing channel has not passed; the entries from the
// callbacks' index on are this many after ReportPassed.
int LargestUnpassed(const QueueHeader *q)
{
    int most = 0;
    for (int c = 0; c < q->ChannelCount; c++)
        if (Unpassed(q, c) > most) most = Unpassed(q, c);
    return most;
}

// Reports the blocks every playing channel has passed as consumed: their
// frames move from queued to consumed, and the consumed callback is queued.
// A block a source took is passed only when it asks for the next one, so its
// memory is never given back while it is still being decoded.
void ReportPassed(QueueHeader *q, int queue)
{
    for (;;)
    {
        const int behind = (q->WriteIndex - q->CallbackIndex + q->Capacity) % q->Capacity;
        if (behind == 0) return;
        for (int c = 0; c < q->ChannelCount; c++)
            if (Unpassed(q, c) >= behind) return;
        const QueueEntry &e = Entries(q)[q->CallbackIndex];
        if (q->ConsumedCallback != nullptr) AddEvent(EVENT_CONSUMED, queue, 0, q->Base + e.Offset[0]);
        const int32_t frames = (int32_t)(e.Length & 0x7FFFFFFF);
        q->Queued -= frames;
        q->Consumed += frames;
        q->CallbackIndex = (q->CallbackIndex + 1) % q->Capacity;
    }
}

} // namespace

int SndQueueSize(int entries) { return SND_QUEUE_HEADER_BYTES + SND_QUEUE_ENTRY_BYTES * entries; }

int SndCreateQueue(SndQueueConsumedCallback consumed, SndQueuePositionCallback position, void *owner, void *memory,
                   int memorySize)
{
    if (!gSnd.Initialised || memory == nullptr || ((uintptr_t)memory % alignof(QueueHeader)) != 0 ||
        memorySize < SndQueueSize(2))
        return SND_ERR_NOT_READY;
    SndLock();
    int index = SND_ERR_NOTHING_FREE;
    for (int i = 0; i < QueueLimit(); i++)
        if (sQueues[i] == nullptr)
        {
            index = i;
            break;
        }
    if (index >= 0)
    {
        QueueHeader *q = (QueueHeader *)memory;
        std::memset(q, 0, sizeof(*q));
        q->Voice = -1;
        q->Capacity = (memorySize - SND_QUEUE_HEADER_BYTES) / SND_QUEUE_ENTRY_BYTES;
        q->ConsumedCallback = consumed;
        q->PositionCallback = position;
        q->Owner = owner;
        q->ChannelCount = 1;
        q->InUse = 1;
        sQueues[index] = q;
    }
    SndUnlock();
    return index;
}

int SndQueuePush(int queue, const SndQueueBlock &block)
{
    QueueHeader *q = Queue(queue);
    if (q == nullptr) return SND_ERR_BAD_INDEX;
    SndLock();
    int result = SND_ERR_FULL;
    ReportPassed(q, queue);
    if (q->CallbackIndex == q->WriteIndex) q->Base = block.Data[0];
    // The block a source still reads keeps its entry: the write index never
    // catches up with the callbacks' index.
    bool fits = LargestUnpassed(q) < q->Capacity - 1;
    QueueEntry e{};
    e.Length = block.Length;
    e.Bytes = block.Bytes;
    for (int c = 0; c < SND_QUEUE_MAX_CHANNELS && fits; c++)
    {
        const int64_t offset = block.Data[c] != nullptr && q->Base != nullptr ? block.Data[c] - q->Base : INT32_MIN;
        // Data out of the offsets' reach cannot be queued.
        if (block.Data[c] != nullptr && (offset <= INT32_MIN || offset > INT32_MAX)) fits = false;
        e.Offset[c] = (int32_t)offset;
    }
    if (fits)
    {
        Entries(q)[q->WriteIndex] = e;
        q->WriteIndex = (q->WriteIndex + 1) % q->Capacity;
        for (int c = 0; c < SND_QUEUE_MAX_CHANNELS; c++)
            if (q->Pending[c] < q->Capacity) q->Pending[c]++;
        q->Queued += (int32_t)(block.Length & 0x7FFFFFFF);
        result = q->PushCount++;
    }
    SndUnlock();
    return result;
}

int SndQueueFree(int queue)
{
    QueueHeader *q = Queue(queue);
    if (q == nullptr) return SND_ERR_BAD_INDEX;
    return q->Capacity - LargestUnpassed(q) - 1;
}

int SndQueueBytes(int queue)
{
    QueueHeader *q = Queue(queue);
    return q != nullptr ? q->Queued + q->Consumed : SND_ERR_BAD_INDEX;
}

int SndQueueVoice(int queue)
{
    QueueHeader *q = Queue(queue);
    return q != nullptr ? q->Voice : -1;
}

const uint8_t *SndQueuePop(int queue, int channel, uint32_t *length, int32_t *bytes)
{
    QueueHeader *q = Queue(queue);
    if (q == nullptr || channel < 0 || channel >= SND_QUEUE_MAX_CHANNELS) return nullptr;
    // Asking for the next block, the channel is done with the one it took.
    q->Holding[channel] = 0;
    ReportPassed(q, queue);
    if (q->Pending[channel] <= 0) return nullptr;
    const QueueEntry &e = Entries(q)[q->ReadIndex[channel]];
    q->ReadIndex[channel] = (int16_t)((q->ReadIndex[channel] + 1) % q->Capacity);
    q->Pending[channel]--;
    q->Holding[channel] = 1;
    *length = e.Length;
    *bytes = e.Bytes;
    return e.Offset[channel] == INT32_MIN ? nullptr : q->Base + e.Offset[channel];
}

void SndQueueReport(int queue, int channel, int32_t frames)
{
    QueueHeader *q = Queue(queue);
    if (q == nullptr || channel != 0 || frames <= 0) return;
    // Blocks are counted consumed when every channel has passed them, which
    // may come after their frames are reported: the count may dip below 0.
    q->Consumed -= frames;
    if (q->PositionCallback != nullptr) AddEvent(EVENT_POSITION, queue, frames, nullptr);
}

void SndDeliverQueueEvents()
{
    // Callbacks may push or pull; the list is taken whole first.
    QueueEvent events[MAX_EVENTS];
    const int n = sEventCount;
    std::memcpy(events, sEvents, (size_t)n * sizeof(QueueEvent));
    sEventCount = 0;
    for (int i = 0; i < n; i++)
    {
        QueueHeader *q = Queue(events[i].Queue);
        if (q == nullptr) continue;
        if (events[i].Kind == EVENT_CONSUMED && q->ConsumedCallback != nullptr)
            q->ConsumedCallback(events[i].Data, q->Owner);
        else if (events[i].Kind == EVENT_POSITION && q->PositionCallback != nullptr)
            q->PositionCallback(events[i].Queue, events[i].Value, q->Owner);
    }
}

int SndQueuePlay(int queue, const SndStreamFormat &format, const SndNoteParams &noteIn)
{
    QueueHeader *q = Queue(queue);
    if (!gSnd.Initialised) return SND_ERR_NOT_READY;
    if (q == nullptr) return SND_ERR_BAD_INDEX;
    const int channels = format.Channels;
    if (channels != 1 && channels != 2 && channels != 4 && channels != 6) return SND_ERR_BAD_INDEX;
    SndNoteParams note = noteIn;
    SndClampNoteParams(&note);
    SndLock();
    // Channels that did not play so far start where the first one is.
    for (int c = q->ChannelCount; c < channels; c++)
    {
        q->ReadIndex[c] = q->ReadIndex[0];
        q->Pending[c] = q->Pending[0];
        q->Holding[c] = q->Holding[0];
    }
    q->ChannelCount = channels;
    q->Format = format;
    int result = SND_ERR_NOTHING_FREE;
    const SndSettableParams &s = gSnd.Params.Settable;
    for (int k = 0; k < s.VoiceClassCount && result < 0; k++)
    {
        const int bits = SndMatchVoiceClass(s.VoiceClasses[k], 0);
        if (bits == 0) continue;
        int32_t handle = -1;
        const int master = SndAllocVoices(channels, SND_QUEUE_PLAY_PRIORITY, &handle, 0, gSnd.VoiceTableSize);
        if (master < 0) continue;
        SndVoiceSlot *m = &gSnd.VoiceTable[master];
        m->PitchMultiplier = note.PitchMultiplier;
        m->StretchFactor = note.StretchFactor;
        m->PitchRatio = 0;
        m->SourceRate = (uint16_t)format.Rate;
        m->Codec = (uint8_t)format.Codec;
        m->GroupSize = (uint8_t)channels;
        m->LoopFlag = -1;
        m->SampleLength = 0;
        SndUpdateVoicePitch(master);
        bool ok = true;
        for (int g = 0; g < channels; g++)
        {
            const int slot = m->GroupSlots[g];
            SndVoiceSlot *v = &gSnd.VoiceTable[slot];
            v->VoiceClass = (int16_t)bits;
            v->BankSlot = -1;
            v->Velocity = note.Velocity;
            v->ChannelLevel = note.ChannelLevel;
            v->Volume = (float)note.Volume / 127.0f;
            v->EnvelopeLevel = 0x7F0000;
            v->EnvelopeTicksLeft = 0x7FFFFFFF;
            v->EnvelopeStep = 0;
            v->EnvelopePointCount = 1;
            v->SendLevel = note.SendLevel;
            v->SendGains[0] = (float)note.SendLevel / 127.0f;
            v->LowPassFrequency = note.LowPass;
            v->HighPassFrequency = note.HighPass;
            v->LowFrequency = channels == 6 && g == 5;
            if (channels == 1)
            {
                v->PanAngle = SndLayoutCode() == 0 ? 0 : note.PanAngle;
                v->PanSpread = note.PanSpread;
            }
            else v->PanAngle = (int16_t)SndDefaultChannelAngle(channels, g);
            SndMixChannelDesc d{};
            d.Codec = format.Codec;
            d.SourceKind = 0;
            d.LoopStart = -1;
            d.StreamHandle = queue;
            d.StreamIndex = g;
            d.StretchFactor = note.StretchFactor;
            if (ok) ok = SndMixChannelSetup(slot, d);
        }
        if (!ok)
        {
            for (int g = 0; g < channels; g++)
                SndMixChannelStop(m->GroupSlots[g]);
            SndStopVoice(handle);
            continue;
        }
        SndApplyVoiceRate(master);
        for (int g = 0; g < channels; g++)
        {
            const int slot = m->GroupSlots[g];
            SndUpdateVoiceGain(slot);
            SndUpdateVoicePan(slot);
            SndMixSetLowPass(slot, note.LowPass);
            SndMixSetHighPass(slot, note.HighPass);
        }
        for (int g = 0; g < channels; g++)
            SndMixChannelStart(m->GroupSlots[g]);
        q->Voice = handle;
        result = handle;
    }
    SndUnlock();
    return result;
}

int SndQueueStop(int queue)
{
    QueueHeader *q = Queue(queue);
    if (q == nullptr) return SND_ERR_BAD_INDEX;
    SndLock();
    if (q->Voice >= 0) SndStopVoice(q->Voice);
    q->Voice = -1;
    // The stopped voice reads none of its blocks any more.
    for (int c = 0; c < SND_QUEUE_MAX_CHANNELS; c++)
        q->Holding[c] = 0;
    SndDeliverQueueEvents();
    SndUnlock();
    return SND_OK;
}

void SndQueueFlush(int queue)
{
    QueueHeader *q = Queue(queue);
    if (q == nullptr) return;
    SndLock();
    q->CallbackIndex = q->WriteIndex = 0;
    q->Queued = q->Consumed = 0;
    for (int c = 0; c < SND_QUEUE_MAX_CHANNELS; c++)
    {
        q->ReadIndex[c] = q->Pending[c] = 0;
        q->Holding[c] = 0;
    }
    // Events of the dropped blocks are not delivered.
    int kept = 0;
    for (int i = 0; i < sEventCount; i++)
        if (sEvents[i].Queue != queue) sEvents[kept++] = sEvents[i];
    sEventCount = kept;
    SndUnlock();
}

int SndReleaseQueue(int queue)
{
    QueueHeader *q = Queue(queue);
    if (q == nullptr) return SND_ERR_BAD_INDEX;
    SndQueueStop(queue);
    SndLock();
    sQueues[queue] = nullptr;
    SndUnlock();
    return SND_OK;
}

void SndReleaseAllQueues()
{
    for (int i = 0; i < MAX_QUEUES; i++)
        if (sQueues[i] != nullptr) SndReleaseQueue(i);
    sEventCount = 0;
}

// The streamed sources' side: each block of the queue channel is a buffer.
bool SndStreamNextBuffer(int32_t handle, int32_t index, SndStreamBuffer *out)
{
    uint32_t length = 0;
    int32_t bytes = 0;
    const uint8_t *data = SndQueuePop(handle, index, &length, &bytes);
    if (data == nullptr) return false;
    out->Data = data;
    out->Bytes = bytes;
    out->Samples = (int32_t)(length & 0x7FFFFFFF);
    out->First = (length & 0x80000000u) == 0 ? 1 : 0;
    return true;
}

void SndStreamReport(int32_t handle, int32_t index, int32_t count) { SndQueueReport(handle, index, count); }
