// Leaving the front end for a race: every package leaves the stack, the persistent help bar too.
#include "fe/shops/FrontEndUnloadNotify.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/tests/FEngTestData.h"

#include <gtest/gtest.h>

namespace
{

TEST(FrontEndUnloadNotify, ClosesEveryPackageTheHelpBarIncluded)
{
    InitFrontEndEngine();
    FEngTestFiles files;
    const char *bar = GetHelpBarPackageName();
    for (const char *name : {bar, "UI_Main.fng", "MU_QuickRaceCarSelect.fng"})
    {
        FEngPackageDesc p = FEngTestPackage(name);
        p.Objects.push_back(FEngTestImage(1, "OBJ", 0, 0, 1, 8, 8));
        files.Add(p);
    }
    ASSERT_TRUE(FEngPushPackage(bar, nullptr, 255, nullptr));
    FEngSetPackagePersistent(bar, true);
    ASSERT_TRUE(FEngPushPackage("UI_Main.fng", nullptr, 1, nullptr));
    ASSERT_TRUE(FEngSwitchPackage("UI_Main.fng", "MU_QuickRaceCarSelect.fng", nullptr));
    ASSERT_TRUE(FEngIsPackageActive(bar));

    FrontEndUnloadNotify();
    EXPECT_FALSE(FEngIsPackageActive(bar)) << "the help bar does not follow into the race";
    EXPECT_FALSE(FEngIsPackageActive("MU_QuickRaceCarSelect.fng"));
    EXPECT_EQ(FEngGetPackageCount(), 0);

    files.Clear();
    ShutdownFrontEndEngine();
    FrontEndUnloadNotify(); // without a front end: nothing to close
    EXPECT_EQ(FEngGetPackageCount(), 0);
}

} // namespace
