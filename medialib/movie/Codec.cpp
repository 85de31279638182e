/*
 * Recycles movie frames through a pool and feeds a codec with chunks from the player's callbacks.
 * A pool frame sits on either the free or the used list, and its reference count decides when it
 * goes back. The source creates no codec itself: a frame request without one fetches a chunk, and
 * that callback may install the codec and leave the chunk pending for it to read first.
 */
#include "medialib/movie/Codec.h"

#include "gfxlib/shape/ShapeDesc.h"
#include "medialib/movie/MovieMemory.h"

#include <cstring>
#include <new>

namespace AV
{
namespace
{
MovieMessageSink gMessageSink = nullptr;

void Append(FRAME *&head, FRAME *&tail, FRAME *frame)
{
    frame->Next = nullptr;
    frame->Previous = tail;
    if (tail)
        tail->Next = frame;
    else
        head = frame;
    tail = frame;
}

// The frame must be on the list whose ends are passed, because a null neighbour is taken to mean
// that end and overwrites it.
void Unlink(FRAME *&head, FRAME *&tail, FRAME *frame)
{
    if (frame->Previous)
        frame->Previous->Next = frame->Next;
    else
        head = frame->Next;
    if (frame->Next)
        frame->Next->Previous = frame->Previous;
    else
        tail = frame->Previous;
    frame->Next = frame->Previous = nullptr;
}
} // namespace

bool ChunkTagIs(const ChunkSlot &slot, const char tag[4])
{
    // The size test comes before the compare, so a chunk under 4 bytes is never read past its end.
    return slot.Chunk != nullptr && slot.Size >= 4 && std::memcmp(slot.Chunk, tag, 4) == 0;
}

void SetMovieMessageSink(MovieMessageSink sink)
{
    gMessageSink = sink;
}

void MovieMessage(const char *text)
{
    if (gMessageSink)
        gMessageSink(text);
}

bool FramePool::Create(int count, int32_t kind, int width, int height, bool headerOnly)
{
    for (int i = 0; i < count; ++i)
    {
        ZJGL::ShapeDesc desc;
        ZJGL::ShapeDesc::Init(&desc);
        desc.BlockFlags = ZJGL::SHAPE_DESC_IMAGE;
        desc.TexelType = 108;
        desc.Width = width;
        desc.Height = height;
        desc.ExternalImageData = headerOnly ? 1 : 0;
        ZJGL::Shape *shape = ZJGL::Shape::Create(&desc, 0);
        // Frames built before a failure stay on the free list, where Destroy can still find them.
        if (!shape)
            return false;
        FRAME *frame = New<FRAME>(FRAME{kind, shape, nullptr, nullptr, 0});
        if (!frame)
        {
            // No list holds this shape yet, so it has to be destroyed here.
            ZJGL::Shape::Destroy(shape);
            return false;
        }
        Append(FreeHead, FreeTail, frame);
    }
    return true;
}

FRAME *FramePool::Take(int32_t refCount)
{
    FRAME *frame = FreeHead;
    if (!frame)
        return nullptr;
    Unlink(FreeHead, FreeTail, frame);
    Append(UsedHead, UsedTail, frame);
    frame->RefCount = refCount;
    return frame;
}

// After Take(2), the first call leaves 1, the second moves the frame to the free list's tail, and
// a third is ignored because the count is 0.
void FramePool::Release(FRAME *frame)
{
    if (!frame || frame->RefCount < 1)
        return;
    if (--frame->RefCount < 1)
    {
        Unlink(UsedHead, UsedTail, frame);
        Append(FreeHead, FreeTail, frame);
    }
}

// Used frames go too, whatever their count, so pointers from Take must not be used afterwards.
void FramePool::Destroy()
{
    FRAME *lists[2] = {FreeHead, UsedHead};
    for (FRAME *frame : lists)
        while (frame)
        {
            FRAME *next = frame->Next;
            ZJGL::Shape::Destroy(frame->Shape);
            Delete(frame);
            frame = next;
        }
    FreeHead = FreeTail = UsedHead = UsedTail = nullptr;
}

CodecSource::CodecSource(void *context, GetChunkFunction getChunk, ReleaseChunkFunction releaseChunk,
                         int32_t framesHeld)
    : mContext(context), mGetChunk(getChunk), mReleaseChunk(releaseChunk), mFramesHeld(framesHeld)
{
}

CodecSource::~CodecSource()
{
    Delete(mCodec);
}

FRAME *CodecSource::GetFrame(int32_t frameNumber)
{
    if (!mCodec)
    {
        // With a chunk already pending, no other is fetched, which would put the stream out of
        // order.
        if (!mHasPending)
        {
            ChunkSlot slot;
            // The player's get-chunk may make and open the codec with this chunk pending.
            if (mGetChunk && mGetChunk(this, mContext, &slot) && !mCodec && mReleaseChunk)
                mReleaseChunk(this, mContext, slot);
        }
        if (!mCodec)
            return nullptr;
    }
    return mCodec->GetFrame(frameNumber);
}

int32_t CodecSource::GetFrameCount()
{
    return mCodec ? mCodec->GetFrameCount() : 0;
}

float CodecSource::GetFrameRate()
{
    return mCodec ? mCodec->GetFrameRate() : 0.0f;
}

void CodecSource::ReleaseFrame(FRAME *frame)
{
    if (mCodec)
        mCodec->ReleaseFrame(frame);
}

bool CodecSource::NextChunk(ChunkSlot *slot)
{
    if (mHasPending)
    {
        *slot = mPending;
        // Cleared so the pending chunk is delivered once; later calls go to the callback.
        mHasPending = false;
        return true;
    }
    return mGetChunk && mGetChunk(this, mContext, slot);
}

void CodecSource::ReleaseChunk(const ChunkSlot &slot)
{
    if (mReleaseChunk)
        mReleaseChunk(this, mContext, slot);
}

void CodecSource::SetPending(const ChunkSlot &slot)
{
    mPending = slot;
    mHasPending = true;
}

} // namespace AV
