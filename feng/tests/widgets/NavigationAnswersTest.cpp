// The help bar's questions answered and its clicks refused: the quit answer raises the program's
// exit request in the front end and in a paused race only; the main-menu answer pops every screen
// that is not persistent and brings the main menu over the garage; a click on a slot the mask does
// not use, with the mask 0 or with the bar hidden does nothing; a screen that comes up while the
// bar is hidden does not show it, and gets its buttons once the bar shows again (a page that came
// up under a dialog has them when the dialog closes); the help line names the pad's buttons while a
// pad is in use.
#include "base/StringHash.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/DiscErrorScreen.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/PCNavigationBar.h"
#include "input/InputDevices.h"
#include "runstate/GameFlowLinks.h"
#include "tools/DemoFrontEndData.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

const char *const kBar = "UI_PC_Help_Bar.fng";
const char *const kAsking = "UI_Asking.fng";
// A page whose row gives the bar accept and back.
const char *const kNext = "UI_Next.fng";
const uint32_t kNextButtons = 0x404u;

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
        Files.Add(FEngTestPackage(kNext));
        RegisterWidgetScreens();
        const FEScreenRow rows[] = {{kAsking, CreateAsking}, {kNext, CreateAsking, kNextButtons}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 2));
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
        FEResetDialogs();
        Files.Clear();
        FEScreenClearRegistrations();
        ResetFEScreenLinks();
        ResetGameFlowLinks();
        ShutdownFrontEndEngine();
    }
    static void Ticks(int n)
    {
        for (int i = 0; i < n; i++)
        {
            FrontEndTick();
            gFEngine->DispatchMessages();
        }
    }
    // The bits of the slots the bar shows.
    uint32_t ShownButtons() const
    {
        uint32_t bits = 0;
        for (const PCNavigationBarButton &slot : Bar->Slots)
            if (slot.Shown && FEngIsObjectVisible(slot.Icon) && FEngIsObjectVisible(slot.Text))
                bits |= slot.Bit;
        return bits;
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

namespace
{

// A dialog hides the bar over the asking page; under it the page switches to another (as a page
// that leaves while its wait dialog is up does). When the dialog closes, the bar shows the page
// that is up: the new page's buttons, or the first page's again when the new page went back to
// it under the dialog.
TEST_F(NavigationAnswers, APageThatCameUpUnderADialogGetsItsButtonsWhenTheDialogCloses)
{
    const struct
    {
        const char *Case;
        bool SwitchBack;
        const char *Asking;
        uint32_t Buttons;
    } cases[] = {
        {"the new page stays", false, kNext, kNextButtons},
        {"the new page went back under the dialog", true, kAsking, 0x1u},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Case);
        gFEScreenLinks.ShowNavigationButtons(kAsking, 0x1u);
        ASSERT_EQ(ShownButtons(), 0x1u);
        const FEDialogHandle dialog = ShowDialogOneButtonF(kAsking, "", FE_LABEL_OK, 0x3333u, 0x4444u, "Wait");
        ASSERT_NE(dialog, 0);
        Ticks(2);
        ASSERT_FALSE(gFEScreenLinks.NavigationBarShowing()) << "the dialog hides the bar";
        ASSERT_TRUE(FEngSwitchPackage(kAsking, kNext, nullptr));
        Ticks(2);
        ASSERT_TRUE(FEngIsPackageActive(kNext));
        if (c.SwitchBack)
        {
            ASSERT_TRUE(FEngSwitchPackage(kNext, kAsking, nullptr));
            Ticks(2);
        }
        EXPECT_EQ(ShownButtons(), 0u) << "nothing shows while the dialog is up";
        DismissDialog(dialog);
        Ticks(3);
        ASSERT_EQ(gFECurrentDialog.Handle, 0) << "the dialog is gone";
        EXPECT_TRUE(gFEScreenLinks.NavigationBarShowing());
        EXPECT_STREQ(Bar->AskingPackage, c.Asking);
        EXPECT_EQ(ShownButtons(), c.Buttons);
        if (!c.SwitchBack)
            ASSERT_TRUE(FEngSwitchPackage(kNext, kAsking, nullptr));
        Ticks(2);
    }
}

} // namespace

namespace
{

// The bar's help line in the demo data names the keys to a keyboard player and the pad's buttons
// to a pad player (a wheel counts as a pad), in each language; a language without the line's
// labels leaves the package's own line.
TEST_F(NavigationAnswers, TheHelpLineNamesThePadsButtonsWhileAPadIsInUse)
{
    FEObject *line = FEngFindString(kBar, FEHashUpper("HELP"));
    ASSERT_NE(line, nullptr);
    const uint32_t own = line->LabelHash;
    NoteInputDeviceClass(3);
    Ticks(1);
    EXPECT_EQ(line->LabelHash, own) << "no language table: the package's line";

    const struct
    {
        const char *Language;
        int InputClass;
        bool Pad;
    } cases[] = {
        {"ENGLISH", 1, false}, {"ENGLISH", 3, true}, {"ENGLISH", 2, true}, {"ENGLISH", 0, false},
        {"GERMAN", 3, true},   {"GERMAN", 1, false},
    };
    std::vector<std::string> texts;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::string(c.Language) + " class " + std::to_string(c.InputClass));
        LanguageTableFixture language(DemoLanguage(c.Language));
        ASSERT_TRUE(language.Loaded());
        NoteInputDeviceClass(c.InputClass);
        Ticks(1);
        const char *text = FindLanguageString(line->LabelHash);
        ASSERT_NE(text, nullptr) << "the line shows a text of the language";
        const std::string shown = text;
        EXPECT_EQ(shown.find("Enter") != std::string::npos && shown.find("Esc") != std::string::npos, !c.Pad) << shown;
        EXPECT_EQ(shown.find("A:") != std::string::npos && shown.find("B:") != std::string::npos, c.Pad) << shown;
        if (std::find(texts.begin(), texts.end(), shown) == texts.end())
            texts.push_back(shown);
    }
    EXPECT_EQ(texts.size(), 4u) << "keys and pad lines, each language its own";
    NoteInputDeviceClass(0);
}

} // namespace
