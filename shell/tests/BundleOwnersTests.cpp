// A bundle-like chunk tree with car data, preset rides, a car data list, a spline container and a
// chunk of a registered owner goes through the chunk walks and the program's fixed table to the
// real owners and back out.
#include "base/MemoryPool.h"
#include "base/QuickSpline.h"
#include "base/StringHash.h"
#include "base/bBreak.h"
#include "base/files/ChunkLoader.h"
#include "base/files/QuickSplineChunks.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/parts/PresetRide.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/CarDataWriter.h"
#include "tools/ChunkWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

static const uint32_t ID_BUNDLE_REGISTERED = 0x7D0001;
static const uint32_t SPLINE_NAME = 0x5B11E;
static const int SPLINE_POINTS = 3;

// Globals outlive a test, so SetUp zeroes these before each one.
static int gRegisteredLoads;
static int gRegisteredUnloads;

// A nonzero result tells the chunk walk that the chunk was taken; 0 would decline it.
static int RegisteredLoad(bChunk *)
{
    gRegisteredLoads++;
    return 1;
}

static int RegisteredUnload(bChunk *)
{
    gRegisteredUnloads++;
    return 1;
}

// Constructed during static initialisation, before any test body runs. Its id has no row in the
// fixed table, so only this registration can take the chunk.
static ChunkLoader gBundleRegistered(ID_BUNDLE_REGISTERED, RegisteredLoad, RegisteredUnload);

static int gBreaks;
// Counts breaks instead of stopping, so the test can require at its end that none happened.
static void CountingBreak(const char *)
{
    gBreaks++;
}

// One spline child of the 0x8003B000 container, starting on a 16-byte boundary: the record at
// child + 16, a 48-byte inner block, then the point block (count + 3 points) at child + 80.
static void AddSplineChild(ChunkWriter *w)
{
    const uint32_t inner = 48;
    w->BeginChunk(0x3B001);
    ByteWriter &b = w->Bytes();
    // These two words fill child + 8 to child + 16, between the chunk header and the record.
    b.WriteU32(0);
    b.WriteU32(inner);
    alignas(16) uint8_t record[sizeof(QuickSpline)] = {};
    QuickSpline *spline = (QuickSpline *)record;
    spline->NameHash = SPLINE_NAME;
    spline->EndMode = QUICKSPLINE_CLAMPED;
    spline->NumPoints = SPLINE_POINTS;
    // The parameter grows by one per point, so three points span 0 to 2.
    spline->ParamMax = SPLINE_POINTS - 1;
    b.WriteBytes(record, sizeof(record));
    // Pads from the end of the record up to child + 80. The record may take at most 64 bytes, or
    // the fill length would go below zero.
    b.WriteFill(0, 80 - 16 - sizeof(record));
    // Six rows of four floats: rows 1 to 3 hold the points (0, 5), (1, 5) and (2, 5), with one
    // spare row before them and two after.
    float block[SPLINE_POINTS + 3][4] = {};
    for (int i = 0; i < SPLINE_POINTS; i++)
    {
        block[1 + i][0] = (float)i;
        block[1 + i][1] = 5;
    }
    // Row 0 repeats the first point and row 4 the last, so the end segments have a neighbour on
    // both sides. Row 5 stays zero.
    std::memcpy(block[0], block[1], sizeof(block[0]));
    std::memcpy(block[1 + SPLINE_POINTS], block[SPLINE_POINTS], sizeof(block[0]));
    b.WriteBytes(block, sizeof(block));
    w->EndChunk();
}

// Builds the bundle in a pool buffer and checks the owners' state before, between and after the
// walks. Loaded objects live inside mBuffer, so a test must unload the bundle before TearDown
// frees it.
class BundleOwnersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gRegisteredLoads = 0;
        gRegisteredUnloads = 0;
        gBreaks = 0;
        mOldBreak = bSetBreakHandler(CountingBreak);
        InstallChunkLoaderTable();

        CarDataWriter cars;
        CarTypeDesc coupe;
        coupe.Name = "COUPE";
        cars.AddCarType(coupe);
        CarPartDesc hood;
        // A part refers to its car type by the hash of the type's name, the same hash
        // GetCarTypeInfo is asked for.
        hood.CarTypeKey = bStringHash("COUPE");
        hood.PartType = 9;
        hood.Name = "COUPE_HOOD_STOCK";
        cars.AddPart(hood);
        // The same description is reused with its car type and part type unchanged; the two
        // AddPart calls give the two parts ExpectLoaded counts.
        hood.Name = "COUPE_HOOD_RACE";
        hood.Level = 1;
        cars.AddPart(hood);
        PresetRideDesc preset;
        preset.CarTypeName = "COUPE";
        preset.PresetName = "BUNDLE_PRESET";
        cars.AddPreset(preset);

        // The car data first: its payloads are 16-byte aligned when it starts on a boundary.
        ChunkWriter w;
        std::vector<uint8_t> carBytes = cars.Build();
        w.Bytes().WriteBytes(carBytes.data(), carBytes.size());
        uint32_t word = 7;
        w.AddChunk(ID_BUNDLE_REGISTERED, &word, 4);
        // The 4-byte payload before this can leave the stream off a 16-byte boundary, so the
        // alignment has to be asked for again.
        w.AlignNextPayload(16);
        std::vector<uint8_t> carDataList(96, 0);
        w.AddChunk(CHUNK_CAR_DATA_LIST, carDataList.data(), carDataList.size());
        // The container's payload starts with the spline child's header. Aligning it puts the
        // record at child + 16 on a 16-byte boundary too.
        w.AlignNextPayload(16);
        w.BeginChunk(BCHUNK_QUICK_SPLINES);
        AddSplineChild(&w);
        w.EndChunk();
        ASSERT_EQ(w.OpenChunks(), 0);

        mSize = (int)w.Bytes().Size();
        // The writer aligned payloads relative to the start of the stream. Those alignments hold
        // in memory only because the buffer itself starts on a multiple of 16.
        mBuffer = (uint8_t *)bMalloc(mSize, ALLOC_ALIGN(128));
        ASSERT_NE(mBuffer, nullptr);
        std::memcpy(mBuffer, w.Bytes().Data(), mSize);
        // Splines are counted against this baseline, so any that were loaded before the bundle do
        // not upset the checks.
        mSplinesBefore = CountLoadedQuickSplines();
    }

    void TearDown() override
    {
        bFree(mBuffer);
        bSetBreakHandler(mOldBreak);
    }

    // Everything the bundle brought is in place.
    void ExpectLoaded()
    {
        EXPECT_TRUE(IsCarTypeTableLoaded());
        EXPECT_NE(GetCarTypeInfo(bStringHash("COUPE")), nullptr);
        EXPECT_EQ(TheCarPartDatabase.GetNumParts(), 2);
        EXPECT_EQ(CountPresetRides(), 1);
        // Presets are looked up by FEHashUpper, unlike car types, which use bStringHash.
        const PresetRide *preset = FindPresetRide(FEHashUpper("BUNDLE_PRESET"));
        ASSERT_NE(preset, nullptr);
        EXPECT_STREQ(preset->CarTypeName, "COUPE");
        EXPECT_EQ(CountLoadedQuickSplines(), mSplinesBefore + 1);
        QuickSpline *spline = FindLoadedQuickSpline(SPLINE_NAME);
        ASSERT_NE(spline, nullptr);
        // The spline must lie inside the buffer, which shows that it is used in place and not
        // copied out.
        EXPECT_GE((uint8_t *)spline, mBuffer);
        EXPECT_LT((uint8_t *)spline, mBuffer + mSize);
        QuickSplinePoint p;
        // Parameter 1 falls on the middle point, (1, 5).
        spline->Evaluate(&p, 1.0f);
        EXPECT_NEAR(p.x, 1.0f, 1e-5f);
        EXPECT_NEAR(p.y, 5.0f, 1e-5f);
    }

    // Nothing of the bundle is left behind.
    void ExpectUnloaded()
    {
        EXPECT_FALSE(IsCarTypeTableLoaded());
        EXPECT_EQ(GetCarTypeInfo(bStringHash("COUPE")), nullptr);
        EXPECT_EQ(TheCarPartDatabase.GetNumParts(), 0);
        EXPECT_EQ(CountPresetRides(), 0);
        EXPECT_EQ(FindPresetRide(FEHashUpper("BUNDLE_PRESET")), nullptr);
        EXPECT_EQ(CountLoadedQuickSplines(), mSplinesBefore);
        EXPECT_EQ(FindLoadedQuickSpline(SPLINE_NAME), nullptr);
    }

    bBreakHandler mOldBreak;
    uint8_t *mBuffer = nullptr;
    int mSize = 0;
    int mSplinesBefore = 0;
};

TEST_F(BundleOwnersTest, CarPresetAndSplineChunksReachTheirOwnersAndLeaveCleanly)
{
    // Starting from an empty state proves that what ExpectLoaded finds came from this bundle.
    ExpectUnloaded();
    ASSERT_TRUE(LoadChunks((bChunk *)mBuffer, mSize, "owners bundle"));
    EXPECT_EQ(gRegisteredLoads, 1);
    ExpectLoaded();

    ASSERT_TRUE(UnloadChunks((bChunk *)mBuffer, mSize, "owners bundle"));
    EXPECT_EQ(gRegisteredUnloads, 1);
    ExpectUnloaded();

    // The same buffer loads again: the unload left nothing linked into it.
    ASSERT_TRUE(LoadChunks((bChunk *)mBuffer, mSize, "owners bundle"));
    ExpectLoaded();
    ASSERT_TRUE(UnloadChunks((bChunk *)mBuffer, mSize, "owners bundle"));
    ExpectUnloaded();
    EXPECT_EQ(gBreaks, 0);
}
