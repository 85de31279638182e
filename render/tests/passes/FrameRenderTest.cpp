// Whole frames on the recording device: the lost device, the passes of the
// road reflection by level, the world pass's early exit, the cube faces only
// while racing, the mirror, the depth-of-field parameters, the copies the
// post-processing makes and the back buffer each frame starts from.
#include "render/tests/RenderDeviceFixture.h"

#include "render/engine/RenderOptions.h"
#include "render/passes/PostProcess.h"
#include "render/passes/RenderFrame.h"
#include "render/views/eView.h"

#include <string>

namespace
{

struct Calls
{
    int WorldCars, DrawableCars, ReflectedCars, RaceCars, Sky[22], SkyTime, Broadcast;
    int WorldModels, PlayerScenes, RaceCarsBeforeWorldModels;
};
Calls sCalls;
int sGameFlow;

} // namespace

class FrameRenderTest : public RenderDeviceFixture
{
protected:
    int Player = 0, Mirror = 0;

    void SetUp() override
    {
        sCalls = Calls{};
        sGameFlow = RENDER_GAMEFLOW_RACING;
    }

    void Start()
    {
        ASSERT_TRUE(Open());
        StartRenderer();
        eSetupViews();
        eSetupCubeViews();
        InstallCounters();
    }

    static void InstallCounters()
    {
        gRenderPassLinks.GetGameFlowState = [] { return sGameFlow; };
        gRenderPassLinks.RenderWorldCars = [](eView *) { sCalls.WorldCars++; };
        gRenderPassLinks.RenderDrawableCars = [](eView *, int) { sCalls.DrawableCars++; };
        gRenderPassLinks.RenderCarsInReflection = [](eView *) { sCalls.ReflectedCars++; };
        gRenderPassLinks.RenderRaceCars = [](eView *) { sCalls.RaceCars++; };
        gRenderPassLinks.RenderSky = [](eView *v) { sCalls.Sky[v->ViewIndex]++; };
        gRenderPassLinks.UpdateSkyTimeOfDay = [] { sCalls.SkyTime++; };
        gRenderPassLinks.BroadcastWorldRenderMessage = [](int) { sCalls.Broadcast++; };
        gRenderPassLinks.RenderWorldModels = [](eView *, int) {
            sCalls.WorldModels++;
            sCalls.RaceCarsBeforeWorldModels = sCalls.RaceCars;
        };
        gRenderPassLinks.RenderPlayerScene = [](eView *, int) { sCalls.PlayerScenes++; };
        gRenderPassLinks.IsMirrorHidden = [](CameraMover *) { return false; };
        gRenderPassLinks.RenderCarEnvironmentMap = [] {
            eUpdateEnvironmentCubeViews(eGetCubeViewList(), bVector3(0, -8, 2), bVector3(0, 0, 0.95f));
        };
    }

    // A player view (and a mirror) as the movers would make them; the frame after
    // attaching draws with the new mode.
    void AttachPlayer(bool mirror)
    {
        eGetView(1)->AttachMover((CameraMover *)&Player);
        if (mirror) eGetView(3)->AttachMover((CameraMover *)&Mirror);
    }

    void TearDown() override
    {
        eGetView(1)->DetachMover((CameraMover *)&Player);
        eGetView(3)->DetachMover((CameraMover *)&Mirror);
        RenderDeviceFixture::TearDown();
    }

    static int Count(const std::string &log, const char *text)
    {
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) n++;
        return n;
    }
};

// A lost device draws nothing but still presents; when it can be reset, the
// frame resets it and draws again.
TEST_F(FrameRenderTest, ALostDeviceSkipsTheSceneAndStillPresents)
{
    Start();
    AttachPlayer(false);
    eRenderFrame();
    RenderRecordSetCondition(Context.System, RENDER_ERR_DEVICELOST);
    ClearLog();
    const int before = sCalls.RaceCars;
    eRenderFrame();
    EXPECT_EQ(Count(Log(), "BeginScene"), 0) << Log();
    EXPECT_EQ(Count(Log(), "Present"), 1);
    EXPECT_EQ(sCalls.RaceCars, before);
    RenderRecordSetCondition(Context.System, RENDER_ERR_DEVICENOTRESET);
    ClearLog();
    eRenderFrame();
    // The display resets twice: the first answer is not trusted.
    EXPECT_EQ(Count(Log(), "Reset "), 2) << Log();
    EXPECT_EQ(Count(Log(), "BeginScene"), 1);
    EXPECT_EQ(sCalls.RaceCars, before + 1);
}

// The player view draws the world models with the scenery, before the cars, with the crowd option
// on or off; the scene a player watches is drawn only with the option on.
TEST_F(FrameRenderTest, WorldModelsStandWithTheSceneryAndOnlyTheWatchedSceneNeedsTheCrowd)
{
    Start();
    AttachPlayer(false);
    eRenderFrame();
    const int32_t crowd = TheRenderOptions.CrowdEnable;
    for (const int32_t on : {0, 1})
    {
        SCOPED_TRACE(on ? "crowd on" : "crowd off");
        TheRenderOptions.CrowdEnable = on;
        sCalls = Calls{};
        eRenderFrame();
        EXPECT_EQ(sCalls.WorldModels, 1);
        EXPECT_EQ(sCalls.RaceCarsBeforeWorldModels, 0) << "drawn before the cars";
        EXPECT_EQ(sCalls.RaceCars, 1);
        EXPECT_EQ(sCalls.PlayerScenes, on);
    }
    TheRenderOptions.CrowdEnable = crowd;
}

TEST_F(FrameRenderTest, ReflectionLevels)
{
    const struct
    {
        int Level;
        bool Racing;
        int Drawable, Reflected, Blurs;
    } kCases[] = {
        {1, true, 0, 0, 0},
        {2, true, 1, 1, 0},
        {3, true, 1, 1, 2},
        {3, false, 1, 1, 0},
    };
    for (const auto &c : kCases)
    {
        TheRenderOptions.RoadReflectionEnable = c.Level;
        sGameFlow = c.Racing ? RENDER_GAMEFLOW_RACING : RENDER_GAMEFLOW_IN_FRONTEND;
        Start();
        AttachPlayer(false);
        eRenderFrame();
        sCalls = Calls{};
        ClearLog();
        eRenderFrame();
        EXPECT_EQ(sCalls.WorldCars, 1) << "level " << c.Level;
        // The player view adds its own drawable cars.
        EXPECT_EQ(sCalls.DrawableCars, c.Drawable + 1) << "level " << c.Level;
        EXPECT_EQ(sCalls.ReflectedCars, c.Reflected) << "level " << c.Level;
        EXPECT_EQ(Count(Log(), "BeginPass IDI_FILTER_FX"), c.Blurs) << "level " << c.Level;
        eGetView(1)->DetachMover((CameraMover *)&Player);
        Close();
    }
}

// With the reflection on and no player view the world pass stops at once:
// nothing of the world is drawn and no post-processing runs; the sky still moves on.
TEST_F(FrameRenderTest, NoPlayerViewWithReflectionDrawsNoWorld)
{
    TheRenderOptions.RoadReflectionEnable = 1;
    TheRenderOptions.BleachByPassEnable = 1;
    Start();
    eRenderFrame();
    ClearLog();
    eRenderFrame();
    EXPECT_EQ(sCalls.WorldCars, 0);
    EXPECT_EQ(sCalls.RaceCars, 0);
    EXPECT_EQ(eGetPostPassesDrawn(), 0);
    EXPECT_EQ(Count(Log(), "IDI_SCREENFILTER_FX"), 0);
    EXPECT_EQ(sCalls.SkyTime, 2);
}

// The world pass ends on the back buffer with its alpha cleared to 0 (the colour kept), and
// leaves texture addressing clamped in stages 0 to 3 for the 2D pass, as a full-screen quad would.
TEST_F(FrameRenderTest, TheWorldPassEndsWithTheBackBufferAlphaClearedAndTheStagesClamped)
{
    Start();
    AttachPlayer(false);
    eRenderFrame();
    for (uint32_t s = 0; s < 4; s++)
    {
        Context.Device->SetSamplerState(s, RENDER_SAMP_ADDRESSU, RENDER_TADDRESS_WRAP);
        Context.Device->SetSamplerState(s, RENDER_SAMP_ADDRESSV, RENDER_TADDRESS_MIRROR);
    }
    ClearLog();
    eRenderFrame();
    const std::string log = Log();
    const size_t clear = log.find("ClearMasked channels 0x8 color 0x00000000");
    ASSERT_NE(clear, std::string::npos) << log;
    EXPECT_EQ(Count(log, "ClearMasked"), 1);
    const size_t target = log.rfind("SetTargets", clear);
    ASSERT_NE(target, std::string::npos);
    EXPECT_EQ(log.compare(target, 28, "SetTargets color backbuffer "), 0) << log.substr(target, 60);
    EXPECT_LT(clear, log.find("EndScene")) << "inside the scene";
    for (uint32_t s = 0; s < 4; s++)
        for (uint32_t which : {(uint32_t)RENDER_SAMP_ADDRESSU, (uint32_t)RENDER_SAMP_ADDRESSV})
        {
            uint32_t mode = 0;
            Context.Device->GetSamplerState(s, which, &mode);
            EXPECT_EQ(mode, (uint32_t)RENDER_TADDRESS_CLAMP) << "stage " << s;
        }
}

TEST_F(FrameRenderTest, CubeFacesOnlyWhileRacing)
{
    TheRenderOptions.CarEnvironmentMapEnable = 3;
    Start();
    AttachPlayer(false);
    sGameFlow = RENDER_GAMEFLOW_IN_FRONTEND;
    eRenderFrame();
    eRenderFrame();
    for (int v = 16; v <= 21; v++) EXPECT_EQ(sCalls.Sky[v], 0) << v;
    sGameFlow = RENDER_GAMEFLOW_RACING;
    eRenderFrame();
    for (int v = 16; v <= 21; v++) EXPECT_EQ(sCalls.Sky[v], 1) << v;
    EXPECT_EQ(sCalls.Sky[1], 1) << "the player view's sky while racing";
}

TEST_F(FrameRenderTest, TheMirrorDrawsItsTargetAndImage)
{
    Start();
    AttachPlayer(true);
    eRenderFrame();
    ClearLog();
    eRenderFrame();
    EXPECT_TRUE(eGetView(3)->Active);
    EXPECT_EQ(sCalls.RaceCars, 4) << "the mirror's and the player view's, in both frames";
    char mirror[32];
    std::snprintf(mirror, sizeof(mirror), "#%u", eGetMirrorTexture()->Serial);
    EXPECT_NE(Log().find(std::string("SetTargets color ") + mirror), std::string::npos) << Log();
}

TEST_F(FrameRenderTest, DepthOfFieldParameters)
{
    TheRenderOptions.DepthOfFieldEnable = 1;
    Start();
    Camera *c = eGetView(1)->GetCamera();
    c->focusCentre = 100.0f;
    c->focusRange = 40.0f;
    eUpdateDepthOfField();
    const eEffect *dof = eGetEffect(EFFECT_DEPTH_OF_FIELD), *depth = eGetEffect(EFFECT_DEPTH_WORLD);
    float falloff = 0, offset1 = 0, offset2 = 0, focal = 0;
    dof->Effect->GetFloat(dof->GetHandle(EPARAM_DOFFALLOFF), &falloff);
    dof->Effect->GetFloat(dof->GetHandle(EPARAM_DOFOFFSET1), &offset1);
    dof->Effect->GetFloat(dof->GetHandle(EPARAM_DOFOFFSET2), &offset2);
    depth->Effect->GetFloat(depth->GetHandle(EPARAM_FOCALRANGE), &focal);
    const float t = 1.0f / (40.0f * 0.01953125f);
    EXPECT_FLOAT_EQ(falloff, t);
    EXPECT_FLOAT_EQ(offset1, -(100.0f / 1024.0f + 40.0f / 2048.0f) * t);
    EXPECT_FLOAT_EQ(offset2, (100.0f / 1024.0f - 40.0f / 2048.0f) * t);
    EXPECT_FLOAT_EQ(focal, 1.0f / 1024.0f);
    c->focusCentre = c->focusRange = 0.0f;
}

// Light streaks alone copy the back buffer straight into the half-size chain.
TEST_F(FrameRenderTest, LightStreaksAloneMakeNoScreenCopy)
{
    TheRenderOptions.OverBrightEnable = 1;
    TheRenderOptions.LightGlowEnable = 1;
    TheRenderOptions.LightStreaksEnable = 1;
    Start();
    AttachPlayer(false);
    ASSERT_EQ(eGetScreenCopySurface(0), nullptr);
    eRenderFrame();
    ClearLog();
    eRenderFrame();
    EXPECT_GT(eGetPostPassesDrawn(), 0);
    EXPECT_GT(Count(Log(), "BeginPass IDI_OVERBRIGHT_FX"), 0);
    char half0[32];
    std::snprintf(half0, sizeof(half0), "-> #%u", eGetHalfTexture(0)->Serial);
    EXPECT_NE(Log().find(std::string("StretchRect backbuffer")), std::string::npos) << Log();
}

// The start-up leaves the back buffer and its depth current and cleared, and so
// does every frame's end (the 2D pass ends on the screen entry, which has no
// depth surface: a depth clear there would be refused).
TEST_F(FrameRenderTest, EveryFrameStartsFromTheClearedBackBufferAndDepth)
{
    Start();
    const std::string startUp = Log();
    const size_t targets = startUp.rfind("SetTargets");
    ASSERT_NE(targets, std::string::npos);
    EXPECT_EQ(startUp.compare(targets, 43, "SetTargets color backbuffer depth autodepth"), 0)
        << startUp.substr(targets, 60);
    EXPECT_NE(startUp.find("Clear flags 0x7 color 0x00000000", targets), std::string::npos);
    AttachPlayer(false);
    for (int frame = 0; frame < 2; frame++)
    {
        ClearLog();
        eRenderFrame();
        const std::string log = Log();
        const size_t present = log.rfind("Present");
        ASSERT_NE(present, std::string::npos);
        const size_t last = log.rfind("SetTargets");
        ASSERT_GT(last, present) << "the targets are set again after the frame is shown";
        EXPECT_EQ(log.compare(last, 43, "SetTargets color backbuffer depth autodepth"), 0) << log.substr(last, 60);
        EXPECT_NE(log.find("Clear flags 0x7 color 0x00000000", last), std::string::npos) << log.substr(present);
    }
}
