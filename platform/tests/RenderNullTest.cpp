// The null render device: every valid call is accepted and nothing is drawn,
// while the device in front of it still refuses invalid calls; the
// environment names it "none".

#include <gtest/gtest.h>

#include "platform/RenderBackend.h"
#include "platform/RenderDevice.h"
#include "platform/tests/RenderTestFrame.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Runs the shared test frame and some deliberately wrong calls against the null backend, then
// checks how an environment variable selects a backend. The two device tests use one
// RenderTestContext each: it is opened on a system, used through its Device, and closed, and the
// close must report zero objects left. Opening comes first because everything else goes through
// the device it sets up. The environment test opens no device; it changes process-wide state and
// puts the old value back at its end.
TEST(RenderNull, TheTestFrameIsAcceptedAndEveryObjectIsReleased)
{
    RenderTestContext c;
    RenderSystem *system = RenderCreateSystemOf(RENDER_BACKEND_NULL);
    ASSERT_NE(system, nullptr);
    EXPECT_STREQ(system->Backend->Name(), "none");
    ASSERT_TRUE(RenderTestOpen(&c, system, TEST_FRAME_WIDTH, TEST_FRAME_HEIGHT)) << RenderLastMessage();
    for (int frame = 0; frame < 3; frame++)
    {
        // Each call creates and releases its own textures, buffers and effect, so an object leaked
        // per frame would show in the count at close.
        ASSERT_TRUE(RenderTestDrawFrame(&c)) << RenderLastMessage();
        ASSERT_EQ(c.Device->Present(), RENDER_OK);
        ASSERT_EQ(c.Device->TestCooperativeLevel(), RENDER_OK);
    }
    // Nothing was drawn: the back buffer reads back as zeros everywhere.
    ImageData image;
    ASSERT_TRUE(RenderTestReadBack(c.Device, nullptr, &image));
    ASSERT_EQ(image.Width, (uint32_t)TEST_FRAME_WIDTH);
    ASSERT_EQ(image.Height, (uint32_t)TEST_FRAME_HEIGHT);
    uint32_t lit = 0;
    // The mask drops the alpha byte, so only colour counts as lit. The frame clears the back
    // buffer to 0xFF203040, so a backend that really drew would light pixels here.
    for (uint32_t y = 0; y < image.Height; y++)
        for (uint32_t x = 0; x < image.Width; x++)
            if ((RenderTestPixel(image, x, y) & 0x00FFFFFF) != 0) lit++;
    EXPECT_EQ(lit, 0u);
    EXPECT_EQ(RenderTestClose(&c), 0u) << "objects were left alive";
}

TEST(RenderNull, TheDeviceStillRefusesInvalidCalls)
{
    RenderTestContext c;
    ASSERT_TRUE(RenderTestOpen(&c, RenderCreateSystemOf(RENDER_BACKEND_NULL), 64, 64)) << RenderLastMessage();
    // The scene is opened first so that the draw below is refused for its missing stream and not
    // for being outside a scene.
    ASSERT_EQ(c.Device->BeginScene(), RENDER_OK);
    // No vertex buffer is bound to stream 0.
    EXPECT_EQ(c.Device->DrawPrimitive(RENDER_PT_TRIANGLELIST, 0, 1), RENDER_ERR_INVALIDCALL);
    EXPECT_EQ(c.Device->BeginScene(), RENDER_ERR_INVALIDCALL) << "a scene is already open";
    ASSERT_EQ(c.Device->EndScene(), RENDER_OK);
    EXPECT_EQ(RenderTestClose(&c), 0u);
}

TEST(RenderNull, TheEnvironmentNamesEachBackend)
{
    struct Case
    {
        const char *Value;  // null: unset
        bool Known;
        RenderBackendKind Kind;
    };
    // An empty value acts like an unset one and selects GL. Names are case sensitive, so "None" is
    // unknown. Kind is not compared in the rows with Known false.
    const Case cases[] = {
        {nullptr, true, RENDER_BACKEND_GL}, {"", true, RENDER_BACKEND_GL},
        {"gl", true, RENDER_BACKEND_GL},    {"record", true, RENDER_BACKEND_RECORD},
        {"none", true, RENDER_BACKEND_NULL}, {"null", false, RENDER_BACKEND_GL},
        {"None", false, RENDER_BACKEND_GL},
    };
    const char *saved = std::getenv("VX_RENDER_DEVICE");
    // The text is copied because setenv may invalidate the pointer from getenv; afterwards saved
    // only tells set from unset.
    const std::string savedValue = saved ? saved : "";
    for (const Case &k : cases)
    {
        if (k.Value)
            setenv("VX_RENDER_DEVICE", k.Value, 1);
        else
            unsetenv("VX_RENDER_DEVICE");
        // The odd start value exposes a call that returns true without writing the kind.
        RenderBackendKind kind = (RenderBackendKind)99;
        const bool known = RenderBackendFromEnvironment(&kind);
        EXPECT_EQ(known, k.Known) << (k.Value ? k.Value : "(unset)");
        if (k.Known)
        {
            EXPECT_EQ(kind, k.Kind) << (k.Value ? k.Value : "(unset)");
        }
    }
    setenv("VX_RENDER_DEVICE", "none", 1);
    RenderSystem *system = RenderCreateSystem(RENDER_SDK_VERSION);
    ASSERT_NE(system, nullptr);
    EXPECT_STREQ(system->Backend->Name(), "none");
    system->Release();
    if (saved)
        setenv("VX_RENDER_DEVICE", savedValue.c_str(), 1);
    else
        unsetenv("VX_RENDER_DEVICE");
}

} // namespace
