// The HUD owner: which elements exist by race and mode, what a new feature mask reaches, the
// leader-board layout scripts and the update gate on the package.
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/owner/HUDElement.h"
#include "fe/hud/owner/HudServices.h"
#include "fe/hud/tests/HudTestPackage.h"
#include "fe/hud/position/HudPosition.h"
#include "fe/hud/warnings/HudWarnings.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngScriptStarts.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace
{

// Builds a HUD on a test package, feeds it feature masks and reads back which elements exist,
// which masks they hold, and which objects show and scripts run. The race flags and the HUD-off
// switch are set before the HUD is built, because the constructor decides which elements to make
// and whether to blank the package. After that SetFeatures drives the state: an element takes the
// whole mask when its own trigger bit changes, while the layout scripts follow the combination of
// bits. TearDown clears the global HUD-off switch for the next test.
struct HudOwner : ::testing::Test
{
    HudTestPackage Package;
    void TearDown() override { gHudOffMode = false; }
};

TEST_F(HudOwner, PackageIsBlankedExceptInDragRacesAndHudOffMode)
{
    struct Case
    {
        bool drag, hudOff, elements, blanked;
    };
    // HUD-off mode makes no elements and leaves the package's objects as they were; a drag race
    // makes elements but also skips the blanking.
    for (const Case c : {Case{false, false, true, true}, Case{true, false, true, false}, Case{false, true, false, false}})
    {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag << " hud off " << c.hudOff);
        TheRaceParameters.DragRace = c.drag;
        gHudOffMode = c.hudOff;
        FEngHUD hud(HudTestPackage::kName, 0);
        EXPECT_EQ(hud.HudOff, c.hudOff);
        EXPECT_EQ(hud.WrongWay != nullptr, c.elements);
        EXPECT_EQ(hud.Countdown != nullptr, c.elements);
        EXPECT_EQ(hud.Showcase != nullptr, c.elements);
        EXPECT_EQ(hud.Tach != nullptr, c.elements && !c.drag);
        EXPECT_EQ(hud.DragTach != nullptr, c.elements && c.drag);
        for (const void *element : {(const void *)hud.Turbo, (const void *)hud.Position, (const void *)hud.EngineTemp,
                                    (const void *)hud.Nitrous, (const void *)hud.RaceOver, (const void *)hud.Laps,
                                    (const void *)hud.Board, (const void *)hud.Split, (const void *)hud.GetAway})
            EXPECT_EQ(element != nullptr, c.elements);
        // An object no element drives stays as the package left it unless blanked.
        EXPECT_EQ(FEngIsObjectVisible(HudTestPackage::Object("Getaway_Distance_Backing")), !c.blanked);
        // Offline, the online objects are hidden in every mode.
        for (const char *name : {"Online_DATA_01", "Online_DATA_02", "Online_Timer"})
            EXPECT_FALSE(FEngIsObjectVisible(HudTestPackage::Object(name))) << name;
    }
}

TEST_F(HudOwner, AMaskReachesOnlyTheElementsWhoseTriggerBitChanged)
{
    FEngHUD hud(HudTestPackage::kName, 0);
    WrongWIndi *wrongWay = hud.WrongWay;
    ASSERT_NE(wrongWay, nullptr);
    EXPECT_FALSE(FEngIsObjectVisible(wrongWay->Image)) << "every element starts off";

    // Bits 18 and 25 are dropped before anything else sees the mask.
    hud.SetFeatures(nullptr, (1u << 18) | (1u << 25), 0);
    EXPECT_EQ(hud.FeaturesLow, 0u);

    hud.SetFeatures(nullptr, 1u << 3, 0);
    EXPECT_EQ(wrongWay->ActiveLow, 0u) << "bit 3 is not the wrong-way trigger";
    hud.SetFeatures(nullptr, (1u << 3) | (1u << 14), 0);
    // Bit 14 changed, so the element takes the full mask 0x4008, bit 3 included, not just its
    // trigger.
    EXPECT_EQ(wrongWay->ActiveLow, (1u << 3) | (1u << 14));
    EXPECT_TRUE(wrongWay->IsOn());
    EXPECT_TRUE(FEngIsObjectVisible(wrongWay->Image));
    hud.SetFeatures(nullptr, 1u << 14, 0);
    EXPECT_EQ(wrongWay->ActiveLow, (1u << 3) | (1u << 14)) << "a change of bit 3 alone keeps the old mask";

    // The lap counter shows bits 3, 8 and 10 but only bit 10 hands it a new mask.
    LapCounter *laps = hud.Laps;
    ASSERT_NE(laps, nullptr);
    hud.SetFeatures(nullptr, (1u << 14) | (1u << 10), 0);
    EXPECT_EQ(laps->ActiveLow, (1u << 14) | (1u << 10));
    hud.SetFeatures(nullptr, (1u << 14) | (1u << 10) | (1u << 3) | (1u << 8), 0);
    // The mask passed in is 0x4508, but bit 10 did not change, so the lap counter keeps 0x4400.
    EXPECT_EQ(laps->ActiveLow, (1u << 14) | (1u << 10)) << "bits 3 and 8 alone are no trigger";
    hud.SetFeatures(nullptr, 1u << 14, 0);

    // The countdown's trigger is high bit 17 (bit 49).
    hud.SetFeatures(nullptr, 1u << 14, 1u << 17);
    EXPECT_TRUE(hud.Countdown->IsOn());
    // Clearing bit 14 turns the wrong-way sign off, while high bit 17 is unchanged and the
    // countdown stays on.
    hud.SetFeatures(nullptr, 0, 1u << 17);
    EXPECT_FALSE(wrongWay->IsOn());
    EXPECT_FALSE(FEngIsObjectVisible(wrongWay->Image));
    EXPECT_TRUE(hud.Countdown->IsOn());
}

TEST_F(HudOwner, LayoutScriptsStartOnceButGetawayRestartsOnEveryChange)
{
    TheRaceParameters.GameMode = 7;
    // Counting begins before the HUD is built, because its constructor already starts layout
    // scripts and the first count must include them.
    FEngScriptStarts starts;
    FEngHUD hud(HudTestPackage::kName, 0);
    FEObject *best = HudTestPackage::Object("BestTimeCounter");
    FEObject *style = HudTestPackage::Object("StylePointsGroup");
    const int getaways = starts.Count(best, "Getaway");
    const int styleStarts = starts.Count(style, "LapInfoOffLeaderOff");
    EXPECT_EQ(getaways, 1) << "the constructor's all-on mask shows the leader, its all-off mask not";
    hud.SetFeatures(nullptr, 1u << 3, 0);
    hud.SetFeatures(nullptr, 1u << 4, 0);
    // Masks 0x8 and 0x10 both leave the leader off and each differs from the mask before it, so
    // two more starts take the count from 1 to 3.
    EXPECT_EQ(starts.Count(best, "Getaway"), getaways + 2);
    EXPECT_EQ(starts.Count(style, "LapInfoOffLeaderOff"), styleStarts) << "still running: not restarted";

    // Bit 10 brings lap info and bit 23 the leader board; the style group has a script for each
    // pairing tested here.
    hud.SetFeatures(nullptr, (1u << 10) | (1u << 23), 0);
    EXPECT_TRUE(FEngIsScriptRunning(best, "LeaderOn"));
    EXPECT_TRUE(FEngIsScriptRunning(style, "LapInfoOnLeaderOn"));
    EXPECT_TRUE(FEngIsScriptRunning(HudTestPackage::Object("LeaderBoardGroup"), "LapInfoOn"));
    EXPECT_FALSE(FEngIsObjectVisible(hud.LeaderBottom)) << "lap info covers the board's bottom";
    EXPECT_EQ(starts.Count(best, "Getaway"), getaways + 2) << "the leader is shown: no getaway";
    hud.SetFeatures(nullptr, 0, 0);
    EXPECT_TRUE(FEngIsObjectVisible(hud.LeaderBottom));
    EXPECT_TRUE(FEngIsScriptRunning(style, "LapInfoOffLeaderOff"));
}

// Kept at namespace scope because the link's lambda captures nothing and still has to count its
// calls.
int gShowcaseReads;

TEST_F(HudOwner, UpdateDoesNothingWhileThePackageIsInactive)
{
    gShowcaseReads = 0;
    gHudServiceLinks.ShowcaseSecondsLeft = [] {
        gShowcaseReads++;
        return 0.0f;
    };
    FEngHUD hud(HudTestPackage::kName, 0);
    // High bit 2 turns the showcase on, so the read count tells whether an update reached the
    // elements.
    hud.SetFeatures(nullptr, 0, 1u << 2);
    hud.Update(nullptr, nullptr);
    EXPECT_EQ(gShowcaseReads, 1);
    // The HUD outlives its package here; the second update has to stop at the gate, leaving the
    // count at 1.
    FEngPopPackage(HudTestPackage::kName);
    ASSERT_FALSE(FEngIsPackageActive(HudTestPackage::kName));
    hud.Update(nullptr, nullptr);
    EXPECT_EQ(gShowcaseReads, 1);
    // The links are global, so the counting lambda is taken out again before later tests.
    gHudServiceLinks = HudServiceLinks{};
}

} // namespace
