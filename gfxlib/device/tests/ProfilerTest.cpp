// The profiler on a counter the test moves: nested scopes pause the one they
// interrupt, the frame end fills the rings with times and bar heights, the
// first present ends no frame, the ring index wraps at 32, and sections idle
// for 32 frames are not drawn.

#include "gfxlib/device/Profiler.h"
#include "gfxlib/device/tests/LayerTestFixture.h"

using namespace ZJGL;

namespace
{

uint64_t gNow;
uint64_t gStep; // added at every read

uint64_t ReadTestCounter()
{
    gNow += gStep;
    return gNow;
}

ProfileSection gPhysics("PHYSICS", 0xFFFF0000);
ProfileSection gDrawing("DRAWING", 0xFF00FF00);

class ProfilerTest : public LayerTest
{
protected:
    void SetUp() override
    {
        gNow = 1000;
        gStep = 0;
        ProfilerStart(ReadTestCounter);
    }
    void TearDown() override
    {
        ProfilerStop();
        LayerTest::TearDown();
    }

    // A frame of the given length in which a section's scope runs for part of it.
    void Frame(uint64_t length, ProfileSection *section, uint64_t inside)
    {
        ProfileScope scope;
        if (section != nullptr)
        {
            ProfileScopeBegin(&scope, section);
            gNow += inside;
            ProfileScopeEnd(&scope);
            gNow += length - inside;
        }
        else
        {
            gNow += length;
        }
        ProfilerFrameEnd();
    }
};

} // namespace

TEST_F(ProfilerTest, ANestedScopePausesTheEnclosingOne)
{
    ProfileScope outer, inner;
    gNow += 5;
    ProfileScopeBegin(&outer, &gDrawing);
    EXPECT_EQ(gUnprofiledSection.FrameTime, 5u) << "paused at once";
    gNow += 10;
    ProfileScopeBegin(&inner, &gPhysics);
    EXPECT_FALSE(outer.Running);
    EXPECT_EQ(gProfiler.Current, &inner);
    gNow += 20;
    ProfileScopeEnd(&inner);
    EXPECT_EQ(gProfiler.Current, &outer);
    EXPECT_TRUE(outer.Running);
    gNow += 7;
    ProfileScopeEnd(&outer);
    EXPECT_EQ(gPhysics.FrameTime, 20u);
    EXPECT_EQ(gDrawing.FrameTime, 17u) << "10 before and 7 after the inner scope";
    gNow += 3;
    ProfileScope later;
    ProfileScopeBegin(&later, &gPhysics);
    EXPECT_EQ(gUnprofiledSection.FrameTime, 8u) << "the unprofiled scope had resumed";
    ProfileScopeEnd(&later);

    // A scope that is not running only unlinks itself.
    ProfileScope idle = {};
    ProfileScopeEnd(&idle);
    EXPECT_EQ(gPhysics.FrameTime, 20u);
}

TEST_F(ProfilerTest, TheFirstPresentEndsNoFrameAndBarsAreTheShareOfFortyUnits)
{
    Frame(100, &gPhysics, 25);
    EXPECT_EQ(gProfiler.RingIndex, 0u) << "the first call only starts the frame";
    EXPECT_EQ(gPhysics.FrameTime, 0u) << "time before the first frame is dropped";
    Frame(200, &gPhysics, 50);
    EXPECT_EQ(gProfiler.RingIndex, 1u);
    EXPECT_EQ(gPhysics.Times[0], 50u);
    EXPECT_FLOAT_EQ(gPhysics.Heights[0], 50.0f / 200.0f * 40.0f);
    EXPECT_FLOAT_EQ(gPhysics.MostHeight, 10.0f);
    EXPECT_EQ(gPhysics.MostTime, 50u);
    EXPECT_EQ(gPhysics.FrameTime, 0u);
    EXPECT_FLOAT_EQ(gUnprofiledSection.Heights[0], 150.0f / 200.0f * 40.0f);
    EXPECT_EQ(gDrawing.IdleFrames, 1);
    EXPECT_EQ(gDrawing.Heights[0], 0.0f);

    // The frame end's own time goes to "PROFILER" in the next frame.
    gStep = 1;
    Frame(100, nullptr, 0);
    gStep = 0;
    EXPECT_EQ(gProfilerSection.Times[1], 0u);
    EXPECT_GT(gProfilerSection.FrameTime, 0u);
    Frame(100, nullptr, 0);
    EXPECT_GT(gProfilerSection.Times[2], 0u);
}

TEST_F(ProfilerTest, TheRingIndexWrapsAt32AndTheSumsFollowTheRing)
{
    Frame(100, nullptr, 0);
    for (int i = 0; i < 32; i++)
        Frame(100, &gPhysics, 10);
    EXPECT_EQ(gProfiler.RingIndex, 0u);
    EXPECT_EQ(gPhysics.TimeSum, 320u);
    Frame(100, &gPhysics, 40);
    EXPECT_EQ(gProfiler.RingIndex, 1u);
    EXPECT_EQ(gPhysics.TimeSum, 350u) << "the oldest frame's 10 replaced by 40";
    EXPECT_FLOAT_EQ(gPhysics.HeightSum, 31 * 4.0f + 16.0f);
}

TEST_F(ProfilerTest, SectionsIdleFor32FramesAreNotDrawn)
{
    Start();
    ProfilerStart(ReadTestCounter);
    gStep = 1; // the profiler's own frame ends take time too
    Frame(100, nullptr, 0);
    for (int i = 0; i < 31; i++)
        Frame(100, &gPhysics, 10);
    // "DRAWING" has been idle for 31 frames, "PHYSICS" never.
    EXPECT_EQ(ProfilerDrawGraph(), 4u);
    Frame(100, &gPhysics, 10);
    EXPECT_EQ(gDrawing.IdleFrames, 32);
    EXPECT_EQ(ProfilerDrawGraph(), 3u);
    gDrawing.IdleFrames = 0;
    gDrawing.HiddenUntil = gNow + 100;
    EXPECT_EQ(ProfilerDrawGraph(), 3u) << "hidden for now";
    gDrawing.HiddenUntil = 0;

    // Shown, the graph is drawn at each frame's end: a box and a bar a section.
    gProfiler.Display = PROFILE_DISPLAY_BARS;
    ClearLog();
    Frame(100, &gPhysics, 10);
    EXPECT_TRUE(Logged("DrawPrimitive TRIANGLELIST start 0 count 16")) << Log();
    EXPECT_TRUE(Logged("BeginScene"));
    EXPECT_TRUE(Logged("EndScene"));
    gProfiler.Display = PROFILE_DISPLAY_LINES;
    ClearLog();
    Frame(100, &gPhysics, 10);
    EXPECT_EQ(Count("DrawPrimitive LINESTRIP start 0 count 31"), 4u) << Log();
}
