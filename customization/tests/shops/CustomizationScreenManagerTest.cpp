// The shops' next and previous packages, row by row, and the audio screens' way back.
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Checks which screen package the shops open next and which one they go back to, against a table
// of expected names. A row sets the current package and six fields of a shop session, then asks
// the manager for the forward and the back package. The manager is one shared object that keeps
// its current package between calls, so SetCurrent has to come before the queries. Two further
// tests follow the audio sub-state, which a back query itself changes, and the package that
// GetShopEntryPackage gives for a shop kind.
struct NavigationRow
{
    const char *Current;
    // These columns land in session fields with other names: Category in startCategory, Origin in
    // entryKind and AudioSubState in accessoryMode. In the same way ReturnToPaint sets
    // vinylFromBrowser and RimBrand sets rimMode.
    int Category, Origin, PaintMode, AudioSubState;
    bool ReturnToPaint, RimBrand;
    const char *Next;     // null: no package
    const char *Previous;
};

// Fields that a row does not exercise stay 0 or false. UI_ICEMAIN.fng shows the pattern: sub-state
// 7 leads on to the neon screen, 8 to the spinners, 2 and 9 to itself. Going back from 7, 8 or 2
// stays on UI_ICEMAIN.fng, while 9 leaves for the category menu.
static const NavigationRow sRows[] = {
    {"UI_ChooseCustomizeCategory.fng", 0, 0, 0, 0, false, false, "UI_GenericParts_Browser.fng", ""},
    {"UI_ChooseCustomizeCategory.fng", 1, 1, 0, 0, false, false, "UI_ChoosePerformanceCategory.fng", "UI_CareerCrib.fng"},
    {"UI_ChooseCustomizeCategory.fng", 2, 2, 0, 0, false, false, "UI_ChoosePaintCategory.fng", "UI_QRCarSelect.fng"},
    {"ui_choosecustomizecategory.FNG", 3, 3, 0, 0, false, false, "UI_ICEMAIN.fng", "UI_QRCarSelect.fng"},
    {"UI_ChooseCustomizeCategory.fng", 4, 4, 0, 0, false, false, "UI_DebugCarCustomize.fng", "UI_OLCarSelect.fng"},
    {"UI_ChooseCustomizeCategory.fng", 5, 5, 0, 0, false, false, "UI_OLCarLot.fng", ""},
    {"UI_ChooseCustomizeCategory.fng", 6, 0, 0, 0, false, false, "", ""},
    {"UI_ChoosePerformanceCategory.fng", 0, 0, 0, 0, false, false, "UI_ChoosePerformancePackage.fng",
     "UI_ChooseCustomizeCategory.fng"},
    {"UI_ChoosePerformancePackage.fng", 0, 0, 0, 0, false, false, "UI_PerformanceBrandSelect.fng",
     "UI_ChoosePerformanceCategory.fng"},
    {"UI_PerformanceBrandSelect.fng", 0, 0, 0, 0, false, false, "UI_ChoosePerformancePackage.fng", ""},
    {"UI_BuyPerformanceParts.fng", 0, 0, 0, 0, false, false, "", "UI_ChoosePerformancePackage.fng"},
    {"UI_ChoosePaintCategory.fng", 0, 0, 0, 0, false, false, "UI_Paint.fng", ""},
    {"UI_ChoosePaintCategory.fng", 0, 2, 0, 0, false, false, "UI_Paint.fng", "UI_ChooseCustomizeCategory.fng"},
    {"UI_ChooseVinylLayer.fng", 0, 0, 0, 0, true, false, "UI_Paint.fng", "UI_ChoosePaintCategory.fng"},
    {"UI_ChooseVinylLayer.fng", 0, 0, 0, 0, false, false, "UI_GenericParts_Browser.fng", "UI_ChoosePaintCategory.fng"},
    {"UI_DecalMain.fng", 0, 0, 0, 0, false, false, "", "UI_ChoosePaintCategory.fng"},
    {"UI_ICEMAIN.fng", 0, 0, 0, 7, false, false, "UI_CustomNeonMain.fng", "UI_ICEMAIN.fng"},
    {"UI_ICEMAIN.fng", 0, 0, 0, 8, false, false, "UI_ChooseSpinner.fng", "UI_ICEMAIN.fng"},
    {"UI_ICEMAIN.fng", 0, 0, 0, 2, false, false, "UI_ICEMAIN.fng", "UI_ICEMAIN.fng"},
    {"UI_ICEMAIN.fng", 0, 0, 0, 9, false, false, "UI_ICEMAIN.fng", "UI_ChooseCustomizeCategory.fng"},
    {"UI_CustomNeonMain.fng", 0, 0, 0, 0, false, false, "", "UI_ChooseCustomizeCategory.fng"},
    {"UI_GenericParts_Browser.fng", 0, 0, 0, 0, false, true, "UI_ChooseRimBrand.fng", nullptr},
    {"UI_GenericParts_Browser.fng", 0, 1, 0, 0, false, false, "UI_Paint.fng", "UI_ChooseCustomizeCategory.fng"},
    {"UI_GenericParts_Browser.fng", 2, 0, 1, 0, false, false, "UI_Paint.fng", "UI_ChooseVinylLayer.fng"},
    {"UI_GenericParts_Browser.fng", 2, 0, 0, 0, false, false, "UI_Paint.fng", "UI_ChoosePaintCategory.fng"},
    {"UI_Paint.fng", 0, 0, 1, 0, false, false, "UI_ChooseVinylLayer.fng", "UI_ChooseVinylLayer.fng"},
    {"UI_Paint.fng", 0, 0, 2, 0, false, false, "UI_GenericParts_Browser.fng", ""},
    {"UI_Paint.fng", 0, 0, 0, 0, false, false, nullptr, "UI_ChoosePaintCategory.fng"},
    {"UI_OLCarLot.fng", 0, 0, 0, 0, false, false, "", "UI_ChooseCustomizeCategory.fng"},
    {"UI_ChooseRimBrand.fng", 0, 0, 0, 0, false, false, "UI_Rims_Browser.fng", "UI_GenericParts_Browser.fng"},
    {"UI_Rims_Browser.fng", 0, 0, 0, 0, false, false, "", "UI_ChooseRimBrand.fng"},
    {"UI_ChooseSpinner.fng", 0, 0, 0, 5, false, false, "", "UI_ICEMAIN.fng"},
};

// Null and the empty string are different answers in the table. A null expectation passes only for
// a null pointer, and "" passes only for a real empty string, so a manager that swaps the two
// fails here.
static void Expect(const char *what, const char *actual, const char *expected)
{
    if (expected == nullptr)
        EXPECT_EQ(actual, nullptr) << what;
    else
        EXPECT_STREQ(actual, expected) << what;
}

TEST(CustomizationScreenManagerTest, NextAndPreviousPackageOfEveryRow)
{
    CustomizationScreenManager *manager = CustomizationScreenManager::Get();
    ASSERT_NE(manager, nullptr);
    // Both calls must give the same object, because the current package set through one pointer
    // has to be seen by whoever calls Get next.
    EXPECT_EQ(CustomizationScreenManager::Get(), manager);
    ShopSession context;
    for (const NavigationRow &row : sRows)
    {
        // Has to come before the two queries, which take their screen from the manager and not
        // from the session.
        manager->SetCurrent(row.Current);
        const std::string what = std::string(row.Current) + " category " + std::to_string(row.Category) +
                                 " origin " + std::to_string(row.Origin) + " paint " +
                                 std::to_string(row.PaintMode) + " audio " + std::to_string(row.AudioSubState);
        // The session outlives the row, and a back query may change accessoryMode, so all six
        // fields are written again for each row. A field left out would carry over its value from
        // the row before.
        context.startCategory = row.Category;
        context.entryKind = row.Origin;
        context.paintMode = row.PaintMode;
        context.accessoryMode = row.AudioSubState;
        context.vinylFromBrowser = row.ReturnToPaint;
        context.rimMode = row.RimBrand;
        Expect(("next from " + what).c_str(), manager->GetForwardPackage(&context), row.Next);
        // Runs on the same session after the forward query, so a field changed by that query would
        // show up in this answer.
        Expect(("back from " + what).c_str(), manager->GetBackPackage(&context), row.Previous);
    }
    // A name the manager does not know leaves the current package; an unknown current gives "".
    manager->SetCurrent("UI_Rims_Browser.fng");
    manager->SetCurrent("UI_NoSuchScreen.fng");
    EXPECT_STREQ(manager->GetCurrent(), "UI_Rims_Browser.fng");
}

// GetBackPackage is more than a read: on the audio screen it also moves accessoryMode. Starting
// from 4, the first call gives 3 and the second gives 0, both staying on UI_ICEMAIN.fng. The third
// call starts from 0 and leaves for the category menu. Asking twice therefore goes back twice.
TEST(CustomizationScreenManagerTest, BackFromTheAudioScreensStepsThroughTheSubStates)
{
    CustomizationScreenManager *manager = CustomizationScreenManager::Get();
    ShopSession context;
    manager->SetCurrent("UI_ICEMAIN.fng");
    context.accessoryMode = 4;
    EXPECT_STREQ(manager->GetBackPackage(&context), "UI_ICEMAIN.fng");
    EXPECT_EQ(context.accessoryMode, 3);
    EXPECT_STREQ(manager->GetBackPackage(&context), "UI_ICEMAIN.fng");
    EXPECT_EQ(context.accessoryMode, 0);
    EXPECT_STREQ(manager->GetBackPackage(&context), "UI_ChooseCustomizeCategory.fng");

    // The spinner screen has no intermediate step: one call takes accessoryMode from 8 straight to
    // 0 and returns to UI_ICEMAIN.fng.
    manager->SetCurrent("UI_ChooseSpinner.fng");
    context.accessoryMode = 8;
    EXPECT_STREQ(manager->GetBackPackage(&context), "UI_ICEMAIN.fng");
    EXPECT_EQ(context.accessoryMode, 0);
}

TEST(CustomizationScreenManagerTest, ShopEntryPackages)
{
    EXPECT_STREQ(GetShopEntryPackage(SHOP_KIND_PAINT), "UI_ChoosePaintCategory.fng");
    EXPECT_STREQ(GetShopEntryPackage(SHOP_KIND_PARTS), "UI_GenericParts_Browser.fng");
    EXPECT_STREQ(GetShopEntryPackage(SHOP_KIND_PERFORMANCE), "UI_ChoosePerformanceCategory.fng");
    EXPECT_STREQ(GetShopEntryPackage(SHOP_KIND_AUDIO), "UI_ICEMAIN.fng");
    EXPECT_STREQ(GetShopEntryPackage(SHOP_KIND_UNIQUE), "UI_ChooseUniquePart.fng");
    // The plain value 4 gets the parts browser, the same entry package as SHOP_KIND_PARTS.
    EXPECT_STREQ(GetShopEntryPackage(4), "UI_GenericParts_Browser.fng");
}
