// The shops' slot tables and part questions on the demo garage's career car.
#include "customization/shops/ShopPartQuestions.h"
#include "customization/shops/ShopSlotMaps.h"
#include "customization/tests/CustomizationTestData.h"

#include "base/StringHash.h"
#include "performance/PerformanceLinks.h"

// The slot functions are called while the table is being filled, so the loop below only compares
// stored answers. An answer of 169 means that no slot fits, for example a fifth colour in a layer
// that has four.
TEST(ShopSlotMapsTest, SlotTables)
{
    struct Case
    {
        const char *What;
        int Got;
        int Expected;
    };
    // Layers 64 to 67 own four colour slots each, starting at 77. Colour 3 of layer 66 is 77 + 2 *
    // 4 + 2 = 87, and moving slot 78 to layer 66 adds two layers of four, giving 86. Texture slots
    // 97 to 152 fall into seven zones of eight: slot 152 is (152 - 97) / 8 = 6 zones past 52, so
    // 58. A wide body shifts zones 55 and 58 by four and leaves 54 alone.
    const Case cases[] = {
        {"colour 3 of layer 66", GetVinylColourSlot(66, 3), 87},
        {"colour 1 of layer 68", GetVinylColourSlot(68, 1), 169},
        {"colour 5 of layer 64", GetVinylColourSlot(64, 5), 169},
        {"colour 4 of layer 67", GetVinylColourSlot(67, 4), 92},
        {"78 to layer 66", MoveColourSlotToLayer(78, 66), 86},
        {"92 to layer 64", MoveColourSlotToLayer(92, 64), 80},
        {"a non-colour slot", MoveColourSlotToLayer(10, 2), 18},
        {"a move out of the slots", MoveColourSlotToLayer(10, 64), 169},
        {"texture 97", GetDecalZoneForTextureSlot(97), 52},
        {"texture 104", GetDecalZoneForTextureSlot(104), 52},
        {"texture 105", GetDecalZoneForTextureSlot(105), 53},
        {"texture 152", GetDecalZoneForTextureSlot(152), 58},
        {"texture 153", GetDecalZoneForTextureSlot(153), 169},
        {"texture 96", GetDecalZoneForTextureSlot(96), 169},
        {"wide-body zone of 55", GetWidebodyDecalZone(55), 59},
        {"wide-body zone of 58", GetWidebodyDecalZone(58), 62},
        {"wide-body zone of 54", GetWidebodyDecalZone(54), 54},
        {"colour slot 77 of 64", IsColourSlotOfLayer(64, 77), 1},
        {"colour slot 81 of 64", IsColourSlotOfLayer(64, 81), 0},
        {"colour slot 92 of 67", IsColourSlotOfLayer(67, 92), 1},
        {"colour slot of layer 68", IsColourSlotOfLayer(68, 93), 0},
        {"vinyl colour 76", IsVinylColourSlot(76), 0},
    };
    // The rows share one expectation line, so the text in What is what tells a failing row from
    // the others.
    for (const Case &c : cases)
        EXPECT_EQ(c.Got, c.Expected) << c.What;

    // A paint kind is the hash of its name, and slot 72 answers 0 because it has no kind. Slot 85
    // is the first colour slot of layer 66, so it belongs to the vinyl colours.
    EXPECT_EQ(GetPaintKindForSlot(63), bStringHash("GLOSS"));
    EXPECT_EQ(GetPaintKindForSlot(68), bStringHash("HOSE"));
    EXPECT_EQ(GetPaintKindForSlot(70), 0xD6640DFFu);
    EXPECT_EQ(GetPaintKindForSlot(74), bStringHash("RIM"));
    EXPECT_EQ(GetPaintKindForSlot(85), bStringHash("VINYL"));
    EXPECT_EQ(GetPaintKindForSlot(72), 0u);
    EXPECT_EQ(GetPartCameraView(9), 42954898u);
    EXPECT_EQ(GetPartCameraView(66), 456822227u);
    // Slot 30 has a camera view but no animation view: the first lookup still gives a hash where
    // the second gives 0, so callers have to handle the two answers separately.
    EXPECT_EQ(GetPartCameraView(30), 1959693323u);
    EXPECT_EQ(GetPartAnimView(66), 3604026852u);
    EXPECT_EQ(GetPartAnimView(6), 2489228229u);
    EXPECT_EQ(GetPartAnimView(30), 0u);
    EXPECT_NE(GetCategoryLabel(8), 0u);
    EXPECT_EQ(GetCategoryIcon(9), 0u);
    EXPECT_NE(GetVinylGroupIcon(27), GetVinylGroupIcon(26));
    EXPECT_EQ(GetVinylGroupIcon(28), 0u);
}

// GetRaceModeMask takes no arguments. It reads the game mode, the stored race type and the shop's
// entry kind from global state, so each row has to set all three before asking.
TEST(ShopSlotMapsTest, RaceModeMask)
{
    struct Case
    {
        int GameMode, SubState, Origin, Mask;
    };
    // The mask is a set of bits. In mode 8 the race type picks one bit, such as 256 for type 4,
    // while type 7 gives 504 = 8 + 16 + 32 + 64 + 128 + 256. In mode 1 the entry kind decides:
    // kind 1 gives 2, and kind 0 gives 2 + 4 = 6.
    const Case cases[] = {{1, 0, 1, 2}, {1, 0, 0, 6},  {2, 9, 1, 2},   {2, 3, 1, 1},   {8, 0, 0, 32},
                          {8, 4, 0, 256}, {8, 5, 0, 128}, {8, 7, 0, 504}, {8, -1, 0, 32}, {0, 0, 0, 1}};
    // (A stored race type of -1 is damaged and reads as type 0.)
    for (const Case &c : cases)
    {
        TheFEDatabase.GameMode = c.GameMode;
        TheFEDatabase.GetRaceOptions().SetRaceType(c.SubState);
        TheShopSession.entryKind = c.Origin;
        EXPECT_EQ(GetRaceModeMask(), c.Mask) << c.GameMode << "/" << c.SubState << "/" << c.Origin;
    }
    // The three globals outlive this test, so they go back to zero. Otherwise the last row's
    // neighbours in the run would start with a leftover mode or entry kind.
    TheFEDatabase.GameMode = 0;
    TheFEDatabase.GetRaceOptions().SetRaceType(0);
    TheShopSession.entryKind = 0;
}

// Opens a parts shop on the demo car for each test. The questions under test take no ride
// argument, so a test changes the context's owned ride first and then asks.
class PartQuestionsTest : public CustomizationTest
{
  protected:
    void SetUp() override
    {
        // The base set-up has to come first, because Begin is called on the Context it provides.
        CustomizationTest::SetUp();
        ASSERT_TRUE(Context->Begin(SHOP_KIND_PARTS));
    }
    void SetPart(int slot, const char *name) { Context->ownedRide.SetPart(slot, Part("COUPE", slot, name)); }
};

TEST_F(PartQuestionsTest, LayerShownWithAFullVinyl)
{
    // Emptying the four layers first removes whatever the demo car wears, so the answers below
    // depend on layers 64 to 67 as set here.
    for (int layer = 64; layer <= 67; layer++)
        Context->ownedRide.SetPart(layer, nullptr);
    SetPart(67, "VINYL_FULL_ART");
    SetPart(67, "COUPE_VINYL_FULL_ART");
    EXPECT_EQ(GetLayerPartForDisplay(64), nullptr); // layers 64..66 empty: layer 64's own (none)
    EXPECT_EQ(GetLayerPartForDisplay(67), Context->ownedRide.GetPart(67));
    EXPECT_TRUE(LayerHasFullVinyl(67));
    // With 169 in place of a layer the answer is still true while layer 67 holds the full vinyl,
    // whereas 64, an empty layer, and 63, just below the layers, answer false.
    EXPECT_TRUE(LayerHasFullVinyl(169));
    EXPECT_FALSE(LayerHasFullVinyl(64));
    EXPECT_FALSE(LayerHasFullVinyl(63));
    // While layer 67 holds a full vinyl, layers 64 to 66 answer with one shared part. The stripes
    // sit in 65, yet 64 and 66 show them too.
    SetPart(65, "COUPE_VINYL_STRIPES");
    EXPECT_EQ(GetLayerPartForDisplay(64), Context->ownedRide.GetPart(65));
    EXPECT_EQ(GetLayerPartForDisplay(66), Context->ownedRide.GetPart(65));
    EXPECT_EQ(GetLayerPartForDisplay(63), nullptr);
    Context->ownedRide.SetPart(67, nullptr);
    EXPECT_EQ(GetLayerPartForDisplay(64), nullptr); // no full vinyl: each layer its own
    EXPECT_TRUE(HasVinylInLayer(65));
    EXPECT_FALSE(HasVinylInLayer(13));
    EXPECT_FALSE(PreviewHasFullVinyl());
}

TEST_F(PartQuestionsTest, InstalledPartsAndPaintableSlots)
{
    // Fresh upgrades make sure that no brake part is installed before the brake paint question is
    // asked.
    Context->ownedRide.GetUpgrades() = PerformanceUpgrades();
    // A stock engine fills the slot but still counts as stock, and engine paint stays closed. The
    // race engine reaches level three, which opens it.
    SetPart(CARSLOT_ENGINE, "COUPE_ENGINE");
    EXPECT_TRUE(IsSlotEmptyOrStock(CARSLOT_ENGINE));
    EXPECT_FALSE(IsEngineLevelThreeOrMore());
    EXPECT_FALSE(IsCurrentOptionPaintable(CARSLOT_PAINT_ENGINE));
    SetPart(CARSLOT_ENGINE, "COUPE_ENGINE_RACE");
    EXPECT_TRUE(IsEngineLevelThreeOrMore());
    EXPECT_TRUE(IsCurrentOptionPaintable(CARSLOT_PAINT_ENGINE));
    EXPECT_TRUE(IsPartInSlot(CARSLOT_ENGINE, Part("COUPE", CARSLOT_ENGINE, "COUPE_ENGINE_RACE")));
    // Slot 170 is refused even with a null part, so an out-of-range slot does not pass as an empty
    // one.
    EXPECT_FALSE(IsPartInSlot(170, nullptr));

    EXPECT_TRUE(IsCurrentOptionPaintable(CARSLOT_BASE_PAINT));
    EXPECT_FALSE(IsCurrentOptionPaintable(CARSLOT_PAINT_BRAKE));
    // Brake paint depends on the performance upgrades, not on a part in a slot: installing part 41
    // turns the answer from false to true.
    Context->ownedRide.GetUpgrades().InstallPartById(41, true, true);
    EXPECT_TRUE(HasBrakePaintUpgrade());
    EXPECT_TRUE(IsCurrentOptionPaintable(CARSLOT_PAINT_BRAKE));

    SetPart(CARSLOT_SPOILER, "COUPE_SPOILER_WING");
    EXPECT_TRUE(IsCurrentOptionPaintable(CARSLOT_PAINT_SPOILER));
    Context->ownedRide.SetPart(CARSLOT_ROOF, Part("COUPE", CARSLOT_ROOF, "COUPE_ROOF")); // level 0
    EXPECT_FALSE(IsCurrentOptionPaintable(CARSLOT_PAINT_ROOF));
    SetPart(CARSLOT_FRONT_WHEEL, "RIM_SPORT_17"); // carries a spinner texture
    EXPECT_TRUE(IsCurrentOptionPaintable(CARSLOT_PAINT_SPINNER));
    EXPECT_FALSE(IsCurrentOptionPaintable(CARSLOT_MISC));
    // The same slot changes its answer with the paint mode alone, so this mode has to be set
    // before asking about the misc slot.
    Context->paintMode = PAINT_MODE_VINYL_LAYERS;
    EXPECT_TRUE(IsCurrentOptionPaintable(CARSLOT_MISC));
}

// Two packages of one category: part 10 (level 1) is replaced by part 11 (level 2), which it
// lists among the parts it removes; part 12 (level 1) removes nothing.
static PerformancePackage sPackages[2];

// Zero fill comes first, then -1 in the id lists and stats. Left at 0, an unused list entry would
// look like a part number.
static void MakePackages()
{
    memset(sPackages, 0, sizeof(sPackages));
    for (int p = 0; p < 2; p++)
    {
        sPackages[p].Category = PERF_PACKAGE_TYPE_ENGINE;
        sPackages[p].Level = p + 1;
        for (PerformancePart &part : sPackages[p].Parts)
        {
            for (int32_t &id : part.Removes)
                id = -1;
            for (int32_t &id : part.Prerequisites)
                id = -1;
            for (float &stat : part.Stats)
                stat = -1.0f;
        }
    }
    sPackages[0].PartCount = 2;
    sPackages[0].Parts[0].Id = 10;
    // The order of this list matters: part 9 stands before part 11, and the test below relies on 9
    // being found first once both are installed.
    sPackages[0].Parts[0].Removes[0] = 9;
    sPackages[0].Parts[0].Removes[1] = 11;
    sPackages[0].Parts[1].Id = 12;
    sPackages[1].PartCount = 1;
    sPackages[1].Parts[0].Id = 11;
}

TEST_F(PartQuestionsTest, SupersededPerformanceEntries)
{
    MakePackages();
    // These lambdas become plain function pointers and so cannot capture anything. That is why the
    // packages are a file-level array.
    gPerformanceLinks.GetPackageCount = [] { return 2; };
    gPerformanceLinks.GetPackage = [](int n) -> const PerformancePackage * { return &sPackages[n]; };
    PerformanceUpgrades &upgrades = Context->ownedRide.GetUpgrades();
    upgrades = PerformanceUpgrades();
    const PerformancePart &entry = sPackages[0].Parts[0];
    EXPECT_FALSE(IsEntrySuperseded(entry));
    // Part 11 is in the level 2 package and part 10 in the level 1 package, so 10 is superseded.
    // The count is 1, as part 12 lists no alternatives.
    upgrades.Installed[11] = 1;
    EXPECT_TRUE(IsEntrySuperseded(entry));
    EXPECT_EQ(CountSupersededEntries(sPackages[0]), 1);
    EXPECT_FALSE(ArePackagePartsInstalled(sPackages[0]));
    EXPECT_TRUE(ArePackagePartsInstalled(sPackages[1]));
    // The first installed alternative decides: part 9 is in no package, so nothing supersedes.
    upgrades.Installed[9] = 1;
    EXPECT_FALSE(IsEntrySuperseded(entry));
    // An alternative of a lower or equal level does not supersede.
    EXPECT_FALSE(IsEntrySuperseded(sPackages[1].Parts[0]));
}

TEST_F(PartQuestionsTest, OwnershipAndUnlockTestsAskTheCareer)
{
    const CarPart *scoop = Part("COUPE", CARSLOT_ROOF, "COUPE_ROOF_SCOOP");
    EXPECT_FALSE(IsPartOwned(CARSLOT_ROOF, scoop));
    Garage().CareerCars[0].MarkPartOwned(CARSLOT_ROOF, scoop);
    EXPECT_TRUE(IsPartOwned(CARSLOT_ROOF, scoop));

    // Static variables let the captureless lambda record its arguments. Refusing category 39 alone
    // makes pearl paint locked and leaves the other paints open.
    static int lastMask, lastCategory, lastLevel;
    gCustomizationLinks.IsUnlockedByCareer = [](int mask, int category, int level) {
        lastMask = mask;
        lastCategory = category;
        lastLevel = level;
        return category != 39;
    };
    // The part's name decides the question: PEARL_L3 asks for category 39 at level 3, and METAL_L2
    // asks for category 38.
    const CarPart *pearl = Part("COUPE", CARSLOT_BASE_PAINT, "PEARL_L3_COLOR01");
    EXPECT_FALSE(IsPaintUnlocked(pearl));
    EXPECT_EQ(lastCategory, 39);
    EXPECT_EQ(lastLevel, 3);
    EXPECT_EQ(lastMask, 1);
    TheFEDatabase.GameMode = GAME_MODE_CAREER;
    EXPECT_TRUE(IsPaintUnlocked(Part("COUPE", CARSLOT_BASE_PAINT, "METAL_L2_COLOR01")));
    EXPECT_EQ(lastCategory, 38);
    EXPECT_EQ(lastMask, 4);
    // In the same game mode a decal is asked with mask 6, where the paint before it was asked with
    // mask 4.
    EXPECT_TRUE(IsDecalUnlocked(Part("COUPE", 120, "DECAL_STAR")));
    EXPECT_EQ(lastCategory, 23);
    EXPECT_EQ(lastMask, 6);
    TheFEDatabase.GameMode = 0;
    EXPECT_TRUE(IsPaintUnlocked(Part("COUPE", 80, "VINYL_L1_COLOR01"))); // vinyl paints are always open

    EXPECT_FALSE(AreAllPaintsLocked(CARSLOT_BASE_PAINT)); // glossy paints are open
    // One open paint is enough to make AreAllPaintsLocked false, so the link now has to refuse
    // every category before the answer turns true.
    gCustomizationLinks.IsUnlockedByCareer = [](int, int, int) { return false; };
    EXPECT_TRUE(AreAllPaintsLocked(CARSLOT_BASE_PAINT));
}
