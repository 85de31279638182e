// The career's encounter invitation: armed once racing in free roam, held back in the first
// stage while the career says so, and the rides of the three opponents.
#include "fe/career/CareerEncounters.h"

#include "ai/AIEncounterLinks.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "feng/FEDatabase.h"
#include "race/rules/RaceParameters.h"
#include "runstate/FrameClock.h"
#include "runstate/GameFlowLinks.h"

#include <gtest/gtest.h>

namespace
{

// A variable outside the fixture, because the GetState lambda captures nothing; tests change it to
// set what the game flow reports.
int sFlowState = 0;

// The encounter record under test sits inside the global career save data, and its behaviour also
// depends on the flow state, race mode and frame clock. SetUp puts these in a known state and
// TearDown sets them back, so that tests do not affect each other.
class CareerEncountersTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TheCareerSaveData = CareerSaveData();
        TheCareerSaveData.Reset(false);
        gGameFlowLinks.GetState = [] { return sFlowState; };
        sFlowState = GAME_FLOW_STATE_RACING;
        TheRaceParameters.GameMode = RACE_MODE_FREE_ROAM;
        SavedStep = TheFrameClock.TimeStep;
        // Half a second is exact in binary, so one update takes 30.0 to 29.5 and the tests can
        // compare floats for equality.
        TheFrameClock.TimeStep = 0.5f;
    }
    void TearDown() override
    {
        ResetGameFlowLinks();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        TheFrameClock.TimeStep = SavedStep;
        TheFEDatabase.GameMode = 0;
        TheCareerSaveData = CareerSaveData();
    }
    RandomEncounterCars &E() { return TheCareerSaveData.Encounters; }
    float SavedStep = 0.0f;
};

TEST_F(CareerEncountersTest, RacingInFreeRoamRunsTheClockDownAndArmsAnIdleInvitation)
{
    ASSERT_EQ(E().InvitationTime, 30.0f);
    E().UpdateInvitation();
    EXPECT_EQ(E().InvitationTime, 29.5f);
    EXPECT_EQ(E().InvitationState, CAREER_INVITATION_ARMED);
    EXPECT_EQ(E().GetInvitationResult(), CAREER_INVITATION_RESULT_ARMED);
    EXPECT_TRUE(E().IsEncounterArmed());

    // The state is forced to shown and the result cleared, so if the next update armed the
    // invitation again, the result would no longer be 0.
    E().InvitationState = CAREER_INVITATION_SHOWN;
    E().ResultCode = 0;
    E().UpdateInvitation();
    EXPECT_TRUE(E().IsInvitationShown());
    EXPECT_EQ(E().GetInvitationResult(), 0) << "only an idle invitation is armed";

    E().ClearInvitation();
    // Clearing leaves the time at 0 and does not go back to the 30 seconds the record has after a
    // reset.
    EXPECT_EQ(E().InvitationTime, 0.0f);
    EXPECT_EQ(E().InvitationState, CAREER_INVITATION_IDLE);
    EXPECT_FALSE(E().IsEncounterArmed());
}

TEST_F(CareerEncountersTest, OutsideFreeRoamRacingNothingMoves)
{
    const struct
    {
        int flow, mode;
    } cases[] = {{GAME_FLOW_STATE_IN_FRONTEND, RACE_MODE_FREE_ROAM}, {GAME_FLOW_STATE_RACING, RACE_MODE_RACE}};
    // Each case breaks just one of the two conditions, first the flow state and then the race
    // mode, so either one alone has to stop the clock.
    for (const auto &c : cases)
    {
        sFlowState = c.flow;
        TheRaceParameters.GameMode = c.mode;
        E().UpdateInvitation();
        EXPECT_EQ(E().InvitationTime, 30.0f);
        EXPECT_EQ(E().InvitationState, CAREER_INVITATION_IDLE);
    }
}

TEST_F(CareerEncountersTest, TheFirstStageHoldsEncountersBackWhileItsFlagIsSet)
{
    CareerSaveData &s = TheCareerSaveData;
    E().InvitationState = CAREER_INVITATION_ARMED;
    // Three things together hold encounters back: this flag, career mode and stage 0. The steps
    // below lift the stage and later the mode while the flag stays set.
    s.CareerFlags[2] = 1;
    TheFEDatabase.GameMode = GAME_MODE_CAREER;
    EXPECT_FALSE(E().IsEncounterArmed());
    EXPECT_FALSE(E().IsEngagedTaskFree());
    s.CurrentStage = 1;
    EXPECT_TRUE(E().IsEncounterArmed());
    EXPECT_TRUE(E().IsEngagedTaskFree());
    CareerTaskRecord task{};
    s.Engage.Task = &task;
    EXPECT_FALSE(E().IsEngagedTaskFree()) << "a task is engaged";
    // The task is a local, so the global pointer has to be cleared before the test ends.
    s.Engage.Task = nullptr;
    s.CurrentStage = 0;
    TheFEDatabase.GameMode = 0;
    EXPECT_TRUE(E().IsEncounterArmed()) << "outside the career";
}

TEST_F(CareerEncountersTest, ThePopupIsShownOrHiddenThroughTheHud)
{
    static int shown, hidden;
    // The counters are static because a lambda without captures can reach them only that way; they
    // are zeroed here since statics keep their values if the test is run again.
    shown = hidden = 0;
    gCareerHudLinks.ShowInvitationPopup = [](bool show) { (show ? shown : hidden)++; };
    E().SetInvitationPopup(true);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(E().IsInvitationShown());
    E().SetInvitationPopup(false);
    EXPECT_EQ(hidden, 1);
    // Hidden is a state apart from idle, and an update arms only an idle invitation, so one that
    // was hidden is not offered again until it is cleared.
    EXPECT_EQ(E().InvitationState, CAREER_INVITATION_HIDDEN);
    EXPECT_FALSE(E().IsInvitationShown());
    ResetCareerHudLinks();
}

TEST_F(CareerEncountersTest, ThreeOpponentRides)
{
    // Comparing addresses shows that callers get the record's own rides, so a change made through
    // the pointer changes the career's data.
    for (int i = 0; i < CAREER_ENCOUNTER_RIDES; i++)
        EXPECT_EQ(E().GetEncounterRide(i), &E().Rides[i]);
    EXPECT_EQ(E().GetEncounterRide(-1), nullptr);
    EXPECT_EQ(E().GetEncounterRide(3), nullptr);
}

// The AI's random encounters read this record: nothing is offered until the invitation is armed,
// then the rides that carry a car; a challenger shows the pop-up, none hides it; the reset
// leaves the invitation idle; an engaged task refuses the challenge.
TEST_F(CareerEncountersTest, TheAIsEncounterLinksReadTheCareersRecord)
{
    InstallCareerEncounterLinks();
    static int shown, hidden;
    shown = hidden = 0;
    gCareerHudLinks.ShowInvitationPopup = [](bool show) { (show ? shown : hidden)++; };
    int count = -1;
    RideInfo rides[AI_ENCOUNTER_RIDES];
    EXPECT_FALSE(gAIEncounterLinks.GetReadyEncounter(&count, rides)) << "idle";

    E().Rides[0].Init(3, 0, 0, 0);
    E().Rides[1].Init(5, 0, 0, 0);
    // The update arms the invitation because SetUp left the game racing in free roam. Filling in
    // the rides alone would not make the encounter ready.
    E().UpdateInvitation();
    ASSERT_TRUE(gAIEncounterLinks.GetReadyEncounter(&count, rides));
    EXPECT_EQ(count, 2) << "the third ride carries no car";
    EXPECT_EQ(rides[0].GetCarType(), 3);
    EXPECT_EQ(rides[1].GetCarType(), 5);
    EXPECT_EQ(rides[2].GetCarType(), -1);

    EXPECT_TRUE(gAIEncounterLinks.AcceptsChallenge());
    CareerTaskRecord task{};
    TheCareerSaveData.Engage.Task = &task;
    EXPECT_FALSE(gAIEncounterLinks.AcceptsChallenge()) << "a task is engaged";
    TheCareerSaveData.Engage.Task = nullptr;

    Car *someCar = reinterpret_cast<Car *>(&task); // only its being set is read
    gAIEncounterLinks.SetChallenger(0, someCar);
    EXPECT_TRUE(E().IsInvitationShown());
    gAIEncounterLinks.SetChallenger(0, nullptr);
    EXPECT_EQ(E().InvitationState, CAREER_INVITATION_HIDDEN);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);

    // The invitation is hidden at this point, and the reset takes it back to idle.
    // GetReadyEncounter then refuses until another update arms it.
    gAIEncounterLinks.ResetEncounter();
    EXPECT_EQ(E().InvitationState, CAREER_INVITATION_IDLE);
    EXPECT_FALSE(gAIEncounterLinks.GetReadyEncounter(&count, rides)) << "reset";
    // The fixture's TearDown does not undo these two sets of links, so the test that installed
    // them has to.
    ResetAIEncounterLinks();
    ResetCareerHudLinks();
}

} // namespace
