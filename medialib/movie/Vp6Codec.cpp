/*
 * Decodes a video stream chunk by chunk and hands out the pictures as pool frames. Open must come
 * first but only stores the source; the first GetFrame call reads the header chunk and creates the
 * pool and decoder. When the caller's frame number runs ahead, GetFrame drops or decodes chunks to
 * catch up. Chunks taken go back to the source, on failures too.
 */
#include "medialib/movie/Vp6Codec.h"

#include "platform/VideoDecoder.h"

#include <cstring>

namespace AV
{

VP6_CODEC_INTERNAL::~VP6_CODEC_INTERNAL()
{
    const VideoDecoderOps *ops = VideoDecoder();
    if (mDecoder && ops)
        ops->Destroy(mDecoder);
    mPool.Destroy();
}

int32_t VP6_CODEC_INTERNAL::Open(CodecSource *source)
{
    mFrameCounter = 0;
    mSource = source;
    return 2;
}

// Counts the header and dropped chunks too, so the first picture brings the counter to 2.
bool VP6_CODEC_INTERNAL::Take(ChunkSlot *chunk)
{
    if (!mSource->NextChunk(chunk))
        return false;
    ++mFrameCounter;
    return true;
}

bool VP6_CODEC_INTERNAL::ReadHeader(const ChunkSlot &chunk)
{
    const VideoDecoderOps *ops = VideoDecoder();
    // The last field read below ends at byte 29, hence the 30.
    if (!ops || !ChunkTagIs(chunk, "MVhd") || chunk.Size < 30)
        return false;
    const uint8_t *c = chunk.Chunk;
    int32_t width = c[12] | (c[13] << 8);
    int32_t height = c[14] | (c[15] << 8);
    uint32_t rate;
    std::memcpy(&rate, c + 24, 4);
    uint32_t scale = c[28] | (c[29] << 8);
    // A scale of 0 gives no frame rate; the pool's shapes need a picture of some size.
    if (scale == 0 || width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return false;
    mWidth = width;
    mHeight = height;
    mLumaSize = width * height;
    mChromaSize = width * height / 4;
    // A rate of 30000 with a scale of 1001 gives about 29.97.
    mFramesPerSecond = (float)rate / (float)scale;
    if (!mPool.Create(mSource->FramesHeld() + 1, FRAME_KIND_VP6, width, height, true))
        return false;
    mDecoder = ops->Create(width, height);
    if (!mDecoder)
        return false;
    ops->SetOption(mDecoder, 0, 0);
    return true;
}

FRAME *VP6_CODEC_INTERNAL::GetFrame(int32_t frameNumber)
{
    if (mBroken || !mSource)
        return nullptr;
    const VideoDecoderOps *ops = VideoDecoder();
    ChunkSlot chunk{};
    bool have = Take(&chunk);
    if (have && mFirstFrame)
    {
        bool ok = ReadHeader(chunk);
        mSource->ReleaseChunk(chunk);
        if (!ok)
        {
            mBroken = true;
            return nullptr;
        }
        mFirstFrame = 0;
        have = Take(&chunk);
    }
    else if (have)
    {
        int32_t behind = frameNumber - mFrameCounter;
        // More than 16 behind, such as number 30 with the counter at 10, chunks are dropped
        // undecoded up to the next key frame, which needs no earlier picture.
        if (behind > 16)
            while (have && !ChunkTagIs(chunk, "MV0K"))
            {
                mSource->ReleaseChunk(chunk);
                have = Take(&chunk);
            }
        else if (behind > 0 && (ChunkTagIs(chunk, "MV0K") || ChunkTagIs(chunk, "MV0F")))
        {
            // A small lag is made up one chunk per call; the chunk is still decoded because later
            // inter frames build on it.
            ops->Decode(mDecoder, chunk.Chunk + 8, chunk.Size - 8);
            mSource->ReleaseChunk(chunk);
            have = Take(&chunk);
        }
    }
    if (!have)
        return nullptr;

    FRAME *frame = mPool.Take(1);
    if (!frame)
    {
        MovieMessage("VP6_CODEC_INTERNAL::GetFrameFromList() out of frames did you call CODEC::ReleaseFrame( FRAME "
                     "*Frame )\n");
        mSource->ReleaseChunk(chunk);
        return nullptr;
    }
    uint8_t *picture = nullptr;
    if (chunk.Size >= 8 && ops->Decode(mDecoder, chunk.Chunk + 8, chunk.Size - 8))
        picture = ops->Picture(mDecoder);
    mSource->ReleaseChunk(chunk);
    // The border adds 96 to width and height, and chroma adds half again: 320 x 240 gives 416 *
    // 336 * 3 / 2 = 209664 bytes.
    if (!picture || !ZJGL::Shape::AttachData(frame->Shape, picture,
                                             (uint32_t)((mWidth + 96) * (mHeight + 96) * 3 / 2)))
    {
        mPool.Release(frame);
        return nullptr;
    }
    frame->Shape->Width = (uint32_t)mWidth;
    frame->Shape->Height = (uint32_t)mHeight;
    return frame;
}

} // namespace AV
