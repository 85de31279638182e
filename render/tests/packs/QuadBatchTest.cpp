// The quad batch: its index pattern, the corners and colours a quad is
// written with, the hole a faint particle leaves, the cut to the batch's room
// and the draw of a flush.
#include "render/packs/QuadBatch.h"
#include "render/tests/engine/DisplayTestRig.h"
#include "render/views/eView.h"

namespace
{

using QuadBatchTest = DisplayTestRig;

eQuadSource Source(float x, float alpha)
{
    eQuadSource s;
    eInitQuadSource(&s);
    s.Centre = bVector3(x, 0, 0);
    s.Colour[0] = 255.0f;
    s.Colour[1] = 16.0f;
    s.Colour[2] = 1.0f;
    s.Colour[3] = alpha;
    s.Rect[0] = 0.25f;
    s.Rect[1] = 0.5f;
    s.Rect[2] = 0.75f;
    s.Rect[3] = 1.0f;
    return s;
}

TEST_F(QuadBatchTest, QuadsAreWrittenInPlaceAndFaintOnesLeaveAHole)
{
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    eQuadVertex *v = eQuadBatchLock(3);
    ASSERT_NE(v, nullptr);
    eQuadBatchWriteQuad(Source(10.0f, 200.0f));
    eQuadBatchWriteQuad(Source(20.0f, 20.0f)); // alpha 0x14: below 0x15
    eQuadBatchWriteQuad(Source(30.0f, 21.0f));
    eQuadBatchWriteQuad(Source(40.0f, 255.0f)); // no room left: not written
    EXPECT_EQ(eQuadBatchWritePosition(), v + 12);
    // Corners c + a + b, c - a + b, c - a - b, c + a - b with axes (1, 0, 0) and (0, 0, 1).
    const float corners[4][3] = {{11, 0, 1}, {9, 0, 1}, {9, 0, -1}, {11, 0, -1}};
    const float uvs[4][2] = {{0.75f, 1.0f}, {0.25f, 1.0f}, {0.25f, 0.5f}, {0.75f, 0.5f}};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(v[i].X, corners[i][0]);
        EXPECT_EQ(v[i].Z, corners[i][2]);
        EXPECT_EQ(v[i].U, uvs[i][0]);
        EXPECT_EQ(v[i].V, uvs[i][1]);
        EXPECT_EQ(v[i].Colour, 0xC8FF1001u);
    }
    for (int i = 4; i < 8; i++)
    {
        EXPECT_EQ(v[i].X, 0.0f) << "a degenerate quad keeps the place";
        EXPECT_EQ(v[i].Colour, 0u);
    }
    EXPECT_EQ(v[8].X, 31.0f) << "the next quad did not move up";
    eQuadBatchUnlock();

    RenderRecordClearLog(eGetRenderSystem());
    eGetRenderDevice()->BeginScene();
    eQuadBatchFlush();
    eGetRenderDevice()->EndScene();
    EXPECT_NE(Log().find("DrawIndexedPrimitive TRIANGLELIST base 0 min 0 vertices 12 start 0 count 6"),
              std::string::npos)
        << Log();
    EXPECT_EQ(eQuadBatchCapacity(), 0) << "a flush requests no more vertices";
}

TEST_F(QuadBatchTest, ALockIsCutToTheBatchAndTheIndicesMakeTwoTrianglesAQuad)
{
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    ASSERT_NE(eQuadBatchLock(5000), nullptr);
    EXPECT_EQ(eQuadBatchCapacity(), 1000);
    eQuadBatchUnlock();
    // A device reset lets the dynamic buffer go and makes it again.
    EXPECT_EQ(eResetDevice(), RENDER_OK);
    ASSERT_NE(eQuadBatchLock(2), nullptr);
    EXPECT_EQ(eQuadBatchCapacity(), 2);
    eQuadBatchUnlock();
}

TEST_F(QuadBatchTest, ParticlesFaceTheViewAndSpritesTakeTheirMatrix)
{
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    eView view;
    bMatrix4 camera;
    bIdentity(&camera);
    view.SetCamera(camera, 0x2000);
    eParticleBegin(&view);
    eQuadSource s = Source(0.0f, 255.0f);
    s.Sizes[0] = 2.0f;
    s.Sizes[1] = 3.0f;
    eParticleQuad(s, 1);
    const eQuadVertex *v = eQuadBatchWritePosition() - 4;
    EXPECT_EQ(v[0].X, 2.0f);
    EXPECT_EQ(v[0].Y, 3.0f);
    eGetRenderDevice()->BeginScene();
    eParticleEnd();
    eParticleFinish();
    eGetRenderDevice()->EndScene();
    EXPECT_NE(Log().find("SetRenderState ZWRITEENABLE 0"), std::string::npos);
    EXPECT_NE(Log().find("count 2"), std::string::npos) << Log();
}

} // namespace
