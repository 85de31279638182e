// The window and the render device on the recording backend: what start-up
// creates, how it falls back, how a reset falls back and what it tells the
// options screen, and the failures that end the run.
#include "render/tests/engine/DisplayTestRig.h"

#include "render/engine/eDisplay.h"
#include "render/passes/RenderFrame.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The log lines that start with a prefix.
std::vector<std::string> Lines(const std::string &log, const char *prefix)
{
    std::vector<std::string> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line))
    {
        // A search that may begin only at position 0 is a starts-with test: a line that holds the
        // prefix further along is not taken.
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    }
    return out;
}

// Kept outside the fixture because the hook below is given only the message and the package, with
// nothing that leads back to the running test. It therefore outlives each test and has to be
// emptied before the next.
std::vector<std::pair<uint32_t, std::string>> sMessages;

void RecordMessage(uint32_t message, const char *package)
{
    // The pair holds a std::string, so the package name is copied here and can still be compared
    // after the caller's text is gone.
    sMessages.push_back({message, package});
}

struct DisplayTest : DisplayTestRig
{
    void SetUp() override
    {
        // The base set-up must come first: it ends by resetting the engine links, which would undo
        // a hook installed before it.
        DisplayTestRig::SetUp();
        sMessages.clear();
        gRenderEngineLinks.SendFrontEndMessage = RecordMessage;
    }
};

TEST_F(DisplayTest, AFirstRunIsTheSmallestScreenWithoutAntiAliasingOrSync)
{
    // Overrides the 1 that the rig's set-up stores here, and must be done before Start, where the
    // choice between a first run and stored options is made.
    TheRenderOptions.NotFirstTime = 0;
    RenderRecordConfig config;
    config.HasCaps = true;
    config.Caps = CapsWithoutDiscard();
    int mouseOpened = 0;
    // The lambda captures nothing and reaches the local counter through this static pointer. The
    // pointer is assigned in a statement of its own because a static initialiser would run only
    // once, leaving a repeated run with the address of an old local.
    static int *sOpened;
    sOpened = &mouseOpened;
    gRenderEngineLinks.OpenSystemMouse = [] { (*sOpened)++; };
    ASSERT_EQ(Start(Recording(config)), 0);
    const RenderPresentParameters &p = ThePresentParameters;
    EXPECT_EQ(p.BackBufferWidth, 640u);
    EXPECT_EQ(p.BackBufferHeight, 480u);
    EXPECT_EQ(p.MultiSampleType, (uint32_t)RENDER_MULTISAMPLE_NONE);
    EXPECT_EQ(p.PresentationInterval, (uint32_t)RENDER_PRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(p.SwapEffect, (uint32_t)RENDER_SWAPEFFECT_COPY);
    EXPECT_EQ(p.BackBufferFormat, (uint32_t)RENDER_FMT_A8R8G8B8);
    EXPECT_EQ(p.AutoDepthStencilFormat, (uint32_t)RENDER_FMT_D24S8);
    EXPECT_EQ(p.Windowed, 0);
    EXPECT_EQ(eGetScreenWidth(), 640);
    EXPECT_EQ(mouseOpened, 1);
    EXPECT_NE(eGetGameFrameWindow(), nullptr);

    // Hardware vertex processing on the first try, then one black frame.
    const std::string log = Log();
    // A single line means that the first attempt succeeded; a refused one would be followed by
    // another CreateDevice line.
    const std::vector<std::string> creates = Lines(log, "CreateDevice");
    ASSERT_EQ(creates.size(), 1u);
    char flags[32];
    std::snprintf(flags, sizeof(flags), "flags 0x%x", RENDER_CREATE_HARDWARE_VERTEXPROCESSING | RENDER_CREATE_PUREDEVICE);
    EXPECT_NE(creates[0].find(flags), std::string::npos) << creates[0];
    // Each search starts where the one before it matched, so the order BeginScene, Clear, Present
    // is tested and not just their presence. A missing step gives npos, and a search from npos
    // finds nothing, so the later checks fail too.
    const size_t clear = log.find("Clear", log.find("BeginScene"));
    EXPECT_NE(clear, std::string::npos);
    EXPECT_NE(log.find("Present -> OK", clear), std::string::npos);

    // VSync and the discard capability change the presentation.
    eDestroyGameFrameWindow();
    // Written to the settings before Start, which loads them; the new record configuration keeps
    // the default caps, so the swap effect changes along with the interval.
    Store("g_VSyncOn", "1");
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    EXPECT_EQ(ThePresentParameters.PresentationInterval, (uint32_t)RENDER_PRESENT_INTERVAL_ONE);
    EXPECT_EQ(ThePresentParameters.SwapEffect, (uint32_t)RENDER_SWAPEFFECT_DISCARD);
}

TEST_F(DisplayTest, AntiAliasingRefusedAtCreationIsDroppedAndTheResolutionForgotten)
{
    // Level 2 appears in the creation log as "ms 1/2", and resolution index 2 is 1024x768,
    // counting 640x480 as 0 and 800x600 as 1.
    Store("g_FSAALevel", "2");
    Store("g_RacingResolution", "2");
    RenderRecordConfig config;
    config.FailCreateAttempt = 1;
    config.FailCreateCount = 2; // hardware and software vertex processing both refuse
    config.QualityLevels = 3;
    ASSERT_EQ(Start(Recording(config)), 0) << eGetDisplayFailure();
    EXPECT_EQ(TheRenderOptions.FSAALevel, 0);
    EXPECT_EQ(TheRenderOptions.RacingResolution, 0) << "the stored resolution is the first";
    EXPECT_EQ(TheRenderOptionMaxima.Of(RO_FSAA), 0);
    EXPECT_EQ(eGetScreenWidth(), 1024) << "the back buffer keeps the size computed before the fallback";
    const std::vector<std::string> creates = Lines(Log(), "CreateDevice");
    ASSERT_EQ(creates.size(), 3u);
    EXPECT_NE(creates[0].find("1024x768 A8R8G8B8 depth D24S8 ms 1/2"), std::string::npos) << creates[0];
    EXPECT_NE(creates[2].find("1024x768 A8R8G8B8 depth D24S8 ms 0/0"), std::string::npos) << creates[2];
    EXPECT_NE(creates[2].find("-> OK"), std::string::npos);
}

TEST_F(DisplayTest, WhenNoDeviceCanBeMadeTheDisplaySaysWhy)
{
    RenderRecordConfig config;
    config.FailCreateAttempt = 1;
    // More failures than the display makes attempts, so the count of two below comes from the
    // display giving up and not from an attempt that worked.
    config.FailCreateCount = 8;
    EXPECT_NE(Start(Recording(config)), 0);
    // Stops the test on null, since the next line builds a std::string from the pointer.
    ASSERT_NE(eGetDisplayFailure(), nullptr);
    EXPECT_NE(std::string(eGetDisplayFailure()).find("could not be created"), std::string::npos);
    EXPECT_EQ(eGetRenderDevice(), nullptr);
    // Without anti-aliasing there is no second pair of attempts.
    EXPECT_EQ(Lines(Log(), "CreateDevice").size(), 2u);
}

TEST_F(DisplayTest, AFailingResetDropsAntiAliasingThenStepsDownTheResolutions)
{
    Store("g_FSAALevel", "1");
    Store("g_RacingResolution", "5");
    RenderRecordConfig config;
    config.HasIdentifier = true;
    config.Identifier.VendorId = 0x1002; // an adapter offered every racing resolution
    config.FailResetAttempt = 1;
    config.FailResetCount = 6; // both first resets, three more at 1600 x 1200, and 1280 x 1024
    ASSERT_EQ(Start(Recording(config)), 0);
    EXPECT_EQ(eGetScreenWidth(), 1600);
    // Drops what start-up logged, so that the indices below count only the lines of this reset.
    RenderRecordClearLog(eGetRenderSystem());
    EXPECT_EQ(eResetDevice(), RENDER_OK);
    const std::vector<std::string> resets = Lines(Log(), "Reset");
    ASSERT_EQ(resets.size(), 7u);
    EXPECT_NE(resets[0].find("1600x1200 A8R8G8B8 ms 1/1"), std::string::npos) << resets[0];
    EXPECT_NE(resets[1].find("1600x1200 A8R8G8B8 ms 1/1"), std::string::npos) << resets[1];
    for (int i = 2; i < 5; i++)
        EXPECT_NE(resets[i].find("1600x1200 A8R8G8B8 ms 0/0"), std::string::npos) << resets[i];
    // Index 4 is 1280x1024 and index 3 is 1280x960. Both are 1280 wide, so the height in the log
    // and the stored index tell the two steps apart; the screen width alone could not.
    EXPECT_NE(resets[5].find("1280x1024"), std::string::npos) << resets[5];
    EXPECT_NE(resets[6].find("1280x960"), std::string::npos) << resets[6];
    EXPECT_NE(resets[6].find("-> OK"), std::string::npos);
    EXPECT_EQ(TheRenderOptions.FSAALevel, 0);
    EXPECT_EQ(TheRenderOptions.RacingResolution, 3);
    EXPECT_EQ(eGetScreenWidth(), 1280);
    // One message for the whole fallback, though anti-aliasing was dropped and the resolution
    // lowered twice.
    ASSERT_EQ(sMessages.size(), 1u);
    EXPECT_EQ(sMessages[0].first, 0xAF0BBD92u);
    EXPECT_EQ(sMessages[0].second, "UI_Options.fng");
    EXPECT_EQ(eGetDisplayFailure(), nullptr);

    // A reset that works at once tells the options screen nothing.
    sMessages.clear();
    // Attempts 1 to 6 were scripted to fail and the seventh succeeded, so this is the eighth and
    // goes through at once.
    EXPECT_EQ(eResetDevice(), RENDER_OK);
    EXPECT_TRUE(sMessages.empty());
}

// A change the options mark takes effect at the next frame: the device is reset at the racing
// resolution and with the vertical sync now chosen, once; unmarked frames reset nothing.
TEST_F(DisplayTest, TheNextFrameAfterAnOptionsChangeResetsTheDeviceOnce)
{
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0) << eGetDisplayFailure();
    ASSERT_EQ(eGetScreenWidth(), 640);
    RenderRecordClearLog(eGetRenderSystem());
    ePrepareFrame();
    EXPECT_TRUE(Lines(Log(), "Reset").empty()) << "nothing marked, nothing reset";

    TheRenderOptions.RacingResolution = 2;
    TheRenderOptions.VSyncOn = 1;
    // Changing the option fields resets nothing by itself; this mark is what ePrepareFrame acts on
    // and then clears, so it is set once the new values are in place.
    RenderOptionsChanged = 1;
    ePrepareFrame();
    EXPECT_EQ(RenderOptionsChanged, 0);
    const std::vector<std::string> resets = Lines(Log(), "Reset");
    ASSERT_FALSE(resets.empty());
    // The last reset is the one whose size stays in force, so the check does not depend on how
    // many attempts came before it.
    EXPECT_NE(resets.back().find("1024x768"), std::string::npos) << resets.back();
    EXPECT_EQ(eGetScreenWidth(), 1024);
    EXPECT_EQ(ThePresentParameters.PresentationInterval, (uint32_t)RENDER_PRESENT_INTERVAL_ONE);

    RenderRecordClearLog(eGetRenderSystem());
    ePrepareFrame();
    EXPECT_TRUE(Lines(Log(), "Reset").empty()) << "the mark is spent";
}

TEST_F(DisplayTest, AResetThatFailsDownToTheFirstResolutionIsAFailure)
{
    // Index 1 is 800x600, which leaves a single step down before the list ends at 640x480.
    Store("g_RacingResolution", "1");
    RenderRecordConfig config;
    config.FailResetAttempt = 1;
    // Far more than the six attempts made, so no reset can succeed; creation is not scripted to
    // fail, and Start still returns 0.
    config.FailResetCount = 100;
    ASSERT_EQ(Start(Recording(config)), 0);
    RenderRecordClearLog(eGetRenderSystem());
    EXPECT_TRUE(RENDER_FAILED(eResetDevice()));
    // Two first resets, three retries at 800 x 600, one at 640 x 480.
    const std::vector<std::string> resets = Lines(Log(), "Reset");
    ASSERT_EQ(resets.size(), 6u);
    EXPECT_NE(resets[5].find("640x480"), std::string::npos) << resets[5];
    ASSERT_NE(eGetDisplayFailure(), nullptr);
    EXPECT_NE(std::string(eGetDisplayFailure()).find("could not be reset"), std::string::npos);
    // The options screen hears of a fallback that ended in a working device; here the failure text
    // is the only report.
    EXPECT_TRUE(sMessages.empty());
}

} // namespace
