// The quick race's set-up flow on the demo data's packages: which package follows each step
// either way by game mode and race type, the flow ending at its exits, the race type the mode
// select chooses with the players and opponents it sets, the car select's way back into the
// flow, and the options' rows.
#include "fe/race/tests/launch/LaunchTestSupport.h"
#include "fe/shell/MainMenuScreen.h"
#include "fe/shell/OnlineCarChoice.h"
#include "fe/shell/QRModeOptionsScreen.h"
#include "fe/shell/QRModeSelectScreen.h"
#include "fe/shell/QRTrackSelectScreenManager.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/GarageSelection.h"
#include "feng/widgets/OnlineRaceOptionRows.h"
#include "feng/widgets/TextEntry.h"
#include "feng/widgets/RaceOptionRowLinks.h"
#include "feng/widgets/RaceOptionRows.h"
#include "world/TrackInfo.h"
#include "base/core/SysTrace.h"
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Each test sets a game mode and race type, creates the flow's global manager and either asks its
// steps directly or opens a real screen and sends it messages. Since the manager, the database,
// the dialogs and the link tables are all global, SetUp and TearDown clear them, and tests that
// loop over cases close the screen and delete the flow after each case.
class QRFlowTest : public launchtest::LaunchTest
{
  protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        // The online room's record is the front end's: each test leaves it as it found it.
        SavedRoom = TheFEDatabase.User;
        InitFrontEndEngine();
        FEScreenClearValues();
        FEResetDialogs();
        // Creating a flow keeps one that is already under way, so a leftover manager would bring
        // its old step and exits into the test.
        DeleteQRTrackSelectScreenManager();
        ChunkWriter w;
        for (const char *name : {MAIN_MENU_PACKAGE, QR_MODE_SELECT_PACKAGE, QR_MODE_OPTIONS_PACKAGE, QR_FLOW_CAR_SELECT_PACKAGE})
            AddDemoFrontEndPackage(w, name);
        Files.Register(w);
        // The track select is another screen's: a plain package stands for it here.
        Files.Add(DemoIconMenuPackage(QR_TRACK_SELECT_PACKAGE, 0));
        // Only these two packages get their screen class here. The main menu and the car select
        // are registered as packages, which is enough to ask whether they are active.
        const FEScreenRow rows[] = {{QR_MODE_SELECT_PACKAGE, CreateUIQRModeSelect},
                                    {QR_MODE_OPTIONS_PACKAGE, CreateUIQRModeOptions}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 2));
    }
    void TearDown() override
    {
        // The packages are closed while the engine and the flow still exist, since their screens
        // may use both; the shared tables follow after that.
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        FEScreenClearRegistrations();
        FEScreenClearValues();
        FEResetDialogs();
        ShutdownFrontEndEngine();
        DeleteQRTrackSelectScreenManager();
        ResetShellScreenLinks();
        ResetFEScreenLinks();
        ResetRaceOptionRowLinks();
        // Some tests point this table at a local variable. They clear it themselves, but a test
        // that stops early would leave it pointing at a dead object.
        TrackInfoTable = nullptr;
        TrackInfoCount = 0;
        // The room is put back once the screens that write to it are gone.
        TheFEDatabase.User = SavedRoom;
        LaunchTest::TearDown();
    }

    UserRecord SavedRoom;

    // Tests use one to three frames where a package changes directly, and 60 where the screen
    // first plays its exit.
    static void Frames(int n)
    {
        for (int frame = 0; frame < n; frame++)
            gFEngine->Update(12, false);
    }

    // The set-up as the main menu leaves it: the game mode, a race type, a fresh flow and the
    // package of a step on screen.
    static void StartOn(const char *package, int gameMode, int raceType)
    {
        // The mode comes before the flow is created, because the manager takes its exits from it
        // at creation. The step is set before the package is pushed, so the screen opens with the
        // flow already standing on it. A previous flow must be deleted first, or Create would keep
        // it.
        TheFEDatabase.GameMode = gameMode;
        TheFEDatabase.GetRaceOptions().SetRaceType(raceType);
        ASSERT_TRUE(CreateQRTrackSelectScreenManager());
        gQRTrackSelectScreenManager->SetCurrentStep(package);
        ASSERT_TRUE(FEngPushPackage(package, nullptr, 1, nullptr));
        Frames(3);
    }

    // The rows the options screen offers for a game mode and race type (-1 without the screen);
    // the screen is closed again.
    static int OptionRows(int gameMode, int raceType)
    {
        // If StartOn stops at a failed ASSERT, only StartOn returns; the lookup below then finds
        // no screen and the result is -1, which no expected row count equals.
        StartOn(QR_MODE_OPTIONS_PACKAGE, gameMode, raceType);
        UIQRModeOptions *options = static_cast<UIQRModeOptions *>(FEngFindMenuScreen(QR_MODE_OPTIONS_PACKAGE));
        EXPECT_NE(options, nullptr);
        const int rows = options != nullptr ? options->RowCount() : -1;
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        // Without this, the next call's Create would keep this flow, with the exits of this call's
        // game mode.
        DeleteQRTrackSelectScreenManager();
        return rows;
    }

    static const char *CurrentStep()
    {
        // No flow and no current step both give an empty string, so that callers can compare the
        // result as a string without a null check.
        if (gQRTrackSelectScreenManager == nullptr || gQRTrackSelectScreenManager->Current == nullptr)
            return "";
        return gQRTrackSelectScreenManager->Current->Package;
    }

    // A step's operation one way, asked of a fresh flow.
    static std::string Next(const char *step, bool forward)
    {
        EXPECT_TRUE(CreateQRTrackSelectScreenManager());
        const QRFlowStep *s = gQRTrackSelectScreenManager->FindStep(step);
        EXPECT_NE(s, nullptr);
        // Forward and Back are functions of the step that take the manager and name a package. The
        // name is copied into a string before the manager is deleted, so the result does not
        // depend on the manager's lifetime.
        const std::string next = s == nullptr ? "" : (forward ? s->Forward : s->Back)(*gQRTrackSelectScreenManager);
        DeleteQRTrackSelectScreenManager();
        return next;
    }

    FEngTestFiles Files;
};

TEST_F(QRFlowTest, TheFlowHasItsThreeStepsOnceEachAndFindsThemWithoutRegardToCase)
{
    TheFEDatabase.GameMode = 2;
    ASSERT_TRUE(CreateQRTrackSelectScreenManager());
    QRTrackSelectScreenManager *manager = gQRTrackSelectScreenManager;
    // A new flow stands on the mode select before any step is set.
    EXPECT_STREQ(CurrentStep(), QR_MODE_SELECT_PACKAGE);
    EXPECT_EQ(manager->Steps.CountElements(), 3);
    // The name differs from the listed one in case only, so the refusal shows that the duplicate
    // check ignores case. The null operations do not matter, as no step is made of them.
    EXPECT_FALSE(manager->AddStep("ui_qrmodeoptions.FNG", nullptr, nullptr)) << "a listed package is not added again";
    EXPECT_EQ(manager->Steps.CountElements(), 3);
    EXPECT_EQ(manager->FindStep("ui_qrtrackselect.fng"), manager->FindStep(QR_TRACK_SELECT_PACKAGE));
    EXPECT_NE(manager->FindStep(QR_TRACK_SELECT_PACKAGE), nullptr);
    // The car select is an exit of the flow and not one of its steps, so it is not found; a null
    // name is likewise answered with null.
    EXPECT_EQ(manager->FindStep(QR_FLOW_CAR_SELECT_PACKAGE), nullptr);
    EXPECT_EQ(manager->FindStep(nullptr), nullptr);
    // The second call reports success although it creates nothing, so its result does not tell a
    // new flow from an old one.
    ASSERT_TRUE(CreateQRTrackSelectScreenManager());
    EXPECT_EQ(gQRTrackSelectScreenManager, manager) << "a flow under way stays";
}

TEST_F(QRFlowTest, TheExitsAreTheMainMenuAndCarSelectOfflineAndTheLobbyAndGameRoomOnline)
{
    // Modes 2 and 4 are the offline cases and 8 and 512 the online ones.
    const struct
    {
        int Mode;
        const char *Back;
        const char *Forward;
    } cases[] = {{2, QR_FLOW_MAIN_MENU_PACKAGE, QR_FLOW_CAR_SELECT_PACKAGE},
                 {4, QR_FLOW_MAIN_MENU_PACKAGE, QR_FLOW_CAR_SELECT_PACKAGE},
                 {8, QR_FLOW_LOBBY_PACKAGE, QR_FLOW_GAME_ROOM_PACKAGE},
                 {512, QR_FLOW_LOBBY_PACKAGE, QR_FLOW_GAME_ROOM_PACKAGE}};
    for (const auto &c : cases)
    {
        TheFEDatabase.GameMode = c.Mode;
        ASSERT_TRUE(CreateQRTrackSelectScreenManager());
        EXPECT_STREQ(gQRTrackSelectScreenManager->BackExit, c.Back) << c.Mode;
        EXPECT_STREQ(gQRTrackSelectScreenManager->ForwardExit, c.Forward) << c.Mode;
        // The flow must go before the next case: if mode 4's flow stayed, mode 8 would still see
        // the main menu as its way back.
        DeleteQRTrackSelectScreenManager();
    }
}

TEST_F(QRFlowTest, EachStepNamesThePackageThatFollowsByGameModeAndRaceType)
{
    // The game mode can decide alone: back from the options with type 8 leads to the mode select
    // in mode 4 but to the track select in mode 2, where the way forward also went through the
    // tracks.
    const struct
    {
        const char *Step;
        bool Forward;
        int Mode;
        int Type;       // the race type, or online the online race kind
        const char *Next;
    } cases[] = {
        // Free roam skips the track select and the options; a two-player points race the track.
        {QR_MODE_SELECT_PACKAGE, true, 2, 9, QR_FLOW_CAR_SELECT_PACKAGE},
        {QR_MODE_SELECT_PACKAGE, true, 2, 0, QR_TRACK_SELECT_PACKAGE},
        {QR_MODE_SELECT_PACKAGE, true, 2, 8, QR_TRACK_SELECT_PACKAGE},
        {QR_MODE_SELECT_PACKAGE, true, 4, 8, QR_MODE_OPTIONS_PACKAGE},
        {QR_MODE_SELECT_PACKAGE, true, 8, 3, QR_TRACK_SELECT_PACKAGE},
        {QR_MODE_SELECT_PACKAGE, true, 8, 8, QR_MODE_OPTIONS_PACKAGE},
        {QR_MODE_SELECT_PACKAGE, false, 2, 0, QR_FLOW_MAIN_MENU_PACKAGE},
        {QR_MODE_SELECT_PACKAGE, false, 8, 0, QR_FLOW_LOBBY_PACKAGE},
        {QR_MODE_SELECT_PACKAGE, false, 512, 0, QR_FLOW_LOBBY_PACKAGE},
        {QR_TRACK_SELECT_PACKAGE, true, 2, 0, QR_MODE_OPTIONS_PACKAGE},
        {QR_TRACK_SELECT_PACKAGE, false, 2, 0, QR_MODE_SELECT_PACKAGE},
        {QR_MODE_OPTIONS_PACKAGE, true, 2, 0, QR_FLOW_CAR_SELECT_PACKAGE},
        {QR_MODE_OPTIONS_PACKAGE, true, 8, 0, QR_FLOW_GAME_ROOM_PACKAGE},
        {QR_MODE_OPTIONS_PACKAGE, false, 4, 8, QR_MODE_SELECT_PACKAGE},
        {QR_MODE_OPTIONS_PACKAGE, false, 4, 0, QR_TRACK_SELECT_PACKAGE},
        {QR_MODE_OPTIONS_PACKAGE, false, 2, 8, QR_TRACK_SELECT_PACKAGE},
        {QR_MODE_OPTIONS_PACKAGE, false, 8, 8, QR_MODE_SELECT_PACKAGE},
        {QR_MODE_OPTIONS_PACKAGE, false, 512, 0, QR_TRACK_SELECT_PACKAGE},
    };
    for (const auto &c : cases)
    {
        TheFEDatabase.GameMode = c.Mode;
        // The type goes into one place and 0 into the other, so that a step reading the wrong one
        // gives itself away. For mode 8 with kind 8 the offline type is 0, which would lead to the
        // track select instead of the options.
        TheFEDatabase.GetRaceOptions().SetRaceType(QRFlowIsOnline(c.Mode) ? 0 : c.Type);
        TheFEDatabase.User.OnlineRaceKind = QRFlowIsOnline(c.Mode) ? c.Type : 0;
        EXPECT_EQ(Next(c.Step, c.Forward), c.Next) << c.Step << (c.Forward ? " forward" : " back") << ", mode "
                                                   << c.Mode << ", type " << c.Type;
    }
}

TEST_F(QRFlowTest, TheOnlinePointsRaceRunsOnAPresetTrack)
{
    TheFEDatabase.GameMode = 8;
    TheFEDatabase.User.OnlineRaceKind = 8;
    // Any of the four tracks 4091 to 4094 will do, so the step is asked repeatedly. The track is
    // set back to 0 each time; a step that left it alone would fail the lower bound.
    for (int i = 0; i < 8; i++)
    {
        TheFEDatabase.User.OnlineTrack = 0;
        // Asking for the next package is not free of effects: here it also sets the room's track.
        EXPECT_EQ(Next(QR_MODE_SELECT_PACKAGE, true), QR_MODE_OPTIONS_PACKAGE);
        EXPECT_GE(TheFEDatabase.User.OnlineTrack, 4091);
        EXPECT_LE(TheFEDatabase.User.OnlineTrack, 4094);
    }
}

TEST_F(QRFlowTest, FreeRoamGoesFromTheModeSelectStraightToTheCarSelectAndEndsTheFlow)
{
    StartOn(QR_MODE_SELECT_PACKAGE, 2, 9);
    ASSERT_NE(FEngFindMenuScreen(QR_MODE_SELECT_PACKAGE), nullptr);
    // For type 9 in mode 2 the step after the mode select is the forward exit itself, so this one
    // call both switches the package and deletes the manager.
    QRTrackSelectScreenManager::GoForward();
    Frames(3);
    EXPECT_EQ(gQRTrackSelectScreenManager, nullptr);
    EXPECT_TRUE(FEngIsPackageActive(QR_FLOW_CAR_SELECT_PACKAGE));
    EXPECT_FALSE(FEngIsPackageActive(QR_MODE_SELECT_PACKAGE));
    // Without a flow, going on asks no step and changes nothing.
    QRTrackSelectScreenManager::GoForward();
    // Both calls are static and must cope with a null manager, as it was deleted when the flow
    // ended.
    QRTrackSelectScreenManager::GoBack();
    Frames(2);
    EXPECT_TRUE(FEngIsPackageActive(QR_FLOW_CAR_SELECT_PACKAGE));
}

TEST_F(QRFlowTest, BackFromTheOptionsOfATwoPlayerPointsRaceReturnsToTheModeSelect)
{
    StartOn(QR_MODE_OPTIONS_PACKAGE, 4, 8);
    UIQRModeOptions *options = static_cast<UIQRModeOptions *>(FEngFindMenuScreen(QR_MODE_OPTIONS_PACKAGE));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->RowCount(), 2) << "points to win and time limit";
    // The message is handed to the screen directly, with the active package as its sender would
    // pass it; the 60 frames leave time for the exit before the package changes.
    options->HandleMessage(FE_PAD_BACK, nullptr, 0, gFEngine->FindActive(QR_MODE_OPTIONS_PACKAGE));
    Frames(60);
    EXPECT_TRUE(FEngIsPackageActive(QR_MODE_SELECT_PACKAGE));
    EXPECT_FALSE(FEngIsPackageActive(QR_MODE_OPTIONS_PACKAGE));
    // The mode select is a step and not an exit, so the flow is still there and has moved along
    // with the screen.
    EXPECT_STREQ(CurrentStep(), QR_MODE_SELECT_PACKAGE);
}

TEST_F(QRFlowTest, AcceptOnTheModeSelectChoosesTheItemsRaceTypeAndGoesToTheTrackSelect)
{
    // The strip starts on its first item: no step chooses type 0, and one step to the right
    // chooses type 3.
    const struct
    {
        int Steps;   // right steps before the accept
        int Type;
    } cases[] = {{0, 0}, {1, 3}};
    for (const auto &c : cases)
    {
        // The race starts as type 9, which neither item stands for, so the type found afterwards
        // must come from the accept.
        StartOn(QR_MODE_SELECT_PACKAGE, 2, 9);
        UIQRModeSelect *menu = static_cast<UIQRModeSelect *>(FEngFindMenuScreen(QR_MODE_SELECT_PACKAGE));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->Scroller.Count(), 2);
        FEPackage *package = gFEngine->FindActive(QR_MODE_SELECT_PACKAGE);
        for (int i = 0; i < c.Steps; i++)
            menu->HandleMessage(FE_PAD_RIGHT, nullptr, 0, package);
        menu->HandleMessage(FE_PAD_ACCEPT, nullptr, 0, package);
        // The accept does not switch packages in the handler. The mode select stays active until
        // its exit has run, and only the frames below bring up the track select.
        EXPECT_TRUE(FEngIsPackageActive(QR_MODE_SELECT_PACKAGE)) << "the exit runs first";
        Frames(60);
        EXPECT_EQ(TheFEDatabase.GetRaceType(), c.Type);
        // These are the numbers SelectRaceType sets for one player in mode 2 with types 0 and 3.
        EXPECT_EQ(TheFEDatabase.GetRaceOptions().GetNumPlayers(), 1);
        EXPECT_EQ(TheFEDatabase.GetRaceOptions().GetNumOpponents(), 3);
        EXPECT_TRUE(FEngIsPackageActive(QR_TRACK_SELECT_PACKAGE));
        EXPECT_STREQ(CurrentStep(), QR_TRACK_SELECT_PACKAGE);
        // The second case needs a newly opened screen, with its strip back on the first item, and
        // a fresh flow.
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        DeleteQRTrackSelectScreenManager();
    }
}

TEST_F(QRFlowTest, BackOnTheModeSelectLeavesForTheMainMenuAndEndsTheFlow)
{
    StartOn(QR_MODE_SELECT_PACKAGE, 2, 0);
    UIQRModeSelect *menu = static_cast<UIQRModeSelect *>(FEngFindMenuScreen(QR_MODE_SELECT_PACKAGE));
    ASSERT_NE(menu, nullptr);
    menu->HandleMessage(FE_PAD_BACK, nullptr, 0, gFEngine->FindActive(QR_MODE_SELECT_PACKAGE));
    Frames(60);
    // The main menu is the flow's back exit, so leaving for it also deletes the manager.
    EXPECT_EQ(gQRTrackSelectScreenManager, nullptr);
    EXPECT_TRUE(FEngIsPackageActive(MAIN_MENU_PACKAGE));
    EXPECT_EQ(TheFEDatabase.GetRaceType(), 0) << "back chooses nothing";
}

TEST_F(QRFlowTest, SelectRaceTypeSetsTwoPlayersAndTwoOpponentsInTwoPlayerModeElseOneAndThreeOrFive)
{
    // Mode 4 outweighs the type: type 4 gives two opponents there but five in modes 2 and 8. The
    // other types listed give three outside mode 4.
    const struct
    {
        int Mode;
        int Type;
        int Players;
        int Opponents;
    } cases[] = {{4, 0, 2, 2}, {4, 4, 2, 2}, {2, 0, 1, 3}, {2, 3, 1, 3}, {2, 4, 1, 5}, {1, 9, 1, 3}, {8, 4, 1, 5}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.Mode << ", type " << c.Type);
        // The reset keeps the players and opponents of one case from passing for the result of the
        // next.
        ResetDatabase();
        TheFEDatabase.GameMode = c.Mode;
        TheFEDatabase.User.OnlineRaceKind = 0;
        SelectRaceType(c.Type);
        const bool online = QRFlowIsOnline(c.Mode);
        // Online the choice goes to the room's race kind and the offline type stays 0; offline it
        // is the other way round.
        EXPECT_EQ(TheFEDatabase.GetRaceType(), online ? 0 : c.Type);
        EXPECT_EQ(TheFEDatabase.User.OnlineRaceKind, online ? c.Type : 0);
        RaceOptions options = TheFEDatabase.GetRaceOptions();
        EXPECT_EQ(options.GetNumPlayers(), c.Players);
        EXPECT_EQ(options.GetNumOpponents(), c.Opponents);
    }
}

TEST_F(QRFlowTest, BackFromTheCarSelectResumesOnTheStepTheRaceTypeReturnsTo)
{
    // The types 0 to 12 cover the three ways back: 9 resumes on the mode select, 5, 6, 11 and 12
    // on the track select, and the rest on the options.
    for (int type = 0; type <= 12; type++)
    {
        SCOPED_TRACE(testing::Message() << "race type " << type);
        TheFEDatabase.GameMode = 2;
        TheFEDatabase.GetRaceOptions().SetRaceType(type);
        ASSERT_TRUE(FEngPushPackage(QR_FLOW_CAR_SELECT_PACKAGE, nullptr, 1, nullptr));
        Frames(2);
        // No flow exists at this point. The call has to create one, place it on the step that fits
        // the race type and replace the car select with that step's package.
        ResumeQuickRaceSetup(QR_FLOW_CAR_SELECT_PACKAGE);
        Frames(3);
        const char *expected = QR_TRACK_SELECT_PACKAGE;
        if (type <= 4 || type == 7 || type == 8 || type == 10)
            expected = QR_MODE_OPTIONS_PACKAGE;
        else if (type == 9)
            expected = QR_MODE_SELECT_PACKAGE;
        EXPECT_STREQ(CurrentStep(), expected);
        EXPECT_TRUE(FEngIsPackageActive(expected));
        EXPECT_FALSE(FEngIsPackageActive(QR_FLOW_CAR_SELECT_PACKAGE));
        // With the flow under way, a second call changes nothing.
        ResumeQuickRaceSetup(expected);
        Frames(2);
        // The second call names the package now on screen. If it acted again it would replace that
        // package or move the step.
        EXPECT_TRUE(FEngIsPackageActive(expected));
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        DeleteQRTrackSelectScreenManager();
    }
}

TEST_F(QRFlowTest, AcceptOnTheOptionsGoesToTheCarSelectAndEndsTheFlow)
{
    StartOn(QR_MODE_OPTIONS_PACKAGE, 2, 0);
    UIQRModeOptions *options = static_cast<UIQRModeOptions *>(FEngFindMenuScreen(QR_MODE_OPTIONS_PACKAGE));
    ASSERT_NE(options, nullptr);
    options->HandleMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 0, gFEngine->FindActive(QR_MODE_OPTIONS_PACKAGE));
    // The accept only marks the move as pending; the flow goes forward in the frames that follow,
    // once the exit has run.
    EXPECT_EQ(options->ForwardPending, 1);
    Frames(60);
    EXPECT_EQ(gQRTrackSelectScreenManager, nullptr);
    EXPECT_TRUE(FEngIsPackageActive(QR_FLOW_CAR_SELECT_PACKAGE));
}

TEST_F(QRFlowTest, BackToTheMainMenuFromTheOptionsEndsTheFlowSoThatQuickRaceCanStartAgain)
{
    // Online the message reaches the screen (offline the screen base returns at once).
    gFEScreenLinks.IsOnline = [] { return true; };
    // The link set above stays in force until TearDown resets the links, so it does not reach
    // other tests.
    StartOn(QR_MODE_OPTIONS_PACKAGE, 8, 0);
    UIQRModeOptions *options = static_cast<UIQRModeOptions *>(FEngFindMenuScreen(QR_MODE_OPTIONS_PACKAGE));
    ASSERT_NE(options, nullptr);
    options->HandleMessage(FE_MESSAGE_BACK_TO_MAIN_MENU, nullptr, 0, gFEngine->FindActive(QR_MODE_OPTIONS_PACKAGE));
    Frames(3);
    // If the manager stayed, the next quick race would find a flow under way and continue on its
    // old step instead of starting at the mode select.
    EXPECT_EQ(gQRTrackSelectScreenManager, nullptr);
    EXPECT_TRUE(FEngIsPackageActive(MAIN_MENU_PACKAGE));
    EXPECT_FALSE(FEngIsPackageActive(QR_MODE_OPTIONS_PACKAGE));
}

TEST_F(QRFlowTest, TheOptionsOfferTheRowsOfTheRaceTypeAndTwoPlayersGetNoOpponentsOrSkill)
{
    // The second player costs type 1 two of its four rows and type 0 three of its six. Type 6
    // expects an open screen with no rows, which differs from the -1 given when there is no
    // screen.
    const struct
    {
        int Mode;
        int Type;
        int Rows;
    } cases[] = {{2, 0, 6}, {4, 0, 3}, {2, 1, 4}, {4, 1, 2}, {2, 4, 4}, {2, 7, 3}, {2, 8, 2}, {2, 9, 1}, {2, 6, 0}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.Mode << ", type " << c.Type);
        EXPECT_EQ(OptionRows(c.Mode, c.Type), c.Rows);
    }
}

TEST_F(QRFlowTest, TheDirectionRowNeedsAReversibleTrackAndBeyondTheCircuitTheCareersUnlock)
{
    // This is static so that the lambda can read it without a capture.
    static bool sUnlocked = false;
    gRaceOptionRowLinks.IsTrackUnlockedByEvents = [](int flags, int) { return flags == 1 && sUnlocked; };
    // The direction adds exactly one row. Type 0 goes from six to seven on a reversible track
    // without the unlock, while type 1 goes from four to five, and type 9 from one to two, only
    // when the track is both reversible and unlocked.
    const struct
    {
        int Type;
        bool Reversible;
        bool Unlocked;
        int Rows;
    } cases[] = {{1, true, true, 5}, {1, true, false, 4}, {1, false, true, 4},
                 {0, true, false, 7}, {0, false, false, 6}, {9, true, true, 2}, {9, true, false, 1}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.Type << ", reversible " << c.Reversible << ", unlocked "
                                        << c.Unlocked);
        // The type is set before the track number is read, so that the one entry in the table
        // describes the track the options look up for that race.
        TheFEDatabase.GetRaceOptions().SetRaceType(c.Type);
        TrackInfo track = {};
        track.TrackNumber = (int16_t)TheFEDatabase.GetRaceOptions().GetTrackSettings().GetTrackNumber();
        track.Reversible = c.Reversible ? 1 : 0;
        TrackInfoTable = &track;
        TrackInfoCount = 1;
        sUnlocked = c.Unlocked;
        EXPECT_EQ(OptionRows(2, c.Type), c.Rows);
        // The table points at a variable of this loop pass, so it is cleared before that variable
        // goes out of scope.
        TrackInfoTable = nullptr;
        TrackInfoCount = 0;
    }
}

TEST_F(QRFlowTest, LapKnockoutOnSetsThreeLapsAndThreeOpponentsAndGreysBothRows)
{
    // The race starts with 7 laps and 1 opponent, so that the 3 and 3 found later can only have
    // been set by the knockout row.
    TheFEDatabase.GetRaceOptions().GetTrackSettings().SetLaps(7);
    TheFEDatabase.GetRaceOptions().SetNumOpponents(1);
    StartOn(QR_MODE_OPTIONS_PACKAGE, 2, 0);
    UIQRModeOptions *options = static_cast<UIQRModeOptions *>(FEngFindMenuScreen(QR_MODE_OPTIONS_PACKAGE));
    ASSERT_NE(options, nullptr);
    FEWidget *knockout = options->GetRow(1);
    FEWidget *laps = options->GetRow(2);
    FEWidget *opponents = options->GetRow(4);
    // The casts confirm that the three rows stand at the positions used here; a change in the
    // order of the rows shows up at this point and not as a puzzling value further down.
    ASSERT_NE(dynamic_cast<TOLapKO *>(knockout), nullptr);
    ASSERT_NE(dynamic_cast<TONumLaps *>(laps), nullptr);
    ASSERT_NE(dynamic_cast<MO_QR_NumOpponents *>(opponents), nullptr);
    EXPECT_TRUE(laps->Enabled && opponents->Enabled);
    EXPECT_TRUE(knockout->Act(QR_MODE_OPTIONS_PACKAGE, FE_PAD_RIGHT));
    RaceOptions race = TheFEDatabase.GetRaceOptions();
    EXPECT_EQ(race.GetTrackSettings().GetLapKnockout(), 1);
    EXPECT_EQ(race.GetTrackSettings().GetLaps(), 3);
    EXPECT_EQ(race.GetNumOpponents(), 3);
    // Act changes the race's data, but the other rows keep their Enabled flag until the options
    // are refreshed. The flags are therefore read only after this call.
    options->RefreshAllOptions();
    EXPECT_FALSE(laps->Enabled);
    EXPECT_FALSE(opponents->Enabled);
    // Switching the knockout off frees both rows again.
    EXPECT_TRUE(knockout->Act(QR_MODE_OPTIONS_PACKAGE, FE_PAD_LEFT));
    options->RefreshAllOptions();
    EXPECT_TRUE(laps->Enabled && opponents->Enabled);
}

TEST_F(QRFlowTest, TheOpponentsWrapBetweenTheirLeastAndMost)
{
    // First is the least and Last the most. Mode 1 has a least of 1 where mode 2 allows 0, and
    // type 4 reaches 5 where type 0 stops at 3.
    const struct
    {
        int Mode;
        int Type;
        int Track;
        int First;
        int Last;
    } cases[] = {{2, 0, 4021, 0, 3}, {1, 0, 4021, 1, 3}, {2, 4, 4021, 0, 5}, {2, 2, 4402, 0, 2}, {1, 2, 4402, 1, 3}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.Mode << ", type " << c.Type << ", track " << c.Track);
        TheFEDatabase.GameMode = c.Mode;
        // The object works on the database's own options: what is set through it is what the row
        // reads, and the row's steps are read back through it.
        RaceOptions race = TheFEDatabase.GetRaceOptions();
        race.SetRaceType(c.Type);
        race.SetNumPlayers(1);
        race.SetNumOpponents(5);
        race.GetTrackSettings().SetTrackNumber(c.Track);
        // The row is made after the 5 is set, because making it already limits the number on the
        // short track, where 5 becomes 2. In the other cases the 5 stays, even where stepping
        // stops at 3.
        MO_QR_NumOpponents row;
        EXPECT_EQ(race.GetNumOpponents(), c.Last == 2 ? 2 : 5) << "the short track allows two at most";
        // From the least, one step left wraps to the most and one step right wraps back: 0 to 3 to
        // 0 in the first case.
        race.SetNumOpponents(c.First);
        EXPECT_TRUE(row.Act("", FE_PAD_LEFT));
        EXPECT_EQ(race.GetNumOpponents(), c.Last);
        EXPECT_TRUE(row.Act("", FE_PAD_RIGHT));
        EXPECT_EQ(race.GetNumOpponents(), c.First);
    }
}

// The online room's rows by race kind in the lobby: the password switch and its two text rows
// always; the points race's two rows; the direction on a reversible track the career opened
// (mask 504); the laps unless the kind races one; players and collisions; the race breaker but
// for kinds 3 and 10. Kinds without a builder get none.
TEST_F(QRFlowTest, TheOnlineRoomOffersTheRowsOfItsRaceKind)
{
    static bool sUnlocked = false;
    gRaceOptionRowLinks.IsTrackUnlockedByEvents = [](int flags, int) { return flags == 504 && sUnlocked; };
    // Kind 0 has seven rows, and the direction makes eight. Kind 1 races one lap and so has six;
    // kind 8 has those six and the two points rows, again eight, but no direction even on an open
    // reversible track.
    const struct
    {
        int Kind;
        bool Reversible, Unlocked;
        int Rows, Laps, Breaker;
    } cases[] = {{0, false, false, 7, 2, 1}, {0, true, true, 8, 2, 1}, {0, true, false, 7, 2, 1},
                 {1, false, false, 6, 1, 1}, {8, true, true, 8, 1, 1},  {3, false, false, 6, 4, 0},
                 {10, false, false, 6, 4, 0}, {6, false, false, 0, 1, 1}, {9, false, false, 0, 1, 1}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.Kind << ", reversible " << c.Reversible << ", unlocked "
                                        << c.Unlocked);
        UserRecord &room = TheFEDatabase.User;
        room.OnlineRaceKind = c.Kind;
        room.OnlineTrack = 4021;
        // The fields start at values the builder should change. One lap is raised to the kind's
        // least (2 for kind 0, 4 for kinds 3 and 10) and stays 1 for the kinds that race one.
        // Kinds 6 and 9 have no builder, so their laps and breaker stay as set.
        room.OnlineLaps = 1;
        room.OnlineDirection = 1;
        room.Rbrkr = 1;
        room.Passworded = 1;
        room.Ranked = 1;
        TrackInfo track = {};
        track.TrackNumber = 4021;
        track.Reversible = c.Reversible ? 1 : 0;
        TrackInfoTable = &track;
        TrackInfoCount = 1;
        sUnlocked = c.Unlocked;
        EXPECT_EQ(OptionRows(GAME_MODE_ONLINE, c.Kind), c.Rows);
        EXPECT_EQ(room.OnlineLaps, c.Laps);
        EXPECT_EQ(room.Rbrkr, c.Breaker);
        // Without a builder nothing clears the other fields, so they are checked only for kinds
        // that have rows.
        if (c.Rows != 0)
        {
            // Eight rows alone do not prove a direction row, as kind 8 reaches eight with its
            // points rows; there the direction is cleared to 0.
            EXPECT_EQ(room.OnlineDirection, c.Rows == 8 && c.Kind != 8 ? 1 : 0) << "kept only with its row";
            EXPECT_EQ(room.Passworded, 0);
            EXPECT_EQ(room.Ranked, 0) << "the builder clears the rules flag";
        }
        TrackInfoTable = nullptr;
        TrackInfoCount = 0;
    }
}

// The room's players start at the most the race allows and wrap between the least (3 with the
// rules flag) and the most; the laps wrap between the kind's least and 10.
TEST_F(QRFlowTest, TheRoomsPlayersAndLapsWrapBetweenTheirLeastAndMost)
{
    TheFEDatabase.GameMode = GAME_MODE_ONLINE;
    UserRecord &room = TheFEDatabase.User;
    // The rules flag raises the least from 2 to 3 for kind 4. The most depends on kind and track
    // together: track 4402 allows 3 for kind 2 but 4 for kind 0, and kind 2 has 4 on track 4021.
    const struct
    {
        int Kind, Track;
        uint8_t Rules;
        int Least, Most;
    } players[] = {{4, 4021, 0, 2, 6}, {4, 4021, 1, 3, 6}, {2, 4402, 0, 2, 3}, {2, 4021, 0, 2, 4}, {0, 4402, 0, 2, 4}};
    for (const auto &c : players)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.Kind << ", track " << c.Track << ", rules " << (int)c.Rules);
        room.OnlineRaceKind = c.Kind;
        room.OnlineTrack = (int16_t)c.Track;
        room.Ranked = c.Rules;
        // One player is below each least in the table, so the row must correct it: making the row
        // sets the most, whereas a later Refresh raises it only to the least.
        room.MaxPlayers = 1;
        MO_OL_NumPlayers row;
        EXPECT_EQ(room.MaxPlayers, c.Most);
        EXPECT_EQ(room.MinPlayers, c.Least);
        EXPECT_TRUE(row.Act("", FE_PAD_RIGHT));
        EXPECT_EQ(room.MaxPlayers, c.Least) << "past the most";
        EXPECT_TRUE(row.Act("", FE_PAD_LEFT));
        EXPECT_EQ(room.MaxPlayers, c.Most) << "below the least";
        room.MaxPlayers = 1;
        row.Refresh();
        EXPECT_EQ(room.MaxPlayers, c.Least) << "shown, too few is raised";
    }
    const struct
    {
        int Kind, Least;
    } laps[] = {{0, 2}, {4, 2}, {3, 4}, {5, 4}, {10, 4}, {1, 1}, {2, 1}};
    for (const auto &c : laps)
    {
        SCOPED_TRACE(testing::Message() << "laps of kind " << c.Kind);
        room.OnlineRaceKind = c.Kind;
        // One lap is raised to the kind's least as the row is made, and is left alone for kinds 1
        // and 2, whose least is 1. From there a step left wraps to 10 and a step right returns.
        room.OnlineLaps = 1;
        TO_OL_NumLaps row;
        EXPECT_EQ(room.OnlineLaps, c.Least);
        EXPECT_TRUE(row.Act("", FE_PAD_LEFT));
        EXPECT_EQ(room.OnlineLaps, 10);
        EXPECT_TRUE(row.Act("", FE_PAD_RIGHT));
        EXPECT_EQ(room.OnlineLaps, c.Least);
    }
}

// A step on the options traces the row with the laps and opponents of the race offline, and with
// the room's laps and players online (never the offline race's, which the room's rows leave alone).
TEST_F(QRFlowTest, AStepTracesTheSetUpItsRowsEdit)
{
    const struct
    {
        int Mode;
        int Type;
        bool Online;
    } cases[] = {{2, 0, false}, {GAME_MODE_ONLINE, 0, true}, {GAME_MODE_ONLINE, 4, true}};
    // The front end's traces are switched on for this test alone and off again at its end, since
    // the setting is global.
    SysSetTraceKinds(SYS_TRACE_FE);
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.Mode << ", type " << c.Type);
        UserRecord &room = TheFEDatabase.User;
        room.OnlineRaceKind = c.Type;
        room.OnlineTrack = 4021;
        // The room has 5 laps and 4 players, the offline race 2 laps and 1 opponent. As no number
        // is shared, a trace that reads the wrong record cannot match.
        room.OnlineLaps = 5;
        room.MaxPlayers = 4;
        TheFEDatabase.GetRaceOptions().GetTrackSettings().SetLaps(2);
        TheFEDatabase.GetRaceOptions().SetNumOpponents(1);
        StartOn(QR_MODE_OPTIONS_PACKAGE, c.Mode, c.Type);
        UIQRModeOptions *options = static_cast<UIQRModeOptions *>(FEngFindMenuScreen(QR_MODE_OPTIONS_PACKAGE));
        ASSERT_NE(options, nullptr);
        // The capture starts only after the screen is open, so that it holds what the step prints
        // and nothing from opening the screen.
        testing::internal::CaptureStdout();
        // The step may move the selection, so the expected text below takes the row's index from
        // the screen after this call.
        options->NotificationMessage(FE_PAD_DOWN, nullptr, 0, nullptr);
        const std::string trace = testing::internal::GetCapturedStdout();
        const RaceOptions race = TheFEDatabase.GetRaceOptions();
        char expected[96];
        if (c.Online)
            std::snprintf(expected, sizeof(expected), "MODE OPTIONS: row %d, laps %d, players %d\n",
                          options->SelectedIndex, (int)room.OnlineLaps, (int)room.MaxPlayers);
        else
            std::snprintf(expected, sizeof(expected), "MODE OPTIONS: row %d, laps %d, opponents %d\n",
                          options->SelectedIndex, race.GetTrackSettings().GetLaps(), race.GetNumOpponents());
        // The whole captured text is compared, so a second line or a missing line end also fails.
        EXPECT_EQ(trace, expected);
        if (c.Online)
            EXPECT_EQ(trace.find("opponents"), std::string::npos);
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        DeleteQRTrackSelectScreenManager();
    }
    SysSetTraceKinds(0);
}

// Accept on the room: a switched-on password of 2 or 13 characters is refused with its limits,
// a confirmation that differs is refused (that dialog kept to be dismissed), the rules flag asks
// first; a sound room goes forward.
TEST_F(QRFlowTest, AcceptOnTheRoomChecksThePasswordAndAsksBeforeARankedRoom)
{
    gFEScreenLinks.IsOnline = [] { return true; };
    // The password of 12 characters is the longest accepted, and the last case shows that a
    // password is not checked while its switch is off: "ab" against "x" gets the ranked room's
    // question and not a refusal.
    const struct
    {
        uint8_t Passworded;
        const char *Password, *Confirmation;
        uint8_t Rules;
        uint32_t DialogMessage; // the dialog's last button's message, 0 for none
        bool Forward;
    } cases[] = {
        {1, "ab", "ab", 0, QR_OPTIONS_UNDIM, false},
        {1, "abcdefghijkl", "abcdefghijkl", 0, 0, true},
        {1, "abcd", "abce", 0, QR_OPTIONS_DIALOG_CLOSED, false},
        {0, "", "", 0, 0, true},
        {0, "ab", "x", 1, QR_OPTIONS_ROOM_CONFIRMED, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "password '" << c.Password << "', confirmation '" << c.Confirmation << "'");
        TheFEDatabase.User.OnlineRaceKind = 1;
        StartOn(QR_MODE_OPTIONS_PACKAGE, GAME_MODE_ONLINE, 0);
        UIQRModeOptions *options = static_cast<UIQRModeOptions *>(FEngFindMenuScreen(QR_MODE_OPTIONS_PACKAGE));
        ASSERT_NE(options, nullptr);
        ASSERT_EQ(options->EnterPasswordRow, 2);
        ASSERT_EQ(options->ConfirmPasswordRow, 3);
        UserRecord &room = TheFEDatabase.User;
        // These fields are filled in after the screen is open, because building the rows clears
        // the password switch and the rules flag.
        room.Passworded = c.Passworded;
        // strncpy writes no terminator after a text of the full 12 characters, as in the second
        // case, so the blocks are cleared first to have a zero behind it.
        std::memset(room.Block13A, 0, sizeof(room.Block13A));
        std::memset(room.Block13B, 0, sizeof(room.Block13B));
        std::strncpy((char *)room.Block13A, c.Password, 12);
        std::strncpy((char *)room.Block13B, c.Confirmation, 12);
        room.Ranked = c.Rules;
        // Clearing the dialogs makes a handle found below the work of this accept and not of an
        // earlier case.
        FEResetDialogs();
        options->HandleMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 0, gFEngine->FindActive(QR_MODE_OPTIONS_PACKAGE));
        Frames(1);
        if (c.DialogMessage == 0)
            EXPECT_EQ(gFECurrentDialog.Handle, 0);
        else
        {
            ASSERT_NE(gFECurrentDialog.Handle, 0);
            const int buttons = gFECurrentDialog.ButtonCount;
            // The message looked for sits in slot 0 of a dialog with two buttons and in slot 2
            // otherwise.
            EXPECT_EQ(gFECurrentDialog.Message[buttons == 2 ? 0 : 2], c.DialogMessage);
            // The screen keeps the dialog's handle only for the confirmation that differs; for the
            // other dialogs its own field stays 0.
            EXPECT_EQ(options->Dialog != 0, c.DialogMessage == QR_OPTIONS_DIALOG_CLOSED);
        }
        // Going forward is pending only when no dialog came up. The ranked room has to wait for
        // the answer to its question.
        EXPECT_EQ(options->ForwardPending != 0, c.Forward);
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        DeleteQRTrackSelectScreenManager();
    }
}

// The password rows follow the switch, the confirmation only once a password is set, and the
// switch follows the lock; what is typed into a row (at most 12 characters) becomes the room's.
TEST_F(QRFlowTest, ThePasswordRowsFollowTheSwitchAndTakeWhatIsTyped)
{
    TheFEDatabase.User.OnlineRaceKind = 1;
    StartOn(QR_MODE_OPTIONS_PACKAGE, GAME_MODE_ONLINE, 0);
    UIQRModeOptions *options = static_cast<UIQRModeOptions *>(FEngFindMenuScreen(QR_MODE_OPTIONS_PACKAGE));
    ASSERT_NE(options, nullptr);
    UserRecord &room = TheFEDatabase.User;
    EXPECT_EQ(room.PasswordLock, 0) << "the screen lifts the lock";
    FEWidget *toggle = options->GetRow(1);
    FEWidget *enter = options->GetRow(2);
    FEWidget *confirm = options->GetRow(3);
    ASSERT_NE(dynamic_cast<MO_OL_Passworded *>(toggle), nullptr);
    ASSERT_NE(dynamic_cast<MO_OL_EnterPassword *>(enter), nullptr);
    ASSERT_NE(dynamic_cast<MO_OL_ConfirmPassword *>(confirm), nullptr);
    // The screen's tick, as the front end sends it each frame.
    auto tick = [options] {
        options->HandleMessage(FE_MESSAGE_TICK, nullptr, 0, gFEngine->FindActive(QR_MODE_OPTIONS_PACKAGE));
    };
    // The rows take up a change of the switch, the password or the lock only on a tick, so each
    // change in this test is followed by one before Enabled is read.
    tick();
    EXPECT_FALSE(enter->Enabled);
    EXPECT_FALSE(confirm->Enabled);
    EXPECT_TRUE(toggle->Act(QR_MODE_OPTIONS_PACKAGE, FE_PAD_RIGHT));
    EXPECT_EQ(room.Passworded, 1);
    tick();
    EXPECT_TRUE(enter->Enabled);
    EXPECT_FALSE(confirm->Enabled) << "nothing to confirm yet";

    // The entry typed into the row's text input closes.
    options->Current = enter;
    // The input is opened for the row made current above. The text is then put straight into the
    // shared buffer, and the closed message makes the row take it from there.
    options->BeginTextInput(0u, FE_TEXT_MODE_PASSWORD, "", 255);
    std::strcpy(gFETypedText.TypedText, "averylongpassword");
    options->NotificationMessage(FE_MESSAGE_TEXT_INPUT_CLOSED, nullptr, 0, gFEngine->FindActive(QR_MODE_OPTIONS_PACKAGE));
    options->EndTextInput();
    // The 17 characters typed are cut to the first 12.
    EXPECT_STREQ((const char *)room.Block13A, "averylongpas");
    tick();
    EXPECT_TRUE(confirm->Enabled);

    // The lock is set by hand after the screen lifted it on opening; the next tick must then grey
    // the switch.
    room.PasswordLock = 1;
    tick();
    EXPECT_FALSE(toggle->Enabled);
}

// A ranked room (not a points race) takes player 1's first extra car made for its race kind.
TEST_F(QRFlowTest, ARankedRoomTakesTheExtraCarOfItsRaceKind)
{
    static int sShown;
    // The static keeps its value when the test is repeated in one process, so it is set anew.
    sShown = 0;
    gShellScreenLinks.ShowGarageCar = [](const RideInfo &, int mode) { sShown = mode; };
    PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    const uint32_t keys[3] = {0x1111u, 0x2222u, 0x3333u};
    // The second and third cars are both made for kind 3, so the choice of 0x2222 for that kind
    // shows that the first match wins.
    const int kinds[3] = {1, 3, 3};
    for (int i = 0; i < 3; i++)
    {
        garage.ExtraCars[i].Key = keys[i];
        garage.ExtraCars[i].State = 1;
        garage.ExtraCars[i].Status = 16;
        garage.ExtraCars[i].Word1 = kinds[i];
    }
    // The count and the links follow once the three cars are filled in, so that both describe the
    // finished entries.
    garage.NumExtraCars = 3;
    garage.LinkCars();
    // Three cases leave the selection alone for different reasons: the room is not ranked, kind 8
    // is the points race, and no car is made for kind 5.
    const struct
    {
        int Kind;
        uint8_t Rules;
        uint32_t Chosen; // 0: the selection stays
    } cases[] = {{3, 1, 0x2222u}, {1, 1, 0x1111u}, {3, 0, 0}, {8, 1, 0}, {5, 1, 0}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.Kind << ", rules " << (int)c.Rules);
        TheFEDatabase.User.OnlineRaceKind = c.Kind;
        TheFEDatabase.User.Ranked = c.Rules;
        // The key 0x7777 belongs to none of the three cars, so finding it afterwards proves that
        // the slot was not written.
        GarageSelection::SetSlot(0x7777u, 0);
        sShown = 0;
        const GarageCar *car = SelectOnlineCarForRaceKind();
        EXPECT_EQ(GarageSelection::GetSlot(0), c.Chosen != 0 ? c.Chosen : 0x7777u);
        // The function returns the chosen car, or null when it chooses none.
        EXPECT_EQ(car != nullptr ? car->Key : 0u, c.Chosen);
        // The car is shown, with mode 1, only when one was chosen; sShown was cleared just before
        // the call.
        EXPECT_EQ(sShown, c.Chosen != 0 ? 1 : 0);
    }
}

} // namespace
