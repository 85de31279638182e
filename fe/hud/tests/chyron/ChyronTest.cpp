// The now-playing banner's timing: shown once a pending delay has passed, on for 7.2 s, its hide
// script then, its package popped past 8.2 s; a delay of 0 never shows it; only the per-frame
// message counts; one banner screen at a time.
#include "fe/hud/chyron/ChyronScreen.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngTestData.h"
#include "runstate/FrameClock.h"
#include "tools/DemoHudData.h"

#include <gtest/gtest.h>

namespace
{

const char *const kPackage = "Chyron_IG.fng";

class Chyron : public ::testing::Test
{
  protected:
    FEngTestFiles Files;
    ChyronScreen *Screen = nullptr;
    FEScreenCreateData Data{kPackage, nullptr, 0, 0, nullptr};

    void SetUp() override
    {
        InitFrontEndEngine();
        Files.Add(DemoChyronPackage(kPackage));
        ASSERT_TRUE(FEngPushPackage(kPackage, nullptr, 0, nullptr));
        TheFrameClock.RealTime4000 = 100000;
        gChyronPendingDelay = 0;
        gCurrentChyron = nullptr;
        Screen = static_cast<ChyronScreen *>(CreateChyronScreen(&Data));
        ASSERT_NE(Screen, nullptr);
    }
    void TearDown() override
    {
        delete Screen;
        gChyronPendingDelay = 0;
        ShutdownFrontEndEngine();
    }
    static FEObject *Banner() { return FEngFindObject(kPackage, CHYRON_BANNER_OBJECT); }
    // Real time moves on by the seconds and the screen gets its per-frame message.
    void At(float seconds, int32_t from)
    {
        TheFrameClock.RealTime4000 = from + (int32_t)(seconds * 4000.0f);
        Screen->NotificationMessage(FE_MESSAGE_TICK, nullptr, 1, nullptr);
    }
};

TEST_F(Chyron, TheBannerStaysSevenPointTwoSecondsAndItsPackagePopsAtEightPointTwo)
{
    ASSERT_NE(Banner(), nullptr);
    const int32_t request = TheFrameClock.RealTime4000;
    ChyronRequestShow(2);
    // Each step: seconds since the request, and what is expected then.
    const struct
    {
        float Seconds;
        bool Showing, HideStarted;
        const char *Script;   // running on the banner, null: none asked for yet
    } steps[] = {
        {0.5f, false, false, nullptr}, {2.0f, false, false, nullptr}, {2.01f, true, false, "SHORT"},
        {9.0f, true, false, "SHORT"},  {9.22f, true, true, "SHORT_GO"}, {10.2f, true, true, "SHORT_GO"},
        {10.22f, false, false, nullptr},
    };
    for (const auto &s : steps)
    {
        At(s.Seconds, request);
        EXPECT_EQ(Screen->Showing, s.Showing) << s.Seconds;
        EXPECT_EQ(Screen->HideStarted, s.HideStarted) << s.Seconds;
        EXPECT_EQ(gCurrentChyron == Screen, s.Showing) << s.Seconds;
        if (s.Script != nullptr)
        {
            EXPECT_TRUE(FEngIsObjectScriptRunning(Banner(), s.Script)) << s.Seconds;
        }
    }
    EXPECT_EQ(gChyronPendingDelay, 0);
    EXPECT_EQ(Screen->ShowStamp, request + 8040);
    FrontEndTick();
    EXPECT_FALSE(FEngIsPackageActive(kPackage)) << "the package is popped";
}

TEST_F(Chyron, ADelayBelowOneNeverShowsTheBanner)
{
    const int32_t request = TheFrameClock.RealTime4000;
    for (int delay : {0, -3})
    {
        ChyronRequestShow(delay);
        for (float t = 0.0f; t < 30.0f; t += 0.5f) At(t, request);
        EXPECT_FALSE(Screen->Showing) << delay;
        EXPECT_EQ(gCurrentChyron, nullptr);
    }
}

TEST_F(Chyron, OnlyThePerFrameMessageTimesTheBanner)
{
    const int32_t request = TheFrameClock.RealTime4000;
    ChyronRequestShow(1);
    TheFrameClock.RealTime4000 = request + 4 * 4000;
    Screen->NotificationMessage(0x12345678u, nullptr, 1, nullptr);
    EXPECT_FALSE(Screen->Showing);
    Screen->NotificationMessage(FE_MESSAGE_TICK, nullptr, 1, nullptr);
    EXPECT_TRUE(Screen->Showing);
}

TEST_F(Chyron, OneBannerScreenAtATime)
{
    EXPECT_EQ(CreateChyronScreen(&Data), nullptr) << "the block is in use";
    delete Screen;
    Screen = static_cast<ChyronScreen *>(CreateChyronScreen(&Data));
    EXPECT_NE(Screen, nullptr) << "deleting the screen frees the block";
}

} // namespace
