// The main menu on the demo data's package, over the demo cars: its five choices in order, the car
// the showroom is given, and what each choice does when its exit animation is over: free roam
// launches at once, quick race starts the set-up flow unless one is under way, career and options
// set their game modes and open their packages, online starts the login (or says it cannot), and
// a choice whose package is missing is refused with a notice instead of leaving an empty screen.
#include "base/StringHash.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/parts/PresetRide.h"
#include "cars/ride/RideInfo.h"
#include "fe/race/tests/launch/LaunchTestSupport.h"
#include "fe/shell/MainMenuScreen.h"
#include "fe/shell/QRModeSelectScreen.h"
#include "fe/shell/QRTrackSelectScreenManager.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/FEMessages.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/FrontEndState.h"
#include "feng/input/FEPadMap.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/widgets/IconOption.h"
#include "race/rules/RaceParameters.h"
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Written by the links that SetUp replaces. They record what the menu asked of the career, the
// showroom and the login, and the tests read them afterwards.
int sResets;
int sShownCars;
int sShownCarType;
int sShownMode;
bool sCareerCar;
int sLoginsEnded;
std::string sLoginPackage;

// Runs the real menu screen in a real front end engine, on top of the launch support's own set-up.
// The work outside the menu is replaced by recording links, and the tests drive the menu with pad
// messages and engine frames.
class MainMenuTest : public launchtest::LaunchTest
{
  protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        InitFrontEndEngine();
        FEScreenClearValues();
        FEResetDialogs();
        sResets = sShownCars = sShownMode = sLoginsEnded = 0;
        // A value that no test expects, so a showroom that was never given a car cannot pass for
        // one that was.
        sShownCarType = -2;
        sCareerCar = false;
        sLoginPackage.clear();
        // The reset is counted and not carried out, so the garage a test has filled stays as it
        // was.
        gShellScreenLinks.ResetCareer = [](bool) { sResets++; };
        gShellScreenLinks.CareerHasPlayerCar = [] { return sCareerCar; };
        gShellScreenLinks.ShowGarageCar = [](const RideInfo &ride, int mode) {
            sShownCars++;
            sShownCarType = ride.GetCarType();
            sShownMode = mode;
        };
        gFEScreenLinks.EndOnlineLogin = [] { sLoginsEnded++; };
        gFEOptionsEntry = {nullptr, 0};
        // The set-up flow's manager is a global, and quick race acts differently while one exists,
        // so each test starts without it.
        DeleteQRTrackSelectScreenManager();
    }
    void TearDown() override
    {
        // Screens are popped while their files, registrations and engine still exist. The launch
        // support set itself up first and is therefore taken down last.
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        FEScreenClearRegistrations();
        FEScreenClearValues();
        FEResetDialogs();
        ShutdownFrontEndEngine();
        // The options choice leaves a snapshot of the profile behind, which would otherwise reach
        // the next test.
        TheFEDatabase.FreeSaveSnapshot();
        DeleteQRTrackSelectScreenManager();
        ResetShellScreenLinks();
        ResetFEScreenLinks();
        gFEOptionsEntry = {nullptr, 0};
        LaunchTest::TearDown();
    }

    // The menu's package and the packages its choices open (those named), with their screens.
    void LoadPackages(std::initializer_list<const char *> opened)
    {
        // Packages go into one set of chunks and are registered together. A package left out of
        // the list is missing as far as the menu can tell, which is how the refusal tests get
        // their condition.
        ChunkWriter w;
        AddDemoFrontEndPackage(w, MAIN_MENU_PACKAGE);
        for (const char *name : opened)
            AddDemoFrontEndPackage(w, name);
        AddDemoDialogPackages(w);
        Files.Register(w);
        // Only the menu and the mode selection have screen classes here. The other packages can be
        // opened and found active, but no screen of theirs runs.
        const FEScreenRow rows[] = {{MAIN_MENU_PACKAGE, CreateUIMain}, {QR_MODE_SELECT_PACKAGE, CreateUIQRModeSelect}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 2));
    }

    // Pushes the menu and runs a few frames, so that it has been through its first updates before
    // a test sends it messages. The result is null if no screen was made, which callers check.
    UIMain *OpenMenu()
    {
        EXPECT_TRUE(FEngPushPackage(MAIN_MENU_PACKAGE, nullptr, 1, nullptr));
        Frames(3);
        return static_cast<UIMain *>(FEngFindMenuScreen(MAIN_MENU_PACKAGE));
    }

    static void Frames(int n)
    {
        for (int frame = 0; frame < n; frame++)
            gFEngine->Update(12, false);
    }

    // Steps the strip to the choice (1-based) and accepts it with the controller of port 1; the
    // exit animation runs out.
    static void Choose(UIMain *menu, int choice)
    {
        FEPackage *package = gFEngine->FindActive(MAIN_MENU_PACKAGE);
        // The strip is only stepped to the right, so the menu must stand at or before the wanted
        // choice, and the choice must lie between 1 and MAIN_MENU_CHOICES. The strip stops at its
        // last entry, so a larger number would loop forever. A menu opened again starts on its
        // last choice, hence tests that reopen it go upwards or repeat the same one.
        while (menu->Scroller.GetCurrentIndex() < choice)
            menu->HandleMessage(FE_PAD_RIGHT, nullptr, 0, package);
        // A failed assertion here leaves only this helper, and the calling test carries on.
        ASSERT_EQ(menu->Scroller.GetCurrentIndex(), choice);
        // The accept carries the mask of port 1, which lets the online test check that the
        // pressing controller, and not port 0, is given to player 1. The choice itself acts only
        // once the exit animation has ended, hence the hundred frames.
        menu->HandleMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, FEngPortToMask(1), package);
        Frames(100);
    }

    // The alpha of the menu's object, which the exit animation darkens and the return clears.
    static int VeilAlpha()
    {
        FEColor colour{};
        FEngGetObjectColor(&colour, FEngFindObject(MAIN_MENU_PACKAGE, FE_OBJECT_MENU_FORWARD));
        return (int)colour.a;
    }

    FEngTestFiles Files;
};

TEST_F(MainMenuTest, BackStopsTheMenusInputOnlyUntilItsExitAnimationHasRun)
{
    LoadPackages({});
    UIMain *menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    FEPackage *package = gFEngine->FindActive(MAIN_MENU_PACKAGE);
    ASSERT_NE(package, nullptr);
    // Kept to check that the very same mask comes back. It has to be nonzero, or the check for
    // stopped input below would prove nothing.
    const uint32_t mask = package->InputMasks[0];
    ASSERT_NE(mask, 0u);
    EXPECT_EQ(menu->Scroller.GetCurrentIndex(), 1);

    // Back stops input in two places at once: the screen's own InputStopped flag and the package's
    // mask for incoming pad messages. Both must be undone when the animation is over.
    menu->HandleMessage(FE_PAD_BACK, nullptr, 0, package);
    EXPECT_EQ(menu->InputStopped, 1);
    EXPECT_EQ(package->InputMasks[0], 0u);
    EXPECT_TRUE(FEngIsScriptRunningHash(MAIN_MENU_PACKAGE, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD))
        << "the package's exit animation";
    // A second of frames of 1/100 s: the animation ends and tells the screen.
    Frames(100);
    EXPECT_FALSE(FEngIsScriptRunningHash(MAIN_MENU_PACKAGE, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD));
    EXPECT_EQ(menu->InputStopped, 0) << "the menu takes input again";
    EXPECT_EQ(package->InputMasks[0], mask);
    // The end of the animation is also what sets off an accepted choice. After back there is none
    // pending, so the same screen must still be there.
    EXPECT_EQ(FEngFindMenuScreen(MAIN_MENU_PACKAGE), menu) << "back made no choice act";
    // The return to the undarkened menu also runs in the engine, so the alpha needs frames to fall
    // back to 0.
    Frames(2);
    EXPECT_EQ(VeilAlpha(), 0) << "the menu, having nowhere to go back to, shows again";
    menu->HandleMessage(FE_PAD_RIGHT, nullptr, 0, package);
    EXPECT_EQ(menu->Scroller.GetCurrentIndex(), 2) << "the strip steps again";
}

TEST_F(MainMenuTest, TheFiveChoicesStandInOrderWithTheirIconsAndTitles)
{
    LoadPackages({});
    UIMain *menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    FEPackage *package = gFEngine->FindActive(MAIN_MENU_PACKAGE);
    // The expected icon texture and title label of each choice, in strip order. Most are given as
    // hash values, while the career's are hashed from their names.
    const struct
    {
        uint32_t Icon, Title;
    } kChoices[MAIN_MENU_CHOICES] = {
        {0x713D99C1u, 0x303BB325u}, {0x4E6FBB02u, 0x24909FD7u}, {FEHashUpper("MM_ICON_CAREER"), FEHashUpper("MM_CAREER")},
        {0x771849A5u, 0x7B63FF85u}, {0x3058FE37u, 0xED1F0B2Cu},
    };
    ASSERT_EQ(menu->Scroller.Count(), MAIN_MENU_CHOICES);
    for (int i = 0; i < MAIN_MENU_CHOICES; i++)
    {
        SCOPED_TRACE(i + 1);
        const IconOption *current = menu->Scroller.GetCurrent();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(menu->Scroller.GetCurrentIndex(), i + 1);
        EXPECT_EQ(FEngGetTextureHash(current->Icon), kChoices[i].Icon) << "the icon shows the choice's texture";
        ASSERT_NE(menu->TitleHeader, nullptr);
        EXPECT_EQ(menu->TitleHeader->LabelHash, kChoices[i].Title);
        EXPECT_EQ(FEScreenGetValue(MAIN_MENU_PACKAGE), i + 1) << "the menu reopens on the choice";
        // Five steps are sent but only four can move the strip: from 1 to 5. The last is sent
        // while the strip stands on the options, and the check after the loop shows that it
        // neither wraps round nor runs past the end.
        menu->HandleMessage(FE_PAD_RIGHT, nullptr, 0, package);
    }
    EXPECT_EQ(menu->Scroller.GetCurrentIndex(), MAIN_MENU_CHOICES) << "the strip ends at the options";
}

TEST_F(MainMenuTest, TheShowroomShowsTheCareerCarOnceThereIsOneElseTheOpeningPreset)
{
    LoadPackages({});
    const CarTypeInfo *hatch = GetCarTypeInfo(FEHashUpper("HATCH"));
    const CarTypeInfo *coupe = GetCarTypeInfo(FEHashUpper("COUPE"));
    ASSERT_NE(hatch, nullptr) << "the opening preset's car";
    ASSERT_NE(FindPresetRide(bStringHash("DDAY_PLAYER_CAR")), nullptr);
    ASSERT_NE(coupe, nullptr);
    // Player 1's selected car: a stock coupe of the garage.
    PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    // The slot is filled by hand with what a lookup needs: a key, a used state, a status and the
    // car type. LinkCars comes after the slots are written and before the car is selected by its
    // key.
    garage.StockCars[0].Key = bStringHash("STOCK_COUPE_TEST");
    garage.StockCars[0].State = 1;
    garage.StockCars[0].Status = 1;
    garage.StockCars[0].CarTypeIndex = coupe->Index;
    garage.LinkCars();
    TheFEDatabase.GetRaceOptions().SetSelectedCar(0, garage.StockCars[0].Key);
    // Without a career car the opening preset's hatch is expected, even though player 1 has a
    // coupe selected. With one, the selected coupe is.
    const struct
    {
        bool CareerCar;
        int CarType;
    } kCases[] = {{false, hatch->Index}, {true, coupe->Index}};
    for (const auto &c : kCases)
    {
        SCOPED_TRACE(c.CareerCar ? "career car" : "no career car");
        sCareerCar = c.CareerCar;
        sShownCars = 0;
        // The menu is opened as if coming from online play, so its own game mode must replace this
        // one and the login flow must be ended.
        TheFEDatabase.GameMode = GAME_MODE_ONLINE;
        ASSERT_NE(OpenMenu(), nullptr);
        EXPECT_EQ(sShownCars, 1);
        EXPECT_EQ(sShownCarType, c.CarType);
        EXPECT_EQ(sShownMode, MAIN_MENU_GARAGE_MODE);
        EXPECT_EQ(TheFEDatabase.GameMode, MAIN_MENU_GAME_MODE) << "the menu's game mode";
        FEngPopPackage(MAIN_MENU_PACKAGE);
        Frames(1);
    }
    // Unlike the car count, this one is not cleared between the two openings, so it adds up to one
    // for each.
    EXPECT_EQ(sLoginsEnded, 2) << "each opening ends a login flow left from an online visit";
}

// The showroom's package goes under the menu when the data has it; without it the menu leaves no
// empty entry on the stack.
TEST_F(MainMenuTest, TheShowroomsPackageStaysUnderTheMenuWhenThereIsOne)
{
    for (bool garage : {true, false})
    {
        SCOPED_TRACE(garage ? "with the showroom's package" : "without it");
        // The first pass registers the showroom's package. Without clearing the files and rows,
        // the second pass would still find it.
        Files.Clear();
        FEScreenClearRegistrations();
        if (garage)
            LoadPackages({MAIN_MENU_GARAGE_PACKAGE});
        else
            LoadPackages({});
        ASSERT_NE(OpenMenu(), nullptr);
        EXPECT_EQ(FEngIsPackageActive(MAIN_MENU_GARAGE_PACKAGE), garage);
        // A lower index is further down the stack: the showroom is drawn first and the menu over
        // it. An index of -1 means that the package is not on the stack.
        if (garage)
            EXPECT_LT(FEngGetStackIndex(MAIN_MENU_GARAGE_PACKAGE), FEngGetStackIndex(MAIN_MENU_PACKAGE));
        else
            EXPECT_EQ(FEngGetStackIndex(MAIN_MENU_GARAGE_PACKAGE), -1);
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

TEST_F(MainMenuTest, QuickRaceStartsTheSetUpFlowOnlyWhenNoneIsUnderWay)
{
    LoadPackages({QR_MODE_SELECT_PACKAGE});
    for (bool flowAlive : {true, false})
    {
        SCOPED_TRACE(flowAlive ? "a flow under way" : "no flow");
        QRTrackSelectScreenManager *before = nullptr;
        if (flowAlive)
        {
            CreateQRTrackSelectScreenManager();
            // Remembered so that the check below can tell the same manager from a new one created
            // in its place.
            before = gQRTrackSelectScreenManager;
        }
        TheFEDatabase.GameMode = GAME_MODE_CAREER;
        UIMain *menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        TheFEDatabase.GameMode = GAME_MODE_QUICK_RACE;
        Choose(menu, 2);
        EXPECT_EQ(TheFEDatabase.GameMode, MAIN_MENU_GAME_MODE);
        // With a flow alive, the choice neither replaces the manager nor leaves the menu. Without
        // one, it creates the manager, whose current step is the mode selection, and that package
        // takes the menu's place.
        EXPECT_EQ(FEngIsPackageActive(MAIN_MENU_PACKAGE), flowAlive) << "the menu stays while a flow is under way";
        EXPECT_EQ(FEngIsPackageActive(QR_MODE_SELECT_PACKAGE), !flowAlive);
        EXPECT_EQ(launchtest::gUnloads, 0) << "no race yet";
        ASSERT_NE(gQRTrackSelectScreenManager, nullptr) << "the flow is under way";
        if (flowAlive)
            EXPECT_EQ(gQRTrackSelectScreenManager, before) << "the flow under way stays";
        else
            EXPECT_STREQ(gQRTrackSelectScreenManager->Current->Package, QR_MODE_SELECT_PACKAGE);
        FEngPopPackageWithJoy(nullptr);
        // Both passes end with a manager. It is deleted so that the second one really begins
        // without a flow.
        DeleteQRTrackSelectScreenManager();
        Frames(1);
    }
}

TEST_F(MainMenuTest, FreeRoamLaunchesTheTestTrackWithTheFirstFreeRoamCarOfPlayerOne)
{
    LoadPackages({});
    // A stock car (not a free-roam car), an empty sponsor slot, then two sponsor cars.
    PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    // The status 1 marks a car that is in the garage but not meant for free roam, so it must be
    // passed over although it comes first.
    garage.StockCars[0].Key = bStringHash("STOCK_FIRST");
    garage.StockCars[0].State = 1;
    garage.StockCars[0].Status = 1;
    // This slot has the free roam status but a State of 0, which makes it empty. Matching the
    // status alone would pick it, so the choice has to check both.
    garage.PresetCars[0].Key = bStringHash("SPONSOR_EMPTY");
    garage.PresetCars[0].State = 0;
    garage.PresetCars[0].Status = MAIN_MENU_FREE_ROAM_CAR_MASK;
    // Slots 1 and 2 both qualify, which shows that the first match wins: SPONSOR_FIRST is expected
    // and not SPONSOR_SECOND.
    for (int i = 1; i < 3; i++)
    {
        garage.PresetCars[i].Key = bStringHash(i == 1 ? "SPONSOR_FIRST" : "SPONSOR_SECOND");
        garage.PresetCars[i].State = 1;
        garage.PresetCars[i].Status = MAIN_MENU_FREE_ROAM_CAR_MASK;
        garage.PresetCars[i].PresetKey = bStringHash("DEMO_PRESET_2");
    }
    garage.LinkCars();
    // Race kind and track are given other values beforehand, circuit and 1002, so that the checks
    // below see the choice set them itself.
    TheFEDatabase.GetRaceOptions().SetRaceType(RACE_KIND_CIRCUIT);
    TheFEDatabase.GetRaceOptions().GetTypeSettings(RACE_KIND_FREE_ROAM).GetTrackSettings().SetTrackNumber(1002);
    UIMain *menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    Choose(menu, 1);
    EXPECT_EQ(sResets, 1) << "a fresh career save";
    EXPECT_EQ(TheFEDatabase.GetRaceOptions().GetSelectedCar(0), bStringHash("SPONSOR_FIRST"));
    EXPECT_EQ(TheFEDatabase.GetRaceType(), RACE_KIND_FREE_ROAM);
    EXPECT_EQ(TheFEDatabase.GetRaceOptions().GetTrackSettings().GetTrackNumber(), MAIN_MENU_FREE_ROAM_TRACK);
    // The race parameters take the track number as their event, so this shows that the options
    // were carried over into the race and not merely stored.
    EXPECT_EQ(TheRaceParameters.EventId, MAIN_MENU_FREE_ROAM_TRACK) << "the race is set up";
    EXPECT_EQ(TheRaceParameters.GameMode, RACE_MODE_FREE_ROAM);
    EXPECT_EQ(launchtest::gUnloads, 1) << "the game flow leaves the front end at once";
}

TEST_F(MainMenuTest, OptionsTakeTheOptionsModeAndASnapshotAndComeBackToTheMenu)
{
    LoadPackages({MAIN_MENU_OPTIONS_PACKAGE});
    TheFEDatabase.Profiles[0].Loaded = 1;
    TheFEDatabase.Profiles[0].Options[PROFILE_OPTION_IN_USE] = 1;
    // Any earlier snapshot is dropped first, so a non-null one afterwards was taken by this
    // choice.
    TheFEDatabase.FreeSaveSnapshot();
    UIMain *menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    Choose(menu, 5);
    EXPECT_EQ(TheFEDatabase.GameMode, MAIN_MENU_GAME_MODE_OPTIONS);
    EXPECT_NE(TheFEDatabase.Snapshot, nullptr) << "the profile as it was, to tell a change on leaving";
    ASSERT_NE(gFEOptionsEntry.ReturnPackage, nullptr);
    // The options are told where to come back to and whether a profile is in use. The 1 expected
    // below comes from the two profile fields set at the start.
    EXPECT_STREQ(gFEOptionsEntry.ReturnPackage, MAIN_MENU_PACKAGE);
    EXPECT_EQ(gFEOptionsEntry.ProfileInUse, 1);
    EXPECT_FALSE(FEngIsPackageActive(MAIN_MENU_PACKAGE));
    EXPECT_TRUE(FEngIsPackageActive(MAIN_MENU_OPTIONS_PACKAGE));
}

TEST_F(MainMenuTest, CareerTakesTheCareerModeAndOpensTheStartScreen)
{
    LoadPackages({MAIN_MENU_CAREER_PACKAGE});
    UIMain *menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    Choose(menu, 3);
    EXPECT_EQ(TheFEDatabase.GameMode, GAME_MODE_CAREER);
    EXPECT_FALSE(FEngIsPackageActive(MAIN_MENU_PACKAGE));
    EXPECT_TRUE(FEngIsPackageActive(MAIN_MENU_CAREER_PACKAGE));
}

// Career and options without their packages, and online without online play: the menu stays in
// its own game mode, a one-button notice comes up over it, and its answer brings the menu back.
TEST_F(MainMenuTest, AChoiceThatCannotLeadAnywhereSaysSoAndTheMenuComesBack)
{
    LoadPackages({});
    // Choices 3 and 5 fail for lack of a package, choice 4 because no login is linked in. The
    // order rises because the reopened menu stands on its last choice and Choose only steps to the
    // right.
    for (int choice : {3, 4, 5})
    {
        SCOPED_TRACE(choice);
        // Clears the notice of the pass before, so that the handle checked below belongs to this
        // pass.
        FEResetDialogs();
        UIMain *menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        Choose(menu, choice);
        // A refused choice must leave no trace: no new game mode, no snapshot and no return
        // package for options that never opened.
        EXPECT_EQ(TheFEDatabase.GameMode, MAIN_MENU_GAME_MODE);
        EXPECT_EQ(TheFEDatabase.Snapshot, nullptr);
        EXPECT_EQ(gFEOptionsEntry.ReturnPackage, nullptr);
        ASSERT_TRUE(FEngIsPackageActive(MAIN_MENU_PACKAGE));
        EXPECT_EQ(FEngFindMenuScreen(MAIN_MENU_PACKAGE), menu);
        EXPECT_NE(gFECurrentDialog.Handle, 0) << "a notice is up";
        ASSERT_NE(gFECurrentDialog.ParentPackage, nullptr);
        EXPECT_STREQ(gFECurrentDialog.ParentPackage, MAIN_MENU_PACKAGE);
        EXPECT_EQ(gFECurrentDialog.ButtonCount, 1);
        // The single button's label is stored at index 2 of the dialog's labels, not at 0.
        EXPECT_EQ(gFECurrentDialog.Label[2], (uint32_t)FE_LABEL_OK);
        EXPECT_GT(VeilAlpha(), 100) << "the exit animation has darkened the menu";
        // The end of the exit animation may already have given the input back. Stopping it again
        // by hand makes sure that the flag checked below is cleared by the dialog's answer.
        menu->StopInput();
        menu->HandleMessage(FE_DIALOG_OK_MESSAGE, nullptr, 0, gFEngine->FindActive(MAIN_MENU_PACKAGE));
        Frames(2);
        EXPECT_EQ(menu->InputStopped, 0) << "the answer gives the menu its input back";
        EXPECT_EQ(VeilAlpha(), 0) << "the menu comes back from its exit";
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

TEST_F(MainMenuTest, OnlineGivesPlayerOneThePressingControllerAndStartsTheLogin)
{
    LoadPackages({});
    // The name is copied into a string, so the check after the choice does not depend on how long
    // the passed pointer lives. Returning true reports that the login has started, which keeps the
    // notice away.
    gFEScreenLinks.StartOnlineLogin = [](const char *package) {
        sLoginPackage = package;
        return true;
    };
    // Starts on port 0, since Choose presses with port 1. The change from 0 to 1 is what the test
    // looks for.
    TheFEDatabase.PlayerSettings[0].Port = 0;
    UIMain *menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    Choose(menu, 4);
    EXPECT_EQ(TheFEDatabase.PlayerSettings[0].Port, 1);
    EXPECT_EQ(sLoginPackage, MAIN_MENU_PACKAGE);
    EXPECT_EQ(TheFEDatabase.GameMode, GAME_MODE_ONLINE);
    EXPECT_EQ(gFECurrentDialog.Handle, 0) << "no notice";
}

TEST_F(MainMenuTest, AClosedDialogsMessageBringsTheMenuBack)
{
    LoadPackages({});
    UIMain *menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    FEPackage *package = gFEngine->FindActive(MAIN_MENU_PACKAGE);
    // A dialog asked over the menu once its exit had run.
    FEngSetScriptHash(MAIN_MENU_PACKAGE, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD, true);
    Frames(100);
    ASSERT_GT(VeilAlpha(), 100) << "the exit animation has darkened the menu";
    menu->StopInput();
    // This message does the same as the answer to a notice: it gives the input back and clears the
    // darkened menu, here without a dialog having been opened.
    menu->HandleMessage(MAIN_MENU_COME_BACK, nullptr, 0, package);
    Frames(2);
    EXPECT_EQ(menu->InputStopped, 0);
    EXPECT_EQ(VeilAlpha(), 0) << "the menu comes back from its exit";
}

} // namespace
