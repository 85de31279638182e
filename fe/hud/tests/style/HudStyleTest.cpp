// The style-point display: scored moments merged into pop-ups and drawn with their colours and
// multipliers, the drift angle, and the running and finished drift on the drift gauge.
#include "base/WorldTime.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/style/HudStyle.h"
#include "fe/hud/tests/HudTestPackage.h"
#include "feng/screens/FEngFunctions.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Each test calls Make for the kind of race it needs, hands moments to the HUD as the scoring code
// would, and runs frames by hand. HUDTakeStyleMoments shares the moments out: a drift goes to the
// gauge and the others become pop-ups in the spread. The tests then read the pop-up list or the
// screen objects.
struct HudStyle : ::testing::Test
{
    HudTestPackage Package;
    FEngHUD *Hud = nullptr;

    void Make(bool drift)
    {
        // The race kind is set before the HUD is built, and in both directions, so that a drift
        // race in one test does not leak into the next.
        TheRaceParameters.DriftTypeRace = drift ? 1 : 0;
        gWorldTime.Ticks4000 = 40000;
        Hud = new FEngHUD(HudTestPackage::kName, 0);
        Hud->SetFeatures(nullptr, (1u << 17) | (1u << 31), 0);
        ASSERT_NE(Hud->Spread, nullptr);
        ASSERT_NE(Hud->Drift, nullptr);
    }
    void TearDown() override { delete Hud; }
    void Frame(float seconds = 0.0f)
    {
        gWorldTime.Ticks4000 += (int32_t)(seconds * 4000.0f);
        Hud->Update(nullptr, nullptr);
    }
    static HudMomentReport Moment(int type, float points, float multiplier = 1.0f, int state = 0)
    {
        // The label is made from the type, so different types have different labels and none is
        // the drift label unless a test sets it.
        return {type, points, multiplier, state, 0x1000u + (uint32_t)type, false};
    }
};

TEST_F(HudStyle, MomentsOfOneTypeMergeAndANegativeOneGoesFirstInTheLossColour)
{
    Make(false);
    CunningStuntSpread &spread = *Hud->Spread;
    const HudMomentReport first[] = {Moment(5, 100.0f), Moment(7, 40.0f)};
    HUDTakeStyleMoments(Hud, first, 2);
    // Type 5 comes a second time with 150 points. It updates the waiting pop-up, whose points
    // become 150 and not the sum of 250, so four moments leave three pop-ups.
    const HudMomentReport more[] = {Moment(5, 150.0f), Moment(9, -50.0f)};
    HUDTakeStyleMoments(Hud, more, 2);
    ASSERT_EQ(spread.PopupCount(), 3) << "type 5 merged";
    HUDStyleMoment *head = spread.Popups.GetHead();
    EXPECT_EQ(head->TypeIndex, 9) << "the negative one in front";
    EXPECT_EQ(head->GetNext()->Points, 150.0f) << "the merged one took the new points";
    // The frame draws the pop-up at the head of the list, so the loss is seen before the older
    // gains.
    Frame();
    EXPECT_EQ(HudTestPackage::Text(spread.TrickPoint), "-50");
    EXPECT_EQ(FEngGetObjectARGB(spread.TrickPoint), (uint32_t)HUD_STYLE_LOSS_COLOUR);
    EXPECT_EQ(FEngGetObjectARGB(spread.TrickType), (uint32_t)HUD_STYLE_LOSS_COLOUR);
    Frame(1.1f);
    EXPECT_EQ(spread.PopupCount(), 2) << "a pop-up among several goes after half a second";

    // The new mask leaves out bit 17, which is the one that turns the scores on.
    Hud->SetFeatures(nullptr, 1u << 31, 0);
    HUDTakeStyleMoments(Hud, first, 1);
    EXPECT_EQ(spread.PopupCount(), 2) << "no moments while the scores are off";
}

TEST_F(HudStyle, AMomentShowsItsPointsPerMultiplier)
{
    Make(false);
    const struct
    {
        float Points, Multiplier;
        uint32_t Label;
        const char *Text;
    } cases[] = {
        {300.0f, 3.0f, 0x1000, "+100x3"},
        {80.0f, 1.0f, 0x1000, "+80"},
        {80.0f, 0.4f, 0x1000, "+80"},  // a multiplier below 1 divides as 1
        {300.0f, 3.0f, HUD_LABEL_DRIFT_POINTS, "+300"},
    };
    for (const auto &c : cases)
    {
        HUDStyleMoment m;
        m.Points = c.Points;
        // The multiplier is rounded to the nearest whole number: 3.0 gives 3, and 0.4 gives 0,
        // which is the case the drawing must not divide by.
        m.Multiplier = (int)(c.Multiplier + 0.5f);
        m.Label = c.Label;
        // The moment is drawn directly, without passing through the list. 300 points at x3 read as
        // 100 each, while the drift label shows the full 300 with no multiplier.
        Hud->Spread->DrawMoment(m, Hud->Spread->TrickType, Hud->Spread->TrickPoint);
        EXPECT_EQ(HudTestPackage::Text(Hud->Spread->TrickPoint), c.Text) << c.Points << " x " << c.Multiplier;
        EXPECT_EQ(FEngGetObjectARGB(Hud->Spread->TrickPoint), (uint32_t)HUD_STYLE_GAIN_COLOUR);
        EXPECT_EQ(m.Shown, 1);
    }
}

TEST_F(HudStyle, TheDriftAngleIsZeroBackwardsAndNinetyAtMost)
{
    const struct
    {
        float Slip;
        int Gear;
        float Speed;
        // The slip is in radians and the angle in whole degrees: 0.5 is 28.6, cut to 28, and its
        // sign is dropped. 2.0 would be 114 and is held at 90. Gear 0 or a negative speed gives 0.
        int Angle;
    } cases[] = {{0.5f, 3, 20.0f, 28}, {-0.5f, 3, 20.0f, 28}, {2.0f, 3, 20.0f, 90},
                 {0.5f, 0, 20.0f, 0},  {0.5f, 3, -2.0f, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(DriftGauge::ShownAngle(c.Slip, c.Gear, c.Speed), c.Angle) << c.Slip << " " << c.Gear << " " << c.Speed;
}

TEST_F(HudStyle, AFinishedDriftStaysASecondAndARunningOneWhileItIsPushed)
{
    Make(true);
    DriftGauge &gauge = *Hud->Drift;
    HudMomentReport drift = Moment(0, 420.0f, 2.0f);
    // The label, not the type, is what sends the moment to the gauge.
    drift.Label = HUD_LABEL_DRIFT_POINTS;
    HUDTakeStyleMoments(Hud, &drift, 1);
    Frame();
    EXPECT_TRUE(FEngIsObjectVisible(gauge.DriftPoints));
    EXPECT_EQ(HudTestPackage::Text(gauge.DriftPoints), "420");
    // A running drift must be handed over again for each frame: 80 ticks later, with nothing new,
    // the points are gone.
    Frame(0.02f);
    EXPECT_FALSE(FEngIsObjectVisible(gauge.DriftPoints)) << "not pushed again";

    drift.State = HUD_MOMENT_FINISHED;
    // The finishing report carries no points, so the 420 read below can come only from what the
    // gauge kept.
    drift.Points = 0.0f;
    HUDTakeStyleMoments(Hud, &drift, 1);
    Frame(0.5f);
    EXPECT_TRUE(FEngIsObjectVisible(gauge.DriftPoints));
    EXPECT_EQ(HudTestPackage::Text(gauge.DriftPoints), "420") << "a finished drift keeps the points it held";
    // This makes 0.95 s since the finish. The next frame reaches 1.05 s, and one more short frame
    // runs before the check, leaving room for the hiding to follow an update later.
    Frame(0.45f);
    EXPECT_TRUE(FEngIsObjectVisible(gauge.DriftPoints));
    Frame(0.1f);
    Frame(0.02f);
    EXPECT_FALSE(FEngIsObjectVisible(gauge.DriftPoints)) << "gone after a second";
    EXPECT_EQ(Hud->Spread->PopupCount(), 0) << "the drift is the gauge's, not a pop-up";

    // The comment has a time of its own: still up at 1.9 s and gone at 2.1 s.
    HUDShowDriftComment(Hud, 0x2222);
    Frame(1.9f);
    EXPECT_TRUE(FEngIsObjectVisible(gauge.Comment));
    Frame(0.2f);
    EXPECT_FALSE(FEngIsObjectVisible(gauge.Comment));
}

// With the scores on in a circuit race and no points to show, the spread writes nothing on
// screen: the drift rows ("Drift", the multiplier "X0", the progress "0.000") are the drift
// package's alone.
TEST_F(HudStyle, InACircuitRaceTheSpreadShowsNoTextOfItsOwnUntilAMomentScores)
{
    Make(false);
    Frame();
    CunningStuntSpread &spread = *Hud->Spread;
    auto shownTexts = [&spread]() {
        std::string shown;
        for (bPNode *n = spread.Objects.GetHead(); n != spread.Objects.EndOfList(); n = n->GetNext())
        {
            const FEObject *o = (const FEObject *)n->Object;
            const std::string text = HudTestPackage::Text(o);
            // An object counts when it is both visible and has text. The brackets keep the texts
            // apart, so a failure names exactly what was on screen.
            if (FEngIsObjectVisible(o) && !text.empty()) shown += "[" + text + "]";
        }
        return shown;
    };
    EXPECT_EQ(shownTexts(), "");
    const HudMomentReport jump = Moment(5, 100.0f);
    // This shows that the spread was switched on all along, so the empty result above is not that
    // of a display turned off.
    HUDTakeStyleMoments(Hud, &jump, 1);
    Frame();
    EXPECT_TRUE(FEngIsObjectVisible(spread.TrickType)) << "a scored moment still shows";
}

} // namespace
