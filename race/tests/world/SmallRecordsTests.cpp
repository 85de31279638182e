#include "cars/CarLinks.h"
#include "race/world/CullableParts.h"
#include "race/world/DamageCell.h"

#include <gtest/gtest.h>

namespace
{

TEST(DamageCell, CellsRunAroundTheRectangle)
{
    const bVector3 lo(-2, -1, 0), hi(2, 1, 0);
    struct Case
    {
        float u, v;
        int cell;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 20},    // the centre counts to the min-x side
        {0.999f, 0.99f, 0},  // just inside the max-x side near the max-y corner
        {0.99f, 0.999f, 31}, // just past that corner on the max-y side
        {0.5f, 0.01f, 11},   // middle of the min-y side
        {0.01f, 0.2f, 17},   // min-x side, low
        {0.6f, 0.9f, 28},    // max-y side
        {1.5f, 0.5f, 3},     // outside: clamped
    };
    for (const Case &c : cases)
    {
        const bVector3 p(lo.x + (hi.x - lo.x) * c.u, lo.y + (hi.y - lo.y) * c.v, 0);
        EXPECT_EQ(GetDamageCell(p, lo, hi), c.cell) << c.u << ", " << c.v;
    }
}

TEST(DamageCell, DegenerateRectanglesGiveADefinedCell)
{
    const bVector3 p(3, 4, 0);
    EXPECT_EQ(GetDamageCell(p, bVector3(1, 1, 0), bVector3(1, 1, 0)), 20);
    EXPECT_EQ(GetDamageCell(bVector3(5, 0.5f, 0), bVector3(0, 0, 0), bVector3(4, 0, 0)), 3) << "no height: v = 0.5";
    EXPECT_EQ(GetDamageCell(p, bVector3(2, 0, 0), bVector3(1, 1, 0)), 28) << "inverted x: halfway across";
}

class CullablePartsTest : public ::testing::Test
{
  protected:
    static int Racing() { return CAR_GAMEFLOW_RACING; }
    void SetUp() override { gCarLinks.GetGameFlowState = Racing; }
    void TearDown() override { ResetCarLinks(); }
};

TEST_F(CullablePartsTest, SteeringMovesTheFrontTyrePlane)
{
    CullableParts parts = {};
    for (int row = 0; row < CULLABLE_CAR_PARTS; row++)
        parts.SetReferencePoint(row, bVector3(0, 0, 0));
    // Seen from outside the left front tyre, above it: culled while straight.
    parts.Update(bVector3(0, -0.70f, 1.0f), 0);
    EXPECT_EQ(parts.Parts[0].Visible, 0);
    // Steered a quarter turn, the plane moves out by 16384 / 27000 = 0.607.
    parts.Update(bVector3(0, -0.70f, 1.0f), 16384);
    EXPECT_EQ(parts.Parts[0].Visible, 1);
    parts.Update(bVector3(0, -0.71f, 1.0f), 16384);
    EXPECT_EQ(parts.Parts[0].Visible, 0);
    parts.Update(bVector3(0, -0.71f, 1.0f), 65536 - 16384);
    EXPECT_EQ(parts.Parts[0].Visible, 0) << "the other way round the same";
    EXPECT_EQ(parts.Parts[0].CulledFrames, 3);
    EXPECT_EQ(parts.Parts[0].VisibleFrames, 1);
    EXPECT_NEAR(bLength(CullableCarPartTable[4].Normals[0]), 1.0f, 1e-5f) << "brake normals made unit length";
}

TEST_F(CullablePartsTest, OutsideARaceEveryPartIsDrawn)
{
    ResetCarLinks();
    CullableParts parts = {};
    parts.Update(bVector3(0, -0.70f, 1.0f), 0);
    for (const CullablePartState &s : parts.Parts)
        EXPECT_EQ(s.Visible, 1);
}

} // namespace
