// Skeleton and animation-bank chunks: their objects load in place from the payload's first 16-byte
// boundary, are kept in load order and found by name hash, the pools bound how many are held, and
// unloading gives back everything the load took.
#include "anim/AnimPools.h"
#include "base/SlotPool.h"
#include "anim/banks/AnimBanks.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/tests/AlertCapture.h"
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
#include <string>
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

class AnimBanksTest : public ::testing::Test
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
        EXPECT_EQ(CountLoadedAnimationBanks(), 0);
        EXPECT_EQ(CountLoadedSkeletons(), 0);
        EXPECT_TRUE(gLive.empty());
        ZJGL::SetAllocFunction(nullptr);
        ZJGL::SetFreeFunction(nullptr);
        for (uint8_t *b : mBuffers)
            bFree(b);
    }

    // The chunks of a tree in a pool block at a 16-byte boundary, as bundles lie; the chunks of an id.
    std::vector<bChunk *> Place(const ByteWriter &bytes, uint32_t id)
    {
        uint8_t *b = (uint8_t *)bMalloc((int)bytes.Size(), ALLOC_ALIGN(16));
        std::memcpy(b, bytes.Data(), bytes.Size());
        mBuffers.push_back(b);
        std::vector<bChunk *> chunks;
        for (bChunk *c = (bChunk *)b; (uint8_t *)c < b + bytes.Size(); c = c->GetNext())
        {
            if (c->GetID() == id)
                chunks.push_back(c);
        }
        return chunks;
    }

    std::vector<uint8_t *> mBuffers;
};

// An object with one typed record of four words.
std::vector<uint8_t> RecordImage(const char *type, const char *name)
{
    ElfImageWriter w;
    const int data = w.AddDataSection(".data");
    for (uint32_t k = 0; k < 4; k++)
        w.Bytes(data).WriteU32(0x5E1E0000 + k);
    w.AddTypedSymbol(type, name, data, 4);
    return w.Build();
}

TEST_F(AnimBanksTest, ASkeletonIsFoundByItsExactNameUntilItsChunkUnloads)
{
    ChunkWriter w;
    AddResourceObjectChunk(&w, BCHUNK_SKELETON, RecordImage("Skeleton", "ROOT"));
    bChunk *chunk = Place(w.Bytes(), BCHUNK_SKELETON)[0];

    EXPECT_EQ(LoadSkeletonChunk(chunk), 1);
    CAnimSkeleton *skeleton = FindSkeletonByHash(bStringHash("ROOT"));
    ASSERT_NE(skeleton, nullptr);
    EXPECT_STREQ(skeleton->Name, "ROOT");
    EXPECT_EQ(skeleton->OwnsObject, 1);
    // Four words are no skeleton: its bone count reaches past the object, so no record is handed out.
    EXPECT_EQ(skeleton->Valid, 0);
    EXPECT_EQ(skeleton->Skeleton, nullptr);
    EXPECT_EQ(FindSkeletonByHash(bStringHash("Root")), nullptr);
    EXPECT_EQ(FindSkeletonByHash(bStringHash("root")), nullptr);

    EXPECT_EQ(UnloadSkeletonChunk(chunk), 1);
    EXPECT_EQ(FindSkeletonByHash(bStringHash("ROOT")), nullptr);
    EXPECT_EQ(ZJGL::gLoadedObjects, nullptr);
    EXPECT_EQ(UnloadSkeletonChunk(chunk), 1); // a second unload finds nothing
}

TEST_F(AnimBanksTest, ASkeletonSymbolWithoutAnAddressIsFoundByNameButNotValid)
{
    ElfImageWriter image;
    image.AddDataSection(".data");
    image.Bytes(1).WriteU32(0);
    image.AddAbsoluteSymbol("__Skeleton:::Empty", 0);
    ChunkWriter w;
    AddResourceObjectChunk(&w, BCHUNK_SKELETON, image.Build());
    bChunk *chunk = Place(w.Bytes(), BCHUNK_SKELETON)[0];
    EXPECT_EQ(LoadSkeletonChunk(chunk), 1);
    CAnimSkeleton *skeleton = FindSkeletonByHash(bStringHash("Empty"));
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->Valid, 0);
    EXPECT_EQ(skeleton->Skeleton, nullptr);
    EXPECT_EQ(UnloadSkeletonChunk(chunk), 1);
}

TEST_F(AnimBanksTest, TheObjectStartsAtThePayloadsFirst16ByteBoundary)
{
    // Header at 0, payload at 8: the object follows 8 bytes of filler.
    ChunkWriter w;
    w.BeginChunk(BCHUNK_SKELETON);
    w.Bytes().WriteFill(0xAB, 8);
    const std::vector<uint8_t> image = RecordImage("Skeleton", "Walker");
    w.Bytes().WriteBytes(image.data(), image.size());
    w.EndChunk();
    bChunk *chunk = Place(w.Bytes(), BCHUNK_SKELETON)[0];
    EXPECT_EQ(LoadSkeletonChunk(chunk), 1);
    CAnimSkeleton *skeleton = FindSkeletonByHash(bStringHash("Walker"));
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->ObjectSize, (uint32_t)image.size());
    EXPECT_EQ(UnloadSkeletonChunk(chunk), 1);
}

TEST_F(AnimBanksTest, ChunksOfOtherIdsAreLeftAndBrokenObjectsTakenWithoutAnEntry)
{
    ChunkWriter w;
    w.AddChunk(0x1234, "abcd", 4);
    bChunk *other = Place(w.Bytes(), 0x1234)[0];
    EXPECT_EQ(LoadSkeletonChunk(other), 0);
    EXPECT_EQ(LoadAnimationBankChunk(other), 0);
    EXPECT_EQ(UnloadSkeletonChunk(other), 0);
    EXPECT_EQ(UnloadAnimationBankChunk(other), 0);

    // A skeleton object cut short: refused, taken, nothing kept, its slot back in the pool.
    std::vector<uint8_t> image = RecordImage("Skeleton", "Broken");
    image.resize(image.size() - 16);
    ChunkWriter broken;
    AddResourceObjectChunk(&broken, BCHUNK_SKELETON, image);
    bChunk *chunk = Place(broken.Bytes(), BCHUNK_SKELETON)[0];
    EXPECT_EQ(LoadSkeletonChunk(chunk), 1);
    EXPECT_EQ(FindSkeletonByHash(bStringHash("Broken")), nullptr);
    EXPECT_EQ(CountLoadedSkeletons(), 0);
    EXPECT_TRUE(gLive.empty());
    EXPECT_EQ(UnloadSkeletonChunk(chunk), 1);
}

TEST_F(AnimBanksTest, BanksKeepTheirRecordAndPayloadsShorterThanTheGapAreIgnored)
{
    ChunkWriter w;
    AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, RecordImage("AnimationBank", "Moves"));
    AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, RecordImage("Other", "NoBank"));
    w.AlignNextChunk(16);
    w.AddChunk(BCHUNK_ANIMATION_BANK, "xyz", 3); // ends before the payload's 16-byte boundary
    std::vector<bChunk *> banks = Place(w.Bytes(), BCHUNK_ANIMATION_BANK);
    ASSERT_EQ(banks.size(), 3u);
    for (bChunk *c : banks)
        EXPECT_EQ(LoadAnimationBankChunk(c), 1);
    ASSERT_EQ(CountLoadedAnimationBanks(), 2);
    CQRVAnimBank *first = GetAnimBankList()->GetHead();
    ASSERT_NE(first->Bank, nullptr);
    EXPECT_EQ(first->Loaded, 1);
    EXPECT_EQ(first->Chunk, banks[0]);
    EXPECT_EQ(*(const uint32_t *)first->Bank, 0x5E1E0001u);
    ASSERT_NE(first->Accessor, nullptr);
    EXPECT_EQ(first->Accessor->Bank, first->Bank);
    EXPECT_EQ(first->GetNext()->Bank, nullptr); // an object without a bank is kept with none
    for (size_t i = banks.size(); i-- > 0;)
        EXPECT_EQ(UnloadAnimationBankChunk(banks[i]), 1);
}

TEST_F(AnimBanksTest, EightSkeletonsAndEightyOneBanksLoadAndOneMoreIsRefusedByName)
{
    CreateAnimBankPool();
    CreateSkeletonPool();
    ChunkWriter w;
    for (int i = 0; i <= ANIM_MAX_SKELETONS; i++)
        AddResourceObjectChunk(&w, BCHUNK_SKELETON, RecordImage("Skeleton", ("S" + std::to_string(i)).c_str()));
    for (int i = 0; i <= ANIM_MAX_BANKS; i++)
        AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, RecordImage("AnimationBank", ("B" + std::to_string(i)).c_str()));
    std::vector<bChunk *> skeletons = Place(w.Bytes(), BCHUNK_SKELETON);
    std::vector<bChunk *> banks = Place(w.Bytes(), BCHUNK_ANIMATION_BANK);
    ASSERT_EQ(skeletons.size(), (size_t)ANIM_MAX_SKELETONS + 1);
    ASSERT_EQ(banks.size(), (size_t)ANIM_MAX_BANKS + 1);

    AlertCapture alerts;
    for (bChunk *c : skeletons)
        EXPECT_EQ(LoadSkeletonChunk(c), 1);
    for (bChunk *c : banks)
        EXPECT_EQ(LoadAnimationBankChunk(c), 1);
    EXPECT_EQ(CountLoadedSkeletons(), ANIM_MAX_SKELETONS);
    EXPECT_EQ(CountLoadedAnimationBanks(), ANIM_MAX_BANKS);
    EXPECT_NE(FindSkeletonByHash(bStringHash("S7")), nullptr);
    EXPECT_EQ(FindSkeletonByHash(bStringHash("S8")), nullptr);
    EXPECT_NE(alerts.Get().find("skeleton chunk refused"), std::string::npos);
    EXPECT_NE(alerts.Get().find("animation bank chunk refused"), std::string::npos);

    // Unloading the refused chunks finds nothing of theirs; the rest go in any order.
    EXPECT_EQ(UnloadSkeletonChunk(skeletons.back()), 1);
    EXPECT_EQ(UnloadAnimationBankChunk(banks.back()), 1);
    EXPECT_EQ(CountLoadedSkeletons(), ANIM_MAX_SKELETONS);
    for (bChunk *c : skeletons)
        UnloadSkeletonChunk(c);
    for (bChunk *c : banks)
        UnloadAnimationBankChunk(c);
    EXPECT_EQ(GetSkeletonPool()->CountAllocated(), 0);
    EXPECT_EQ(GetAnimBankPool()->CountAllocated(), 0);
}

} // namespace
