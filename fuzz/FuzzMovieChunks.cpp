// Movie chunk streams (8-byte heads: tag, size) through the MAD codec: frame
// headers, bit streams, motion vectors and catching up, with frames held and given back.
#include "medialib/movie/MadCodec.h"
#include "medialib/movie/MovieMemory.h"

#include <cstdlib>
#include <cstring>

namespace
{

struct HeapAllocator : Allocator
{
    void *Alloc(int size, const AllocatorParam *) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 1 becomes 128, 129 becomes 256.
        return std::aligned_alloc(128, ((size_t)size + 127) & ~(size_t)127);
    }
    void Free(void *memory, int) override { std::free(memory); }
    int Release() override { return 1; }
};

void *HookAllocate(const char *, int32_t size, int32_t, int32_t, void *)
{
    return std::aligned_alloc(16, ((size_t)size + 15) & ~(size_t)15);
}
void HookFree(void *memory)
{
    std::free(memory);
}

// A cursor over the fuzz input. Slots point straight into that input, so it must outlive the
// source, and Release has nothing to free.
struct Stream
{
    const uint8_t *Data;
    size_t Size;
    size_t At = 0;
    static bool Get(AV::CodecSource *, void *context, AV::ChunkSlot *slot)
    {
        Stream *s = (Stream *)context;
        // At never passes Size, so this subtraction cannot wrap.
        if (s->Size - s->At < 8)
            return false;
        uint32_t size;
        std::memcpy(&size, s->Data + s->At + 4, 4);
        // The size counts its own 8-byte head. A smaller one would make the body length negative,
        // and zero would never move the cursor.
        if (size < 8 || size > s->Size - s->At)
            return false;
        *slot = {s->Data + s->At, s->Data + s->At + 8, (int32_t)size};
        s->At += size;
        return true;
    }
    static void Release(AV::CodecSource *, void *, const AV::ChunkSlot &) {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static HeapAllocator memory;
    ZJGL::SetShapeAllocator(&memory);
    AV::SetAllocationHooks(HookAllocate, HookFree, nullptr);
    Stream stream{data, size};
    {
        AV::CodecSource source(&stream, Stream::Get, Stream::Release, 2);
        AV::MAD_CODEC_INTERNAL *codec = AV::New<AV::MAD_CODEC_INTERNAL>();
        source.SetCodec(codec);
        codec->Open(&source);
        AV::FRAME *held = nullptr;
        // Steps grow from 1 to 4, giving 0, 1, 3, 7, 11 and so on, so skipped frames force
        // catching up.
        for (int32_t n = 0; n < 64; n += 1 + (n & 3))
        {
            AV::FRAME *f = source.GetFrame(n);
            if (!f && stream.At >= stream.Size)
                break;
            // The previous frame goes back only after the next request, so the codec decodes while
            // one is still held.
            if (held)
                source.ReleaseFrame(held);
            held = f;
        }
        if (held)
            source.ReleaseFrame(held);
    }
    // The source's scope has closed by now, so its destructor still had the allocator.
    ZJGL::SetShapeAllocator(nullptr);
    return 0;
}
