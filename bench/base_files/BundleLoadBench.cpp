// Loading a 32 MiB compressed bundle of many chunks end to end (queued read,
// decompression, tree check, hand-over to the chunk loaders, unload), beside
// a plain read of a file of the same size and the load of the same bundle
// stored uncompressed. Throughput is reported against the uncompressed size.
#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"
#include "base/files/ChunkLoader.h"
#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "base/files/bFile.h"
#include "base/MemoryPool.h"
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

void LoadBundle(benchmark::State &state, const char *name, int flags)
{
    BenchData &data = Data();
    if (!data.Ready)
    {
        state.SkipWithError("bench data could not be written");
        return;
    }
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
    state.SetBytesProcessed((int64_t)state.iterations() * data.TreeSize);
    state.counters["chunks"] = BENCH_CHUNKS;
    state.counters["file_MiB"] = (flags & RESOURCE_FLAG_COMPRESSED ? data.PackedSize : data.TreeSize) / 1048576.0;
}

void BM_CompressedBundleLoad(benchmark::State &state)
{
    LoadBundle(state, "BENCH.LZC", RESOURCE_FLAG_COMPRESSED);
}

void BM_PlainBundleLoad(benchmark::State &state)
{
    LoadBundle(state, "BENCH.BUN", 0);
}

void BM_PlainFileRead(benchmark::State &state)
{
    BenchData &data = Data();
    if (!data.Ready)
    {
        state.SkipWithError("bench data could not be written");
        return;
    }
    void *buffer = bMalloc(data.TreeSize, 0x2000);
    for (auto _ : state)
    {
        bFile *file = bOpen("BENCH.BUN", BFILE_MODE_READ, 0);
        bRead(file, buffer, data.TreeSize);
        bClose(file);
        benchmark::DoNotOptimize(buffer);
    }
    bFree(buffer);
    state.SetBytesProcessed((int64_t)state.iterations() * data.TreeSize);
}

} // namespace

BENCHMARK(BM_CompressedBundleLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainBundleLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond)->UseRealTime();
