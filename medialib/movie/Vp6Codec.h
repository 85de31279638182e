// The wrapped video format: a stream header "MVhd", key frames "MV0K" and inter
// frames "MV0F", decoded by the platform's video decoder. Frames are not
// copied: a frame's shape points at the decoder's bordered picture.
#pragma once

#include "medialib/movie/Codec.h"

namespace AV
{

class VP6_CODEC_INTERNAL : public CODEC
{
public:
    ~VP6_CODEC_INTERNAL() override;
    int32_t Open(CodecSource *source) override;
    FRAME *GetFrame(int32_t frameNumber) override;
    int32_t GetFrameCount() override { return mFrameCounter; }
    float GetFrameRate() override { return mFramesPerSecond; }
    void ReleaseFrame(FRAME *frame) override { mPool.Release(frame); }

private:
    bool Take(ChunkSlot *chunk);
    bool ReadHeader(const ChunkSlot &chunk);

    void *mDecoder = nullptr;
    int32_t mWidth = 0, mHeight = 0, mLumaSize = 0, mChromaSize = 0;
    float mFramesPerSecond = 0.0f;
    int32_t mFirstFrame = 1;
    int32_t mFrameCounter = 0;
    bool mBroken = false; // a header that cannot make a movie
    FramePool mPool;
    CodecSource *mSource = nullptr;
};

} // namespace AV
