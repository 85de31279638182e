/*
 * Plays a movie by joining a stream reader, a codec and a sound channel behind one clock. The
 * constructors all end in Init, which makes the readers and queues or loads the source; Start then
 * opens the sound, fetches the first frame and starts the clock. Video chunks are pulled through
 * GetChunk, which also picks the codec, and go back through ReleaseChunk. From then on the caller
 * polls IsFrameDue and calls SetTime with the frame position, while AudioSync bends the clock
 * towards the sound. Close must be called to give everything back, as the player has no destructor
 * of its own.
 */
#include "medialib/movie/Player.h"

#include "base/core/AsyncFile.h"
#include "base/core/SysMemory.h"
#include "base/core/SysThread.h"
#include "base/core/SysTicks.h"
#include "medialib/movie/MadCodec.h"
#include "medialib/movie/MovieMemory.h"
#include "medialib/movie/Vp6Codec.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/SoundOutput.h"
#include "medialib/sound/streams/StreamChannels.h"

#include <cstdlib>
#include <cstring>

namespace AV
{
namespace
{
enum : uint32_t
{
    // Only the first byte is tested for video, so other chunks starting with 'M' get through the
    // filter too and KindOf has to sort them out.
    VIDEO_MASK = 0xFF,
    VIDEO_VALUE = 77, // 'M'
    AUDIO_MASK = 0xFFFF,
    AUDIO_VALUE = 0x4353, // "SC"
    NORMAL_RATE = 4096,
    MAX_RATE = 0x4000,
};

enum ChunkKind
{
    KIND_NONE = 0,
    KIND_MAD = 2,
    KIND_HEADER = 4,
    KIND_VP6_FRAME = 5,
};

// While the reader is reading, the get-chunk call waits for its next video chunk this many times.
constexpr int kChunkWaits = 2000;

ChunkKind KindOf(const uint8_t *chunk)
{
    // The tag is put together byte by byte, first byte highest, so the constants below read in the
    // order of the letters.
    const uint32_t tag = (uint32_t)chunk[0] << 24 | (uint32_t)chunk[1] << 16 | (uint32_t)chunk[2] << 8 | chunk[3];
    switch (tag)
    {
    case 0x4D566864: return KIND_HEADER;                     // "MVhd"
    case 0x4D563046: case 0x4D56304B: return KIND_VP6_FRAME; // "MV0F", "MV0K"
    case 0x4D41446D: case 0x4D414465: case 0x4D41446B: return KIND_MAD; // "MADm", "MADe", "MADk"
    default: return KIND_NONE;
    }
}

bool SoundStarted()
{
    return SndIsReady() == 1;
}

void SetUpReader(StreamReaderChannel *reader)
{
    StreamReaderSetPriorities(reader, 152, 52);
}

// A reader of entries, filters and channels in a new stream buffer; null when either fails.
StreamReaderChannel *MakeReader(const char *name, int32_t bufferSize, int filters, int channels, void **buffer)
{
    *buffer = Allocate(name, bufferSize, 64);
    if (!*buffer)
        return nullptr;
    // When this fails, the buffer stays in *buffer and the caller has to free it.
    return StreamReaderCreate(2, filters, channels, *buffer, bufferSize);
}
} // namespace

// Adds the timer's progress since the last update, scaled by Rate / 4096 and cut to whole
// milliseconds: 33 ms at rate 2048 add 16. The unsigned difference stays right when the 32-bit
// timer wraps. At rate 0 LastSystemTime still moves on, so a pause does not come back as a jump on
// resume.
void Clock::Update()
{
    const uint32_t now = TimerMs();
    const uint32_t diff = now - LastSystemTime;
    if (Rate == NORMAL_RATE)
        ElapsedMs += diff;
    else
        ElapsedMs += ((uint64_t)diff * Rate) >> 12;
    LastSystemTime = now;
}

bool AudioStream::Create(StreamReaderChannel *reader, int32_t entryId)
{
    Channel = -1;
    BufferId = -1;
    Buffer = nullptr;
    if (!SoundStarted())
        return false;
    SndStreamPlayParams params{};
    params.Volume = 127;
    params.Level = 127;
    params.PitchMultiplier = NORMAL_RATE;
    const int size = SndStreamMemorySizeNoReader(1, 30);
    Buffer = Allocate("AV::audiobuff", size, 16);
    // Still true without a buffer: the result only tells whether the sound library runs. Whether
    // there is sound to follow shows in Channel, which stays -1 here.
    if (!Buffer)
        return true;
    Channel = SndOpenStreamWithReader(reader, &params, 1, 30, Buffer, size);
    if (Channel >= 0)
        BufferId = SndStreamQueueReady(Channel, -1, entryId);
    Gain = 1.0f;
    return true;
}

void AudioStream::Start()
{
    if (BufferId == -1 || BufferId < 0)
        return;
    SndLock();
    SndStreamSetLimit(BufferId, 0);
    SndUnlock();
}

void AudioStream::Destroy()
{
    // The channel works in Buffer, so it has to be closed before that memory is freed.
    if (Channel >= 0)
        SndCloseStream(Channel);
    Channel = -1;
    BufferId = -1;
    Free(Buffer);
    Buffer = nullptr;
}

Player::Player(const void *video, int32_t videoBufferSize, int32_t sourceKind, int32_t audioOff)
{
    Init(video, 0, videoBufferSize, 0, nullptr, 0, 0, 0, sourceKind, audioOff);
}

Player::Player(const void *video, int32_t videoBufferSize, const void *audio, int32_t audioBufferSize,
               int32_t sourceKind, int32_t audioOff)
{
    Init(video, 0, videoBufferSize, 0, audio, 0, audioBufferSize, 0, sourceKind, audioOff);
}

Player::Player(WithFileOffsets, const void *video, int32_t videoBufferSize, int32_t videoFileOffset, const void *audio,
               int32_t audioBufferSize, int32_t audioFileOffset, int32_t sourceKind, int32_t audioOff)
{
    Init(video, 0, videoBufferSize, videoFileOffset, audio, 0, audioBufferSize, audioFileOffset, sourceKind,
         audioOff);
}

Player::Player(const void *video, int32_t videoMemorySize, int32_t videoBufferSize, const void *audio,
               int32_t audioMemorySize, int32_t audioBufferSize, int32_t sourceKind, int32_t audioOff)
{
    Init(video, videoMemorySize, videoBufferSize, 0, audio, audioMemorySize, audioBufferSize, 0, sourceKind,
         audioOff);
}

Player::Player(const void *video, int32_t videoMemorySize, int32_t videoBufferSize, const void *audio,
               int32_t audioMemorySize, int32_t audioBufferSize, int32_t audioOff)
{
    Init(video, videoMemorySize, videoBufferSize, 0, audio, audioMemorySize, audioBufferSize, 0, SOURCE_MEMORY,
         audioOff);
}

int32_t Player::Queue(StreamReaderChannel *reader, const void *source, int32_t memorySize, int32_t fileOffset)
{
    if (!source)
        return 0;
    // Only for named files is source a path, and only then does fileOffset count; otherwise it is
    // a memory block and memorySize counts.
    if (mSourceKind == SOURCE_FILES)
        return StreamReaderQueueFile(reader, (const char *)source, fileOffset, 0);
    return StreamReaderQueueMemory(reader, source, memorySize, 0);
}

void Player::Init(const void *video, int32_t videoMemorySize, int32_t videoBufferSize, int32_t videoFileOffset,
                  const void *audio, int32_t audioMemorySize, int32_t audioBufferSize, int32_t audioFileOffset,
                  int32_t sourceKind, int32_t audioOff)
{
    mSourceKind = sourceKind;
    mVideoSource = video;
    mAudioSource = audio;
    mSeparateAudio = audio ? 1 : 0;
    // Without a running sound library the sound is forced off, which also makes the filters below
    // drop the sound chunks.
    mAudioOff = SoundStarted() ? audioOff : 1;
    if (!AllocationHooksSet())
    {
        MovieMessage("AV::Player: no allocation hooks; the player stays unopened\n");
        return;
    }
    const bool loaded = sourceKind == SOURCE_LOADED_FILES;
    if (audio)
    {
        StreamReaderChannel *videoReader = MakeReader("AV::VideoStreamBuffer", videoBufferSize, 2, 1, &mVideoStreamBuffer);
        StreamReaderChannel *audioReader = MakeReader("AV::AudioStreamBuffer", audioBufferSize, 2, 1, &mAudioStreamBuffer);
        if (!videoReader || !audioReader)
        {
            // A reader that could not be made leaves the player unopened.
            if (videoReader)
                StreamReaderDestroy(videoReader);
            if (audioReader)
                StreamReaderDestroy(audioReader);
            // The readers were made inside these buffers, so they are destroyed first.
            Free(mVideoStreamBuffer), Free(mAudioStreamBuffer);
            mVideoStreamBuffer = mAudioStreamBuffer = nullptr;
            return;
        }
        mVideoReader = videoReader;
        mAudioReader = audioReader;
        SetUpReader(mVideoReader);
        SetUpReader(mAudioReader);
        StreamReaderSetFilter(mVideoReader, 1, VIDEO_MASK, VIDEO_VALUE, 1);
        // Mask 0 with value 0 fits any chunk, which makes this the catch-all for what the first
        // filter does not want.
        StreamReaderSetFilter(mVideoReader, 2, 0, 0, STREAM_FILTER_DROP_ALSO);
        StreamReaderSetFilter(mAudioReader, 1, AUDIO_MASK, AUDIO_VALUE, mAudioOff ? STREAM_FILTER_DROP : 1);
        StreamReaderSetFilter(mAudioReader, 2, 0, 0, STREAM_FILTER_DROP_ALSO);
        if (loaded)
        {
            // Nothing is queued yet for loaded files; Start waits for the loads and queues their
            // memory.
            mAudioLoad = AsyncLoadFile((const char *)audio, 0);
            mVideoLoad = AsyncLoadFile((const char *)video, 0);
        }
        else if (sourceKind == SOURCE_FILES)
        {
            mAudioEntryId = Queue(mAudioReader, audio, 0, audioFileOffset);
            mVideoEntryId = Queue(mVideoReader, video, 0, videoFileOffset);
        }
        else
        {
            mVideoEntryId = Queue(mVideoReader, video, videoMemorySize, 0);
            mAudioEntryId = Queue(mAudioReader, audio, audioMemorySize, 0);
        }
        return;
    }
    StreamReaderChannel *reader = MakeReader("AV::VideoStreamBuffer", videoBufferSize, 3, 2, &mVideoStreamBuffer);
    if (!reader)
    {
        Free(mVideoStreamBuffer);
        mVideoStreamBuffer = nullptr;
        return;
    }
    mVideoReader = reader;
    // With a single source the sound is the second channel of the same reader. It is not a reader
    // of its own, so Close must not destroy it separately.
    mAudioReader = StreamReaderChannelOf(reader, 2);
    SetUpReader(mVideoReader);
    StreamReaderSetFilter(mVideoReader, 1, VIDEO_MASK, VIDEO_VALUE, 1);
    StreamReaderSetFilter(mVideoReader, 3, 0, 0, STREAM_FILTER_DROP_ALSO);
    // With the sound off no stream channel is ever opened to take these chunks, so they are
    // dropped.
    StreamReaderSetFilter(mVideoReader, 2, AUDIO_MASK, AUDIO_VALUE, mAudioOff ? STREAM_FILTER_DROP : 2);
    if (loaded)
        mVideoLoad = AsyncLoadFile((const char *)video, 0);
    else
        mVideoEntryId = Queue(mVideoReader, video, videoMemorySize, videoFileOffset);
}

FRAME *Player::Start(int32_t framesHeld, int32_t startOffsetMs)
{
    if (!IsOpen())
        return nullptr;
    StreamReaderSetPriorities(mVideoReader, 151, 51);
    if (mSeparateAudio)
        StreamReaderSetPriorities(mAudioReader, 151, 51);
    if (mSourceKind == SOURCE_LOADED_FILES)
    {
        // The handles are cleared before the loads are finished, so that Close cannot cancel a
        // load that is already done. A load that fails queues nothing.
        const AsyncFileHandle videoLoad = mVideoLoad, audioLoad = mAudioLoad;
        mVideoLoad = mAudioLoad = 0;
        if (videoLoad && AsyncFileFinish(videoLoad, &mLoadedVideo, &mLoadedVideoSize) == 1 && mLoadedVideo)
            mVideoEntryId = StreamReaderQueueMemory(mVideoReader, mLoadedVideo, mLoadedVideoSize, 0);
        if (mSeparateAudio && audioLoad && AsyncFileFinish(audioLoad, &mLoadedAudio, &mLoadedAudioSize) == 1 &&
            mLoadedAudio)
            mAudioEntryId = StreamReaderQueueMemory(mAudioReader, mLoadedAudio, mLoadedAudioSize, 0);
    }
    // Both kinds of chunk come from one queued entry, so the sound stream is given the video's id.
    if (!mSeparateAudio)
        mAudioEntryId = mVideoEntryId;
    mAudioSyncOn = 0;
    if (!mAudioOff)
    {
        mAudioStream = New<AudioStream>();
        if (mAudioStream)
        {
            mAudioStream->Create(mAudioReader, mAudioEntryId);
            // The clock follows the sound only if a channel really opened; otherwise it runs on
            // the timer alone.
            mAudioSyncOn = mAudioStream->Channel >= 0 ? 1 : 0;
        }
    }
    if (AllocationHooksSet())
    {
        mSelf = this;
        mCodecSource = New<CodecSource>(mSelf, &Player::GetChunk, &Player::ReleaseChunk, framesHeld);
    }
    // The codec does not exist before the first chunk arrives through GetChunk, so the source can
    // still come back without a frame.
    mCurrentFrame = mCodecSource ? mCodecSource->GetFrame(0) : nullptr;
    mFramesDecoded = mCodecSource ? mCodecSource->GetFrameCount() : 0;
    mClock = New<Clock>(Clock{TimerMs(), 0, NORMAL_RATE});
    if (mClock)
    {
        mClock->Update();
        // Movie time is measured from this base, taken after the first frame was fetched and
        // before the sound starts.
        mSync.ClockBase = (uint32_t)mClock->ElapsedMs;
    }
    mSync.LastAudioTime = 0;
    mSync.Drift = 0;
    mStartOffset = startOffsetMs;
    if (mAudioStream)
        mAudioStream->Start();
    SetRate(NORMAL_RATE);
    return mCurrentFrame;
}

// The codec source's callback for the next video chunk; context is the player. It skips chunks of
// unknown kind and returns false when the video has ended or the reader cannot deliver.
bool Player::GetChunk(CodecSource *source, void *context, ChunkSlot *result)
{
    Player *p = (Player *)context;
    if (!p || !p->mVideoReader)
        return false;
    uint8_t *chunk = nullptr;
    ChunkKind kind = KIND_NONE;
    for (int waits = 0;;)
    {
        chunk = StreamReaderNextBlock(p->mVideoReader);
        SysPollAlarms();
        if (chunk)
        {
            kind = KindOf(chunk);
            if (kind != KIND_NONE)
                break;
            // A skipped chunk must go back to the reader as well, and it does not count as a wait.
            StreamReaderReleaseBlock(p->mVideoReader, chunk);
            continue;
        }
        if (StreamReaderChannelDrained(p->mVideoReader))
            return false;
        // A reader waiting for room while the sound holds the rest of its ring cannot give
        // video now; nor one whose reads never finish: the video ends rather than hangs.
        if (StreamReaderState(p->mVideoReader) == STREAM_READER_WAITING || ++waits > kChunkWaits)
            return false;
        // Drives the reader from this thread and sleeps only when nothing is buffered. If each
        // pass sleeps its millisecond, the limit of 2000 waits comes to at least two seconds.
        StreamReaderService(p->mVideoReader);
        if (!StreamReaderChannelBytes(p->mVideoReader))
            SysSleep(1);
    }
    // The index flips between 0 and 1, so the slot filled by the previous call stays intact during
    // this one.
    p->mChunkSlotIndex ^= 1;
    ChunkSlot &slot = p->mChunkSlots[p->mChunkSlotIndex];
    uint32_t sizeWord;
    std::memcpy(&sizeWord, chunk + 4, 4);
    slot.Chunk = chunk;
    slot.Data = chunk;
    // The size is the low 24 bits of the chunk's second word: 0x01000800 gives 0x800, 2048 bytes.
    // The top byte is masked off.
    slot.Size = (int32_t)(sizeWord & 0xFFFFFF);
    *result = slot;
    // Runs until a codec is set. A MAD frame or an "MVhd" header creates one; a VP6 frame arriving
    // first does not, as its codec needs the header.
    if (!source->Codec())
    {
        CODEC *codec = nullptr;
        if (kind == KIND_MAD)
            codec = New<MAD_CODEC_INTERNAL>();
        else if (kind == KIND_HEADER)
            codec = New<VP6_CODEC_INTERNAL>();
        if (codec)
        {
            source->SetCodec(codec);
            // Open receives only the source, so this first chunk has to be pending there
            // beforehand.
            source->SetPending(slot);
            codec->Open(source);
        }
    }
    return true;
}

void Player::ReleaseChunk(CodecSource *, void *context, const ChunkSlot &slot)
{
    Player *p = (Player *)context;
    if (p && p->mVideoReader && slot.Chunk)
        StreamReaderReleaseBlock(p->mVideoReader, (void *)slot.Chunk);
}

// Turns clock time into movie time and lets the sound correct it. With the sound a steady 100 ms
// ahead, Drift goes 100, 188, 265; that is beyond 264, so ClockBase drops by 33 and movie time
// jumps 33 ms forward. Sound that lags moves it back the same way. A steady gap of up to 33 ms is
// never corrected, because the decay then holds Drift at 264 or less.
int32_t AudioSync::Apply(uint32_t elapsed, int32_t audioTime)
{
    const int32_t result = (int32_t)(elapsed - ClockBase);
    // Sound that has not moved on says nothing new, so the clock runs alone.
    if (audioTime <= LastAudioTime)
        return result;
    LastAudioTime = audioTime;
    Drift = Drift - Drift / 8 + (audioTime - result);
    if (std::abs(Drift) <= 264)
        return result;
    ClockBase -= (uint32_t)(Drift / 8);
    Drift = 0;
    return (int32_t)(elapsed - ClockBase);
}

int32_t Player::GetClockMs()
{
    if (!mClock)
        return 0;
    mClock->Update();
    const uint32_t elapsed = (uint32_t)mClock->ElapsedMs;
    if (!mAudioSyncOn || !mAudioStream)
        return (int32_t)(elapsed - mSync.ClockBase);
    SndLock();
    SndStreamChannelState channel{};
    SndStreamBufferState buffer{};
    int32_t audioElapsed = 0;
    // If either query fails, the elapsed time stays 0 and is treated like any other sound time
    // below.
    if (SndStreamStatus(mAudioStream->Channel, &channel) >= 0 &&
        SndStreamBufferStatus(channel.PlayingId, &buffer) >= 0)
        audioElapsed = buffer.ElapsedMs;
    SndUnlock();
    // The output delay is taken off because a sample is heard only that much later than the stream
    // counts it.
    return mSync.Apply(elapsed, audioElapsed - SndGetOutputDelay());
}

bool Player::IsFrameDue()
{
    const int32_t ms = GetClockMs();
    const float rate = mCodecSource ? mCodecSource->GetFrameRate() : 0.0f;
    const uint32_t sum = (uint32_t)ms + (uint32_t)mStartOffset;
    // Position in frames, not milliseconds: at 30 frames a second a sum of 100 ms gives 3.0. With
    // 3 frames decoded that is not yet due, since IsDue wants strictly more; 101 ms gives 3.03 and
    // is.
    mFramePosition = (float)((double)rate * 0.001 * (double)sum);
    return IsDue(mFramePosition, mFramesDecoded);
}

bool Player::IsDue(float position, int32_t framesDecoded)
{
    return (double)position > (double)(uint32_t)framesDecoded;
}

// The fraction is cut off, so position 3.9 asks for frame 3. The previous frame is not released
// here; the caller still holds it and returns it through ReleaseFrame. The decoded count is read
// after the fetch, as it decides when the next frame is due.
FRAME *Player::SetTime(float position)
{
    mFramePosition = position;
    mCurrentFrame = mCodecSource ? mCodecSource->GetFrame((int32_t)position) : nullptr;
    mFramesDecoded = mCodecSource ? mCodecSource->GetFrameCount() : 0;
    return mCurrentFrame;
}

void Player::ReleaseFrame(FRAME *frame)
{
    if (mCodecSource && frame)
        mCodecSource->ReleaseFrame(frame);
}

// A player without a sound stream counts as finished, while a failed status query counts as still
// playing.
bool Player::IsAudioFinished()
{
    if (!mAudioStream)
        return true;
    SndLock();
    SndStreamChannelState channel{};
    SndStreamBufferState buffer{};
    const int a = SndStreamStatus(mAudioStream->Channel, &channel);
    const int b = a < 0 ? a : SndStreamBufferStatus(channel.PlayingId, &buffer);
    SndUnlock();
    if (a < 0 || b < 0)
        return false;
    return buffer.RemainingMs == 0;
}

int32_t Player::SetVolume(int32_t volume)
{
    if (!mAudioStream || mAudioStream->Channel < 0)
        return 0;
    SndLock();
    // Volume runs from 0 to 127 and is handed on as a fraction: 64 becomes about 0.5.
    const int32_t result = SndStreamSetVolume(mAudioStream->Channel, -1, (float)volume / 127.0f);
    SndUnlock();
    return result;
}

// Sets one speed for sound and picture, at most 0x4000, four times normal. Both take the same
// unit, 4096 for normal, so they stay together.
int32_t Player::SetRate(uint32_t rate)
{
    if (rate > MAX_RATE)
        rate = MAX_RATE;
    if (mAudioStream && mAudioStream->Channel >= 0)
    {
        SndLock();
        SndStreamSetPitch(mAudioStream->Channel, (int)rate);
        SndUnlock();
    }
    if (mClock)
    {
        // Brings the clock up to date at the old speed first; otherwise the time since the last
        // update would be counted at the new one.
        mClock->Update();
        mClock->Rate = rate;
    }
    return 0;
}

SubtitleEntry *Player::GetSubtitle()
{
    if (!mSubtitles)
        return nullptr;
    // With a frame on show the subtitle follows the decoded count; without one it follows the
    // position last computed or set.
    const uint32_t frame = mCurrentFrame ? (uint32_t)mFramesDecoded : (uint32_t)(int64_t)mFramePosition;
    return SubtitleTable::EntryForFrame(mSubtitles, frame);
}

// Takes things down from user to provider: the codec source, whose chunks return through the video
// reader, then the sound channel fed by the audio reader, then the readers, and last the memory
// they read from. Pointers are cleared on the way, so a second call finds nothing to free.
void Player::Close()
{
    Delete(mCodecSource);
    mCodecSource = nullptr;
    mCurrentFrame = nullptr;
    if (mAudioStream)
    {
        mAudioStream->Destroy();
        Delete(mAudioStream);
        mAudioStream = nullptr;
    }
    Delete(mClock);
    mClock = nullptr;
    if (mVideoReader)
        StreamReaderDestroy(mVideoReader);
    if (mSeparateAudio && mAudioReader)
        StreamReaderDestroy(mAudioReader);
    mVideoReader = mAudioReader = nullptr;
    if (mSourceKind == SOURCE_LOADED_FILES)
    {
        // Loads never finished (no start) are cancelled; finished ones hold file memory.
        if (mVideoLoad)
            AsyncFileCancel(mVideoLoad);
        if (mAudioLoad)
            AsyncFileCancel(mAudioLoad);
        mVideoLoad = mAudioLoad = 0;
        // Loaded files were queued in place as memory blocks, so they may go only after the
        // readers.
        if (mLoadedVideo)
            SysFreeMemory(mLoadedVideo);
        if (mLoadedAudio)
            SysFreeMemory(mLoadedAudio);
    }
    mLoadedVideo = mLoadedAudio = nullptr;
    Free(mVideoStreamBuffer);
    Free(mAudioStreamBuffer);
    mVideoStreamBuffer = mAudioStreamBuffer = nullptr;
    // The slots point into the stream buffers just freed.
    mChunkSlots[0] = mChunkSlots[1] = ChunkSlot{};
}

} // namespace AV
