// The race coordinator: its message queue and dispatch, how Begin chooses the
// opening state, and the in-game states' answers to pauses, menu results and
// the post-race screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "anim/SceneDirector.h"
#include "audio/AudioRaceLinks.h"
#include "fe/hud/HudRaceLinks.h"
#include "fe/hud/HudRaceServices.h"
#include "fe/race/postrace/PostRaceLinks.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"
#include "race/coordinator/Player.h"
#include "race/rules/Race.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceSession.h"
#include "race/tests/RaceTestSupport.h"

namespace
{
using racetest::AlertCapture;

// State is the coordinator's state at the moment the handler ran, which shows on which side of a
// state change a message was handled.
struct Entry
{
    int State, Kind, Value;
    bool operator==(const Entry &o) const { return State == o.State && Kind == o.Kind && Value == o.Value; }
};
std::vector<Entry> sLog;
bool sPostOnUpdate;

// Stands in for a state's handler: it logs the call and, once if sPostOnUpdate is set, asks for a
// state change from inside the dispatch. The flag is cleared first, so the UPDATE that reaches the
// new state does not ask again.
bool Recording(RaceCoordinator *rc, int kind, int value)
{
    sLog.push_back({rc->State, kind, value});
    if (kind == RCMSG_UPDATE && sPostOnUpdate)
    {
        sPostOnUpdate = false;
        rc->EnterState(RCSTATE_INSTANT_REPLAY);
    }
    return true;
}

// Swaps in recording handlers for the states a test names and puts the real ones back.
struct RecordingHandlers
{
    // The handler table is static and shared by every coordinator, so the whole of it is saved
    // before entries are replaced.
    RaceCoordinator::Handler Saved[RCSTATE_COUNT];
    RecordingHandlers(std::initializer_list<int> states)
    {
        for (int i = 0; i < RCSTATE_COUNT; i++) Saved[i] = RaceCoordinator::StateHandlers[i];
        for (int s : states) RaceCoordinator::StateHandlers[s] = Recording;
        sLog.clear();
    }
    // Restoring in the destructor also covers a test that a failed ASSERT leaves early.
    ~RecordingHandlers()
    {
        for (int i = 0; i < RCSTATE_COUNT; i++) RaceCoordinator::StateHandlers[i] = Saved[i];
    }
};

TEST(RaceCoordinatorQueueTest, MessagesPostedByAHandlerAreHandledInOrderBeforeDispatchReturns)
{
    // Declared before the coordinator and therefore destroyed after it, so the recording handlers
    // stay in the table for the coordinator's whole life.
    RecordingHandlers handlers({RCSTATE_NONE, RCSTATE_INSTANT_REPLAY});
    RaceCoordinator rc;
    sPostOnUpdate = true;
    rc.QueueMessage(RCMSG_UPDATE, 0);
    rc.DispatchMessages();
    // One queued UPDATE ends as four entries. The handler's EnterState(5) adds a LEAVE still seen
    // in state 0, an ENTER already seen in state 5 and an UPDATE for the new state, and a single
    // DispatchMessages handles them.
    const std::vector<Entry> expected = {{0, RCMSG_UPDATE, 0},
                                         {0, RCMSG_LEAVE, 0},
                                         {5, RCMSG_ENTER, 5},
                                         {5, RCMSG_UPDATE, 0}};
    EXPECT_EQ(sLog, expected);
    EXPECT_EQ(rc.State, RCSTATE_INSTANT_REPLAY);
    EXPECT_EQ(rc.CountQueued(), 0);
    rc.State = RCSTATE_NONE;
}

TEST(RaceCoordinatorQueueTest, AnUpdateBetweenLeaveAndEnterReachesStateZero)
{
    RecordingHandlers handlers({RCSTATE_NONE, RCSTATE_RACE_IN_PROGRESS, RCSTATE_INSTANT_REPLAY});
    RaceCoordinator rc;
    rc.State = RCSTATE_INSTANT_REPLAY;
    // LEAVE is handled in state 5 and then drops the state to 0; ENTER sets state 4 before its
    // handler runs. An UPDATE queued between the two therefore finds state 0, neither the old
    // state nor the new one.
    rc.QueueMessage(RCMSG_LEAVE, 5);
    rc.QueueMessage(RCMSG_UPDATE, 0);
    rc.QueueMessage(RCMSG_ENTER, 4);
    rc.DispatchMessages();
    const std::vector<Entry> expected = {{5, RCMSG_LEAVE, 5}, {0, RCMSG_UPDATE, 0}, {4, RCMSG_ENTER, 4}};
    EXPECT_EQ(sLog, expected);
    rc.State = RCSTATE_NONE;
}

TEST(RaceCoordinatorQueueTest, ANinthPendingMessageIsKeptInOrderAndReportedOnce)
{
    RecordingHandlers handlers({RCSTATE_NONE});
    RaceCoordinator rc;
    AlertCapture alerts;
    // The value i numbers the messages, so the log can prove their order later. None of the twelve
    // may be refused, even after the pool has had to grow.
    for (int i = 0; i < 12; i++) ASSERT_NE(rc.QueueMessage(RCMSG_UPDATE, i), nullptr);
    EXPECT_EQ(rc.CountQueued(), 12);
    size_t reports = 0;
    // Counts the occurrences of the alert text; the at++ steps past the start of a match so that
    // the next search does not find the same one again.
    for (size_t at = 0; (at = AlertCapture::Text().find("message pool grows", at)) != std::string::npos; at++)
        reports++;
    EXPECT_EQ(reports, 1u);
    rc.DispatchMessages();
    ASSERT_EQ(sLog.size(), 12u);
    for (int i = 0; i < 12; i++) EXPECT_EQ(sLog[i].Value, i);
}

// What the states ask of the front end's package stack.
std::vector<std::string> sPushed, sPopped;
int sUnloads, sSwitches;
int sAudioFirstState, sAudioPauses;

// Runs a real coordinator on the installed links of the HUD, the post-race screens, the scenes and
// the audio, with recorders in place of the calls that the tests watch. Each test starts with a
// new coordinator that has not begun a race.
class CoordinatorStatesTest : public ::testing::Test
{
  protected:
    RaceCoordinator *Rc = nullptr;

    void SetUp() override
    {
        ResetRaceLinks();
        InstallHudRaceLinks();
        InstallPostRaceLinks();
        InstallAnimRaceLinks();
        InstallAudioRaceLinks();
        TheSceneDirector.Reset();
        // What the coordinator tells the audio: the first state and the pauses.
        sAudioFirstState = -1;
        sAudioPauses = 0;
        // The recorders are set after the installs above, so that nothing an install puts into the
        // link tables replaces them.
        gRaceAudioLinks.FirstState = [](int state) { sAudioFirstState = state; };
        gRaceAudioLinks.Pause = [](int) { sAudioPauses++; };
        sPushed.clear();
        sPopped.clear();
        sUnloads = sSwitches = 0;
        gRaceFrontEndLinks.PushPackage = [](const char *n) { sPushed.push_back(n); };
        gRaceFrontEndLinks.PopPackage = [](const char *n) { sPopped.push_back(n); };
        // A package counts as active while it has been pushed more often than popped: two pushes
        // and one pop leave it active. The order of the calls plays no part.
        gRaceFrontEndLinks.IsPackageActive = [](const char *n) {
            return std::count(sPushed.begin(), sPushed.end(), n) > std::count(sPopped.begin(), sPopped.end(), n);
        };
        gRaceGameFlowLinks.UnloadTrack = [] { sUnloads++; };
        gRaceGameFlowLinks.SwitchTrack = [](int) { sSwitches++; };
        racetest::RegisterTestControllers();
        InitWorldEventPools();
        // Mode 1 on track 4021 makes a coordinator's first Begin choose the fly-by, the starting
        // point of the tests that do not set a mode of their own.
        TheRaceParameters.GameMode = 1;
        TheRaceParameters.TrackNumber = 4021;
        Rc = new RaceCoordinator;
        TheRaceCoordinator = Rc;
    }

    void TearDown() override
    {
        // A test may have ended its race itself, so End is called only while a world still exists.
        if (TheWorld != nullptr) Rc->End();
        delete Rc;
        TheRaceParameters.GameMode = 1;
        TheRaceParameters.TrackNumber = 0;
        ResetRaceLinks();
    }

    // Begin, the loading state, then the game flow's racing step.
    void StartRace()
    {
        // Begin only chooses the opening state and stage. The loading state has to be entered and
        // dispatched before BeginRacing, whose messages then carry the coordinator on from it.
        Rc->Begin();
        Rc->QueueEnterState(RCSTATE_LOADING);
        Rc->DispatchMessages();
        // A failed ASSERT leaves this helper but not the calling test, so a test that depends on
        // the state reached must check it again.
        ASSERT_EQ(Rc->State, RCSTATE_LOADING);
        Rc->BeginRacing();
        Rc->DispatchMessages();
    }
};

TEST_F(CoordinatorStatesTest, BeginChoosesTheOpeningStateAndStage)
{
    // Each row gives the conditions and the expected opening. In mode 1 on track 4021, a second
    // race on the same track skips the fly-by for the countdown, unless the front end is being
    // skipped. Track 2000 and mode 0 start racing at once, but a requested event scene brings the
    // fly-by to mode 0 as well.
    struct Case
    {
        int GameMode, Track;
        bool SkipFrontEnd, SceneRequested, SameTrackAgain;
        int State, Stage;
    } cases[] = {
        {1, 4021, false, false, false, RCSTATE_CAMERA_FLYBY, RACE_STAGE_FLYBY},
        {1, 4021, false, false, true, RCSTATE_RACE_IN_PROGRESS, RACE_STAGE_COUNTDOWN},
        {1, 4021, true, false, true, RCSTATE_CAMERA_FLYBY, RACE_STAGE_FLYBY},
        {1, 2000, false, false, false, RCSTATE_RACE_IN_PROGRESS, RACE_STAGE_RACING},
        {0, 4021, false, false, false, RCSTATE_RACE_IN_PROGRESS, RACE_STAGE_RACING},
        {0, 4021, false, true, false, RCSTATE_CAMERA_FLYBY, RACE_STAGE_FLYBY},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.GameMode << " track " << c.Track << " skip "
                                        << c.SkipFrontEnd << " scene " << c.SceneRequested);
        TheRaceParameters.GameMode = c.GameMode;
        TheRaceParameters.TrackNumber = c.Track;
        TheSceneDirector.RequestedEventScene = c.SceneRequested;
        // Static because a lambda without captures cannot read the loop's variable; the value is
        // assigned anew for each case.
        static bool sSkip;
        sSkip = c.SkipFrontEnd;
        gRaceGameFlowLinks.IsSkippingFrontEnd = [] { return sSkip; };
        // Each case gets a coordinator with no race behind it; SameTrackAgain then gives it one by
        // a Begin and End with the same parameters.
        delete Rc;
        Rc = new RaceCoordinator;
        if (c.SameTrackAgain)
        {
            Rc->Begin();
            Rc->End();
        }
        Rc->Begin();
        // No message is dispatched before these checks: the choice is made, and the audio told of
        // it, within Begin itself.
        EXPECT_EQ(Rc->StartState, c.State);
        EXPECT_EQ(Rc->StartStage, c.Stage);
        EXPECT_EQ(sAudioFirstState, c.State);
        Rc->End();
    }
}

TEST_F(CoordinatorStatesTest, TheFlybyLeadsThroughThePreRaceSceneToTheCountdown)
{
    // With the scene marked as playing, StartRace comes to rest in the pre-race state; tests that
    // leave the mark alone run straight on to RCSTATE_RACE_IN_PROGRESS.
    TheSceneDirector.ScenePlaying = 1;
    StartRace();
    EXPECT_EQ(Rc->State, RCSTATE_PRERACE);
    EXPECT_EQ(RaceGetStage(), RACE_STAGE_PRERACE);
    EXPECT_EQ(TheSceneDirector.PreRaceStarts, 1);

    // A pause during the pre-race scene is ignored.
    Rc->QueuePause(0);
    // PostMessage needs no separate dispatch: the state is checked right after it. The pause
    // queued just before is handled by then too, so the unchanged state shows that it was dropped.
    Rc->PostMessage(RCMSG_UPDATE, 0);
    EXPECT_EQ(Rc->State, RCSTATE_PRERACE);

    // The end of the scene is noticed at the next UPDATE, so clearing the mark changes nothing
    // until one is posted.
    TheSceneDirector.ScenePlaying = 0;
    Rc->PostMessage(RCMSG_UPDATE, 0);
    EXPECT_EQ(Rc->State, RCSTATE_RACE_IN_PROGRESS);
    EXPECT_EQ(RaceGetStage(), RACE_STAGE_COUNTDOWN);
}

TEST_F(CoordinatorStatesTest, PausesOpenOneMenuAndTheFlybyReturnsToItself)
{
    StartRace();
    ASSERT_EQ(Rc->State, RCSTATE_RACE_IN_PROGRESS);
    Rc->QueuePause(0);
    // Both pauses wait in the queue before the dispatch. One push of the menu and one audio pause
    // show that the second had no effect.
    Rc->QueuePause(1);
    Rc->DispatchMessages();
    EXPECT_EQ(Rc->State, RCSTATE_PAUSE);
    EXPECT_EQ(std::count(sPushed.begin(), sPushed.end(), "UI_Pause.fng"), 1);
    EXPECT_EQ(sAudioPauses, 1);
    EXPECT_EQ(Rc->ReturnState, RCSTATE_RACE_IN_PROGRESS);

    // Result 2 resumes: the coordinator goes back to ReturnState, pops the menu and clears
    // PauseLatch, which leaves it ready to take the pause queued further down.
    Rc->QueueMenuResult(2);
    Rc->DispatchMessages();
    EXPECT_EQ(Rc->State, RCSTATE_RACE_IN_PROGRESS);
    EXPECT_EQ(Rc->PauseLatch, 0);
    EXPECT_EQ(std::count(sPopped.begin(), sPopped.end(), "UI_Pause.fng"), 1);

    // During the fly-by the pause comes before the fly-by's next update.
    Rc->State = RCSTATE_CAMERA_FLYBY;
    // The state was written directly, so no LEAVE or ENTER ran for it. The pause must still
    // remember the fly-by as the state to return to, and its argument 1 is kept as PauseValue.
    Rc->QueuePause(1);
    Rc->DispatchMessages();
    EXPECT_EQ(Rc->State, RCSTATE_PAUSE);
    EXPECT_EQ(Rc->ReturnState, RCSTATE_CAMERA_FLYBY);
    EXPECT_EQ(Rc->PauseValue, 1);
}

// An in-game screen opened over free roam (the phone, the status page, the world map) ends by its
// screen exit: the coordinator leaves the pause for the state it came from and tells the career the
// screen closed; before, the exit was a message no state took and free roam stayed paused under a
// closed phone.
TEST_F(CoordinatorStatesTest, AScreenExitClosesTheInGameScreenAndResumesFreeRoam)
{
    static int sClosedPhone, sClosedStatus;
    gRaceCareerLinks.CloseMessageBox = [] { sClosedPhone++; };
    gRaceCareerLinks.CloseStatus = [] { sClosedStatus++; };
    const struct
    {
        // The inbox and the status page each have their own closing call to the career; the world
        // map row expects neither and just resumes.
        int Kind;
        int ClosedPhone, ClosedStatus;
    } cases[] = {
        {RCMSG_OPEN_INBOX, 1, 0},
        {RCMSG_OPEN_STATUS, 0, 1},
        {RCMSG_OPEN_WORLD_MAP, 0, 0},
    };
    TheRaceParameters.GameMode = RACE_MODE_FREE_ROAM;
    StartRace();
    ASSERT_EQ(Rc->State, RCSTATE_RACE_IN_PROGRESS);
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.Kind);
        // The three kinds run one after another in the same race, so each case relies on the one
        // before having returned to RCSTATE_RACE_IN_PROGRESS, and the counts must start from zero.
        sClosedPhone = sClosedStatus = 0;
        Rc->QueueMessage(c.Kind, 0);
        Rc->DispatchMessages();
        ASSERT_EQ(Rc->State, RCSTATE_PAUSE);
        Rc->QueueScreenExit(1);
        Rc->DispatchMessages();
        EXPECT_EQ(Rc->State, RCSTATE_RACE_IN_PROGRESS);
        EXPECT_EQ(Rc->LastScreenExit, 1);
        EXPECT_EQ(sClosedPhone, c.ClosedPhone);
        EXPECT_EQ(sClosedStatus, c.ClosedStatus);
    }
}

// The race dialog's accept queues the screen exit and then the engage exit: the first resumes free
// roam, the second must still leave it for the engaged race (exit 16), whichever state it finds.
TEST_F(CoordinatorStatesTest, TheEngageDialogsRaceLeavesFreeRoamAfterItsScreenExit)
{
    static std::vector<int> sExits;
    sExits.clear();
    TheRaceParameters.GameMode = RACE_MODE_FREE_ROAM;
    StartRace();
    ASSERT_EQ(Rc->State, RCSTATE_RACE_IN_PROGRESS);
    Rc->QueueMessage(RCMSG_OPEN_STATUS, 0);
    Rc->DispatchMessages();
    ASSERT_EQ(Rc->State, RCSTATE_PAUSE);
    // The recorder is put in after the pause has been reached, so the list holds nothing but the
    // switches that the two exits cause.
    gRaceGameFlowLinks.SwitchTrack = [](int reason) { sExits.push_back(reason); };
    Rc->QueueScreenExit(1);
    Rc->QueueMessage(RCMSG_ENGAGE_EXIT, 0);
    // One dispatch handles both messages: the screen exit takes the pause back to the race, and
    // the engage exit then acts from there. Comparing the whole list also rules out a second
    // switch.
    Rc->DispatchMessages();
    EXPECT_EQ(Rc->State, RCSTATE_NONE);
    EXPECT_EQ(sExits, std::vector<int>{RCMSG_EXIT_16});
}

// When the race on the dyno starts racing the car stands ready: the tuning visit's screen goes up,
// once; other races ask nothing.
TEST_F(CoordinatorStatesTest, TheReadyDynoPutsUpTheTuningVisitsScreenOnce)
{
    // The front end's answer is the name of the screen to open; null means that no tuning visit is
    // waiting.
    static const char *sScreen;
    gRaceFrontEndLinks.GetDynoTuningScreen = [] { return sScreen; };
    const struct
    {
        int GameMode;
        const char *Screen;
        int Pushes;
    } cases[] = {
        {RACE_MODE_DYNO, "UI_PerformanceTuning_Setting.fng", 1},
        {RACE_MODE_DYNO, "UI_PerformanceDyno_MAIN.fng", 1},
        {RACE_MODE_DYNO, nullptr, 0},
        {1, "UI_PerformanceDyno_MAIN.fng", 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.GameMode << " " << (c.Screen != nullptr ? c.Screen : "none"));
        sScreen = c.Screen;
        sPushed.clear();
        delete Rc;
        Rc = new RaceCoordinator;
        // The global has to follow the replacement, since the coordinator it pointed to was just
        // deleted.
        TheRaceCoordinator = Rc;
        TheRaceParameters.GameMode = c.GameMode;
        StartRace();
        ASSERT_EQ(Rc->State, RCSTATE_RACE_IN_PROGRESS);
        // The stage is set by hand instead of waiting for the countdown. The screen goes up on an
        // UPDATE in the racing stage, and the second UPDATE checks that it is not pushed again.
        RaceSetStage(RACE_STAGE_RACING);
        Rc->PostMessage(RCMSG_UPDATE, 0);
        Rc->PostMessage(RCMSG_UPDATE, 0);
        // Without a screen name every push counts, so opening anything at all would fail that
        // case; with a name, pushes of other packages are left out.
        const int pushes = c.Screen != nullptr ? (int)std::count(sPushed.begin(), sPushed.end(), std::string(c.Screen)) : (int)sPushed.size();
        EXPECT_EQ(pushes, c.Pushes);
        Rc->End();
    }
}

TEST_F(CoordinatorStatesTest, MenuResultsRestartTheRaceOrQuitToFreeRoam)
{
    StartRace();
    RaceSetStage(RACE_STAGE_RACING);
    const int32_t started = TheRace->StartTime.Ticks;
    // Ten seconds at 4000 ticks a second are the 40000 ticks by which the start time must have
    // moved after the restart.
    racetest::AdvanceWorldClock(10.0f);
    Rc->QueuePause(0);
    Rc->DispatchMessages();
    // Result 4 restarts the race. It goes straight back to the racing stage, without a countdown,
    // and keeps the game mode.
    Rc->QueueMenuResult(4);
    Rc->DispatchMessages();
    EXPECT_EQ(Rc->State, RCSTATE_RACE_IN_PROGRESS);
    EXPECT_EQ(RaceGetStage(), RACE_STAGE_RACING);
    EXPECT_EQ(TheRace->StartTime.Ticks, started + 40000) << "the race clock starts anew";
    EXPECT_EQ(TheRaceParameters.GameMode, 1);

    Rc->QueuePause(0);
    Rc->DispatchMessages();
    // Result 6 quits. The mode turns to 0, and the coordinator ends in state 0 with the track
    // unloaded once. The menu had to be opened again first, because the restart closed it.
    Rc->QueueMenuResult(6);
    Rc->DispatchMessages();
    EXPECT_EQ(TheRaceParameters.GameMode, 0);
    EXPECT_EQ(Rc->State, RCSTATE_NONE);
    EXPECT_EQ(sUnloads, 1) << "state 0 unloads the track on the quit in free roam";
}

// The ending is watched: once it starts the loading screen gives way to it and the world steps
// under it; when it is over the post-race screens come.
TEST_F(CoordinatorStatesTest, TheFirstPostRaceEntryPlaysThePostRaceSceneThroughLoading)
{
    static bool sEndingPlays;
    static int sLoadingPops, sScreenShows;
    static void (*sShow)(void *);
    sEndingPlays = true;
    sLoadingPops = sScreenShows = 0;
    // The installed function is kept so that the recorder can count the call and still pass it on;
    // the last check needs the real manager to become visible.
    sShow = gRaceHudLinks.ShowPostRace;
    gRaceSceneLinks.IsSlot1SceneOver = [] { return !sEndingPlays; };
    gRaceFrontEndLinks.PopLoadingScreen = [] { sLoadingPops++; };
    gRaceHudLinks.ShowPostRace = [](void *manager) {
        sScreenShows++;
        sShow(manager);
    };
    StartRace();
    // StartRace passes through the loading state as well, so the count is cleared again to leave
    // just the pops that belong to the ending.
    sLoadingPops = 0;
    ASSERT_NE(TheRace, nullptr);
    // Arms a time-out of 30 seconds from now, so that the negative value after GoToPostRace proves
    // that it was switched off there.
    TheRace->FinishTimeoutStart = Timer(gWorldTime.Ticks4000);
    TheRace->FinishTimeout = 30.0f;
    // The scene is loaded and started within this call, with no dispatch by the test. The
    // coordinator then waits in the loading state, with the state to follow held in NextState.
    Rc->GoToPostRace();
    EXPECT_LT(TheRace->FinishTimeout, 0.0f) << "the finish time-out is disarmed";
    ASSERT_NE(Rc->PostRaceManager, nullptr);
    EXPECT_EQ(Rc->PostRaceScenePending, 0);
    EXPECT_EQ(Rc->State, RCSTATE_LOADING);
    EXPECT_EQ(Rc->NextState, RCSTATE_INSTANT_REPLAY);
    EXPECT_EQ(TheSceneDirector.PostRaceLoads, 1);
    EXPECT_EQ(TheSceneDirector.PostRaceStarts, 1);
    EXPECT_EQ(sLoadingPops, 1) << "the loading screen is not drawn over the ending";
    EXPECT_EQ(sScreenShows, 0) << "the results open after the ending, not before it";
    EXPECT_TRUE(Rc->IsPlayingPostRaceScene());
    Rc->PostMessage(RCMSG_UPDATE, 0);
    EXPECT_EQ(Rc->State, RCSTATE_LOADING) << "while the scene plays";
    EXPECT_TRUE(Rc->IsPlayingPostRaceScene());
    sEndingPlays = false;
    // One update after the scene's end is enough: the coordinator moves on to the post-race state,
    // opens the results once and empties NextState.
    Rc->PostMessage(RCMSG_UPDATE, 0);
    EXPECT_EQ(Rc->State, RCSTATE_POSTRACE);
    EXPECT_FALSE(Rc->IsPlayingPostRaceScene());
    EXPECT_EQ(sScreenShows, 1);
    EXPECT_EQ(Rc->NextState, 0);
    EXPECT_TRUE(((cPostRaceScreenManager *)Rc->PostRaceManager)->Visible);
}
// Online, a racer that was stuck leaves the race instead of seeing the
// post-race screens, and a rematch on the same track opens with the fly-by.
struct OnlineMatch
{
    // Brings up an online race with the local racer as its one entry. The network links are zeroed
    // first, so HostConnectionCount is the sole link that has a function behind it.
    OnlineMatch()
    {
        std::memset((void *)&gOnlineNetLinks, 0, sizeof(gOnlineNetLinks));
        gOnlineNetLinks.HostConnectionCount = []() { return 1; };
        TheOnlineRaceManager.Init(0, nullptr);
        TheOnlineRaceManager.AddOrUpdateRacer(0, true, "LOCAL");
    }
    // As a local of the test, this object is destroyed before the fixture's TearDown, so the
    // online state and the rematch flag are already off when the coordinator is taken down.
    ~OnlineMatch()
    {
        TheOnlineRaceManager.Stop(false);
        TheOnlineRaceManager.State = ONLINE_STATE_OFF;
        TheOnlineRaceManager.RematchFlag = 0;
        std::memset((void *)&gOnlineNetLinks, 0, sizeof(gOnlineNetLinks));
    }
};

TEST_F(CoordinatorStatesTest, OnlineAStuckRacerQuitsAndARematchOpensWithTheFlyby)
{
    OnlineMatch match;
    for (bool stuck : {false, true})
    {
        SCOPED_TRACE(stuck ? "stuck" : "not stuck");
        // Set on every pass, since the same racer serves both. When stuck, GoToPostRace makes no
        // post-race manager and the track is unloaded once; otherwise the manager exists and
        // nothing is unloaded.
        TheOnlineRaceManager.LocalRacer->Problems[ONLINE_PROBLEM_STUCK] = stuck ? 1 : 0;
        sUnloads = 0;
        StartRace();
        Rc->GoToPostRace();
        Rc->DispatchMessages();
        EXPECT_EQ(Rc->PostRaceManager != nullptr, !stuck);
        EXPECT_EQ(sUnloads, stuck ? 1 : 0) << "an online quit unloads the track";
        Rc->End();
        // A new coordinator carries no post-race manager over from the pass before, which the null
        // check of the stuck pass depends on.
        delete Rc;
        Rc = new RaceCoordinator;
        TheRaceCoordinator = Rc;
    }
    for (bool rematch : {false, true})
    {
        TheOnlineRaceManager.RematchFlag = rematch ? 1 : 0;
        // The first Begin and End make the next race a repeat on the same track. Without the flag
        // the repeat goes straight to RCSTATE_RACE_IN_PROGRESS; with it the fly-by is shown again.
        Rc->Begin();
        Rc->End();
        Rc->Begin();
        EXPECT_EQ(Rc->StartState, rematch ? RCSTATE_CAMERA_FLYBY : RCSTATE_RACE_IN_PROGRESS);
        Rc->End();
    }
}
} // namespace
