/*
 * Couples a stream channel of the sound library with one pool block that holds the library's
 * working memory and the sample buffer together. Open obtains both or leaves the stream closed,
 * and the control calls reach the library only while Channel is valid. Streams enter a shared
 * table by index, through which AudioStreamHolding traces a block back to its owner.
 */
#include "audio/streams/AudioStream.h"

#include "audio/AudioMemory.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/streams/StreamChannels.h"

#include <cstring>
#include <new>

AudioStream *gAudioMusicStreams[AUDIO_MUSIC_STREAMS];

AudioStream::~AudioStream()
{
    Close();
}

bool AudioStream::Open(int parts, int channels, int bufferBytes, int index)
{
    Close();
    Index = index;
    // The slot is claimed before the allocation, so a stream that then fails to open keeps it
    // until Close. If the slot is taken, this stream can still open but is not found through the
    // table.
    if (index >= 0 && index < AUDIO_MUSIC_STREAMS && gAudioMusicStreams[index] == nullptr)
        gAudioMusicStreams[index] = this;
    const int size = SndStreamMemorySize(parts, channels) + bufferBytes;
    Memory = AudioPoolAllocNamed(size, "AUD:AudioStream");
    if (Memory == nullptr) return false;
    SndStreamPlayParams params;
    std::memset(&params, 0, sizeof(params));
    params.Volume = 127;
    params.Level = 127;
    params.PitchMultiplier = AUDIO_STREAM_NORMAL_RATE;
    const int channel = SndOpenStream(&params, parts, channels, Memory, size);
    if (channel < 0)
    {
        AudioPoolFree(Memory);
        Memory = nullptr;
        return false;
    }
    Channel = channel;
    MemorySize = size;
    SndStreamRampVolume(Channel, 0, 0);
    return true;
}

void AudioStream::Close()
{
    // The channel goes first because the library was given this memory to work in.
    if (Channel >= 0) SndCloseStream(Channel);
    Channel = -1;
    AudioPoolFree(Memory);
    Memory = nullptr;
    MemorySize = 0;
    if (Index >= 0 && Index < AUDIO_MUSIC_STREAMS && gAudioMusicStreams[Index] == this) gAudioMusicStreams[Index] = nullptr;
}

bool AudioStream::IsFree() const
{
    if (Channel < 0) return true;
    SndStreamChannelState state;
    // A failed query counts as free here and as not playing in IsPlaying. A queued buffer that is
    // held back is neither free nor playing.
    if (SndStreamStatus(Channel, &state) != SND_OK) return true;
    return state.ActiveBuffers == 0;
}

bool AudioStream::IsPlaying() const
{
    SndStreamChannelState state;
    if (Channel < 0 || SndStreamStatus(Channel, &state) != SND_OK || state.ActiveBuffers == 0) return false;
    SndStreamBufferState buffer;
    return SndStreamBufferStatus(state.PlayingId, &buffer) == SND_OK && buffer.State == 2;
}

void AudioStream::SetVolume(int percent)
{
    Volume = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (Channel >= 0) SndStreamSetVolume(Channel, -1, (float)Volume / 127.0f);
}

void AudioStream::SetRate(int multiplier)
{
    if (Channel >= 0) SndStreamSetPitch(Channel, multiplier);
}

void AudioStream::Stop()
{
    if (Channel >= 0) SndStreamStop(Channel);
}

AudioStream *AudioStreamHolding(const void *block)
{
    for (AudioStream *s : gAudioMusicStreams)
    {
        if (s == nullptr || s->Memory == nullptr) continue;
        const uint8_t *base = (const uint8_t *)s->Memory;
        const int size = s->MemorySize;
        // The end is exclusive: in a block of 100 bytes, offset 99 belongs to the stream and
        // offset 100 does not.
        if ((const uint8_t *)block >= base && (const uint8_t *)block < base + size) return s;
    }
    return nullptr;
}
