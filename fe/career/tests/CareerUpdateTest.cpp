// The career controller end to end with its mailbox, intro and notifier: what a won or lost
// event, a begun story event and the per-frame update in free roam reach.
#include "fe/career/tests/CareerProgressFixture.h"

#include "customization/magazines/SpeechCue.h"
#include "base/WorldTime.h"
#include "fe/career/CareerControllerLinks.h"
#include "fe/career/CareerIntro.h"
#include "fe/career/CareerMapLinks.h"
#include "fe/career/SMSMailbox.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "runstate/FrameClock.h"
#include "feng/FrontEndServiceLinks.h"
#include "runstate/GameFlowLinks.h"

#include <vector>

namespace
{

// A speech sink whose only state is the Busy flag. Cues are dropped and nothing is ever queued, so
// a test decides by that flag alone whether speech is in the way.
class BusySink : public SpeechCueSink
{
  public:
    void Post(const SpeechCue &) override {}
    bool IsPlaying() const override { return Busy; }
    bool IsQueued() const override { return false; }
    bool Busy = false;
};

// A career in free roam with the race in progress: the frames CareerSaveData::Update acts on.
class CareerUpdateTest : public CareerProgressTest
{
  protected:
    // The base fixture is set up first, then the game flow, race mode and coordinator are put in
    // the state the update needs. The old mode and clock are saved before they are changed, since
    // both are globals.
    void SetUp() override
    {
        CareerProgressTest::SetUp();
        gGameFlowLinks.GetState = [] { return (int)GAME_FLOW_STATE_RACING; };
        SavedMode = TheRaceParameters.GameMode;
        TheRaceParameters.GameMode = RACE_MODE_FREE_ROAM;
        Coordinator.State = RCSTATE_RACE_IN_PROGRESS;
        TheRaceCoordinator = &Coordinator;
        SavedRealTime = TheFrameClock.RealTime4000;
    }
    // The base is torn down last, in reverse of SetUp. The coordinator pointer is cleared because
    // it points at a member of this fixture, and the sink because it may be a local of a test that
    // has already ended.
    void TearDown() override
    {
        TheRaceCoordinator = nullptr;
        TheRaceParameters.GameMode = SavedMode;
        TheFrameClock.RealTime4000 = SavedRealTime;
        ResetGameFlowLinks();
        ResetCareerMapLinks();
        ResetSMSTextCounters();
        SetSpeechCueSink(nullptr);
        CareerProgressTest::TearDown();
    }
    static SMSMailbox &Mailbox() { return TheCareerSaveData.Mailbox; }
    // Goes from the name's hash to the message record and from there to its place in the mailbox;
    // a negative index means it was not delivered.
    static bool Has(const char *message)
    {
        return Mailbox().Find(FindSMSRecordByName(bStringHash(message))) >= 0;
    }

    RaceCoordinator Coordinator;
    int SavedMode = 0;
    int32_t SavedRealTime = 0;
};

TEST_F(CareerUpdateTest, AWonEventPostsItsMessageAndALostOneDoesNot)
{
    // Two events with a message each: B is lost and A is won. The final count of 1 shows that the
    // win posted only its own message and that the loss posted none.
    Data.AddEvent("SPRINT_A", 0, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
    Data.AddEvent("SPRINT_B", 0, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
    Data.AddMessage("SMS_AFTER_A", SMS_TRIGGER_EVENT_WON, (int32_t)bStringHash("SPRINT_A"), 0);
    Data.AddMessage("SMS_AFTER_B", SMS_TRIGGER_EVENT_WON, (int32_t)bStringHash("SPRINT_B"), 0);
    Load();
    TheCareerSaveData.EventLost(bStringHash("SPRINT_B"));
    EXPECT_FALSE(Has("SMS_AFTER_B"));
    TheCareerSaveData.EventWon(bStringHash("SPRINT_A"));
    EXPECT_TRUE(Has("SMS_AFTER_A"));
    EXPECT_EQ(Mailbox().Count, 1);
    EXPECT_EQ(Mailbox().UnreadCount, 1);
}

TEST_F(CareerUpdateTest, TheNotifierHearsOfAStoryEventBegunAndOfItsResultWonOrLost)
{
    Data.AddEvent("DDAY_EVENT_A", 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    Load();
    TheCareerSaveData.BeginStoryEvent(Event("DDAY_EVENT_A"));
    // FindSlot takes the kind of entry and gives the slot it waits in, or -1 when none does.
    EXPECT_GE(TheCareerNotifier.FindSlot(2), 0) << "the first D-day follow-ups are scheduled";
    EXPECT_GE(TheCareerNotifier.FindSlot(3), 0);
    EXPECT_EQ(TheCareerNotifier.State, 0);
    // The notifier stays at state 0 after the event begins and moves on only when the result
    // arrives.
    TheCareerSaveData.EventLost(bStringHash("DDAY_EVENT_A"));
    EXPECT_EQ(TheCareerNotifier.State, 3) << "a lost result reaches the notifier too";
    EXPECT_EQ(TheCareerNotifier.DDayDone, 1);
}

TEST_F(CareerUpdateTest, AScheduledEntryWaitsWhileSpeechPlaysAndFiresOnTheFirstFreeFrame)
{
    Load();
    BusySink sink;
    sink.Busy = true;
    SetSpeechCueSink(&sink);
    // With the intro marked as done, the first frame does not start it; a running intro would hold
    // the notifier's clock at 0.
    TheCareerSaveData.IntroState = CAREER_INTRO_DONE;
    TheCareerNotifier.AddToFreeSlot(4000, 5, 0); // the first cue, once

    // The clock counts 4000 ticks a second, so 0.5 + 0.6 seconds make 4400 and the entry due at
    // 4000 is late. It keeps its slot while speech plays and fires 0.1 seconds later, stamped
    // 4800, the time it fired and not the time it was due.
    TheCareerSaveData.Update(0.5f, 0.5f);
    TheCareerSaveData.Update(0.6f, 0.6f);
    EXPECT_EQ(TheCareerNotifier.FirstCueDone, 0) << "speech is playing";
    EXPECT_EQ(TheCareerNotifier.FindSlot(5), 0);
    EXPECT_EQ(TheCareerNotifier.CurrentTime, 4400);
    sink.Busy = false;
    TheCareerSaveData.Update(0.1f, 0.1f);
    EXPECT_EQ(TheCareerNotifier.FirstCueDone, 1);
    EXPECT_EQ(TheCareerNotifier.FindSlot(5), -1);
    EXPECT_EQ(TheCareerNotifier.LastPlayTicks, 4800);
}

TEST_F(CareerUpdateTest, TheIntroRunsOnTheRealClockAndHoldsThePlayTime)
{
    Data.AddMessage("SMS_INSTRUCTION", SMS_TRIGGER_REQUEST, 0, 0);
    Load();
    CareerIntro::Start();
    ASSERT_TRUE(CareerIntro::IsRunning());
    const float played = TheCareerSaveData.PlayTime;
    struct Step
    {
        int32_t Now;
        int State;
    };
    // The first frame at 1000 sets the start of the wait. At 9000 exactly 8000 ticks have passed
    // and state 2 holds; one tick more moves on, and the frame after that reaches state 5. The 5
    // seconds passed to each Update have no effect on these steps.
    const Step steps[] = {{1000, 2}, {9000, 2}, {9001, 3}, {9002, 5}};
    for (const Step &step : steps)
    {
        TheFrameClock.RealTime4000 = step.Now;
        TheCareerSaveData.Update(5.0f, 5.0f);
        EXPECT_EQ(TheCareerSaveData.IntroState, step.State) << step.Now;
    }
    EXPECT_EQ(TheCareerSaveData.PlayTime, played) << "play time stands still during the intro";
    EXPECT_TRUE(Has("SMS_INSTRUCTION"));
    EXPECT_EQ(TheCareerNotifier.CurrentTime, 0);
}

TEST_F(CareerUpdateTest, AFreshCareerStartsItsIntroInFreeRoamAndOnePastItsCarChoiceOrItsIntroDoesNot)
{
    struct Case
    {
        const char *What;
        uint8_t CarChosen;
        int IntroState;
        int Expected; // -1: running
    };
    // Only the first row meets both conditions for starting: no car chosen and intro state 0. Each
    // of the other rows breaks one of them, and its state must stay as it was.
    const Case cases[] = {
        {"a fresh career", 0, 0, -1},
        {"a career whose car was chosen", 1, 0, 0},
        {"a career past its intro", 0, CAREER_INTRO_DONE, CAREER_INTRO_DONE},
    };
    for (const Case &c : cases)
    {
        // A new load for each row returns the career to its fresh state, so the intro started by
        // the first row does not carry over.
        Load();
        TheCareerSaveData.CareerFlags[1] = c.CarChosen;
        TheCareerSaveData.IntroState = c.IntroState;
        TheFrameClock.RealTime4000 = 100;
        TheCareerSaveData.Update(0.01f, 0.01f);
        if (c.Expected < 0)
            EXPECT_TRUE(CareerIntro::IsRunning()) << c.What << ": state " << TheCareerSaveData.IntroState;
        else
            EXPECT_EQ(TheCareerSaveData.IntroState, c.Expected) << c.What;
    }
    Load();
    // Everything else is as in the first row; only the coordinator is not yet in progress.
    Coordinator.State = RCSTATE_PRERACE;
    TheCareerSaveData.Update(0.01f, 0.01f);
    EXPECT_EQ(TheCareerSaveData.IntroState, 0) << "not before the race coordinator runs free roam";
}

// The intro state is not saved: a load starts from a fresh career's 0. A career saved after its intro
// (and before its car was chosen) holds the intro's instruction in its saved mailbox, read, unread
// or deleted, and comes back with the intro done: its first free-roam frame neither starts the
// intro again nor opens the phone on it. One saved before the intro delivered it runs the intro.
TEST_F(CareerUpdateTest, ALoadedCareerThatHadItsIntroDoesNotRunItAgain)
{
    Data.AddMessage("SMS_INSTRUCTION", SMS_TRIGGER_REQUEST, 0, 0);
    Data.AddMessage("SMS_OTHER", SMS_TRIGGER_REQUEST, 0, 0);
    struct Case
    {
        const char *What;
        const char *Saved; // the one message in the saved mailbox
        uint8_t Read, Deleted;
        bool IntroRuns;
    };
    const Case cases[] = {
        {"the instruction unread", "SMS_INSTRUCTION", 0, 0, false},
        {"the instruction read", "SMS_INSTRUCTION", 1, 0, false},
        {"the instruction deleted", "SMS_INSTRUCTION", 1, 1, false},
        {"saved before the intro delivered it", "SMS_OTHER", 1, 0, true},
    };
    for (const Case &c : cases)
    {
        Load();
        SMSMailboxEntry *entry = Mailbox().AddByName(bStringHash(c.Saved));
        ASSERT_NE(entry, nullptr) << c.What;
        entry->Read = c.Read;
        entry->Deleted = c.Deleted;
        // Read and Deleted are written straight into the entry, so the unread count has to be
        // brought in line before the block is saved.
        Mailbox().UnreadCount = Mailbox().CountUnread(false);
        // The state before saving differs between the rows, but the block does not carry it. The
        // outcome rests on the message in the mailbox.
        TheCareerSaveData.IntroState = c.IntroRuns ? 5 : CAREER_INTRO_DONE;
        ASSERT_EQ(TheCareerSaveData.CareerFlags[1], 0) << "no career car chosen";
        std::vector<uint8_t> block(CAREER_SAVE_BLOCK_SIZE);
        TheCareerSaveData.WriteBlock(block.data());

        // The load: a fresh career, then the block.
        TheCareerSaveData.Reset(false);
        // ReadBlock gives null on failure, and the checks below would then only describe the fresh
        // career.
        ASSERT_NE(TheCareerSaveData.ReadBlock(block.data(), (int)block.size()), nullptr) << c.What;
        TheFrameClock.RealTime4000 = 100;
        TheCareerSaveData.Update(0.01f, 0.01f);
        EXPECT_EQ(CareerIntro::IsRunning(), c.IntroRuns) << c.What << ": state " << TheCareerSaveData.IntroState;
        if (!c.IntroRuns)
            EXPECT_EQ(TheCareerSaveData.IntroState, CAREER_INTRO_DONE) << c.What;
        // A deleted message still takes up its entry, so the count is 1 in that row too. Where the
        // intro runs, its first frame has not delivered anything yet.
        EXPECT_EQ(Mailbox().Count, 1) << c.What;
        EXPECT_EQ(Mailbox().UnreadCount, c.Read ? 0 : 1) << c.What;
    }
}

TEST_F(CareerUpdateTest, AnEngagedTimedTaskRunsDownInTheFrameUpdateAndFailsWhenItsTimeIsUp)
{
    CareerTaskRecord &task = Data.AddTask("TASK_A", 0, 0, 0);
    // The limit is set in the fixture's data before Load. Of the 2 seconds, the first update
    // leaves 0.5 and the second uses up exactly the rest, which already counts as failed.
    task.TimeLimit = 2;
    Load();
    TheCareerSaveData.IntroState = CAREER_INTRO_DONE;
    EngageContext &e = TheCareerSaveData.Engage;
    e.EngageTask(&Data.Tasks[0]);
    ASSERT_EQ(e.State, ENGAGE_RUNNING);
    TheCareerSaveData.Update(1.5f, 1.5f);
    EXPECT_EQ(e.State, ENGAGE_RUNNING);
    EXPECT_FLOAT_EQ(e.TimeLeft, 0.5f);
    TheCareerSaveData.Update(0.5f, 0.5f);
    EXPECT_EQ(e.State, ENGAGE_FAILED);
    EXPECT_TRUE(TheCareerSaveData.IsResultPending());
}

TEST_F(CareerUpdateTest, OutsideFreeRoamTheUpdateLeavesClocksIntroAndScheduleAlone)
{
    Load();
    // A mode other than free roam. The entry is due after one tick and the intro has been started,
    // so both would move on if the update acted on them.
    TheRaceParameters.GameMode = 1;
    TheCareerNotifier.AddToFreeSlot(1, 5, 0);
    CareerIntro::Start();
    TheFrameClock.RealTime4000 = 5000;
    TheCareerSaveData.Update(1.0f, 1.0f);
    EXPECT_EQ(TheCareerSaveData.IntroState, 1);
    EXPECT_EQ(TheCareerNotifier.FindSlot(5), 0);
    EXPECT_EQ(TheCareerNotifier.RealStamp, 0);
}

TEST_F(CareerUpdateTest, TheFrontEndsServiceStepRunsTheCareersUpdateInCareerModeOnly)
{
    Load();
    TheCareerSaveData.IntroState = CAREER_INTRO_DONE;
    TheCareerSaveData.PlayTime = 10.0f;
    // Both globals are copied here and put back at the end. This game mode belongs to the front
    // end and is separate from the race mode that SetUp sets to free roam.
    const int32_t gameMode = TheFEDatabase.GameMode;
    const WorldTime clock = gWorldTime;
    InstallCareerControllerLinks();
    ASSERT_NE(gFrontEndServiceLinks.AfterEngineUpdate, nullptr);
    gWorldTime.TimeStep = 0.5f;
    TheFEDatabase.GameMode = 0;
    gFrontEndServiceLinks.AfterEngineUpdate();
    EXPECT_EQ(TheCareerSaveData.PlayTime, 10.0f) << "no career runs";
    TheFEDatabase.GameMode = GAME_MODE_CAREER;
    // Two calls with a step of 0.5 add 1.0 to the play time of 10. The call made before career
    // mode was set added nothing.
    gFrontEndServiceLinks.AfterEngineUpdate();
    gFrontEndServiceLinks.AfterEngineUpdate();
    EXPECT_EQ(TheCareerSaveData.PlayTime, 11.0f) << "the world's time step, once a frame";
    TheFEDatabase.GameMode = gameMode;
    gWorldTime = clock;
    ResetFrontEndServiceLinks();
}

} // namespace
