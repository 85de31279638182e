// Movie files through the player from a memory block: chunk framing, sound
// chunks with the sound library off, MAD frames and the wrapped format's
// header and frames on a fake video decoder, played frame by frame to the end.
#include "gfxlib/shape/Shape.h"
#include "medialib/movie/MovieMemory.h"
#include "medialib/movie/Player.h"
#include "platform/VideoDecoder.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

struct HeapAllocator : Allocator
{
    void *Alloc(int size, const AllocatorParam *) override
    {
        return std::aligned_alloc(128, ((size_t)size + 127) & ~(size_t)127);
    }
    void Free(void *memory, int) override { std::free(memory); }
    int Release() override { return 1; }
};

void *HookAllocate(const char *, int32_t size, int32_t, int32_t, void *)
{
    return std::aligned_alloc(64, ((size_t)size + 63) & ~(size_t)63);
}

void HookFree(void *memory)
{
    std::free(memory);
}

// The fake decoder: its bordered picture takes each frame's first byte.
std::vector<uint8_t> gPicture;
const VideoDecoderOps kFakeDecoder = {
    [](int32_t w, int32_t h) -> void * {
        if (w < 1 || h < 1 || w > 2048 || h > 2048)
            return nullptr;
        gPicture.assign((size_t)(w + 96) * (size_t)(h + 96) * 3 / 2, 0);
        return &gPicture;
    },
    [](void *, int32_t, int32_t) {},
    [](void *, const uint8_t *data, int32_t size) {
        if (size > 0)
            std::memset(gPicture.data(), data[0], gPicture.size());
        return size > 0;
    },
    [](void *) { return gPicture.data(); },
    [](void *) {},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    static HeapAllocator shapes;
    ZJGL::SetShapeAllocator(&shapes);
    AV::SetAllocationHooks(HookAllocate, HookFree, nullptr);
    SetVideoDecoder(&kFakeDecoder);
    // The block ends with an end chunk so that a file without one still ends.
    std::vector<uint8_t> movie(data, data + size);
    const uint8_t end[8] = {0, 0, 0, 0, 8, 0, 0, 0};
    movie.insert(movie.end(), end, end + 8);
    AV::Player player(movie.data(), (int32_t)movie.size(), 64 * 1024, nullptr, 0, 0, 0);
    AV::FRAME *frame = player.Start(2, 0);
    for (int step = 0; step < 400 && frame; ++step)
    {
        AV::AdvanceTimer(1.0f / 20.0f);
        if (!player.IsFrameDue())
            continue;
        player.ReleaseFrame(frame);
        frame = player.SetTime(player.FramePosition());
    }
    if (frame)
        player.ReleaseFrame(frame);
    player.Close();
    SetVideoDecoder(nullptr);
    AV::SetAllocationHooks(nullptr, nullptr, nullptr);
    ZJGL::SetShapeAllocator(nullptr);
    return 0;
}
