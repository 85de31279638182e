// The customisation context: beginning on the current garage car, previewing and committing,
// presets, performance installs and payment, vinyl clean-up, and the committed ride staying
// equal to the car's stored ride after every change.
#include "customization/tests/CustomizationTestData.h"

#include "base/FEHashFormat.h"
#include "cars/CarLinks.h"
#include "fe/career/CareerGarageTables.h"
#include "performance/PerformanceLinks.h"

// Follows a customisation context from Begin through preview, commit and payment on the demo
// garage. Begin finds the garage record by the current car's key and fills two rides from it: the
// owned one, which is committed, and the preview, on which parts are tried. Changes to the owned
// ride are written through to the car's stored ride, and the long test below checks this after
// nearly each step. Payment looks up the current car's key again, so tests switch cars by changing
// that key.
TEST_F(CustomizationTest, BeginTakesTheCurrentCarOfPlayerOne)
{
    // Both fields get values other than 0, so the zeros checked below can only come from Begin.
    Context->entryKind = 3;
    Context->reservedByte = 1;
    ASSERT_TRUE(Context->Begin(SHOP_KIND_PERFORMANCE));
    EXPECT_EQ(Context->ridesLoaded, 1);
    EXPECT_EQ(Context->startCategory, CUSTOMIZE_CATEGORY_PERFORMANCE);
    EXPECT_EQ(Context->entryKind, 0);
    EXPECT_EQ(Context->reservedByte, 0);
    EXPECT_EQ(Context->garageCar, &Garage().CareerCars[0]);
    EXPECT_EQ(Context->ownedRide.GetCarType(), CarType("COUPE"));
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_FRONT_BUMPER), Context->ownedRide.GetPart(CARSLOT_FRONT_BUMPER));

    // Any other shop kind keeps the category; a tuned car with the key is found first.
    TunedCarRecord *tuned = Garage().CreateTunedCar(FEHashFormat("STOCK_%s", "MUSCLE"));
    // The current car is chosen by key alone. Pointing the key at the tuned record makes the next
    // Begin load that car in place of the coupe.
    FrontEndCurrentCar.Key = tuned->Key;
    // Shop kind 4 sets no category of its own, so the performance category of the first Begin is
    // still there.
    ASSERT_TRUE(Context->Begin(4));
    EXPECT_EQ(Context->startCategory, CUSTOMIZE_CATEGORY_PERFORMANCE);
    EXPECT_EQ(Context->garageCar, tuned);
    EXPECT_EQ(Context->ownedRide.GetCarType(), CarType("MUSCLE"));
}

TEST_F(CustomizationTest, BeginForAKeyInNoGarageFailsAndLeavesTheContextInactive)
{
    // A successful Begin comes first, so that the failing one has a loaded car to clear away.
    // Otherwise the checks for 0 and null would pass on an untouched context.
    ASSERT_TRUE(Context->Begin(SHOP_KIND_PAINT));
    FrontEndCurrentCar.Key = FEHashFormat("STOCK_%s", "HATCH"); // a stock car keeps no stored ride
    EXPECT_FALSE(Context->Begin(SHOP_KIND_PARTS));
    EXPECT_EQ(Context->ridesLoaded, 0);
    EXPECT_EQ(Context->garageCar, nullptr);
    FrontEndCurrentCar.Key = 0;
    EXPECT_FALSE(Context->Begin(SHOP_KIND_PARTS));
    Context->StoreCommitted(); // without a car nothing is stored, nothing breaks
}

TEST_F(CustomizationTest, CommittedAndStoredRidesStayEqualAfterEveryChange)
{
    ASSERT_TRUE(Context->Begin(SHOP_KIND_PARTS));
    gShop.Cash = 100000;

    // The hood is set on the preview only. CommitPreview carries it to the owned ride, stores that
    // ride and shows it.
    Context->previewRide.SetPart(CARSLOT_HOOD, Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED"));
    Context->CommitPreview();
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_HOOD), Part("COUPE", CARSLOT_HOOD, "COUPE_HOOD_VENTED"));
    EXPECT_EQ(gShop.LastShown, &Context->ownedRide);
    ExpectStoredRideIsCommitted("commit");

    // A kit changes the preview alone, so the stored ride still equals the owned one although the
    // car on show has a wide body.
    Context->ApplyDemoKit(1);
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_WIDE_BODY), Part("COUPE", CARSLOT_WIDE_BODY, "COUPE_KITW01"));
    EXPECT_EQ(gShop.LastShown, &Context->previewRide);
    ExpectStoredRideIsCommitted("body kit preview");
    Context->ApplyDemoKit(7); // any other index: kit 1
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_FRONT_BUMPER),
              Part("COUPE", CARSLOT_FRONT_BUMPER, "COUPE_KIT01_FRONT_BUMPER"));
    // Copies the owned ride back over the preview, which drops the kit and keeps the committed
    // hood.
    Context->DiscardPreview();
    EXPECT_EQ(Context->previewRide.GetPart(CARSLOT_HOOD), Context->ownedRide.GetPart(CARSLOT_HOOD));

    // Fixes the starting point of the alternation: from 0 the first call picks preset 1, and the
    // second goes back to 0. Unlike the kits, these presets go straight to the owned ride and the
    // preview follows.
    Context->lastDemoPreset = 0;
    Context->ApplyDemoPresetVinyls();
    EXPECT_EQ(Context->lastDemoPreset, 1);
    EXPECT_EQ(Context->ownedRide.GetPart(CARSLOT_VINYL_LAYER0),
              Part("COUPE", CARSLOT_VINYL_LAYER0, "COUPE_VINYL_FULL_ART"));
    ExpectStoredRideIsCommitted("vinyl preset");
    Context->ApplyDemoPresetVinyls();
    EXPECT_EQ(Context->lastDemoPreset, 0) << "two presets in a row differ";
    EXPECT_EQ(Context->ownedRide.GetPart(65),
              Part("COUPE", 65, "COUPE_VINYL_STRIPES"));
    EXPECT_EQ(Context->previewRide.GetPart(65), Context->ownedRide.GetPart(65));

    const PerformancePackage *package = gPerformanceLinks.FindPackage(PERF_PACKAGE_TYPE_ENGINE, 2);
    ASSERT_NE(package, nullptr);
    Context->InstallPackage(*package, nullptr);
    EXPECT_TRUE(Context->ownedRide.GetUpgrades().IsPartInstalled(package->Parts[0].Id));
    ExpectStoredRideIsCommitted("package");
    const PerformancePackage *brakes = gPerformanceLinks.FindPackage(PERF_PACKAGE_TYPE_BRAKES, 1);
    // The package is named by the id of a part, here the first one of the brakes package, and that
    // part must be installed afterwards.
    Context->InstallPackageById(brakes->Parts[0].Id, nullptr, false);
    EXPECT_TRUE(Context->ownedRide.GetUpgrades().IsPartInstalled(brakes->Parts[0].Id));
    ExpectStoredRideIsCommitted("package by id");
    Context->SetCommittedUpgradeFlag(4);
    EXPECT_EQ(Context->ownedRide.GetUpgrades().FixedFlags[4], 1);
    ExpectStoredRideIsCommitted("committed flag");
    // This flag goes on the preview only, so the stored ride must still match the owned one
    // without it.
    Context->SetPreviewUpgradeFlag(5);
    EXPECT_EQ(Context->previewRide.GetUpgrades().FixedFlags[5], 1);
    ExpectStoredRideIsCommitted("preview flag");

    // Puts a vinyl that the next call removes in layer 66. The stripes in layer 65 are the control
    // that must survive it.
    Context->ownedRide.SetPart(66, Part("COUPE", 66, "COUPE_VINYL_TRIBAL"));
    Context->RemoveBodyVinyls(); // groups 14, 15, 21..26 go; stripes (5) and the full vinyl (27) stay
    EXPECT_EQ(Context->ownedRide.GetPart(66), nullptr);
    EXPECT_NE(Context->ownedRide.GetPart(65), nullptr);
    ExpectStoredRideIsCommitted("body vinyls");
    // The stripes are in group 5, not 20, so this call leaves them. The opposite call below takes
    // them off, along with whatever else is left in the four layers.
    Context->RemoveVinylsOfKind20();
    EXPECT_NE(Context->ownedRide.GetPart(65), nullptr);
    Context->RemoveVinylsNotOfKind20();
    for (int layer = CARSLOT_VINYL_LAYER0; layer <= CARSLOT_VINYL_LAYER3; layer++)
        EXPECT_EQ(Context->ownedRide.GetPart(layer), nullptr) << layer;
    ExpectStoredRideIsCommitted("vinyls not of group 20");
}

TEST_F(CustomizationTest, PaymentRecordsThePartOnTheCareerSlotOnly)
{
    ASSERT_TRUE(Context->Begin(SHOP_KIND_PERFORMANCE));
    const PerformancePart *part = gPerformanceLinks.GetPart(20);
    ASSERT_NE(part, nullptr);
    ASSERT_GT(part->Price, 0);
    // Five more than the price, so the first payment leaves exactly 5 and the second cannot be
    // covered.
    gShop.Cash = part->Price + 5;
    PerformancePurchase screen = {3, 1};
    Context->PayForPerformancePart(20, &screen);
    // Held by reference, so the checks after the second payment read the updated record.
    const PurchaseRecord &bought = Garage().CareerCars[0].Purchases;
    EXPECT_EQ(gShop.Cash, 5);
    EXPECT_TRUE(bought.IsPerformancePartBought(20));
    // The pending choice 3 of the screen is what goes into the purchase list. The screen's choice
    // is then set to -1 and its pending mark to 0.
    EXPECT_EQ(bought.PurchaseList[0], 3);
    EXPECT_EQ(bought.MoneySpent, part->Price);
    EXPECT_EQ(screen.PendingChoice, -1);
    EXPECT_EQ(screen.Pending, 0);

    // Cash stops at 0 and does not go negative, but the money spent still grows by the full price,
    // giving twice the price although only price + 5 was there to pay with.
    Context->PayForPerformancePart(20, &screen); // the cash stops at 0
    EXPECT_EQ(gShop.Cash, 0);
    EXPECT_EQ(bought.MoneySpent, 2 * part->Price);

    // A current car without a career slot: nothing is taken or recorded.
    TunedCarRecord *tuned = Garage().CreateTunedCar(FEHashFormat("STOCK_%s", "HATCH"));
    FrontEndCurrentCar.Key = tuned->Key;
    gShop.Cash = 50000;
    // Sets a new pending choice, to show that the screen is reset even when no career slot is
    // found and the cash stays at 50000.
    screen = {7, 1};
    Context->PayForPerformancePart(21, &screen);
    EXPECT_EQ(gShop.Cash, 50000);
    EXPECT_EQ(screen.PendingChoice, -1);
}

TEST_F(CustomizationTest, BeginForCarAndTheChoicesAndPaintScreenFlag)
{
    StockCarEntry &stock = Garage().StockCars[1];
    // The player and the car record are handed over directly, and the second stock car of the demo
    // garage is the hatch.
    Context->BeginForCar(1, &stock, true);
    EXPECT_EQ(Context->ridesLoaded, 1);
    EXPECT_EQ(Context->playerIndex, 1);
    EXPECT_EQ(Context->fromCarList, 1);
    EXPECT_EQ(Context->ownedRide.GetCarType(), CarType("HATCH"));
    Context->StoreCommitted(); // a stock car keeps no stored ride

    const int values[3] = {4, 5, 6};
    Context->RecordMenuChoices(values, 3);
    EXPECT_EQ(Context->menuChoices[2], 6);

    InstallCustomizationCarLinks();
    EXPECT_FALSE(gCarLinks.GetPaintScreenFlag());
    // The link installed above reads the context at the time of the call, so a change made after
    // installing it is seen at once.
    Context->brakePaint = 1;
    EXPECT_TRUE(gCarLinks.GetPaintScreenFlag());
    // gCarLinks is global, so the links are reset to keep this context's function from being
    // called by later tests.
    ResetCarLinks();
}
