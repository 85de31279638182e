// The now-playing banner's timing: shown once a pending delay has passed, on for 7.2 s, its hide
// script then, its package popped past 8.2 s; a delay of 0 never shows it; only the per-frame
// message counts; one banner screen at a time. The show step: the scripts by the texts' length,
// the splash's delay, a new track replacing the banner, the allowed flag.
#include "fe/hud/chyron/ChyronScreen.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "runstate/GameFlowLinks.h"
#include "feng/tests/FEngTestData.h"
#include "runstate/FrameClock.h"
#include "tools/DemoHudData.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const char *const kPackage = "Chyron_IG.fng";

// Drives one screen by hand: the package is pushed and the screen made directly, without the
// screen factory, and the tests set the real-time clock themselves.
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
        // Real time counts 4000 ticks a second. Starting away from 0 shows that the times are
        // measured from the request and not from the clock's zero.
        TheFrameClock.RealTime4000 = 100000;
        // The delay and the current banner are globals that outlive a test, so they are cleared
        // before the screen is made.
        gChyronPendingDelay = 0;
        gCurrentChyron = nullptr;
        Screen = static_cast<ChyronScreen *>(CreateChyronScreen(&Data));
        ASSERT_NE(Screen, nullptr);
    }
    void TearDown() override
    {
        // The screen goes before the engine is shut down; deleting null is harmless when a test or
        // the set-up left none.
        delete Screen;
        gChyronPendingDelay = 0;
        ShutdownFrontEndEngine();
    }
    static FEObject *Banner() { return FEngFindObject(kPackage, CHYRON_BANNER_OBJECT); }
    // Real time moves on by the seconds and the screen gets its per-frame message.
    void At(float seconds, int32_t from)
    {
        // The time is set from the given start, not added to the last one, so a test may name any
        // moment: 2.01 s after the request is 8040 ticks.
        TheFrameClock.RealTime4000 = from + (int32_t)(seconds * 4000.0f);
        Screen->NotificationMessage(FE_MESSAGE_TICK, nullptr, 1, nullptr);
    }
};

TEST_F(Chyron, TheBannerStaysSevenPointTwoSecondsAndItsPackagePopsAtEightPointTwo)
{
    // The banner must exist, or the script checks below would have nothing to look at.
    ASSERT_NE(Banner(), nullptr);
    const int32_t request = TheFrameClock.RealTime4000;
    ChyronRequestShow(2);
    // Each step: seconds since the request, and what is expected then.
    const struct
    {
        // The delay of 2 s must be exceeded, so 2.0 shows nothing and 2.01 does. The stay counts
        // from that show: 9.0 is 6.99 s into it and 9.22 is 7.21 s, past the 7.2 s limit; 10.2 is
        // 8.19 s and 10.22 is 8.21 s, past the 8.2 s at which the package goes.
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
        // The global points to the screen exactly while the banner is showing, also during its
        // hide script.
        EXPECT_EQ(gCurrentChyron == Screen, s.Showing) << s.Seconds;
        if (s.Script != nullptr)
        {
            EXPECT_TRUE(FEngIsObjectScriptRunning(Banner(), s.Script)) << s.Seconds;
        }
    }
    // Showing the banner uses up the pending delay, and the stamp is the time of the tick that
    // showed it (8040 ticks after the request), not the moment the delay ran out.
    EXPECT_EQ(gChyronPendingDelay, 0);
    EXPECT_EQ(Screen->ShowStamp, request + 8040);
    // The package is looked at only after a front-end tick has had the chance to carry out the
    // pop.
    FrontEndTick();
    EXPECT_FALSE(FEngIsPackageActive(kPackage)) << "the package is popped";
}

TEST_F(Chyron, ADelayBelowOneNeverShowsTheBanner)
{
    const int32_t request = TheFrameClock.RealTime4000;
    for (int delay : {0, -3})
    {
        ChyronRequestShow(delay);
        // Sixty ticks cover 0 to 29.5 s, far longer than a delay and a full stay. The second delay
        // starts again from the same request time.
        for (float t = 0.0f; t < 30.0f; t += 0.5f) At(t, request);
        EXPECT_FALSE(Screen->Showing) << delay;
        EXPECT_EQ(gCurrentChyron, nullptr);
    }
}

TEST_F(Chyron, OnlyThePerFrameMessageTimesTheBanner)
{
    const int32_t request = TheFrameClock.RealTime4000;
    ChyronRequestShow(1);
    // Four seconds is well past the delay of 1 s, so only the kind of message can hold the banner
    // back.
    TheFrameClock.RealTime4000 = request + 4 * 4000;
    Screen->NotificationMessage(0x12345678u, nullptr, 1, nullptr);
    EXPECT_FALSE(Screen->Showing);
    Screen->NotificationMessage(FE_MESSAGE_TICK, nullptr, 1, nullptr);
    EXPECT_TRUE(Screen->Showing);
}

TEST_F(Chyron, OneBannerScreenAtATime)
{
    // The set-up's screen still holds the block, so a second creation gives null rather than a
    // second screen.
    EXPECT_EQ(CreateChyronScreen(&Data), nullptr) << "the block is in use";
    delete Screen;
    // Stored in Screen again so that TearDown deletes the new one.
    Screen = static_cast<ChyronScreen *>(CreateChyronScreen(&Data));
    EXPECT_NE(Screen, nullptr) << "deleting the screen frees the block";
}

// The show step through the screen factory, as the music controller reaches it: the game flow
// is in the front end, so the banner is "Chyron_FE.fng".
class ChyronShow : public ::testing::Test
{
  protected:
    FEngTestFiles Files;
    // Static because the lambda given to the game flow links captures nothing and can read only
    // such a variable; tests change it to move the game flow.
    static int sFlow;

    void SetUp() override
    {
        InitFrontEndEngine();
        // Registrations are global, so the list is emptied first and then holds just the banner
        // screens.
        FEScreenClearRegistrations();
        RegisterChyronScreens();
        Files.Add(DemoChyronPackage("Chyron_FE.fng"));
        Files.Add(DemoChyronPackage("Chyron_IG.fng"));
        sFlow = GAME_FLOW_STATE_IN_FRONTEND;
        gGameFlowLinks.GetState = [] { return sFlow; };
        TheFrameClock.RealTime4000 = 40000;
        // Matches the steps of RunTo: 1/100 s is 40 ticks of real time.
        TheFrameClock.TimeStep = 1.0f / 100.0f;
        gChyronPendingDelay = 0;
        gChyronAllowed = 1;
        gCurrentChyron = nullptr;
    }
    void TearDown() override
    {
        // Any banner still up is popped and given a tick while the engine and the links are in
        // place; both are taken down after that.
        PopChyron();
        FrontEndTick();
        ResetGameFlowLinks();
        gChyronPendingDelay = 0;
        gChyronAllowed = 1;
        FEScreenClearRegistrations();
        ShutdownFrontEndEngine();
    }
    // Frames of 1/100 s of real time until the time since the start reaches the seconds.
    static void RunTo(int32_t start, float seconds)
    {
        // The half rounds to the nearest tick, so 4.01 s becomes 16040 and not one less through
        // float error. Steps are 40 ticks, so the clock can end up to 39 ticks past a time that is
        // no multiple of them.
        const int32_t until = start + (int32_t)(seconds * 4000.0f + 0.5f);
        while (TheFrameClock.RealTime4000 < until)
        {
            TheFrameClock.RealTime4000 += 40;
            FrontEndTick();
        }
    }
    static std::string Title(const char *package)
    {
        const FEObject *text = FEngFindObject(package, CHYRON_TITLE_TEXT);
        std::string out;
        if (text == nullptr || text->WideText == nullptr) return out;
        // Keeps only the low byte of each character, which is enough for the plain ASCII titles
        // used here.
        for (const uint16_t *c = text->WideText; *c != 0; c++) out += (char)*c;
        return out;
    }
};
int ChyronShow::sFlow;

TEST_F(ChyronShow, TheLongestTextPicksTheAnimation)
{
    const struct
    {
        // The lengths lie on both sides of each limit: 17 is the last short one and 18 the first
        // middle one, 35 the last middle one and 36 the first long one. At 0 the other two texts,
        // one character each, decide.
        int Length;
        const char *Show, *Hide;
    } cases[] = {{0, "SHORT", "SHORT_GO"}, {17, "SHORT", "SHORT_GO"}, {18, "MID", "MID_GO"},
                 {35, "MID", "MID_GO"},    {36, "LONG", "LONG_GO"},    {200, "LONG", "LONG_GO"}};
    for (const auto &c : cases)
    {
        // The long text in each of the three places in turn; the others are short.
        const std::string longText((size_t)c.Length, 'x');
        for (int place = 0; place < 3; place++)
        {
            ShowChyronForTrack(place == 0 ? longText.c_str() : "a", place == 1 ? longText.c_str() : "b",
                               place == 2 ? longText.c_str() : "c");
            ChyronScreen *screen = FindChyronScreen("Chyron_FE.fng");
            ASSERT_NE(screen, nullptr);
            EXPECT_STREQ(screen->ShowScript, c.Show) << c.Length << " " << place;
            EXPECT_STREQ(screen->HideScript, c.Hide) << c.Length << " " << place;
            EXPECT_TRUE(FEngIsScriptRunning("Chyron_FE.fng", CHYRON_BANNER_OBJECT, c.Show)) << c.Length;
        }
    }
    // The last round put the long text in the third place, so the title is the plain one again.
    EXPECT_EQ(Title("Chyron_FE.fng"), "a");
}

TEST_F(ChyronShow, TheStateOfTheGameFlowPicksThePackage)
{
    // A state other than GAME_FLOW_STATE_IN_FRONTEND has to lead to the in-game package and leave
    // the front-end one alone.
    sFlow = 6;
    ShowChyronForTrack("Title", "Artist", "Album");
    EXPECT_TRUE(FEngIsPackageActive("Chyron_IG.fng"));
    EXPECT_FALSE(FEngIsPackageActive("Chyron_FE.fng"));
    EXPECT_EQ(Title("Chyron_IG.fng"), "Title");
    PopChyron();
    // No tick is run in between: the package must be inactive as soon as PopChyron returns.
    EXPECT_FALSE(FEngIsPackageActive("Chyron_IG.fng"));
    EXPECT_EQ(gCurrentChyron, nullptr);
}

TEST_F(ChyronShow, TheSplashDelayHoldsATrackStartedThereForFourSeconds)
{
    SetChyronDelay(4);
    const int32_t start = TheFrameClock.RealTime4000;
    ShowChyronForTrack("Splash Song", "Band", "Record");
    ASSERT_TRUE(FEngIsPackageActive("Chyron_FE.fng")) << "the package is up, waiting";
    // A waiting package is not yet the current banner; the pointer is set when the banner shows.
    EXPECT_EQ(gCurrentChyron, nullptr);
    RunTo(start, 4.0f);
    EXPECT_EQ(gCurrentChyron, nullptr) << "not before 4 s have passed";
    // This is a single frame more, from 16000 to 16040 ticks, so the delay has to be exceeded and
    // not just reached.
    RunTo(start, 4.01f);
    ASSERT_NE(gCurrentChyron, nullptr) << "just after 4 s";
    EXPECT_TRUE(gCurrentChyron->Showing);
    EXPECT_EQ(gChyronPendingDelay, 0) << "the first banner consumes the delay";
    EXPECT_EQ(Title("Chyron_FE.fng"), "Splash Song");
}

TEST_F(ChyronShow, ASecondTrackReplacesTheBannerAtOnce)
{
    const int32_t start = TheFrameClock.RealTime4000;
    ShowChyronForTrack("First", "One", "Album");
    ASSERT_NE(gCurrentChyron, nullptr);
    // With no delay pending the banner shows inside the call, before any tick.
    EXPECT_EQ(gCurrentChyron->ShowStamp, start);
    RunTo(start, 2.0f);
    // This title has 18 characters, the shortest length that takes the middle animation, so the
    // script check below also proves that the new text was measured.
    ShowChyronForTrack("Second track name!", "Two", "Album");
    ASSERT_NE(gCurrentChyron, nullptr);
    EXPECT_TRUE(gCurrentChyron->Showing);
    EXPECT_EQ(gCurrentChyron->ShowStamp, start + 8000) << "shown now, not 2 s ago";
    EXPECT_STREQ(gCurrentChyron->ShowScript, "MID");
    EXPECT_EQ(Title("Chyron_FE.fng"), "Second track name!");
    // Its own full stay follows: still up 7 s later, gone after 8.2 s.
    RunTo(start, 9.0f);
    EXPECT_TRUE(FEngIsPackageActive("Chyron_FE.fng"));
    // That is 8.3 s after the second show at 2 s. The check at 9.0 s already lies beyond the 8.2 s
    // the first banner would have had.
    RunTo(start, 10.3f);
    EXPECT_FALSE(FEngIsPackageActive("Chyron_FE.fng"));
    EXPECT_EQ(gCurrentChyron, nullptr);
}

TEST_F(ChyronShow, NoBannerWhileBannersAreNotAllowed)
{
    gChyronAllowed = 0;
    const int32_t start = TheFrameClock.RealTime4000;
    ShowChyronForTrack("Title", "Artist", "Album");
    RunTo(start, 1.0f);
    EXPECT_FALSE(FEngIsPackageActive("Chyron_FE.fng"));
    EXPECT_EQ(gCurrentChyron, nullptr);
    gChyronAllowed = 1;
    // The same call with only the flag changed brings the banner up, so it was the flag that held
    // the first one back.
    ShowChyronForTrack("Title", "Artist", "Album");
    EXPECT_NE(gCurrentChyron, nullptr);
}

} // namespace
