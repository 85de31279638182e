// The performance shop's model: package prices (parts still to buy, the discount from two parts,
// the sponsor's deeper discount), paying for packages and parts, the level limit, removing a
// category, and the brand choices keeping their parts' positions.
#include "customization/tests/CustomizationTestData.h"

#include "customization/shops/PerformanceBrands.h"
#include "customization/shops/PerformanceShop.h"
#include "performance/PerformanceLinks.h"
#include "performance/PerformancePackage.h"

#include <cstring>
#include <vector>

// Drives the performance shop's pricing, payment, removal and brand choice, then checks the cash,
// the purchase record and the installed upgrades. The fixture opens a performance session, routes
// the career event link to this flag and empties upgrades and purchases, so a test starts from a
// car that owns nothing. Tests build a package by hand or take one from the demo tables, point the
// session at it and call the shop functions, which read and change that shared session. The flag
// is static so that the link's lambda can read it without a capture.
static bool sSponsor;

class PerformanceShopTest : public CustomizationTest
{
  protected:
    // The base set-up runs first because the lines after it use Context. If Begin fails,
    // ASSERT_TRUE leaves SetUp at once and the test body does not run.
    void SetUp() override
    {
        CustomizationTest::SetUp();
        ASSERT_TRUE(Context->Begin(SHOP_KIND_PERFORMANCE));
        sSponsor = false;
        // The flag is read at the time of the call, so a test can switch the sponsor on or off
        // midway without setting the link again. Clearing the facts first leaves MegaLowClass as
        // the one field that can differ from zero.
        gCustomizationLinks.GetCurrentCareerEvent = [](CareerEventFacts *out) {
            std::memset(out, 0, sizeof(*out));
            out->MegaLowClass = sSponsor ? 1 : 0;
            return true;
        };
        // -1 means that no brand is chosen at that position; paying puts the entries back to it.
        for (int &brand : Context->chosenBrands)
            brand = -1;
        // A stock car that owns nothing yet.
        Context->ownedRide.GetUpgrades() = PerformanceUpgrades();
        // Purchases left in the garage would count as owned and lower the package prices the tests
        // expect.
        Bought().Clear();
    }
    // A package of the demo's engine parts 0.. with the given prices and brand counts.
    static PerformancePackage MakePackage(const std::vector<int> &prices, const std::vector<int> &brands = {})
    {
        PerformancePackage package;
        std::memset(&package, 0, sizeof(package));
        package.Category = PERF_PACKAGE_TYPE_ENGINE;
        package.Level = 1;
        package.PartCount = (uint32_t)prices.size();
        for (size_t i = 0; i < prices.size(); i++)
        {
            // The demo part is copied first, which gives the part its Id, and price and brands are
            // overwritten afterwards. In the other order the copy would undo them.
            const PerformancePart *demo = gPerformanceLinks.GetPart(16 + (int)i);
            if (demo != nullptr)
                package.Parts[i] = *demo;
            package.Parts[i].Price = prices[i];
            package.Parts[i].BrandChoiceCount = i < brands.size() ? brands[i] : 0;
            // The ids tell both the part and the brand: part 1 gets 200 to 207, so 201 is its
            // second brand. All eight are filled even if BrandChoiceCount is smaller.
            for (int b = 0; b < 8; b++)
                package.Parts[i].BrandIds[b] = 100 * ((int)i + 1) + b;
        }
        return package;
    }
    static PurchaseRecord &Bought() { return Garage().CareerCars[0].Purchases; }
};

// Four parts sum to 5610: 90 % is 5049 and the rest, 561, is the saving; with the sponsor it is
// 4488 and 1122. Fractions are cut from the price: 1333 gives 1199.7, so 1199 to pay and 134
// saved. With part 0 installed and parts 1 and 2 owned (0x6), one part is left, which gets no
// discount and costs its full 777.
TEST_F(PerformanceShopTest, PackagePriceCountsOnlyThePartsStillToBuy)
{
    struct Case
    {
        const char *Name;
        std::vector<int> Prices;
        unsigned Installed, Owned; // bit n: part n
        bool Sponsor;
        int Price, Savings;
    } cases[] = {
        {"four to buy: 90 %", {1000, 1500, 2333, 777}, 0, 0, false, 5049, 561},
        {"four with the sponsor: 80 %", {1000, 1500, 2333, 777}, 0, 0, true, 4488, 1122},
        {"truncated", {1000, 333}, 0, 0, false, 1199, 134},
        {"one left costs its price", {1000, 1500, 2333, 777}, 0x1, 0x6, false, 777, 0},
        {"owned parts do not count", {1000, 1500, 2333}, 0, 0x1, false, 3449, 384},
        {"installed parts do not count", {1000, 1500, 2333}, 0x2, 0, true, 2666, 667},
        {"all owned: nothing", {1000, 1500}, 0x1, 0x2, false, 0, 0},
    };
    for (const Case &c : cases)
    {
        // Both records are emptied for each case, since marks from the case before would take
        // parts out of the sum.
        Bought().Clear();
        Context->ownedRide.GetUpgrades() = PerformanceUpgrades();
        const PerformancePackage package = MakePackage(c.Prices);
        for (uint32_t i = 0; i < package.PartCount; i++)
        {
            if (c.Installed & (1u << i))
                Context->ownedRide.GetUpgrades().InstallPart(package.Parts[i], true, false);
            // Owning and having installed are kept in separate places, the purchase record and the
            // upgrades. Either one alone takes a part out of the price.
            if (c.Owned & (1u << i))
                Bought().MarkPerformancePart(package.Parts[i].Id, -1);
        }
        // The sponsor is handed in as an argument here, while the next test goes through the
        // career event link.
        const PerformancePackagePrice price = PricePerformancePackage(package, c.Sponsor);
        EXPECT_EQ(price.Price, c.Price) << c.Name;
        EXPECT_EQ(price.Savings, c.Savings) << c.Name;
        // Sum is the undiscounted price of the parts still to buy, so what rounding takes from the
        // price turns up in the savings.
        EXPECT_EQ(price.Sum, price.Price + price.Savings) << c.Name;
    }
}

TEST_F(PerformanceShopTest, SponsorLimitsLevelsAndDeepensTheDiscountOfTheTablePrice)
{
    const PerformancePackage *engine = gPerformanceLinks.FindPackage(PERF_PACKAGE_TYPE_ENGINE, 1);
    ASSERT_NE(engine, nullptr);
    // Two parts are the least that earn a discount; with one, the percentages below would not
    // apply.
    ASSERT_GE(engine->PartCount, 2u);
    int sum = 0;
    for (uint32_t i = 0; i < engine->PartCount; i++)
        sum += engine->Parts[i].Price;

    struct Case
    {
        int GameMode;
        bool Sponsor;
        int Limit, Percent;
    } cases[] = {
        {0, true, 3, 90}, // outside the career the sponsor does not count
        {GAME_MODE_CAREER, false, 3, 90},
        {GAME_MODE_CAREER, true, 2, 80},
    };
    for (const Case &c : cases)
    {
        // The mode and the flag are set together because the sponsor takes effect only with both:
        // the level limit falls from 3 to 2 and the price from 90 to 80 %.
        TheFEDatabase.GameMode = c.GameMode;
        sSponsor = c.Sponsor;
        EXPECT_EQ(GetPerformanceLevelLimit(), c.Limit) << c.GameMode << c.Sponsor;
        int price = -1, savings = -1;
        ASSERT_TRUE(GetPerformancePackagePrice(PERF_PACKAGE_TYPE_ENGINE, 1, &price, &savings));
        EXPECT_EQ(price, sum * c.Percent / 100);
        EXPECT_EQ(savings, sum - price);
    }
    // Category 42 has no package. The call returns false but still writes both outputs, which is
    // why they start at -1 and must end at 0.
    int price = -1, savings = -1;
    EXPECT_FALSE(GetPerformancePackagePrice(42, 1, &price, &savings));
    EXPECT_EQ(price, 0);
    EXPECT_EQ(savings, 0);
}

TEST_F(PerformanceShopTest, PayingForAPackageRecordsEachNewPartWithItsBrand)
{
    const PerformancePackage package = MakePackage({1000, 2000, 3000});
    Bought().MarkPerformancePart(package.Parts[1].Id, 55); // bought before, later removed
    // The session keeps just a pointer to the package, so the local has to live until the payment
    // has cleared it.
    Context->chosenPackage = &package;
    Context->chosenBrands[0] = 7;
    Context->chosenBrands[2] = 9;
    gShop.Cash = 10000;
    // Parts 0 and 2 are new, 1000 + 3000 = 4000, and 90 % of that is 3600. Part 1 is already in
    // the record and is neither charged nor recorded again.
    PayForPerformancePackage(package);
    EXPECT_EQ(gShop.Cash, 10000 - 3600) << "two parts charged at 90 %";
    // PurchaseList runs in the order of buying, not by part number: 55 was marked before the
    // payment, then 7 for part 0 and 9 for part 2 were added.
    EXPECT_EQ(Bought().PurchaseList[0], 55);
    EXPECT_EQ(Bought().PurchaseList[1], 7);
    EXPECT_EQ(Bought().PurchaseList[2], 9);
    EXPECT_EQ(Bought().MoneySpent, 4000) << "the full prices of the new parts";
    for (int brand : Context->chosenBrands)
        EXPECT_EQ(brand, -1);
    EXPECT_EQ(Context->chosenPackage, nullptr);

    // A payment above the cash leaves 0.
    const PerformancePart part = MakePackage({900}).Parts[0];
    Context->chosenPerfPart = &part;
    // A single part takes its brand from position 0. The record then grows by a fourth entry, and
    // the money spent goes from 4000 to 4900, the full 900 even though the cash was 500.
    Context->chosenBrands[0] = 4;
    gShop.Cash = 500;
    PayForSinglePerformancePart(part);
    EXPECT_EQ(gShop.Cash, 0);
    EXPECT_EQ(Bought().PurchaseList[3], 4);
    EXPECT_EQ(Bought().MoneySpent, 4900);
    EXPECT_EQ(Context->chosenPerfPart, nullptr);
}

TEST_F(PerformanceShopTest, RemovingACategoryTouchesOnlyTheGivenRide)
{
    const PerformancePackage *engine = gPerformanceLinks.FindPackage(PERF_PACKAGE_TYPE_ENGINE, 1);
    const PerformancePackage *brakes = gPerformanceLinks.FindPackage(PERF_PACKAGE_TYPE_BRAKES, 1);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(brakes, nullptr);
    Context->InstallPackage(*engine, nullptr);
    Context->InstallPackage(*brakes, nullptr);
    // Both rides have to hold both packages before the removal; otherwise the checks could not
    // tell a removed part from one that was not there.
    Context->DiscardPreview();
    // With a ride given, the engine parts leave that ride alone and it becomes the one last shown.
    // The null call further down works on the owned ride instead, and its result is stored.
    RemovePerformanceCategory(PERF_PACKAGE_TYPE_ENGINE, &Context->previewRide);
    EXPECT_FALSE(Context->previewRide.GetUpgrades().IsPartInstalled(engine->Parts[0].Id));
    EXPECT_TRUE(Context->previewRide.GetUpgrades().IsPartInstalled(brakes->Parts[0].Id));
    EXPECT_TRUE(Context->ownedRide.GetUpgrades().IsPartInstalled(engine->Parts[0].Id));
    EXPECT_EQ(gShop.LastShown, &Context->previewRide);
    RemovePerformanceCategory(PERF_PACKAGE_TYPE_ENGINE, nullptr);
    EXPECT_FALSE(Context->ownedRide.GetUpgrades().IsPartInstalled(engine->Parts[0].Id));
    EXPECT_EQ(Context->ownedRide.GetUpgrades().GetLevel(PERF_PACKAGE_TYPE_ENGINE), 0);
    ExpectStoredRideIsCommitted("removal");
}

TEST_F(PerformanceShopTest, BrandChoicesKeepTheirPartsPositions)
{
    // The first part has no brand choice, the second three brands, the third one brand.
    const PerformancePackage package = MakePackage({1000, 2000, 3000}, {0, 3, 1});
    Context->chosenPackage = &package;
    PerformanceBrandChoice choices[PERFORMANCE_BRAND_CHOICES];
    // The array is packed, two entries for three parts, so an entry's index is not the part's
    // index. Position keeps the link back to the package: entry 0 belongs to part 1 and entry 1 to
    // part 2.
    ASSERT_EQ(CollectPerformanceBrandChoices(false, choices, PERFORMANCE_BRAND_CHOICES), 2);
    EXPECT_EQ(choices[0].Position, 1);
    EXPECT_EQ(choices[0].Enabled, 1);
    EXPECT_EQ(choices[1].Position, 2);
    EXPECT_EQ(choices[1].Enabled, 0) << "one brand takes no input";
    EXPECT_FALSE(StepPerformanceBrand(&choices[1], 1));

    // Left wraps from the last brand to the first, right from the first to the last.
    const struct
    {
        int Direction, Index;
    } steps[] = {{-1, 2}, {-1, 1}, {1, 2}, {1, 0}, {1, 1}};
    // A step of 1 raises the index and -1 lowers it, round a ring of three: 0, 2, 1, 2, 0, 1.
    for (const auto &step : steps)
    {
        EXPECT_TRUE(StepPerformanceBrand(&choices[0], step.Direction));
        EXPECT_EQ(choices[0].Index, step.Index);
    }

    // The brands are written back by Position. Entry 0 stands at index 1, so part 1 gets 200 + 1 =
    // 201; the entry that takes no input still stores its one brand, 300; part 0 has no entry and
    // stays at -1.
    StoreChosenBrands(choices, 2);
    EXPECT_EQ(Context->chosenBrands[0], -1);
    EXPECT_EQ(Context->chosenBrands[1], 201);
    EXPECT_EQ(Context->chosenBrands[2], 300);

    gShop.Cash = 100000;
    // Pays, installs and stores the ride in one call. Paying also clears the chosen package, which
    // is why the same call returns false further down.
    ASSERT_TRUE(CompleteBrandPurchase());
    EXPECT_EQ(Bought().PurchaseList[0], -1);
    EXPECT_EQ(Bought().PurchaseList[1], 201) << "the second part's brand lands on the second part";
    EXPECT_EQ(Bought().PurchaseList[2], 300);
    EXPECT_TRUE(Context->ownedRide.GetUpgrades().IsPartInstalled(package.Parts[1].Id));
    ExpectStoredRideIsCommitted("brand purchase");
    EXPECT_FALSE(CompleteBrandPurchase()) << "nothing chosen any more";

    // A single part gets its one choice, enabled.
    Context->chosenPerfPart = &package.Parts[0];
    // True asks for the part in chosenPerfPart instead of the package. It gets an entry even with
    // no brands, unlike part 0 in the package list above.
    ASSERT_EQ(CollectPerformanceBrandChoices(true, choices, PERFORMANCE_BRAND_CHOICES), 1);
    EXPECT_EQ(choices[0].Position, 0);
    EXPECT_EQ(choices[0].Enabled, 1);
    EXPECT_EQ(GetPerformanceBrand(choices[0]), -1) << "a part without brands shows none";
}

// Torque is scaled by 1000 before it is shown: 0.320 - 0.300 gives 20 in metric units and about
// 14.75 otherwise. Power is shown as it is in metric units, 15, and as about 20.12 otherwise. A
// preview below the owned value gives a negative gain.
TEST_F(PerformanceShopTest, GainsShowInTheProfilesUnits)
{
    const struct
    {
        bool Metric;
        float OwnedTorque, PreviewTorque, Torque;
        float OwnedPower, PreviewPower, Power;
    } cases[] = {
        {true, 0.300f, 0.320f, 20.0f, 150.0f, 165.0f, 15.0f},
        {false, 0.300f, 0.320f, 20.0f * 0.7375621f, 150.0f, 165.0f, 15.0f * 1.34102209f},
        {false, 0.320f, 0.300f, -20.0f * 0.7375621f, 165.0f, 150.0f, -15.0f * 1.34102209f},
        {true, 0.300f, 0.300f, 0.0f, 150.0f, 150.0f, 0.0f},
    };
    for (const auto &c : cases)
    {
        // The difference of two floats such as 0.320 and 0.300 is not exact and is then scaled up,
        // so the comparison needs a tolerance.
        EXPECT_NEAR(GetShownTorqueGain(c.OwnedTorque, c.PreviewTorque, c.Metric), c.Torque, 1e-3f) << c.Metric;
        EXPECT_NEAR(GetShownPowerGain(c.OwnedPower, c.PreviewPower, c.Metric), c.Power, 1e-3f) << c.Metric;
    }
}
