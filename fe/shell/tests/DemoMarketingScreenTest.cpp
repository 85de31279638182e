// The closing marketing screen on the demo's package: its animation starts with it, and it asks
// for the game flow's exit step just after its 5 s hold, whatever is pressed meanwhile, every tick
// until the flow takes it.
#include "fe/shell/DemoMarketingScreen.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "runstate/FrameClock.h"
#include "runstate/GameFlowLinks.h"
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

namespace
{

const char *const kPackage = "LS_Demo_Marketing.fng";
int sExitRequests;

struct Marketing : ::testing::Test
{
    FEngTestFiles Files;
    float SavedStep = 0.0f;

    void SetUp() override
    {
        InitFrontEndEngine();
        ChunkWriter w;
        AddDemoFrontEndPackage(w, kPackage);
        Files.Register(w);
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{kPackage, CreateDemoMarketingScreen}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 1));
        SavedStep = TheFrameClock.TimeStep;
        TheFrameClock.TimeStep = 1.0f / 60.0f;
        TheFrameClock.RealTime4000 = 123456;
        sExitRequests = 0;
        gGameFlowLinks.RequestExitDemoMarketing = [] { sExitRequests++; };
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        ResetGameFlowLinks();
        TheFrameClock.TimeStep = SavedStep;
    }
    // One frame of 1/60 s of real time: the clock, the front end's tick, its queued messages.
    static void Frame()
    {
        TheFrameClock.RealTime4000 += 67;
        FrontEndTick();
        gFEngine->DispatchMessages();
    }
    static DemoMarketingScreen *Screen()
    {
        return static_cast<DemoMarketingScreen *>(FEngFindMenuScreen(kPackage));
    }
};

TEST_F(Marketing, TheAnimationStartsWithTheScreen)
{
    ASSERT_TRUE(FEngPushPackageEx(6, kPackage, nullptr, 0xFF, nullptr));
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->StartTime, 123456);
    EXPECT_EQ(Screen()->HoldTime, 5.0f);
    EXPECT_TRUE(FEngIsScriptRunning(kPackage, MARKETING_ANIMATED_OBJECT, "ANIMATE_1"));
}

TEST_F(Marketing, TheRunEndsJustAfterFiveSecondsWhateverIsPressed)
{
    // Each case: the message sent to the screen on every frame, 0 for none.
    const uint32_t presses[] = {0, FE_MESSAGE_PAD_ACCEPT, FE_MESSAGE_PAD_BACK, FE_MESSAGE_PAD_START,
                                FE_MESSAGE_BUTTON_PRESSED};
    for (uint32_t press : presses)
    {
        SCOPED_TRACE(press);
        TearDown();
        SetUp();
        const int32_t start = TheFrameClock.RealTime4000;
        ASSERT_TRUE(FEngPushPackageEx(6, kPackage, nullptr, 0xFF, nullptr));
        int firstRequest = -1;
        for (int frame = 1; frame <= 600 && firstRequest < 0; frame++)
        {
            if (press != 0 && Screen() != nullptr) Screen()->HandleMessage(press, nullptr, 0, nullptr);
            Frame();
            if (sExitRequests > 0) firstRequest = TheFrameClock.RealTime4000 - start;
        }
        EXPECT_GT(firstRequest, 5 * 4000) << "not before the hold";
        EXPECT_LE(firstRequest, 5 * 4000 + 67) << "on the first tick after it";
        // Until the game flow takes the step, every tick asks again.
        Frame();
        Frame();
        EXPECT_EQ(sExitRequests, 3);
        EXPECT_TRUE(FEngIsPackageActive(kPackage));
    }
}

TEST_F(Marketing, AFinishedAnimationRestartsTheHoldAndTheRunStillEnds)
{
    ASSERT_TRUE(FEngPushPackageEx(6, kPackage, nullptr, 0xFF, nullptr));
    for (int frame = 0; frame < 4 * 60; frame++) Frame();
    const int32_t finished = TheFrameClock.RealTime4000;
    Screen()->HandleMessage(FE_MESSAGE_EXIT_COMPLETE, nullptr, 0, nullptr);
    EXPECT_EQ(Screen()->FinishedCount, 1);
    EXPECT_EQ(Screen()->StartTime, finished);
    int at = -1;
    for (int frame = 0; frame < 600 && at < 0; frame++)
    {
        Frame();
        if (sExitRequests > 0) at = TheFrameClock.RealTime4000 - finished;
    }
    EXPECT_GT(at, 5 * 4000);
    EXPECT_LE(at, 5 * 4000 + 67);
}

} // namespace
