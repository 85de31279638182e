// Skid marks: sets fill to eight points and go on from the last one, close
// points replace the last, sharp turns end a set, far points are ignored, and
// the forty cells are recycled least recently used first, their makers letting
// go of the recycled sets.
#include "base/bList.h"
#include "world/surfaces/SkidMarks.h"
#include "world/surfaces/SurfaceType.h"
#include "world/WorldLinks.h"

#include <gtest/gtest.h>

namespace
{
// A maker that lets go of its set when it goes, as a wheel's does: the sets
// outlive the test's makers until the teardown frees them.
struct TestMaker : SkidMaker
{
    ~TestMaker() { Detach(); }
};

class SkidMarksTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        bInitPNodeSlotPool(256);
        InitSkids(64);
        InitSkidCells();
        Car.Position = bVector3(0.0f, 0.0f, 0.0f);
        Car.ViewFlags = 0;
        Car.ViewMask = ~0u;
    }
    void TearDown() override
    {
        ShutdownSkids();
        ShutdownSkidCells();
    }

    // Adds a point with the car kept beside it.
    void Add(SkidMaker &maker, float x, float y)
    {
        Car.Position = bVector3(x, y, 0.0f);
        maker.Add(&Car, bVector3(x, y, 0.0f), bVector3(0.0f, 0.5f, 0.0f), SURFACE_ROAD, 1.0f);
    }

    SkidCar Car;
};

TEST_F(SkidMarksTest, AFullSetReturnsOneAndTheStripGoesOnFromItsLastPoint)
{
    TestMaker maker;
    // Points 4 apart: a straight run under 3 long would merge.
    for (int i = 0; i < 8; i++)
        Add(maker, 4.0f * i, 0.0f);
    SkidSet *first = maker.Current;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Count, 8);
    EXPECT_EQ(first->AddPoint(bVector3(32.0f, 0.0f, 0.0f), bVector3(0, 0, 0), false, 1.0f), 1);
    EXPECT_EQ(first->Count, 8);

    Add(maker, 32.0f, 0.0f);
    SkidSet *second = maker.Current;
    ASSERT_NE(second, first);
    EXPECT_EQ(first->Maker, nullptr);
    ASSERT_EQ(second->Count, 2);
    EXPECT_EQ(second->Points[0].X, 28.0f) << "it starts at the old set's last point";
    EXPECT_EQ(second->Points[0].SideY, 32) << "the vector is kept x 64";
    EXPECT_EQ(second->Points[1].X, 32.0f);
    EXPECT_EQ(CountSkidSets(), 2);
}

TEST_F(SkidMarksTest, ClosePointsReplaceTheLastAndAnEqualPointDividesByNothing)
{
    TestMaker maker;
    Add(maker, 0.0f, 0.0f);
    Add(maker, 0.1f, 0.0f);
    SkidSet *set = maker.Current;
    ASSERT_EQ(set->Count, 2);
    // A slight bend, 0.21 in all from the point before: it takes the last place.
    Add(maker, 0.2f, 0.05f);
    EXPECT_EQ(set->Count, 2);
    EXPECT_FLOAT_EQ(set->Points[1].X, 0.2f);
    EXPECT_FLOAT_EQ(set->Points[1].Y, 0.05f);
    // The same point again only replaces it.
    Add(maker, 0.2f, 0.05f);
    EXPECT_EQ(set->Count, 2);
    EXPECT_EQ(maker.Current, set);

    // Nearly straight within 3 in all: replaced; with a bend over a longer run: added.
    TestMaker other;
    Add(other, 10.0f, 0.0f);
    Add(other, 12.0f, 0.0f);
    Add(other, 12.5f, 0.0001f);
    EXPECT_EQ(other.Current->Count, 2);
    Add(other, 16.0f, 0.5f);
    EXPECT_EQ(other.Current->Count, 3);
}

TEST_F(SkidMarksTest, ASharpTurnEndsTheSetWithoutItsPoint)
{
    TestMaker maker;
    Add(maker, 0.0f, 0.0f);
    Add(maker, 4.0f, 0.0f);
    Add(maker, 8.0f, 0.0f);
    SkidSet *set = maker.Current;
    ASSERT_EQ(set->Count, 3);
    Add(maker, 8.0f, 4.0f);  // a right angle: 1 - cos = 1
    EXPECT_EQ(set->Count, 3);
    EXPECT_EQ(set->Maker, nullptr);
    EXPECT_EQ(maker.Current, nullptr);
    Add(maker, 8.0f, 8.0f);
    ASSERT_NE(maker.Current, nullptr);
    EXPECT_NE(maker.Current, set);
    EXPECT_EQ(maker.Current->Count, 1);
}

TEST_F(SkidMarksTest, APointFarFromItsCarIsIgnored)
{
    TestMaker maker;
    Car.Position = bVector3(0.0f, 0.0f, 0.0f);
    maker.Add(&Car, bVector3(4.5f, 0.0f, 0.0f), bVector3(0, 1, 0), SURFACE_ROAD, 1.0f);
    EXPECT_EQ(maker.Current, nullptr);
    maker.Add(&Car, bVector3(3.9f, 0.0f, 0.0f), bVector3(0, 1, 0), SURFACE_ROAD, 1.0f);
    EXPECT_NE(maker.Current, nullptr);
    // A change of surface starts a new set joined to the old one.
    SkidSet *road = maker.Current;
    Car.Position = bVector3(5.0f, 0.0f, 0.0f);
    maker.Add(&Car, bVector3(5.0f, 0.0f, 0.0f), bVector3(0, 1, 0), SURFACE_GRASS, 1.0f);
    EXPECT_NE(maker.Current, road);
    EXPECT_EQ(maker.Current->Surface, SURFACE_GRASS);
    EXPECT_EQ(maker.Current->Points[0].X, 3.9f);
}

TEST_F(SkidMarksTest, TheFortyFirstCellReusesTheLeastRecentlyUsedAndItsMakerLetsGo)
{
    TestMaker makers[SKID_CELLS + 1];
    for (int i = 0; i <= SKID_CELLS; i++)
    {
        makers[i].Current = nullptr;
        Add(makers[i], 100.0f * i + 10.0f, 10.0f);
    }
    EXPECT_EQ(CountSkidCells(), SKID_CELLS);
    // Cell 0 went: its set is gone and its maker holds nothing freed.
    EXPECT_EQ(makers[0].Current, nullptr);
    for (int i = 1; i <= SKID_CELLS; i++)
        EXPECT_NE(makers[i].Current, nullptr) << i;
    EXPECT_EQ(CountSkidSets(), SKID_CELLS);
    EXPECT_EQ(GetSkidCellList().GetHead()->Key, GetSkidCellKey(100.0f * SKID_CELLS + 10.0f, 10.0f));
    // A set started in an old cell moves it to the head.
    TestMaker again;
    Add(again, 111.0f, 10.0f);
    EXPECT_EQ(GetSkidCellList().GetHead()->Key, GetSkidCellKey(110.0f, 10.0f));
}

int gQuads;
uint8_t gAlpha;
int gTexture;
void *FindAnyTexture(const char *)
{
    return &gTexture;
}
bool ViewFromAbove(int, WorldViewInfo *info)
{
    info->CameraX = 4.0f;
    info->CameraY = 0.0f;
    info->CameraZ = 5.0f;
    info->DirectionZ = -1.0f;
    info->ProjectionScale = 100.0f;
    return true;
}
void CountQuad(int, void *texture, const bVector3 *, const uint32_t *colours, const uint8_t *alphas)
{
    EXPECT_EQ(texture, &gTexture);
    EXPECT_EQ(colours[0], 0x80808080u);
    gAlpha = alphas[0];
    gQuads++;
}

TEST_F(SkidMarksTest, DrawnSetsAreQuadsOfTheirSurfaceAndMoveToTheHead)
{
    ResetWorldLinks();
    gWorldRenderLinks.FindTexture = FindAnyTexture;
    gWorldRenderLinks.GetViewInfo = ViewFromAbove;
    gWorldRenderLinks.DrawQuad = CountQuad;
    ShutdownSkids();
    InitSkids(64);
    TestMaker maker;
    Add(maker, 0.0f, 0.0f);
    Add(maker, 4.0f, 0.0f);
    Add(maker, 8.0f, 0.0f);
    // A second strip whose car is not seen in the view.
    SkidCar hidden = {bVector3(0.0f, 20.0f, 0.0f), 0, 0};
    TestMaker unseen;
    unseen.Add(&hidden, bVector3(0.0f, 20.0f, 0.0f), bVector3(0, 1, 0), SURFACE_ROAD, 1.0f);
    hidden.Position = bVector3(4.0f, 20.0f, 0.0f);
    unseen.Add(&hidden, bVector3(4.0f, 20.0f, 0.0f), bVector3(0, 1, 0), SURFACE_ROAD, 1.0f);
    ASSERT_EQ(GetSkidSetList().GetHead(), unseen.Current);
    gQuads = 0;
    DrawSkids(0);
    EXPECT_EQ(gQuads, 2) << "one quad between each pair of the seen strip's points";
    EXPECT_EQ(gAlpha, 127) << "near: no fade, half the point's alpha";
    EXPECT_EQ(GetSkidSetList().GetHead(), maker.Current);
    ResetWorldLinks();
}

TEST(SkidCellKeyTest, KeysHoldTheFloorOfEachCoordinateOver64)
{
    EXPECT_EQ(GetSkidCellKey(0.0f, 0.0f), 0u);
    EXPECT_EQ(GetSkidCellKey(64.0f, 0.0f), 1u);
    EXPECT_EQ(GetSkidCellKey(63.9f, 128.0f), 2u << 16);
    EXPECT_EQ(GetSkidCellKey(-1.0f, -1.0f), 0xFFFFFFFFu);
}
}  // namespace
