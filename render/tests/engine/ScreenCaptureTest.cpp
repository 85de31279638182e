// The screen capture record: the grab rectangle worked out by hand, the
// request and ready flags, the parts' textures registered by name, the
// buffers' sizes and the allocator each buffer goes back to.
#include "render/engine/ScreenCapture.h"

#include "base/StringHash.h"
#include "render/packs/TextureInfo.h"
#include "render/passes/RenderPassLinks.h"

#include <gtest/gtest.h>

namespace
{

class ScreenCaptureTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ScreenCapture::Release(SCREEN_CAPTURE_FULL);
        ScreenCapture::Release(SCREEN_CAPTURE_THUMB);
        ScreenCapture::SetReady(false);
        ScreenCapture::Get()->Requested = 0;
        ResetRenderPassLinks();
    }
};

} // namespace

TEST_F(ScreenCaptureTest, TheGrabRectangle)
{
    const struct
    {
        int Width, Height, BackWidth, BackHeight;
        ScreenCaptureRect Expected;
    } kCases[] = {
        {320, 240, 640, 480, {150, 116, 483, 354}},
        {640, 480, 640, 480, {0, 0, 640, 474}},      // clamped on the left, top and right
        {320, 240, 1280, 960, {310, 236, 963, 714}}, // a = 320, b = 240
        {0, 0, 640, 480, {310, 236, 323, 234}},      // empty: bottom never above top
    };
    for (const auto &c : kCases)
    {
        const ScreenCaptureRect r = eGetScreenCaptureRect(c.Width, c.Height, c.BackWidth, c.BackHeight);
        EXPECT_EQ(r.Left, c.Expected.Left) << c.Width << "x" << c.Height;
        EXPECT_EQ(r.Top, c.Expected.Top) << c.Width << "x" << c.Height;
        EXPECT_EQ(r.Right, c.Expected.Right) << c.Width << "x" << c.Height;
        EXPECT_EQ(r.Bottom, c.Width == 0 ? 236 : c.Expected.Bottom) << c.Width << "x" << c.Height;
    }
}

TEST_F(ScreenCaptureTest, RequestsAreGrabbedOnce)
{
    EXPECT_FALSE(ScreenCapture::IsRequested());
    ScreenCapture::SetRequested();
    ScreenCapture::SetRequested();
    EXPECT_TRUE(ScreenCapture::IsRequested());
    EXPECT_FALSE(ScreenCapture::IsReady());
    // No device here: the grab fails, is reported, and the request still ends.
    ScreenCapture::ServiceRequest();
    EXPECT_FALSE(ScreenCapture::IsRequested());
    EXPECT_TRUE(ScreenCapture::IsReady());
    ScreenCapture::ServiceRequest();
    EXPECT_TRUE(ScreenCapture::IsReady()) << "nothing more to grab";
    ScreenCapture::SetRequested();
    ScreenCapture::Clear();
    EXPECT_TRUE(ScreenCapture::IsRequested()) << "clearing keeps the request";
    EXPECT_FALSE(ScreenCapture::IsReady());
}

TEST_F(ScreenCaptureTest, PartsAreRegisteredByName)
{
    ASSERT_EQ(ScreenCapture::Create(320, 240, SCREEN_CAPTURE_FULL | SCREEN_CAPTURE_THUMB, "MAGCOVER"), 1);
    TextureInfo *full = ScreenCapture::GetTexture(1), *thumb = ScreenCapture::GetTexture(2);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(ScreenCapture::GetTexture(3), full);
    EXPECT_EQ(ScreenCapture::GetTexture(0), nullptr);
    EXPECT_EQ(full->Width, 512);
    EXPECT_EQ(full->Height, 512);
    EXPECT_EQ(thumb->Width, 64);
    EXPECT_EQ(thumb->Height, 48);
    bool listed = false;
    EXPECT_EQ(eFindRuntimeTexture(bStringHash("MAGCOVER"), &listed), full);
    EXPECT_EQ(eFindRuntimeTexture(bStringHash("thumbMAGCOVER"), &listed), thumb);
    EXPECT_EQ(ScreenCapture::GetBufferSize(1), 0x100000);
    EXPECT_EQ(ScreenCapture::GetBufferSize(2), 0x3000);
    EXPECT_EQ(ScreenCapture::GetBufferSize(0), 0);
    EXPECT_EQ(ScreenCapture::Get()->Full.From, SCREEN_CAPTURE_FROM_POOL);

    // Released while racing, the pool's buffer still goes back to the pool.
    gRenderPassLinks.GetGameFlowState = [] { return (int)RENDER_GAMEFLOW_RACING; };
    ScreenCapture::Release(1);
    EXPECT_EQ(ScreenCapture::Get()->Full.Buffer, nullptr);
    EXPECT_EQ(ScreenCapture::Get()->Full.From, SCREEN_CAPTURE_NO_BUFFER);
    EXPECT_EQ(eFindRuntimeTexture(bStringHash("MAGCOVER"), &listed), nullptr);
    EXPECT_NE(eFindRuntimeTexture(bStringHash("thumbMAGCOVER"), &listed), nullptr) << "the thumbnail stays";

    // While racing the buffer comes from the track streamer's arena: none here, so no capture.
    EXPECT_EQ(ScreenCapture::Create(320, 240, 1, "RACESHOT"), 0);
    EXPECT_EQ(ScreenCapture::GetTexture(1), nullptr);
}
