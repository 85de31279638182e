// The message queue, the race clock and lap counter, split times and the race-over message.
#include "base/WorldTime.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/position/HudPosition.h"
#include "fe/hud/tests/HudTestRace.h"
#include "feng/FEDatabase.h"
#include "feng/screens/FEngFunctions.h"

#include <gtest/gtest.h>

namespace
{

// Each test sets up racers, builds a HUD with one feature bit switched on, writes the race's and
// racer's fields as the race code would, and reads the screen objects by name after an update.
// Racers and settings come before the HUD, and At comes before the update that should see the new
// time. Times in the race data are in ticks, 4000 to the second, the same unit as the world clock.
class HudPosition : public HudRaceTest
{
  protected:
    void SetUp() override
    {
        HudRaceTest::SetUp();
        gWorldTime.TimeStep = 1.0f / 60.0f;
        // The profile is a global that outlives a test, so player 0's mode is put back here.
        // Player 1's is not, and a test that changes it must restore it.
        TheFEDatabase.Profiles[0].Game.Players[0].SplitTimeMode = 0;
    }
    // The time counts from the fixed start at 40000 and not from the previous call: At(3.0f) is
    // tick 52000 whatever came before.
    void At(float seconds) { gWorldTime.Ticks4000 = 40000 + (int32_t)(seconds * 4000.0f); }
};

TEST_F(HudPosition, MessagesShowOneAfterAnotherAndAFullQueueShowsItsOldestAtOnce)
{
    FEngHUD hud(HudTestPackage::kName, 0);   // pushes the package
    // This queue stands apart from the HUD's own and runs on the seconds handed to Update, so the
    // world clock plays no part in the test.
    HUDMessageQueue q;
    q.Text = Object("Hurry_Text");
    ASSERT_NE(q.Text, nullptr);
    // Four messages fill the queue. Push alone puts nothing on screen while there is room.
    for (const char *m : {"one", "two", "three", "four"}) q.Push(m);
    EXPECT_EQ(q.Count, 4);
    EXPECT_FALSE(q.Running());
    EXPECT_EQ(q.Push("five"), 4) << "the oldest left the queue to make room";
    EXPECT_EQ(Text(q.Text), "one") << "shown at once";
    EXPECT_TRUE(q.Running());
    EXPECT_TRUE(FEngIsObjectVisible(q.Text));
    // 1.5 s each, then the next.
    for (int i = 0; i < 89; i++) q.Update(1.0f / 60.0f);
    // 89 steps of a sixtieth are 1.483 s, just short of the message's time.
    EXPECT_EQ(Text(q.Text), "one");
    // Ninety steps come to 1.5 s, but a sum of float sixtieths need not land exactly on it, so one
    // more step takes the clock clearly past.
    q.Update(1.0f / 60.0f);
    q.Update(1.0f / 60.0f);
    EXPECT_EQ(Text(q.Text), "two");
    // 455 steps are about 7.6 s, more than the 6 s that "two" to "five" need. The last text stays
    // in the object, and hiding the object is what takes it off the screen.
    for (int i = 0; i < 5 * 91; i++) q.Update(1.0f / 60.0f);
    EXPECT_EQ(Text(q.Text), "five") << "the new message was kept";
    EXPECT_FALSE(FEngIsObjectVisible(q.Text)) << "nothing waits and the clock has run out";
}

TEST_F(HudPosition, TheRaceClockStandsForThreeSecondsAfterALap)
{
    // One opponent and the player make two racers, which is the "/2" read below.
    MakeRacers(1);
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 1u << 9, 0);
    RacingCar *r = Racer();
    PlacePlayer(2);
    TheRace->RaceTime = 60 * 4000;
    At(0.0f);
    hud.Update(P1, Car1);
    // 40 ticks are a hundredth of a second. The race time has moved on in the frame that completes
    // the lap, yet the read-out is expected to stand at the minute.
    TheRace->RaceTime = 60 * 4000 + 40;
    At(0.01f);
    // The flag is raised for a single update, as for one frame of a race. Left at 1, it would
    // report a completed lap to the later updates as well.
    r->LapCompleted = 1;
    hud.Update(P1, Car1);
    r->LapCompleted = 0;
    EXPECT_EQ(Text(Object("RacePositionNumber")), "2");
    EXPECT_EQ(Text(Object("NumberRacers")), "/2");
    const std::string atLap = Text(Object("RaceTime"));
    EXPECT_EQ(atLap, " 1:00.00");
    TheRace->RaceTime = 62 * 4000;
    // The lap came at 0.01 s, so this is 2.99 s later and the clock still stands; 3.01 s is the
    // full three seconds, and it shows the race time again.
    At(3.0f);
    hud.Update(P1, Car1);
    EXPECT_EQ(Text(Object("RaceTime")), atLap) << "frozen";
    At(3.01f);
    TheRace->RaceTime = 63 * 4000;
    hud.Update(P1, Car1);
    EXPECT_EQ(Text(Object("RaceTime")), " 1:03.00");
}

// The lap read-out counts the laps of the race being run, not the race settings it was set up
// from (an online race takes its laps from the game's room, a quick race's settings may say more).
TEST_F(HudPosition, TheLapCountIsTheRunningRacesNotTheSettings)
{
    MakeRacers(0);
    const struct
    {
        int Settings, Race;
        // The settings are larger in one case and smaller in the others, so neither reading them
        // nor taking the larger or smaller of the two numbers would pass.
        const char *Shown;
    } cases[] = {{3, 2, "/ 2"}, {2, 3, "/ 3"}, {1, 5, "/ 5"}};
    for (const auto &c : cases)
    {
        TheRaceParameters.LapCount = c.Settings;
        TheRace->LapCount = c.Race;
        // A new HUD is built for each case after both counts are set, and it is gone before the
        // next case begins.
        FEngHUD hud(HudTestPackage::kName, 0);
        hud.SetFeatures(P1, 1u << 10, 0);
        At(0.0f);
        hud.Update(P1, Car1);
        EXPECT_EQ(Text(Object("NumberLaps")), c.Shown) << c.Settings << " in the settings";
    }
}

TEST_F(HudPosition, LapClockBestLapAndLapTitle)
{
    MakeRacers(0);
    TheRaceParameters.LapCount = 3;
    TheRace->LapCount = 3;
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 1u << 10, 0);
    RacingCar *r = Racer();
    FEObject *current = Object("CurrentLapTime");
    At(0.0f);
    // The start line has no crossing time yet, so the current lap shows a label in place of a
    // time. The lap number is the counter plus one: 0 reads as lap 1.
    hud.Update(P1, Car1);
    EXPECT_EQ(current->LabelHash, HUD_LABEL_NO_LAP_TIME) << "no lap start yet";
    EXPECT_EQ(Text(Object("BestLapTime")), "--:--:--");
    EXPECT_EQ(Text(Object("NumberLaps")), "/ 3");
    EXPECT_EQ(Text(Object("LapNumber")), " 1");

    // The first lap ends at 50 s; the clock shows it for 3 s, its title for 2 s.
    r->LineTime[TheRace->Lines.StartLine] = gWorldTime.Ticks4000;
    At(50.0f);
    r->LapCounter = 1;
    r->LapsCompleted = 1;
    // Lap times are indexed from 1, so entry 1 is the first lap; 200000 ticks read as 50.00.
    r->LapTime[1] = 50 * 4000;
    r->LapCompleted = 1;
    // The last crossing of the start line is where the running lap's clock counts from. Moved to
    // 50 s here, it gives 3.50 at 53.5 s; left at the first crossing, it would give the whole time
    // since the start.
    r->LineTime[TheRace->Lines.StartLine] = gWorldTime.Ticks4000;
    hud.Update(P1, Car1);
    r->LapCompleted = 0;
    EXPECT_EQ(Text(current), "50.00");
    EXPECT_EQ(Text(Object("LapNumber")), " 2");
    EXPECT_EQ(Text(Object("BestLapTime")), "50.00");
    EXPECT_TRUE(FEngIsObjectVisible(Object("Lap_Time_Text")));
    EXPECT_EQ(Object("Lap_Time_Title")->LabelHash, HUD_LABEL_LAP_TIME) << "the first lap is no new best";
    // 2.5 s after the lap falls between the two limits: the title has gone and the time still
    // stands.
    At(52.5f);
    hud.Update(P1, Car1);
    EXPECT_EQ(Text(current), "50.00");
    EXPECT_FALSE(FEngIsObjectVisible(Object("Lap_Time_Title")));
    At(53.5f);
    hud.Update(P1, Car1);
    EXPECT_EQ(Text(current), " 3.50") << "the new lap's clock runs";

    // A faster second lap is a new best.
    At(95.0f);
    // The second lap's 45 s beats the 50 s of the first, so the title changes and the best lap is
    // replaced.
    r->LapCounter = 2;
    r->LapsCompleted = 2;
    r->LapTime[2] = 45 * 4000;
    r->LapCompleted = 1;
    hud.Update(P1, Car1);
    EXPECT_EQ(Object("Lap_Time_Title")->LabelHash, HUD_LABEL_NEW_BEST_LAP);
    EXPECT_EQ(Text(Object("BestLapTime")), "45.00");

    // That lap was the last: the lap counter goes off at the finish while its title shows; the
    // title and time keep their 2 s and then go.
    EXPECT_TRUE(FEngIsObjectVisible(Object("Lap_Time_Title")));
    // The new mask replaces the old one, so bit 10, the lap counter's, is now off. The updates at
    // 96.9 s and 97.0 s are 1.9 s and exactly 2 s after the lap.
    hud.SetFeatures(P1, 1u << 2, 0);
    At(96.9f);
    hud.Update(P1, Car1);
    EXPECT_TRUE(FEngIsObjectVisible(Object("Lap_Time_Title")));
    At(97.0f);
    hud.Update(P1, Car1);
    EXPECT_FALSE(FEngIsObjectVisible(Object("Lap_Time_Title")));
    EXPECT_FALSE(FEngIsObjectVisible(Object("Lap_Time_Text")));
}

TEST_F(HudPosition, PointToPointAndStyleEventsShowTheirShareDone)
{
    MakeRacers(0);
    TheRaceParameters.LapCount = 1;
    TheRaceParameters.EventId = 4176;
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 1u << 10, 0);
    // The share is cut to a whole number, not rounded: 42.7 reads 42, where rounding would give
    // 43. It is padded to three places before the percent sign.
    Racer()->TrackPercent = 42.7f;
    hud.Update(P1, Car1);
    EXPECT_EQ(Text(Object("NumberLaps")), " 42%");
    EXPECT_FALSE(FEngIsObjectVisible(Object("LapNumber")));
    EXPECT_EQ(Object("LapText")->LabelHash, HUD_LABEL_PERCENT_DONE);
}

TEST_F(HudPosition, SplitModeThreeWaitsForTheSecondLapAndASplitHidesThreeSecondsLater)
{
    MakeRacers(0);
    TheFEDatabase.Profiles[0].Game.Players[0].SplitTimeMode = 3;
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 1u << 7, 0);
    RacingCar *r = Racer();
    FEObject *text = Object("SplitTimeText");
    At(0.0f);
    // The completed-lap flag stays up over both updates, so it is the lap counter that tells the
    // second lap from the first.
    r->LapCounter = 1;
    r->LapTime[1] = 50 * 4000;
    r->LapCompleted = 1;
    hud.Update(P1, Car1);
    EXPECT_EQ(Text(text), "") << "nothing after the first lap";
    r->LapCounter = 2;
    // 48 s against the first lap's 50 s gives -2.00, and a gain runs the green script. The split
    // appears at 0 s, so 2.9 s is still inside its time and 3.0 s is its end.
    r->LapTime[2] = 48 * 4000;
    hud.Update(P1, Car1);
    r->LapCompleted = 0;
    EXPECT_TRUE(FEngIsObjectVisible(text));
    EXPECT_EQ(Text(text), "-2.00");
    EXPECT_TRUE(FEngIsScriptRunning(text, "ZoominGreen"));
    At(2.9f);
    hud.Update(P1, Car1);
    EXPECT_TRUE(FEngIsObjectVisible(text));
    At(3.0f);
    hud.Update(P1, Car1);
    EXPECT_FALSE(FEngIsObjectVisible(text));
}

// The player options' split-time mode 4 is off: a completed second lap, which mode 3 splits,
// shows nothing; the other player's mode does not count.
TEST_F(HudPosition, SplitModeFourShowsNoSplit)
{
    MakeRacers(0);
    TheFEDatabase.Profiles[0].Game.Players[0].SplitTimeMode = PLAYER_OPTION_SPLIT_TIME_OFF;
    // Player 1 gets the mode that would show a split, so a HUD reading the wrong player's option
    // would fail here.
    TheFEDatabase.Profiles[0].Game.Players[1].SplitTimeMode = 3;
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 1u << 7, 0);
    RacingCar *r = Racer();
    At(0.0f);
    r->LapCounter = 2;
    r->LapTime[1] = 50 * 4000;
    r->LapTime[2] = 48 * 4000;
    r->LapCompleted = 1;
    hud.Update(P1, Car1);
    EXPECT_EQ(Text(Object("SplitTimeText")), "") << "mode 3 would show -2.00";
    // SetUp resets player 0's mode alone, so this one is put back by hand.
    TheFEDatabase.Profiles[0].Game.Players[1].SplitTimeMode = 0;
}

// Crossing the line 37.46 s after the leader: the split reads that time behind, signed, in red.
TEST_F(HudPosition, AFinishBehindTheFinishedLeaderSplitsPositiveAndRed)
{
    MakeRacers(1);
    PlacePlayer(2);
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 1u << 7, 0);
    RacingCar *r = Racer();
    RacingCar *leader = TheRace->GetRacer(0);
    // With the player placed second, racer 0 must be someone else; otherwise the times below would
    // be compared with themselves.
    ASSERT_NE(leader, r);
    leader->Status = RACING_CAR_NORMAL_COMPLETION;
    leader->FinishTime = 100 * 4000;
    r->Status = RACING_CAR_NORMAL_COMPLETION;
    // 37 s and 46 hundredths of 40 ticks each put the player 37.46 s behind. The text reads +37.4:
    // the last digit is dropped, not rounded up to 37.5.
    r->FinishTime = 100 * 4000 + 37 * 4000 + 46 * 40;
    r->LapCounter = 2;
    r->LapCompleted = 1;
    At(140.0f);
    hud.Update(P1, Car1);
    FEObject *text = Object("SplitTimeText");
    EXPECT_TRUE(FEngIsObjectVisible(text));
    EXPECT_EQ(Text(text), "+37.4");
    EXPECT_TRUE(FEngIsScriptRunning(text, "ZoominRed"));
}

TEST_F(HudPosition, RaceOverMessageByFinishState)
{
    MakeRacers(1);
    PlacePlayer(1);
    TheRaceParameters.OpponentCount = 1;
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 1u << 2, 0);
    RacingCar *r = Racer();
    FEObject *message = Object("RaceOverMessage");
    // 115 s and 38 hundredths read as 1:55.38.
    r->FinishTime = (60 + 55) * 4000 + 38 * 40;
    r->Status = RACING_CAR_NORMAL_COMPLETION;
    hud.Update(P1, Car1);
    EXPECT_TRUE(FEngIsScriptRunningHash(message, HUD_SCRIPT_RACE_OVER));
    // The line break and the time are checked, but not the position word itself, so the test does
    // not depend on its wording.
    const std::string finished = Text(message);
    EXPECT_NE(finished.find('\n'), std::string::npos) << "the position word on its own line";
    EXPECT_NE(finished.find(" 1:55.38"), std::string::npos) << finished;
    r->Status = RACING_CAR_KNOCKED_OUT;
    hud.Update(P1, Car1);
    EXPECT_EQ(message->LabelHash, HUD_LABEL_KNOCKED_OUT);
    // The label is cleared so that the next state can be seen to write nothing; the knocked-out
    // label would otherwise still be there.
    message->LabelHash = 0;
    r->Status = RACING_CAR_SMOKESHOW_TIMEUP;
    hud.Update(P1, Car1);
    EXPECT_EQ(message->LabelHash, 0u) << "state 10 shows nothing";
}

TEST_F(HudPosition, ThePositionWordIsTheLastPlacesOwnForTheLastRacer)
{
    MakeRacers(2);
    for (int place : {1, 2, 3})
    {
        PlacePlayer(place);
        // The table starts at index 0 for first place. Two opponents make three racers, so third
        // is also last and gets the last-place label in place of the table's third entry.
        const uint32_t expected = place == 3 ? HUD_LABEL_LAST_PLACE : kHudPositionLabels[place - 1];
        EXPECT_EQ(RaceOverPositionLabel(P1), expected) << place;
    }
}

} // namespace
