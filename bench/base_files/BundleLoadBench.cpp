// Loading a 32 MiB bundle of many chunks end to end (queued read, tree check,
// hand-over to the chunk loaders, unload), stored plain and compressed, beside
// the baselines measured in the same run: a plain read of each file and the
// decoding of the compressed block. Throughput is reported against the
// uncompressed size.
//
// Counters: x_read is the plain bundle load against a plain read of its file;
// x_read_decode is the compressed bundle load against (a plain read of the
// compressed file + decoding it).
#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"
#include "base/files/ChunkLoader.h"
#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "base/files/bFile.h"
#include "base/MemoryPool.h"
#include "base/files/CompressedBlock.h"
#include "bench/base/BenchRatio.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "tools/BundleWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

const uint32_t BENCH_LEAF = 0x7C0001;
const int BENCH_CHUNKS = 8000;
const size_t BENCH_PAYLOAD = 4184;   // 8000 x (4184 + 16) bytes = 32.04 MiB

int gChunksLoaded;

int LoadBenchChunk(bChunk *)
{
    gChunksLoaded++;
    return 1;
}

int UnloadBenchChunk(bChunk *)
{
    return 1;
}

ChunkLoader gBenchLoader(BENCH_LEAF | 0x80000000u, LoadBenchChunk, UnloadBenchChunk);

struct BenchData
{
    std::string Root;
    std::vector<std::string> Files;
    int TreeSize = 0;
    int PackedSize = 0;
    std::vector<uint8_t> Packed;
    bool Ready = false;

    BenchData()
    {
        SysInitMainThread();
        if (!SysFileSystemInit(nullptr, 0))
            return;
        char root[64];
        snprintf(root, sizeof(root), "/tmp/vxbench%llx", (unsigned long long)(PlatformReadCounter() & 0xFFFFFFFFFull));
        Root = root;
        if (!PlatformMakeFolder(root) || !SysSetSearchPath((std::string("C:") + Root).c_str()))
            return;
        ByteWriter tree;
        WriteSampleChunkTree(BENCH_LEAF, BENCH_CHUNKS, BENCH_PAYLOAD, &tree);
        TreeSize = (int)tree.Size();
        ByteWriter packed;
        WriteBundle(tree.Data(), tree.Size(), BUNDLE_JDLZ, &packed);
        PackedSize = (int)packed.Size();
        Packed.assign(packed.Data(), packed.Data() + packed.Size());
        Ready = Save("BENCH.BUN", tree) && Save("BENCH.LZC", packed);
        InitQueuedFiles();
        InitResourceFiles();
    }

    bool Save(const char *name, const ByteWriter &bytes)
    {
        Files.push_back(Root + "/" + name);
        return SaveBundleFile(Files.back().c_str(), bytes);
    }

    ~BenchData()
    {
        bCloseCachedHandles();
        for (const std::string &f : Files)
            PlatformFileDelete(f.c_str());
        PlatformRemoveFolder(Root.c_str());
    }
};

BenchData &Data()
{
    static BenchData data;
    return data;
}

// Loads and unloads the bundle once per iteration; returns the time per load.
double LoadBundle(benchmark::State &state, const char *name, int flags)
{
    BenchData &data = Data();
    if (!data.Ready)
    {
        state.SkipWithError("bench data could not be written");
        return 0;
    }
    BenchStopwatch watch;
    for (auto _ : state)
    {
        gChunksLoaded = 0;
        ResourceFile *r = LoadResourceFile(name, RESOURCE_CATEGORY_GLOBAL, flags, nullptr, nullptr);
        while (ServiceResourceFiles() > 0)
        {
        }
        if (r->Refused || gChunksLoaded != BENCH_CHUNKS)
        {
            state.SkipWithError("bundle did not load");
            break;
        }
        UnloadResourceFile(r);
    }
    double ns = watch.NsPer((double)state.iterations());
    state.SetBytesProcessed((int64_t)state.iterations() * data.TreeSize);
    state.counters["chunks"] = BENCH_CHUNKS;
    state.counters["file_MiB"] = (flags & RESOURCE_FLAG_COMPRESSED ? data.PackedSize : data.TreeSize) / 1048576.0;
    return ns;
}

// Reads a whole file into a buffer with the plain file calls; returns the time per read.
double ReadFile(benchmark::State &state, const char *name, int size)
{
    void *buffer = bMalloc(size, 0x2000);
    BenchStopwatch watch;
    for (auto _ : state)
    {
        bFile *file = bOpen(name, BFILE_MODE_READ, 0);
        bRead(file, buffer, size);
        bClose(file);
        benchmark::DoNotOptimize(buffer);
    }
    double ns = watch.NsPer((double)state.iterations());
    bFree(buffer);
    state.SetBytesProcessed((int64_t)state.iterations() * size);
    return ns;
}

void BM_PlainFileRead(benchmark::State &state)
{
    BenchData &data = Data();
    if (!data.Ready)
        return state.SkipWithError("bench data could not be written");
    BenchRecordBaseline("read", ReadFile(state, "BENCH.BUN", data.TreeSize));
}

void BM_CompressedFileRead(benchmark::State &state)
{
    BenchData &data = Data();
    if (!data.Ready)
        return state.SkipWithError("bench data could not be written");
    BenchRecordBaseline("read_compressed", ReadFile(state, "BENCH.LZC", data.PackedSize));
}

// Decodes the compressed bundle's block into a buffer of its uncompressed size.
void BM_DecodeBundleBlock(benchmark::State &state)
{
    BenchData &data = Data();
    if (!data.Ready)
        return state.SkipWithError("bench data could not be written");
    std::vector<uint8_t> out((size_t)data.TreeSize);
    BenchStopwatch watch;
    for (auto _ : state)
    {
        int n = Decompress(data.Packed.data(), (int)data.Packed.size(), out.data(), (int)out.size());
        if (n != data.TreeSize)
            return state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    double ns = watch.NsPer((double)state.iterations());
    state.SetBytesProcessed((int64_t)state.iterations() * data.TreeSize);
    double read = BenchBaseline("read_compressed");
    if (read > 0)
        BenchRecordBaseline("read_decode", read + ns);
}

// fill: the pools' debug fill (on in the game).
void BM_PlainBundleLoad(benchmark::State &state)
{
    void *keep = bMalloc(16, 0); // keeps pool 0 from resetting between runs
    bGetMemoryPool(0)->DebugFill = state.range(0) != 0;
    double ns = LoadBundle(state, "BENCH.BUN", 0);
    bGetMemoryPool(0)->DebugFill = 1;
    bFree(keep);
    BenchReportRatio(state, "read", "read", ns);
}

void BM_CompressedBundleLoad(benchmark::State &state)
{
    void *keep = bMalloc(16, 0);
    bGetMemoryPool(0)->DebugFill = state.range(0) != 0;
    double ns = LoadBundle(state, "BENCH.LZC", RESOURCE_FLAG_COMPRESSED);
    bGetMemoryPool(0)->DebugFill = 1;
    bFree(keep);
    BenchReportRatio(state, "read_decode", "read_decode", ns);
}

} // namespace

BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompressedFileRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeBundleBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainBundleLoad)->ArgName("fill")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompressedBundleLoad)->ArgName("fill")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
