// The main menu on the demo data's package: back (Esc) stops its input only while the package's
// exit animation runs; then the strip takes the pad again, and no choice acts.
#include "fe/shell/MainMenuScreen.h"
#include "feng/FEMessages.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

namespace
{

TEST(MainMenu, BackStopsTheMenusInputOnlyUntilItsExitAnimationHasRun)
{
    InitFrontEndEngine();
    FEngTestFiles files;
    ChunkWriter w;
    AddDemoFrontEndPackage(w, MAIN_MENU_PACKAGE);
    files.Register(w);
    const FEScreenRow rows[] = {{MAIN_MENU_PACKAGE, CreateUIMain}};
    ASSERT_TRUE(FERegisterScreenRows(rows, 1));

    ASSERT_TRUE(FEngPushPackage(MAIN_MENU_PACKAGE, nullptr, 1, nullptr));
    for (int i = 0; i < 3 && FEngFindMenuScreen(MAIN_MENU_PACKAGE) == nullptr; i++)
        gFEngine->Update(12, false);
    UIMain *menu = static_cast<UIMain *>(FEngFindMenuScreen(MAIN_MENU_PACKAGE));
    ASSERT_NE(menu, nullptr);
    FEPackage *package = gFEngine->FindActive(MAIN_MENU_PACKAGE);
    ASSERT_NE(package, nullptr);
    const uint32_t mask = package->InputMasks[0];
    ASSERT_NE(mask, 0u);
    EXPECT_EQ(menu->Scroller.GetCurrentIndex(), 1);

    menu->HandleMessage(FE_PAD_BACK, nullptr, 0, package);
    EXPECT_EQ(menu->InputStopped, 1);
    EXPECT_EQ(package->InputMasks[0], 0u);
    EXPECT_TRUE(FEngIsScriptRunningHash(MAIN_MENU_PACKAGE, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD))
        << "the package's exit animation";
    // A second of frames of 1/100 s: the animation ends and tells the screen.
    for (int frame = 0; frame < 100; frame++) gFEngine->Update(12, false);
    EXPECT_FALSE(FEngIsScriptRunningHash(MAIN_MENU_PACKAGE, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD));
    EXPECT_EQ(menu->InputStopped, 0) << "the menu takes input again";
    EXPECT_EQ(package->InputMasks[0], mask);
    EXPECT_EQ(FEngFindMenuScreen(MAIN_MENU_PACKAGE), menu) << "back made no choice act";
    menu->HandleMessage(FE_PAD_RIGHT, nullptr, 0, package);
    EXPECT_EQ(menu->Scroller.GetCurrentIndex(), 2) << "the strip steps again";

    FEngPopPackageWithJoy(nullptr);
    files.Clear();
    FEScreenClearRegistrations();
    ShutdownFrontEndEngine();
}

} // namespace
