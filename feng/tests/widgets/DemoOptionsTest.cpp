// The demo option list on the demo data's package, pushed on the engine's stack: its seven rows
// and sliders bind to the package's objects, the pads walk it and step a slider, back leaves.
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/FrontEndState.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/widgets/DemoOptionsScreen.h"
#include "feng/widgets/PCNavigationBar.h"
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

namespace
{

// Walks the list once from top to bottom. The steps depend on one another: the slider is stepped
// while the first row is still current, and the presses down are counted from there.
TEST(DemoOptions, TheListBindsToItsPackageWalksStepsASliderAndBacksOut)
{
    InitFrontEndEngine();
    FEngTestFiles files;
    ChunkWriter w;
    AddDemoFrontEndPackage(w, FE_DEMO_OPTIONS_PACKAGE);
    files.Register(w);
    RegisterWidgetScreens();
    // The volumes are static and outlive any one screen, so the start value is set before the push
    // for the step below to have a known result.
    DemoOptionsScreen::sVolumes[0] = 70.0f;

    ASSERT_TRUE(FEngPushPackage(FE_DEMO_OPTIONS_PACKAGE, nullptr, 1, nullptr));
    // The screen may come up a few updates after the push. The count bounds the wait, so a screen
    // that never appears fails the assert below instead of hanging the test.
    for (int i = 0; i < 3 && FEngFindMenuScreen(FE_DEMO_OPTIONS_PACKAGE) == nullptr; i++)
        gFEngine->Update(20, false);
    // The cast is unchecked and relies on the widget screens registering this class for the
    // package; a null stays null and is caught next.
    DemoOptionsScreen *screen = static_cast<DemoOptionsScreen *>(FEngFindMenuScreen(FE_DEMO_OPTIONS_PACKAGE));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->RowCount(), DEMO_OPTION_ROWS);
    EXPECT_NE(screen->TitleMaster, nullptr);
    EXPECT_NE(screen->DoneButton, nullptr);
    // Rows are numbered from 1.
    for (int n = 1; n <= DEMO_OPTION_ROWS; n++)
    {
        FESelectorWidget *row = static_cast<FESelectorWidget *>(screen->GetRow(n));
        EXPECT_NE(row->Main, nullptr) << n;
        EXPECT_NE(row->Value, nullptr) << n;
        EXPECT_NE(row->RightArrow, nullptr) << n;
        EXPECT_NE(row->Label, nullptr) << n;
    }
    FESliderWidget *music = static_cast<FESliderWidget *>(screen->GetRow(1));
    EXPECT_NE(music->Slider.Backing, nullptr);
    EXPECT_NE(music->Slider.Handle, nullptr);
    EXPECT_EQ(screen->Current, music);
    EXPECT_EQ(screen->GetRow(7)->Enabled, 0) << "the online row is disabled";

    FEPackage *package = gFEngine->FindActive(FE_DEMO_OPTIONS_PACKAGE);
    // The first row is current, so one press right moves the music slider by 10, from 70 to 80.
    screen->HandleMessage(FE_PAD_RIGHT, nullptr, 0, package);
    EXPECT_EQ(DemoOptionsScreen::sVolumes[0], 80.0f);
    // Six presses go from row 1 to row 7 and the seventh leaves the list. The disabled online row
    // is a stop like the others: the press up afterwards lands on it.
    for (int i = 0; i < 7; i++)
        screen->HandleMessage(FE_PAD_DOWN, nullptr, 0, package);
    EXPECT_EQ(screen->Current, nullptr) << "past the last row: the done button";
    screen->HandleMessage(FE_PAD_UP, nullptr, 0, package);
    EXPECT_EQ(screen->Current, screen->GetRow(7));

    screen->HandleMessage(FE_PAD_BACK, nullptr, 0, package);
    // Leaving is not immediate: the engine needs updates to carry it out.
    for (int i = 0; i < 3; i++)
        gFEngine->Update(20, false);
    EXPECT_EQ(gFEngine->FindActive(FE_DEMO_OPTIONS_PACKAGE), nullptr) << "back leaves the list";

    // Taken down before the engine is shut, so nothing is left on the stack for the next test,
    // which starts an engine of its own.
    FEngPopPackageWithJoy(nullptr);
    files.Clear();
    FEScreenClearRegistrations();
    ShutdownFrontEndEngine();
}

} // namespace

namespace
{

// Opened by the main menu in its place, the list gives the place back when left; opened over a
// package, it only goes.
TEST(DemoOptions, LeavingGivesThePlaceBackToThePackageItWasOpenedFrom)
{
    // Both ways of opening run on one engine, so each round has to end with an empty stack and no
    // return package.
    InitFrontEndEngine();
    FEngTestFiles files;
    ChunkWriter w;
    AddDemoFrontEndPackage(w, FE_OPTIONS_MAIN_PACKAGE);
    AddDemoFrontEndPackage(w, "UI_Main.fng");
    files.Register(w);
    RegisterWidgetScreens();
    for (bool inPlace : {true, false})
    {
        SCOPED_TRACE(inPlace ? "in the menu's place" : "over the menu");
        ASSERT_TRUE(FEngPushPackage("UI_Main.fng", nullptr, 1, nullptr));
        gFEngine->Update(20, false);
        if (inPlace)
        {
            // Names the package to go back to, and is set before the switch so that it is there
            // when the list opens.
            gFEOptionsEntry.ReturnPackage = "UI_Main.fng";
            ASSERT_TRUE(FEngSwitchPackage("UI_Main.fng", FE_OPTIONS_MAIN_PACKAGE, nullptr));
        }
        else
            ASSERT_TRUE(FEngPushPackage(FE_OPTIONS_MAIN_PACKAGE, nullptr, 1, nullptr));
        for (int i = 0; i < 3 && FEngFindMenuScreen(FE_OPTIONS_MAIN_PACKAGE) == nullptr; i++)
            gFEngine->Update(20, false);
        MenuScreen *screen = FEngFindMenuScreen(FE_OPTIONS_MAIN_PACKAGE);
        ASSERT_NE(screen, nullptr) << "the list stands for the options' main package";
        // A switch takes the main menu off the stack, while a push leaves it active underneath.
        EXPECT_EQ(FEngIsPackageActive("UI_Main.fng"), !inPlace);
        screen->HandleMessage(FE_PAD_BACK, nullptr, 0, gFEngine->FindActive(FE_OPTIONS_MAIN_PACKAGE));
        for (int i = 0; i < 3; i++)
            gFEngine->Update(20, false);
        EXPECT_FALSE(FEngIsPackageActive(FE_OPTIONS_MAIN_PACKAGE));
        // Both rounds end on the main menu, but for different reasons: in the first it is opened
        // again from the return package, in the second it was never gone.
        EXPECT_TRUE(FEngIsPackageActive("UI_Main.fng"));
        // Leaving uses the entry up. Were it to stay, the second round would go back to a package
        // that is already active.
        EXPECT_EQ(gFEOptionsEntry.ReturnPackage, nullptr);
        // Takes the main menu off, so the next round's push starts from nothing.
        FEngPopPackageWithJoy(nullptr);
    }
    files.Clear();
    FEScreenClearRegistrations();
    ShutdownFrontEndEngine();
}

} // namespace
