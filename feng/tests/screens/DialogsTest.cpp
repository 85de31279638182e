// Dialogs: handles, the lock, the package chosen for a request, language texts used as formats,
// and the whole flow on the engine: a dialog shown over its parent, answered, dismissed on the next
// tick and its answer delivered to the parent's screen; a second dialog replacing the first.
#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "base/StringHash.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/text/LocalisedText.h"
#include "tools/LanguageWriter.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"
#include "feng/tests/FEngLoadedPackage.h"
#include "feng/tests/FEngTestData.h"
#include "input/JoystickPort.h"
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Drives dialogs from request to answer. The tests on this fixture alone check what a request
// leaves in gFECurrentDialog: its handle, formatted text, labels, messages and chosen package. The
// flow tests add an engine and a parent screen: a request becomes an active package on a later
// tick, a button or back message answers it, and the parent hears the answer once the dialog has
// gone. The current dialog, the audio manager pointer, the screen links and the list of heard
// messages are globals, so they are reset around the tests that use them.
struct Dialogs : ::testing::Test
{
    AudioManager Audio{};
    void SetUp() override
    {
        // Handles are compared with fixed numbers such as 1 and 2, so the count must start afresh
        // in each test.
        FEResetDialogs();
        TheAudioManager = &Audio;
    }
    void TearDown() override
    {
        // Audio is a member of the fixture and dies with it, so the global pointer must not
        // outlive the test.
        TheAudioManager = nullptr;
        FEResetDialogs();
    }
};

TEST_F(Dialogs, HandlesCountFromOneAndTheLockRefuses)
{
    // A locked request returns 0, leaves the current dialog untouched and uses up no handle: the
    // first request after unlocking still gets 1.
    gFEDialogLock = 1;
    EXPECT_EQ(ShowDialogMessageF("UI_Main.fng", "", "wait"), 0);
    EXPECT_EQ(gFECurrentDialog.Handle, 0);
    gFEDialogLock = 0;
    EXPECT_EQ(ShowDialogMessageF("UI_Main.fng", "", "wait %d", 1), 1);
    EXPECT_STREQ(gFECurrentDialog.Text, "wait 1");
    EXPECT_EQ(ShowDialogMessageF("UI_Main.fng", "", "again"), 2);
    // The return value is the handle still current afterwards. With dialog 2 open, dismissing 1
    // gives 2, dismissing 2 gives 0, and dismissing 2 again still gives 0.
    EXPECT_EQ(DismissDialog(1), 2) << "a stale handle dismisses nothing";
    EXPECT_EQ(DismissDialog(2), 0);
    EXPECT_EQ(DismissDialog(2), 0);
}

TEST_F(Dialogs, TheRequestChoosesItsPackage)
{
    const std::string longText(400, 'x');
    // A help text is sized by its breaks, and both a newline and '^' count: the first row has
    // three and stays SMALL, the second has four and becomes MED. A full package name is taken as
    // it stands even with Help set, and "3button" picks its package whatever the length.
    struct Case
    {
        const char *Package;
        bool Help;
        std::string Text;
        const char *Chosen;
    } cases[] = {
        {"", true, "a\nb^c\nd", "HelpDialog_SMALL.fng"},
        {"", true, "a\nb^c\nd^e", "HelpDialog_MED.fng"},
        {"", true, "", "HelpDialog_SMALL.fng"},
        {"3button", false, longText, "GenericDialog_ThreeButton.fng"},
        {"UI_InGameDialog.fng", true, longText, "UI_InGameDialog.fng"},
        {"animating", false, longText, "GenericDialog_Animate_SMALL.fng"}, // no dialog font
        {"", false, longText, "GenericDialog_SMALL.fng"},
    };
    for (const Case &c : cases)
    {
        FEDialogConfig request;
        request.DialogPackage = c.Package;
        request.Help = c.Help ? 1 : 0;
        std::snprintf(request.Text, sizeof(request.Text), "%s", c.Text.c_str());
        EXPECT_STREQ(ChooseDialogPackage(&request), c.Chosen) << c.Package << " " << c.Text.size();
    }
    // With the dialog font (16 high) the size is the text's length times 16.
    FEngTestFiles files;
    ChunkWriter w;
    // Registered only after the first table has run, because those cases rely on the font being
    // absent, when even 400 characters give the SMALL package.
    AddFEngFontChunk(w, FEngAsciiFont("APRQTA8Y", "FE_FONT", 16)); // its name hashes to the dialog font
    files.Register(w);
    ASSERT_NE(FEngFindFont(FE_DIALOG_FONT), nullptr);
    // The products are 160 * 16 = 2560, still SMALL; 161 * 16 = 2576, already MED; 320 * 16 =
    // 5120, still MED; and 400 * 16 = 6400, LARGE. The style only decides between the plain and
    // the animated family.
    struct Sized
    {
        int Length;
        const char *Style;
        const char *Chosen;
    } sized[] = {
        {160, "animating", "GenericDialog_Animate_SMALL.fng"}, {161, "", "GenericDialog_MED.fng"},
        {320, "", "GenericDialog_MED.fng"},                  {400, "animating", "GenericDialog_Animate_LARGE.fng"},
    };
    for (const Sized &s : sized)
    {
        FEDialogConfig request;
        request.DialogPackage = s.Style;
        // The temporary string lives until the end of this full expression, so its c_str() is
        // valid for the whole snprintf call.
        std::snprintf(request.Text, sizeof(request.Text), "%s", std::string(s.Length, 'x').c_str());
        EXPECT_STREQ(ChooseDialogPackage(&request), s.Chosen) << s.Length;
    }
}

TEST_F(Dialogs, ALanguageFormatTakesOnlyTheArgumentsGiven)
{
    // Longer than the dialog's text field, to force the cut checked at the end of the test.
    const std::string longHelp(1000, 'h');
    LanguageDesc language;
    // The first text mixes conversions of different kinds with %n and %%, so each call below shows
    // which ones find an argument. The fallback entry stands in for a hash the table lacks.
    language.Strings = {{0x100, "Lap %d of %d: %s %n %x%%"}, {0x200, longHelp}, {FE_LABEL_FALLBACK, "missing %s"}};
    LanguageTableFixture table(language);
    ASSERT_TRUE(table.Loaded());
    // One number for four conversions: the first %d takes it, the others are copied as they are
    // written, and %% still becomes a single percent sign.
    ShowDialogMessageLang("UI_Main.fng", "", 0x100, 3);
    EXPECT_STREQ(gFECurrentDialog.Text, "Lap 3 of %d: %s %n %x%");
    // With enough arguments each conversion takes the next one of its kind. %n is copied through
    // and uses none up, so 0xAB still reaches %x and prints as ab.
    ShowDialogOKLang("UI_Main.fng", "", 0x100, 1, 2, "Town", 0xAB);
    EXPECT_STREQ(gFECurrentDialog.Text, "Lap 1 of 2: Town %n ab%") << "%n is never a conversion";
    // The text comes first, but %d cannot take it, so both %d stay. %s takes the text, and the
    // number 2 then goes to %x, the next conversion that accepts a number.
    ShowDialogOKLang("UI_Main.fng", "", 0x100, "text", 2);
    EXPECT_STREQ(gFECurrentDialog.Text, "Lap %d of %d: text %n 2%") << "only a conversion of its kind takes it";
    // 0x999 is not in the table, so the fallback text is used; its own %s has no argument and
    // stays. A single button is stored in the third slot, index 2, for both label and message.
    ShowDialogOneButtonLang("UI_Main.fng", "", FE_LABEL_YES, 0x77, 0x78, 0x999);
    EXPECT_STREQ(gFECurrentDialog.Text, "missing %s");
    EXPECT_EQ(gFECurrentDialog.Label[2], (uint32_t)FE_LABEL_YES);
    EXPECT_EQ(gFECurrentDialog.Message[2], 0x77u);
    // 1000 characters are cut to 767 plus the terminating zero. The text has no breaks, so the
    // SMALL help package is chosen, and its OK message also sits in slot 2.
    ShowHelpDialog(0x200);
    EXPECT_EQ(std::strlen(gFECurrentDialog.Text), 767u) << "a help text is cut to the field";
    EXPECT_STREQ(gFECurrentDialog.DialogPackage, "HelpDialog_SMALL.fng");
    EXPECT_EQ(gFECurrentDialog.Message[2], (uint32_t)FE_DIALOG_OK_MESSAGE);
}

// The parent's screen records what it hears.
std::vector<uint32_t> sParentHeard;

// Stands in for the screen that opened the dialog. It keeps messages in order of arrival, so tests
// can check both the answer and when it came.
class ParentScreen : public MenuScreen
{
public:
    explicit ParentScreen(const FEScreenCreateData *d) : MenuScreen(d) {}
    void NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *) override
    {
        // Ticks would otherwise fill the list, and the tests compare it whole with the exact
        // messages they expect.
        if (message != FE_MESSAGE_TICK)
            sParentHeard.push_back(message);
    }
};

// The screen row below holds a pointer to a creating function, so the screen class needs this
// plain function to be registered.
MenuScreen *MakeParent(const FEScreenCreateData *d)
{
    return new ParentScreen(d);
}

// Adds a running engine to the base fixture, with the dialog packages available as files and
// UI_Parent.fng pushed under control mask 0x4. Tests then step the engine by hand, which lets them
// look at the state between a request, its push, its answer and its pop.
struct DialogFlow : Dialogs
{
    FEngTestFiles Files;

    void SetUp() override
    {
        Dialogs::SetUp();
        sParentHeard.clear();
        FEScreenClearRegistrations();
        // Ties the package name to ParentScreen, so it must be registered before the package is
        // pushed; otherwise nothing would record the answers.
        const FEScreenRow row = {"UI_Parent.fng", MakeParent};
        FERegisterScreenRows(&row, 1);
        InitFrontEndEngine();
        Files.Write(AddDemoDialogPackages);
        FEngPackageDesc parent = FEngTestPackage("UI_Parent.fng");
        parent.Objects.push_back(FEngTestImage(1, "PANEL", 0, 0, 1, 100, 100));
        Files.Add(parent);
        // Mask 0x4 is the control a dialog over this parent is expected to take over.
        ASSERT_TRUE(FEngPushPackage("UI_Parent.fng", nullptr, 0x4, nullptr));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the package goes before the engine, the engine before the
        // files, and the audio manager last.
        FEngPopPackageWithJoy(nullptr);
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        Dialogs::TearDown();
    }
    // Runs n rounds of a tick followed by a dispatch, so messages queued during a tick are
    // delivered before the next one starts.
    static void Ticks(int n)
    {
        for (int i = 0; i < n; i++)
        {
            FrontEndTick();
            gFEngine->DispatchMessages();
        }
    }
    // Queues the press for the host and dispatches it without a tick. The answer is thus chosen
    // while the dialog is still up, which lets a test check that the parent has heard nothing yet.
    static void Press(FEPackage *package, FEObject *button)
    {
        gFEngine->QueueMessage(FE_MESSAGE_BUTTON_PRESSED, button, package, nullptr, FE_TARGET_HOST, 1);
        gFEngine->DispatchMessages();
    }
};

TEST_F(DialogFlow, AOneButtonAnswerReachesTheParentAfterThePop)
{
    const FEDialogHandle h = ShowDialogOneButtonF("UI_Parent.fng", "", FE_LABEL_OK, 0x3333, 0x4444, "Saved %d", 2);
    ASSERT_EQ(h, 1);
    // The request only asks for the push; the package can be found once a tick has run.
    Ticks(1);
    FEPackage *dialog = gFEngine->FindActive("GenericDialog_SMALL.fng");
    ASSERT_NE(dialog, nullptr) << "the push took effect";
    EXPECT_EQ(dialog->InputMasks[0], 0x4u) << "the parent's control";
    FEObject *b1 = FEngFindObjectByName("GenericDialog_SMALL.fng", "Button1");
    FEObject *b3 = FEngFindObjectByName("GenericDialog_SMALL.fng", "Button3");
    FEObject *caption3 = FEngFindString("GenericDialog_SMALL.fng", FE_DIALOG_BUTTON_TEXT_3);
    FEObject *blurb = FEngFindObjectByName("GenericDialog_SMALL.fng", "message_blurb");
    ASSERT_TRUE(b1 && b3 && caption3 && blurb);
    // The unused first button is hidden and also disabled, so it can neither be seen nor chosen.
    EXPECT_FALSE(FEngIsObjectVisible(b1));
    EXPECT_TRUE(b1->Flags & FE_OBJ_BUTTON_DISABLED);
    EXPECT_TRUE(FEngIsObjectVisible(b3));
    EXPECT_EQ(caption3->LabelHash, (uint32_t)FE_LABEL_OK) << "one button shows on the third";
    EXPECT_EQ(dialog->CurrentButton, b3);
    ASSERT_NE(blurb->WideText, nullptr);
    // The text is "Saved 2": index 0 is 'S' and index 6 the formatted digit.
    EXPECT_EQ(blurb->WideText[0], 'S');
    EXPECT_EQ(blurb->WideText[6], '2');

    // Taken just before the press, so sounds made while the dialog opened do not count.
    const int sounds = GetFrontEndSoundCount();
    Press(dialog, b3);
    EXPECT_EQ(GetFrontEndSoundCount(), sounds + 1);
    EXPECT_EQ(GetLastFrontEndSound(), 4) << "select";
    EXPECT_TRUE(sParentHeard.empty()) << "nothing before the dialog goes";
    // Gives the dismissal, the pop and the delivery of the answer time to run.
    Ticks(3);
    EXPECT_EQ(gFECurrentDialog.Handle, 0);
    EXPECT_EQ(gFEngine->FindActive("GenericDialog_SMALL.fng"), nullptr);
    // Comparing the whole list also proves that 0x4444, the other message given, was not sent.
    EXPECT_EQ(sParentHeard, (std::vector<uint32_t>{0x3333u})) << "message 3 is the answer";
}

TEST_F(DialogFlow, ASecondDialogReplacesTheFirstAndTakesItsControl)
{
    ASSERT_EQ(ShowDialogMessageF("UI_Parent.fng", "", "Working"), 1);
    // Belongs to the dialog just shown, and is sent to the parent if another request replaces that
    // dialog.
    SetDismissedByOtherDialogMsg(0x5555);
    Ticks(1);
    FEPackage *first = gFEngine->FindActive("GenericDialog_SMALL.fng");
    ASSERT_NE(first, nullptr);
    // Changed from the parent's 0x4 to 0x8, so the check further down can tell whether the second
    // dialog takes its control from the first dialog or from the parent.
    first->SetControlMasks(0x8);
    const FEDialogHandle second = ShowDialogTwoButtonF("UI_Parent.fng", "3button", FE_LABEL_YES, FE_LABEL_NO, 0x10,
                                                       0x11, 0x12, 0, "Sure?");
    EXPECT_EQ(second, 2);
    // No tick has run since the second request, so this message was sent by the request itself and
    // not by the pop.
    EXPECT_EQ(sParentHeard.front(), 0x5555u) << "the replaced dialog's message comes at once";
    EXPECT_EQ(DismissDialog(1), 2);
    Ticks(3);
    FEPackage *three = gFEngine->FindActive("GenericDialog_ThreeButton.fng");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(gFEngine->FindActive("GenericDialog_SMALL.fng"), nullptr);
    EXPECT_EQ(three->InputMasks[0], 0x8u) << "the first dialog's control";
    // The second entry, 0, is what the first dialog delivers when it goes without a button having
    // been pressed.
    EXPECT_EQ(sParentHeard, (std::vector<uint32_t>{0x5555u, 0u})) << "the first closed without an answer";
    FEObject *b2 = FEngFindObjectByName("GenericDialog_ThreeButton.fng", "Button2");
    EXPECT_EQ(three->CurrentButton, b2) << "two buttons: the second is current";
    EXPECT_FALSE(FEngIsObjectVisible(FEngFindObjectByName("GenericDialog_ThreeButton.fng", "Button3")));
    // Back is allowed: the back message answers.
    gFEngine->QueueMessage(FE_MESSAGE_PAD_BACK, nullptr, three, nullptr, FE_TARGET_HOST, 1);
    // The back message is only queued above; the first round dispatches it and the rest let the
    // dialog close. The parent then hears 0x12, the message given after the two button messages.
    Ticks(3);
    EXPECT_EQ(sParentHeard.back(), 0x12u);
}

// Shows that the number of buttons decides the axis: two respond to left and right, three to up
// and down. A direction across the row must stay silent, so the sound count is checked as well as
// the sound.
TEST_F(DialogFlow, DirectionsSoundOnlyAlongTheButtonRow)
{
    struct Case
    {
        int Buttons;
        uint32_t Direction;
        int Sound; // the front-end sound event; 0: silent
    };
    const Case cases[] = {
        {2, FE_MESSAGE_PAD_UP, 0},   {2, FE_MESSAGE_PAD_DOWN, 0},  {2, FE_MESSAGE_PAD_LEFT, 4}, {2, FE_MESSAGE_PAD_RIGHT, 5},
        {3, FE_MESSAGE_PAD_LEFT, 0}, {3, FE_MESSAGE_PAD_RIGHT, 0}, {3, FE_MESSAGE_PAD_UP, 6},   {3, FE_MESSAGE_PAD_DOWN, 7},
    };
    for (const Case &c : cases)
    {
        if (c.Buttons == 2)
            ShowDialogTwoButtonF("UI_Parent.fng", "3button", FE_LABEL_YES, FE_LABEL_NO, 0x10, 0x11, 0x12, 0, "Two");
        else
            ShowDialogThreeButtonF("UI_Parent.fng", "3button", FE_LABEL_YES, FE_LABEL_NO, FE_LABEL_CANCEL, 0x10, 0x11,
                                   0x13, 0x12, 0, "Three");
        Ticks(2);
        ASSERT_NE(gFEngine->FindActive("GenericDialog_ThreeButton.fng"), nullptr) << c.Buttons;
        const int sounds = GetFrontEndSoundCount();
        // Sent straight to the package, so the sound can be checked at once without another tick.
        FEngSendMessageToPackage(c.Direction, "GenericDialog_ThreeButton.fng");
        EXPECT_EQ(GetFrontEndSoundCount(), sounds + (c.Sound != 0 ? 1 : 0)) << c.Buttons << " " << std::hex << c.Direction;
        if (c.Sound != 0)
        {
            // The table holds event numbers; what is played is the id the generic sound set gives
            // for that event, so the number is converted before comparing.
            EXPECT_EQ(GetLastFrontEndSound(), FEngGetSoundId(c.Sound, FE_SOUND_GENERIC))
                << c.Buttons << " " << std::hex << c.Direction;
        }
        // The dialog must be fully gone before the next case, which opens the same package and
        // would otherwise replace this one or find it still active.
        DismissDialog(gFECurrentDialog.Handle);
        Ticks(3);
    }
}

TEST_F(DialogFlow, WithPadsRequiredAnUnpluggedControllerBacksOutOfTheDialog)
{
    // Ports 0 and 1 both get a controller first, since the dialog is to stay open as long as
    // neither is missing.
    OnJoystickTypeChanged(0, 0, 1, nullptr);
    OnJoystickTypeChanged(1, 0, 1, nullptr);
    ShowDialogTwoButtonF("UI_Parent.fng", "3button", FE_LABEL_YES, FE_LABEL_NO, 0x10, 0x11, 0x7777, 0, "Both?");
    // Set on the current dialog after the request and before the first tick, so it holds from the
    // moment the dialog opens.
    gFECurrentDialog.PadsRequired = 1;
    Ticks(4);
    ASSERT_NE(gFEngine->FindActive("GenericDialog_ThreeButton.fng"), nullptr) << "both controllers are there";
    EXPECT_TRUE(sParentHeard.empty());
    // Only port 1 is unplugged; one missing controller is enough to close the dialog.
    OnJoystickTypeChanged(1, 0, JOYSTICK_TYPE_NONE, nullptr);
    Ticks(4);
    EXPECT_EQ(gFEngine->FindActive("GenericDialog_ThreeButton.fng"), nullptr);
    EXPECT_EQ(sParentHeard, (std::vector<uint32_t>{0x7777u})) << "closed by its back message";

    // Without the flag the dialog stays whatever is plugged in.
    ShowDialogTwoButtonF("UI_Parent.fng", "3button", FE_LABEL_YES, FE_LABEL_NO, 0x10, 0x11, 0x7777, 0, "Either");
    // Port 1 is still empty here, so the dialog would close again if the flag carried over from
    // the previous request.
    Ticks(4);
    EXPECT_NE(gFEngine->FindActive("GenericDialog_ThreeButton.fng"), nullptr);
    // Port 0 is emptied too, so that no controller stays plugged in for later tests.
    OnJoystickTypeChanged(0, 0, JOYSTICK_TYPE_NONE, nullptr);
}

} // namespace

namespace
{

bool Passed()
{
    return true;
}
// Returned by FlowState, so a test can change the game's state without setting the links again.
int sFlowState;
int FlowState()
{
    return sFlowState;
}
bool NotPaused()
{
    return false;
}

// The filter returns the key when it is to be passed on and 0 when it has used it up. Only 'q' in
// either case asks to quit, and only when the game is not racing and the bar has control.
TEST_F(Dialogs, QAsksToQuitOnlyWhereTheNavigationBarHasControl)
{
    FEngLoadedPackage bar("UI_PC_Help_Bar.fng");
    ASSERT_NE(bar.Load(), nullptr);
    gFEScreenLinks.TitleScreenPassed = Passed;
    gFEScreenLinks.GameFlowState = FlowState;
    gFEScreenLinks.IsGamePaused = NotPaused;
    sFlowState = 6;
    EXPECT_EQ(FEQuitKeyFilter('q'), 'q') << "racing and not paused";
    EXPECT_EQ(gFECurrentDialog.Handle, 0);
    sFlowState = 3;
    EXPECT_EQ(FEQuitKeyFilter('x'), 'x');
    EXPECT_EQ(FEQuitKeyFilter('Q'), 0);
    // Handle 1 shows that the earlier keys opened nothing and that this one opened a single
    // dialog, with the bar as its parent.
    EXPECT_EQ(gFECurrentDialog.Handle, 1);
    EXPECT_STREQ(gFECurrentDialog.ParentPackage, "UI_PC_Help_Bar.fng");
    EXPECT_EQ(gFECurrentDialog.Message[0], 0x919B1DD9u);
    EXPECT_EQ(gFECurrentDialog.Label[1], (uint32_t)FE_LABEL_CANCEL);
    // With its mask at 0 the bar is still loaded but takes no input, so the key passes through.
    bar.Package()->SetControlMasks(0);
    EXPECT_EQ(FEQuitKeyFilter('q'), 'q') << "the bar without control";
    // The links point at this file's functions and would stay set for later tests.
    ResetFEScreenLinks();
}

// Names are matched whole and without regard to case. A prefix such as IG_, or a combination that
// is no generic package, such as Animate with THREEBUTTON, is refused, as are an empty name and
// null.
TEST(GenericDialogPackages, TheSevenGenericDialogsAreKnownInAnyCaseAndNothingElse)
{
    const struct
    {
        const char *Name;
        bool Generic;
    } cases[] = {
        {"GenericDialog_ThreeButton.fng", true}, {"GenericDialog_Animate_SMALL.fng", true},
        {"genericdialog_small.fng", true},       {"GenericDialog_Animate_MED.fng", true},
        {"GENERICDIALOG_MED.FNG", true},         {"GenericDialog_Animate_LARGE.fng", true},
        {"GenericDialog_LARGE.fng", true},       {"IG_GenericDialog_SMALL.fng", false},
        {"GenericDialog_Animate_THREEBUTTON.fng", false}, {"UI_Main.fng", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsGenericDialogPackage(c.Name), c.Generic) << c.Name;
    EXPECT_FALSE(IsGenericDialogPackage(nullptr));
}

} // namespace
