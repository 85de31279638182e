/*
 * Feeds hand-built chunk containers to the car performance loader and checks what the lookups give
 * back: part sets by car type, rating bounds and reference curves. A test writes the children,
 * Load wraps them in a container whose bytes the fixture keeps, and the loader points into those
 * bytes, so they have to live until the unload. Children with false counts, short payloads or
 * oversized claims lose only their own data; the load as a whole still returns 1.
 */
#include "performance/CarDataChunk.h"

#include "performance/tests/PerformanceTestData.h"
#include "base/core/PrintChannels.h"

#include <gtest/gtest.h>

class CarDataChunkTest : public PerformanceTest
{
  protected:
    void SetUp() override
    {
        PerformanceTest::SetUp();
        // Muted because the tests hand over malformed data on purpose; TearDown switches the
        // channel on again for the tests that follow.
        SysSetPrintChannel(PRINT_CH_ALERT, false);
    }
    void TearDown() override
    {
        // The loader must drop its pointers before Bytes is destroyed with the fixture. A test
        // that stopped before Load has no container to unload.
        if (!Bytes.empty())
            UnloadCarPerformanceDataChunk((bChunk *)Bytes.data());
        SysSetPrintChannel(PRINT_CH_ALERT, true);
        PerformanceTest::TearDown();
    }
    // Loads a container holding the children the writer put in it.
    int Load(void (*children)(ChunkWriter &))
    {
        ChunkWriter w;
        w.BeginChunk(BCHUNK_CAR_PERFORMANCE_DATA);
        children(w);
        w.EndChunk();
        // The writer dies on return while loaded data is used in place, so the bytes are copied to
        // the fixture before the loader sees them.
        Bytes = w.Bytes().Bytes();
        return LoadCarPerformanceDataChunk((bChunk *)Bytes.data());
    }
    std::vector<uint8_t> Bytes;
};

// The count is written apart from the entries so that a test can claim more than it stores. An
// entry is 16 bytes, a score and 12 zeros; three of them with the count make 4 + 48 = 52 bytes.
static void AddPartSets(ChunkWriter &w, uint32_t count, int entries)
{
    w.AlignNextPayload(16);
    w.BeginChunk(BCHUNK_PERFORMANCE_PART_SETS);
    w.Bytes().WriteU32(count);
    for (int i = 0; i < entries; i++)
    {
        w.Bytes().WriteF32(100.0f * (float)(i + 1));
        w.Bytes().WriteFill(0, 12);
    }
    w.EndChunk();
}

// The nth part-set child belongs to car type n. A claim of 9 with room for 3 yields 3, and a child
// too short for its count yields 0.
TEST_F(CarDataChunkTest, PartSetCountsAreCutToTheChunk)
{
    ASSERT_EQ(Load([](ChunkWriter &w) {
                  AddPartSets(w, 2, 2);
                  AddPartSets(w, 9, 3); // claims 9, holds 3
                  AddPartSets(w, 0, 0);
                  w.AddChunk(BCHUNK_PERFORMANCE_PART_SETS, "ab", 2); // no count at all
              }),
              1);
    const uint8_t *first;
    EXPECT_EQ(GetStoredPartSets(0, &first), 2);
    // Entries lie 16 bytes apart, so this is the second one, with the score 100 × 2.
    EXPECT_EQ(GetPartSetScore(first + 16), 200.0f);
    EXPECT_EQ(GetStoredPartSets(1, &first), 3);
    EXPECT_EQ(GetPartSetScore(first + 32), 300.0f);
    EXPECT_EQ(GetStoredPartSets(2, &first), 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(GetStoredPartSets(3, &first), 0);
    EXPECT_EQ(GetStoredPartSets(-1, &first), 0);
    EXPECT_EQ(GetStoredPartSets(46, &first), 0);
}

// Types 0..45 take the first 46 children; the other four are dropped without failing the load.
TEST_F(CarDataChunkTest, MoreThan46CarTypesAreIgnored)
{
    ASSERT_EQ(Load([](ChunkWriter &w) {
                  for (int i = 0; i < 50; i++)
                      AddPartSets(w, 1, 1);
              }),
              1);
    const uint8_t *first;
    EXPECT_EQ(GetStoredPartSets(45, &first), 1);
    EXPECT_EQ(GetStoredPartSets(46, &first), 0);
}

// Bounds need 30 floats, 120 bytes, and get 119; the four curves need 4 × 268 bytes and get one
// float less.
TEST_F(CarDataChunkTest, ShortBoundsAndCurvesAreRefused)
{
    float *bounds = GetRatingBounds();
    const float before = bounds[29];
    ASSERT_EQ(Load([](ChunkWriter &w) {
                  std::vector<uint8_t> bounds(119, 0);
                  w.AddChunk(BCHUNK_PERFORMANCE_RATING_BOUNDS, bounds.data(), bounds.size());
                  std::vector<uint8_t> curves(4 * 268 - 4, 0);
                  w.AlignNextPayload(16);
                  w.AddChunk(BCHUNK_PERFORMANCE_REFERENCE_CURVES, curves.data(), curves.size());
              }),
              1);
    EXPECT_EQ(bounds[29], before);
    LookupTable table;
    EXPECT_FALSE(CarPerformance::SetReferenceCurve(table, 0));

    // Whole ones are taken: the bounds copied, the curves kept where they lie.
    ASSERT_EQ(Load([](ChunkWriter &w) {
                  std::vector<float> bounds(30, 7.0f);
                  w.AddChunk(BCHUNK_PERFORMANCE_RATING_BOUNDS, bounds.data(), 120);
                  // A curve is 67 floats, 268 bytes. With 2.0 in all of them, MaxX reads 2.0
                  // wherever it lies in the curve.
                  std::vector<float> curves(4 * 67, 2.0f);
                  w.AlignNextPayload(16);
                  w.AddChunk(BCHUNK_PERFORMANCE_REFERENCE_CURVES, curves.data(), curves.size() * 4);
              }),
              1);
    EXPECT_EQ(bounds[29], 7.0f);
    ASSERT_TRUE(CarPerformance::SetReferenceCurve(table, 3));
    EXPECT_EQ(table.MaxX, 2.0f);
}

TEST_F(CarDataChunkTest, ChildrenRunningPastTheContainerAreRefused)
{
    ASSERT_EQ(Load([](ChunkWriter &w) {
                  AddPartSets(w, 1, 1);
                  w.BeginChunk(BCHUNK_PERFORMANCE_PART_SETS);
                  w.Bytes().WriteU32(1);
                  w.EndChunk();
              }),
              1);
    // The second child's size now claims more than the container holds.
    bChunk *container = (bChunk *)Bytes.data();
    bChunk *child = container->GetFirstChunk();
    // Other chunks may stand between the part sets, so the walk goes by id and not by position.
    while (child->GetID() != BCHUNK_PERFORMANCE_PART_SETS)
        child = child->GetNext();
    child = child->GetNext();
    while (child->GetID() != BCHUNK_PERFORMANCE_PART_SETS)
        child = child->GetNext();
    child->SetSize(1000);
    EXPECT_EQ(LoadCarPerformanceDataChunk(container), 1);
    const uint8_t *first;
    EXPECT_EQ(GetStoredPartSets(0, &first), 1);
    // Type 1 had a set after the first load, so the 0 also shows that loading again drops the
    // earlier entries.
    EXPECT_EQ(GetStoredPartSets(1, &first), 0);

    // Only the container's id is taken; unloading forgets the pointers into it.
    bChunk *bare = container->GetFirstChunk();
    EXPECT_EQ(LoadCarPerformanceDataChunk(bare), 0);
    EXPECT_EQ(UnloadCarPerformanceDataChunk(bare), 0);
    EXPECT_EQ(UnloadCarPerformanceDataChunk(container), 1);
    EXPECT_EQ(GetStoredPartSets(0, &first), 0);
}
