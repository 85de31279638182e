// The performance shop's screens on the demo packages: the category screen's items, locks and
// dyno item, the package screen's items by mode and sponsor, buying and installing packages (the
// cash check, owned parts free), the rating bars' preview images, the single-parts overlay
// (placeholder row, installed and branded parts) and the brand selection paying each brand with
// its own part.
#include "fe/shops/tests/ShopScreensTestData.h"

#include "customization/shops/PerformanceShop.h"
#include "fe/shops/BuyPerformanceParts.h"
#include "fe/shops/ChooseBrandsScreen.h"
#include "fe/shops/ChoosePerfCategory.h"
#include "fe/shops/ChoosePerformancePackages.h"
#include "fe/shops/PerformanceShopScreens.h"
#include "customization/shops/PerformanceBrandRow.h"
#include "feng/screens/FEngFunctions.h"
#include "performance/PerformanceLinks.h"
#include "performance/PerformancePackage.h"
#include "tools/DemoPerformanceShopData.h"
#include "tools/LanguageWriter.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// These two flags are file statics because the link callbacks set in SetUp capture nothing. The
// callbacks read them at each call, so a test may change a flag after SetUp, as long as it does so
// before the screen that asks is opened.
static bool sSponsor;
static bool sPartsUnlocked;

// Each test gets the four demo packages, the shop's screen rows, replaced career links and a small
// language table. A test normally makes a Visit, opens a screen, sends it messages by hand, and
// then looks at the current dialog, the cash, the two rides and the purchase record.
class PerformanceShopScreensTest : public ShopScreensTest
{
  protected:
    void SetUp() override
    {
        ShopScreensTest::SetUp();
        for (const char *name : {PERF_CATEGORY_PACKAGE, PERF_PACKAGES_PACKAGE, PERF_PARTS_PACKAGE, PERF_BRANDS_PACKAGE})
            Files.Add(DemoPerformanceShopPackage(name));
        ASSERT_TRUE(FERegisterScreenRows(kPerformanceShopScreens, PERFORMANCE_SHOP_SCREENS));
        sSponsor = false;
        sPartsUnlocked = true;
        gCustomizationLinks.GetCurrentCareerEvent = [](CareerEventFacts *out) {
            // The whole record is zeroed first, so the sponsor class is the only fact that can
            // differ from zero.
            std::memset(out, 0, sizeof(*out));
            out->MegaLowClass = sSponsor ? 1 : 0;
            return true;
        };
        gCustomizationLinks.IsCareerUnlocked = [](int, int) { return sPartsUnlocked; };
        gCustomizationLinks.IsUnlockedByCareerOrCode = [](int, int, int) { return true; };
        // The dialog texts are their labels in hex.
        LanguageDesc language;
        for (uint32_t label : {0xD1AC60BEu, 0xDA15D7E5u, 0xB84A37FAu, 0x94F4C140u, 0xF2D7FFABu, 0x44B7167Fu,
                               0xF5AC2B2Au, 0x89D4E03Fu, 0x5D336F96u})
        {
            char text[16];
            // Eight upper-case digits with leading zeros fit the buffer, and they let a test
            // recognise a dialog by its label: 0x94F4C140 reads back from DialogText as 94F4C140.
            std::snprintf(text, sizeof(text), "%08X", label);
            language.Strings.push_back({label, text});
        }
        Language = std::make_unique<LanguageTableFixture>(language);
        ThePerformanceShopFlags = PerformanceShopFlags();
        // Brand choices are reset to -1, the value these tests also use for a part without a
        // brand, so no choice from an earlier visit reaches a purchase.
        for (int &brand : Context->chosenBrands)
            brand = -1;
    }
    void TearDown() override
    {
        // The language table goes before the base fixture is torn down, the reverse of the order
        // in SetUp.
        Language.reset();
        ShopScreensTest::TearDown();
    }
    // A visit of the demo career car, stock and owning nothing, in a category.
    void Visit(int category, int kind = CUSTOMIZE_ORIGIN_QUICK_RACE)
    {
        // Enter comes first, and the category and the rides are then overwritten in the context.
        // In the other order, whatever Enter sets up could replace them.
        Enter(kind);
        Context->perfCategory = category;
        Context->ownedRide.GetUpgrades() = PerformanceUpgrades();
        Context->ownedRide.UpdatePerformance(true, 1, 1, 1);
        // The preview is copied only after the owned ride was stripped and its performance
        // recalculated, so both start equal and a later difference comes from the screen.
        Context->previewRide = Context->ownedRide;
        Garage().CareerCars[0].Purchases.Clear();
    }
    ChoosePerformancePackages *OpenPackages()
    {
        ChoosePerformancePackages *screen = Open<ChoosePerformancePackages>(PERF_PACKAGES_PACKAGE);
        // A failed expectation here does not stop the test, so callers still have to check the
        // pointer before using it.
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    BuyPerformanceParts *Overlay() const
    {
        // The result is null when the parts package has no screen or its screen is of another
        // type. The overlay is looked up by package name because the package screen brings it up,
        // not the test.
        return dynamic_cast<BuyPerformanceParts *>(FEngFindMenuScreen(PERF_PARTS_PACKAGE));
    }
    static std::vector<int> Kinds(const IconScrollerMenu *menu)
    {
        std::vector<int> kinds;
        // Scroller items are numbered from 1 to Count() inclusive, and the indexes given to Select
        // follow the same numbering.
        for (int i = 1; i <= menu->Scroller.Count(); i++)
            kinds.push_back(menu->Scroller.ItemAt(i)->Value);
        return kinds;
    }
    static void Select(IconScrollerMenu *menu, int index)
    {
        // The menu is moved by pad messages and not by setting the index, so every step runs the
        // screen's own selection handling, including the preview. The index must be one the menu
        // can reach, from 1 to Count(), because the loops end only on arrival. Selecting the
        // current item sends nothing.
        while (menu->Scroller.GetCurrentIndex() > index)
            menu->NotificationMessage(FE_MESSAGE_PAD_LEFT, nullptr, 1, nullptr);
        while (menu->Scroller.GetCurrentIndex() < index)
            menu->NotificationMessage(FE_MESSAGE_PAD_RIGHT, nullptr, 1, nullptr);
    }
    // A free-roam shop visit of the turbo category with its single-parts overlay up (the package
    // screen's first item selected) and opened.
    BuyPerformanceParts *OpenTurboParts()
    {
        FreeRoam();
        Visit(PERF_PACKAGE_TYPE_TURBO, CUSTOMIZE_ORIGIN_SHOP);
        ChoosePerformancePackages *screen = OpenPackages();
        if (screen == nullptr)
            return nullptr;
        Select(screen, 1);
        BuyPerformanceParts *overlay = Overlay();
        // The overlay is told by hand that its initialisation is complete, and only then is it
        // handed to the test.
        if (overlay != nullptr)
            overlay->NotificationMessage(FE_MESSAGE_INIT_COMPLETE, nullptr, 1, nullptr);
        return overlay;
    }
    // The pad's accept as the engine hands it to a screen: through the screen base.
    static void Accept(MenuScreen *screen)
    {
        // Going through HandleMessage matters: NotificationMessage would reach the screen directly
        // and skip the base's translation of accept into a press.
        screen->HandleMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 0, FEngFindPackage(screen->PackageName));
    }
    // Without an open dialog the text is empty, so a test expecting a label fails cleanly and does
    // not read the text of a dialog already closed.
    static std::string DialogText() { return gFECurrentDialog.Handle != 0 ? gFECurrentDialog.Text : ""; }
    // The answer concerns the stored car and not the preview: in the removal test it is still true
    // after the preview has lost the package's parts.
    static bool Installed(const PerformancePackage &package)
    {
        return IsPerformancePackageInstalled(package);
    }

    std::unique_ptr<LanguageTableFixture> Language;
};

TEST_F(PerformanceShopScreensTest, PackageItemsFollowTheSponsorAndTheCrib)
{
    const struct
    {
        const char *Name;
        int GameMode, Kind;
        bool Sponsor;
        // The expected item values in menu order: 0 is the single-parts item, 1 a package and 2
        // the removal. The sponsor takes one package away, but only in the career, and the crib
        // offers no packages at all, which leaves 0 and 2.
        std::vector<int> Kinds;
    } cases[] = {
        {"quick race", 0, CUSTOMIZE_ORIGIN_QUICK_RACE, false, {0, 1, 1, 1, 2}},
        {"sponsor outside the career", 0, CUSTOMIZE_ORIGIN_QUICK_RACE, true, {0, 1, 1, 1, 2}},
        {"career with the sponsor", GAME_MODE_CAREER, CUSTOMIZE_ORIGIN_SHOP, true, {0, 1, 1, 2}},
        {"career crib", GAME_MODE_CAREER, CUSTOMIZE_ORIGIN_CAREER_HOME, false, {0, 2}},
    };
    for (const auto &c : cases)
    {
        TheFEDatabase.GameMode = c.GameMode;
        sSponsor = c.Sponsor;
        Visit(PERF_PACKAGE_TYPE_ENGINE, c.Kind);
        ChoosePerformancePackages *screen = OpenPackages();
        ASSERT_NE(screen, nullptr) << c.Name;
        EXPECT_EQ(Kinds(screen), c.Kinds) << c.Name;
        // The menu opens on its second item in every case. That is the first package where there
        // are packages, and the removal in the crib.
        EXPECT_EQ(screen->Scroller.GetCurrentIndex(), 2) << c.Name;
        // The screen is popped, a frame is run and the shop is left before the next case, because
        // each case makes a new visit with another mode and origin.
        FEngPopPackageWithJoy(nullptr);
        Frame();
        Context->ExitShop();
    }
}

// The category screen lists the nine categories in its order, each locked without an unlocked
// package level, opens on the item it remembers, and adds the dyno item last only in the career's
// free roam at a world shop; the dyno item asks first over a dimmed menu, and staying undims it.
TEST_F(PerformanceShopScreensTest, TheCategoryScreenListsItsCategoriesAndTheDynoOnlyAtAWorldShop)
{
    gCustomizationLinks.IsUnlockedByCareerOrCode = [](int, int category, int) {
        // The package level is ignored, so categories 1 and 8 have no unlocked level at all and
        // the other seven have every level unlocked.
        return category != 1 && category != 8;
    };
    const std::vector<int> categories = {3, 7, 1, 5, 2, 8, 6, 0, 4};
    const struct
    {
        const char *Name;
        // The remembered value is an item index counted from 1, and 0 means nothing is remembered:
        // 4 opens on the fourth item, 0 on the first.
        int GameMode, Kind, Remembered;
        bool Dyno;
        int Current;
    } cases[] = {
        {"quick race", 0, CUSTOMIZE_ORIGIN_QUICK_RACE, 0, false, 1},
        {"quick race, fourth remembered", 0, CUSTOMIZE_ORIGIN_QUICK_RACE, 4, false, 4},
        {"free roam world shop", GAME_MODE_CAREER, CUSTOMIZE_ORIGIN_SHOP, 0, true, 1},
        {"free roam crib", GAME_MODE_CAREER, CUSTOMIZE_ORIGIN_CAREER_HOME, 2, false, 2},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Name);
        TheFEDatabase.GameMode = c.GameMode;
        Visit(PERF_PACKAGE_TYPE_ENGINE, c.Kind);
        // The remembered item is stored before the screen is opened, since it decides where the
        // menu starts.
        FEScreenSetValue(PERF_CATEGORY_PACKAGE, c.Remembered);
        ChoosePerfCategory *screen = Open<ChoosePerfCategory>(PERF_CATEGORY_PACKAGE);
        ASSERT_NE(screen, nullptr);
        std::vector<int> expected = categories;
        // The dyno item carries the value -1, which no category uses, and it becomes the tenth
        // item after the nine categories.
        if (c.Dyno)
            expected.push_back(-1);
        EXPECT_EQ(Kinds(screen), expected);
        // The loop runs over the categories alone, so the lock state of the dyno item is not
        // checked.
        for (int i = 1; i <= (int)categories.size(); i++)
        {
            const IconOption *item = screen->Scroller.ItemAt(i);
            EXPECT_EQ(item->Locked, item->Value == 1 || item->Value == 8 ? 1 : 0) << "category " << item->Value;
        }
        EXPECT_EQ(screen->Scroller.GetCurrentIndex(), c.Current);
        if (c.Dyno)
        {
            Select(screen, (int)expected.size());
            Accept(screen);
            Frame();
            EXPECT_EQ(DialogYes(), (uint32_t)PERF_MSG_TUNE);
            // FadeFlag reads 0 while the menu is dimmed and 1 once it is back to normal.
            EXPECT_EQ(screen->Scroller.FadeFlag, 0) << "the menu dims under the question";
            screen->NotificationMessage(PERF_MSG_STAY, nullptr, 1, nullptr);
            EXPECT_EQ(screen->Scroller.FadeFlag, 1) << "staying undims it";
            EXPECT_EQ(FEngFindPackage(PERF_CATEGORY_PACKAGE)->InputMasks[0], 255u) << "and takes input again";
            FEResetDialogs();
        }
        FEngPopPackageWithJoy(nullptr);
        Frame();
        Context->ExitShop();
        // The remembered item is kept per package name and outlives the screen, so it is put back
        // to 0 for whatever opens the category screen next.
        FEScreenSetValue(PERF_CATEGORY_PACKAGE, 0);
    }
}

TEST_F(PerformanceShopScreensTest, TooLittleCashBuysNothingAndEnoughBuysTheDiscountedPackage)
{
    FreeRoam();
    Visit(PERF_PACKAGE_TYPE_ENGINE, CUSTOMIZE_ORIGIN_SHOP);
    const PerformancePackage *package = gPerformanceLinks.FindPackage(PERF_PACKAGE_TYPE_ENGINE, 1);
    ASSERT_NE(package, nullptr);
    ASSERT_GE(package->PartCount, 2u);
    const PerformancePackagePrice price = PricePerformancePackage(*package, false);
    // A saving is required up front. Without one, the purchase below would succeed without showing
    // that the discount is applied.
    ASSERT_GT(price.Savings, 0);
    ChoosePerformancePackages *screen = OpenPackages();
    ASSERT_NE(screen, nullptr);
    Select(screen, 2);
    EXPECT_TRUE(Context->previewRide.GetUpgrades().IsPartInstalled(package->Parts[0].Id)) << "the package previewed";

    // One unit short of the price is the largest amount that must still be refused. Confirming the
    // refusal has to leave both the cash and the car as they were.
    gShop.Cash = price.Price - 1;
    screen->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, nullptr);
    EXPECT_EQ(DialogText(), "D1AC60BE");
    screen->NotificationMessage(PERF_MSG_OK, nullptr, 1, nullptr);
    EXPECT_EQ(gShop.Cash, price.Price - 1);
    EXPECT_FALSE(Installed(*package));
    FEResetDialogs();

    // The extra 7 makes the deduction exact: the purchase must leave 7, which neither emptying the
    // purse nor charging the undiscounted sum would do.
    gShop.Cash = price.Price + 7;
    screen->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, nullptr);
    EXPECT_EQ(DialogText(), "94F4C140");
    EXPECT_EQ(DialogYes(), PERF_MSG_BUY);
    screen->NotificationMessage(PERF_MSG_BUY, nullptr, 1, nullptr);
    EXPECT_EQ(gShop.Cash, 7);
    EXPECT_TRUE(Installed(*package));
    for (uint32_t i = 0; i < package->PartCount; i++)
        EXPECT_TRUE(Garage().CareerCars[0].Purchases.IsPerformancePartBought(package->Parts[i].Id)) << i;
    // The two amounts differ on purpose: the cash falls by the discounted price, while the
    // purchase record is credited with the full sum of the parts.
    EXPECT_EQ(Garage().CareerCars[0].Purchases.MoneySpent, price.Sum);
    FEResetDialogs();

    // Bought again: every part is installed.
    screen->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, nullptr);
    EXPECT_EQ(DialogText(), "B84A37FA");
}

TEST_F(PerformanceShopScreensTest, OwnedPartsInstallFreeAndTheRemovalAsksOnlyWithALevel)
{
    FreeRoam();
    Visit(PERF_PACKAGE_TYPE_ENGINE, CUSTOMIZE_ORIGIN_SHOP);
    const PerformancePackage *package = gPerformanceLinks.FindPackage(PERF_PACKAGE_TYPE_ENGINE, 1);
    ASSERT_NE(package, nullptr);
    // Each part is marked as bought, without a brand, but none is installed. This is the state in
    // which the screen should offer a free installation.
    for (uint32_t i = 0; i < package->PartCount; i++)
        Garage().CareerCars[0].Purchases.MarkPerformancePart(package->Parts[i].Id, -1);
    ChoosePerformancePackages *screen = OpenPackages();
    ASSERT_NE(screen, nullptr);
    // The removal is the last item, so its index is taken from the count and does not depend on
    // how many packages are listed.
    const int last = screen->Scroller.Count();
    Select(screen, last);
    screen->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, nullptr);
    EXPECT_EQ(DialogText(), "89D4E03F") << "a stock category has nothing to remove";
    screen->NotificationMessage(PERF_MSG_OK, nullptr, 1, nullptr);
    FEResetDialogs();

    Select(screen, 2);
    gShop.Cash = 0; // no cash check for owned parts
    screen->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, nullptr);
    EXPECT_EQ(DialogText(), "F2D7FFAB");
    // The yes button carries the install message here and not the buy message, and that is what
    // separates an owned package from one that must be paid for.
    EXPECT_EQ(DialogYes(), PERF_MSG_INSTALL);
    screen->NotificationMessage(PERF_MSG_INSTALL, nullptr, 1, nullptr);
    EXPECT_TRUE(Installed(*package));
    EXPECT_EQ(gShop.Cash, 0);
    // Marking parts as bought adds nothing to the money spent, so it is still 0 after the free
    // installation.
    EXPECT_EQ(Garage().CareerCars[0].Purchases.MoneySpent, 0);
    FEResetDialogs();

    Select(screen, last);
    // Selecting the removal changes the preview ride only. The owned ride keeps its parts until
    // the remove message arrives, which is why the two checks here disagree.
    EXPECT_FALSE(Context->previewRide.GetUpgrades().IsPartInstalled(package->Parts[0].Id)) << "removal previewed";
    EXPECT_TRUE(Installed(*package)) << "and not stored";
    screen->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, nullptr);
    EXPECT_EQ(DialogYes(), PERF_MSG_REMOVE);
    screen->NotificationMessage(PERF_MSG_REMOVE, nullptr, 1, nullptr);
    EXPECT_FALSE(Context->ownedRide.GetUpgrades().IsPartInstalled(package->Parts[0].Id));
    ExpectStoredRideIsCommitted("removal");
}

TEST_F(PerformanceShopScreensTest, ABarWhosePreviewEqualsItsValueHidesThePreview)
{
    Visit(PERF_PACKAGE_TYPE_ENGINE);
    ChoosePerformancePackages *screen = OpenPackages();
    ASSERT_NE(screen, nullptr);
    // Reference holds the rating of the previewed car and Value that of the car as it is.
    // Difference is the image that shows the gap between them.
    FECompareSlider &accel = screen->Bars[0];
    ASSERT_NE(accel.Difference, nullptr);
    Select(screen, 4); // the level-3 engine package
    EXPECT_GT(accel.Reference, accel.Value) << "the package rates higher";
    EXPECT_TRUE(FEngIsObjectVisible(accel.Difference));
    Select(screen, screen->Scroller.Count()); // removing from a stock car changes nothing
    EXPECT_EQ(accel.Reference, accel.Value);
    EXPECT_FALSE(FEngIsObjectVisible(accel.Difference));
}

TEST_F(PerformanceShopScreensTest, AnAllLockedCategoryShowsOnePlaceholderAndNoDifference)
{
    Visit(PERF_PACKAGE_TYPE_ENGINE);
    // The parts are locked before the package screen is opened, so the overlay it brings up
    // already finds nothing to list.
    sPartsUnlocked = false;
    ChoosePerformancePackages *screen = OpenPackages();
    ASSERT_NE(screen, nullptr);
    Select(screen, 1);
    BuyPerformanceParts *overlay = Overlay();
    ASSERT_NE(overlay, nullptr);
    // An empty overlay still has one row, the placeholder. A row count of 1 therefore does not
    // mean there is a part to buy; Empty or a null SelectedPart tells the two apart.
    EXPECT_EQ(overlay->Empty, 1);
    EXPECT_EQ(overlay->RowCount(), 1);
    EXPECT_EQ(overlay->SelectedPart(), nullptr);
    // Refreshing without a selected part must bring each bar's preview back to its current value,
    // which hides the difference image.
    overlay->Refresh();
    EXPECT_EQ(overlay->TorqueBar.Reference, overlay->TorqueBar.Value);
    EXPECT_EQ(overlay->PowerBar.Reference, overlay->PowerBar.Value);
    EXPECT_FALSE(FEngIsObjectVisible(overlay->TorqueBar.Difference));
}

TEST_F(PerformanceShopScreensTest, SinglePartsAreNotSoldTwiceAndBrandedOnesPayNothingHere)
{
    BuyPerformanceParts *overlay = OpenTurboParts();
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->Empty, 0);
    // The rows: the turbo parts of levels 1..3 in order; the first is part 25.
    ASSERT_NE(overlay->SelectedPart(), nullptr);
    EXPECT_EQ(overlay->SelectedPart()->Id, 25);
    EXPECT_TRUE(Context->previewRide.GetUpgrades().IsPartInstalled(25)) << "the row's part previewed";

    // The part goes onto the car through the context, with no purchase, so the accept that follows
    // meets a part that is already installed.
    Context->InstallUpgrade(*overlay->SelectedPart(), nullptr);
    Accept(overlay);
    EXPECT_EQ(DialogText(), "DA15D7E5") << "installed parts are not sold again";
    overlay->NotificationMessage(PERF_MSG_OK, nullptr, 1, nullptr);
    FEResetDialogs();

    // The second row's part comes in brands: accepting pays nothing and hands over to the brands.
    overlay->NotificationMessage(FE_MESSAGE_PAD_DOWN, nullptr, 1, nullptr);
    const PerformancePart *branded = overlay->SelectedPart();
    ASSERT_NE(branded, nullptr);
    ASSERT_EQ(branded->Id, 26);
    ASSERT_GT(branded->BrandChoiceCount, 1);
    // There is ample cash, so an unchanged amount after the buy message means that nothing was
    // charged, not that the money was lacking.
    gShop.Cash = 100000;
    Accept(overlay);
    EXPECT_EQ(DialogYes(), PERF_MSG_BUY);
    // For a branded part the buy message only records the part in the context and starts closing
    // the overlay. Payment and installation are left to the brand selection, so the cash and the
    // owned ride stay as they are.
    overlay->NotificationMessage(PERF_MSG_BUY, nullptr, 1, nullptr);
    EXPECT_EQ(gShop.Cash, 100000);
    EXPECT_EQ(Context->chosenPerfPart, branded);
    EXPECT_FALSE(Context->ownedRide.GetUpgrades().IsPartInstalled(26));
    EXPECT_EQ(overlay->Closing, 1);
}

TEST_F(PerformanceShopScreensTest, TheSecondPartsBrandLandsOnTheSecondPart)
{
    FreeRoam();
    Visit(PERF_PACKAGE_TYPE_TURBO, CUSTOMIZE_ORIGIN_SHOP);
    const PerformancePackage *package = gPerformanceLinks.FindPackage(PERF_PACKAGE_TYPE_TURBO, 1);
    ASSERT_NE(package, nullptr);
    // The test depends on this layout, a first part without brands and a second with three. If the
    // first part had brands too, row and part numbers would agree and a mix-up would go unseen.
    ASSERT_EQ(package->Parts[0].BrandChoiceCount, 0);
    ASSERT_EQ(package->Parts[1].BrandChoiceCount, 3);
    // The brand selection works on the package held in the context, so it is set before the screen
    // is opened.
    Context->chosenPackage = package;
    gShop.Cash = 100000;
    const int price = PricePerformancePackage(*package, false).Price;
    ChooseBrandsScreen *screen = Open<ChooseBrandsScreen>(PERF_BRANDS_PACKAGE);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->RowCount(), 1) << "only the second part has brands";
    // The cast is unchecked and relies on the rows of this screen being brand rows.
    auto *row = static_cast<PerformanceBrandRow *>(screen->Head);
    // Position is the part's place in the package counted from 0, not the number of the row: the
    // only row stands for part 1.
    EXPECT_EQ(row->Choice.Position, 1);
    screen->NotificationMessage(FE_MESSAGE_PAD_RIGHT, nullptr, 1, nullptr); // wraps to the last brand
    // Three brands are numbered 0 to 2, so the wrap ends on 2, and BrandIds[2] is the brand the
    // purchase must record.
    EXPECT_EQ(row->Choice.Index, 2);
    const int32_t brand = package->Parts[1].BrandIds[2];
    screen->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, nullptr);
    // The purchase is not finished when the press returns; it is done once the context's package
    // has been cleared. The limit of 40 frames turns a purchase that never finishes into a failed
    // expectation and not an endless loop.
    for (int i = 0; i < 40 && Context->chosenPackage != nullptr; i++)
        Frame();
    EXPECT_EQ(Context->chosenPackage, nullptr);
    EXPECT_TRUE(Installed(*package));
    const PurchaseRecord &bought = Garage().CareerCars[0].Purchases;
    // The purchase list is indexed by the part's place in the package, so the unbranded first part
    // keeps its slot with -1 and the chosen brand lands in slot 1.
    EXPECT_EQ(bought.PurchaseList[0], -1) << "the first part has no brand";
    EXPECT_EQ(bought.PurchaseList[1], brand) << "the second part's brand";
    EXPECT_EQ(gShop.Cash, 100000 - price);
}

// The overlay and the brand selection leave the pad's accept to the screen base, which hands it on
// as the press of the screen: accept offers the overlay's part and buys the brands' package.
TEST_F(PerformanceShopScreensTest, TheScreenBaseHandsTheOverlayAndTheBrandsTheirAcceptAsAPress)
{
    BuyPerformanceParts *overlay = OpenTurboParts();
    ASSERT_NE(overlay, nullptr);
    gShop.Cash = 100000;
    EXPECT_EQ(overlay->AcceptIsPress, 1);
    ASSERT_NE(overlay->SelectedPart(), nullptr);
    Accept(overlay);
    EXPECT_EQ(DialogYes(), PERF_MSG_BUY) << "accept offers the selected part";
    // The offer is cancelled, so the cash is still 100000 when the brand selection is tried below.
    overlay->NotificationMessage(PERF_MSG_CANCEL, nullptr, 1, nullptr);
    FEResetDialogs();
    // The overlay is popped before the package screen that brought it up, and the frame lets both
    // go before the brand selection opens.
    FEngPopPackage(PERF_PARTS_PACKAGE);
    FEngPopPackage(PERF_PACKAGES_PACKAGE);
    Frame();

    const PerformancePackage *package = gPerformanceLinks.FindPackage(PERF_PACKAGE_TYPE_TURBO, 1);
    ASSERT_NE(package, nullptr);
    Context->chosenPackage = package;
    const int price = PricePerformancePackage(*package, false).Price;
    ChooseBrandsScreen *brands = Open<ChooseBrandsScreen>(PERF_BRANDS_PACKAGE);
    ASSERT_NE(brands, nullptr);
    EXPECT_EQ(brands->AcceptIsPress, 1);
    // No brand is changed first, so the package is bought with the brands the rows start on. As
    // with a press, the frames below let the purchase finish.
    Accept(brands);
    for (int i = 0; i < 40 && Context->chosenPackage != nullptr; i++)
        Frame();
    EXPECT_TRUE(Installed(*package)) << "accept bought the package with its brands";
    // A price of 0 would make the cash check pass even if nothing had been charged.
    EXPECT_GT(price, 0);
    EXPECT_EQ(gShop.Cash, 100000 - price);
}

// The performance shop's screens show the navigation buttons of their rows of the screen table.
TEST_F(PerformanceShopScreensTest, TheShopsScreensShowTheirNavigationButtons)
{
    const struct
    {
        const char *Package;
        // Each mask is compared as a whole, so an extra button fails as well as a missing one. Bit
        // 0x1 is set for all four screens, and 0x400 for all but the brand selection: 0x441 is
        // 0x400 + 0x40 + 0x1.
        uint32_t Buttons;
    } cases[] = {
        {PERF_CATEGORY_PACKAGE, 0x405u},
        {PERF_PACKAGES_PACKAGE, 0x441u},
        {PERF_PARTS_PACKAGE, 0x409u},
        {PERF_BRANDS_PACKAGE, 0x5u},
    };
    for (const auto &c : cases)
    {
        // The row is found by the upper-case hash of the package name in the table registered in
        // SetUp. No screen is opened, so this checks the table's contents and not what is drawn.
        const FEScreenRecord *row = FEScreenFindRecord(FEHashUpper(c.Package));
        ASSERT_NE(row, nullptr) << c.Package;
        EXPECT_NE(row->Create, nullptr) << c.Package;
        EXPECT_EQ(row->HelpBarMask, c.Buttons) << c.Package;
    }
}
