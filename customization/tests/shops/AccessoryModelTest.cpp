// The model questions of the wheel, accessory, unique and HUD shops: which rims belong to a brand
// for a car, the brand rows and names, the component slots a trunk-audio layout provides, trying a
// unique performance part on the preview only, and the HUD preview's dial face by engine speed.
#include "customization/tests/CustomizationTestData.h"

#include "cars/parts/CarSlots.h"
#include "customization/paint/HudColourPreview.h"
#include "customization/shops/RimBrands.h"
#include "customization/shops/ShopPartQuestions.h"

#include <cstring>
#include <string>

// Puts direct questions to the shop model functions and compares the answers with small tables of
// cases, many of them placed on either side of a limit. The rim, audio and unique part tests begin
// a shop context first, while the brand list is read without one. Two tests replace an unlock
// function in gCustomizationLinks, and do so only after their ordinary checks, because each later
// answer depends on the replacement.
TEST_F(CustomizationTest, RimsBelongToABrandWhenTheyFitTheCar)
{
    ASSERT_TRUE(Context->Begin(SHOP_KIND_PARTS));
    const int coupe = CarType("COUPE"), muscle = CarType("MUSCLE");
    const uint32_t enkora = bStringHash("ENKORA"), veloce = bStringHash("VELOCE");
    // Each row asks one car about one rim and one brand key. The same rim appears with different
    // cars or keys, so that a single difference decides the answer.
    const struct
    {
        int CarType;
        const char *Rim;
        uint32_t Brand;
        bool Matches;
    } cases[] = {
        {coupe, "ENKORA_RS_16", enkora, true},
        {coupe, "ENKORA_RS_16", veloce, false},       // another brand
        {coupe, "VELOCE_FORGED_18", veloce, false},   // made for the muscle car's wheels
        {muscle, "VELOCE_FORGED_18", veloce, true},
        {coupe, "HOSHIRO_TWIST_18", bStringHash("HOSHIRO"), false},
        {coupe, "RIM_STOCK_16", RIM_BRAND_STOCK, true}, // a stock rim under the stock key
        {coupe, "RIM_SPORT_17", RIM_BRAND_STOCK, false},
        {coupe, "SPINNER_BLADE_17", bStringHash("SPINNER"), true},
    };
    for (const auto &c : cases)
    {
        // The rim is looked up for the car being asked about and must exist there. Otherwise a
        // false result could come from a null rim and not from the brand or the fit.
        const CarPart *rim = TheCarPartDatabase.FindPart(c.CarType, CARSLOT_FRONT_WHEEL, bStringHash(c.Rim), nullptr, -1);
        ASSERT_NE(rim, nullptr) << c.Rim;
        EXPECT_EQ(RimMatchesBrand(c.CarType, rim, c.Brand), c.Matches) << c.Rim;
    }
    // A missing rim is not taken for a stock one, even under the stock key.
    EXPECT_FALSE(RimMatchesBrand(coupe, nullptr, RIM_BRAND_STOCK));
    // A rim the career has not unlocked belongs to no brand.
    const CarPart *rim = TheCarPartDatabase.FindPart(coupe, CARSLOT_FRONT_WHEEL, bStringHash("ENKORA_RS_16"), nullptr, -1);
    // This is the rim and brand that matched in the first row, so the unlock answer is the only
    // thing that has changed.
    gCustomizationLinks.IsPartUnlocked = [](int, int, const CarPart *, int) { return false; };
    EXPECT_FALSE(RimMatchesBrand(coupe, rim, enkora));
}

TEST_F(CustomizationTest, BrandRowsEndWithTheStockEntryAndNameTheirBrands)
{
    int count = 0;
    const RimBrandEntry *row = GetRimBrandList(CarType("COUPE"), &count);
    ASSERT_NE(row, nullptr);
    // Which of the two lists a car gets is left open here. The checks below use count and hold for
    // both.
    ASSERT_TRUE(count == RIM_BRAND_LIST_A_SIZE || count == RIM_BRAND_LIST_B_SIZE);
    EXPECT_EQ(row[count - 1].Brand, RIM_BRAND_STOCK);
    EXPECT_EQ(row[count - 1].Icon, RIM_STOCK_ICON);
    EXPECT_EQ(row[count - 1].Label, RIM_STOCK_LABEL);
    // Stops before the last row, because the stock entry has its own fixed icon and label, checked
    // above.
    for (int i = 0; i + 1 < count; i++)
    {
        // The key must survive the way back: BrandName gives the text, and hashing that text gives
        // the key again. The icon key is built from the same text, so ENKORA leads to
        // DECAL_ICON_ENKORA.
        const char *name = BrandName(row[i].Brand);
        ASSERT_NE(name, nullptr) << i;
        EXPECT_EQ(row[i].Brand, bStringHash(name));
        EXPECT_EQ(row[i].Icon, bStringHash((std::string("DECAL_ICON_") + name).c_str())) << "the brand's logo";
        for (int j = 0; j < i; j++)
            EXPECT_NE(row[j].Brand, row[i].Brand) << "brands appear once";
    }
    GetRimBrandList(-1, &count);
    EXPECT_EQ(count, RIM_BRAND_LIST_B_SIZE) << "no car type: list B";
    // An unknown brand key gives null, whereas a null part gives an empty string below. Only the
    // second result can be printed without a check.
    EXPECT_EQ(BrandDisplayName(0x12345678u), nullptr) << "a key outside the table";
    EXPECT_STREQ(BrandName(bStringHash("ENKORA")), "ENKORA");
    EXPECT_STREQ(GetPartDisplayName(nullptr), "");
}

TEST_F(CustomizationTest, TrunkAudioLayoutsProvideComponentSlotsByLevelAndCarType)
{
    // The slots start at 35 and Last is included. Level 1 on car type 0 gives 35 and 36, level 4
    // gives 35 alone, and level 0 gives 34, one below the start, which makes the range empty.
    const struct
    {
        int Level, CarType, Last;
    } cases[] = {
        {1, 0, 36},  {1, 9, 38},  {2, 0, 38},  {2, 10, 40}, {3, 0, 39}, {3, 13, 40},
        {3, 8, 46},  {4, 0, 35},  {7, 9, 35},  {0, 0, 34},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetTrunkAudioLastSlot(c.Level, c.CarType), c.Last) << "level " << c.Level << " car " << c.CarType;

    ASSERT_TRUE(Context->Begin(SHOP_KIND_AUDIO));
    RideInfo &ride = Context->ownedRide;
    ride.SetPart(CARSLOT_TRUNK_AUDIO, Part("COUPE", CARSLOT_TRUNK_AUDIO, "COUPE_TRUNK_AUDIO_L2"));
    ASSERT_NE(ride.GetPart(CARSLOT_TRUNK_AUDIO), nullptr);
    // The loop begins below the range and ends above it, so both edges are tested. The level 2
    // layout on the coupe allows 35 to 38, which agrees with the table row for level 2 and car
    // type 0.
    for (int slot = 33; slot <= 47; slot++)
        EXPECT_EQ(IsTrunkAudioSlotAllowed(ride, slot), slot >= 35 && slot <= 38) << slot;
    ride.SetPart(CARSLOT_TRUNK_AUDIO, nullptr);
    EXPECT_FALSE(IsTrunkAudioSlotAllowed(ride, 35)) << "no layout";
}

TEST_F(CustomizationTest, AUniquePerformancePartIsTriedOnThePreviewOnly)
{
    ASSERT_TRUE(Context->Begin(SHOP_KIND_UNIQUE));
    Context->MarkUniquePerformancePart(3);
    EXPECT_EQ(Context->previewRide.GetUpgrades().FixedFlags[3], 1);
    EXPECT_EQ(Context->ownedRide.GetUpgrades().FixedFlags[3], 0);
    EXPECT_EQ(gShop.LastShown, &Context->previewRide);
    // Marking category 4 clears the flag of category 3, so only one unique part is on trial at a
    // time and trials do not add up.
    Context->MarkUniquePerformancePart(4);
    EXPECT_EQ(Context->previewRide.GetUpgrades().FixedFlags[3], 0) << "the preview starts from the owned car";
    // These two values lie directly below and above the valid categories. Flag 4 is still set
    // afterwards, so the call turns them away before the preview is copied afresh from the owned
    // car.
    Context->MarkUniquePerformancePart(-1);
    Context->MarkUniquePerformancePart(NUM_PERFORMANCE_CATEGORIES);
    EXPECT_EQ(Context->previewRide.GetUpgrades().FixedFlags[4], 1) << "out of range: nothing";
    // Unlike marking, installing writes to the owned ride, and the stored ride has to follow.
    Context->InstallUniquePerformancePart(4);
    EXPECT_EQ(Context->ownedRide.GetUpgrades().FixedFlags[4], 1);
    ExpectStoredRideIsCommitted("unique performance part");
}

TEST_F(CustomizationTest, TheHudPreviewFaceFollowsTheEngineSpeed)
{
    // The maximum engine speed picks the face, with steps at 10000 and 9000. The redline picks the
    // marker within that face, so the same redline can give two markers: 7000 shows 7500 on the
    // 9500 face but 7000 on the 8500 face. Zeros fall to the lowest face and its lowest marker.
    const struct
    {
        float MaxRpm, Redline;
        const char *Face;
        const char *Marker;
    } cases[] = {
        {10000.0f, 9000.0f, "3RDPERSON_10500LINES_CUSTOM_%02d", "3RDPERSON_REDLINE_9000"},
        {10000.0f, 8999.0f, "3RDPERSON_10500LINES_CUSTOM_%02d", "3RDPERSON_REDLINE_8500"},
        {9999.0f, 8000.0f, "3RDPERSON_9500LINES_CUSTOM_%02d", "3RDPERSON_REDLINE_8000"},
        {9000.0f, 7000.0f, "3RDPERSON_9500LINES_CUSTOM_%02d", "3RDPERSON_REDLINE_7500"},
        {8999.0f, 7000.0f, "3RDPERSON_8500LINES_CUSTOM_%02d", "3RDPERSON_REDLINE_7000"},
        {7999.0f, 6500.0f, "3RDPERSON_7500LINES_CUSTOM_%02d", "3RDPERSON_REDLINE_6000"},
        {0.0f, 0.0f, "3RDPERSON_7500LINES_CUSTOM_%02d", "3RDPERSON_REDLINE_5500"},
    };
    for (const auto &c : cases)
    {
        const HudDialFace face = ChooseHudDialFace(c.MaxRpm, c.Redline);
        // The face is a format string with its %02d still open, so the comparison is with the
        // unfilled text.
        EXPECT_STREQ(face.FaceFormat, c.Face) << c.MaxRpm;
        EXPECT_STREQ(face.Marker, c.Marker) << c.MaxRpm << " " << c.Redline;
    }
    const CarPart *colour = Part("COUPE", CARSLOT_HUD_BACKING_COLOUR, "COUPE_HUD_COLOUR_GOLD");
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(IsHudColourUnlocked(colour));
    // The replacement unlocks levels below 3 of category 23. Gold has level 3 and is refused,
    // while cyan still passes, which shows that the colour's own level is handed over.
    gCustomizationLinks.IsUnlockedByCareer = [](int, int category, int level) { return category == 23 && level < 3; };
    EXPECT_FALSE(IsHudColourUnlocked(colour)) << "a level 3 colour";
    EXPECT_TRUE(IsHudColourUnlocked(Part("COUPE", CARSLOT_HUD_BACKING_COLOUR, "COUPE_HUD_COLOUR_CYAN")));
    EXPECT_FALSE(IsHudColourUnlocked(nullptr));
}
