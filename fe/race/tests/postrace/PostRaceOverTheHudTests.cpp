// The post-race screens open over the race: their packages come after the race's HUD on the
// package stack, and packages are drawn in stack order, so the results, the menu that takes their
// place and the help bar are drawn over everything the HUD still shows.
#include <gtest/gtest.h>

#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/tests/HudTestRace.h"
#include "fe/race/postrace/PostRaceLinks.h"
#include "fe/race/postrace/PostRaceMenu.h"
#include "fe/race/postrace/PostRaceResultsScreen.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/FrontEndState.h"
#include "feng/screens/ScreenFactory.h"
#include "race/coordinator/RaceCoordinator.h"
#include "tools/DemoFrontEndData.h"

namespace
{

class PostRaceOverTheHud : public HudRaceTest
{
  protected:
    void SetUp() override
    {
        HudRaceTest::SetUp();
        TheRaceCoordinator = &Rc;
        ChunkWriter w;
        for (const char *package : {POSTRACE_RESULTS_PACKAGE, POSTRACE_MENU_PACKAGE, "UI_PC_Help_Bar.fng"})
            AddDemoFrontEndPackage(w, package);
        Files.Register(w);
        RegisterPostRaceScreens();
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        TheRaceCoordinator = nullptr;
        HudRaceTest::TearDown();
    }

    FEngTestFiles Files;
    RaceCoordinator Rc;
};

TEST_F(PostRaceOverTheHud, TheResultsTheMenuAndTheHelpBarComeAfterTheHudOnTheStack)
{
    MakeRacers(2);
    FEngHUD hud(HudTestPackage::kName, 0);
    const int hudIndex = FEngGetStackIndex(HudTestPackage::kName);
    ASSERT_GE(hudIndex, 0);
    PostRaceConditions conditions{};
    conditions.GameMode = FE_MODE_QUICK_RACE;
    cPostRaceScreenManager screens(nullptr, conditions);
    ASSERT_STREQ(screens.GetCurrentPackage(), POSTRACE_RESULTS_PACKAGE);
    screens.ShowScreens();
    for (int i = 0; i < 3; i++) gFEngine->Update(12, false);
    ASSERT_TRUE(FEngIsPackageActive(POSTRACE_RESULTS_PACKAGE));
    EXPECT_GT(FEngGetStackIndex(POSTRACE_RESULTS_PACKAGE), FEngGetStackIndex(HudTestPackage::kName))
        << "the results are drawn over the HUD";
    EXPECT_GT(FEngGetStackIndex(GetHelpBarPackageName()), FEngGetStackIndex(HudTestPackage::kName));

    // On to the menu: it takes the results' place, over the HUD.
    screens.Next();
    for (int i = 0; i < 3; i++) gFEngine->Update(12, false);
    ASSERT_TRUE(FEngIsPackageActive(POSTRACE_MENU_PACKAGE));
    EXPECT_GT(FEngGetStackIndex(POSTRACE_MENU_PACKAGE), FEngGetStackIndex(HudTestPackage::kName));

    // Hidden and shown again (a replay in between): still over the HUD.
    screens.HideScreens();
    EXPECT_LT(FEngGetStackIndex(POSTRACE_MENU_PACKAGE), 0);
    screens.ShowScreens();
    EXPECT_GT(FEngGetStackIndex(POSTRACE_MENU_PACKAGE), FEngGetStackIndex(HudTestPackage::kName));
}

} // namespace
