// The statistics panel: its lines by kind of race, a negative statistic printed with two decimals,
// and the drag race's messages, each once a race, none for a reaction distance of 0, the finish
// at 400 m along the strip.
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/position/HudPosition.h"
#include "fe/hud/stats/DynoTuningStats.h"
#include "fe/hud/tests/HudTestRace.h"
#include "race/RaceLinks.h"
#include "race/coordinator/UnitsOption.h"
#include "race/rules/Race.h"
#include "tools/LanguageWriter.h"
#include "world/paths/TrackPathManager.h"

#include <gtest/gtest.h>

namespace
{

// Each test chooses a kind of race through MakeHud, writes results into the racer's statistics or
// moves the car, and reads the panel's objects by hash after a Frame. The race flags and the units
// are globals read by the HUD, so they are set before it is built. The racers and the language
// table are made before the HUD too, and outlive it.
class StatsPanel : public HudRaceTest
{
  protected:
    LanguageTableFixture *Language = nullptr;
    FEngHUD *Hud = nullptr;

    void SetUp() override
    {
        HudRaceTest::SetUp();
        Language = new LanguageTableFixture(DemoLanguage("ENGLISH"));
        SetMetricUnits(false);
        MakeRacers(1);
    }
    void TearDown() override
    {
        // The HUD is deleted before the language table and the racers it was built on. The units
        // are set back to imperial because the option is a global.
        delete Hud;
        SetMetricUnits(false);
        delete Language;
        HudRaceTest::TearDown();
    }
    void MakeHud(bool drag, bool drift)
    {
        // Both flags are written each time, so a kind chosen for an earlier HUD does not carry
        // over into the next.
        TheRaceParameters.DragRace = drag ? 1 : 0;
        TheRaceParameters.DriftTypeRace = drift ? 1 : 0;
        Hud = new FEngHUD(HudTestPackage::kName, 0);
        Hud->SetFeatures(P1, 1u << 11, 0);
        ASSERT_NE(Hud->Stats, nullptr);
        ASSERT_NE(Racer(), nullptr);
    }
    static FEObject *ByHash(uint32_t hash) { return FEngFindObject(HudTestPackage::kName, hash); }
    static std::string TextOf(uint32_t hash) { return Text(ByHash(hash)); }
    void Frame() { Hud->Update(P1, Car1); }
};

const uint32_t kLabels[3] = {0xC8D50791, 0xC8D50792, 0xC8D50793};
// A label and a value with the same index belong to the same line of the panel.
const uint32_t kValues[3] = {0xF3828848, 0xF3828849, 0xF382884A};
const uint32_t kTitle = 0x7121F270, kMessage = 0xD1B15E68, kCurrentLabel = 0x4635CA2C;

TEST_F(StatsPanel, TheLinesFollowTheKindOfRace)
{
    // The title's and the lines' language labels (0: a printed text instead).
    const struct
    {
        const char *What;
        bool Drag, Drift;
        uint32_t Title;
        uint32_t Labels[3];
        int Lines;   // with the current-time line
    } cases[] = {
        {"drag", true, false, STATS_TITLE_DRAG, {STATS_LABEL_REACTION, 0, STATS_LABEL_QUARTER_IMPERIAL}, 3},
        {"drift", false, true, STATS_TITLE_DRIFT, {STATS_LABEL_BEST_LAP, STATS_LABEL_DRIFT_TOTAL, STATS_LABEL_DRIFT_TIME}, 4},
        {"other", false, false, 0x75F903F4, {STATS_LABEL_BEST_LAP, STATS_LABEL_PEAK_G, STATS_LABEL_LATERAL_G}, 4},
    };
    // The other races' title is by the front end's race type (4 here).
    int (*const kind)() = gRaceFrontEndLinks.GetFrontEndRaceKind;
    // The link is a global function pointer: the old one was saved above and is put back at the
    // end, so that other tests find it unchanged.
    gRaceFrontEndLinks.GetFrontEndRaceKind = [] { return 4; };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.What);
        // The old HUD goes before a new one is built on the same package. The pointer is cleared
        // in between, so TearDown cannot delete it a second time if the new one is not completed.
        delete Hud;
        Hud = nullptr;
        MakeHud(c.Drag, c.Drift);
        int lines = 0;
        // The list ends at its own end node and not at null. Drag has the three lines alone; the
        // others add the current-time line, which makes four.
        for (bNode *n = Hud->Stats->Lines.GetHead(); n != Hud->Stats->Lines.EndOfList(); n = n->GetNext()) lines++;
        EXPECT_EQ(lines, c.Lines);
        for (int i = 0; i < 3; i++)
            if (c.Labels[i] != 0)
            {
                EXPECT_EQ(ByHash(kLabels[i])->LabelHash, c.Labels[i]) << i;
            }
        EXPECT_EQ(ByHash(kTitle)->LabelHash, c.Title);
        EXPECT_EQ(Hud->Stats->Message != nullptr, c.Drag);
        if (c.Drag)
        {
            // This is the line with label 0 in the table: its text is printed, because the speed
            // in it depends on the units.
            EXPECT_EQ(TextOf(kLabels[1]), "0-60");
        }
        Frame();
        if (c.Lines == 4)
        {
            EXPECT_EQ(ByHash(kCurrentLabel)->LabelHash, HUD_LABEL_NO_LAP_TIME) << "no lap has started";
        }
    }
    gRaceFrontEndLinks.GetFrontEndRaceKind = kind;
}

TEST_F(StatsPanel, ANegativeStatisticStillPrintsWithTwoDecimals)
{
    MakeHud(false, false);
    const struct
    {
        float Peak, Now;
        const char *PeakText, *NowText;
    } cases[] = {{1.25f, -0.5f, "1.25", "-0.50"}, {0.0f, -2.0f, "0.00", "-2.00"}, {3.5f, 1.75f, "3.50", "1.75"}};
    for (const auto &c : cases)
    {
        // The peak goes to the second line and the present value to the third, so each case tests
        // two numbers, as in 1.25 and -0.50.
        Racer()->Stats.MaxLateralG = c.Peak;
        Racer()->Stats.LateralG = c.Now;
        Frame();
        EXPECT_EQ(TextOf(kValues[1]), c.PeakText);
        EXPECT_EQ(TextOf(kValues[2]), c.NowText);
    }
    // Off: the lines are not updated.
    Hud->SetFeatures(P1, 0, 0);
    // The text must stay at the last case's 1.75; 9.00 would mean the panel was still being
    // updated.
    Racer()->Stats.LateralG = 9.0f;
    Frame();
    EXPECT_EQ(TextOf(kValues[2]), "1.75");
}

TEST_F(StatsPanel, EachDragMessageShowsOnceAndAReactionOfZeroShowsNone)
{
    MakeHud(true, false);
    // With an open track and the start line at 0 percent, the car's distance along the road is its
    // distance from the start, which is what the 400 m finish is measured against.
    TheTrackPathManager.IsLooped = 0;
    TheRace->Lines.Percent[TheRace->Lines.StartLine] = 0.0f;
    FEObject *message = ByHash(kMessage);
    ASSERT_NE(message, nullptr);
    RacingCar *r = Racer();
    r->Stats.LaunchMeasure = 0.0f;   // armed, no distance yet
    r->Stats.TimeTo60 = 0;
    Car1->RoadPosition.Distance = 120.0f;
    // Ageing the script first lets a start made in the following frames be told from an earlier
    // one.
    HudAgeScript(message);
    for (int i = 0; i < 5; i++) Frame();
    EXPECT_FALSE(HudScriptStarted(message, "ZoomIn")) << "nothing to tell yet";

    // Each step sets one result; its message shows once, and later frames leave it.
    const struct
    {
        const char *What;
        void (*Set)(RacingCar *, Car *);
        // Null means that the step must start no message.
        const char *Text;
    } steps[] = {
        {"reaction", [](RacingCar *x, Car *) { x->Stats.LaunchMeasure = 2.0f; }, "REACTION 6.6FT"},
        {"zero to 60", [](RacingCar *x, Car *) { x->Stats.TimeTo60 = 4000 * 5 + 400; }, "0-60 IN  5.10"},
        {"not yet 400 m", [](RacingCar *, Car *c) { c->RoadPosition.Distance = 399.0f; }, nullptr},
        {"finish", [](RacingCar *x, Car *c) {
             // 50000 ticks are 12.50 s, and 50 m/s is 111.8 mph, printed as 111 with the fraction
             // cut off.
             c->RoadPosition.Distance = 400.0f;
             x->Stats.DragMarkTime = 4000 * 12 + 2000;
             x->Stats.DragMarkSpeed = 50.0f;
         }, "12.50 AT 111 MPH"},
    };
    // The results add up: each step keeps those before it, so a later message also shows that the
    // earlier ones do not come back. The reaction of 2 m prints as 6.6 feet, and 20400 ticks as
    // 5.10 s.
    for (const auto &s : steps)
    {
        HudAgeScript(message);
        s.Set(r, Car1);
        Frame();
        EXPECT_EQ(HudScriptStarted(message, "ZoomIn"), s.Text != nullptr) << s.What;
        if (s.Text != nullptr)
        {
            EXPECT_EQ(Text(message), s.Text) << s.What;
        }
        // Aged again, the script must not restart in two more frames although the result is still
        // set.
        HudAgeScript(message);
        Frame();
        Frame();
        EXPECT_FALSE(HudScriptStarted(message, "ZoomIn")) << s.What << ": once";
    }
    EXPECT_TRUE(Hud->Stats->FinishShown && Hud->Stats->ZeroToShown && Hud->Stats->ReactionShown);
}

TEST_F(StatsPanel, MetricDragMessagesUseMetresAndTheHundred)
{
    // The units are switched before the HUD is built; TearDown switches them back.
    SetMetricUnits(true);
    MakeHud(true, false);
    RacingCar *r = Racer();
    r->Stats.LaunchMeasure = 2.5f;
    // In metric units the time to 100 is the one used, and 28000 ticks read as 7.00. The reaction
    // stays in metres, so 2.5 prints unchanged.
    r->Stats.TimeTo100 = 4000 * 7;
    Frame();
    // The reaction is checked last: it is the message left on show.
    EXPECT_EQ(Text(ByHash(kMessage)), "REACTION 2.5m");
    EXPECT_EQ(TextOf(kLabels[1]), "0-100");
    EXPECT_EQ(ByHash(kLabels[2])->LabelHash, STATS_LABEL_QUARTER_METRIC);
    EXPECT_EQ(TextOf(kValues[0]), "2.5m");
    EXPECT_EQ(TextOf(kValues[1]), " 7.00");
}

} // namespace
