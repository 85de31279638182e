// A video decoder for the wrapped format's tests and fuzzing: its bordered
// picture takes each frame's first byte; sizes above 2048 make no instance.
#pragma once

#include "medialib/movie/tests/MovieTestSupport.h"
#include "platform/VideoDecoder.h"

#include <cstring>

namespace movietest
{

inline PoolPicture &FakePicture()
{
    static PoolPicture *picture = new PoolPicture; // never destroyed: nothing goes back to the pools as the program ends
    return *picture;
}

inline const VideoDecoderOps kFakeVideoDecoder = {
    [](int32_t w, int32_t h) -> void * {
        if (w < 1 || h < 1 || w > 2048 || h > 2048)
            return nullptr;
        FakePicture().Assign((size_t)(w + 96) * (size_t)(h + 96) * 3 / 2, 0);
        return &FakePicture();
    },
    [](void *, int32_t, int32_t) {},
    [](void *, const uint8_t *data, int32_t size) {
        if (size > 0)
            std::memset(FakePicture().data(), data[0], FakePicture().size());
        return size > 0;
    },
    [](void *) { return FakePicture().data(); },
    [](void *) {},
};

} // namespace movietest
