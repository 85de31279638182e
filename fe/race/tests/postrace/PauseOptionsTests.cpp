// The pause options on the demo data's packages during a paused race: start from the menu only
// with the pausing player's pad plugged in, the player page's rows in a dyno run and a drag race,
// back from the menu to the pause menu or the dyno screen, a transmission change reaching the car
// and the replay before the race resumes, and the display settings written only by back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/core/tests/CoreTestFolder.h"
#include "ai/controllers/CarControllers.h"
#include "ai/drivers/RealDriver.h"
#include "fe/hud/tests/HudTestRace.h"
#include "fe/race/postrace/PauseMenu.h"
#include "fe/race/postrace/PauseOptions.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/widgets/OptionRows.h"
#include "feng/widgets/OptionsMenuItems.h"
#include "input/JoystickPort.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/replay/ReplayLinks.h"
#include "race/replay/ReplayManager.h"
#include "race/rules/Race.h"
#include "race/world/CarControllerTable.h"
#include "race/rules/RaceParameters.h"
#include "render/engine/RenderOptions.h"
#include "runstate/FrameClock.h"
#include "tools/DemoFrontEndData.h"

namespace
{

typedef std::pair<int, int> Sent;

class PauseOptionsTest : public HudRaceTest
{
  protected:
    void SetUp() override
    {
        HudRaceTest::SetUp();
        ASSERT_TRUE(Folder.Create());
        TheRaceCoordinator = &Rc;
        Rc.ControllingPort = 0;
        Rc.State = RCSTATE_PAUSE;
        OnJoystickTypeChanged(0, 0, 1, nullptr);
        TheRaceParameters.DragRace = 0;
        TheRaceParameters.PerformanceTuning = 0;
        FEScreenClearValues();
        ChunkWriter w;
        for (const char *name : {PAUSE_MENU_PACKAGE, PAUSE_OPTIONS_PACKAGE, PAUSE_OPTIONS_PAGE_PACKAGE})
            AddDemoFrontEndPackage(w, name);
        Files.Register(w);
        Files.Add(FEngTestPackage(PAUSE_DYNO_PACKAGE));
        const FEScreenRow rows[] = {{PAUSE_MENU_PACKAGE, nullptr},
                                    {PAUSE_DYNO_PACKAGE, nullptr},
                                    {PAUSE_OPTIONS_PACKAGE, CreateUIPauseOptionsMain},
                                    {PAUSE_OPTIONS_PAGE_PACKAGE, CreateUIPauseOptions}};
        ASSERT_TRUE(FERegisterScreenRows(rows, (int)(sizeof(rows) / sizeof(rows[0]))));
        InstallPauseOptionLinks();
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        FEScreenClearRegistrations();
        FEScreenClearValues();
        ResetReplayLinks();
        OnJoystickTypeChanged(0, 0, JOYSTICK_TYPE_NONE, nullptr);
        TheRaceCoordinator = nullptr;
        TheRaceParameters.DragRace = 0;
        TheRaceParameters.PerformanceTuning = 0;
        SetOptionsPage(OPTIONS_PAGE_AUDIO);
        Folder.Destroy();
        HudRaceTest::TearDown();
    }

    template <typename Screen> Screen *Open(const char *package, int page = -1)
    {
        if (page >= 0)
            SetOptionsPage(page);
        EXPECT_TRUE(FEngPushPackage(package, nullptr, 1, nullptr));
        Frames(3);
        return static_cast<Screen *>(FEngFindMenuScreen(package));
    }
    static void Frames(int n)
    {
        // A frame of the front end: its scripts step, then every screen has its tick.
        for (int frame = 0; frame < n; frame++)
        {
            TheFrameClock.TimeStep = 0.01f;
            FrontEndTick();
            gFEngine->DispatchMessages();
        }
    }
    static void Send(const char *package, uint32_t message)
    {
        FEngFindMenuScreen(package)->HandleMessage(message, nullptr, 1, gFEngine->FindActive(package));
    }
    std::vector<Sent> Messages() const
    {
        std::vector<Sent> sent;
        for (const RCQueuedMessage *m = Rc.Queue.GetHead(); m != &Rc.Queue.HeadNode; m = m->GetNext())
            sent.push_back({m->Kind, m->Value});
        return sent;
    }

    CoreTestFolder Folder;
    FEngTestFiles Files;
    RaceCoordinator Rc;
};

TEST_F(PauseOptionsTest, StartFromTheMenuResumesOnlyWithThePausingPadPluggedIn)
{
    ASSERT_NE(Open<UIPauseOptionsMain>(PAUSE_OPTIONS_PACKAGE), nullptr);
    OnJoystickTypeChanged(0, 0, JOYSTICK_TYPE_NONE, nullptr);
    Send(PAUSE_OPTIONS_PACKAGE, FE_MESSAGE_PAD_START);
    Frames(100);
    EXPECT_TRUE(FEngIsPackageActive(PAUSE_OPTIONS_PACKAGE)) << "an unplugged pad does nothing";
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(FEngIsScriptRunning(PAUSE_OPTIONS_PACKAGE, FE_OBJECT_MENU_FORWARD, "FORWARD"));

    OnJoystickTypeChanged(0, 0, 1, nullptr);
    Send(PAUSE_OPTIONS_PACKAGE, FE_MESSAGE_PAD_START);
    Frames(100);
    EXPECT_FALSE(FEngIsPackageActive(PAUSE_OPTIONS_PACKAGE)) << "the menu closes";
    EXPECT_EQ(Messages(), (std::vector<Sent>{{RCMSG_MENU_RESULT, 1}})) << "and the race resumes";
}

TEST_F(PauseOptionsTest, TheRaceDecidesThePlayerPagesRowsAndWhereBackFromTheMenuGoes)
{
    struct Case
    {
        const char *What;
        uint8_t Drag, Dyno;
        int Rows;
        const char *Back;
    };
    const Case cases[] = {
        {"a race", 0, 0, 10, PAUSE_MENU_PACKAGE},
        {"a drag race", 1, 0, 9, PAUSE_MENU_PACKAGE},
        {"a dyno run", 0, 1, 6, PAUSE_DYNO_PACKAGE},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.What);
        TheRaceParameters.DragRace = c.Drag;
        TheRaceParameters.PerformanceTuning = c.Dyno;
        UIPauseOptions *page = Open<UIPauseOptions>(PAUSE_OPTIONS_PAGE_PACKAGE, OPTIONS_PAGE_PLAYER);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->RowCount(), c.Rows);
        EXPECT_EQ(dynamic_cast<PPOHandling *>(page->GetRow(1)) != nullptr, c.Drag != 0)
            << "a drag race starts with the handling aid";
        int raceRows = 0;
        for (int n = 1; n <= page->RowCount(); n++)
        {
            const FEWidget *row = page->GetRow(n);
            raceRows += dynamic_cast<const PPOPosition *>(row) || dynamic_cast<const PPOLapInfo *>(row) ||
                                dynamic_cast<const PPOSplitTime *>(row) || dynamic_cast<const POLeaderboard *>(row)
                            ? 1
                            : 0;
        }
        EXPECT_EQ(raceRows, c.Dyno ? 0 : 4) << "position, lap, split time and leader board";
        EXPECT_NE(dynamic_cast<PPOScore *>(page->GetRow(c.Rows)), nullptr) << "the score comes last";
        FEngPopPackageWithJoy(nullptr);
        Frames(1);

        ASSERT_NE(Open<UIPauseOptionsMain>(PAUSE_OPTIONS_PACKAGE), nullptr);
        Send(PAUSE_OPTIONS_PACKAGE, FE_MESSAGE_PAD_BACK);
        Frames(100);
        EXPECT_TRUE(FEngIsPackageActive(c.Back));
        EXPECT_FALSE(FEngIsPackageActive(PAUSE_OPTIONS_PACKAGE));
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

TEST_F(PauseOptionsTest, ATransmissionChangeReachesTheCarBeforeTheRaceResumesAndIsRecordedAsKind1)
{
    ReplayManager replay;
    replay.StartRecording();
    TheReplayManager = &replay;
    // The player's car under the human controller, whose driver takes the transmission.
    RegisterCarControllers();
    ASSERT_TRUE(Car1->SetController(CONTROLLER_KIND_REAL));
    RealDriver *driver = dynamic_cast<RealDriver *>(Car1->Driver);
    ASSERT_NE(driver, nullptr);
    GetPlayerOptionsRecord(0).Transmission = 0;
    P1->settings.ManualTransmission = 0;
    driver->SetTransmissionMode(0);

    UIPauseOptions *page = Open<UIPauseOptions>(PAUSE_OPTIONS_PAGE_PACKAGE, OPTIONS_PAGE_PLAYER);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(dynamic_cast<PPOTransmission *>(page->Current), nullptr) << "the page opens on the transmission";
    Send(PAUSE_OPTIONS_PAGE_PACKAGE, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(GetPlayerOptionsRecord(0).Transmission, 1) << "the profile takes manual";
    EXPECT_EQ(P1->settings.ManualTransmission, 1);
    EXPECT_EQ(driver->Transmission, TRANSMISSION_MANUAL) << "the car shifts by hand before the race resumes";
    ASSERT_EQ(replay.OptionEventCount, 1);
    EXPECT_EQ(replay.OptionEvents[0].Kind, OPTION_EVENT_TRANSMISSION);
    EXPECT_EQ(replay.OptionEvents[0].Player, 0);
    EXPECT_EQ(replay.OptionEvents[0].Value, 1);
    EXPECT_TRUE(Messages().empty()) << "the race is still paused";

    Send(PAUSE_OPTIONS_PAGE_PACKAGE, FE_MESSAGE_PAD_START);
    Frames(100);
    EXPECT_FALSE(FEngIsPackageActive(PAUSE_OPTIONS_PAGE_PACKAGE));
    EXPECT_EQ(Messages(), (std::vector<Sent>{{RCMSG_MENU_RESULT, 1}}));
    TheReplayManager = nullptr;
    Car1->SetController(CONTROLLER_KIND_NULL);
    for (int kind = 0; kind < NUM_CONTROLLER_KINDS; kind++)
    {
        const CarControllerRow none = {kind, nullptr};
        RegisterCarControllerRows(&none, 1);
    }
}

// A recorded change of each kind reaches the race or the player through the replay's applier:
// kind 0 the race's forced result, kind 1 the transmission, kind 2 the handling aid, kind 3 the
// jump-camera value; other kinds, and kinds 1 to 3 of a player the race lacks, are refused.
TEST_F(PauseOptionsTest, EveryKindOfRecordedChangeReachesTheRaceOrThePlayer)
{
    ASSERT_NE(TheRace, nullptr);
    gReplayLinks.ApplyOptionEvent(OPTION_EVENT_FORCED_RESULT, 1, 2);
    EXPECT_EQ(TheRace->ForcedPlace, 2) << "the value";
    EXPECT_EQ(TheRace->ForcedPlayer, 1) << "the player index, with or without such a player";
    EXPECT_TRUE(ApplyRecordedOptionChange(OPTION_EVENT_FORCED_RESULT, 0, 0));
    EXPECT_EQ(TheRace->ForcedPlace, 0);
    EXPECT_EQ(TheRace->ForcedPlayer, 0);

    struct Case
    {
        int Kind, Player, Value;
        bool Applied;
    } cases[] = {
        {OPTION_EVENT_TRANSMISSION, 0, 1, true}, {OPTION_EVENT_HANDLING, 0, 3, true},
        {OPTION_EVENT_JUMP_CAMS, 0, 127, true},  {OPTION_EVENT_JUMP_CAMS, 0, 0, true},
        {OPTION_EVENT_JUMP_CAMS, 1, 127, false}, {4, 0, 1, false}, {-1, 0, 1, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.Kind << " player " << c.Player << " value " << c.Value);
        P1->settings.ManualTransmission = 0;
        P1->settings.CarOption = 0;
        P1->eventBudget = 1.0f;
        Car1->CarOption = 0;
        EXPECT_EQ(ApplyRecordedOptionChange(c.Kind, c.Player, c.Value), c.Applied);
        const bool mine = c.Applied && c.Player == 0;
        EXPECT_EQ(P1->settings.ManualTransmission, mine && c.Kind == OPTION_EVENT_TRANSMISSION ? c.Value : 0);
        EXPECT_EQ(P1->settings.CarOption, mine && c.Kind == OPTION_EVENT_HANDLING ? c.Value : 0);
        EXPECT_EQ(Car1->CarOption, mine && c.Kind == OPTION_EVENT_HANDLING ? c.Value : 0) << "the car's aid";
        EXPECT_EQ(P1->eventBudget, mine && c.Kind == OPTION_EVENT_JUMP_CAMS ? (float)c.Value : 1.0f);
    }
}

// Start leaves the display page without writing the settings; back writes them.
TEST_F(PauseOptionsTest, OnlyBackFromTheDisplayPageWritesTheSettings)
{
    TheRenderOptions.RacingResolution = 0;
    ASSERT_NE(Open<UIPauseOptions>(PAUSE_OPTIONS_PAGE_PACKAGE, OPTIONS_PAGE_DISPLAY), nullptr);
    Send(PAUSE_OPTIONS_PAGE_PACKAGE, FE_MESSAGE_PAD_START);
    Frames(100);
    EXPECT_FALSE(FEngIsPackageActive(PAUSE_OPTIONS_PAGE_PACKAGE));
    TheRenderOptions.RacingResolution = 5;
    LoadRenderOptions();
    EXPECT_EQ(TheRenderOptions.RacingResolution, 5) << "nothing was written";

    TheRenderOptions.RacingResolution = 0;
    ASSERT_NE(Open<UIPauseOptions>(PAUSE_OPTIONS_PAGE_PACKAGE, OPTIONS_PAGE_DISPLAY), nullptr);
    Send(PAUSE_OPTIONS_PAGE_PACKAGE, FE_MESSAGE_PAD_BACK);
    Frames(100);
    EXPECT_TRUE(FEngIsPackageActive(PAUSE_OPTIONS_PACKAGE)) << "back goes to the pause options";
    TheRenderOptions.RacingResolution = 5;
    LoadRenderOptions();
    EXPECT_EQ(TheRenderOptions.RacingResolution, 0) << "back wrote the settings";
}

} // namespace
