#include "base/QuickSpline.h"
#include "base/MemoryPool.h"
#include "base/SnapshotStream.h"
#include "base/files/QuickSplineChunks.h"
#include "tools/ChunkWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

static void ExpectNear(const QuickSplinePoint &a, const QuickSplinePoint &b, float tol = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Four points on a square of side 10.
static void FillSquare(QuickSpline &s)
{
    s.SetNumPoints(4);
    s.SetPoint(0, 0, 0, 0);
    s.SetPoint(1, 10, 0, 0);
    s.SetPoint(2, 10, 10, 0);
    s.SetPoint(3, 0, 10, 0);
}

TEST(QuickSpline, ParameterRangeByEndMode)
{
    QuickSpline closed(QUICKSPLINE_CLOSED, 0, 8), clamped(QUICKSPLINE_CLAMPED, 0, 8), open(QUICKSPLINE_OPEN, 0, 8);
    EXPECT_EQ(closed.ExtraPoints, 2);
    EXPECT_EQ(open.ExtraPoints, 3);
    closed.SetNumPoints(5);
    clamped.SetNumPoints(5);
    open.SetNumPoints(5);
    EXPECT_FLOAT_EQ(closed.ParamMax, 5.0f);
    EXPECT_FLOAT_EQ(clamped.ParamMax, 4.0f);
    EXPECT_FLOAT_EQ(open.ParamMin, -9999999.0f);
    closed.SetNumPoints(0);
    EXPECT_FLOAT_EQ(closed.ParamMax, 0.0f);
    closed.SetNumPoints(100); // more than the capacity
    EXPECT_EQ(closed.NumPoints, 8);
}

TEST(QuickSpline, ClosedWrapsAndPassesThroughPoints)
{
    QuickSpline s(QUICKSPLINE_CLOSED, 0, 8);
    FillSquare(s);
    QuickSplinePoint a, b;
    s.Evaluate(&a, 0.0f);
    s.Evaluate(&b, 4.0f);
    ExpectNear(a, b);
    ExpectNear(a, {0, 0, 0, 0});
    s.Evaluate(&a, 2.0f);
    ExpectNear(a, {10, 10, 0, 0});
    s.Evaluate(&a, 1.5f);
    s.Evaluate(&b, -2.5f); // non-negative modulo
    ExpectNear(a, b);

    QuickSplinePoint empty;
    QuickSpline none(QUICKSPLINE_CLOSED, 0, 4);
    none.Evaluate(&empty, 1.0f);
    ExpectNear(empty, {0, 0, 0, 0});
}

TEST(QuickSpline, ClampedHoldsEndsAndOpenExtrapolates)
{
    QuickSpline c(QUICKSPLINE_CLAMPED, 0, 8);
    FillSquare(c);
    QuickSplinePoint p;
    c.Evaluate(&p, 3.0f);
    ExpectNear(p, {0, 10, 0, 0});
    c.Evaluate(&p, 50.0f);
    ExpectNear(p, {0, 10, 0, 0});

    QuickSpline o(QUICKSPLINE_OPEN, 0, 8);
    o.SetNumPoints(3);
    o.SetPoint(0, 0, 0, 0);
    o.SetPoint(1, 1, 0, 0);
    o.SetPoint(2, 2, 0, 0);
    o.Evaluate(&p, -3.0f);
    ExpectNear(p, {-3, 0, 0, 0});
    o.Evaluate(&p, 5.5f);
    ExpectNear(p, {5.5f, 0, 0, 0});
    o.Evaluate(&p, 1.0f, QUICKSPLINE_TANGENT);
    ExpectNear(p, {1, 0, 0, 0});
}

TEST(QuickSpline, ArcLengthsAndSearches)
{
    QuickSpline s(QUICKSPLINE_CLAMPED, 0, 8);
    s.SetNumPoints(4);
    for (int i = 0; i < 4; i++)
        s.SetPoint(i, 10.0f * i, 0, 0);
    s.ComputeArcLengths(8);
    EXPECT_NEAR(s.LoopLength, 30.0f, 0.01f);
    EXPECT_NEAR(s.GetPoints()[2].w, 20.0f, 0.01f);

    EXPECT_NEAR(s.FindParameterForX(15.0f), 1.5f, 0.001f);
    int before = gQuickSplineMaxRounds;
    EXPECT_FLOAT_EQ(s.FindParameterForX(-5.0f), 0.0f); // below the range: the start, no rounds
    EXPECT_EQ(gQuickSplineMaxRounds, before);
    EXPECT_FLOAT_EQ(s.FindParameterForX(99.0f), 3.0f);

    QuickSplinePoint target = {12.5f, 3.0f, 0, 0};
    EXPECT_NEAR(s.FindNearestParameter(target, 0.0f, 0.0001f), 1.25f, 0.001f);
    EXPECT_EQ(s.FindNearestControlPoint(target, 0), 1);
    EXPECT_EQ(s.FindNearestControlPoint({29, 0, 0, 0}, 0), 3);
    EXPECT_FALSE(s.HasReversal());
    s.SetPoint(2, 0, 0, 0);
    EXPECT_TRUE(s.HasReversal());
}

TEST(QuickSpline, SnapshotRoundTripAndCapacityCheck)
{
    QuickSpline a(QUICKSPLINE_CLOSED, 0, 8);
    FillSquare(a);
    SnapshotStream st;
    st.Start(SNAPSHOT_WRITE);
    ASSERT_TRUE(a.Serialize(&st, 3));

    QuickSpline b(QUICKSPLINE_CLOSED, 0, 8);
    st.Finish();
    st.Start(SNAPSHOT_READ);
    ASSERT_TRUE(b.Serialize(&st, 3));
    EXPECT_EQ(b.NumPoints, 4);
    QuickSplinePoint p;
    b.Evaluate(&p, 2.0f);
    ExpectNear(p, {10, 10, 0, 0});

    QuickSpline small(QUICKSPLINE_CLOSED, 0, 2);
    st.Finish();
    st.Start(SNAPSHOT_READ);
    EXPECT_FALSE(small.Serialize(&st, 3));
    EXPECT_EQ(small.NumPoints, 0);
}

// A container chunk with one child spline, in pool memory as a bundle would be.
TEST(QuickSpline, LoadsAndUnloadsChunk)
{
    const int kPoints = 3;
    int size = 8 + 256;
    uint8_t *mem = (uint8_t *)bMalloc(size + 16, ALLOC_ALIGN(16));
    ASSERT_NE(mem, nullptr);
    memset(mem, 0, size + 16);
    uint8_t *chunk = mem;
    uint8_t *child = chunk + 8;
    uint32_t id = BCHUNK_QUICK_SPLINES, child_id = 0x0003B001, inner = 48;
    uint32_t child_size = 248;
    uint32_t chunk_size = 8 + child_size;
    memcpy(chunk, &id, 4);
    memcpy(chunk + 4, &chunk_size, 4);
    memcpy(child, &child_id, 4);
    memcpy(child + 4, &child_size, 4);
    memcpy(child + 12, &inner, 4);
    QuickSpline *rec = (QuickSpline *)(((uintptr_t)child + 16 + 15) & ~(uintptr_t)15);
    rec->NameHash = 0x1234;
    rec->EndMode = QUICKSPLINE_CLAMPED;
    rec->NumPoints = kPoints;
    rec->Capacity = 200; // more than the block holds: never trusted
    rec->ParamMax = kPoints - 1;
    QuickSplinePoint *block = (QuickSplinePoint *)(((uintptr_t)child + 24 + inner + 15) & ~(uintptr_t)15);
    for (int i = 0; i < kPoints; i++)
        block[1 + i] = {(float)i, 5, 0, 0};
    block[0] = block[1];
    block[1 + kPoints] = block[kPoints];

    int before = CountLoadedQuickSplines();
    EXPECT_EQ(LoadQuickSplineChunk((bChunk *)chunk), 1);
    EXPECT_EQ(CountLoadedQuickSplines(), before + 1);
    QuickSpline *found = FindLoadedQuickSpline(0x1234);
    ASSERT_EQ(found, rec);
    QuickSplinePoint p;
    found->Evaluate(&p, 1.0f);
    ExpectNear(p, {1.0f, 5, 0, 0});
    found->Evaluate(&p, 1.5f); // the clamped end repeats the last point
    ExpectNear(p, {1.5625f, 5, 0, 0});
    found->SetNumPoints(150);
    EXPECT_EQ(found->NumPoints, kPoints);
    // A damaged parameter range or a NaN parameter lands on an end of the spline.
    found->ParamMax = 1e30f;
    found->Evaluate(&p, std::nanf(""));
    ExpectNear(p, {0.0f, 5, 0, 0});
    found->Evaluate(&p, 5e20f);
    ExpectNear(p, {2.0f, 5, 0, 0});
    found->ParamMax = kPoints - 1;

    uint32_t other = 0x12345678;
    EXPECT_EQ(LoadQuickSplineChunk((bChunk *)&other), 0);
    EXPECT_EQ(UnloadQuickSplineChunk((bChunk *)chunk), 1);
    EXPECT_EQ(CountLoadedQuickSplines(), before);

    // A child whose points run past its end is skipped.
    rec->NumPoints = 60000;
    EXPECT_EQ(LoadQuickSplineChunk((bChunk *)chunk), 1);
    EXPECT_EQ(CountLoadedQuickSplines(), before);
    bFree(mem);
}

// One spline child as the data lays it out: the child header on a 16-byte
// boundary, the 44-byte record 16 bytes in, the points behind a 48-byte inner
// block (at child start + 80). Point i is (i, y, 0).
static void WriteSplineChild(ChunkWriter &w, uint32_t id, uint32_t name_hash, int count, float y)
{
    w.AlignNextChunk(16);
    w.BeginChunk(id);
    ByteWriter &b = w.Bytes();
    b.WriteU32(0);
    b.WriteU32(48); // the inner size read at child start + 12
    b.WriteU32(name_hash);
    b.WriteI32(QUICKSPLINE_CLAMPED);
    b.WriteI32(0);                  // basis kind
    b.WriteF32((float)(count - 1)); // parameter maximum
    b.WriteF32(0.0f);
    b.WriteF32(0.0f);
    b.WriteU8(1);                   // dirty: the loader clears it
    b.WriteU8(1);                   // owns points: the loader clears it
    b.WriteU8(3);
    b.WriteU8(0);
    b.WriteU16(0);                  // capacity
    b.WriteU16((uint16_t)count);
    b.WriteFill(0, 12);             // the three references, set at load
    b.WriteFill(0, 20);
    for (int i = -1; i <= count + 1; i++)
    {
        int k = i < 0 ? 0 : (i >= count ? count - 1 : i);
        b.WriteF32((float)k);
        b.WriteF32(y);
        b.WriteF32(0.0f);
        b.WriteF32(0.0f);
    }
    w.EndChunk();
}

// The children of the container are walked as chunks: padding between them is
// passed over, even a padding chunk whose bytes would read as a spline.
TEST(QuickSpline, ChunkChildrenSkipPadding)
{
    ChunkWriter w;
    w.BeginChunk(BCHUNK_QUICK_SPLINES);
    WriteSplineChild(w, 0x0003B001, 0xA1, 3, 1.0f);
    WriteSplineChild(w, BCHUNK_NULL, 0xB2, 3, 2.0f);
    w.AddPadding(40);
    WriteSplineChild(w, 0x0003B001, 0xC3, 4, 3.0f);
    w.EndChunk();
    ASSERT_TRUE(bCheckChunks(w.Bytes().Data(), (int)w.Bytes().Size()));

    // In 16-byte aligned pool memory, as a loaded bundle lies.
    int size = (int)w.Bytes().Size();
    uint8_t *mem = (uint8_t *)bMalloc(size, ALLOC_ALIGN(16));
    ASSERT_NE(mem, nullptr);
    memcpy(mem, w.Bytes().Data(), (size_t)size);

    int before = CountLoadedQuickSplines();
    EXPECT_EQ(LoadQuickSplineChunk((bChunk *)mem), 1);
    EXPECT_EQ(CountLoadedQuickSplines(), before + 2);
    EXPECT_EQ(FindLoadedQuickSpline(0xB2), nullptr);
    QuickSpline *a = FindLoadedQuickSpline(0xA1);
    QuickSpline *c = FindLoadedQuickSpline(0xC3);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Capacity, 4);
    QuickSplinePoint p;
    a->Evaluate(&p, 1.0f);
    ExpectNear(p, {1.0f, 1.0f, 0, 0});
    c->Evaluate(&p, 3.0f);
    ExpectNear(p, {3.0f, 3.0f, 0, 0});

    EXPECT_EQ(UnloadQuickSplineChunk((bChunk *)mem), 1);
    EXPECT_EQ(CountLoadedQuickSplines(), before);
    bFree(mem);
}

// Two bundles holding a spline of the same name: unloading one unlinks exactly its own record,
// so the other stays findable and nothing is left pointing into the unloaded bundle.
TEST(QuickSpline, UnloadUnlinksItsOwnRecordOfASharedName)
{
    uint8_t *bundles[2];
    for (int k = 0; k < 2; k++)
    {
        ChunkWriter w;
        w.BeginChunk(BCHUNK_QUICK_SPLINES);
        WriteSplineChild(w, 0x0003B001, 0xD4, 3, 1.0f + k);
        w.EndChunk();
        bundles[k] = (uint8_t *)bMalloc((int)w.Bytes().Size(), ALLOC_ALIGN(16));
        memcpy(bundles[k], w.Bytes().Data(), w.Bytes().Size());
    }
    int before = CountLoadedQuickSplines();
    ASSERT_EQ(LoadQuickSplineChunk((bChunk *)bundles[0]), 1);
    QuickSpline *first = FindLoadedQuickSpline(0xD4);
    ASSERT_EQ(LoadQuickSplineChunk((bChunk *)bundles[1]), 1);
    EXPECT_EQ(CountLoadedQuickSplines(), before + 2);

    EXPECT_EQ(UnloadQuickSplineChunk((bChunk *)bundles[1]), 1);
    EXPECT_EQ(CountLoadedQuickSplines(), before + 1);
    EXPECT_EQ(FindLoadedQuickSpline(0xD4), first);
    EXPECT_EQ(UnloadQuickSplineChunk((bChunk *)bundles[0]), 1);
    EXPECT_EQ(FindLoadedQuickSpline(0xD4), nullptr);
    EXPECT_EQ(CountLoadedQuickSplines(), before);
    bFree(bundles[0]);
    bFree(bundles[1]);
}
