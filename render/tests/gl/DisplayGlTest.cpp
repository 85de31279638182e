// The engine starts on the OpenGL device (Mesa's software rasteriser headless):
// the window and device come up at the first racing resolution and show one
// cleared frame, and a reset on the real device gives back what it released.
#include "platform/Settings.h"
#include "render/tests/engine/DisplayTestRig.h"
#include "tools/RenderTestContext.h"

using DisplayGlTest = DisplayTestRig;

TEST_F(DisplayGlTest, StartUpCreatesTheDeviceAndPresentsAClearedFrame)
{
    RenderForceSoftwareGl();
    RenderSystem *system = RenderCreateSystemOf(RENDER_BACKEND_GL);
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(Start(system), 0) << (eGetDisplayFailure() != nullptr ? eGetDisplayFailure() : RenderLastMessage());
    RenderDevice *device = eGetRenderDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(eGetScreenWidth(), 640);
    EXPECT_EQ(eGetScreenHeight(), 480);

    ImageData frame;
    ASSERT_TRUE(RenderTestReadBack(device, nullptr, &frame));
    ASSERT_EQ(frame.Width, 640u);
    ASSERT_EQ(frame.Height, 480u);
    for (uint32_t y : {0u, 240u, 479u})
        for (uint32_t x : {0u, 320u, 639u})
            EXPECT_EQ(RenderTestPixel(frame, x, y) & 0x00FFFFFFu, 0u) << x << "," << y;

    // The quad batch's dynamic buffer is the only default-pool object: a
    // reset succeeds because the display lets it go and makes it again.
    EXPECT_EQ(eResetDevice(), RENDER_OK) << RenderLastMessage();
    EXPECT_EQ(eGetDisplayFailure(), nullptr);
    EXPECT_EQ(device->TestCooperativeLevel(), RENDER_OK);
}
