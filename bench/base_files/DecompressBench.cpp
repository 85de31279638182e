// Decoding speed of the four block codings on 4 MiB of game-like data (records
// with slowly changing fields, runs, repeats and noise), beside memcpy of the
// same 4 MiB measured in the same run: x_memcpy is a decoder's time against it.
#include "base/files/CompressedBlock.h"
#include "bench/base/BenchRatio.h"
#include "tools/ByteWriter.h"
#include "tools/CompEncoder.h"
#include "tools/HuffEncoder.h"
#include "tools/JdlzEncoder.h"
#include "tools/RawwEncoder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

// Times Decompress on blocks that the four encoders make from one shared 4 MiB buffer, against a
// plain copy of the same bytes. GameLikeData builds the buffer on its first call and hands out the
// same one afterwards, so the results differ by coding and not by input. Encoding happens before
// the stopwatch starts. BM_Memcpy records the baseline the decoders' ratio is looked up against,
// so it is registered ahead of them.
static const size_t DATA_SIZE = 4 << 20;

// A data file's mix: 64-byte records whose fields drift (positions, ids, flags),
// zero-filled gaps, short strings that repeat, and compressed-looking noise.
static const std::vector<uint8_t> &GameLikeData()
{
    // A non-empty buffer means it is already built; the fixed seed below makes each run of the
    // program generate the same bytes.
    static std::vector<uint8_t> data;
    if (!data.empty())
        return data;
    std::mt19937 rng(1234);
    data.reserve(DATA_SIZE);
    const char *names[] = {"CAR_BODY_KIT", "WHEEL_FRONT", "SPOILER", "HOOD", "ROOF_SCOOP"};
    while (data.size() < DATA_SIZE)
    {
        // The odds are per draw, not per byte: three in eight add a 2048-byte group of records,
        // three add at most 1023 bytes of noise.
        switch (rng() % 8)
        {
        case 0:
        case 1:
        case 2:
        {
            float x = (float)(rng() % 1000);
            for (int record = 0; record < 32; record++)
            {
                // Elements 4 and 5 only hold places here: they are overwritten with integers once
                // the bits are in words.
                float fields[8] = {x + record * 0.5f, 12.0f, -x, 1.0f, 0, 0, (float)record, 0.25f};
                uint32_t words[8];
                std::memcpy(words, fields, sizeof(words));
                words[4] = 0x34600 + record;
                words[5] = rng() % 4;
                // Low byte first whatever the host's byte order; 8 words give 32 bytes, and the
                // zeros after them fill the record to 64.
                for (uint32_t w : words)
                    for (int k = 0; k < 4; k++)
                        data.push_back((uint8_t)(w >> (8 * k)));
                data.insert(data.end(), 32, 0);
            }
            break;
        }
        case 3: data.insert(data.end(), rng() % 2048, 0); break;
        case 4:
            for (int i = 0; i < 20; i++)
            {
                const char *n = names[rng() % 5];
                data.insert(data.end(), n, n + std::strlen(n));
                data.push_back(0);
            }
            break;
        default:
            for (uint32_t i = rng() % 1024; i > 0; i--)
                data.push_back((uint8_t)rng());
        }
    }
    // The last draw can overshoot by up to 2047 bytes, so the tail is cut to exactly 4 MiB.
    data.resize(DATA_SIZE);
    return data;
}

enum Coding
{
    JDLZ,
    HUFF,
    RAWW,
    COMP
};

static void BM_Decompress(benchmark::State &state, Coding coding)
{
    const std::vector<uint8_t> &data = GameLikeData();
    ByteWriter block;
    switch (coding)
    {
    case JDLZ: EncodeJDLZ(data.data(), data.size(), &block); break;
    case HUFF: EncodeHUFF(data.data(), data.size(), &block); break;
    case RAWW: EncodeRAWW(data.data(), data.size(), &block); break;
    case COMP: EncodeCOMP(data.data(), data.size(), &block); break;
    }
    // The constructor zero-fills the buffer, so its pages are touched before the timing starts.
    std::vector<uint8_t> out(data.size());
    BenchStopwatch watch;
    for (auto _ : state)
    {
        int n = Decompress(block.Data(), (int)block.Size(), out.data(), (int)out.size());
        if (n != (int)data.size())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the decoded bytes as read, so it can't drop the writes.
        benchmark::ClobberMemory();
    }
    // The time is taken before the comparison below, which would otherwise count as decoding.
    BenchReportRatio(state, "memcpy", "memcpy", watch.NsPer((double)state.iterations()));
    // Each iteration overwrites the buffer, so this compares the last decode only.
    if (out != data)
        state.SkipWithError("decoded bytes differ");
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
    // Encoded size over decoded size: 0.25 would mean a 1 MiB block.
    state.counters["ratio"] = (double)block.Size() / (double)data.size();
}
static void BM_Memcpy(benchmark::State &state)
{
    const std::vector<uint8_t> &data = GameLikeData();
    std::vector<uint8_t> out(data.size());
    BenchStopwatch watch;
    for (auto _ : state)
    {
        std::memcpy(out.data(), data.data(), data.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    BenchRecordBaseline("memcpy", watch.NsPer((double)state.iterations()));
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decompress, JDLZ, JDLZ)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decompress, HUFF, HUFF)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decompress, RAWW, RAWW)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decompress, COMP, COMP)->Unit(benchmark::kMillisecond);
