// Immediate drawing: primitives gather until their kind changes, lists near
// the end of the 16384 vertices are drawn at a whole primitive, strips and
// fans go on in the next batch from their last vertices, and ending draws
// lines, strips and fans at once.

#include "gfxlib/device/ImmediateBatcher.h"
#include "gfxlib/device/tests/LayerTestFixture.h"

using namespace ZJGL;

namespace
{

// The layer on the recording device, inside a scene.
class BatcherTest : public LayerTest
{
protected:
    // Drawing must take place between BeginScene and EndScene, so each test starts with the scene
    // already begun.
    void SetUp() override
    {
        Start();
        gDevice.Device->BeginScene();
    }
};

// X numbers the vertices from `start`, which lets a test tell which vertices a batch has kept. A w
// of 1 leaves the position as given.
void Add(uint32_t count, float start = 0.0f)
{
    for (uint32_t i = 0; i < count; i++)
        BatcherVertex(&gBatcher, start + (float)i, 0.0f, 0.0f, 1.0f, 0xFFFFFFFF);
}

} // namespace

TEST_F(BatcherTest, PointAndTriangleListsStayBatchedUntilTheKindChanges)
{
    ClearLog();
    BatcherBegin(&gBatcher, RENDER_PT_TRIANGLELIST);
    Add(6);
    BatcherEnd(&gBatcher);
    BatcherBegin(&gBatcher, RENDER_PT_TRIANGLELIST);
    Add(3);
    BatcherEnd(&gBatcher);
    EXPECT_EQ(Count("DrawPrimitive"), 0u);
    // The second Begin names the same kind, so its 3 vertices join the 6 already waiting and later
    // make one draw of 3 triangles.
    EXPECT_EQ(gBatcher.Count, 9u);
    BatcherBegin(&gBatcher, RENDER_PT_POINTLIST);
    // The first place of this draw is compared with the last place of any draw, so nothing may be
    // drawn after it.
    EXPECT_EQ(Log().find("DrawPrimitive TRIANGLELIST start 0 count 3"), Log().rfind("DrawPrimitive")) << Log();
    Add(5);
    BatcherEnd(&gBatcher);
    EXPECT_EQ(Count("DrawPrimitive"), 1u) << "points wait too";
    BatcherBegin(&gBatcher, RENDER_PT_LINELIST);
    EXPECT_TRUE(Logged("DrawPrimitive POINTLIST start 0 count 5"));
    Add(4);
    BatcherEnd(&gBatcher);
    EXPECT_TRUE(Logged("DrawPrimitive LINELIST start 0 count 2")) << "lines are drawn at the end";
    EXPECT_EQ(gBatcher.Count, 0u);
    // The batcher draws with lighting and fog off, position and colour, its own matrices.
    EXPECT_TRUE(Logged("SetRenderState LIGHTING 0"));
    EXPECT_TRUE(Logged("SetRenderState FOGENABLE 0"));
    EXPECT_TRUE(Logged("create declaration #"));
    // One draw each for the triangles, the points and the lines.
    EXPECT_EQ(gDevice.FrameDraws, 3u);
}

TEST_F(BatcherTest, ATriangleListNearTheEndIsDrawnAtAMultipleOfThree)
{
    ClearLog();
    BatcherBegin(&gBatcher, RENDER_PT_TRIANGLELIST);
    // 16382 is 3 * 5460 + 2, so the last triangle is incomplete. One more vertex gives 16383 = 3 *
    // 5461, the last whole triangle that fits in 16384.
    Add(BATCH_VERTICES - 2);
    EXPECT_EQ(Count("DrawPrimitive"), 0u) << "16382 is no multiple of three";
    Add(1);
    EXPECT_TRUE(Logged("DrawPrimitive TRIANGLELIST start 0 count 5461")) << "16383 vertices";
    EXPECT_EQ(gBatcher.Count, 0u);
    Add(3);
    EXPECT_EQ(gBatcher.Count, 3u);

    // The three vertices still waiting are drawn by this change of kind, and clearing the log
    // afterwards keeps that draw out of the checks on lines.
    BatcherBegin(&gBatcher, RENDER_PT_LINELIST);
    ClearLog();
    Add(BATCH_VERTICES - 2);
    EXPECT_TRUE(Logged("DrawPrimitive LINELIST start 0 count 8191")) << "an even count near the end";
    BatcherBegin(&gBatcher, RENDER_PT_POINTLIST);
    ClearLog();
    Add(BATCH_VERTICES - 1);
    EXPECT_EQ(Count("DrawPrimitive"), 0u);
    Add(1);
    EXPECT_TRUE(Logged("DrawPrimitive POINTLIST start 0 count 16384")) << "points when full";
}

TEST_F(BatcherTest, StripsGoOnFromTheirLastTwoVerticesAndFansFromTheirFirstAndLast)
{
    const struct
    {
        // Kept is the number of vertices carried into the next batch, with FirstX and SecondX
        // their X values. 16384 vertices make 16382 triangles or 16383 lines. That triangle count
        // is even, so a strip goes on with the same winding. SecondX is not read where one vertex
        // is kept.
        int32_t Kind;
        const char *Drawn;
        uint32_t Kept;
        float FirstX, SecondX;
    } cases[] = {
        {RENDER_PT_TRIANGLESTRIP, "DrawPrimitive TRIANGLESTRIP start 0 count 16382", 2, 16382.0f, 16383.0f},
        {RENDER_PT_TRIANGLEFAN, "DrawPrimitive TRIANGLEFAN start 0 count 16382", 2, 0.0f, 16383.0f},
        {RENDER_PT_LINESTRIP, "DrawPrimitive LINESTRIP start 0 count 16383", 1, 16383.0f, 0.0f},
    };
    for (const auto &c : cases)
    {
        BatcherBegin(&gBatcher, c.Kind);
        ClearLog();
        Add(BATCH_VERTICES);
        EXPECT_TRUE(Logged(c.Drawn)) << Log();
        ASSERT_EQ(gBatcher.Count, c.Kept);
        EXPECT_EQ(gBatcher.Vertices[0].X, c.FirstX);
        if (c.Kept == 2)
        {
            EXPECT_EQ(gBatcher.Vertices[1].X, c.SecondX);
        }
        // These join the kept vertices, so the last draw has four vertices for a strip or fan and
        // three for a line strip.
        Add(2, 100.0f);
        ClearLog();
        BatcherEnd(&gBatcher);
        EXPECT_EQ(Count("DrawPrimitive"), 1u) << "the rest at the end";
    }
}

TEST_F(BatcherTest, VerticesAreDividedByTheirW)
{
    BatcherBegin(&gBatcher, RENDER_PT_POINTLIST);
    // The division is done as the vertex is stored: 4, 6 and 1 over a w of 2 become 2, 3 and 0.5,
    // and the colour passes unchanged.
    BatcherVertex(&gBatcher, 4.0f, 6.0f, 1.0f, 2.0f, 0xFF102030);
    EXPECT_EQ(gBatcher.Vertices[0].X, 2.0f);
    EXPECT_EQ(gBatcher.Vertices[0].Y, 3.0f);
    EXPECT_EQ(gBatcher.Vertices[0].Z, 0.5f);
    EXPECT_EQ(gBatcher.Vertices[0].Color, 0xFF102030u);
}
