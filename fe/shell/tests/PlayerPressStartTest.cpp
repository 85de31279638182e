// The two-player press start on the demo data's package, driven by controller events through the
// front end's pad map a frame at a time (as a joylog plays them back): a press in the screen's
// first frame is not taken; a press binds the pressing controller to the player being set up and
// names that player on the car select; the second player cannot join on the first player's
// controller; a press of several controllers at once binds the lowest; back answers the car
// select (before the package goes for the first player, after it for the second); and the screen
// answers once, whatever else arrives in the same frame. The shell's screen table gives the
// package this screen.
#include "base/StringHash.h"
#include "fe/shell/PlayerPressStart.h"
#include "fe/shell/ShellScreens.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMap.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngLoadedPackage.h"
#include "feng/tests/FEngTestData.h"
#include "input/JoystickEvent.h"
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// What the car select heard: each answer, and whether the press start was still up then.
struct Answer
{
    uint32_t Message;
    bool PressStartUp;
};
std::vector<Answer> sAnswers;

class CarSelectProbe : public MenuScreen
{
public:
    explicit CarSelectProbe(const FEScreenCreateData *data) : MenuScreen(data) {}
    void NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *) override
    {
        if (message == PRESS_START_ANSWER) sAnswers.push_back({message, FEngIsPackageActive(PRESS_START_PACKAGE)});
    }
};

MenuScreen *CreateCarSelectProbe(const FEScreenCreateData *data)
{
    return new CarSelectProbe(data);
}

const FEScreenRow kRows[] = {
    {PRESS_START_PACKAGE, CreatePlayerPressStart},
    {QR_CAR_SELECT_2P_PACKAGE, CreateCarSelectProbe},
};

const uint32_t kNoLabel = 0x12345678u;

class PlayerPressStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitFrontEndEngine();
        ASSERT_TRUE(FERegisterScreenRows(kRows, 2));
        mPortActive = gFEngIsPortActive;
        gFEngIsPortActive = [](int) { return true; };
        FEngAddJoyHandlers();
        sAnswers.clear();
        gTwoPlayerSelect = TwoPlayerSelectState();
        for (int i = 0; i < 2; i++) TheFEDatabase.PlayerSettings[i].Port = 7 + i; // no real port
        Files.Add(DemoFrontEndPackageDesc(PRESS_START_PACKAGE));
        CarSelect.reset(new FEngLoadedPackage(QR_CAR_SELECT_2P_PACKAGE));
        CarSelect->String("Player_Name");
        ASSERT_NE(CarSelect->Load(), nullptr);
        PlayerName()->LabelHash = kNoLabel;
    }
    void TearDown() override
    {
        CarSelect.reset();
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        FEngRemoveJoyHandlers();
        gFEngIsPortActive = mPortActive;
        FEScreenClearRegistrations();
        ShutdownFrontEndEngine();
    }

    // The car select pushes the press start for a player as its child, taking every controller;
    // the package comes up with the engine's next command processing. Pushed at once, the screen
    // is there for the rest of the frame (the car select pushes it while handling a press).
    void Open(int player, bool child = true)
    {
        gTwoPlayerSelect.ChoosingPlayer = player;
        if (!child)
        {
            ASSERT_TRUE(FEngPushPackage(PRESS_START_PACKAGE, nullptr, 0xFF, nullptr));
            return;
        }
        const bool carSelect = FEngIsPackageActive(QR_CAR_SELECT_2P_PACKAGE);
        ASSERT_TRUE(FEngPushPackageEx(0x10, PRESS_START_PACKAGE, carSelect ? QR_CAR_SELECT_2P_PACKAGE : nullptr, 0xFF,
                                      nullptr));
    }
    // One frame in which the listed ports' buttons go down; they come up again in the frame after.
    void Frame(std::initializer_list<int> ports, int event = JOY_EVENT_FENG_START)
    {
        for (int port : ports) FEngJoyHandler(port, event, 1, nullptr);
        FrontEndTick();
        for (int port : ports) FEngJoyHandler(port, event, 0, nullptr);
        FrontEndTick();
    }
    FEObject *PlayerName() const { return CarSelect->Find("Player_Name"); }
    bool Up() const { return FEngIsPackageActive(PRESS_START_PACKAGE); }

    FEngTestFiles Files;
    std::unique_ptr<FEngLoadedPackage> CarSelect;
    bool (*mPortActive)(int) = nullptr;
};

TEST(PressStartMask, AMaskComesDownToItsLowestController)
{
    const struct
    {
        uint32_t Mask, Controller;
    } cases[] = {{1, 1}, {2, 2}, {4, 4}, {8, 8}, {6, 2}, {0xC, 4}, {0xF, 1}, {0x1A, 2}, {0x10, 0}, {0xF0, 0}, {0, 0}};
    for (const auto &c : cases) EXPECT_EQ(PressStartSingleController(c.Mask), c.Controller) << std::hex << c.Mask;
}

TEST(PressStartRegistration, TheShellsTableGivesThePackageItsScreen)
{
    RegisterShellScreens();
    const FEScreenRecord *record = FEScreenFindRecord(FEHashUpper("2p_pressstart.FNG"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Create, CreatePlayerPressStart);
    FEScreenClearRegistrations();
}

TEST_F(PlayerPressStartTest, APressInTheFirstFrameIsIgnoredAndTheNextBindsThePlayer)
{
    Open(0, false);
    gTwoPlayerSelect.PlayerMasks[1] = 1; // a second player left over from an earlier race
    FEngJoyHandler(1, JOY_EVENT_FENG_START, 1, nullptr);
    FrontEndTick(); // the package's first frame: the press arrives before its first tick
    ASSERT_NE(FEngFindPackage(PRESS_START_PACKAGE), nullptr);
    EXPECT_TRUE(Up());
    EXPECT_EQ(TheFEDatabase.PlayerSettings[0].Port, 7);
    EXPECT_EQ(gTwoPlayerSelect.PlayerMasks[0], -1);
    FEngJoyHandler(1, JOY_EVENT_FENG_START, 0, nullptr);
    FrontEndTick();
    EXPECT_TRUE(Up()) << "a held press is not taken when the screen becomes ready";

    Frame({1});
    EXPECT_FALSE(Up());
    EXPECT_EQ(TheFEDatabase.PlayerSettings[0].Port, 1);
    EXPECT_EQ(gTwoPlayerSelect.PlayerMasks[0], 2);
    EXPECT_EQ(gTwoPlayerSelect.PlayerMasks[1], -1) << "a new first player forgets the second";
    EXPECT_EQ(PlayerName()->LabelHash, PRESS_START_NAME_PLAYER_1);
    EXPECT_TRUE(sAnswers.empty()) << "start answers the car select through the bound port, not a message";
}

TEST_F(PlayerPressStartTest, TheHeaderAsksThePlayerBeingSetUp)
{
    const struct
    {
        int Player;
        uint32_t Header;
    } cases[] = {{0, PRESS_START_HEADER_PLAYER_1}, {1, PRESS_START_HEADER_PLAYER_2}};
    for (const auto &c : cases)
    {
        Open(c.Player);
        FrontEndTick();
        FEPackage *package = FEngFindPackage(PRESS_START_PACKAGE);
        ASSERT_NE(package, nullptr);
        EXPECT_EQ(FEFindObject(package, FEHashUpper("Player_header_data"))->LabelHash, c.Header) << c.Player;
        FEngPopPackage(PRESS_START_PACKAGE);
        FrontEndTick();
    }
}

TEST_F(PlayerPressStartTest, TheSecondPlayerCannotJoinOnTheFirstPlayersController)
{
    TheFEDatabase.PlayerSettings[0].Port = 0;
    gTwoPlayerSelect.PlayerMasks[0] = 1;
    Open(1);
    FrontEndTick();
    Frame({0});
    EXPECT_TRUE(Up());
    EXPECT_EQ(TheFEDatabase.PlayerSettings[1].Port, 8);
    EXPECT_EQ(gTwoPlayerSelect.PlayerMasks[1], -1);
    EXPECT_EQ(PlayerName()->LabelHash, kNoLabel);

    Frame({1});
    EXPECT_FALSE(Up());
    EXPECT_EQ(TheFEDatabase.PlayerSettings[1].Port, 1);
    EXPECT_EQ(TheFEDatabase.PlayerSettings[0].Port, 0);
    EXPECT_EQ(gTwoPlayerSelect.PlayerMasks[1], 2);
    EXPECT_EQ(gTwoPlayerSelect.PlayerMasks[0], 1) << "the first player's binding stays";
    EXPECT_EQ(PlayerName()->LabelHash, PRESS_START_NAME_PLAYER_2);
}

TEST_F(PlayerPressStartTest, BothPadsPressingInOneFrameBindTheFirst)
{
    Open(0);
    FrontEndTick();
    Frame({1, 0});
    EXPECT_FALSE(Up());
    EXPECT_EQ(TheFEDatabase.PlayerSettings[0].Port, 0);
    EXPECT_EQ(gTwoPlayerSelect.PlayerMasks[0], 1);

    // For the second player the lowest of the two is the first player's: the press is refused,
    // not passed on to the other pad.
    Open(1);
    FrontEndTick();
    Frame({0, 1});
    EXPECT_TRUE(Up());
    EXPECT_EQ(TheFEDatabase.PlayerSettings[1].Port, 8);
}

TEST_F(PlayerPressStartTest, AMaskOfSeveralControllersBindsTheLowest)
{
    // Masks as the car select's other ports would send them, each to a fresh screen.
    const struct
    {
        int Player;
        int FirstPlayerPort;
        uint32_t Mask;
        int Bound; // -1: refused
    } cases[] = {
        {0, 7, 0xC, 2}, {0, 7, 0xA, 1}, {0, 7, 0x8, 3}, {1, 1, 0x6, -1}, {1, 1, 0xC, 2},
        {1, 2, 0xC, -1}, {0, 7, 0x10, -1}, {0, 7, 0xF0, -1}, {0, 7, 0, -1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "player " << c.Player << " mask " << std::hex << c.Mask);
        TheFEDatabase.PlayerSettings[0].Port = c.FirstPlayerPort;
        TheFEDatabase.PlayerSettings[1].Port = 8;
        gTwoPlayerSelect.PlayerMasks[c.Player] = -1;
        Open(c.Player);
        FrontEndTick();
        FEPackage *package = FEngFindPackage(PRESS_START_PACKAGE);
        ASSERT_NE(package, nullptr);
        FEngDeliverToPackageScreens(FE_PAD_START, nullptr, c.Mask, package);
        FrontEndTick();
        EXPECT_EQ(Up(), c.Bound < 0);
        EXPECT_EQ(TheFEDatabase.PlayerSettings[c.Player].Port, c.Bound < 0 ? 7 + c.Player : c.Bound);
        EXPECT_EQ(gTwoPlayerSelect.PlayerMasks[c.Player], c.Bound < 0 ? -1 : 1 << c.Bound);
        if (Up())
        {
            FEngPopPackage(PRESS_START_PACKAGE);
            FrontEndTick();
        }
    }
}

TEST_F(PlayerPressStartTest, BackAnswersTheCarSelectOnce)
{
    const struct
    {
        int Player;
        bool UpWhenAnswered;
        uint8_t Shown;
    } cases[] = {{0, true, 0}, {1, false, 1}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Player);
        sAnswers.clear();
        gTwoPlayerSelect.PressStartShown = 0;
        Open(c.Player);
        FrontEndTick();
        Frame({0}, JOY_EVENT_FENG_CANCEL);
        EXPECT_FALSE(Up());
        ASSERT_EQ(sAnswers.size(), 1u);
        EXPECT_EQ(sAnswers[0].PressStartUp, c.UpWhenAnswered);
        EXPECT_EQ(gTwoPlayerSelect.PressStartShown, c.Shown);
        EXPECT_EQ(TheFEDatabase.PlayerSettings[c.Player].Port, 7 + c.Player);
    }
}

TEST_F(PlayerPressStartTest, OneAnswerPerFrame)
{
    // Presses handed to the screen one after another in one frame, while its pop waits for the
    // engine's command processing: only the first answers.
    const struct
    {
        uint32_t First, FirstMask, Second, SecondMask;
        int Port;     // player 1's port afterwards
        size_t Backs; // answers the car select heard
    } cases[] = {
        {FE_PAD_START, 1, FE_PAD_START, 2, 0, 0},
        {FE_PAD_START, 2, FE_PAD_BACK, 1, 1, 0},
        {FE_PAD_BACK, 1, FE_PAD_START, 2, 7, 1},
        {FE_PAD_BACK, 1, FE_PAD_BACK, 2, 7, 1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.First << " then " << c.Second);
        sAnswers.clear();
        TheFEDatabase.PlayerSettings[0].Port = 7;
        Open(0);
        FrontEndTick();
        FEPackage *package = FEngFindPackage(PRESS_START_PACKAGE);
        ASSERT_NE(package, nullptr);
        FEngDeliverToPackageScreens(c.First, nullptr, c.FirstMask, package);
        ASSERT_EQ(FEngFindPackage(PRESS_START_PACKAGE), package) << "the pop waits for the frame's commands";
        FEngDeliverToPackageScreens(c.Second, nullptr, c.SecondMask, package);
        FrontEndTick();
        EXPECT_FALSE(Up());
        EXPECT_EQ(TheFEDatabase.PlayerSettings[0].Port, c.Port);
        EXPECT_EQ(sAnswers.size(), c.Backs);
    }

    // Back on one pad and start on the other in the same frame: back comes first and is the only
    // answer.
    sAnswers.clear();
    Open(1);
    FrontEndTick();
    FEngJoyHandler(0, JOY_EVENT_FENG_CANCEL, 1, nullptr);
    FEngJoyHandler(1, JOY_EVENT_FENG_START, 1, nullptr);
    FrontEndTick();
    EXPECT_FALSE(Up());
    EXPECT_EQ(sAnswers.size(), 1u);
    EXPECT_EQ(TheFEDatabase.PlayerSettings[1].Port, 8) << "the start in the frame of the back binds nothing";
    EXPECT_EQ(gTwoPlayerSelect.PlayerMasks[1], -1);
    EXPECT_EQ(PlayerName()->LabelHash, PRESS_START_NAME_PLAYER_1) << "from the first case's binding only";
}

TEST_F(PlayerPressStartTest, ABackBeforeTheFirstTickCountsOnlyOverTheCarSelect)
{
    // Over the car select a back in the first frame answers; without the car select it waits for
    // the screen's first tick.
    Open(0, false);
    Frame({1}, JOY_EVENT_FENG_CANCEL);
    EXPECT_EQ(sAnswers.size(), 1u);
    EXPECT_FALSE(Up());

    sAnswers.clear();
    CarSelect.reset();
    Open(0, false);
    FEngJoyHandler(1, JOY_EVENT_FENG_CANCEL, 1, nullptr);
    FrontEndTick();
    EXPECT_TRUE(Up());
    FEngJoyHandler(1, JOY_EVENT_FENG_CANCEL, 0, nullptr);
    FrontEndTick();
    Frame({1}, JOY_EVENT_FENG_CANCEL);
    EXPECT_FALSE(Up());
    EXPECT_TRUE(sAnswers.empty()) << "no car select to hear it";
}

} // namespace
