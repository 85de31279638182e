// The free-roam elements: the region announced once on entering, the cash picked up kept while the
// read-out is hidden, and the showcase reward shown four frames after it was asked for.
#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "fe/hud/owner/HudText.h"
#include "feng/screens/FEngFunctions.h"
#include "fe/hud/freeroam/FreeRoamIndicators.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/owner/HudServices.h"
#include "fe/hud/tests/HudTestRace.h"
#include "feng/screens/FESounds.h"
#include "race/RaceLinks.h"
#include "tools/LanguageWriter.h"
#include "world/paths/TrackPathRecords.h"

#include <gtest/gtest.h>

namespace
{

// Builds an FEngHUD from the test package in free-roam conditions and checks its region message,
// cash read-out and showcase reward frame by frame. SetUp points the HUD's service links at
// lambdas that read sModeOne and sCash, so a test steers the career state by assigning those
// statics. Frame() runs one update for P1 and Car1, after which the tests read visibility, text
// and scripts from the package's objects. Game mode and front-end flow decide at construction
// which elements exist, so they have to be set before the HUD is made.
class FreeRoamHud : public HudRaceTest
{
  protected:
    LanguageTableFixture *Language = nullptr;
    FEngHUD *Hud = nullptr;
    AudioManager Audio{};
    // Static so that the captureless lambdas in SetUp can read them without an object. They
    // outlive a test, which is why SetUp assigns both again.
    static bool sModeOne;
    static int sCash;

    void SetUp() override
    {
        HudRaceTest::SetUp();
        Language = new LanguageTableFixture(DemoLanguage("ENGLISH"));
        TheAudioManager = &Audio;
        TheRaceParameters.GameMode = 0;
        gRaceFrontEndLinks.IsFreeRoamFlow = [] { return true; };
        sModeOne = false;
        sCash = 12345;
        gHudServiceLinks = HudServiceLinks{};
        gHudServiceLinks.EngageModeOne = [] { return sModeOne; };
        gHudServiceLinks.CareerCash = [] { return sCash; };
        gShowcaseReward = ShowcaseRewardRequest{};
        Hud = new FEngHUD(HudTestPackage::kName, 0);
        ASSERT_NE(Hud->Region, nullptr);
        ASSERT_NE(Hud->Reward, nullptr);
        ASSERT_NE(Hud->Bank, nullptr);
        ASSERT_NE(Hud->Messages, nullptr);
    }
    void TearDown() override
    {
        // The HUD goes first, while the links, the audio manager and the language table it was
        // made with are still in place.
        delete Hud;
        gHudServiceLinks = HudServiceLinks{};
        ResetRaceLinks();
        TheAudioManager = nullptr;
        delete Language;
        HudRaceTest::TearDown();
    }
    void Frame() { Hud->Update(P1, Car1); }
};
bool FreeRoamHud::sModeOne;
int FreeRoamHud::sCash;

TEST_F(FreeRoamHud, ARaceOrAnotherFrontEndModeMakesNoFreeRoamElements)
{
    // Each row breaks just one of the two conditions that SetUp meets.
    const struct
    {
        int GameMode;
        bool FreeRoamFlow;
    } cases[] = {{RACE_MODE_RACE, true}, {0, false}};
    for (const auto &c : cases)
    {
        delete Hud;
        TheRaceParameters.GameMode = c.GameMode;
        // Unary plus turns each lambda into a plain function pointer, which gives both arms the
        // same type.
        gRaceFrontEndLinks.IsFreeRoamFlow = c.FreeRoamFlow ? +[] { return true; } : +[] { return false; };
        Hud = new FEngHUD(HudTestPackage::kName, 0);
        EXPECT_EQ(Hud->Region, nullptr) << c.GameMode;
        EXPECT_EQ(Hud->Reward, nullptr);
        EXPECT_EQ(Hud->Bank, nullptr);
        EXPECT_EQ(Hud->Messages, nullptr);
        EXPECT_NE(Hud->Stats, nullptr) << "every HUD has the statistics panel";
    }
}

TEST_F(FreeRoamHud, ARegionEnteredTwiceInARowIsAnnouncedOnce)
{
    Hud->SetFeatures(P1, 1u, 0);
    FEObject *message = Object("Region_Message");
    ASSERT_NE(message, nullptr);
    TrackPathZone a{}, b{};
    a.Key = 7;
    b.Key = 8;
    // Each step: the zone the player is in and its text, and whether the region is announced.
    const struct
    {
        // Going back to DOCKS after UPTOWN announces it again: a zone is compared with the last
        // one, not with all those visited.
        const TrackPathZone *Zone;
        const char *Name;
        bool Announced;
    } steps[] = {{nullptr, "", false}, {&a, "DOCKS", true}, {&a, "DOCKS", false}, {&b, "UPTOWN", true},
                 {&b, "UPTOWN", false}, {&a, "DOCKS", true}};
    for (const auto &s : steps)
    {
        P1->neighbourhoodZone = s.Zone;
        std::snprintf(P1->neighbourhoodName, sizeof(P1->neighbourhoodName), "%s", s.Name);
        // Ageing the script first means a ZoomIn seen after the frame was started by that frame,
        // not by the step before.
        HudAgeScript(message);
        Frame();
        EXPECT_EQ(HudScriptStarted(message, "ZoomIn"), s.Announced) << s.Name;
        if (s.Announced) EXPECT_EQ(Text(message), s.Name);
    }
    Hud->SetFeatures(P1, 0, 0);
    Frame();
    EXPECT_FALSE(FEngIsObjectVisible(message)) << "off hides the announcement";
    // The zones are locals of this test while P1 lives on into TearDown, so the pointer must not
    // stay behind.
    P1->neighbourhoodZone = nullptr;
}

TEST_F(FreeRoamHud, CashPickedUpWhileHiddenWaitsUntilTheReadOutShows)
{
    FEObject *bank = Object("Cash_Bank");
    FEObject *data = Object("Cash_data");
    ASSERT_NE(bank, nullptr);
    const int sounds = GetFrontEndSoundCount();
    HUDSetPickedUpCash(Hud, 2500);
    EXPECT_EQ(GetFrontEndSoundCount(), sounds + 1);
    EXPECT_EQ(GetLastFrontEndSound(), 17);
    // No feature has been switched on yet, so these frames run with the read-out off.
    for (int i = 0; i < 3; i++) Frame();
    EXPECT_TRUE(Hud->Bank->Hidden);
    EXPECT_EQ(Hud->Bank->PickedUp, 2500) << "kept while off";
    // On, but the career's engage context is in mode one: still hidden and kept.
    Hud->SetFeatures(P1, 0, 1u << 19);
    sModeOne = true;
    Frame();
    EXPECT_TRUE(Hud->Bank->Hidden);
    EXPECT_FALSE(FEngIsObjectVisible(bank));
    EXPECT_EQ(Hud->Bank->PickedUp, 2500);
    sModeOne = false;
    Frame();
    // The first frame with the feature on and mode one over does everything at once: it shows the
    // read-out, prints the 2,500, starts the animation and sets PickedUp back to 0.
    EXPECT_FALSE(Hud->Bank->Hidden);
    EXPECT_TRUE(FEngIsObjectVisible(bank));
    EXPECT_EQ(Text(bank), "PICKED UP 2,500");
    EXPECT_TRUE(FEngIsObjectScriptRunning(bank, "Cash_Animate"));
    HudAgeScript(bank);
    EXPECT_EQ(Text(data), "12,345");
    EXPECT_EQ(Hud->Bank->PickedUp, 0);
    EXPECT_TRUE(Hud->Bank->Animated);
    Frame();
    EXPECT_FALSE(HudScriptStarted(bank, "Cash_Animate")) << "the amount animates once";
}

TEST_F(FreeRoamHud, AShowcaseRewardShowsFourFramesAfterItsRequest)
{
    Hud->SetFeatures(P1, 0, 1u << 7);
    FEObject *reward = Object("Cash_Reward");
    ASSERT_NE(reward, nullptr);
    const struct
    {
        int Kind;
        const char *Text;   // null: nothing printed
    } cases[] = {{1, "SHOWCASE REWARD: 1,500"}, {3, "SHOWCASE REWARD: 1,500"}, {2, "SHOWCASE BONUS: 1,500"},
                 {4, "SHOWCASE BONUS: 1,500"},  {5, nullptr}};
    for (const auto &c : cases)
    {
        // Blank and hidden again before each request, so that nothing left by the previous kind
        // can pass for this one's result. Kind 5 relies on it: its reward shows and zooms, but the
        // text stays empty.
        HudPrintText(0, reward, "%s", "");
        FEngHideObject(reward);
        // The text shows the sum of the two amounts, 1000 + 500 = 1,500.
        HUDShowShowcaseReward(Hud, c.Kind, 1000, 500);
        for (int frame = 1; frame <= 3; frame++)
        {
            Frame();
            EXPECT_FALSE(FEngIsObjectVisible(reward)) << c.Kind << " frame " << frame;
        }
        HudAgeScript(reward);
        Frame();
        EXPECT_TRUE(FEngIsObjectVisible(reward)) << c.Kind;
        EXPECT_TRUE(HudScriptStarted(reward, "ZoomIn")) << c.Kind;
        EXPECT_EQ(Text(reward), c.Text != nullptr ? c.Text : "") << c.Kind;
        EXPECT_EQ(gShowcaseReward.Pending, 0);
        HudAgeScript(reward);
        Frame();
        EXPECT_FALSE(HudScriptStarted(reward, "ZoomIn")) << "shown once";
    }
}

TEST_F(FreeRoamHud, EntryPointsLeaveAHudWithoutTheElementsAlone)
{
    delete Hud;
    TheRaceParameters.GameMode = RACE_MODE_RACE;
    Hud = new FEngHUD(HudTestPackage::kName, 0);
    // With no Reward element the request is dropped, not left pending. A null HUD is accepted by
    // both entry points as well.
    HUDShowShowcaseReward(Hud, 1, 10, 20);
    EXPECT_EQ(gShowcaseReward.Pending, 0);
    HUDShowShowcaseReward(nullptr, 1, 10, 20);
    HUDSetPickedUpCash(nullptr, 5);
    EXPECT_EQ(gShowcaseReward.Pending, 0);
}

} // namespace
