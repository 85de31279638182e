#pragma once
// A stream voice of the sound library together with the buffer it plays
// from: the speech, scene and music streams each own one. The buffer comes
// from the audio pool (size + 1024 rule); a stream that gets no memory or no
// free stream channel stays closed and plays nothing.

#include <cstdint>

struct AudioStream
{
    ~AudioStream();

    // Takes the library's memory for `parts` buffers and `channels` queue
    // entries plus `bufferBytes`, opens the stream silent and registers it in
    // the music stream table at `index` when that slot is empty. False when
    // the pool refuses or the library has no stream channel free.
    bool Open(int parts, int channels, int bufferBytes, int index);
    // Stops and closes the stream and gives its memory back.
    void Close();
    bool IsOpen() const { return Channel >= 0; }
    // Nothing queued or playing on the stream (a closed stream is free).
    bool IsFree() const;
    // Its first buffer has data moving to the voice (a buffer held back does not play).
    bool IsPlaying() const;
    // Sets the volume in percent (0..100).
    void SetVolume(int percent);
    // The rate: 4096 normal, 0 held.
    void SetRate(int multiplier);
    void Stop();

    int32_t Channel = -1;
    void *Memory = nullptr;
    int32_t MemorySize = 0;
    int32_t Volume = 0;            // percent
    const char *FileName = nullptr;
    int32_t StartOffset = 0;
    int32_t Kind = 0;
    int32_t Index = -1;
};

enum
{
    AUDIO_MUSIC_STREAMS = 4,
    AUDIO_STREAM_NORMAL_RATE = 4096,
};

// The music stream table: per stream index the first stream registered there
// (the speech stream at 0, the scene stream at 1, the music player's at 2).
// The music side finds the stream that owns a block through it.
extern AudioStream *gAudioMusicStreams[AUDIO_MUSIC_STREAMS];
// The stream of the table whose buffer holds `block`, or null.
AudioStream *AudioStreamHolding(const void *block);
