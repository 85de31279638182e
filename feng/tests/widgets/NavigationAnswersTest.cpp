// The help bar's questions answered and its clicks refused: the quit answer raises the program's
// exit request in the front end and in a paused race only; the main-menu answer pops every screen
// that is not persistent and brings the main menu over the garage; a click on a slot the mask does
// not use, with the mask 0 or with the bar hidden does nothing; a screen that comes up while the
// bar is hidden does not show it.
#include "base/StringHash.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/DiscErrorScreen.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/widgets/PCNavigationBar.h"
#include "runstate/GameFlowLinks.h"
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

const char *const kBar = "UI_PC_Help_Bar.fng";
const char *const kAsking = "UI_Asking.fng";

std::vector<uint32_t> sHeard;
int sExitRequests;
int sFlowState;
bool sPaused;

class Asking : public MenuScreen
{
  public:
    explicit Asking(const FEScreenCreateData *data) : MenuScreen(data) {}
    void NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *) override
    {
        if (message != FE_MESSAGE_TICK)
            sHeard.push_back(message);
    }
};

MenuScreen *CreateAsking(const FEScreenCreateData *data)
{
    return new Asking(data);
}

class NavigationAnswers : public ::testing::Test
{
  protected:
    FEngTestFiles Files;
    PCNavigationBar *Bar = nullptr;

    void SetUp() override
    {
        FEScreenClearRegistrations();
        InitFrontEndEngine();
        ChunkWriter w;
        AddDemoFrontEndExtras(w);
        AddDemoFrontEndLibrary(w);
        AddDemoFrontEndPackage(w, kBar);
        Files.Register(w);
        FEngPackageDesc asking = FEngTestPackage(kAsking);
        asking.Buttons = 1;
        asking.Objects.push_back(FEngTestImage(1, "GO", 0, 0, 1, 40, 20));
        asking.Objects.back().Flags = 0x10000000;
        Files.Add(asking);
        RegisterWidgetScreens();
        const FEScreenRow rows[] = {{kAsking, CreateAsking}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 1));
        sHeard.clear();
        sExitRequests = 0;
        sFlowState = GAME_FLOW_STATE_IN_FRONTEND;
        sPaused = false;
        gFEScreenLinks.GameFlowState = [] { return sFlowState; };
        gFEScreenLinks.IsGamePaused = [] { return sPaused; };
        gGameFlowLinks.RequestExit = [] { sExitRequests++; };

        ASSERT_TRUE(FEngPushPackage(kBar, nullptr, 1, nullptr));
        ASSERT_TRUE(FEngPushPackage(kAsking, nullptr, 1, nullptr));
        for (int i = 0; i < 3; i++)
            gFEngine->Update(20, false);
        Bar = GetNavigationBar();
        ASSERT_NE(Bar, nullptr);
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        FEScreenClearRegistrations();
        ResetFEScreenLinks();
        ResetGameFlowLinks();
        ShutdownFrontEndEngine();
    }
    bool ClickOn(const FEObject *icon)
    {
        float l = 0, t = 0, r = 0, b = 0;
        EXPECT_TRUE(FEngGetObjectRect(icon, &l, &t, &r, &b));
        return Bar->HandleClick((l + r) / 2.0f + 320.0f, (t + b) / 2.0f + 240.0f);
    }
};

TEST_F(NavigationAnswers, TheQuitAnswerEndsTheRunOnlyInTheFrontEndOrAPausedRace)
{
    const struct
    {
        int State;
        bool Paused;
        int Requests;
    } cases[] = {
        {GAME_FLOW_STATE_IN_FRONTEND, false, 1}, {GAME_FLOW_STATE_RACING, true, 1},
        {GAME_FLOW_STATE_RACING, false, 0},      {4, false, 0},
    };
    for (const auto &c : cases)
    {
        sFlowState = c.State;
        sPaused = c.Paused;
        sExitRequests = 0;
        EXPECT_EQ(FEngSendMessageToPackage(FE_NAV_ANSWER_QUIT, kBar), nullptr) << "the bar's screen hears it";
        EXPECT_EQ(sExitRequests, c.Requests) << c.State << " " << c.Paused;
    }
}

TEST_F(NavigationAnswers, TheMainMenuAnswerLeavesEveryScreenForTheMainMenu)
{
    FEngSendMessageToPackage(FE_NAV_ANSWER_MAIN_MENU, kBar);
    EXPECT_LT(FEngGetStackIndex(kAsking), 0) << "the asking screen is popped";
    EXPECT_GE(FEngGetStackIndex(kBar), 0) << "the persistent bar stays";
    EXPECT_GE(FEngGetStackIndex("UI_Main.fng"), 0) << "the main menu is pushed";
    EXPECT_EQ(sExitRequests, 0);
}

TEST_F(NavigationAnswers, AClickOnAnUnusedSlotOrWithoutButtonsDoesNothing)
{
    Bar->SetButtonMask(0x4u, kAsking);
    ASSERT_TRUE(Bar->Slots[0].Shown);
    ASSERT_FALSE(Bar->Slots[1].Shown) << "one button: the second slot is not used";
    FEngSetCurrentButton(kAsking, FEHashUpper("GO"));
    EXPECT_FALSE(ClickOn(Bar->Slots[1].Icon));
    EXPECT_TRUE(sHeard.empty());

    Bar->Mask = 0;
    EXPECT_FALSE(ClickOn(Bar->Slots[0].Icon)) << "mask 0";
    EXPECT_TRUE(sHeard.empty());

    Bar->SetButtonMask(0x4u, kAsking);
    Bar->Hide();
    EXPECT_FALSE(ClickOn(Bar->Slots[0].Icon)) << "hidden";
    EXPECT_TRUE(sHeard.empty());

    Bar->Show();
    EXPECT_TRUE(ClickOn(Bar->Slots[0].Icon)) << "the used slot of a shown bar acts";
    EXPECT_EQ(sHeard.size(), 1u);
}

TEST_F(NavigationAnswers, AScreenThatComesUpWhileTheBarIsHiddenDoesNotShowIt)
{
    Bar->Hide();
    gFEScreenLinks.ShowNavigationButtons(kAsking, 0x404u);
    EXPECT_FALSE(gFEScreenLinks.NavigationBarShowing());
    for (const PCNavigationBarButton &slot : Bar->Slots)
    {
        EXPECT_FALSE(FEngIsObjectVisible(slot.Icon));
        EXPECT_FALSE(FEngIsObjectVisible(slot.Text));
    }
    gFEScreenLinks.SetNavigationBarShowing(true);
    gFEScreenLinks.ShowNavigationButtons(kAsking, 0x404u);
    EXPECT_TRUE(FEngIsObjectVisible(Bar->Slots[0].Icon)) << "shown again, the bar takes the buttons";
    EXPECT_TRUE(FEngIsObjectVisible(Bar->Slots[1].Icon));
}

} // namespace

namespace
{

// The bar's messenger icons on the demo's bar: each set status bit shows its icon in its texture
// and runs "active"; a clear bit hides it (the voice icon keeps its visibility) and runs "hide".
TEST_F(NavigationAnswers, TheMessengerIconsFollowTheStatusBits)
{
    const uint8_t saved = gFEMessengerFlags;
    gFEMessengerFlags = 0x1 | 0x8; // mail and friend
    Bar->HandleMessage(FE_MESSAGE_INIT_COMPLETE, nullptr, 0, nullptr);
    const struct
    {
        const char *Name;
        bool Shown;
        const char *Script;
        const char *Texture;
    } icons[] = {{"PC_ZJM_Status_1", true, "active", "H2_OLX_Mail"},
                 {"PC_ZJM_Status_2", false, "hide", nullptr},
                 {"PC_ZJM_Status_3", false, "hide", nullptr},
                 {"PC_ZJM_Status_4", true, "active", "H2_OLX_FRIEND"}};
    for (const auto &i : icons)
    {
        const FEObject *icon = FEngFindObjectByName(kBar, i.Name);
        ASSERT_NE(icon, nullptr) << i.Name;
        EXPECT_EQ(FEngIsObjectVisible(icon), i.Shown) << i.Name;
        EXPECT_TRUE(FEngIsObjectScriptRunning(icon, i.Script) || FEngIsObjectScriptDone(icon, i.Script)) << i.Name;
        if (i.Texture != nullptr)
            EXPECT_EQ(FEngGetTextureHash(icon), bStringHash(i.Texture)) << i.Name;
    }
    gFEMessengerFlags = saved;
}

} // namespace

namespace
{

// While the disc-error mode is on, only the disc error's package takes input: a screen's pad
// messages are dropped, its tick is not.
TEST_F(NavigationAnswers, TheDiscErrorModeLeavesInputToTheDiscErrorScreen)
{
    MenuScreen *asking = FEngFindMenuScreen(kAsking);
    ASSERT_NE(asking, nullptr);
    EXPECT_FALSE(FEDiscErrorBlocksInput(FE_DISC_ERROR_PACKAGE));
    gFEDiscErrorMode = 1;
    EXPECT_TRUE(FEDiscErrorBlocksInput(kAsking));
    EXPECT_FALSE(FEDiscErrorBlocksInput(FE_DISC_ERROR_PACKAGE));
    asking->HandleMessage(FE_PAD_BACK, nullptr, 0, nullptr);
    EXPECT_TRUE(sHeard.empty());
    asking->HandleMessage(0x12345678u, nullptr, 0, nullptr);
    EXPECT_EQ(sHeard.size(), 1u) << "a message that is no input still arrives";
    gFEDiscErrorMode = 0;
    asking->HandleMessage(FE_PAD_BACK, nullptr, 0, nullptr);
    ASSERT_EQ(sHeard.size(), 2u);
    EXPECT_EQ(sHeard[1], (uint32_t)FE_PAD_BACK);
}

} // namespace
