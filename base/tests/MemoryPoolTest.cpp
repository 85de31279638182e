#include "base/Allocator.h"
#include "base/FrameMalloc.h"
#include "base/MemoryPool.h"
#include "base/UserMemoryLinks.h"
#include "base/bSystemMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kPool = 2;
const int kAlign4 = ALLOC_ALIGN(4); // no alignment gap: raw sizes are exact

std::string gLastBreak;
void RecordBreak(const char *message)
{
    gLastBreak = message;
}

struct BreakCatcher
{
    bBreakHandler Old;
    BreakCatcher() : Old(bSetBreakHandler(RecordBreak)) { gLastBreak.clear(); }
    ~BreakCatcher() { bSetBreakHandler(Old); }
};

// A pool over a page-aligned region taken from pool 0.
struct PoolFixture : public ::testing::Test
{
    char *Region = nullptr;
    int RegionSize = 0;

    void MakePool(int size)
    {
        Region = (char *)bMalloc(size + 4096, ALLOC_ALIGN(4096) | ALLOC_LOW_END);
        RegionSize = size;
        bInitMemoryPool(kPool, Region, size, "Test Pool");
    }
    void TearDown() override
    {
        bDestroyMemoryPool(kPool);
        bFree(Region);
    }
    MemoryPool *Pool() { return bGetMemoryPool(kPool); }
    int FreeBlockCount()
    {
        int n = 0;
        for (MemoryPoolFreeBlock *b = Pool()->FirstFree(); b != nullptr; b = Pool()->NextFree(b))
            n++;
        return n;
    }
    static MemoryPoolBlockHeader *Header(void *p) { return (MemoryPoolBlockHeader *)p - 1; }
};

TEST_F(PoolFixture, OneByteTakesNameAreaHeaderAndRounding)
{
    MakePool(4096);
    void *p = bMalloc(1, kPool | kAlign4);
    // 1 + 8 (name area without a name) + 28 (header) = 37, rounded up to 4.
    EXPECT_EQ(Header(p)->RawSize, 40);
    EXPECT_EQ(Header(p)->RequestedSize, 1);
    EXPECT_EQ(Pool()->AllocatedBytes, 40);
    EXPECT_EQ(Pool()->NumLiveBlocks, 1);
    EXPECT_EQ(bGetMallocSize(p), 1);
    bFree(p);
    EXPECT_EQ(Pool()->AllocatedBytes, 0);
    EXPECT_EQ(Pool()->CountFree(), 4096);
    EXPECT_EQ(FreeBlockCount(), 1);
}

TEST_F(PoolFixture, AlignmentAndFrontBytes)
{
    MakePool(65536);
    struct Case
    {
        int flags;
        int alignment;
        int front;
    } cases[] = {
        {0, 16, 0},
        {ALLOC_LOW_END, 16, 0},
        {0x1000, 64, 0},
        {0x2000 | ALLOC_LOW_END, 128, 0},
        {ALLOC_ALIGN(128) | ALLOC_FRONT(32), 128, 32},
        {ALLOC_ALIGN(128) | ALLOC_FRONT(32) | ALLOC_LOW_END, 128, 32},
        {ALLOC_ALIGN(4096) | ALLOC_FRONT(12) | ALLOC_LOW_END, 4096, 12},
    };
    for (const Case &c : cases)
    {
        for (int size : {1, 7, 100})
        {
            char *p = (char *)bMallocTagged(size, "named block", 12, kPool | c.flags);
            EXPECT_EQ(((uintptr_t)p + c.front) % c.alignment, 0u) << "flags " << std::hex << c.flags;
            std::memset(p, 0x5A, (size_t)size);
            EXPECT_EQ(Header(p)->Marker, MEMORY_POOL_BLOCK_MARKER);
            bFree(p);
        }
    }
    EXPECT_EQ(Pool()->NumLiveBlocks, 0);
    EXPECT_EQ(FreeBlockCount(), 1);
}

TEST_F(PoolFixture, HighEndByDefaultLowEndOnRequest)
{
    MakePool(4096);
    char *high = (char *)bMalloc(64, kPool | kAlign4);
    char *low = (char *)bMalloc(64, kPool | kAlign4 | ALLOC_LOW_END);
    // Raw block = 8 name area + 28 header + 64 = 100 bytes.
    EXPECT_EQ(high, Region + 4096 - 100 + 36);
    EXPECT_EQ(low, Region + 36);
    bFree(high);
    bFree(low);
}

TEST_F(PoolFixture, RemainderRule)
{
    // A 64-byte request needs exactly 100 raw bytes.
    MakePool(100);
    void *whole = bMalloc(64, kPool | kAlign4 | ALLOC_LOW_END);
    EXPECT_EQ((char *)whole, Region + 36);
    EXPECT_EQ(FreeBlockCount(), 0);
    EXPECT_EQ(Pool()->TotalSize, 100);
    bFree(whole);
    bDestroyMemoryPool(kPool);

    // 112 bytes would leave 12, smaller than a free-block header: the region is
    // skipped and the pool grows by a system chunk.
    bInitMemoryPool(kPool, Region, 112, "Test Pool");
    char *grown = (char *)bMalloc(64, kPool | kAlign4 | ALLOC_LOW_END);
    EXPECT_TRUE(grown < Region || grown >= Region + 112);
    EXPECT_GE(Pool()->TotalSize, 112 + MEMORY_POOL_MIN_SYSTEM_CHUNK);
    bFree(grown);
    // The chunk went back to the system as soon as it was wholly free.
    EXPECT_EQ(Pool()->TotalSize, 112);
    bDestroyMemoryPool(kPool);

    // 124 bytes leave exactly one smallest free block.
    bInitMemoryPool(kPool, Region, 124, "Test Pool");
    void *fits = bMalloc(64, kPool | kAlign4 | ALLOC_LOW_END);
    EXPECT_EQ((char *)fits, Region + 36);
    EXPECT_EQ(Pool()->CountFree(), MEMORY_POOL_MIN_BLOCK);
    bFree(fits);
}

TEST_F(PoolFixture, BestFitTiesGoToTheFirstMet)
{
    MakePool(8192);
    const int flags = kPool | kAlign4 | ALLOC_LOW_END;
    void *a = bMalloc(200, flags);
    void *sepA = bMalloc(16, flags);
    void *b = bMalloc(200, flags);
    void *sepB = bMalloc(16, flags);
    bFree(a);
    bFree(b);
    ASSERT_EQ(FreeBlockCount(), 3);

    void *low = bMalloc(160, kPool | kAlign4 | ALLOC_LOW_END | ALLOC_BEST_FIT);
    EXPECT_EQ(low, a);
    bFree(low);
    char *high = (char *)bMalloc(160, kPool | kAlign4 | ALLOC_BEST_FIT);
    EXPECT_TRUE(high > (char *)b && high < (char *)b + 236);
    bFree(high);
    // Without best fit the high-end search takes the topmost (largest) block.
    char *first = (char *)bMalloc(160, kPool | kAlign4);
    EXPECT_EQ(first, Region + 8192 - 196 + 36);
    bFree(first);
    bFree(sepA);
    bFree(sepB);
    EXPECT_EQ(FreeBlockCount(), 1);
}

TEST_F(PoolFixture, FreeBlocksMerge)
{
    MakePool(4096);
    const int flags = kPool | kAlign4 | ALLOC_LOW_END;
    void *a = bMalloc(100, flags);
    void *b = bMalloc(100, flags);
    void *c = bMalloc(100, flags);
    void *guard = bMalloc(100, flags);
    bFree(a);
    bFree(b);
    EXPECT_EQ(FreeBlockCount(), 2) << "two adjacent blocks make one free block, plus the tail";
    EXPECT_EQ(Pool()->FirstFree()->Size, 2 * 136);
    bFree(guard);
    EXPECT_EQ(FreeBlockCount(), 2);
    bFree(c);
    EXPECT_EQ(FreeBlockCount(), 1) << "the block between two free blocks joins both";
    EXPECT_EQ(Pool()->FirstFree()->Size, 4096);
    bVerifyMemoryPool(kPool);
}

// A block remembers where the free-block index held its neighbours when it was
// carved; that is only a hint, and a wrong one must cost a search, never a
// wrong merge.
TEST_F(PoolFixture, AFreeFindsItsNeighboursWhateverItsIndexHint)
{
    MakePool(64 * 1024);
    const int flags = kPool | kAlign4;
    std::vector<void *> blocks;
    for (int i = 0; i < 300; i++)
        blocks.push_back(bMalloc(100, flags));
    // Every other block freed: a free list long enough for many index leaves.
    for (size_t i = 0; i < blocks.size(); i += 2)
        bFree(blocks[i]);
    EXPECT_EQ(FreeBlockCount(), 151);
    const uint32_t otherLeaf = Header(blocks[1])->IndexLeaf;
    const uint32_t hints[] = {0, 1, 2, otherLeaf, Pool()->Index.ByAddress.Root, 0x7FFFFFFF, UINT32_MAX};
    int n = 0;
    for (size_t i = 1; i < blocks.size(); i += 2)
        Header(blocks[i])->IndexLeaf = hints[n++ % (sizeof(hints) / sizeof(hints[0]))];
    for (int i = (int)blocks.size() - 1; i >= 1; i -= 2)
    {
        bFree(blocks[i]);
        bVerifyMemoryPool(kPool);
    }
    EXPECT_EQ(FreeBlockCount(), 1);
    EXPECT_EQ(Pool()->FirstFree()->Size, 64 * 1024);
}

TEST_F(PoolFixture, Statistics)
{
    MakePool(4096);
    const int flags = kPool | kAlign4;
    void *a = bMalloc(64, flags);
    void *b = bMalloc(164, flags);
    EXPECT_EQ(Pool()->AllocatedBytes, 100 + 200);
    bFree(a);
    void *c = bMalloc(4, flags);
    EXPECT_EQ(Pool()->NumLiveBlocks, 2);
    EXPECT_EQ(Pool()->NumTotalAllocations, 3);
    EXPECT_EQ(Pool()->AllocatedBytes, 200 + 40);
    EXPECT_EQ(Pool()->PeakAllocatedBytes, 300);
    EXPECT_EQ(Pool()->FreeBytes, 4096 - 240);
    EXPECT_EQ(Pool()->LeastFreeBytes, 4096 - 300);
    EXPECT_EQ(bCountFreeMemory(kPool), 4096 - 240);
    bFree(b);
    bFree(c);
}

TEST_F(PoolFixture, LargestMalloc)
{
    EXPECT_EQ(bLargestMalloc(0), 0x6300000);
    MakePool(200);
    EXPECT_EQ(bLargestMalloc(kPool), 0);
    bAddMemoryToPool(kPool, Region + 1024, 1000);
    EXPECT_EQ(bLargestMalloc(kPool), 1000 - 220);
    EXPECT_EQ(Pool()->TotalSize, 1200);
    bRemoveMemoryFromPool(kPool, Region + 1024, 999); // not an exact free block: ignored
    EXPECT_EQ(Pool()->TotalSize, 1200);
    bRemoveMemoryFromPool(kPool, Region + 1024, 1000);
    EXPECT_EQ(Pool()->TotalSize, 200);
    EXPECT_EQ(bCountFreeMemory(kPool), 200);
    EXPECT_EQ(bLargestMalloc(5), 0);
    EXPECT_EQ(bCountFreeMemory(5), 0);
}

TEST(MemoryPool, MainPoolGivesItsMemoryBackWhenEmpty)
{
    size_t before = bSystemBytesInUse();
    void *a = bMalloc(1000, 0);
    void *b = bMalloc(300000, 0);
    MemoryPool *main = bGetMemoryPool(0);
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->Name, "Main Pool");
    EXPECT_GT(bSystemBytesInUse(), before);
    bFree(a);
    bFree(b);
    EXPECT_EQ(main->TotalSize, 0);
    EXPECT_EQ(main->NumTotalAllocations, 0);
    EXPECT_EQ(bSystemBytesInUse(), before);
    void *c = bMalloc(10, 0);
    EXPECT_EQ(main->NumLiveBlocks, 1);
    EXPECT_STREQ(main->Name, "Main Pool");
    bFree(c);
}

TEST(MemoryPool, WhollyFreeSystemChunkIsReturnedAtOnce)
{
    bInitMemoryPool(3, nullptr, 0, "Online");
    MemoryPool *pool = bGetMemoryPool(3);
    size_t before = bSystemBytesInUse();
    void *small = bMalloc(100, 3);
    EXPECT_GE(pool->TotalSize, MEMORY_POOL_MIN_SYSTEM_CHUNK);
    void *big = bMalloc(500000, 3); // needs a second, larger chunk
    int total = pool->TotalSize;
    bFree(big);
    EXPECT_LT(pool->TotalSize, total);
    EXPECT_GE(pool->TotalSize, MEMORY_POOL_MIN_SYSTEM_CHUNK);
    bFree(small);
    EXPECT_EQ(pool->TotalSize, 0);
    EXPECT_EQ(pool->ChunkHead.Next, &pool->ChunkHead) << "no system chunk is kept";
    bDestroyMemoryPool(3);
    EXPECT_EQ(bGetMemoryPool(3), nullptr);
    EXPECT_EQ(bSystemBytesInUse(), before) << "nor the pool's bookkeeping once it is destroyed";
}

// A wholly free chunk leaves the pool's statistics, chunk list and free list
// at once; the pool keeps a bounded number of them aside and takes the newest
// back for its next growth.
TEST(MemoryPool, WhollyFreeChunksAreKeptAsideWithinABound)
{
    bInitMemoryPool(3, nullptr, 0, "Online");
    MemoryPool *pool = bGetMemoryPool(3);
    BreakCatcher catcher;
    size_t before = bSystemBytesInUse();
    const int count = MEMORY_POOL_SPARE_CHUNKS + 4;
    std::vector<void *> blocks;
    for (int i = 0; i < count; i++)
        blocks.push_back(bMalloc(80000, 3)); // one chunk each
    size_t grown = bSystemBytesInUse();
    for (void *p : blocks)
        bFree(p);
    EXPECT_EQ(pool->TotalSize, 0);
    EXPECT_EQ(pool->CountFree(), 0);
    EXPECT_EQ(pool->FirstFree(), nullptr);
    EXPECT_EQ(pool->ChunkHead.Next, &pool->ChunkHead);
    EXPECT_EQ(pool->NumSpareChunks, MEMORY_POOL_SPARE_CHUNKS);
    EXPECT_LT(bSystemBytesInUse(), grown) << "chunks beyond the bound go back to the system";
    bVerifyMemoryPool(3);
    EXPECT_EQ(gLastBreak, "");

    // The newest spare chunk serves the next growth, carved as a fresh one would be.
    char *again = (char *)bMalloc(80000, 3);
    EXPECT_EQ(again, blocks.back());
    EXPECT_EQ(pool->NumSpareChunks, MEMORY_POOL_SPARE_CHUNKS - 1);
    EXPECT_EQ(pool->TotalSize, pool->ChunkHead.Next->Size);
    MemoryPoolFreeBlock *rest = pool->FirstFree();
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(pool->NextFree(rest), nullptr);
    EXPECT_EQ((void *)rest, pool->ChunkHead.Next->Memory);
    EXPECT_EQ(rest->Size, pool->CountFree());
    bVerifyMemoryPool(3);
    EXPECT_EQ(gLastBreak, "");
    bFree(again);
    bDestroyMemoryPool(3);
    EXPECT_EQ(bSystemBytesInUse(), before) << "destroying the pool gives the spare chunks back";
}

// One large chunk beyond the byte bound stays spare while it is the newest,
// so that a large block freed and asked for again is not taken from the
// system once more; a chunk set aside after it sends it back, and a chunk
// beyond the newest one's own bound is never kept.
TEST(MemoryPool, NewestSpareChunkMayExceedTheByteBound)
{
    bInitMemoryPool(3, nullptr, 0, "Online");
    MemoryPool *pool = bGetMemoryPool(3);
    size_t before = bSystemBytesInUse();
    const int large = 2 * MEMORY_POOL_SPARE_BYTES;
    void *small = bMalloc(100, 3);
    char *big = (char *)bMalloc(large, 3);
    bFree(big);
    EXPECT_EQ(pool->NumSpareChunks, 1);
    EXPECT_GT(pool->SpareBytes, MEMORY_POOL_SPARE_BYTES);
    size_t kept = bSystemBytesInUse();
    EXPECT_EQ((char *)bMalloc(large, 3), big) << "the same chunk serves the same request again";
    EXPECT_EQ(bSystemBytesInUse(), kept);
    bFree(big);

    void *other = bMalloc(200000, 3); // a chunk of its own, then set aside after the large one
    bFree(other);
    EXPECT_EQ(pool->NumSpareChunks, 1);
    EXPECT_LE(pool->SpareBytes, MEMORY_POOL_SPARE_BYTES);

    void *huge = bMalloc(MEMORY_POOL_SPARE_NEWEST_BYTES + 4096, 3);
    size_t grown = bSystemBytesInUse();
    bFree(huge);
    EXPECT_LE(pool->SpareBytes, MEMORY_POOL_SPARE_BYTES);
    EXPECT_LT(bSystemBytesInUse() + MEMORY_POOL_SPARE_NEWEST_BYTES, grown);
    bFree(small);
    bDestroyMemoryPool(3);
    EXPECT_EQ(bSystemBytesInUse(), before);
}

// A chunk taken for an allocation is filled once: the carved block with 0xAA,
// the rest of the chunk with 0xEE, the same whether the chunk is fresh from
// the system or one the pool gave back a moment ago.
TEST(MemoryPool, NewChunksHoldTheDebugFillValues)
{
    bInitMemoryPool(6, nullptr, 0, "Audio Memory Pool");
    MemoryPool *pool = bGetMemoryPool(6);
    BreakCatcher catcher;
    for (int flags : {0, ALLOC_LOW_END, 0, ALLOC_LOW_END})
    {
        const int size = 150000;
        unsigned char *p = (unsigned char *)bMalloc(size, 6 | flags);
        int notFilled = 0;
        for (int i = 0; i < size; i++)
            notFilled += p[i] != 0xAA;
        EXPECT_EQ(notFilled, 0) << "flags " << flags;
        MemoryPoolFreeBlock *rest = pool->FirstFree();
        ASSERT_EQ(pool->NextFree(rest), nullptr) << "one free block: the rest of the chunk";
        const unsigned char *b = (const unsigned char *)(rest + 1);
        for (int i = 0; i < rest->Size - (int)sizeof(MemoryPoolFreeBlock); i++)
            notFilled += b[i] != 0xEE;
        EXPECT_EQ(notFilled, 0) << "flags " << flags;
        bVerifyMemoryPool(6);
        EXPECT_EQ(gLastBreak, "");
        bFree(p);
        EXPECT_EQ(pool->TotalSize, 0);
    }
    bDestroyMemoryPool(6);
}

// A spare chunk's first free block is taken back without being filled again
// only while it is known to hold the fill: once a block has been freed
// without the debug fill, the chunk is filled whole when it is taken back.
TEST(MemoryPool, SpareChunkIsFilledAgainAfterAFreeWithoutTheFill)
{
    bInitMemoryPool(6, nullptr, 0, "Audio Memory Pool");
    MemoryPool *pool = bGetMemoryPool(6);
    BreakCatcher catcher;
    const int size = 60000; // its chunk keeps a large rest at its start
    void *big = bMalloc(size, 6);
    pool->DebugFill = 0;
    unsigned char *small = (unsigned char *)bMalloc(5000, 6); // carved from the rest of big's chunk
    std::memset(small, 0x5A, 5000);
    bFree(small);
    pool->DebugFill = 1;
    bFree(big); // the chunk goes spare with the 0x5A bytes in its first free block
    ASSERT_EQ(pool->NumSpareChunks, 1);
    unsigned char *again = (unsigned char *)bMalloc(size, 6);
    EXPECT_EQ((void *)again, big);
    MemoryPoolFreeBlock *rest = pool->FirstFree();
    ASSERT_NE(rest, nullptr);
    const unsigned char *b = (const unsigned char *)(rest + 1);
    int notFilled = 0;
    for (int i = 0; i < rest->Size - (int)sizeof(MemoryPoolFreeBlock); i++)
        notFilled += b[i] != 0xEE;
    EXPECT_EQ(notFilled, 0);
    bVerifyMemoryPool(6);
    EXPECT_EQ(gLastBreak, "");
    bFree(again);
    bDestroyMemoryPool(6);
}

// Two system chunks in use side by side, with low-end blocks at both their
// starts: once both blocks are free each chunk is whole again and goes back.
TEST(MemoryPool, NeighbouringSystemChunksAreReturnedSeparately)
{
    bInitMemoryPool(3, nullptr, 0, "Online");
    MemoryPool *pool = bGetMemoryPool(3);
    size_t before = bSystemBytesInUse();
    void *small = bMalloc(100, 3 | ALLOC_LOW_END);
    void *big = bMalloc(500000, 3 | ALLOC_LOW_END);
    void *small2 = bMalloc(100, 3 | ALLOC_LOW_END);
    bFree(small);
    bFree(big);
    EXPECT_GE(pool->TotalSize, MEMORY_POOL_MIN_SYSTEM_CHUNK);
    bFree(small2);
    EXPECT_EQ(pool->TotalSize, 0);
    EXPECT_EQ(pool->CountFree(), 0);
    EXPECT_EQ(pool->ChunkHead.Next, &pool->ChunkHead);
    bDestroyMemoryPool(3);
    EXPECT_EQ(bSystemBytesInUse(), before);
}

TEST(MemoryPool, RegionTooSmallForAFreeBlockIsIgnored)
{
    char region[64];
    bInitMemoryPool(7, region, MEMORY_POOL_MIN_BLOCK - 4, "Tiny");
    EXPECT_EQ(bGetMemoryPool(7)->TotalSize, 0);
    EXPECT_EQ(bCountFreeMemory(7), 0);
    bDestroyMemoryPool(7);
}

struct FakeHookArena
{
    char Memory[1024];
    int Allocs;
    int Frees;
};

void *FakeAlloc(void *context, int size, const char *, int, int)
{
    FakeHookArena *arena = (FakeHookArena *)context;
    arena->Allocs++;
    return size <= 512 ? arena->Memory + 256 : nullptr;
}
void FakeFree(void *context, void *)
{
    ((FakeHookArena *)context)->Frees++;
}
int FakeCountFree(void *)
{
    return 777;
}
int FakeLargestFree(void *)
{
    return 555;
}

TEST(MemoryPool, HookOwnsItsPoolNumberAndRange)
{
    static FakeHookArena arena;
    arena.Allocs = arena.Frees = 0;
    // The block header in front of the hook's memory is deliberately garbage.
    std::memset(arena.Memory, 0x22, sizeof(arena.Memory));
    MemoryPoolHook hook = {&arena, arena.Memory, sizeof(arena.Memory), FakeAlloc, FakeFree, FakeCountFree,
                           FakeLargestFree};
    bSetAllocatorHook(1, &hook);
    void *p = bMalloc(100, 1);
    EXPECT_EQ(p, arena.Memory + 256);
    EXPECT_EQ(bMalloc(5000, 1), nullptr);
    bFree(p);
    EXPECT_EQ(arena.Frees, 1);
    EXPECT_EQ(arena.Memory[256 - 1], 0x22) << "bFree must not touch the headers of hook memory";
    EXPECT_EQ(bCountFreeMemory(1), 777);
    EXPECT_EQ(bLargestMalloc(1), 555);
    bSetAllocatorHook(1, nullptr);
    EXPECT_EQ(bCountFreeMemory(1), 0);
}

TEST(MemoryPoolDeathTest, DoubleFreeStops)
{
    void *p = bMalloc(32, 0);
    void *keep = bMalloc(32, 0);
    bFree(p);
    EXPECT_DEATH(bFree(p), "bFree: block .* has a bad marker");
    bFree(keep);
}

TEST(MemoryPoolDeathTest, ExhaustedSystemMemoryStops)
{
    EXPECT_DEATH(
        {
            bSystemSetLimit(1 << 20);
            bMalloc(4 << 20, 0);
        },
        "bMalloc: out of memory");
}

TEST(MemoryPool, BadMarkerWithHandlerLeavesPoolUntouched)
{
    BreakCatcher catcher;
    void *p = bMalloc(32, 0);
    void *keep = bMalloc(32, 0);
    bFree(p);
    MemoryPool *main = bGetMemoryPool(0);
    int allocated = main->AllocatedBytes;
    bFree(p);
    EXPECT_NE(gLastBreak.find("bad marker"), std::string::npos);
    EXPECT_EQ(main->AllocatedBytes, allocated);
    EXPECT_EQ(main->NumLiveBlocks, 1);
    bFree(keep);
}

TEST_F(PoolFixture, VerifyFindsWritesAfterFree)
{
    MakePool(4096);
    char *p = (char *)bMalloc(64, kPool);
    bVerifyMemoryPool(kPool);
    bFree(p);
    BreakCatcher catcher;
    bVerifyMemoryPool(kPool);
    EXPECT_EQ(gLastBreak, "");
    p[10] = 1;
    bVerifyMemoryPool(kPool);
    EXPECT_NE(gLastBreak.find("written after it was freed"), std::string::npos);
}

TEST_F(PoolFixture, VerifyFindsDamagedHeader)
{
    MakePool(4096);
    char *p = (char *)bMalloc(64, kPool);
    Header(p)->Marker = 0x99;
    BreakCatcher catcher;
    bVerifyMemoryPool(kPool);
    EXPECT_NE(gLastBreak.find("damaged"), std::string::npos);
    Header(p)->Marker = MEMORY_POOL_BLOCK_MARKER;
    bFree(p);

    // A free block whose header no longer gives the size the pool knows.
    gLastBreak.clear();
    Pool()->FirstFree()->Size -= 4;
    bVerifyMemoryPool(kPool);
    EXPECT_NE(gLastBreak.find("free block"), std::string::npos);
    Pool()->FirstFree()->Size += 4;
}

// Four threads allocate and free in one pool: pool 4, and pool 0, which also
// resets itself whenever its live count drops to zero.
TEST(MemoryPool, ThreadsShareAPool)
{
    bInitMemoryPool(4, nullptr, 0, "Cars");
    for (int poolNumber : {4, 0})
    {
        std::atomic<bool> failed{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; t++)
        {
            threads.emplace_back([t, poolNumber, &failed] {
                void *live[16] = {};
                for (int i = 0; i < 3000; i++)
                {
                    int slot = (i * 7 + t) & 15;
                    if (live[slot] != nullptr)
                    {
                        if (*(int *)live[slot] != t * 100000 + slot)
                            failed = true;
                        bFree(live[slot]);
                        live[slot] = nullptr;
                    }
                    else
                    {
                        live[slot] = bMalloc(16 + (i % 300), poolNumber | ((i & 1) ? ALLOC_LOW_END : 0));
                        *(int *)live[slot] = t * 100000 + slot;
                    }
                }
                for (void *p : live)
                    bFree(p);
            });
        }
        for (std::thread &th : threads)
            th.join();
        EXPECT_FALSE(failed);
        MemoryPool *pool = bGetMemoryPool(poolNumber);
        EXPECT_EQ(pool->NumLiveBlocks, 0);
        EXPECT_EQ(pool->AllocatedBytes, 0);
        for (uint32_t slot = 0; slot < pool->LiveUsed; slot++)
            EXPECT_EQ(pool->LiveBlockAt(slot), nullptr) << "slot " << slot;
        bVerifyMemoryPool(poolNumber);
    }
    bDestroyMemoryPool(4);
}

TEST_F(PoolFixture, HeapCheckPeriodVerifiesOnAllocation)
{
    MakePool(4096);
    char *p = (char *)bMalloc(64, kPool);
    Header(p)->Marker = 0;
    BreakCatcher catcher;
    bMemoryPoolSettings.HeapCheckPeriod = 1;
    void *q = bMalloc(8, kPool);
    bMemoryPoolSettings.HeapCheckPeriod = 0;
    EXPECT_NE(gLastBreak.find("damaged"), std::string::npos);
    Header(p)->Marker = MEMORY_POOL_BLOCK_MARKER;
    bFree(p);
    bFree(q);
}

TEST_F(PoolFixture, OptionByte)
{
    MakePool(4096);
    EXPECT_EQ(Pool()->Option, 1);
    int allocations = Pool()->NumTotalAllocations;
    bSetMemoryPoolOption(kPool, false);
    EXPECT_EQ(Pool()->Option, 0);
    EXPECT_EQ(Pool()->NumTotalAllocations, allocations + 1) << "turning it off allocates and frees one block";
    EXPECT_EQ(Pool()->NumLiveBlocks, 0);
    bSetMemoryPoolOption(kPool, true);
    EXPECT_EQ(Pool()->Option, 1);
}

TEST(MemoryPool, BreakOnAllocationNumber)
{
    BreakCatcher catcher;
    bMemoryPoolSettings.BreakOnAllocation = bGetMallocCount() + 2;
    void *a = bMalloc(8, 0);
    EXPECT_EQ(gLastBreak, "");
    void *b = bMalloc(8, 0);
    EXPECT_NE(gLastBreak.find("allocation number"), std::string::npos);
    bMemoryPoolSettings.BreakOnAllocation = -1;
    bFree(a);
    bFree(b);
}

struct CountedAllocator : public bMemoryAllocator
{
    static int Destroyed;
    ~CountedAllocator() override { Destroyed++; }
};
int CountedAllocator::Destroyed = 0;

TEST(Allocator, ReferenceCounting)
{
    CountedAllocator::Destroyed = 0;
    CountedAllocator *a = new CountedAllocator;
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(a->AddRef(), 2);
    EXPECT_EQ(a->Release(), 1);
    EXPECT_EQ(CountedAllocator::Destroyed, 0);
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(CountedAllocator::Destroyed, 1);
}

TEST(Allocator, StaticInstancesOutliveTheirLastReference)
{
    // A library that releases once more than it took must not delete a static.
    EXPECT_EQ(TheShapeMemAllocator.Release(), 0);
    EXPECT_EQ(TheShapeMemAllocator.AddRef(), 1);
    void *p = TheShapeMemAllocator.Alloc(10, nullptr);
    TheShapeMemAllocator.Free(p, 10);
}

TEST(Allocator, ParameterListBecomesFlags)
{
    EXPECT_EQ(bAllocatorParamsToFlags(nullptr), ALLOC_LOW_END);
    AllocatorParam line = {ALLOCATOR_PARAM_LINE, 42, nullptr};
    AllocatorParam front = {ALLOCATOR_PARAM_FRONT, 32, &line};
    AllocatorParam align = {ALLOCATOR_PARAM_ALIGNMENT, 128, &front};
    EXPECT_EQ(bAllocatorParamsToFlags(&align), ALLOC_LOW_END | ALLOC_ALIGN(128) | ALLOC_FRONT(32));
    AllocatorParam high = {ALLOCATOR_PARAM_HIGH_END, 0, &align};
    EXPECT_EQ(bAllocatorParamsToFlags(&high), (int)(ALLOC_ALIGN(128) | ALLOC_FRONT(32)));

    void *p = TheMemoryAllocator.Alloc(100, &align);
    EXPECT_EQ(((uintptr_t)p + 32) % 128, 0u);
    TheMemoryAllocator.Free(p, 100);
}

int gUserAllocs, gUserFrees;
bool gUserEnabled;
char gUserBlock[256];
bool UserEnabled()
{
    return gUserEnabled;
}
void *UserAllocate(int, const char *, int)
{
    gUserAllocs++;
    return gUserBlock;
}
void UserFree(void *)
{
    gUserFrees++;
}

TEST(Allocator, MovieAndShapeMemoryFollowUserMemory)
{
    gUserMemoryLinks = UserMemoryLinks{UserEnabled, UserAllocate, UserFree};
    gUserAllocs = gUserFrees = 0;
    gUserEnabled = false;
    char *p = (char *)MovieMemAlloc(nullptr, 1000, 0, 16);
    EXPECT_EQ(((uintptr_t)p + 16) % 128, 0u);
    EXPECT_EQ(bGetMallocSize(p), 1016);
    MovieMemFree(p);
    void *s = TheShapeMemAllocator.Alloc(50, nullptr);
    TheShapeMemAllocator.Free(s, 50);
    EXPECT_EQ(gUserAllocs, 0);

    gUserEnabled = true;
    EXPECT_EQ(MovieMemAlloc("movie", 10, 0, 0), gUserBlock);
    MovieMemFree(gUserBlock);
    MovieMemFree(nullptr);
    EXPECT_EQ(TheShapeMemAllocator.Alloc(50, nullptr), gUserBlock);
    TheShapeMemAllocator.Free(gUserBlock, 50);
    EXPECT_EQ(gUserAllocs, 2);
    EXPECT_EQ(gUserFrees, 2);
    ResetUserMemoryLinks();
}

TEST(FrameMalloc, BumpsAndCountsOverflow)
{
    alignas(16) static char arena[256];
    FrameMallocReset(arena, sizeof(arena));
    EXPECT_EQ(FrameMalloc(1), arena);
    EXPECT_EQ(FrameMalloc(17), arena + 16);
    EXPECT_EQ(FrameMallocMatrices(2), arena + 48);
    // 48 + 128 = 176 used; 80 bytes would make the top equal the end.
    EXPECT_EQ(FrameMalloc(80), nullptr);
    EXPECT_TRUE(bFrameArena.Overflow);
    EXPECT_EQ(bFrameArena.Shortfall, 80);
    EXPECT_EQ(FrameMalloc(64), arena + 176);
    FrameMallocReset(arena, sizeof(arena));
    EXPECT_FALSE(bFrameArena.Overflow);
    EXPECT_EQ(bFrameArena.Shortfall, 0);
    // Negative sizes and counts are refused, never a move of the top backwards.
    EXPECT_EQ(FrameMalloc(-64), nullptr);
    EXPECT_EQ(FrameMallocMatrices(-1), nullptr);
    EXPECT_EQ(FrameMallocMatrices(0x7FFFFFFF), nullptr);
    EXPECT_TRUE(bFrameArena.Overflow);
    EXPECT_EQ(FrameMalloc(16), arena);
}

TEST(MemoryPool, TaggedNewUsesTheProcessHeap)
{
    int *p = new ("TSMemoryPool") int(5);
    EXPECT_EQ(*p, 5);
    delete p;
    char *a = new ("TSMemoryPool") char[100];
    a[99] = 1;
    delete[] a;
}

} // namespace
