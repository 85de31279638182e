// Contexts and the device they open: creation with its fall-back to software
// vertex processing, resets (the one more try after minimising and
// restoring the window), the lost-device loop and its callbacks, presents,
// and the layer's objects given back and made again around a reset.

#include "gfxlib/device/DeviceBuffers.h"
#include "gfxlib/device/tests/LayerTestFixture.h"
#include "platform/WindowInput.h"

#include <cstring>
#include <vector>

using namespace ZJGL;

namespace
{

// Takes the messages off the queue as it reads them, so a call whose result is dropped serves to
// empty the queue before the part under test.
std::vector<PlatformMessage> TakeMessages()
{
    std::vector<PlatformMessage> messages;
    PlatformMessage m;
    while (PlatformPeekMessage(&m, true))
        messages.push_back(m);
    return messages;
}

// The context's callbacks are plain functions that receive just the context, so their counts live
// in globals. A test must zero those it checks, because they keep their values from one test to
// the next.
int gIdleCalls;
int gRestoredCalls;
int gResetFailedCalls;
RenderSystem *gLostSystem;

// The host's idle callback: the third call finds the screen back.
void IdleUntilTheThirdCall(GraphicsContext *)
{
    // The first two calls leave the device lost. The third makes it resettable, so the next check
    // of the loop goes on to the reset.
    if (++gIdleCalls == 3)
        RenderRecordSetCondition(gLostSystem, RENDER_ERR_DEVICENOTRESET);
}

void CountRestored(GraphicsContext *)
{
    gRestoredCalls++;
}

void CountResetFailed(GraphicsContext *)
{
    gResetFailedCalls++;
}

} // namespace

TEST_F(LayerTest, CreationFallsBackFromMixedToSoftwareVertexProcessing)
{
    RenderRecordConfig config;
    // Fails the first creation, the one with mixed processing (0x80), so that the second, with
    // software processing (0x20), is the one that succeeds.
    config.FailCreateAttempt = 1;
    Start(config);
    EXPECT_TRUE(Logged("flags 0x80 -> NOTAVAILABLE")) << Log();
    EXPECT_TRUE(Logged("flags 0x20 -> OK"));
    EXPECT_EQ(Context->CreationFlags, (uint32_t)RENDER_CREATE_SOFTWARE_VERTEXPROCESSING);
    EXPECT_NE(Context->BackBuffer, nullptr);
    EXPECT_NE(Context->DepthSurface, nullptr);
    EXPECT_EQ(Context->ColorDepthWorking, 32);
}

TEST_F(LayerTest, AContextOpensNothingWhenBothCreationsFail)
{
    RenderRecordConfig config;
    config.FailCreateAttempt = 1;
    // Fails attempts 1 and 2, which covers both the mixed and the software creation. Start() is
    // told not to open the context, as it asserts that opening succeeds.
    config.FailCreateCount = 2;
    Start(config, false);
    EXPECT_EQ(ContextOpen(Context, true, false), 0);
    EXPECT_EQ(gDevice.Device, nullptr);
}

TEST_F(LayerTest, AFailedResetMinimisesRestoresAndTriesOnceMoreWhenTheDeviceMayBeReset)
{
    RenderRecordConfig config;
    // The opening in Start() creates the device and resets nothing, so the failing first reset is
    // the one made by the second ContextOpen below.
    config.FailResetAttempt = 1;
    Start(config);
    // Drops what opening the window and context has queued, so that the four messages counted
    // later belong to the reset.
    TakeMessages();
    ASSERT_EQ(ContextOpen(Context, true, false), 1) << "the second try resets";
    EXPECT_EQ(Count("Reset 64x64"), 2u);
    std::vector<PlatformMessage> messages = TakeMessages();
    // The order matters here: the window goes down, comes back, and is then told that the
    // application and the window are active.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].Message, (uint32_t)PLATFORM_MSG_SIZE);
    EXPECT_EQ(messages[0].Param1, (uint64_t)PLATFORM_SIZE_MINIMIZED);
    EXPECT_EQ(messages[1].Param1, (uint64_t)PLATFORM_SIZE_RESTORED);
    EXPECT_EQ(messages[2].Message, (uint32_t)PLATFORM_MSG_ACTIVATEAPP);
    EXPECT_EQ(messages[3].Message, (uint32_t)PLATFORM_MSG_ACTIVATE);
    EXPECT_FALSE(PlatformIsWindowMinimized(Window));
    // After the reset: the lighting switch, three lights and a white material.
    EXPECT_TRUE(Logged("SetRenderState LIGHTING 0"));
    EXPECT_TRUE(Logged("SetLight 2 on"));
    EXPECT_FALSE(Logged("SetLight 3 on"));
    EXPECT_TRUE(Logged("SetMaterial diffuse 1 1 1 1 specular 1 1 1 1 power 1"));
    EXPECT_NE(Context->BackBuffer, nullptr);

    // A device that is lost (not yet resettable) gets no second try.
    ClearLog();
    // In this condition the reset itself reports DEVICELOST. The window is still minimised and
    // restored, but the check after that finds the device not resettable and gives up after one
    // Reset.
    RenderRecordSetCondition(System, RENDER_ERR_DEVICELOST);
    EXPECT_EQ(ResetLayerDevice(Context), RENDER_ERR_DEVICELOST);
    EXPECT_EQ(Count("Reset 64x64"), 1u);
    EXPECT_EQ(TakeMessages().size(), 4u) << "the window still went down and came back";
}

TEST_F(LayerTest, TheLostDeviceLoopIdlesUntilAResetIsPossibleThenRestores)
{
    Start();
    gIdleCalls = gRestoredCalls = gResetFailedCalls = 0;
    gLostSystem = System;
    Context->Idle = IdleUntilTheThirdCall;
    Context->Restored = CountRestored;
    Context->ResetFailed = CountResetFailed;
    const uint32_t frames = gDevice.FrameCounter;
    RenderRecordSetCondition(System, RENDER_ERR_DEVICELOST);
    ClearLog();
    // The present finds the device lost and runs the whole loop before it returns: three checks
    // that each report DEVICELOST and are each followed by an idle call, then a check that allows
    // the reset, one Reset and one Restored call. It still returns the error of the present,
    // although the device works again by then.
    EXPECT_EQ(ContextPresent(Context), RENDER_ERR_DEVICELOST);
    EXPECT_EQ(gIdleCalls, 3);
    EXPECT_EQ(gRestoredCalls, 1);
    EXPECT_EQ(gResetFailedCalls, 0);
    EXPECT_EQ(Count("Reset 64x64"), 1u);
    EXPECT_EQ(Count("TestCooperativeLevel -> DEVICELOST"), 3u);
    // -1 stands for a state not known, as the device does not keep its settings over a reset.
    EXPECT_EQ(gDevice.SoftwareVertexProcessing, -1) << "forgotten for the reset";
    // A present that finds the device lost counts as a frame as well.
    EXPECT_EQ(gDevice.FrameCounter, frames + 1);
    EXPECT_EQ(Context->FrameIndex, 0u) << "1, then modulo two back buffers' worth";
    EXPECT_EQ(ContextPresent(Context), RENDER_OK);
    EXPECT_EQ(Context->FrameIndex, 1u);
}

TEST_F(LayerTest, AResetThatKeepsFailingCallsTheResetFailedCallbackAndNotRestored)
{
    RenderRecordConfig config;
    config.FailResetAttempt = 1;
    // Fails both the first reset and the second try after the window is restored, so the loop has
    // to end through ResetFailed.
    config.FailResetCount = 2;
    Start(config);
    gRestoredCalls = gResetFailedCalls = 0;
    Context->Restored = CountRestored;
    Context->ResetFailed = CountResetFailed;
    // The device is resettable from the start, so the loop goes to the reset without waiting for
    // an idle call to change the condition.
    RenderRecordSetCondition(System, RENDER_ERR_DEVICENOTRESET);
    LostDeviceLoop(Context);
    EXPECT_EQ(Count("Reset 64x64"), 2u);
    EXPECT_EQ(gResetFailedCalls, 1);
    EXPECT_EQ(gRestoredCalls, 0);

    // The default callback asks the window to close.
    TakeMessages();
    // The callbacks of Context were replaced above, so a new context on the same window supplies
    // the default one.
    GraphicsContext *fresh = CreateContext(&Window);
    fresh->ResetFailed(fresh);
    DestroyContext(fresh);
    std::vector<PlatformMessage> messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Message, (uint32_t)PLATFORM_MSG_CLOSE);
}

TEST_F(LayerTest, MakeCurrentClearsTheFrameStatisticsAndDispatchesTheWindowsMessages)
{
    Start();
    gDevice.FrameDraws = 5;
    gDevice.FramePrimitives = 50;
    // Leaves a message in the queue for ContextMakeCurrent to dispatch; the queue must be empty
    // afterwards.
    PlatformPostMessage(Window, PLATFORM_MSG_PAINT, 0, 0);
    ContextMakeCurrent(Context);
    EXPECT_EQ(gDevice.CurrentContext, Context);
    EXPECT_EQ(gDevice.FrameDraws, 0u);
    EXPECT_EQ(gDevice.FramePrimitives, 0u);
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(LayerTest, BuffersAndTargetsAreMadeAgainAfterAResetWithTheirIndices)
{
    Start();
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    // Buffers are named by an index and not by a pointer. The index stays valid over a reset while
    // the device buffer behind it is replaced, so the buffer is looked up again after the reset.
    const int32_t ib = CreateLayerIndexBuffer(sizeof(indices), RENDER_FMT_INDEX16, true);
    const int32_t vb = CreateLayerVertexBuffer(256, 16, 0x42, true);
    ASSERT_GE(ib, 0);
    ASSERT_GE(vb, 0);
    ASSERT_TRUE(WriteLayerIndexBuffer(ib, indices, sizeof(indices)));
    OffscreenTarget *target = CreateOffscreenTarget(32, 32, RENDER_FMT_A8R8G8B8, RENDER_FMT_D24S8);
    ASSERT_NE(target, nullptr);
    ClearLog();
    ASSERT_EQ(ContextOpen(Context, true, false), 1) << RenderLastMessage();
    // A reset fails while objects of the default pool are still alive, and a failed one would be
    // tried again. A single Reset therefore shows that they had been released in time.
    EXPECT_EQ(Count("Reset 64x64"), 1u) << "default-pool objects were released first";
    EXPECT_EQ(Count("create indexbuffer"), 1u);
    EXPECT_EQ(Count("create vertexbuffer"), 1u);
    EXPECT_EQ(Count("create texture"), 1u);
    EXPECT_NE(LayerIndexBuffer(ib)->Buffer, nullptr);
    void *bytes = nullptr;
    ASSERT_EQ(LayerIndexBuffer(ib)->Buffer->Lock(0, 0, &bytes, RENDER_LOCK_READONLY), RENDER_OK);
    EXPECT_EQ(std::memcmp(bytes, indices, sizeof(indices)), 0) << "uploaded again from the kept copy";
    LayerIndexBuffer(ib)->Buffer->Unlock();
    // The target's own record stays at the same address, and its texture and depth surface are
    // made again inside it.
    EXPECT_NE(target->Texture, nullptr);
    EXPECT_NE(target->Depth, nullptr);
    ReleaseOffscreenTarget(target);
    ReleaseLayerIndexBuffer(ib);
    ReleaseLayerVertexBuffer(vb);
    EXPECT_EQ(LayerIndexBufferCount(), 0u);
}
