// Speed of the texture lookup by name hash over 2,000 textures in 20 resident
// packs (hits, and misses both rejected by the hash counts and searched
// through every pack), and of loading 200 members of a texture streaming pack
// through the queued reads and releasing them again.
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/TexturePack.h"
#include "tools/CarDataWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/TexturePackWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

// Times two paths of the texture packs with Google Benchmark. The lookup benchmarks share one set
// of resident packs, built in memory on first use, and the list of hashes recorded while building
// them; hits walk that list, misses derive hashes that the lookup fails to find. The streaming
// benchmark writes its own pack to a test folder once, then in each iteration loads its members,
// waits for the reads and unloads them.
enum
{
    PACKS = 20,
    TEXTURES_PER_PACK = 100,
    STREAMED_MEMBERS = 200,
};

// Filled in pack order, so texture t of pack p sits at p * 100 + t (pack 3, texture 7 at 307).
// LoadPacks must run before it is indexed, as the benchmarks take remainders by its size.
static std::vector<uint32_t> sLoadedHashes;

// The 20 packs, loaded once for the whole run.
static void LoadPacks()
{
    static bool loaded = false;
    if (loaded)
        return;
    bInitMainPool();
    bInitPNodeSlotPool(1024);
    static std::vector<std::string> names;
    // Room for all 2,000 names up front: growth would move the strings and invalidate c_str()
    // pointers already handed out.
    names.reserve(PACKS * TEXTURES_PER_PACK);
    for (int p = 0; p < PACKS; p++)
    {
        std::vector<TextureDesc> textures;
        for (int t = 0; t < TEXTURES_PER_PACK; t++)
        {
            names.push_back("PACK" + std::to_string(p) + "_TEXTURE" + std::to_string(t));
            textures.push_back(SolidColourTexture(names.back().c_str(), 2, 0xFF000000u | (uint32_t)t));
            sLoadedHashes.push_back(bStringHash(names.back().c_str()));
        }
        ChunkWriter w;
        WriteTexturePackChunk(w, ("PACK" + std::to_string(p)).c_str(), textures, (uint32_t)p + 1);
        const std::vector<uint8_t> &bytes = w.Bytes().Bytes();
        // The writer's bytes go away with w at the end of each pass, so the loader gets a pool
        // copy that outlives it.
        uint8_t *buffer = (uint8_t *)bMalloc((int)bytes.size(), ALLOC_ALIGN(128));
        std::memcpy(buffer, bytes.data(), bytes.size());
        LoadTexturePackChunk((bChunk *)buffer);
    }
    loaded = true;
}

static void BM_FindTextureInfoHit(benchmark::State &state)
{
    LoadPacks();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(eFindTextureInfo(sLoadedHashes[i]));
        // 37 shares no factor with 2,000, so every hash is visited before one repeats, and the
        // pack changes every two or three lookups.
        i = (i + 37) % sLoadedHashes.size();
    }
}
BENCHMARK(BM_FindTextureInfoHit);

// Misses: hashes whose count byte is 0 are rejected at once; hashes that
// share a count byte with a loaded texture are searched for in every pack.
static void BM_FindTextureInfoMiss(benchmark::State &state)
{
    LoadPacks();
    const bool sharedBucket = state.range(0) != 0;
    std::vector<uint32_t> misses;
    for (uint32_t h = 1; misses.size() < 1024; h += 0x2000)
    {
        // The shift clears the low 13 bits, which then come from a loaded hash.
        const uint32_t candidate = sharedBucket ? (sLoadedHashes[misses.size() % sLoadedHashes.size()] & 0x1FFF) | (h << 13)
                                                : h * 2654435761u;
        if (eFindTextureInfo(candidate) == nullptr && (sharedBucket || eFindTextureInfo(candidate, 0, 1) == nullptr))
            misses.push_back(candidate);
    }
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(eFindTextureInfo(misses[i]));
        // The mask wraps correctly only because exactly 1,024 misses, a power of two, were
        // gathered.
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_FindTextureInfoMiss)->Arg(0)->Arg(1)->ArgNames({"sharedCountByte"});

static bool Idle(void *)
{
    return !eIsStreamingTexturePackBusy(nullptr) && IsQueuedFileIdle();
}

static void BM_LoadMembers(benchmark::State &state)
{
    bInitMainPool();
    bInitPNodeSlotPool(1024);
    static TestDataFolder folder;
    static bool ready = false;
    static std::vector<uint32_t> hashes;
    // The library may call this function several times while settling the iteration count; a
    // second setup would append the hashes again.
    if (!ready)
    {
        folder.Create("renderbench");
        InitQueuedFiles();
        InitResourceFiles();
        std::vector<StreamingMemberDesc> members;
        for (int i = 0; i < STREAMED_MEMBERS; i++)
        {
            const std::string name = "MEMBER" + std::to_string(i);
            std::vector<uint32_t> texels(16 * 16, 0xFF000000u | (uint32_t)i);
            members.push_back(BuildTextureMember(name.c_str(), 16, 16, 32, texels.data(), nullptr));
            hashes.push_back(members.back().Hash);
        }
        const std::vector<uint8_t> pack = BuildStreamingPack(STREAMING_PACK_TEXTURES, members);
        folder.Write("BENCH.BIN", pack.data(), pack.size());
        eLoadStreamingTexturePack("BENCH.BIN", nullptr, nullptr, 0);
        bWaitForReads(Idle, nullptr, READ_WAIT_BUNDLES, "bench");
        ready = true;
    }
    for (auto _ : state)
    {
        eLoadStreamingTextures(hashes.data(), (int)hashes.size(), nullptr, nullptr, 0);
        bWaitForReads(Idle, nullptr, READ_WAIT_BUNDLES, "bench");
        // Unloading makes the next iteration load the members anew.
        eUnloadStreamingTextures(hashes.data(), (int)hashes.size());
    }
    state.SetItemsProcessed(state.iterations() * STREAMED_MEMBERS);
}
BENCHMARK(BM_LoadMembers)->Unit(benchmark::kMicrosecond);
