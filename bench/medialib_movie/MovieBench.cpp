// Movie decoding and colour conversion speed: MAD key frames of 640 x 480 (frames per second)
// and ConvertYUV into 32-bit and doubled 5-6-5 pixels (megapixels per second).
#include "medialib/movie/ColourConvert.h"
#include "medialib/movie/MadCodec.h"
#include "medialib/movie/MovieMemory.h"
#include "tools/MadStreamWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{

struct HeapAllocator : Allocator
{
    void *Alloc(int size, const AllocatorParam *) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up to the next 128: 100 becomes 128 and 129 becomes 256.
        return std::aligned_alloc(128, ((size_t)size + 127) & ~(size_t)127);
    }
    void Free(void *memory, int) override { std::free(memory); }
    // Nothing is deleted here, because the allocator is a local of the benchmark and goes away
    // with it.
    int Release() override { return 1; }
};

// Its blocks come from aligned_alloc, which is why plain std::free can be the matching hook.
void *HookAllocate(const char *, int32_t size, int32_t, int32_t, void *)
{
    return std::aligned_alloc(64, ((size_t)size + 63) & ~(size_t)63);
}

// A key frame whose blocks carry a DC and a few AC coefficients each.
std::vector<uint8_t> KeyFrame(int width, int height)
{
    MadBitWriter bits;
    uint32_t seed = 12345;
    // 640 x 480 gives 40 * 30 = 1200 macroblocks of six blocks, so 7200 blocks a frame.
    for (int mb = 0; mb < (width / 16) * (height / 16); ++mb)
        for (int b = 0; b < 6; ++b)
        {
            // The fixed seed and the wrapping 32-bit arithmetic give the same frame on every run,
            // which keeps timings comparable.
            seed = seed * 1664525u + 1013904223u;
            // The top seven bits are 0 to 127, so the DC value lies between -64 and 63.
            bits.PutDc((int)(seed >> 25) - 64);
            // The run is 0 or 1. The level is 1 when the two bits equal 1 and otherwise 2, so it
            // is never zero. Six pairs cover at most 12 positions, well inside a block's 63 AC
            // coefficients.
            for (int k = 0; k < 6; ++k)
                bits.PutRunLevel((int)((seed >> (4 * k)) & 1), (int)((seed >> (3 * k)) & 3) - 1 == 0 ? 1 : 2);
            bits.PutEndOfBlock();
        }
    return WriteMadFrameChunk("MADk", 2184533, width, height, 6, bits);
}

void MadDecode640x480(benchmark::State &state)
{
    HeapAllocator memory;
    ZJGL::SetShapeAllocator(&memory);
    AV::SetAllocationHooks(HookAllocate, std::free, nullptr);
    std::vector<uint8_t> frame = KeyFrame(640, 480);
    struct Source
    {
        const std::vector<uint8_t> *Frame;
        // Hands out the same chunk on every call, so the stream has no end and the loop may ask
        // for as many frames as it likes.
        static bool Get(AV::CodecSource *, void *c, AV::ChunkSlot *slot)
        {
            const std::vector<uint8_t> &f = *((Source *)c)->Frame;
            *slot = {f.data(), f.data() + 8, (int32_t)f.size()};
            return true;
        }
        // Nothing to give back: the vector in the benchmark owns the bytes and outlives the
        // source.
        static void Release(AV::CodecSource *, void *, const AV::ChunkSlot &) {}
    } chunks{&frame};
    {
        // The source lives in an inner scope so that it is destroyed while the allocation hooks
        // and the shape allocator are still set.
        AV::CodecSource source(&chunks, Source::Get, Source::Release, 2);
        AV::MAD_CODEC_INTERNAL *codec = AV::New<AV::MAD_CODEC_INTERNAL>();
        source.SetCodec(codec);
        codec->Open(&source);
        int32_t n = 0;
        for (auto _ : state)
        {
            AV::FRAME *f = source.GetFrame(n++);
            if (!f)
            {
                state.SkipWithError("no frame decoded");
                break;
            }
            benchmark::DoNotOptimize(f);
            source.ReleaseFrame(f);
        }
        state.counters["frames/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    }
    AV::SetAllocationHooks(nullptr, nullptr, nullptr);
    ZJGL::SetShapeAllocator(nullptr);
}
BENCHMARK(MadDecode640x480);

void ConvertYUVType(benchmark::State &state)
{
    const int w = 640, h = 480;
    int type = (int)state.range(0);
    AV::InitYUVTables();
    std::vector<uint8_t> y(w * h, 90), u(w * h / 4, 100), v(w * h / 4, 160);
    // Types from 6 up double both directions. Type 7 has a pitch of 640 * 2 * 2 = 2560 bytes over
    // 960 rows; type 1 has 640 * 4 = 2560 over 480.
    int scale = type >= 6 ? 2 : 1;
    int pitch = type == 1 ? w * 4 : w * 2 * scale;
    std::vector<uint64_t> out((size_t)pitch * h * scale / 8 + 8);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            AV::ConvertYUV(y.data(), u.data(), v.data(), w, w, h, out.data(), pitch, type));
    // Source pixels are counted, 0.3072 million a pass, so the doubled type is not credited with
    // four times the work.
    state.counters["Mpixel/s"] =
        benchmark::Counter((double)state.iterations() * w * h / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(ConvertYUVType)->Arg(1)->Arg(7);

} // namespace
