// The movie codecs' shared parts: the abstract codec, the frame records whose
// pictures are planar YUV 4:2:0 shapes (texel type 108), the frame pool and
// the codec source that feeds a codec the player's chunks.
#pragma once

#include "gfxlib/shape/Shape.h"

#include <cstdint>

namespace AV
{

// One chunk of the movie: its head (tag, size), its bytes and the bytes from its head on.
struct ChunkSlot
{
    const uint8_t *Chunk;
    const uint8_t *Data;
    int32_t Size;
};

bool ChunkTagIs(const ChunkSlot &slot, const char tag[4]);

// The library's message output; a null sink drops the messages.
typedef void (*MovieMessageSink)(const char *text);
void SetMovieMessageSink(MovieMessageSink sink);
void MovieMessage(const char *text);

enum : int32_t
{
    FRAME_KIND_MAD = 1,
    FRAME_KIND_VP6 = 3,
};

struct FRAME
{
    int32_t CodecKind;
    ZJGL::Shape *Shape; // texel type 108, the movie's width and height
    FRAME *Next;
    FRAME *Previous;
    int32_t RefCount;
};

// Frames of one codec: a free list and a list in use.
struct FramePool
{
    FRAME *FreeHead = nullptr, *FreeTail = nullptr;
    FRAME *UsedHead = nullptr, *UsedTail = nullptr;

    // count frames of the kind with a shape each (headerOnly: the image is attached later).
    // False when a shape or record cannot be made; the frames made so far stay in the pool.
    bool Create(int count, int32_t kind, int width, int height, bool headerOnly);
    // The first free frame, moved to the list in use with the reference count; none when
    // the free list is empty (the message is the caller's).
    FRAME *Take(int32_t refCount);
    void Release(FRAME *frame);
    void Destroy();
};

class CodecSource;

class CODEC
{
public:
    virtual ~CODEC() = default;
    virtual int32_t Open(CodecSource *source) = 0;
    virtual FRAME *GetFrame(int32_t frameNumber) = 0;
    virtual int32_t GetFrameCount() = 0;
    virtual float GetFrameRate() = 0;
    virtual void ReleaseFrame(FRAME *frame) = 0;
};

typedef bool (*GetChunkFunction)(CodecSource *source, void *context, ChunkSlot *result);
typedef void (*ReleaseChunkFunction)(CodecSource *source, void *context, const ChunkSlot &slot);

class CodecSource
{
public:
    CodecSource(void *context, GetChunkFunction getChunk, ReleaseChunkFunction releaseChunk, int32_t framesHeld);
    ~CodecSource();

    FRAME *GetFrame(int32_t frameNumber);
    int32_t GetFrameCount();
    float GetFrameRate();
    void ReleaseFrame(FRAME *frame);

    // For the codec: the pending chunk first, then the player's next chunk; false at the end.
    bool NextChunk(ChunkSlot *slot);
    void ReleaseChunk(const ChunkSlot &slot);

    // The player: the chunk that made the codec, handed out first; the codec (owned).
    void SetPending(const ChunkSlot &slot);
    void SetCodec(CODEC *codec) { mCodec = codec; }
    CODEC *Codec() const { return mCodec; }
    int32_t FramesHeld() const { return mFramesHeld; }

private:
    bool mHasPending = false;
    ChunkSlot mPending{};
    void *mContext;
    GetChunkFunction mGetChunk;
    ReleaseChunkFunction mReleaseChunk;
    int32_t mFramesHeld;
    CODEC *mCodec = nullptr;
};

} // namespace AV
