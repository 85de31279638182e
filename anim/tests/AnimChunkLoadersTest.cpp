// Skeleton and animation-bank chunks: their images load in place from the
// payload's first 16-byte boundary, the first typed symbol is kept, and
// unloading gives back everything the load took.
#include "anim/AnimChunkLoaders.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/loader/DynamicLoader.h"
#include "gfxlib/loader/DynamicRecord.h"
#include "tools/ChunkWriter.h"
#include "tools/ElfImageWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace
{

// The library's allocations while a test runs, so that it can see them all given back.
std::map<void *, uint32_t> gLive;
void *CountedAlloc(uint32_t size, const char *)
{
    void *p = std::malloc(size);
    gLive[p] = size;
    return p;
}
void CountedFree(void *p, uint32_t size)
{
    EXPECT_EQ(gLive[p], size);
    gLive.erase(p);
    std::free(p);
}

class AnimChunkLoadersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLive.clear();
        ZJGL::SetAllocFunction(CountedAlloc);
        ZJGL::SetFreeFunction(CountedFree);
    }
    void TearDown() override
    {
        EXPECT_TRUE(gLive.empty());
        ZJGL::SetAllocFunction(nullptr);
        ZJGL::SetFreeFunction(nullptr);
        for (uint8_t *b : mBuffers)
            bFree(b);
    }

    // The chunk bytes in a pool block at a 16-byte boundary, as bundles lie.
    bChunk *Place(const ByteWriter &bytes)
    {
        uint8_t *b = (uint8_t *)bMalloc((int)bytes.Size(), ALLOC_ALIGN(16));
        std::memcpy(b, bytes.Data(), bytes.Size());
        mBuffers.push_back(b);
        return (bChunk *)b;
    }

    std::vector<uint8_t *> mBuffers;
};

// An image with one typed record of four words.
std::vector<uint8_t> RecordImage(const char *type, const char *name)
{
    ElfImageWriter w;
    const int data = w.AddDataSection(".data");
    for (uint32_t k = 0; k < 4; k++)
        w.Bytes(data).WriteU32(0x5E1E0000 + k);
    w.AddTypedSymbol(type, name, data, 4);
    return w.Build();
}

TEST_F(AnimChunkLoadersTest, ASkeletonIsFoundByItsNameUntilItsChunkUnloads)
{
    ChunkWriter w;
    AddResourceObjectChunk(&w, BCHUNK_SKELETON, RecordImage("Skeleton", "ROOT"));
    bChunk *chunk = Place(w.Bytes());
    while (chunk->GetID() != BCHUNK_SKELETON)
        chunk = chunk->GetNext(); // past the alignment padding

    EXPECT_EQ(LoadSkeletonChunk(chunk), 1);
    CAnimSkeleton *skeleton = FindSkeletonByHash(bStringHash("ROOT"));
    ASSERT_NE(skeleton, nullptr);
    EXPECT_STREQ(skeleton->Name, "ROOT");
    EXPECT_EQ(skeleton->Valid, 0); // four words are no skeleton: its bone count reaches past the image
    ASSERT_NE(skeleton->Skeleton, nullptr);
    EXPECT_EQ(*(const uint32_t *)skeleton->Skeleton, 0x5E1E0001u);
    EXPECT_EQ(FindSkeletonByHash(bStringHash("root")), nullptr);
    EXPECT_FALSE(gLive.empty());

    EXPECT_EQ(UnloadSkeletonChunk(chunk), 1);
    EXPECT_EQ(FindSkeletonByHash(bStringHash("ROOT")), nullptr);
    EXPECT_EQ(ZJGL::gLoadedObjects, nullptr);
    EXPECT_EQ(UnloadSkeletonChunk(chunk), 1); // a second unload finds nothing
}

TEST_F(AnimChunkLoadersTest, TheImageStartsAtThePayloadsFirst16ByteBoundary)
{
    // Header at 0, payload at 8: the image follows 8 bytes of filler.
    ChunkWriter w;
    w.BeginChunk(BCHUNK_SKELETON);
    w.Bytes().WriteFill(0xAB, 8);
    const std::vector<uint8_t> image = RecordImage("Skeleton", "Walker");
    w.Bytes().WriteBytes(image.data(), image.size());
    w.EndChunk();
    bChunk *chunk = Place(w.Bytes());
    EXPECT_EQ(LoadSkeletonChunk(chunk), 1);
    CAnimSkeleton *skeleton = FindSkeletonByHash(bStringHash("Walker"));
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->ObjectSize, (uint32_t)image.size());
    EXPECT_EQ(UnloadSkeletonChunk(chunk), 1);
}

TEST_F(AnimChunkLoadersTest, ChunksOfOtherIdsAreLeftAndBrokenImagesTakenWithoutAnEntry)
{
    ChunkWriter w;
    w.AddChunk(0x1234, "abcd", 4);
    bChunk *other = Place(w.Bytes());
    EXPECT_EQ(LoadSkeletonChunk(other), 0);
    EXPECT_EQ(LoadAnimationBankChunk(other), 0);
    EXPECT_EQ(UnloadSkeletonChunk(other), 0);
    EXPECT_EQ(UnloadAnimationBankChunk(other), 0);

    // A skeleton image cut short: refused, taken, nothing kept.
    std::vector<uint8_t> image = RecordImage("Skeleton", "Broken");
    image.resize(image.size() - 16);
    ChunkWriter broken;
    AddResourceObjectChunk(&broken, BCHUNK_SKELETON, image);
    bChunk *chunk = Place(broken.Bytes());
    while (chunk->GetID() != BCHUNK_SKELETON)
        chunk = chunk->GetNext();
    EXPECT_EQ(LoadSkeletonChunk(chunk), 1);
    EXPECT_EQ(FindSkeletonByHash(bStringHash("Broken")), nullptr);
    EXPECT_TRUE(gLive.empty());
    EXPECT_EQ(UnloadSkeletonChunk(chunk), 1);
}

TEST_F(AnimChunkLoadersTest, BanksKeepTheirRecordAndShortPayloadsAreIgnored)
{
    ChunkWriter w;
    AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, RecordImage("AnimationBank", "Moves"));
    AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, RecordImage("Other", "NoBank"));
    w.AddChunk(BCHUNK_ANIMATION_BANK, "xyz", 3); // shorter than the gap to the boundary
    std::vector<bChunk *> banks;
    bChunk *end = (bChunk *)((uint8_t *)Place(w.Bytes()) + w.Bytes().Size());
    for (bChunk *c = (bChunk *)mBuffers.back(); c < end; c = c->GetNext())
    {
        if (c->GetID() == BCHUNK_ANIMATION_BANK)
            banks.push_back(c);
    }
    ASSERT_EQ(banks.size(), 3u);
    for (bChunk *c : banks)
        EXPECT_EQ(LoadAnimationBankChunk(c), 1);
    ASSERT_EQ(GetLoadedAnimationBankCount(), 2);
    ASSERT_NE(GetLoadedAnimationBank(0), nullptr);
    EXPECT_EQ(*(const uint32_t *)GetLoadedAnimationBank(0), 0x5E1E0001u);
    EXPECT_EQ(GetLoadedAnimationBank(1), nullptr); // an image without a bank is kept with none
    EXPECT_EQ(GetLoadedAnimationBank(2), nullptr);
    for (size_t i = banks.size(); i-- > 0;)
        EXPECT_EQ(UnloadAnimationBankChunk(banks[i]), 1);
    EXPECT_EQ(GetLoadedAnimationBankCount(), 0);
}

} // namespace
