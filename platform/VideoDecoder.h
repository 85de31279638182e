// The video decoder behind the movie library's wrapped stream format: a
// table of calls the program (or a test) installs. A decoder takes one
// compressed frame at a time and hands out its planar YUV 4:2:0 picture with
// a border of 48 pixels around the luma (24 around each chroma plane): row
// pitch width + 96, luma (width + 96) x (height + 96) bytes followed by the
// two chroma planes, valid until the next decode. No decoder is installed by
// default: the wrapped format then makes no pictures.
#pragma once

#include <cstdint>

struct VideoDecoderOps
{
    // A decoder instance for the picture size; null when it cannot be made.
    void *(*Create)(int32_t width, int32_t height);
    void (*SetOption)(void *instance, int32_t option, int32_t value);
    // Decodes one frame; false for a frame it cannot read.
    bool (*Decode)(void *instance, const uint8_t *data, int32_t size);
    // The picture of the last decode, null before the first.
    uint8_t *(*Picture)(void *instance);
    void (*Destroy)(void *instance);
};

// The installed decoder or null; SetVideoDecoder(nullptr) removes it.
inline const VideoDecoderOps *&VideoDecoder()
{
    static const VideoDecoderOps *ops = nullptr;
    return ops;
}
inline void SetVideoDecoder(const VideoDecoderOps *ops)
{
    VideoDecoder() = ops;
}
