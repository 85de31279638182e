// The movie player: reads a movie (a file by name, a whole file loaded into
// memory first, or a memory block) through a stream reader, hands its "SC"
// sound chunks to a stream channel of the sound library and its video chunks
// to the codec the first video chunk chooses, keeps a millisecond clock that
// follows the audible sound and tells its caller when the next frame is due.
// The caller shows the frame it asks for and gives the one before back.
#pragma once

#include "medialib/StreamReader.h"
#include "medialib/movie/Codec.h"
#include "medialib/movie/SubtitleTable.h"

#include <cstdint>

namespace AV
{

// Speed: 4096 is normal, 0 stands still.
struct Clock
{
    uint32_t LastSystemTime; // the library's timer at the last update
    uint64_t ElapsedMs;
    uint32_t Rate;

    void Update();
};

// The movie's sound: one stream buffer of a stream channel fed by the audio reader channel.
struct AudioStream
{
    float Gain = 1.0f;
    void *Buffer = nullptr;   // "AV::audiobuff"
    int32_t Channel = -1;
    int32_t BufferId = -1;

    // Opens the channel on the reader channel and queues the entry held back; false when the
    // sound library is not started.
    bool Create(StreamReaderChannel *reader, int32_t entryId);
    void Start();
    void Destroy();
};

// The clock's correction by the audible sound: the difference between the sound's time and
// the clock's, filtered (an eighth of the old value goes each time the sound moves on) and
// taken off the clock, by an eighth, once it is beyond 264 ms.
struct AudioSync
{
    uint32_t ClockBase = 0;   // the clock's milliseconds at the start, moved by corrections
    int32_t LastAudioTime = 0;
    int32_t Drift = 0;

    // elapsed: the clock's milliseconds; audioTime: the sound's. The movie time.
    int32_t Apply(uint32_t elapsed, int32_t audioTime);
};

enum : int32_t
{
    SOURCE_FILES = 0,       // files by name
    SOURCE_LOADED_FILES = 1, // whole files loaded into memory first
    SOURCE_MEMORY = 2,      // memory blocks of the caller (any other value too)
};

// Picks the constructor with file offsets, whose argument types are those of the one with
// memory sizes.
struct WithFileOffsets
{
};

class Player
{
public:
    // Video only.
    Player(const void *video, int32_t videoBufferSize, int32_t sourceKind, int32_t audioOff);
    // Video and audio.
    Player(const void *video, int32_t videoBufferSize, const void *audio, int32_t audioBufferSize,
           int32_t sourceKind, int32_t audioOff);
    // With file offsets.
    Player(WithFileOffsets, const void *video, int32_t videoBufferSize, int32_t videoFileOffset, const void *audio,
           int32_t audioBufferSize, int32_t audioFileOffset, int32_t sourceKind, int32_t audioOff);
    // With memory sizes (size 0: measured up to and including the first chunk of tag 0).
    Player(const void *video, int32_t videoMemorySize, int32_t videoBufferSize, const void *audio,
           int32_t audioMemorySize, int32_t audioBufferSize, int32_t sourceKind, int32_t audioOff);
    // Memory blocks of the caller.
    Player(const void *video, int32_t videoMemorySize, int32_t videoBufferSize, const void *audio,
           int32_t audioMemorySize, int32_t audioBufferSize, int32_t audioOff);

    // A player owns its readers, buffers and codec: it is never copied.
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;

    // The reader exists: the hooks were set and the buffers and reader could be made.
    bool IsOpen() const { return mVideoReader != nullptr; }

    // Starts reading, decoding and the sound; the first frame or none. framesHeld: frames the
    // caller may hold at once besides the codec's own.
    FRAME *Start(int32_t framesHeld, int32_t startOffsetMs);
    bool IsFrameDue();
    // Whether a frame position is beyond the frames decoded (compared as unsigned).
    static bool IsDue(float position, int32_t framesDecoded);
    FRAME *SetTime(float position);
    int32_t GetClockMs();
    bool IsAudioFinished();
    int32_t SetVolume(int32_t volume);
    int32_t SetRate(uint32_t rate);
    void Pause() { SetRate(0); }
    void Resume() { SetRate(4096); }
    void SetSubtitles(SubtitleTable *table) { mSubtitles = table; }
    SubtitleEntry *GetSubtitle();
    void ReleaseFrame(FRAME *frame);
    void Close();

    // What the caller and the tests read.
    CodecSource *Source() const { return mCodecSource; }
    FRAME *CurrentFrame() const { return mCurrentFrame; }
    float FramePosition() const { return mFramePosition; }
    int32_t FramesDecoded() const { return mFramesDecoded; }
    int32_t AudioChannel() const { return mAudioStream ? mAudioStream->Channel : -1; }
    bool AudioSyncOn() const { return mAudioSyncOn != 0; }
    bool AudioOff() const { return mAudioOff != 0; }
    int32_t Drift() const { return mSync.Drift; }
    uint32_t ClockRate() const { return mClock ? mClock->Rate : 0; }
    StreamReaderChannel *VideoReader() const { return mVideoReader; }
    StreamReaderChannel *AudioReader() const { return mAudioReader; }

private:
    void Init(const void *video, int32_t videoMemorySize, int32_t videoBufferSize, int32_t videoFileOffset,
              const void *audio, int32_t audioMemorySize, int32_t audioBufferSize, int32_t audioFileOffset,
              int32_t sourceKind, int32_t audioOff);
    int32_t Queue(StreamReaderChannel *reader, const void *source, int32_t memorySize, int32_t fileOffset);
    static bool GetChunk(CodecSource *source, void *context, ChunkSlot *result);
    static void ReleaseChunk(CodecSource *source, void *context, const ChunkSlot &slot);

    AudioStream *mAudioStream = nullptr;
    void *mVideoStreamBuffer = nullptr;
    void *mAudioStreamBuffer = nullptr;
    const void *mVideoSource = nullptr;
    const void *mAudioSource = nullptr;
    uint8_t mSeparateAudio = 0;
    int32_t mSourceKind = 0;
    int32_t mAudioOff = 0;
    uint32_t mVideoLoad = 0; // whole-file load handles until the start
    uint32_t mAudioLoad = 0;
    void *mLoadedVideo = nullptr;
    int32_t mLoadedVideoSize = 0;
    void *mLoadedAudio = nullptr;
    int32_t mLoadedAudioSize = 0;
    StreamReaderChannel *mVideoReader = nullptr;
    StreamReaderChannel *mAudioReader = nullptr;
    int32_t mVideoEntryId = 0;
    int32_t mAudioEntryId = 0;
    int32_t mStartOffset = 0;
    int32_t mFramesDecoded = 0;
    float mFramePosition = 0.0f;
    AudioSync mSync;
    int32_t mAudioSyncOn = 0;
    Clock *mClock = nullptr;
    Player *mSelf = nullptr;
    CodecSource *mCodecSource = nullptr;
    SubtitleTable *mSubtitles = nullptr;
    FRAME *mCurrentFrame = nullptr;
    ChunkSlot mChunkSlots[2] = {};
    int32_t mChunkSlotIndex = 0;
};

} // namespace AV
