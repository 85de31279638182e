// The wheel shop on its demo packages: brands without a fitting rim are locked (never the stock
// entry), the stock rims are fitted free or said to be on already, a name split by another forms
// two models, and in free roam a rim is bought once (the cash lowered and printed) and then fitted
// free, while cash short of the price refuses.
#include "fe/shops/tests/AccessoryShopTestData.h"

#include "cars/parts/CarSlots.h"
#include "customization/shops/PartLists.h"
#include "customization/shops/RimBrands.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngTestObjects.h"

#include <cstring>

namespace
{

// Plays a visit to the rim screens by sending them the messages that pad presses and dialog
// answers cause, then reads the outcome from the shared Context, the career cash and the open
// dialog. Every test enters the shop before it opens a screen, because the screens work on the
// owned car and brand held in Context. A purchase runs from the model list to the size list, then
// to a dialog, whose answer the test sends back to the screen itself. FEResetDialogs before a
// repeated request keeps the previous dialog from being read as the new one.
const char kBrands[] = "UI_ChooseRimBrand.fng";
const char kRims[] = "UI_Rims_Browser.fng";

class RimScreensTest : public AccessoryShopTest
{
  protected:
    RimsCategory *Brand(ChooseRimBrand *screen, const char *name) const
    {
        // The stock entry carries a constant and not the hash of its name, so "STOCK" is
        // translated here before the search.
        const uint32_t key = std::strcmp(name, "STOCK") == 0 ? RIM_BRAND_STOCK : bStringHash(name);
        // ItemAt counts from 1, hence the inclusive bound. An empty list or an unknown brand falls
        // through to null, which callers must check before using the entry.
        for (int i = 1; i <= screen->Scroller.Count(); i++)
        {
            RimsCategory *entry = static_cast<RimsCategory *>(screen->Scroller.ItemAt(i));
            if (entry->Brand == key)
                return entry;
        }
        return nullptr;
    }
    RimsBrowser *OpenRims(const char *brand)
    {
        // The brand goes into Context before the browser opens, because the browser is given no
        // brand of its own and lists what it finds there.
        Context->rimBrand = (int32_t)bStringHash(brand);
        return Open<RimsBrowser>(kRims);
    }
    // Picks the model at `index` (1-based) and its size of `inches` in the size list.
    void PickSize(RimsBrowser *screen, int model, int inches)
    {
        // A failed ASSERT leaves this helper only, and the calling test carries on. The helper
        // must also stay void for ASSERT to compile.
        ASSERT_TRUE(screen->Scroller.SetCurrent(screen->Scroller.ItemAt(model)));
        Send(screen, FE_MESSAGE_PAD_ACCEPT);
        ASSERT_EQ(screen->inSizeList, 1);
        // The step count is capped at SizeCount, so a size the model lacks ends the loop and fails
        // the check below instead of looping forever.
        for (int i = 0; i < screen->SizeCount && (int)screen->CurrentSize()->GetRimSize() != inches; i++)
            Send(screen, FE_MESSAGE_PAD_DOWN);
        ASSERT_EQ((int)screen->CurrentSize()->GetRimSize(), inches);
    }
};

TEST_F(RimScreensTest, BrandsWithoutAFittingRimAreLockedButNeverTheStockEntry)
{
    Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
    ChooseRimBrand *screen = Open<ChooseRimBrand>(kBrands);
    ASSERT_NE(screen, nullptr);
    int count = 0;
    GetRimBrandList(Context->ownedRide.GetCarType(), &count);
    EXPECT_EQ(screen->Scroller.Count(), count);
    EXPECT_EQ(static_cast<RimsCategory *>(screen->Scroller.Last())->Brand, RIM_BRAND_STOCK) << "stock entry last";
    const struct
    {
        const char *Brand;
        bool Locked;
    } cases[] = {{"ENKORA", false}, {"VELOCE", false}, {"HOSHIRO", true}, {"STOCK", false}};
    for (const auto &c : cases)
    {
        RimsCategory *entry = Brand(screen, c.Brand);
        ASSERT_NE(entry, nullptr) << c.Brand;
        EXPECT_EQ(entry->Locked != 0, c.Locked) << c.Brand;
    }
    // A locked brand goes nowhere: the exit does not start.
    ASSERT_TRUE(screen->Scroller.SetCurrent(Brand(screen, "HOSHIRO")));
    Send(screen, FE_MESSAGE_BUTTON_PRESSED);
    EXPECT_FALSE(FEngIsScriptRunningHash(kBrands, RIM_MAIN_GROUP, RIM_EXIT_SCRIPT));
    // The same press on an unlocked brand does start the script at once, which shows that the
    // negative check above could have caught an exit.
    ASSERT_TRUE(screen->Scroller.SetCurrent(Brand(screen, "ENKORA")));
    Send(screen, FE_MESSAGE_BUTTON_PRESSED);
    EXPECT_TRUE(FEngIsScriptRunningHash(kBrands, RIM_MAIN_GROUP, RIM_EXIT_SCRIPT));
}

TEST_F(RimScreensTest, StockRimsAreFittedFreeOrSaidToBeOnAlready)
{
    Enter(CUSTOMIZE_ORIGIN_SHOP);
    FreeRoam();
    TheCareerSaveData.Cash = 1000;
    const CarPart *stock = FindFirstUnlockedStockPart(CARSLOT_FRONT_WHEEL);
    ASSERT_NE(stock, nullptr);
    const CarPart *other = Find(CARSLOT_FRONT_WHEEL, "ENKORA_MESH");
    ASSERT_NE(other, nullptr);
    // Another rim goes on first, so that fitting stock is a real change. With stock already on,
    // the first press would bring the notice expected at the end of this test.
    Context->Install(CARSLOT_FRONT_WHEEL, other);
    ChooseRimBrand *screen = Open<ChooseRimBrand>(kBrands);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->Scroller.SetCurrent(Brand(screen, "STOCK")));
    Send(screen, FE_MESSAGE_BUTTON_PRESSED);
    ASSERT_EQ(DialogYes(), RIM_MESSAGE_FIT_STOCK);
    Send(screen, RIM_MESSAGE_FIT_STOCK);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_FRONT_WHEEL), stock);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_REAR_WHEEL), stock);
    EXPECT_EQ(TheCareerSaveData.Cash, 1000) << "stock rims are free";
    EXPECT_EQ(screen->Scroller.InputOn, 1) << "the row undims";
    FEResetDialogs();
    Send(screen, FE_MESSAGE_BUTTON_PRESSED);
    EXPECT_EQ(DialogYes(), RIM_MESSAGE_NOTICE_DONE) << "already fitted";
}

TEST_F(RimScreensTest, ANameSplitByAnotherFormsTwoModels)
{
    Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
    RimsBrowser *screen = OpenRims("ENKORA");
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->Scroller.Count(), 3);
    const struct
    {
        const char *Name;
        int Sizes;
    } models[] = {{"ENKORA_RS", 2}, {"ENKORA_MESH", 1}, {"ENKORA_RS", 1}};
    for (int i = 0; i < 3; i++)
    {
        const RimsCategory *model = static_cast<RimsCategory *>(screen->Scroller.ItemAt(i + 1));
        EXPECT_STREQ(model->FirstPart()->GetName(), models[i].Name) << i;
        EXPECT_EQ(model->CountParts(), models[i].Sizes) << i;
        // The key is the hash of the name alone, so the first and third models share it. A key
        // therefore does not identify a model in this list; its position does.
        EXPECT_EQ(model->Key, bStringHash(models[i].Name));
    }
    // The spinner screen lists the spinners that fit the car.
    RimsBrowser *spinners = Open<RimsBrowser>("UI_ChooseSpinner.fng");
    ASSERT_NE(spinners, nullptr);
    ASSERT_EQ(spinners->Scroller.Count(), 1);
    EXPECT_STREQ(spinners->CurrentModel()->FirstPart()->GetName(), "SPINNER_BLADE");
}

TEST_F(RimScreensTest, InFreeRoamARimIsBoughtOnceThenFittedFree)
{
    Enter(CUSTOMIZE_ORIGIN_SHOP);
    FreeRoam();
    RimsBrowser *screen = OpenRims("ENKORA");
    ASSERT_NE(screen, nullptr);
    PickSize(screen, 1, 17);
    const CarPart *rim = screen->CurrentSize();
    const int price = GetPartUnlockValue(CARSLOT_FRONT_WHEEL, rim);
    // A price of zero would make the cash below negative and leave nothing to tell buying from
    // fitting free.
    ASSERT_GT(price, 0);

    TheCareerSaveData.Cash = price - 1;
    Send(screen, FE_MESSAGE_PAD_ACCEPT);
    EXPECT_EQ(DialogYes(), RIM_MESSAGE_OK) << "too dear: a notice only";
    Send(screen, RIM_MESSAGE_OK);
    // The refusal leaves the size list open on the same rim, so the next accept needs no new
    // PickSize.
    EXPECT_EQ(screen->inSizeList, 1);

    TheCareerSaveData.Cash = price + 250;
    Send(screen, FE_MESSAGE_PAD_ACCEPT);
    ASSERT_EQ(DialogYes(), RIM_MESSAGE_BUY);
    Send(screen, RIM_MESSAGE_BUY);
    // Starting from price + 250, exactly one price has been taken although both wheel slots
    // receive the rim. Charging per axle would leave 250 - price.
    EXPECT_EQ(TheCareerSaveData.Cash, 250);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_FRONT_WHEEL), rim);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_REAR_WHEEL), rim);
    EXPECT_EQ(screen->selectedRim, rim);
    EXPECT_EQ(screen->inSizeList, 0);
    const FEObject *cash = FEngFindStringByName(kRims, "Player_cash");
    ASSERT_NE(cash, nullptr);
    EXPECT_NE(FEngTestObjects::Text(cash).find("250"), std::string::npos) << FEngTestObjects::Text(cash);

    // Another rim, then the bought one again: it is offered free.
    Context->Install(CARSLOT_FRONT_WHEEL, FindFirstUnlockedStockPart(CARSLOT_FRONT_WHEEL));
    // Buying closed the size list, so the model and size have to be picked again.
    PickSize(screen, 1, 17);
    FEResetDialogs();
    Send(screen, FE_MESSAGE_PAD_ACCEPT);
    ASSERT_EQ(DialogYes(), RIM_MESSAGE_FIT);
    Send(screen, RIM_MESSAGE_FIT);
    EXPECT_EQ(TheCareerSaveData.Cash, 250);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_FRONT_WHEEL), rim);
    // Outside free roam every rim is fitted free.
    TheFEDatabase.GameMode = 0;
    // Model 2 was not bought in this test, so the free offer can come only from the game mode and
    // not from ownership.
    PickSize(screen, 2, 17);
    FEResetDialogs();
    Send(screen, FE_MESSAGE_PAD_ACCEPT);
    EXPECT_EQ(DialogYes(), RIM_MESSAGE_FIT);
}

} // namespace
