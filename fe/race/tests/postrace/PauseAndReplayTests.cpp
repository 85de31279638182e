// The pause menu's options and input gate, its quit, and the replay menu's jump points, skips,
// scroll bar and way back to the present.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "fe/race/postrace/PauseMenu.h"
#include "fe/race/postrace/PostRaceMenu.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "fe/race/postrace/ReplayMenu.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEStartPackage.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEMessages.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "input/JoystickPort.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/replay/ReplayManager.h"
#include "race/rules/RaceParameters.h"
#include "runstate/FrameClock.h"
#include "tools/DemoFrontEndData.h"

namespace
{

// A start package no race-end screen names: the screens left it alone when it is still set.
const char kNoStart[] = "NoStartPackage.fng";

// A queued message cut down to its kind and its value, in that order, so a whole queue compares
// with one EXPECT_EQ against a list such as {{RCMSG_MENU_RESULT, 1}}.
typedef std::pair<int, int> Sent;

// Walks the queue from head to tail and removes nothing, so a test can look at it again after each
// step. The walk stops at the queue's own HeadNode; an empty queue gives an empty list.
std::vector<Sent> Messages(const RaceCoordinator &rc)
{
    std::vector<Sent> sent;
    for (const RCQueuedMessage *m = rc.Queue.GetHead(); m != &rc.Queue.HeadNode; m = m->GetNext())
        sent.push_back({m->Kind, m->Value});
    return sent;
}

// The kinds of the first n looks, in the order PauseMenuOptions wrote them, so a comparison checks
// the order of the rows as well as which ones are there. Entries past n are left unread.
std::vector<PauseOptionKind> Kinds(const PauseMenuConditions &c)
{
    PauseOptionLook looks[PM_OPTION_KINDS];
    const int n = PauseMenuOptions(c, looks);
    std::vector<PauseOptionKind> kinds;
    for (int i = 0; i < n; i++) kinds.push_back(looks[i].Kind);
    return kinds;
}

// The options item follows the player on the pausing port: it opens unless that player is held
// before the race outside free roam; a pause from a port no player has offers no options.
TEST(PauseMenuTest, TheOptionsItemFollowsThePlayerOnThePausingPort)
{
    // One pausing port and one hold state per row, with the answer PauseMenuReadConditions must
    // give for them.
    struct Case
    {
        const char *What;
        int PausePort;
        // Given to both players, so within a row only the port decides which player is asked.
        uint8_t PreRace;
        int RaceMode;
        bool Options;
    };
    const Case cases[] = {
        {"the first player's port", 0, 0, RACE_MODE_RACE, true},
        {"the second player's port", 2, 0, RACE_MODE_RACE, true},
        {"a port no player has", 3, 0, RACE_MODE_RACE, false},
        {"held before the race", 0, 1, RACE_MODE_RACE, false},
        {"held, but in free roam", 0, 1, RACE_MODE_FREE_ROAM, true},
    };
    // The coordinator lives on this test's stack, so the global pointer to it has to be cleared
    // before the test returns.
    RaceCoordinator rc;
    TheRaceCoordinator = &rc;
    // The race parameters are global and outlive the test; the mode is put back after the last
    // row.
    const int savedMode = TheRaceParameters.GameMode;
    for (const Case &c : cases)
    {
        // The players sit on ports 0 and 2 while their second arguments are 0 and 1. Port 2
        // therefore has to be matched as a port: taken as a player number it would find nobody.
        Player first(0, 0), second(2, 1);
        first.preRaceFlag = second.preRaceFlag = c.PreRace;
        rc.PauseValue = c.PausePort;
        TheRaceParameters.GameMode = c.RaceMode;
        EXPECT_EQ(PauseMenuReadConditions().PlayerCanOpenOptions != 0, c.Options) << c.What;
    }
    TheRaceParameters.GameMode = savedMode;
    TheRaceCoordinator = nullptr;
}

// The table fixes which kinds are offered and in which order; the checks after it fix the labels,
// since one kind can carry different words. PM_QUIT_TO_FRONT_END, for one, has a label for online,
// one for offline and one for the career.
TEST(PauseMenuTest, TheRaceAndTheGameChooseThePauseOptions)
{
    struct Case
    {
        const char *What;
        // In order: race mode, game mode, whether there is a free roam to go back to, and whether
        // the player can open the options. The LAN row has 0 in the last place and so loses
        // PM_SWITCH_TO_OPTIONS; the other rows have 1 and keep it.
        PauseMenuConditions Conditions;
        std::vector<PauseOptionKind> Options;
    };
    const Case cases[] = {
        {"an offline race", {RACE_MODE_RACE, FE_MODE_QUICK_RACE, 0, 1},
         {PM_RESUME_RACE, PM_RESTART_RACE, PM_SWITCH_TO_OPTIONS, PM_QUIT_TO_FRONT_END}},
        {"an online race has no restart", {RACE_MODE_RACE, FE_MODE_ONLINE, 0, 1},
         {PM_RESUME_RACE, PM_SWITCH_TO_OPTIONS, PM_QUIT_TO_FRONT_END}},
        {"a LAN race has no restart", {RACE_MODE_RACE, FE_MODE_LAN, 0, 0}, {PM_RESUME_RACE, PM_QUIT_TO_FRONT_END}},
        {"free roam resumes free roam", {RACE_MODE_FREE_ROAM, FE_MODE_CAREER_WORLD, 1, 1},
         {PM_RESUME_FREE_ROAM, PM_SWITCH_TO_OPTIONS, PM_QUIT_TO_FRONT_END}},
        {"a career race can go back to free roam", {RACE_MODE_RACE, FE_MODE_CAREER_WORLD, 1, 1},
         {PM_RESUME_RACE, PM_RESTART_RACE, PM_QUIT_RACE_TO_FREE_ROAM, PM_SWITCH_TO_OPTIONS, PM_QUIT_TO_FRONT_END}},
        {"a get-away has neither restart nor free roam", {RACE_MODE_GET_AWAY, FE_MODE_CAREER_WORLD, 1, 1},
         {PM_RESUME_RACE, PM_SWITCH_TO_OPTIONS, PM_QUIT_TO_FRONT_END}},
    };
    for (const Case &c : cases) EXPECT_EQ(Kinds(c.Conditions), c.Options) << c.What;

    // Resume is the first entry and quit the last in each list above, so looks[0] and looks[n - 1]
    // reach them whatever stands between. The index n - 1 must use the count from the latest call,
    // because looks is filled anew each time.
    PauseOptionLook looks[PM_OPTION_KINDS];
    int n = PauseMenuOptions({RACE_MODE_FREE_ROAM, FE_MODE_QUICK_RACE, 0, 0}, looks);
    EXPECT_EQ(looks[0].Label, 0xC44A6515u) << "free roam outside the career";
    n = PauseMenuOptions({RACE_MODE_FREE_ROAM, FE_MODE_CAREER_WORLD, 1, 0}, looks);
    EXPECT_EQ(looks[0].Label, 0xC3E5BCDCu) << "career free roam";
    n = PauseMenuOptions({RACE_MODE_RACE, FE_MODE_ONLINE, 0, 0}, looks);
    EXPECT_EQ(looks[n - 1].Label, 0xFF956AF2u) << "online quit";
    n = PauseMenuOptions({RACE_MODE_RACE, FE_MODE_QUICK_RACE, 0, 0}, looks);
    EXPECT_EQ(looks[n - 1].Label, 0xC7E1420Cu) << "offline quit";
    n = PauseMenuOptions({RACE_MODE_FREE_ROAM, FE_MODE_CAREER_WORLD, 1, 0}, looks);
    EXPECT_EQ(looks[n - 1].Label, (uint32_t)PM_LABEL_QUIT_TO_CRIB) << "a career quits to its crib";
}

// Online, host and ranked together pick one of four texts. A LAN host gets the text of an unranked
// online host, while a LAN guest has a text of its own even with ranked set. The quick race and
// the career each have a single expected text.
TEST(PauseMenuTest, TheQuitQuestionFitsTheGame)
{
    struct Case
    {
        int Mode;
        bool Host, Ranked;
        uint32_t Text;
    };
    const Case cases[] = {
        {FE_MODE_ONLINE, true, true, 0x79A85513u},  {FE_MODE_ONLINE, true, false, 0x555BD5B6u},
        {FE_MODE_ONLINE, false, true, 0xBC25C6B1u}, {FE_MODE_ONLINE, false, false, 0xCE50DA14u},
        {FE_MODE_LAN, true, false, 0x555BD5B6u},    {FE_MODE_LAN, false, true, 0xD63B6982u},
        {FE_MODE_QUICK_RACE, true, true, PR_MSG_QUIT_REQUEST},
        {FE_MODE_CAREER_WORLD, false, false, PM_TEXT_QUIT_TO_CRIB},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PauseQuitDialogText(c.Mode, c.Host, c.Ranked), c.Text) << c.Mode << c.Host << c.Ranked;
}

// PauseQuitText takes only the host flag and finds the game mode and the ranked setting in
// TheFEDatabase. Its result is compared with PauseQuitDialogText, which gets the same three facts
// as arguments.
TEST(PauseMenuTest, TheOnlineQuitQuestionFollowsTheProfilesRankedSetting)
{
    const int32_t mode = TheFEDatabase.GameMode;
    const uint8_t ranked = TheFEDatabase.User.Ranked;
    TheFEDatabase.GameMode = FE_MODE_ONLINE;
    for (uint8_t r : {uint8_t(0), uint8_t(1)})
    {
        TheFEDatabase.User.Ranked = r;
        for (bool host : {false, true})
            EXPECT_EQ(PauseQuitText(host), PauseQuitDialogText(FE_MODE_ONLINE, host, r != 0)) << (int)r << host;
    }
    // One answer is also held against a fixed value, so the test does not rest only on the two
    // functions agreeing with each other.
    TheFEDatabase.User.Ranked = 1;
    EXPECT_EQ(PauseQuitText(false), 0xBC25C6B1u);
    TheFEDatabase.GameMode = mode;
    TheFEDatabase.User.Ranked = ranked;
}

// Counters for the career hooks. They stand outside the test because a lambda without captures
// can't reach a test's local variables.
int sQuits = 0, sResets = 0;

// Sets up an offline race paused from port 0 with a controller there. The tests build a PauseMenu
// straight from Data and hand it messages, so no package has to be pushed; what the menu decides
// is read from Rc's queue and from the start package.
class PauseMenuScreenTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TheRaceCoordinator = &Rc;
        Rc.ControllingPort = 0;
        // The menu refuses input from a port without a controller, so port 0 needs one before a
        // key can count.
        OnJoystickTypeChanged(0, 0, 1, nullptr);
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        TheFEDatabase.GameMode = FE_MODE_QUICK_RACE;
        FEngSetStartPackage(kNoStart);
    }
    void TearDown() override
    {
        // Undoes the two globals that tie to this fixture: the controller on port 0, and the
        // pointer to Rc, which is destroyed with the fixture.
        OnJoystickTypeChanged(0, 0, JOYSTICK_TYPE_NONE, nullptr);
        TheRaceCoordinator = nullptr;
    }

    RaceCoordinator Rc;
    FEScreenCreateData Data{PAUSE_MENU_PACKAGE, nullptr, 0, 0, nullptr};
};

// The key that paused must not resume: the opening frame and a port without a controller refuse
// input; the next frame with a controller resumes (screen exit 1).
TEST_F(PauseMenuScreenTest, InputInTheOpeningFrameIsIgnored)
{
    // The frame counter stands still from here until it is raised below, so both keys fall in the
    // frame the menu opened in.
    PauseMenu menu(&Data);
    menu.NotificationMessage(FE_MESSAGE_PAD_START, nullptr, 1, nullptr);
    menu.NotificationMessage(FE_MESSAGE_PAD_BACK, nullptr, 1, nullptr);
    EXPECT_TRUE(Messages(Rc).empty());
    // Past the opening frame, the missing controller is the one reason left to refuse the key.
    TheFrameClock.RealFrameCounter++;
    OnJoystickTypeChanged(0, 0, JOYSTICK_TYPE_NONE, nullptr);
    menu.NotificationMessage(FE_MESSAGE_PAD_START, nullptr, 1, nullptr);
    EXPECT_TRUE(Messages(Rc).empty()) << "no controller on the port";
    OnJoystickTypeChanged(0, 0, 1, nullptr);
    menu.NotificationMessage(FE_MESSAGE_PAD_START, nullptr, 1, nullptr);
    EXPECT_EQ(Messages(Rc), (std::vector<Sent>{{RCMSG_MENU_RESULT, 1}}));
    menu.NotificationMessage(FE_MESSAGE_PAD_START, nullptr, 1, nullptr);
    EXPECT_EQ(Messages(Rc).size(), 1u) << "one exit a pause";
}

// Each accepted answer puts exactly one message in the queue, and only the quit to the front end
// changes the start package. Going back to free roam is the odd one: it sends RCMSG_QUIT instead
// of a menu result.
TEST_F(PauseMenuScreenTest, AnsweredQuestionsBecomeScreenExits)
{
    struct Case
    {
        uint32_t Answer;
        Sent Exit;
        bool QuitsToFrontEnd;
    };
    const Case cases[] = {
        {PR_MSG_QUIT_REQUEST, {RCMSG_MENU_RESULT, 6}, true},
        {PR_MSG_RESTART_ACCEPTED, {RCMSG_MENU_RESULT, 3}, false},
        {PM_MSG_END_RACE, {RCMSG_MENU_RESULT, 4}, false},
        {PR_MSG_EXPLORE_ACCEPTED, {RCMSG_QUIT, 0}, false},
    };
    for (const Case &c : cases)
    {
        while (!Rc.Queue.IsEmpty()) Rc.Queue.RemoveHead();
        // Rc and the start package are shared by all rows, so what the row before left in them has
        // to go first, or its exit would show up in this row's queue.
        FEngSetStartPackage(kNoStart);
        // A new menu for each answer, because a menu that has sent its exit sends no second one.
        PauseMenu menu(&Data);
        menu.NotificationMessage(c.Answer, nullptr, 1, nullptr);
        EXPECT_EQ(Messages(Rc), std::vector<Sent>{c.Exit}) << std::hex << c.Answer;
        // Any name other than kNoStart means the menu chose where the front end starts; the rows
        // that stay in the game must leave it as it was.
        EXPECT_EQ(std::strcmp(FEngGetStartPackage(), kNoStart) != 0, c.QuitsToFrontEnd) << std::hex << c.Answer;
        if (c.QuitsToFrontEnd) EXPECT_STREQ(FEngGetStartPackage(), TheFEDatabase.GetReturnPackageName(false));
    }
}

// The quit answer by game mode: the career world goes back to its crib (its progress kept for the
// crib's save), every other mode to the front end's return package with the career reset.
TEST_F(PauseMenuScreenTest, QuittingACareerGoesToTheCribOtherModesResetToTheFrontEnd)
{
    const struct
    {
        int GameMode;
        bool ToCrib;
    } cases[] = {{FE_MODE_CAREER_WORLD, true}, {FE_MODE_CAREER_MENUS, false}, {FE_MODE_QUICK_RACE, false},
                 {FE_MODE_ONLINE, false}};
    // The counters start again at 0 for each row; these two add them up over the whole table.
    int quits = 0, resets = 0;
    // The hooks only count here. They have to be in place before the first answer is sent, and
    // ResetRaceLinks takes them out at the end so later tests don't call them.
    gRaceCareerLinks.RaceQuit = [] { sQuits++; };
    gRaceCareerLinks.ResetAfterIdle = [] { sResets++; };
    for (const auto &c : cases)
    {
        sQuits = sResets = 0;
        while (!Rc.Queue.IsEmpty()) Rc.Queue.RemoveHead();
        TheFEDatabase.GameMode = c.GameMode;
        FEngSetStartPackage(kNoStart);
        PauseMenu menu(&Data);
        menu.NotificationMessage(PR_MSG_QUIT_REQUEST, nullptr, 1, nullptr);
        EXPECT_EQ(Messages(Rc), (std::vector<Sent>{{RCMSG_MENU_RESULT, 6}})) << c.GameMode;
        EXPECT_STREQ(FEngGetStartPackage(), c.ToCrib ? "UI_CareerCrib.fng" : TheFEDatabase.GetReturnPackageName(false));
        EXPECT_EQ(sQuits, c.ToCrib ? 1 : 0) << c.GameMode;
        EXPECT_EQ(sResets, c.ToCrib ? 0 : 1) << "the career is reset only off the career world";
        quits += sQuits;
        resets += sResets;
    }
    // One row of the four is the career world, which gives one quit and three resets.
    // FE_MODE_CAREER_MENUS is among the three: it belongs to the career but is not the world.
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(resets, 3);
    ResetRaceLinks();
}

// Makes a snapshot list from names and times in seconds; the third member stays null, as the jump
// point rules are tested without real streams.
std::vector<ReplaySnapshotEntry> Entries(std::initializer_list<std::pair<const char *, float>> list)
{
    std::vector<ReplaySnapshotEntry> out;
    for (const auto &e : list) out.push_back({e.first, e.second, nullptr});
    return out;
}

// Builds the jump points for a recording that ends at the given second and keeps only their times,
// up to the REPLAY_MAX_JUMP_POINTS the buffer holds.
std::vector<float> Times(const std::vector<ReplaySnapshotEntry> &entries, float end)
{
    ReplayJumpPoint points[REPLAY_MAX_JUMP_POINTS];
    const int n = ReplayBuildJumpPoints(entries.data(), (int)entries.size(), end, points, REPLAY_MAX_JUMP_POINTS);
    std::vector<float> times;
    for (int i = 0; i < n; i++) times.push_back(points[i].Time);
    return times;
}

// The recording ends at 100 s, so its last 20 s begin at 80. With laps at 10, 50 and 85 the last
// is dropped; with laps at 85 and 88 the first stays, as no point was kept before it, and 88 goes.
// Of two instant replays at 5 and 10 only the one at 5 counts, and snapshots of other names give
// no point.
TEST(ReplayMenuTest, JumpPointsAreTheFirstInstantReplayAndTheLapSnapshots)
{
    struct Case
    {
        const char *What;
        std::vector<ReplaySnapshotEntry> Snapshots;
        std::vector<float> Points;
    };
    const Case cases[] = {
        {"no instant replay nor lap snapshot", Entries({{"THE_PRESENT", 90.0f}, {"HIGHLIGHT", 40.0f}}), {}},
        {"only the first instant replay", Entries({{"INSTANT_REPLAY", 5.0f}, {"LAP_SNAPSHOT", 30.0f}, {"INSTANT_REPLAY", 10.0f}}),
         {5.0f, 30.0f}},
        {"no lap snapshot of the last 20 s after a kept point",
         Entries({{"LAP_SNAPSHOT", 10.0f}, {"LAP_SNAPSHOT", 50.0f}, {"LAP_SNAPSHOT", 85.0f}}), {10.0f, 50.0f}},
        {"the first point stays even near the end", Entries({{"LAP_SNAPSHOT", 85.0f}, {"LAP_SNAPSHOT", 88.0f}}), {85.0f}},
    };
    for (const Case &c : cases) EXPECT_EQ(Times(c.Snapshots, 100.0f), c.Points) << c.What;
}

// Forward takes the first point after now, or -1 past the last: from 40 s that is 50 s, index 2.
// Back takes the last point passed, but not one passed only just now: at 31.5 s it returns to 30
// s, at 30.5 s it goes on to 10 s, so repeated presses don't stick at one point. Near or before
// the first point it gives index 0.
TEST(ReplayMenuTest, SkipsGoToTheNeighbouringPoints)
{
    const ReplayJumpPoint points[3] = {{10.0f, nullptr}, {30.0f, nullptr}, {50.0f, nullptr}};
    struct Case
    {
        float Now;
        int Back, Forward;
    };
    const Case cases[] = {
        {40.0f, 1, 2}, {30.5f, 0, 2}, {31.5f, 1, 2}, {10.5f, 0, 1}, {5.0f, 0, 0}, {60.0f, 2, -1},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(ReplaySkipBack(points, 3, c.Now), c.Back) << c.Now;
        EXPECT_EQ(ReplaySkipForward(points, 3, c.Now), c.Forward) << c.Now;
    }
    EXPECT_EQ(ReplaySkipBack(points, 0, 40.0f), -1) << "no points: skip back does nothing";
    EXPECT_EQ(ReplaySkipForward(points, 0, 40.0f), -1) << "no points: skip forward does nothing";
}

// A time halfway through the recording lands halfway along the bar: (30 - 10) / 40 is 0.5, which
// gives 100 on a bar 200 wide, less 100 for its left edge and 4 for half the marker, so -4. A
// duration of 0 would make that division 0 / 0, so zero and negative durations count as no
// progress and give -100 - 4 = -104.
TEST(ReplayMenuTest, ARecordingOfNoDurationKeepsItsMarkersAtTheBarsLeftEdge)
{
    EXPECT_FLOAT_EQ(ReplayMarkerX(30.0f, 10.0f, 40.0f, 200.0f, -100.0f, 8.0f), 0.5f * 200.0f - 100.0f - 4.0f);
    for (float duration : {0.0f, -1.0f})
    {
        const float x = ReplayMarkerX(12.0f, 12.0f, duration, 200.0f, -100.0f, 8.0f);
        EXPECT_TRUE(std::isfinite(x));
        EXPECT_FLOAT_EQ(x, -104.0f) << duration;
        EXPECT_FLOAT_EQ(ReplayProgress(12.0f, 12.0f, duration), 0.0f) << duration;
    }
}

// A click acts as the first button under the pointer, in the order skip back, slow motion, skip
// forward, camera, exit, hide; the hide button not while the mouse is still held from a click.
TEST(ReplayMenuTest, AClickActsAsTheFirstButtonUnderThePointer)
{
    struct Case
    {
        // The order of this list doesn't matter, as it becomes one flag per button: the row that
        // names the hide button first still expects skip back.
        std::vector<int> Under;
        bool Held;
        int Target;
    };
    const Case cases[] = {
        {{}, false, -1},
        {{REPLAY_MOUSE_EXIT}, false, REPLAY_MOUSE_EXIT},
        {{REPLAY_MOUSE_CAMERA, REPLAY_MOUSE_SKIP_FORWARD}, false, REPLAY_MOUSE_SKIP_FORWARD},
        {{REPLAY_MOUSE_HIDE, REPLAY_MOUSE_SKIP_BACK, REPLAY_MOUSE_SLOW}, false, REPLAY_MOUSE_SKIP_BACK},
        {{REPLAY_MOUSE_HIDE}, false, REPLAY_MOUSE_HIDE},
        {{REPLAY_MOUSE_HIDE}, true, -1},
        {{REPLAY_MOUSE_HIDE, REPLAY_MOUSE_EXIT}, true, REPLAY_MOUSE_EXIT},
    };
    for (const Case &c : cases)
    {
        bool under[REPLAY_MOUSE_BUTTONS] = {};
        for (int b : c.Under) under[b] = true;
        EXPECT_EQ(ReplayMouseTarget(under, c.Held), c.Target) << c.Under.size() << " held " << c.Held;
    }
    // Each button reaches the menu as its own pad message.
    std::vector<uint32_t> messages;
    // Each message is looked for among those of the buttons before it, so two buttons sharing a
    // message would fail here.
    for (int b = 0; b < REPLAY_MOUSE_BUTTONS; b++)
    {
        EXPECT_NE(ReplayMouseMessage(b), 0u) << b;
        EXPECT_EQ(std::count(messages.begin(), messages.end(), ReplayMouseMessage(b)), 0) << b;
        messages.push_back(ReplayMouseMessage(b));
    }
    EXPECT_EQ(ReplayMouseMessage(REPLAY_MOUSE_EXIT), (uint32_t)FE_MESSAGE_PAD_BACK);
    // The target of a click that hit nothing is -1, and it gives 0, which the loop above showed to
    // be no button's message.
    EXPECT_EQ(ReplayMouseMessage(-1), 0u);
}

// The reasons passed to the audio pause hook, in call order. It is filled by a lambda without
// captures, so it can't be a member of the fixture.
std::vector<int> sPauses;

// A recording of 100 s with snapshots at 20, 40 and 100 s, at 4000 ticks a second. The first two
// become jump points; THE_PRESENT does not, but is where leaving the replay goes. The streams
// belong to the fixture and are only lent to the manager's lists.
class ReplayMenuScreenTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sPauses.clear();
        // The audio links are global; the whole set is kept so TearDown can put it back.
        Saved = gRaceAudioLinks;
        gRaceAudioLinks.Pause = [](int reason) { sPauses.push_back(reason); };
        TheRaceCoordinator = &Rc;
        Rc.State = RCSTATE_POSTRACE;
        // The world clock stands at 400000 ticks, 100 s, the same as the recording's end: the race
        // has just stopped there.
        gWorldTime.Ticks4000 = 4000 * 100;
        Manager = new ReplayManager;
        TheReplayManager = Manager;
        Manager->StartTime = 0;
        Manager->EndTime = 4000 * 100;
        Add(Instant, "INSTANT_REPLAY", 20);
        Add(Lap, "LAP_SNAPSHOT", 40);
        Add(Present, "THE_PRESENT", 100);
        SetReplayReturnPackage(POSTRACE_MENU_PACKAGE);
    }
    void TearDown() override
    {
        // The streams are the test's own (a released present goes to the free list).
        while (!Manager->UsedStreams.IsEmpty()) Manager->UsedStreams.RemoveHead();
        while (!Manager->FreeStreams.IsEmpty()) Manager->FreeStreams.RemoveHead();
        // The manager goes after both lists are empty, so no list of a deleted manager still holds
        // one of the fixture's streams.
        delete Manager;
        TheReplayManager = nullptr;
        TheRaceCoordinator = nullptr;
        gRaceAudioLinks = Saved;
    }
    // Appends a stream made at the given second, 80000 ticks for 20 s. Calling it in order of time
    // keeps the used list in that order.
    void Add(SnapshotStream &s, const char *name, int seconds)
    {
        s.Init(name);
        s.CreatedTime = 4000 * seconds;
        Manager->UsedStreams.AddTail(&s);
    }

    RaceAudioLinks Saved;
    RaceCoordinator Rc;
    ReplayManager *Manager = nullptr;
    SnapshotStream Instant, Lap, Present;
    FEScreenCreateData Data{REPLAY_MENU_PACKAGE, nullptr, 0, 0, nullptr};
};

// Opened from the race, the menu enters the replay and jumps to the last point; leaving while that
// jump loads waits for it, then goes back to the present and pauses the audio with reason -1.
TEST_F(ReplayMenuScreenTest, LeavingDuringAJumpWaitsForItThenReturnsToThePresent)
{
    // Created with new so the test can delete it halfway and then check what the replay functions
    // do without a menu.
    ReplayMenu *menu = new ReplayMenu(&Data);
    ASSERT_TRUE(IsReplayMenuActive());
    EXPECT_EQ(menu->PointCount, 2);
    EXPECT_EQ(menu->Target, &Lap) << "from the race the first jump goes to the last point";
    EXPECT_TRUE(Manager->Paused);
    const std::vector<Sent> opened = Messages(Rc);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.front(), (Sent{RCMSG_MENU_RESULT, 5})) << "the coordinator enters the replay";

    // The jump to Lap has not settled yet; leaving replaces its target with the present, but the
    // menu may only leave once that jump is done.
    ReplayExit();
    EXPECT_EQ(menu->Target, &Present) << "leaving jumps to the present";
    EXPECT_FALSE(menu->Left);
    // Updates alone don't finish a jump: the real clock has not moved between these two.
    ReplayUpdate();
    ReplayUpdate();
    EXPECT_FALSE(menu->Left) << "the jump is still loading";
    EXPECT_TRUE(sPauses.empty());

    TheFrameClock.RealTime4000 += 4000;  // jumps settle on the real clock: the world stands while they load
    ReplayUpdate();
    EXPECT_TRUE(menu->Left);
    EXPECT_EQ(menu->Target, nullptr);
    EXPECT_EQ(sPauses, std::vector<int>{-1});
    EXPECT_FALSE(Manager->Paused) << "left without the coordinator's replay flag: to the pause, playing on";
    // Once the menu has left, more updates and exits must not pause the audio a second time.
    ReplayUpdate();
    ReplayExit();
    EXPECT_EQ(sPauses.size(), 1u) << "left once";
    delete menu;
    EXPECT_FALSE(IsReplayMenuActive());
    // Both are called once more with no menu active and must simply return.
    ReplayUpdate();
    ReplayExit();
}

// A race that recorded nothing keeps no present: the replay ends on the first update.
TEST_F(ReplayMenuScreenTest, ARecordingWithoutThePresentEndsTheReplayAtOnce)
{
    // Takes the present out before the menu is built, so leaving has no stream to jump to and
    // nothing to wait for.
    Manager->UsedStreams.Remove(&Present);
    ReplayMenu menu(&Data);
    // Building the menu does not leave by itself; the first update does.
    EXPECT_FALSE(menu.Left);
    ReplayUpdate();
    EXPECT_TRUE(menu.Left);
    EXPECT_EQ(sPauses, std::vector<int>{-1});
}

// Hidden controls come back with a press of the mouse, whatever message comes with it; the press
// that showed them does not hide them again until the button is let go.
TEST_F(ReplayMenuScreenTest, AMousePressShowsHiddenControls)
{
    ReplayMenu menu(&Data);
    menu.NotificationMessage(FE_MESSAGE_PAD_BUTTON0, nullptr, 0, nullptr);
    ASSERT_TRUE(menu.ControlsHidden);
    // A tick with no mouse press is the counter-check: the message alone must not bring the
    // controls back.
    menu.NotificationMessage(FE_MESSAGE_TICK, nullptr, 0, nullptr);
    EXPECT_TRUE(menu.ControlsHidden) << "no press: they stay hidden";

    // The mouse state is global to the front end, so it is copied here and put back at the end.
    const FEngMouseState saved = gFEngMouse;
    // A press sets both: Clicked shows the controls, and Held stays set until the button is let
    // go, which is what MouseHeld follows.
    gFEngMouse.Clicked[0] = 1;
    gFEngMouse.Held[0] = 1;
    menu.NotificationMessage(FE_MESSAGE_TICK, nullptr, 0, nullptr);
    EXPECT_FALSE(menu.ControlsHidden);
    EXPECT_TRUE(menu.MouseHeld);
    gFEngMouse.Clicked[0] = 0;
    gFEngMouse.Held[0] = 0;
    menu.NotificationMessage(FE_MESSAGE_TICK, nullptr, 0, nullptr);
    EXPECT_FALSE(menu.MouseHeld) << "let go";
    gFEngMouse = saved;
}

// The replay's controls on the demo package: the play and pause buttons share one place, so one
// of them shows whenever the controls do.
class ReplayControlsShownTest : public ReplayMenuScreenTest
{
  protected:
    // The engine has to run before a package can be pushed, and the package's data and its screen
    // row must both be known by then: the row makes the push create a ReplayMenu. TearDown undoes
    // these steps in reverse, with the replay manager last.
    void SetUp() override
    {
        ReplayMenuScreenTest::SetUp();
        InitFrontEndEngine();
        ChunkWriter w;
        AddDemoFrontEndPackage(w, REPLAY_MENU_PACKAGE);
        Files.Register(w);
        const FEScreenRow rows[] = {{REPLAY_MENU_PACKAGE, CreateReplayMenu}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 1));
    }
    void TearDown() override
    {
        FEScreenClearRegistrations();
        Files.Clear();
        ShutdownFrontEndEngine();
        ReplayMenuScreenTest::TearDown();
    }
    // Frames of the front end, each with the replay's update after the screens' ticks.
    static void Frames(int n)
    {
        // Each frame is 0.01 s, so 60 frames give the buttons 0.6 s to change over. The real clock
        // is not moved here; a test that wants a jump to settle advances it itself.
        for (int frame = 0; frame < n; frame++)
        {
            TheFrameClock.TimeStep = 0.01f;
            FrontEndTick();
            gFEngine->DispatchMessages();
            ReplayUpdate();
        }
    }
    // An object counts as shown only if it is not flagged hidden and its colour is not fully
    // clear, so a button that has faded out counts as gone. A name the package lacks gives false.
    static bool Shown(const char *name)
    {
        const FEObject *o = FEngFindObjectByName(REPLAY_MENU_PACKAGE, name);
        if (o == nullptr) return false;
        FEColor c;
        FEngGetObjectColor(&c, o);
        return (o->Flags & FE_OBJ_HIDDEN) == 0 && c.a > 0;
    }
    // The first of the position's three floats, or a value far off any screen when there is no
    // such object or it has no position.
    static float X(const char *name)
    {
        const FEObject *o = FEngFindObjectByName(REPLAY_MENU_PACKAGE, name);
        const float *p = o != nullptr ? o->PropFloats(FE_PROP_POSITION, 3) : nullptr;
        return p != nullptr ? p[0] : -1.0e9f;
    }

    FEngTestFiles Files;
};

// Opened from the race the menu jumps (paused, the controls hidden); once the jump has loaded the
// replay plays with the pause button shown and the play button gone; a press pauses it and swaps
// them; a second press swaps them back.
TEST_F(ReplayControlsShownTest, ThePauseButtonShowsWhilePlayingThePlayButtonWhilePaused)
{
    ASSERT_TRUE(FEngPushPackage(REPLAY_MENU_PACKAGE, nullptr, 1, nullptr));
    Frames(3);
    ASSERT_TRUE(IsReplayMenuActive());
    EXPECT_EQ(X("REPLAY_PLAY"), X("REPLAY_PAUSE")) << "one place for the two";
    // The object is looked up once and its flags are read again after each run of frames, so the
    // package has to stay pushed while this pointer is in use.
    const FEObject *controls = FEngFindObject(REPLAY_MENU_PACKAGE, FE_OBJECT_MENU_FORWARD);
    ASSERT_NE(controls, nullptr);
    EXPECT_NE(controls->Flags & FE_OBJ_HIDDEN, 0u) << "hidden while the first jump loads";

    // One second of real time at 4000 ticks a second. The frames after it let the replay see that
    // the jump is done, start playing and bring the controls up.
    TheFrameClock.RealTime4000 += 4000;  // jumps settle on the real clock
    Frames(60);
    ASSERT_EQ(Manager->Paused, 0) << "playing from the jump's point";
    EXPECT_EQ(controls->Flags & FE_OBJ_HIDDEN, 0u);
    EXPECT_TRUE(Shown("REPLAY_PAUSE")) << "playing: the pause button";
    EXPECT_FALSE(Shown("REPLAY_PLAY"));
    EXPECT_TRUE(Shown("REPLAY_SLOW"));

    const struct
    {
        // The state expected after the press: the replay is playing before the first one, so that
        // pauses it and the second sets it going again.
        bool Paused;
        const char *ShownButton, *GoneButton;
    } presses[] = {{true, "REPLAY_PLAY", "REPLAY_PAUSE"}, {false, "REPLAY_PAUSE", "REPLAY_PLAY"}};
    for (const auto &p : presses)
    {
        // The press goes straight to the screen's handler, with no pointer to place over a button;
        // the frames after it let the swap of the two buttons finish.
        FEngFindMenuScreen(REPLAY_MENU_PACKAGE)
            ->HandleMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, gFEngine->FindActive(REPLAY_MENU_PACKAGE));
        Frames(60);
        EXPECT_EQ(Manager->Paused != 0, p.Paused);
        EXPECT_TRUE(Shown(p.ShownButton)) << p.ShownButton;
        EXPECT_FALSE(Shown(p.GoneButton)) << p.GoneButton;
    }
    // Popped while the engine still runs, since TearDown clears the registrations and shuts the
    // engine down.
    FEngPopPackage(REPLAY_MENU_PACKAGE);
}

} // namespace
