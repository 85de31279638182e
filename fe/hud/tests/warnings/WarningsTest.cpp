// The wrong-way image's fades, the start countdown's numbers and growth, and the showcase clock.
#include "base/WorldTime.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/owner/HudServices.h"
#include "fe/hud/tests/HudTestPackage.h"
#include "fe/hud/tests/HudTestRace.h"
#include "race/coordinator/UnitsOption.h"
#include "race/rules/RaceRuleLinks.h"
#include "fe/hud/warnings/HudWarnings.h"
#include "feng/screens/FEngFunctions.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceSession.h"

#include "feng/tests/FEngScriptStarts.h"

#include <gtest/gtest.h>

namespace
{

struct HudWarnings : ::testing::Test
{
    HudTestPackage Package;
    void TearDown() override
    {
        RaceSessionDestroy();
        gHudServiceLinks = HudServiceLinks{};
    }
};

TEST_F(HudWarnings, WrongWayImageFadesInAndOutOncePerTurn)
{
    Player player(0, 0);
    FEngScriptStarts starts;
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(&player, 1u << 14, 0);
    FEObject *image = hud.WrongWay->Image;
    ASSERT_NE(image, nullptr);
    auto frames = [&](int wrongWay) {
        player.wrongWay = (uint8_t)wrongWay;
        for (int i = 0; i < 3; i++) hud.Update(&player, nullptr);
    };
    frames(0);
    EXPECT_EQ(starts.Count(image, "FadeOut"), 0) << "never faded in";
    frames(1);
    EXPECT_EQ(starts.Count(image, "FadeIn"), 1);
    frames(0);
    EXPECT_EQ(starts.Count(image, "FadeOut"), 1);
    frames(1);
    EXPECT_EQ(starts.Count(image, "FadeIn"), 2);
    EXPECT_FALSE(FEngIsObjectVisible(hud.WrongWay->CountDown)) << "the online countdown is for online races";
}

TEST_F(HudWarnings, CountdownCountsThreeTwoOneGoWhileGrowingAndFading)
{
    RaceSessionCreate();
    TheRace->CountdownStep = 1.0f;
    TheRace->CountdownStartTime = Timer(4000);
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(nullptr, 0, 1u << 17);
    FEObject *text = hud.Countdown->Text;
    ASSERT_NE(text, nullptr);
    float cx0, cy0, w0, h0, l, t;
    FEngGetObjectCenter(text, &cx0, &cy0);
    FEngGetObjectBounds(text, &l, &t, &w0, &h0);
    struct Case
    {
        float seconds;
        const char *shown;   // null: the go label
        uint32_t alpha;
    };
    for (const Case c : {Case{0.0f, "3", 255}, Case{0.5f, "3", 180}, Case{1.5f, "2", 180}, Case{2.5f, "1", 180},
                         Case{3.5f, nullptr, 180}})
    {
        SCOPED_TRACE(c.seconds);
        gWorldTime.Ticks4000 = 4000 + (int32_t)(c.seconds * 4000.0f);
        hud.Update(nullptr, nullptr);
        if (c.shown != nullptr)
            EXPECT_EQ(HudTestPackage::Text(text), c.shown);
        else
            EXPECT_EQ(text->LabelHash, HUD_LABEL_GO);
        EXPECT_EQ(FEngGetObjectARGB(text) >> 24, c.alpha);
        float cx, cy;
        FEngGetObjectCenter(text, &cx, &cy);
        EXPECT_FLOAT_EQ(cx, cx0);
        EXPECT_FLOAT_EQ(cy, cy0);
    }
    // One interval after the start the text goes.
    TheRace->GoTime = Timer(20000);
    gWorldTime.Ticks4000 = 20000 + 4400;
    hud.Update(nullptr, nullptr);
    EXPECT_FALSE(FEngIsObjectVisible(text));
}

float gShowcaseLeft;

TEST_F(HudWarnings, ShowcaseClockPrintsTheTimeLeftAndTurnsRedUnderTenSeconds)
{
    gHudServiceLinks.ShowcaseSecondsLeft = [] { return gShowcaseLeft; };
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(nullptr, 0, 1u << 2);
    FEObject *time = hud.Showcase->Time;
    ASSERT_NE(time, nullptr);
    gShowcaseLeft = 65.25f;
    hud.Update(nullptr, nullptr);
    EXPECT_EQ(HudTestPackage::Text(time), " 1:05.25");
    EXPECT_TRUE(FEngIsScriptRunning(time, "Animate"));
    gShowcaseLeft = 9.5f;
    hud.Update(nullptr, nullptr);
    EXPECT_EQ(HudTestPackage::Text(time), " 9.50");
    EXPECT_TRUE(FEngIsScriptRunning(time, "Animate_RED"));
    gShowcaseLeft = 0.0f;
    hud.Update(nullptr, nullptr);
    EXPECT_EQ(HudTestPackage::Text(time), " 9.50") << "no time left: the text stays";
}

// The getaway meter, over a race of the player and one other car.
class HudGetAway : public HudRaceTest
{
  protected:
    void SetUp() override
    {
        HudRaceTest::SetUp();
        TheRaceParameters.GameMode = RACE_MODE_GET_AWAY;
        MakeRacers(1);
        PlacePlayer(1);
    }
    void TearDown() override
    {
        gRaceRuleLinks.IsQuickRaceGetAway = nullptr;
        SetMetricUnits(false);
        HudRaceTest::TearDown();
    }
    // The distance between the two cars: positive with the player behind.
    void Behind(float metres)
    {
        Racer()->Gap = metres > 0.0f ? metres : 0.0f;
        RacingCar *other = TheRace->Order[0] == Racer() ? TheRace->Order[1] : TheRace->Order[0];
        other->Gap = metres < 0.0f ? -metres : 0.0f;
    }
};

TEST_F(HudGetAway, TheLeadMessageShowsOncePerChangeOfSign)
{
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 0, 1u << 6);
    GetAwayMeter *meter = hud.GetAway;
    ASSERT_NE(meter, nullptr);
    TheRace->Stage = RACE_STAGE_RACING;
    FEObject *message = meter->Message;
    auto frames = [&](float metres, int n) {
        Behind(metres);
        for (int i = 0; i < n; i++) hud.Update(P1, Car1);
    };
    frames(-20.0f, 6);   // past the start message's stages
    // A label put back to 0 shows whether a message came since.
    message->LabelHash = 0;
    frames(-30.0f, 3);
    EXPECT_EQ(message->LabelHash, 0u) << "still ahead: no message";
    EXPECT_FLOAT_EQ(meter->LastDistance, -30.0f);
    frames(15.0f, 1);
    EXPECT_EQ(message->LabelHash, HUD_LABEL_GETAWAY_BEHIND);
    EXPECT_TRUE(FEngIsScriptRunning(message, "ZoomIn"));
    message->LabelHash = 0;
    frames(20.0f, 3);
    EXPECT_EQ(message->LabelHash, 0u) << "once per change";
    EXPECT_EQ(FEngGetObjectARGB(meter->Bar), 0xFF950000u);
    frames(-5.0f, 1);
    EXPECT_EQ(message->LabelHash, HUD_LABEL_GETAWAY_AHEAD);
    EXPECT_EQ(FEngGetObjectARGB(meter->Bar), 0xFF30CF30u);
}

TEST_F(HudGetAway, TheTargetIs300MetresOr304Point9AndAQuickRaceStartsAtPlusOrMinus7Point6175)
{
    for (const bool metric : {true, false})
    {
        SCOPED_TRACE(metric);
        SetMetricUnits(metric);
        FEngHUD hud(HudTestPackage::kName, 0);
        hud.SetFeatures(P1, 0, 1u << 6);
        Behind(50.0f);
        EXPECT_FLOAT_EQ(hud.GetAway->Distance(P1), 50.0f);
        Behind(-400.0f);
        EXPECT_FLOAT_EQ(hud.GetAway->Distance(P1), metric ? -300.0f : -304.9f) << "never below the target";
        hud.Update(P1, Car1);
        EXPECT_EQ(hud.GetAway->Text->LabelHash, metric ? HUD_LABEL_METRES : HUD_LABEL_FEET);
        EXPECT_EQ(Text(hud.GetAway->Number), metric ? "300" : "1,000");
    }
    gRaceRuleLinks.IsQuickRaceGetAway = [] { return true; };
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 0, 1u << 6);
    Behind(100.0f);
    hud.Update(P1, Car1);
    EXPECT_FLOAT_EQ(hud.GetAway->LastDistance, -7.6175f) << "the leading car's owner, before the start";
    PlacePlayer(2);
    hud.Update(P1, Car1);
    EXPECT_FLOAT_EQ(hud.GetAway->LastDistance, 7.6175f);
}

} // namespace
