// The options on the demo data's packages: the main menu of option groups (the music player gives
// way to online from menu state 12 on), the list pages built from the profile's page (no audio
// mode in the online lobby), leaving with back (the profile saved only when it is in use and
// changed, or newly in use), the display defaults (the detected level at 640 x 480, a device
// reset asked, the settings written only by back), the wheel row following an unplugged wheel,
// and the gameplay page's question when the profile left use.
#include "base/StringHash.h"
#include "base/core/tests/CoreTestFolder.h"
#include "cars/garage/GameOptions.h"
#include "fe/shell/ExitWithSave.h"
#include "fe/shell/OptionSubPages.h"
#include "fe/shell/OptionsMainScreen.h"
#include "fe/shell/OptionsScreen.h"
#include "fe/shell/ShellScreenLinks.h"
#include "fe/shell/ShellScreens.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/FrontEndState.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MemcardOperation.h"
#include "feng/screens/ProfileSaveFile.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/tests/FEngTestObjects.h"
#include "feng/widgets/OptionRows.h"
#include "feng/widgets/OptionsMenuItems.h"
#include "render/engine/RenderOptions.h"
#include "runstate/FrameClock.h"
#include "tools/DemoFonts.h"
#include "tools/DemoFrontEndData.h"
#include "tools/LanguageWriter.h"
#include "feng/text/LocalisedText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Read by the force feedback stub that SetUp installs. It sits at file level so the stub's lambda
// needs no capture, and a test plugs or unplugs the wheel by writing it between frames.
bool sForceFeedback;

// The options screens run on global state: the engine, the screen registrations, the database, the
// stored page and the dialogs. SetUp gives each test the same start and TearDown undoes it. A test
// opens a package with Open, hands its screen messages with Send and lets them take effect with
// Frames.
class OptionsScreensTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs, so the clean-up
        // there has to cope with a half-built start.
        ASSERT_TRUE(Folder.Create());
        InitFrontEndEngine();
        FEScreenClearValues();
        FEResetDialogs();
        ChunkWriter w;
        for (const char *name : {EXIT_MAIN_MENU_PACKAGE, OPTIONS_MAIN_PACKAGE, OPTIONS_LIST_PACKAGE,
                                 OPTIONS_PC_CUSTOMIZE_PACKAGE, OPTIONS_WHEEL_PACKAGE})
            AddDemoFrontEndPackage(w, name);
        AddDemoDialogPackages(w);
        Files.Register(w);
        // The exit package has no create function, so tests look only at whether it is active and
        // send it no messages.
        const FEScreenRow rows[] = {{EXIT_MAIN_MENU_PACKAGE, nullptr},
                                    {OPTIONS_MAIN_PACKAGE, CreateUIOptionsMain, 0x405},
                                    {OPTIONS_LIST_PACKAGE, CreateUIOptionsScreen, 0x405},
                                    {OPTIONS_PC_CUSTOMIZE_PACKAGE, CreateUIPCCustomizeOptionsScreen, 0x405},
                                    {OPTIONS_WHEEL_PACKAGE, CreateUIWheelOptionsMenu, 0x405}};
        ASSERT_TRUE(FERegisterScreenRows(rows, (int)(sizeof(rows) / sizeof(rows[0]))));
        TheFEDatabase.GameMode = 16;
        // Below 12, so the sixth group of the main menu is the music player unless a test raises
        // it.
        TheFEDatabase.User.MenuState = 0;
        TheFEDatabase.Profiles[0].Loaded = 1;
        // This flag and the 1 in gFEOptionsEntry below have to agree: a profile in use now but not
        // on entry counts as newly in use, and back would then save it without any change.
        TheFEDatabase.Profiles[0].Options[PROFILE_OPTION_IN_USE] = 1;
        TheFEDatabase.Profiles[0].Options[PROFILE_OPTION_AUTO_SAVE] = 0;
        TheFEDatabase.PlayerSettings[0].Port = 0;
        gFEOptionsEntry = {EXIT_MAIN_MENU_PACKAGE, 1};
        sForceFeedback = false;
        // Screens ask through this link, so the answer follows sForceFeedback from one frame to
        // the next. The port passed in is ignored.
        gShellScreenLinks.IsForceFeedbackAvailable = [](int) { return sForceFeedback; };
    }
    void TearDown() override
    {
        // Open packages go first, while the engine and the registered files still exist. Tests
        // that popped everything themselves also come through here.
        FEngPopPackageWithJoy(nullptr);
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        FEScreenClearValues();
        FEResetDialogs();
        // The back test takes a snapshot for each case, and one left by a case that ended early
        // would otherwise reach the next test.
        TheFEDatabase.FreeSaveSnapshot();
        ResetShellScreenLinks();
        gFEOptionsEntry = {nullptr, 0};
        SetOptionsPage(OPTIONS_PAGE_AUDIO);
        // Undoes the language chosen by the test that measures the names; the other tests run with
        // none chosen.
        SetCurrentLanguage(-1);
        Folder.Destroy();
    }

    // Returns the screen of the pushed package, or null if none came up, which callers check
    // before use. The cast is unchecked, so Screen must be the type that the package's create
    // function makes. A page of -1 leaves the stored page as it is.
    template <typename Screen> Screen *Open(const char *package, int page = -1)
    {
        // The page is stored before the push because the list screen builds its rows from it when
        // it is created.
        if (page >= 0)
            SetOptionsPage(page);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a pointer cannot do.
        EXPECT_TRUE(FEngPushPackage(package, nullptr, 1, nullptr));
        Frames(3);
        return static_cast<Screen *>(FEngFindMenuScreen(package));
    }
    // Steps are 0.01 s, so the Frames(100) used after a press gives the exit scripts one second to
    // finish, while Frames(1) to Frames(3) only let pushes, pops and ticks happen.
    static void Frames(int n)
    {
        // A frame of the front end: its scripts step, then every screen has its tick.
        for (int frame = 0; frame < n; frame++)
        {
            TheFrameClock.TimeStep = 0.01f;
            FrontEndTick();
            // Messages queued during the tick are delivered before the next frame starts, so a
            // check made after Frames sees their effect.
            gFEngine->DispatchMessages();
        }
    }
    // Hands the message straight to the screen as controller mask 1, without going through the pad
    // map. The package must be up with a screen, since the lookup's result is used at once.
    static void Send(const char *package, uint32_t message)
    {
        FEngFindMenuScreen(package)->HandleMessage(message, nullptr, 1, gFEngine->FindActive(package));
    }
    static bool SaveExists()
    {
        char path[512];
        // A path that cannot be built counts as no save.
        return GetProfileSavePath(path, sizeof(path)) && std::filesystem::exists(path);
    }
    static void RemoveSave()
    {
        char path[512];
        // Removing a file that is not there is no error for std::filesystem::remove, so this can
        // run before each case whether or not the last one saved.
        if (GetProfileSavePath(path, sizeof(path)))
            std::filesystem::remove(path);
    }

    CoreTestFolder Folder;
    FEngTestFiles Files;
};

// The shell's table gives the debug package its bare screen, which goes back to the options main
// menu on back and on nothing else.
TEST(DebugTestScreen, TheShellsTableGivesItsPackageTheScreen)
{
    // This test has no fixture, so it clears the registrations on both sides itself: before, so
    // that the record found comes from the shell's table, and after, so that later tests can
    // register their own rows.
    FEScreenClearRegistrations();
    RegisterShellScreens();
    const FEScreenRecord *record = FEScreenFindRecord(FEHashUpper("ui_debugtest.FNG"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Create, CreateUIDebugTest);
    FEScreenClearRegistrations();
}

TEST_F(OptionsScreensTest, TheDebugScreenGoesBackToTheOptionsOnBackOnly)
{
    // The fixture does not know the debug package, so its file and its row are added here. The
    // fixture's rows stay registered, and the options main menu that back leads to depends on
    // that.
    ChunkWriter w;
    AddFEngPackageChunk(w, FEngTestPackage(DEBUG_TEST_PACKAGE), false);
    Files.Register(w);
    const FEScreenRow row{DEBUG_TEST_PACKAGE, CreateUIDebugTest};
    ASSERT_TRUE(FERegisterScreenRows(&row, 1));
    ASSERT_TRUE(FEngPushPackage(DEBUG_TEST_PACKAGE, nullptr, 1, nullptr));
    Frames(2);
    ASSERT_NE(dynamic_cast<UIDebugTest *>(FEngFindMenuScreen(DEBUG_TEST_PACKAGE)), nullptr);
    for (uint32_t message : {FE_MESSAGE_PAD_UP, FE_MESSAGE_PAD_DOWN, FE_MESSAGE_BUTTON_PRESSED, FE_MESSAGE_PAD_LEFT})
    {
        Send(DEBUG_TEST_PACKAGE, message);
        Frames(2);
        // Checked after each message, so a failure names the one that closed the screen.
        EXPECT_TRUE(FEngIsPackageActive(DEBUG_TEST_PACKAGE)) << std::hex << message;
    }
    Send(DEBUG_TEST_PACKAGE, FE_MESSAGE_PAD_BACK);
    Frames(3);
    EXPECT_FALSE(FEngIsPackageActive(DEBUG_TEST_PACKAGE));
    EXPECT_TRUE(FEngIsPackageActive(OPTIONS_MAIN_PACKAGE));
}

// Sixteen combinations, with 11 and 12 on either side of the switch. The count stays 6 throughout,
// which shows that the online group replaces the music player and is not added after it.
TEST_F(OptionsScreensTest, TheOnlineGroupTakesTheMusicPlayersPlaceFromMenuState12InEveryGameMode)
{
    for (int mode : {16, (int)GAME_MODE_ONLINE, (int)GAME_MODE_ONLINE_LOBBY, (int)GAME_MODE_CAREER_MENUS})
        for (int state : {0, 11, 12, 30})
        {
            SCOPED_TRACE("game mode " + std::to_string(mode) + ", menu state " + std::to_string(state));
            TheFEDatabase.GameMode = mode;
            TheFEDatabase.User.MenuState = state;
            UIOptionsMain *menu = Open<UIOptionsMain>(OPTIONS_MAIN_PACKAGE);
            ASSERT_NE(menu, nullptr);
            ASSERT_EQ(menu->Scroller.Count(), 6);
            // The scroller counts its items from 1, so the sixth is the last.
            const IconOption *last = menu->Scroller.ItemAt(6);
            EXPECT_EQ(last->Value, state >= 12 ? OPTIONS_PAGE_ONLINE : OPTIONS_PAGE_MUSIC_PLAYER);
            EXPECT_EQ(last->IconHash, state >= 12 ? 0x83070A37u : 0xC52CCBF6u);
            if (state >= 12)
            {
                // The online group's label depends on the mode as well: one text in the online
                // lobby, another in the three remaining modes. Its icon is the same in all four.
                EXPECT_EQ(last->LabelHash, mode == GAME_MODE_ONLINE_LOBBY ? 0x19889765u : 0x7D347E05u);
            }
            // Positions count from 1 and page values from 0: items 1 to 5 hold the values 0 to 4.
            for (int i = 1; i <= 5; i++)
                EXPECT_EQ(menu->Scroller.ItemAt(i)->Value, i - 1) << "the groups before it, in order";
            // The menu picks its groups when it is built, so each combination needs a fresh one;
            // the frame after the pop lets the old one go.
            FEngPopPackageWithJoy(nullptr);
            Frames(1);
        }
}

TEST_F(OptionsScreensTest, AGroupStoresItsPageAndOpensItsListOnceTheExitHasRun)
{
    // The credits page is none of the six groups' values, so the menu starts on item 1. Two steps
    // right reach item 3, whose page value is 2, the gameplay page.
    UIOptionsMain *menu = Open<UIOptionsMain>(OPTIONS_MAIN_PACKAGE, OPTIONS_PAGE_CREDITS);
    ASSERT_NE(menu, nullptr);
    Send(OPTIONS_MAIN_PACKAGE, FE_MESSAGE_PAD_RIGHT);
    Send(OPTIONS_MAIN_PACKAGE, FE_MESSAGE_PAD_RIGHT);
    Send(OPTIONS_MAIN_PACKAGE, FE_MESSAGE_BUTTON_PRESSED);
    EXPECT_EQ(GetOptionsPage(), OPTIONS_PAGE_CREDITS) << "the page is stored once the exit has run";
    // The exit script has to run to its end before the page is stored and the list is pushed.
    Frames(100);
    EXPECT_EQ(GetOptionsPage(), OPTIONS_PAGE_GAMEPLAY);
    EXPECT_FALSE(FEngIsPackageActive(OPTIONS_MAIN_PACKAGE));
    UIOptionsScreen *list = static_cast<UIOptionsScreen *>(FEngFindMenuScreen(OPTIONS_LIST_PACKAGE));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RowCount(), 6) << "the gameplay rows";
    // The value kept for the menu is the item's position, 3, and not its page value, 2.
    EXPECT_EQ(FEScreenGetValue(OPTIONS_MAIN_PACKAGE), 3) << "the menu comes back on the group chosen";
}

// The package's icons are no buttons: it passes the pad's accept on, and the menu takes it as a
// press of the chosen group.
TEST_F(OptionsScreensTest, ThePadsAcceptOpensTheChosenGroupAsItsPressDoes)
{
    UIOptionsMain *menu = Open<UIOptionsMain>(OPTIONS_MAIN_PACKAGE, OPTIONS_PAGE_CREDITS);
    ASSERT_NE(menu, nullptr);
    // One step right from item 1 gives item 2, the display group, which is also the position kept
    // for the menu at the end.
    Send(OPTIONS_MAIN_PACKAGE, FE_MESSAGE_PAD_RIGHT);
    Send(OPTIONS_MAIN_PACKAGE, FE_MESSAGE_PAD_ACCEPT);
    Frames(100);
    EXPECT_EQ(GetOptionsPage(), OPTIONS_PAGE_DISPLAY);
    EXPECT_FALSE(FEngIsPackageActive(OPTIONS_MAIN_PACKAGE));
    EXPECT_NE(FEngFindMenuScreen(OPTIONS_LIST_PACKAGE), nullptr) << "the group's list opens";
    EXPECT_EQ(FEScreenGetValue(OPTIONS_MAIN_PACKAGE), 2);
}

TEST_F(OptionsScreensTest, TheLobbysAudioPageHasNoAudioModeRow)
{
    for (int mode : {16, (int)GAME_MODE_ONLINE_LOBBY, (int)GAME_MODE_ONLINE})
    {
        SCOPED_TRACE(mode);
        TheFEDatabase.GameMode = mode;
        UIOptionsScreen *list = Open<UIOptionsScreen>(OPTIONS_LIST_PACKAGE, OPTIONS_PAGE_AUDIO);
        ASSERT_NE(list, nullptr);
        // The shorter page belongs to GAME_MODE_ONLINE. GAME_MODE_ONLINE_LOBBY is expected to have
        // all eight rows, like mode 16.
        const bool lobby = mode == GAME_MODE_ONLINE;
        ASSERT_EQ(list->RowCount(), lobby ? 7 : 8);
        // One check serves both lengths: with eight rows only the last may be the audio mode, and
        // with seven n never reaches 8, so no row may be.
        for (int n = 1; n <= list->RowCount(); n++)
            EXPECT_EQ(dynamic_cast<AOAudioMode *>(list->GetRow(n)) != nullptr, n == 8) << n;
        // The audio mode is the last row, so leaving it out moves no other row: the engine volume
        // stays at 7 in all three modes.
        EXPECT_NE(dynamic_cast<AOEngineVol *>(list->GetRow(7)), nullptr);
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

// Back from the main menu goes to the package the options came from; it saves (operation
// 0x2042) only with the profile in use and changed, or taken into use while the options were open.
TEST_F(OptionsScreensTest, BackSavesTheProfileOnlyWhenItIsInUseAndChangedOrNewlyInUse)
{
    struct Case
    {
        uint8_t InUseOnEntry, InUseNow;
        bool Change, Saved;
    };
    // The third case saves without a change because the profile came into use while the options
    // were open. The fifth has a change but does not save, because the profile is no longer in use
    // by the time back is pressed.
    const Case cases[] = {
        {1, 1, false, false}, {1, 1, true, true},   {0, 1, false, true},
        {0, 0, true, false},  {1, 0, true, false}, {0, 0, false, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.InUseOnEntry) + " " + std::to_string(c.InUseNow) + " " + std::to_string(c.Change));
        // A file or an operation left from the case before would look like a save made by this
        // one.
        RemoveSave();
        gMemcardLastOperation = 0;
        PlayerProfile &profile = TheFEDatabase.Profiles[0];
        profile.Options[PROFILE_OPTION_IN_USE] = c.InUseOnEntry;
        TheFEDatabase.FreeSaveSnapshot();
        // The snapshot is taken before the change below, so it holds the old settings for back to
        // compare with. Taken later, it would already contain the change.
        ASSERT_NE(TheFEDatabase.TakeSaveSnapshot(true), nullptr);
        gFEOptionsEntry = {EXIT_MAIN_MENU_PACKAGE, c.InUseOnEntry};
        ASSERT_NE(Open<UIOptionsMain>(OPTIONS_MAIN_PACKAGE), nullptr);
        // Flipping the bit makes a difference whatever value the earlier cases left in it.
        if (c.Change)
            profile.Game.RearViewMirror ^= 1;
        // Set only after the menu is open, so that it can differ from the state on entry stored in
        // gFEOptionsEntry.
        profile.Options[PROFILE_OPTION_IN_USE] = c.InUseNow;
        Send(OPTIONS_MAIN_PACKAGE, FE_MESSAGE_PAD_BACK);
        Frames(100);
        EXPECT_EQ(SaveExists(), c.Saved);
        EXPECT_EQ(gMemcardLastOperation, c.Saved ? 0x2042u : 0u) << "the options' save-then-switch operation";
        EXPECT_TRUE(FEngIsPackageActive(EXIT_MAIN_MENU_PACKAGE));
        EXPECT_FALSE(FEngIsPackageActive(OPTIONS_MAIN_PACKAGE));
        EXPECT_EQ(TheFEDatabase.Snapshot, nullptr) << "the snapshot is dropped either way";
        // The entry is used up by leaving, which is why each case fills it in again before it
        // opens the menu.
        EXPECT_EQ(gFEOptionsEntry.ReturnPackage, nullptr);
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

// The way back to the main menu saves first when the profile is marked as needing it, and
// clears the mark either way.
TEST_F(OptionsScreensTest, TheWayBackToTheMainMenuSavesOnlyAProfileThatNeedsIt)
{
    for (const uint8_t needed : {(uint8_t)0, (uint8_t)1})
    {
        SCOPED_TRACE((int)needed);
        RemoveSave();
        ASSERT_NE(Open<UIOptionsMain>(OPTIONS_MAIN_PACKAGE), nullptr);
        // Marked after the menu is open and just before the call, so nothing done while opening
        // decides the outcome.
        TheFEDatabase.Changed = needed;
        // Called directly, with no back press and so no exit script to wait for: a single frame is
        // enough for the switch.
        ReturnToMainMenuWithSave(OPTIONS_MAIN_PACKAGE);
        Frames(1);
        EXPECT_EQ(SaveExists(), needed != 0);
        EXPECT_EQ(TheFEDatabase.Changed, 0);
        EXPECT_TRUE(FEngIsPackageActive(EXIT_MAIN_MENU_PACKAGE));
        EXPECT_FALSE(FEngIsPackageActive(OPTIONS_MAIN_PACKAGE));
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

TEST_F(OptionsScreensTest, DefaultsYesRestoresTheDetectedLevelAt640x480AndAsksAResetWritingOnlyOnBack)
{
    // The detection of this machine, as the dialog's answer will make it.
    ForceLowestPerformanceFlag = 1;
    DetectPerformanceLevel();
    const int32_t detected = gPerformanceLevel;
    const RenderOptions defaults = TheRenderOptions;
    // Three levels above the detected one, then applied, so the options differ from the defaults
    // copied above and the restore has something to undo.
    gPerformanceLevel = detected + 3;
    ApplyPerformanceLevel();
    TheRenderOptions.RacingResolution = 3;
    // Cleared before the page opens, so that the 1 expected later comes from the restore and not
    // from the set-up.
    RenderOptionsChanged = 0;

    UIOptionsScreen *list = Open<UIOptionsScreen>(OPTIONS_LIST_PACKAGE, OPTIONS_PAGE_DISPLAY);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->RowCount(), 4);
    // The message is given to the page directly; the dialog that would send it is not opened here.
    Send(OPTIONS_LIST_PACKAGE, FE_MESSAGE_RESTORE_RENDER_DEFAULTS);
    Frames(2);
    EXPECT_EQ(gPerformanceLevel, detected);
    EXPECT_EQ(TheRenderOptions.RacingResolution, 0) << "640 x 480";
    for (int n = RO_FIRST_LIMITED; n <= RO_LAST_LIMITED; n++)
        EXPECT_EQ(TheRenderOptions.Field(n), defaults.Field(n)) << "option " << n << " from the level";
    EXPECT_EQ(RenderOptionsChanged, 1) << "the device is reset at the next frame";
    ASSERT_EQ(list->RowCount(), 4) << "the page is built anew";
    const PCOLevelOfDetail *level = dynamic_cast<PCOLevelOfDetail *>(list->GetRow(2));
    ASSERT_NE(level, nullptr);
    // The slider's value is compared only with the old level: being lower is enough to show that
    // the row was built from the restored one.
    EXPECT_LT((int)level->Slider.Value, detected + 3) << "the level row, built anew, no longer shows the old level";

    // Nothing is written yet: a read of the settings leaves what is in hand.
    TheRenderOptions.RacingResolution = 5;
    LoadRenderOptions();
    EXPECT_EQ(TheRenderOptions.RacingResolution, 5);
    TheRenderOptions.RacingResolution = 0;

    Send(OPTIONS_LIST_PACKAGE, FE_MESSAGE_PAD_BACK);
    Frames(100);
    EXPECT_TRUE(FEngIsPackageActive(OPTIONS_MAIN_PACKAGE));
    // The same marker once more, now with the opposite result: the load replaces 5 with the 0 that
    // back wrote.
    TheRenderOptions.RacingResolution = 5;
    LoadRenderOptions();
    EXPECT_EQ(TheRenderOptions.RacingResolution, 0) << "back wrote the settings";
    // The fixture does not reset this flag, so the test does it.
    ForceLowestPerformanceFlag = 0;
}

TEST_F(OptionsScreensTest, UnpluggingTheWheelUnderItsRowMovesTheHighlightDownAndDisablesTheRowWithinAFrame)
{
    UIOptionsScreen *list = Open<UIOptionsScreen>(OPTIONS_LIST_PACKAGE, OPTIONS_PAGE_PLAYER);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->RowCount(), 11);
    FEWidget *wheel = list->WheelRow();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(list->IndexOf(wheel), 10);
    EXPECT_FALSE(wheel->Enabled) << "no wheel: the row is disabled";
    sForceFeedback = true;
    // The row asks about the wheel as the frames go by, so one frame is enough to enable it on a
    // page that is already open.
    Frames(1);
    EXPECT_TRUE(wheel->Enabled) << "a plugged wheel enables it";
    // The highlight starts on row 1 and the rows down to the wheel's are enabled, so nine steps
    // end on row 10.
    for (int i = 0; i < 9; i++)
        Send(OPTIONS_LIST_PACKAGE, FE_MESSAGE_PAD_DOWN);
    ASSERT_EQ(list->Current, wheel);

    sForceFeedback = false;
    Frames(1);
    EXPECT_FALSE(wheel->Enabled);
    EXPECT_EQ(list->IndexOf(list->Current), 11) << "the highlight moved on to the next row";
    // More frames with the wheel still missing: the move happens once and must not be repeated
    // from row 11.
    Frames(3);
    EXPECT_EQ(list->IndexOf(list->Current), 11) << "and stays there";
    Send(OPTIONS_LIST_PACKAGE, FE_MESSAGE_PAD_UP);
    EXPECT_EQ(list->IndexOf(list->Current), 9) << "up passes the disabled row";
}

TEST_F(OptionsScreensTest, BackFromGameplayAfterTheProfileLeftUseAsksFirstAndNoStays)
{
    for (const bool yes : {false, true})
    {
        SCOPED_TRACE(yes ? "YES" : "NO");
        // The profile is in use while the page is built and leaves use afterwards; that change is
        // what makes back ask. It is set again for each case because the previous one cleared it.
        TheFEDatabase.Profiles[0].Options[PROFILE_OPTION_IN_USE] = 1;
        FEResetDialogs();
        UIOptionsScreen *list = Open<UIOptionsScreen>(OPTIONS_LIST_PACKAGE, OPTIONS_PAGE_GAMEPLAY);
        ASSERT_NE(list, nullptr);
        TheFEDatabase.Profiles[0].Options[PROFILE_OPTION_IN_USE] = 0;
        Send(OPTIONS_LIST_PACKAGE, FE_MESSAGE_PAD_BACK);
        Frames(100);
        ASSERT_TRUE(FEngIsPackageActive(OPTIONS_LIST_PACKAGE)) << "the question comes first";
        // The dialogs were reset at the start of the case, so a handle here belongs to the
        // question just asked.
        ASSERT_NE(gFECurrentDialog.Handle, 0);
        EXPECT_STREQ(gFECurrentDialog.ParentPackage, OPTIONS_LIST_PACKAGE);
        EXPECT_EQ(gFECurrentDialog.ButtonCount, 2);
        EXPECT_EQ(gFECurrentDialog.Message[0], (uint32_t)OPTIONS_MESSAGE_PROFILE_YES);
        EXPECT_EQ(gFECurrentDialog.Message[1], (uint32_t)OPTIONS_MESSAGE_PROFILE_NO);
        // Backing out of the question counts as NO, so it cannot leave the page by accident.
        EXPECT_EQ(gFECurrentDialog.BackMessage, (uint32_t)OPTIONS_MESSAGE_PROFILE_NO);
        // The exit stays pending while the question is open. YES carries it out; NO has to clear
        // it, or the page would not take the pad again.
        EXPECT_EQ(list->ExitPending, 1);
        // The answer goes straight to the page, as the dialog's button would send it, without a
        // press in the dialog.
        Send(OPTIONS_LIST_PACKAGE, yes ? OPTIONS_MESSAGE_PROFILE_YES : OPTIONS_MESSAGE_PROFILE_NO);
        Frames(2);
        if (yes)
        {
            EXPECT_TRUE(FEngIsPackageActive(OPTIONS_MAIN_PACKAGE));
            EXPECT_FALSE(FEngIsPackageActive(OPTIONS_LIST_PACKAGE));
        }
        else
        {
            ASSERT_TRUE(FEngIsPackageActive(OPTIONS_LIST_PACKAGE)) << "NO keeps the page";
            EXPECT_EQ(list->ExitPending, 0);
            Send(OPTIONS_LIST_PACKAGE, FE_MESSAGE_PAD_DOWN);
            EXPECT_EQ(list->IndexOf(list->Current), 2) << "and the page takes the pad again";
        }
        FEngPopPackageWithJoy(nullptr);
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

} // namespace

// The settings the option rows edit: the render options, the profile's game options and the
// players' launch settings, as bytes.
static std::vector<uint8_t> SettingsBytes()
{
    // Used to compare the same objects before and after a press, so a changed setting shows up
    // without this code knowing which field the row edits.
    std::vector<uint8_t> bytes;
    auto add = [&bytes](const void *p, size_t n) {
        bytes.insert(bytes.end(), (const uint8_t *)p, (const uint8_t *)p + n);
    };
    add(&TheRenderOptions, sizeof(TheRenderOptions));
    add(&TheFEDatabase.Profiles[0].Game, sizeof(TheFEDatabase.Profiles[0].Game));
    add(&TheFEDatabase.PlayerSettings[0], sizeof(TheFEDatabase.PlayerSettings[0]));
    return bytes;
}

// What a row shows of its setting: a slider's value, else its value's label and text.
static std::string Shown(const FEWidget *row)
{
    // Sliders are tried first and carry a prefix, so their number cannot be mistaken for a label's
    // hash.
    if (const FESliderWidget *slider = dynamic_cast<const FESliderWidget *>(row))
        return "slider " + std::to_string(slider->Slider.Value);
    const FEOptionWidget *option = dynamic_cast<const FEOptionWidget *>(row);
    // A row that is neither kind, or has no value object, gives an empty string instead of
    // failing.
    if (option == nullptr || option->Value == nullptr)
        return "";
    // Both parts are needed because a value can change by its label alone or by its text alone.
    return std::to_string(option->Value->LabelHash) + " " + FEngTestObjects::Text(option->Value);
}

// The long pages (the PC customise page with every option the device has, the player page) show
// eight rows at a time: stepping down brings every enabled row into the window on its own objects,
// left or right on it changes its setting, and the page opened again shows each value as it was
// set.
TEST_F(OptionsScreensTest, EveryRowOfTheLongPagesIsReachedInTheWindowOfEightAndSetByThePad)
{
    // The copies are taken when the object is made and put back by its destructor, so the settings
    // return even when an ASSERT leaves the test early.
    struct Restore
    {
        RenderOptions Options = TheRenderOptions;
        RenderOptionMaxima Maxima = TheRenderOptionMaxima;
        GameOptions Game = TheFEDatabase.Profiles[0].Game;
        ~Restore()
        {
            TheRenderOptions = Options;
            TheRenderOptionMaxima = Maxima;
            TheFEDatabase.Profiles[0].Game = Game;
        }
    } restore;
    // A maximum of 2 leaves each limited option room to move, whatever the machine running the
    // test supports; the 22 rows expected below count on it.
    for (int n = RO_FIRST_LIMITED; n <= RO_LAST_LIMITED; n++)
        TheRenderOptionMaxima.Of(n) = 2;
    const struct
    {
        const char *Package;
        int Page;
        int Rows;
    } cases[] = {{OPTIONS_PC_CUSTOMIZE_PACKAGE, -1, 22}, {OPTIONS_LIST_PACKAGE, OPTIONS_PAGE_PLAYER, 11}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Package);
        UIWidgetMenu *menu = Open<UIWidgetMenu>(c.Package, c.Page);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->RowCount(), c.Rows);
        // Rows are numbered from 1, so entry 0 stays unused and shown[n] belongs to row n.
        std::vector<std::string> shown((size_t)c.Rows + 1);
        int reached = 0;
        for (int n = 1; n <= c.Rows; n++)
        {
            SCOPED_TRACE(n);
            FEWidget *row = menu->GetRow(n);
            if (!row->Enabled)
                continue; // the wheel's row without a wheel
            // Row 1 is already highlighted when the page opens and needs no step. On the player
            // page a single step from row 9 lands on 11, because the disabled row 10 is passed
            // over.
            if (menu->Current != row)
                Send(c.Package, FE_PAD_DOWN);
            ASSERT_EQ(menu->Current, row);
            reached++;
            int inWindow = 0;
            for (int k = 1; k <= c.Rows; k++)
            {
                const FEWidget *r = menu->GetRow(k);
                // A row outside the window may have no objects at all, so the pointer is tested
                // before its visibility.
                inWindow += r->Main != nullptr && FEngIsObjectVisible(r->Main) ? 1 : 0;
            }
            EXPECT_EQ(inWindow, OPTIONS_VISIBLE_ROWS);
            ASSERT_NE(row->Main, nullptr) << "the row has objects of its own";
            EXPECT_TRUE(FEngIsObjectVisible(row->Main));
            EXPECT_NE(row->Main->LabelHash, 0u) << "its name shows";
            // Rows that have scrolled out are compared too: they must have given up their objects
            // to the row that now uses them.
            for (int k = 1; k < n; k++)
                EXPECT_NE(menu->GetRow(k)->Main, row->Main) << "row " << k << " shares its objects";
            const std::vector<uint8_t> before = SettingsBytes();
            Send(c.Package, FE_PAD_RIGHT);
            // If right leaves the bytes as they were, left has to move the value; a row that
            // answers neither fails the check below.
            if (SettingsBytes() == before)
                Send(c.Package, FE_PAD_LEFT); // already at its last value
            EXPECT_NE(SettingsBytes(), before) << "the row sets its setting";
            shown[(size_t)n] = Shown(row);
        }
        // The player page reaches 10 of its 11 rows, since the wheel's stays disabled here; the
        // customise page reaches all 22.
        EXPECT_EQ(reached, c.Rows - (c.Page == OPTIONS_PAGE_PLAYER ? 1 : 0));
        // Popped by name and not left with back, so the values must already be in the settings and
        // cannot depend on the way out.
        FEngPopPackage(c.Package);
        Frames(2);
        // The old pointer belonged to the popped package, so the menu is looked up again.
        menu = Open<UIWidgetMenu>(c.Package, c.Page);
        ASSERT_NE(menu, nullptr);
        for (int n = 1; n <= c.Rows; n++)
        {
            if (!menu->GetRow(n)->Enabled)
                continue;
            EXPECT_EQ(Shown(menu->GetRow(n)), shown[(size_t)n]) << "row " << n << " read back";
        }
        FEngPopPackage(c.Package);
        Frames(2);
    }
}

// Sliders, choices and buttons place their names alike: every name on a page starts at one left
// edge, whatever the row's kind and the name's length.
TEST_F(OptionsScreensTest, EveryRowsNameStartsAtTheSameLeftEdge)
{
    const struct
    {
        const char *Package;
        int Page;
    } cases[] = {{OPTIONS_LIST_PACKAGE, OPTIONS_PAGE_AUDIO}, // sliders and a choice
                 {OPTIONS_LIST_PACKAGE, OPTIONS_PAGE_DISPLAY}, // choices and buttons
                 {OPTIONS_LIST_PACKAGE, OPTIONS_PAGE_PLAYER}};
    // The names in English, measured in the demo's fonts.
    LanguageTableFixture english(DemoLanguage("ENGLISH"));
    ASSERT_TRUE(english.Loaded());
    SetCurrentLanguage(0);
    // The names need a font to have a width; without one there would be no bounds to compare.
    ChunkWriter w;
    AddDemoFontChunks(w);
    Files.Register(w);
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Page);
        UIWidgetMenu *menu = Open<UIWidgetMenu>(c.Package, c.Page);
        ASSERT_NE(menu, nullptr);
        // With a single row the comparison would only measure the first name against itself.
        ASSERT_GE(menu->RowCount(), 2);
        float first = 0.0f;
        // Stops at the window's eighth row: on the eleven-row player page, the rows below it have
        // no objects on screen to measure.
        for (int n = 1; n <= menu->RowCount() && n <= OPTIONS_VISIBLE_ROWS; n++)
        {
            // Starting from zero makes a call that fills in nothing fail the width check instead
            // of passing with chance values.
            float left = 0, top = 0, width = 0, height = 0;
            FEngGetObjectBounds(menu->GetRow(n)->Main, &left, &top, &width, &height);
            ASSERT_GT(width, 0.0f) << "row " << n << " shows a name";
            // The first row gives the reference edge and the others may differ from it by at most
            // 1 unit, which allows for rounding but not for a shift that depends on the name's
            // length.
            if (n == 1)
                first = left;
            EXPECT_NEAR(left, first, 1.0f) << "row " << n;
        }
        FEngPopPackage(c.Package);
        Frames(2);
    }
}
