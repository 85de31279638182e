// The paint screen on its demo package: each paint mode lists the slots it paints, it opens on the
// body paint's swatches, the shoulder
// buttons swap GLOSS and METAL and are ignored silently in PEARL, and buying pays in career free
// roam (refused when the cash is short) and then leaves for the city from a world shop but goes
// back to the screen before from the crib.
#include "fe/shops/tests/ShopScreensTestData.h"

#include "base/StringHash.h"
#include "cars/parts/CarSlots.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerUnlocks.h"
#include "fe/shops/ChoosePaintScreen.h"
#include "feng/widgets/IconOption.h"
#include "feng/FEMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/input/FEPadMessages.h"

namespace
{

// Name of the package that OpenPaint and the vinyl and paint mode tests open. After a purchase it
// is also compared with the manager's current screen to see that the paint screen was left.
const char kPaint[] = "UI_Paint.fng";

class ChoosePaintScreenTest : public ShopScreensTest
{
  protected:
    // GetCash is pointed at the career's cash, so the amount a test writes to
    // TheCareerSaveData.Cash is what the shop sees when it compares a price. The lambda reads the
    // global at each call, so a test may change the cash after the screen is open.
    void SetUp() override
    {
        ShopScreensTest::SetUp();
        gCustomizationLinks.GetCash = [] { return (int)TheCareerSaveData.Cash; };
        SavedCash = TheCareerSaveData.Cash;
    }
    // The cash is global and outlives the fixture, so it is put back before the base class tears
    // its own state down. Without this the 50 or 5000 left by one test would be the next one's
    // starting cash.
    void TearDown() override
    {
        TheCareerSaveData.Cash = SavedCash;
        ShopScreensTest::TearDown();
    }
    // Opens the paint screen the way a player reaches it. Enter sets up the shop for the given
    // origin, and the category screen is made current first, so that the paint screen has a screen
    // to go back to. The backing-out test depends on that name.
    ChoosePaintScreen *OpenPaint(int kind)
    {
        Enter(kind);
        CustomizationScreenManager::Get()->SetCurrent("UI_ChoosePaintCategory.fng");
        ChoosePaintScreen *screen = Open<ChoosePaintScreen>(kPaint);
        Frame();
        return screen;
    }
    // Calls the screen's handler directly, with no object or package, so a test controls the exact
    // order of messages and needs no pad input.
    static void Send(ChoosePaintScreen *screen, uint32_t message)
    {
        screen->NotificationMessage(message, nullptr, 1, nullptr);
    }

    int32_t SavedCash = 0;
};

TEST_F(ChoosePaintScreenTest, OpensOnTheBodyPaintsSwatches)
{
    ChoosePaintScreen *screen = OpenPaint(CUSTOMIZE_ORIGIN_CAREER_HOME);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetCurrentSlot(), CARSLOT_BASE_PAINT);
    ASSERT_EQ(screen->SwatchMode, 1);
    // The demo car's full GLOSS row gives all five places.
    ASSERT_EQ(screen->Group, bStringHash("GLOSS"));
    ASSERT_EQ(screen->SwatchCount, PAINT_SWATCH_PICKS_MAX);
    EXPECT_EQ(screen->GetCurrentPaint()->GetBaseNameKey(), screen->Group);
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_BASE_PAINT), screen->GetCurrentPaint()) << "not tried on";
    // DialogYes reads the message on the first button of the dialog that is up. Opening the screen
    // raises a notice of its own, which is why the refusal test clears the dialogs before it buys.
    EXPECT_EQ(DialogYes(), PAINT_MESSAGE_OPENING_DONE);
    // The demo package has every swatch; those past the picks are hidden.
    for (int i = 0; i < PAINT_SWATCH_OBJECTS; i++)
    {
        ASSERT_NE(screen->SwatchObjects.Objects[i], nullptr) << "swatch " << i + 1;
        // With all five picks filled, objects 0 to 4 must be visible and the rest hidden. Each
        // object must exist first, so a swatch missing from the package fails here and cannot pass
        // as a hidden one.
        EXPECT_EQ(FEngIsObjectVisible(screen->SwatchObjects.Objects[i]), i < screen->SwatchCount) << i + 1;
    }
    ASSERT_NE(screen->Marker, nullptr);
    ASSERT_NE(screen->LeftTrigger, nullptr);
    EXPECT_TRUE(FEngIsObjectVisible(screen->Marker));
}

TEST_F(ChoosePaintScreenTest, TriggersSwapGlossAndMetalAndPearlIgnoresThemSilently)
{
    ChoosePaintScreen *screen = OpenPaint(CUSTOMIZE_ORIGIN_CAREER_HOME);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->SwatchMode, 1);
    // The group is written directly, so the first trigger starts from GLOSS whatever group the
    // screen opened on. The screen must be in swatch mode for this to mean anything, hence the
    // assertion before it.
    screen->Group = bStringHash("GLOSS");
    Send(screen, FE_PAD_LTRIGGER);
    EXPECT_EQ(screen->Group, bStringHash("METAL"));
    EXPECT_EQ(screen->SwatchCount, 3) << "METAL takes three places";
    EXPECT_EQ(screen->GetCurrentPaint()->GetBaseNameKey(), bStringHash("METAL"));
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_BASE_PAINT), screen->GetCurrentPaint()) << "not tried on";
    // One row of three: up and down stay, right wraps within it.
    const int place = screen->CurrentSwatch;
    Send(screen, FE_MESSAGE_PAD_UP);
    Send(screen, FE_MESSAGE_PAD_DOWN);
    EXPECT_EQ(screen->CurrentSwatch, place);
    for (int i = 0; i < 3; i++)
        Send(screen, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(screen->CurrentSwatch, place);
    // The left trigger went from GLOSS to METAL, and the right one now goes from METAL to GLOSS.
    // With two groups to swap, direction makes no difference.
    Send(screen, FE_PAD_RTRIGGER);
    EXPECT_EQ(screen->Group, bStringHash("GLOSS"));
    screen->Group = bStringHash("PEARL");
    // The count is taken after the group is forced to PEARL and before either trigger, so a sound
    // played by one of them shows up as a difference at the end.
    const int sounds = GetFrontEndSoundCount();
    Send(screen, FE_PAD_LTRIGGER);
    Send(screen, FE_PAD_RTRIGGER);
    EXPECT_EQ(screen->Group, bStringHash("PEARL"));
    EXPECT_EQ(GetFrontEndSoundCount(), sounds) << "PEARL played a sound";
}

TEST_F(ChoosePaintScreenTest, BuyingFromTheCribFitsThePaintAndGoesBackWithoutLeavingForTheCity)
{
    ChoosePaintScreen *screen = OpenPaint(CUSTOMIZE_ORIGIN_CAREER_HOME);
    ASSERT_NE(screen, nullptr);
    ASSERT_GE(screen->SwatchCount, 1);
    // The highlighted paint is kept before buying, because the purchase leaves the screen and the
    // test still has to compare the fitted part with it.
    const CarPart *paint = screen->GetCurrentPaint();
    TheCareerSaveData.Cash = 5000;
    Send(screen, PAINT_MESSAGE_BUY);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_BASE_PAINT), paint);
    EXPECT_EQ(gShopScreens.Launches, 0) << "the crib's paint left for the city";
    EXPECT_EQ(TheCareerSaveData.Cash, 5000) << "outside free roam the paint is free";
    // The check is that the manager has moved off the paint package. It does not name the screen
    // that is now current.
    EXPECT_STRNE(CustomizationScreenManager::Get()->GetCurrent(), kPaint) << "the screen did not go back";
}

TEST_F(ChoosePaintScreenTest, BackingOutOutsideAWorldShopGoesBackAndShowsTheCart)
{
    ChoosePaintScreen *screen = OpenPaint(CUSTOMIZE_ORIGIN_CAREER_HOME);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->Initialised, 1);
    const CarPart *owned = Context->ownedRide.GetPart(CARSLOT_BASE_PAINT);
    // The preview gets something other than the owned paint: the highlighted one, or null when the
    // highlighted one is already owned. Otherwise the last expectation would hold even if back
    // never restored the slot.
    const CarPart *tried = screen->GetCurrentPaint() != owned ? screen->GetCurrentPaint() : nullptr;
    Context->previewRide.SetPart(CARSLOT_BASE_PAINT, tried);
    Send(screen, FE_MESSAGE_PAD_BACK);
    EXPECT_EQ(gShopScreens.Launches, 0) << "the crib's paint screen left for the city";
    ASSERT_TRUE(CustomizationScreenManager::Exists());
    EXPECT_STREQ(CustomizationScreenManager::Get()->GetCurrent(), "UI_ChoosePaintCategory.fng");
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_BASE_PAINT), owned) << "the preview is not rebuilt";
}

TEST_F(ChoosePaintScreenTest, AWorldShopInFreeRoamPaysForThePaintAndLeavesForTheCity)
{
    // Free roam is entered before the screen opens. Together with the world shop origin it makes
    // the purchase cost money and end in a launch, where the crib test expects neither.
    FreeRoam();
    ChoosePaintScreen *screen = OpenPaint(CUSTOMIZE_ORIGIN_SHOP);
    ASSERT_NE(screen, nullptr);
    ASSERT_GE(screen->SwatchCount, 1);
    const CarPart *paint = screen->GetCurrentPaint();
    const int price = GetPartUnlockValue(CARSLOT_BASE_PAINT, paint);
    // A free paint would let the payment check pass without any money moving, so a price above 0
    // is required first.
    ASSERT_GT(price, 0);
    // The price plus 50 must end as exactly 50. Charging twice, or not at all, would leave a
    // different amount.
    TheCareerSaveData.Cash = price + 50;
    Send(screen, PAINT_MESSAGE_BUY);
    EXPECT_EQ(TheCareerSaveData.Cash, 50);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_BASE_PAINT), paint);
    EXPECT_EQ(gShopScreens.Launches, 1);
}

TEST_F(ChoosePaintScreenTest, InFreeRoamAPaintDearerThanTheCashIsRefused)
{
    FreeRoam();
    ChoosePaintScreen *screen = OpenPaint(CUSTOMIZE_ORIGIN_SHOP);
    ASSERT_NE(screen, nullptr);
    ASSERT_GE(screen->SwatchCount, 1);
    const CarPart *owned = Context->ownedRide.GetPart(CARSLOT_BASE_PAINT);
    const int price = GetPartUnlockValue(CARSLOT_BASE_PAINT, screen->GetCurrentPaint());
    ASSERT_GT(price, 0);
    // One below the price is the largest amount that must be refused, so this tests the edge of
    // the comparison. With a price of 300 the cash would be 299.
    TheCareerSaveData.Cash = price - 1;
    // The opening notice is dropped here, so the dialog read at the end can only come from the
    // refused purchase.
    FEResetDialogs();
    Send(screen, PAINT_MESSAGE_BUY);
    EXPECT_EQ(TheCareerSaveData.Cash, price - 1);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_BASE_PAINT), owned);
    EXPECT_EQ(gShopScreens.Launches, 0);
    EXPECT_EQ(DialogYes(), PAINT_MESSAGE_REFUSAL_DONE) << "no not-enough-cash notice";
}

TEST_F(ChoosePaintScreenTest, AVinylsColoursAreItemsOfItsLayersColourSlots)
{
    // OpenPaint is not used here because the paint mode, the vinyl and its layer have to be in the
    // context before the screen builds its list, and the screen to return to is the vinyl layer
    // menu.
    Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
    const CarPart *stripes = Part("COUPE", 65, "COUPE_VINYL_RACING_STRIPE");
    ASSERT_NE(stripes, nullptr);
    // The vinyl's colour count decides how many items the screen lists, so 3 here is what makes
    // the three items below the right answer.
    ASSERT_EQ(stripes->GetAttribute(bStringHash("NUMREMAPCOLOURS"), 0), 3u);
    Context->paintMode = PAINT_MODE_VINYL_LAYERS;
    Context->paintPart = stripes;
    Context->paintLayer = 65;
    CustomizationScreenManager::Get()->SetCurrent("UI_ChooseVinylLayer.fng");
    ChoosePaintScreen *screen = Open<ChoosePaintScreen>(kPaint);
    ASSERT_NE(screen, nullptr);
    // Scroller items are counted from 1, and item i stands for colour slot 80 + i, so the three
    // items carry slots 81, 82 and 83.
    ASSERT_EQ(screen->Scroller.Count(), 3);
    for (int i = 1; i <= 3; i++)
        EXPECT_EQ(screen->Scroller.ItemAt(i)->Value, 80 + i) << "colour " << i;
    EXPECT_EQ(screen->Group, bStringHash("VINYL"));
    // The colours tried on can be checked only if the demo data has swatches for this group. With
    // none, the test ends after the list and the group.
    if (screen->SwatchCount > 0)
    {
        // A colour tried on is kept for the cart with the vinyl.
        EXPECT_EQ(screen->ChosenColourCount, 1);
        EXPECT_EQ(screen->ChosenColours[0].Slot, 81);
        EXPECT_EQ(Context->previewRide.GetPart(81), screen->GetCurrentPaint());
    }
}

TEST_F(ChoosePaintScreenTest, EachPaintModeListsTheSlotsItPaints)
{
    const uint32_t gloss = bStringHash("GLOSS");
    // Each row sets the paint mode and whether career unlocks refuse every paint, then gives the
    // single item expected. A slot of -1 means an empty list. The two rows with paints locked
    // differ on purpose: the body paint item shows the lock and the hood decal item does not.
    const struct
    {
        const char *Name;
        int Mode;
        bool PaintsLocked;
        int Slot; // -1: no item
        uint32_t Text, Icon;
        uint8_t Locked;
    } cases[] = {
        {"body paint", 0, false, CARSLOT_BASE_PAINT, 0xA3B76154u, 0xEF5B4A75u, 0},
        {"body paint, every paint locked", 0, true, CARSLOT_BASE_PAINT, 0xA3B76154u, 0xEF5B4A75u, 1},
        {"vinyl colours without a vinyl", PAINT_MODE_VINYL_LAYERS, false, -1, 0, 0, 0},
        {"hood decal, never locked", PAINT_MODE_PARTS_BROWSER, true, CARSLOT_DECAL_HOOD_TEX0, 0x43CE0A53u,
         0x218693E4u, 0},
    };
    Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Name);
        Context->paintMode = c.Mode;
        Context->paintPart = nullptr;
        // The link is set in both branches, so a case never inherits the answer of the one before
        // it. It is set before the screen opens, because the item's lock is decided while the list
        // is built.
        if (c.PaintsLocked)
            gCustomizationLinks.IsUnlockedByCareer = [](int, int, int) { return false; };
        else
            gCustomizationLinks.IsUnlockedByCareer = [](int, int, int) { return true; };
        CustomizationScreenManager::Get()->SetCurrent("UI_ChoosePaintCategory.fng");
        ChoosePaintScreen *screen = Open<ChoosePaintScreen>(kPaint);
        ASSERT_NE(screen, nullptr);
        if (c.Slot < 0)
        {
            EXPECT_EQ(screen->Scroller.Count(), 0);
            EXPECT_EQ(screen->Group, gloss) << "no slot: the GLOSS group";
        }
        else
        {
            ASSERT_EQ(screen->Scroller.Count(), 1);
            const IconOption *item = screen->Scroller.ItemAt(1);
            EXPECT_EQ(item->Value, c.Slot);
            EXPECT_EQ(item->LabelHash, c.Text);
            EXPECT_EQ(item->IconHash, c.Icon);
            EXPECT_EQ(item->Locked, c.Locked);
            // A locked item stays selectable: the lock is a mark on the row and does not take the
            // row out of the scroller.
            EXPECT_EQ(item->Selectable, 1);
        }
        // Every package is popped so that the next case builds a new screen from its own mode and
        // locks.
        PopEveryShopPackage(Frame);
    }
}

} // namespace
