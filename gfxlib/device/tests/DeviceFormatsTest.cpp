// The formats a context's device gets: full-screen pairs with the 16-bit
// fall-back, the colour depth a window's display format gives, the refresh
// rate and interval, and the depth-stencil format nearest the bits asked for.

#include "gfxlib/device/DeviceFormats.h"
#include "gfxlib/device/tests/LayerTestFixture.h"

using namespace ZJGL;

namespace
{

// Appends the formats by way of the config's own count. Nothing checks the array's size, so a list
// must fit in it.
RenderRecordConfig Display(std::initializer_list<uint32_t> formats)
{
    RenderRecordConfig config;
    for (uint32_t f : formats)
        config.DisplayFormats[config.DisplayFormatCount++] = f;
    return config;
}

RenderRecordConfig Depth(std::initializer_list<uint32_t> formats, std::initializer_list<uint32_t> unmatched = {})
{
    RenderRecordConfig config;
    for (uint32_t f : formats)
        config.DepthFormats[config.DepthFormatCount++] = f;
    // Formats the device offers but that do not go with the render target. Such a format is also
    // given in the first list, as D24X4S4 is in a case below; otherwise it would simply be
    // unsupported.
    for (uint32_t f : unmatched)
        config.UnmatchedDepthFormats[config.UnmatchedDepthCount++] = f;
    return config;
}

} // namespace

TEST_F(LayerTest, ThirtyTwoBitsTakeA32BitPairElseTheFirstTwoOfThe16BitList)
{
    struct Case
    {
        RenderRecordConfig Config;
        int32_t Asked;
        bool Found;
        uint32_t Back;
        // The context's working depth after the call, checked on failure too: 32 drops to 16 when
        // the fall-back finds a pair, and stays 32 when nothing fits.
        int32_t Depth;
    } cases[] = {
        {RenderRecordConfig(), 32, true, RENDER_FMT_A8R8G8B8, 32},           // X8R8G8B8 display, A8R8G8B8 back
        {Display({RENDER_FMT_X8R8G8B8}), 32, true, RENDER_FMT_X8R8G8B8, 32},
        {Display({RENDER_FMT_A1R5G5B5}), 32, true, RENDER_FMT_A1R5G5B5, 16},  // second of the 16-bit list
        {Display({RENDER_FMT_X1R5G5B5}), 32, false, 0, 32},                  // only the first two are tried
        {Display({RENDER_FMT_X1R5G5B5}), 16, true, RENDER_FMT_X1R5G5B5, 16},  // 16 tries the whole list
        {Display({RENDER_FMT_X8R8G8B8}), 16, false, 0, 16},
    };
    for (const Case &c : cases)
    {
        // Each case gets a device of its own and tears it down at the end of the loop. The test
        // framework calls TearDown once more after the body, so the fixture has to bear a repeated
        // call.
        Start(c.Config, false, false);
        // Serves as both input and output: it holds the depth asked for and is overwritten when
        // the 16-bit fall-back is taken.
        Context->ColorDepthWorking = c.Asked;
        RenderPresentParameters p = {};
        EXPECT_EQ(ChooseFullScreenFormats(Context, false, &p), c.Found);
        if (c.Found)
        {
            EXPECT_EQ(p.BackBufferFormat, c.Back);
            EXPECT_EQ(p.PresentationInterval, (uint32_t)RENDER_PRESENT_INTERVAL_ONE);
        }
        EXPECT_EQ(Context->ColorDepthWorking, c.Depth);
        TearDown();
    }
}

TEST_F(LayerTest, FullScreenRefreshAndIntervalFollowTheContext)
{
    // The context is 64x64, so the first two modes set its range of rates, 60 to 100. The 75 of
    // the 800x600 mode must not turn up in any result.
    RenderRecordConfig config = Display({RENDER_FMT_X8R8G8B8});
    config.ModeCount = 3;
    config.Modes[0] = {64, 64, 60, RENDER_FMT_X8R8G8B8};
    config.Modes[1] = {64, 64, 100, RENDER_FMT_X8R8G8B8};
    config.Modes[2] = {800, 600, 75, RENDER_FMT_X8R8G8B8};
    Start(config, true, false);
    ASSERT_NE(gDevice.Adapters[ADAPTER_FULL_SCREEN], nullptr);
    EXPECT_NE(Log().find("CreateDevice 64x64 X8R8G8B8 depth D24S8"), std::string::npos) << Log();
    RenderPresentParameters p = {};
    const struct
    {
        int32_t Selection;
        uint32_t Refresh;
    } cases[] = {{0, 0}, {1, 100}, {2, 60}};
    // Selection 0 leaves the rate at the default 0, 1 takes the highest for the size, and 2 the
    // lowest.
    for (const auto &c : cases)
    {
        Context->RefreshSelection = c.Selection;
        ASSERT_TRUE(ChooseFullScreenFormats(Context, false, &p));
        EXPECT_EQ(p.FullScreen_RefreshRateInHz, c.Refresh);
        // The second argument marks a probe; the rate must go back to 0 even though p still holds
        // 100 or 60 from the call before.
        ASSERT_TRUE(ChooseFullScreenFormats(Context, true, &p));
        EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u) << "a probe keeps the default rate";
    }
    Context->VSync = 0;
    ASSERT_TRUE(ChooseFullScreenFormats(Context, false, &p));
    EXPECT_EQ(p.PresentationInterval, (uint32_t)RENDER_PRESENT_INTERVAL_IMMEDIATE);
    ASSERT_TRUE(ChooseFullScreenFormats(Context, true, &p));
    EXPECT_EQ(p.PresentationInterval, (uint32_t)RENDER_PRESENT_INTERVAL_ONE) << "a probe keeps interval one";
}

TEST_F(LayerTest, ADeviceWithoutIntervalOneGetsNoFullScreenFormats)
{
    RenderRecordConfig config;
    config.HasCaps = true;
    RenderDefaultCaps(&config.Caps);
    // Takes interval one away while the formats stay as they were, so the refusal comes from the
    // interval. Opening the context has to fail along with it.
    config.Caps.PresentationIntervals = RENDER_PRESENT_INTERVAL_IMMEDIATE;
    Start(config, false, false);
    RenderPresentParameters p = {};
    EXPECT_FALSE(ChooseFullScreenFormats(Context, false, &p));
    EXPECT_EQ(ContextOpen(Context, false, false), 0);
}

TEST_F(LayerTest, AWindowsColourDepthFollowsTheDisplayFormat)
{
    // Format numbers are written out raw to cover values beyond the named ones used elsewhere
    // here; 50 stands for a format without a colour depth and gives 0.
    const struct
    {
        uint32_t Format;
        int32_t Depth;
    } cases[] = {{20, 24}, {21, 32}, {22, 32}, {27, 8}, {28, 8}, {23, 16}, {25, 16}, {26, 16}, {29, 16}, {30, 16},
                 {50, 0}};
    for (const auto &c : cases)
    {
        EXPECT_EQ(ColorDepthOfFormat(c.Format), c.Depth) << c.Format;
        RenderRecordConfig config;
        config.ModeCount = 1;
        config.Modes[0] = {640, 480, 60, RENDER_FMT_X8R8G8B8};
        // Just this format also goes through a real windowed choice, where the back buffer must
        // take over the display's format and the context its depth of 32.
        if (c.Format == 22)
        {
            Start(config, false);
            RenderPresentParameters p = {};
            ASSERT_TRUE(ChooseWindowedFormats(Context, &p));
            EXPECT_EQ(p.BackBufferFormat, 22u);
            EXPECT_EQ(Context->ColorDepthWorking, 32);
            TearDown();
        }
    }
}

TEST_F(LayerTest, DepthFormatsAreTheNearestSupportedAndMatchingOnes)
{
    const uint32_t all[] = {RENDER_FMT_D16, RENDER_FMT_D15S1, RENDER_FMT_D24X8, RENDER_FMT_D24S8,
                            RENDER_FMT_D24X4S4, RENDER_FMT_D32};
    struct Case
    {
        RenderRecordConfig Config;
        int32_t Depth, Stencil;
        bool Found;
        uint32_t Format;
        // The bits of the format actually chosen: asking for 16 on a device with D24X8 alone gives
        // back 24. After a failure they equal the bits asked for.
        int32_t GotDepth, GotStencil;
    } cases[] = {
        {Depth({all[0], all[1], all[2], all[3], all[4], all[5]}), 16, 0, true, RENDER_FMT_D16, 16, 0},
        {Depth({all[0], all[1], all[2], all[3], all[4], all[5]}), 24, 8, true, RENDER_FMT_D24S8, 24, 8},
        {Depth({all[0], all[1], all[2], all[3], all[4], all[5]}), 15, 1, true, RENDER_FMT_D15S1, 15, 1},
        {Depth({all[0], all[1], all[2], all[3], all[4], all[5]}), 24, 0, true, RENDER_FMT_D24X8, 24, 0},
        {Depth({all[0], all[1], all[2], all[3], all[4], all[5]}), 33, 0, false, 0, 33, 0},
        {Depth({RENDER_FMT_D24X8}), 16, 0, true, RENDER_FMT_D24X8, 24, 0},   // the nearest the device has
        {Depth({RENDER_FMT_D24X4S4, RENDER_FMT_D16}, {RENDER_FMT_D24X4S4}), 24, 4, true, RENDER_FMT_D16, 16, 0},
        {Depth({RENDER_FMT_D32, RENDER_FMT_D24S8}), 30, 0, true, RENDER_FMT_D32, 32, 0},
        {Depth({RENDER_FMT_D32, RENDER_FMT_D24S8}, {RENDER_FMT_D32}), 30, 0, false, 0, 30, 0},
        {Depth({RENDER_FMT_D16}), 24, 8, false, 0, 24, 8},
    };
    for (const Case &c : cases)
    {
        Start(c.Config, false);
        // Copies, because the call writes the chosen bits through these pointers and the case's
        // own values are still needed for the trace.
        int32_t d = c.Depth, s = c.Stencil;
        uint32_t format = 0;
        // Packs both requests into one number for the failure message: 24 and 8 read as 2408.
        SCOPED_TRACE(c.Depth * 100 + c.Stencil);
        // Display and back buffer formats are the same in every case, so the differences come from
        // the depth lists and the bits asked for.
        EXPECT_EQ(ChooseDepthFormat(RENDER_FMT_X8R8G8B8, RENDER_FMT_X8R8G8B8, &d, &s, &format), c.Found);
        if (c.Found)
        {
            EXPECT_EQ(format, c.Format);
        }
        // Checked outside the success branch, so a failed search must leave both numbers alone: 24
        // and 8 on a device with just D16 stay 24 and 8.
        EXPECT_EQ(d, c.GotDepth);
        EXPECT_EQ(s, c.GotStencil);
        TearDown();
    }
}
