#pragma once
// Sample queues: a ring of data blocks per channel in the caller's memory
// that a voice's streamed sources pull from on the mixing thread. Each block
// holds a length in frames (the top bit set on the blocks that continue a
// stream; 0 on a stream's first block, where the decoder starts afresh) and
// one data pointer per channel. A consumed callback runs when every channel
// has passed a block, a position callback when the voice reports played
// frames; both are delivered after each rendered stretch, under the library
// lock, outside the mix frame.

#include "medialib/sound/voices/Banks.h"

#include <cstdint>

enum
{
    SND_QUEUE_HEADER_BYTES = 156,
    SND_QUEUE_ENTRY_BYTES = 32,
    SND_QUEUE_MAX_CHANNELS = 6,
    SND_QUEUE_CONTINUES = (int32_t)0x80000000,
    SND_QUEUE_PLAY_PRIORITY = 101,
};

// One block handed to SndQueuePush.
struct SndQueueBlock
{
    uint32_t Length;                                // frames, top bit: continues the stream
    int32_t Bytes;                                  // bytes readable at each channel's data
    const uint8_t *Data[SND_QUEUE_MAX_CHANNELS];
};

// The stream's format as the queue's voice plays it.
struct SndStreamFormat
{
    int32_t Rate;
    int32_t Channels;
    int32_t Codec;
};

typedef void (*SndQueueConsumedCallback)(const uint8_t *data, void *owner);
typedef void (*SndQueuePositionCallback)(int queue, int32_t frames, void *owner);

int SndQueueSize(int entries);
// The queue's index, -9 when all are in use, -10 before start-up (or for
// memory too small for two entries).
int SndCreateQueue(SndQueueConsumedCallback consumed, SndQueuePositionCallback position, void *owner,
                   void *memory, int memorySize);
// The block's sequence number, or -13 when a channel has capacity - 1 blocks pending.
int SndQueuePush(int queue, const SndQueueBlock &block);
int SndQueueFree(int queue);
// Frames queued plus frames played but not yet reported.
int SndQueueBytes(int queue);
// Starts the queue's voice: the handle, or a negative code.
int SndQueuePlay(int queue, const SndStreamFormat &format, const SndNoteParams &note);
int SndQueueStop(int queue);
int SndReleaseQueue(int queue);
// Drops every block without callbacks (the stream is stopped).
void SndQueueFlush(int queue);
// The mixing thread's pull: the channel's next block, or null.
const uint8_t *SndQueuePop(int queue, int channel, uint32_t *length, int32_t *bytes);
// The reporting channel's played frames.
void SndQueueReport(int queue, int channel, int32_t frames);
// The voice handle of the queue (-1 when not playing).
int SndQueueVoice(int queue);
// Runs the callbacks of the events the mixing thread queued (the render loop).
void SndDeliverQueueEvents();
// Releases every queue (shutdown).
void SndReleaseAllQueues();
