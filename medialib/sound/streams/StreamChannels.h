#pragma once
// Stream channels: long sounds (music, speech, scene and movie sound) arrive
// as chunks from a stream reader and play through one voice fed by a sample
// queue. A stream is "SCHl" header chunks (a sample header), "SCDl" data
// chunks (a length in frames, one offset per channel, the channels' data)
// and an "SCEl" end chunk. A channel keeps a list of stream buffers (files or
// memory blocks queued to play one after the other); the library's stream
// service, run from SndService, moves chunks from the reader into the queue,
// restarts the voice when a new format follows and holds back a buffer with
// a time limit until the reader has that much of it.

#include "medialib/StreamReader.h"

#include <cstdint>

// What the caller plays a stream with (24 bytes, copied at open).
struct SndStreamPlayParams
{
    uint8_t Volume;            // 0..127
    uint8_t Level;             // channel level
    uint8_t SendLevel;         // effect bus send
    uint8_t Reserved;
    int16_t PanAngle;
    int16_t PanSpread;
    uint16_t PitchMultiplier;  // 4096 normal, at most 0x4000
    uint16_t Unused;
    int32_t Rest[3];
};
static_assert(sizeof(SndStreamPlayParams) == 24, "stream play parameters");

struct SndStreamBufferState
{
    int32_t State;             // 3 unknown or finished, 2 playing, 1 data queued, 0 none yet
    int32_t ElapsedMs;
    int32_t RemainingMs;
    int32_t QueuedMs;
};

struct SndStreamChannelState
{
    int32_t ActiveBuffers;
    int32_t PlayingId;
    int32_t QueuedMs;
};

enum
{
    SND_STREAM_RECORD_BYTES = 568,
    SND_STREAM_BUFFER_BYTES = 40,
    SND_STREAM_CHUNKS_A_TURN = 8,
    SND_STREAM_MAX_READER_BYTES = 4000000,
    SND_STREAM_MAX_PITCH = 0x4000,
};

// The bytes a channel needs (the caller adds the reader's ring), and the
// same for a channel that uses the caller's reader.
int SndStreamMemorySize(int buffers, int queueEntries);
int SndStreamMemorySizeNoReader(int buffers, int queueEntries);
// The channel index, -9 when none is free or the reader cannot be made, -10
// before start-up.
int SndOpenStream(const SndStreamPlayParams *params, int buffers, int queueEntries, void *memory, int memorySize);
int SndOpenStreamWithReader(StreamReaderChannel *reader, const SndStreamPlayParams *params, int buffers,
                            int queueEntries, void *memory, int memorySize);
int SndSetStreamLowWater(int channel, int bytes);
int SndCloseStream(int channel);
int SndCloseAllStreams();

// Each returns the buffer's id, -13 without a free buffer, -1 when the
// reader refuses the request.
int SndStreamQueue(int channel, int32_t limitMs, const char *file, int32_t offset);
int SndStreamQueueMemory(int channel, int32_t limitMs, const void *base, int32_t offset);
int SndStreamQueueReady(int channel, int32_t limitMs, int32_t entryId);

int SndStreamStop(int channel);
int SndStreamBufferStatus(int32_t id, SndStreamBufferState *out);
int SndStreamStatus(int channel, SndStreamChannelState *out);
int SndStreamSetLimit(int32_t id, int32_t milliseconds);
int SndStreamSetSend(int channel, int bus, int level);
int SndStreamSetLevel(int channel, int level);
int SndStreamSetPitch(int channel, int multiplier);
int SndStreamSetVolume(int channel, int speaker, float volume);
int SndStreamRampVolume(int channel, int milliseconds, int level);

// Inside the library and its tests.
// One turn of the stream service over every open channel.
void SndServiceStreams();
// The channel's reader (null for a closed channel), voice handle and state.
StreamReaderChannel *SndStreamReader(int channel);
int SndStreamVoice(int channel);
int SndStreamState(int channel);
const SndStreamPlayParams *SndStreamParams(int channel);
// Bytes a second of a format (the codec's factor), 0 for codecs without one.
int32_t SndFormatBytesPerSecond(int codec, int channels, int rate);
