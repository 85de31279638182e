// The unlock categories: the category of a slot and part, prices and points, the career
// conditions that open a level, buying parts for the career car, and the unlock tests that
// combine the codes, the career table and the unlock-all switch.
#include "fe/career/CareerUnlocks.h"

#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/RideInfo.h"
#include "customization/CustomizationLinks.h"
#include "cars/tests/CarTestData.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerGarageTables.h"
#include "fe/career/CareerLookups.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/PartUnlockTests.h"
#include "fe/career/PerformancePackageTable.h"
#include "feng/FEDatabase.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/CareerDatabaseWriter.h"
#include "tools/ChunkWriter.h"

#include <gtest/gtest.h>

#include <vector>

// Key of the attribute that the CARBON part carries with value 1. That part's category then
// follows the slot it is asked for: 75 on the hood, 70 on the roof, 0 on the headlights.
static const uint32_t ATTRIB_CARBON = 0x721AFF7Cu;
// The one shop key for which the IsShopOpen stub of SetUp answers true. A condition holding
// another key, such as 0x1234, stays closed.
static const uint32_t OPEN_SHOP = 0x5A5Au;
// Part id listed by the only performance package, which is package category 3 at level 2. The
// tests use the same id to mark the part as bought.
static const int PERFORMANCE_PART = 12;

// Builds a small car database, a category table and one performance package, and loads them into
// the globals that the unlock functions read. Each test starts with the unlock-all switch off, no
// races won and an empty purchase record, so whatever opens a part is something the test itself
// set up.
class CareerUnlocksTest : public ::testing::Test
{
  protected:
    // The order matters: the car type and parts go into Writer before LoadedCarData is built from
    // it, and Categories is complete before LoadTable copies it into a chunk.
    void SetUp() override
    {
        CarTypeDesc type;
        type.Name = "UNLOCKCAR";
        // The key of PAINT_GLOSS makes that paint the stock paint of the car, so its rating on the
        // car is 0 although the paint has category 37.
        type.StockPaintKey = bStringHash("PAINT_GLOSS");
        Writer.AddCarType(type);
        // Each paint part gets the hash of its brand as the base name attribute. CANDY has no
        // category of its own and lands in 38, as a part without any brand does.
        const char *brands[] = {"GLOSS", "METAL", "PEARL", "HOSE", "RIM", "MUFFLER", "CANDY"};
        for (const char *brand : brands)
            Add(std::string("PAINT_") + brand, 1, 0, {{CARPART_ATTRIB_BASE_NAME, bStringHash(brand), ""}});
        Add("CARBON", 1, 0, {{ATTRIB_CARBON, 1, ""}});
        Add("SPINNER", 1, 0, {{CARPART_ATTRIB_BASE_NAME, bStringHash("SPINNER"), ""}});
        // Five parts whose number is their level. Only levels 1 to 3 have records in the table;
        // LEVEL_0 plays the stock part and LEVEL_4 the level beyond the table.
        for (int level = 0; level <= 4; level++)
            Add("LEVEL_" + std::to_string(level), level, 0, {});
        Add("GROUP_5", 1, 5, {});
        Add("GROUP_24", 4, 24, {});
        Data = new LoadedCarData(Writer);

        // 86 categories: level l of category c costs 100c + l and gives 10c + l points, all open.
        Categories.resize(NUM_UNLOCK_CATEGORIES);
        // Category numbers start at 1 and array indexes at 0, so category c sits at Categories[c -
        // 1] and level l at Levels[l - 1]. Hood level 2 is Categories[10].Levels[1], with price
        // 1102 and 112 points. The highest price, 8603, fits the 16-bit field.
        for (int c = 1; c <= NUM_UNLOCK_CATEGORIES; c++)
        {
            PartUnlockCategory &record = Categories[c - 1];
            // Clearing the record leaves ConditionKind at 0, which is what makes a level open
            // without a condition.
            record = PartUnlockCategory{};
            record.Number = c;
            for (int l = 1; l <= 3; l++)
            {
                record.Levels[l - 1].Price = (int16_t)(100 * c + l);
                record.Levels[l - 1].Points = (int16_t)(10 * c + l);
                record.Levels[l - 1].LevelNumber = (int8_t)l;
            }
        }
        // Hood level 2 needs two regular races of stage 1; level 3 the open shop; roof level 1
        // the closed shop; spoiler level 1 has no price.
        Categories[10].Levels[1].ConditionKind = 2;
        // The upper 16 bits hold the stage and the lower 16 bits the number of races, so this
        // reads as stage 1, two races.
        Categories[10].Levels[1].ConditionValue = (1 << 16) | 2;
        Categories[10].Levels[2].ConditionKind = 1;
        Categories[10].Levels[2].ConditionValue = OPEN_SHOP;
        Categories[19].Levels[0].ConditionKind = 1;
        Categories[19].Levels[0].ConditionValue = 0x1234;
        // A price of -1 comes back as 0 from GetPartUnlockValue, so a spoiler of level 1 costs
        // nothing rather than adding cash.
        Categories[11].Levels[0].Price = -1;
        // The performance package category 3 (unlock category 1) level 2 needs a ZEZ race.
        Categories[0].Levels[1].ConditionKind = 3;
        // The same packing as for the hood: stage 0 and one race.
        Categories[0].Levels[1].ConditionValue = (0 << 16) | 1;
        // The table is loaded from a copy of Categories. A test that edits Categories afterwards
        // has to call LoadTable again before the change counts.
        LoadTable(NUM_UNLOCK_CATEGORIES);

        Packages.resize(1);
        Packages[0] = PerformancePackage{};
        Packages[0].Category = 3;
        Packages[0].Level = 2;
        Packages[0].PartCount = 1;
        Packages[0].Parts[0].Id = PERFORMANCE_PART;
        ASSERT_TRUE(PerformancePackageTable::Load(Packages.data(), sizeof(PerformancePackage)));

        gCareerLookups.IsShopOpen = [](uint32_t key) { return key == OPEN_SHOP; };
        TheCareerSaveData = CareerSaveData();
        TheCareerSaveData.Reset(false);
        PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
        // The garage car and the career save share one key, which is how the current career car is
        // found. If the two differ there is no current car, and its reputation is 0.
        garage.CareerCars[0].Key = TheCareerSaveData.CareerCarSlot = 0xC0C0u;
        garage.CareerCars[0].Purchases.Clear();
        garage.NumCareerCars = 1;
        // With the switch on, closed levels would answer as open and the tests of codes and
        // conditions would prove nothing.
        gUnlockAllSwitch = 0;
    }
    // The globals are emptied while the memory behind them still exists: the career chunk is
    // unloaded through its own bytes before they are cleared, and the package table is replaced
    // before Packages goes away.
    void TearDown() override
    {
        // The switch is a global that outlives the fixture, and it is left on here, not at the 0
        // of SetUp.
        gUnlockAllSwitch = 1;
        if (!DatabaseBytes.empty())
            CareerDatabase::Unload((bChunk *)DatabaseBytes.data());
        DatabaseBytes.clear();
        PerformancePackageTable::Load(nullptr, 0);
        ResetCareerLookups();
        ResetCustomizationLinks();
        TheCareerSaveData = CareerSaveData();
        delete Data;
        ResetCarPartDatabase();
    }
    // All parts are stored under the same car type and the number 1, whatever slot a test later
    // names. The category and price functions take the slot as an argument, so one LEVEL_1 part
    // can be asked for as a hood, a spoiler or a decal.
    void Add(const std::string &name, int level, int kit, std::vector<CarPartAttributeDesc> attributes)
    {
        CarPartDesc d = TestPart("UNLOCKCAR", 1, name, level, kit);
        d.Attributes = attributes;
        Writer.AddPart(d);
    }
    // Loads the first count categories and may be called again within a test. Categories keeps all
    // 86 records, so a shorter table is made by the byte count alone.
    void LoadTable(int count)
    {
        // A database of the first categories alone; the run's first database is passed by unread.
        PassFirstCareerDatabase();
        // The earlier chunk is unloaded first, because the assignment to DatabaseBytes below
        // replaces the memory it was loaded from.
        if (!DatabaseBytes.empty())
            CareerDatabase::Unload((bChunk *)DatabaseBytes.data());
        ChunkWriter w;
        w.BeginChunk(BCHUNK_CAREER_DATABASE);
        AddCareerTable(w, BCHUNK_CAREER_UNLOCK_CATEGORIES, Categories.data(), count * sizeof(PartUnlockCategory));
        w.EndChunk();
        // The bytes are copied into a member since the writer ends with this function, while
        // Unload needs the same block later.
        DatabaseBytes = w.Bytes().Bytes();
        ASSERT_TRUE(CareerDatabase::Load((bChunk *)DatabaseBytes.data()));
    }
    std::vector<uint8_t> DatabaseBytes;
    // The check is an EXPECT because a fatal gtest assertion cannot be used in a function that
    // returns a value. A missing part is reported by name, and the null pointer still goes to the
    // caller.
    static const CarPart *Part(const std::string &name)
    {
        const CarPart *part =
            TheCarPartDatabase.FindPartByCarTypeKey(bStringHash("UNLOCKCAR"), 1, bStringHash(name.c_str()), nullptr, -1);
        EXPECT_NE(part, nullptr) << name;
        return part;
    }
    // A race counts as won when its entry is not zero. The entries are filled from index 0 each
    // time, so a call with count 1 followed by one with count 2 leaves two wins, not three.
    static void WinRegularRaces(int stage, int count)
    {
        for (int i = 0; i < count; i++) TheCareerSaveData.Stages[stage].RegularRaces[i] = 0x500u + i;
    }

    CarDataWriter Writer;
    // Owned by the fixture: created in SetUp after the last part is added and deleted in TearDown.
    LoadedCarData *Data = nullptr;
    std::vector<PartUnlockCategory> Categories;
    std::vector<PerformancePackage> Packages;
};

// Checks which rule decides: the brand for base paint, the carbon attribute with the slot, the
// spinner brand for wheels, the kit number for the GROUP parts, and otherwise the slot alone. The
// number 0 means no category.
TEST_F(CareerUnlocksTest, SlotsAndPartsGiveTheirCategories)
{
    struct Case
    {
        int Slot;
        const char *Part;
        int Category;
    };
    const Case cases[] = {
        {CARSLOT_BASE_PAINT, "PAINT_GLOSS", 37},   {CARSLOT_BASE_PAINT, "PAINT_METAL", 38},
        {CARSLOT_BASE_PAINT, "PAINT_PEARL", 39},   {CARSLOT_BASE_PAINT, "PAINT_HOSE", 40},
        {CARSLOT_BASE_PAINT, "PAINT_RIM", 77},     {CARSLOT_BASE_PAINT, "PAINT_MUFFLER", 78},
        {CARSLOT_BASE_PAINT, "PAINT_CANDY", 38},   {CARSLOT_BASE_PAINT, "LEVEL_1", 38},
        {CARSLOT_HOOD, "CARBON", 75},              {CARSLOT_ROOF, "CARBON", 70},
        {CARSLOT_SPOILER, "CARBON", 74},           {CARSLOT_WING_MIRROR, "CARBON", 69},
        {CARSLOT_HEADLIGHT, "CARBON", 0},          {CARSLOT_FRONT_WHEEL, "SPINNER", 33},
        {CARSLOT_HOOD, "GROUP_5", 34},             {CARSLOT_HOOD, "LEVEL_1", 11},
        {CARSLOT_VINYL_LAYER0, "GROUP_24", 62},    {CARSLOT_VINYL_LAYER0 + 3, "GROUP_5", 46},
        {CARSLOT_DECAL_HOOD, "LEVEL_0", 76},       {CARSLOT_PAINT_RIM, "LEVEL_1", 77},
        {CARSLOT_PAINT_ENGINE, "LEVEL_1", 40},     {0, "LEVEL_1", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PartSlotToUnlockCategory(c.Slot, Part(c.Part)), c.Category) << c.Slot << " " << c.Part;
    // A null part has no category even in a slot that otherwise has one.
    EXPECT_EQ(PartSlotToUnlockCategory(CARSLOT_HOOD, nullptr), 0);

    // The index is the package category and the value the unlock category. Index 3 gives 1, which
    // is why the package of SetUp is governed by the condition in Categories[0]. Indexes on either
    // side of the ten give 0.
    const int packageCategories[] = {6, 5, 4, 1, 9, 3, 8, 2, 7, 10};
    for (int i = 0; i < 10; i++) EXPECT_EQ(UnlockTypeToCategory(i), packageCategories[i]);
    EXPECT_EQ(UnlockTypeToCategory(10), 0);
    EXPECT_EQ(UnlockTypeToCategory(-1), 0);
    EXPECT_EQ(UnlockCategoryToSlot(11), CARSLOT_HOOD);
    EXPECT_EQ(UnlockCategoryToSlot(19), CARSLOT_WING_MIRROR);
    // A category without a slot gives -1 here, unlike the 0 that stands for no category in the
    // other direction.
    EXPECT_EQ(UnlockCategoryToSlot(23), -1);
}

TEST_F(CareerUnlocksTest, PricesFollowTheLevelAndTheDecalRule)
{
    struct Case
    {
        int Slot;
        const char *Part;
        int Price;
    };
    // The category is found first and then the level is priced: CARBON on the hood is category 75
    // level 1, so 7501 and not 1101. A decal of level 0 is priced as level 1, giving 7601, while a
    // hood of level 0 or 4 costs 0.
    const Case cases[] = {
        {CARSLOT_HOOD, "LEVEL_1", 1101},      {CARSLOT_HOOD, "LEVEL_3", 1103},
        {CARSLOT_HOOD, "LEVEL_0", 0},         {CARSLOT_HOOD, "LEVEL_4", 0},
        {CARSLOT_DECAL_HOOD, "LEVEL_0", 7601}, {CARSLOT_HOOD, "CARBON", 7501},
        {CARSLOT_SPOILER, "LEVEL_1", 0},      {0, "LEVEL_1", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(GetPartUnlockValue(c.Slot, Part(c.Part)), c.Price) << c.Part;
    EXPECT_EQ(GetPartUnlockValue(CARSLOT_HOOD, nullptr), 0);

    // Levels 1 to 3 come from the table, as 10 * 11 + 2 = 112. Level 4 has no record there and
    // gets a fixed value that depends on the category. Category 87 lies just past the last one,
    // 86.
    EXPECT_EQ(GetPartRatingPoints(11, 2), 112);
    EXPECT_EQ(GetPartRatingPoints(11, 0), 0);
    EXPECT_EQ(GetPartRatingPoints(11, 4), 400);
    EXPECT_EQ(GetPartRatingPoints(22, 4), 1000);
    EXPECT_EQ(GetPartRatingPoints(62, 4), 100);
    EXPECT_EQ(GetPartRatingPoints(40, 4), 0);
    EXPECT_EQ(GetPartRatingPoints(87, 1), 0);

    // Installed on a car, the car type's own stock paint counts nothing.
    const int car = GetCarTypeInfo(bStringHash("UNLOCKCAR"))->Index;
    EXPECT_EQ(GetCarPartRatingPoints(car, CARSLOT_BASE_PAINT, Part("PAINT_GLOSS")), 0);
    // PAINT_METAL is category 38 at level 1, so 10 * 38 + 1 = 381.
    EXPECT_EQ(GetCarPartRatingPoints(car, CARSLOT_BASE_PAINT, Part("PAINT_METAL")), 381);
    EXPECT_EQ(GetCarPartRatingPoints(car, CARSLOT_HOOD, Part("LEVEL_4")), 400);

    // A table that stops before the decals: beyond it a category costs 0, rates 0 and is open.
    LoadTable(40);
    EXPECT_EQ(GetPartUnlockValue(CARSLOT_DECAL_HOOD, Part("LEVEL_0")), 0);
    EXPECT_EQ(GetPartRatingPoints(76, 1), 0);
    EXPECT_TRUE(IsUnlockLevelOpen(76, 2, UNLOCK_FLAG_CAREER_TABLE));
    // Category 11 lies within the 40 loaded records, so the short table still prices it.
    EXPECT_EQ(GetPartUnlockValue(CARSLOT_HOOD, Part("LEVEL_2")), 1102);
}

TEST_F(CareerUnlocksTest, LevelsOpenByTheirCareerConditions)
{
    EXPECT_TRUE(IsUnlockLevelOpen(11, 0, 4));
    EXPECT_FALSE(IsUnlockLevelOpen(11, 4, 4)) << "level 4 is never open";
    EXPECT_TRUE(IsUnlockLevelOpen(11, 1, 4));
    EXPECT_TRUE(IsUnlockLevelOpen(11, 3, 4)) << "its shop is open";
    EXPECT_FALSE(IsUnlockLevelOpen(20, 1, 4)) << "its shop is closed";
    // The four are hood levels 2 and 3, roof level 1 and level 2 of category 1. The spoiler's
    // missing price is no condition. Only the hood level with the open shop is met at this point.
    EXPECT_EQ(CountConditionedLevels(), 4);
    EXPECT_EQ(CountOpenLevels(), 1);
    WinRegularRaces(0, 2);
    EXPECT_FALSE(IsUnlockLevelOpen(11, 2, 4)) << "races of another stage";
    WinRegularRaces(1, 1);
    // One win in the right stage is still short of the two that the condition asks for.
    EXPECT_FALSE(IsUnlockLevelOpen(11, 2, 4));
    WinRegularRaces(1, 2);
    EXPECT_TRUE(IsUnlockLevelOpen(11, 2, 4));
    EXPECT_EQ(CountOpenLevels(), 2);

    // Category 68 asks the codes first and then the table.
    Categories[67].Levels[0].ConditionKind = 1;
    Categories[67].Levels[0].ConditionValue = 0x1234;
    LoadTable(NUM_UNLOCK_CATEGORIES);
    EXPECT_FALSE(IsUnlockLevelOpen(68, 1, 4));
    gCareerLookups.IsCategory68Unlocked = [] { return true; };
    EXPECT_TRUE(IsUnlockLevelOpen(68, 1, 4));
}

// The price is 100 * 11 + level. The first purchase leaves 5000 - 1101 = 3899; the second costs
// 1103 with only 1000 in hand, so cash stops at 0 while the full 1103 is still added to the money
// spent.
TEST_F(CareerUnlocksTest, BuyingAPartChargesTheCashDownToZeroAndRecordsTheSpending)
{
    const GarageCarRecord &car = TheFEDatabase.Profiles[0].Garage.CareerCars[0];
    TheCareerSaveData.Cash = 5000;
    TheCareerSaveData.BuyPart(CARSLOT_HOOD, Part("LEVEL_1"));
    EXPECT_EQ(TheCareerSaveData.Cash, 5000 - 1101);
    EXPECT_EQ(car.Purchases.MoneySpent, 1101);
    TheCareerSaveData.Cash = 1000;
    TheCareerSaveData.BuyPart(CARSLOT_HOOD, Part("LEVEL_3"));
    EXPECT_EQ(TheCareerSaveData.Cash, 0) << "dearer than the cash";
    EXPECT_EQ(car.Purchases.MoneySpent, 1101 + 1103);
    TheCareerSaveData.Cash = 10;
    TheCareerSaveData.BuyPart(CARSLOT_HOOD, nullptr);
    EXPECT_EQ(TheCareerSaveData.Cash, 10);
}

TEST_F(CareerUnlocksTest, TheCareerCarsReputationIsTheVisualRatingOfItsStoredRide)
{
    // Only the level-3 part (of the fixture's slot) rates, at the top of the rating table.
    gCustomizationLinks.GetPartRatingValue = [](int, int slot, const CarPart *part) {
        return slot == CARSLOT_FRONT_BUMPER && part != nullptr && part->GetKey() == bStringHash("LEVEL_3") ? 5000 : 0;
    };
    GarageCarRecord &car = TheFEDatabase.Profiles[0].Garage.CareerCars[0];
    RideInfo ride;
    ride.Init(GetCarTypeInfo(bStringHash("UNLOCKCAR"))->Index, 1, 0, 0);
    car.Ride.Store(ride);
    EXPECT_EQ(TheCareerSaveData.GetCareerCarReputation(), 0.0f) << "stock parts rate nothing";
    ride.SetPart(CARSLOT_FRONT_BUMPER, Part("LEVEL_3"));
    // The garage holds a stored form of the ride, so a part set on the local ride counts only
    // after it is stored again.
    car.Ride.Store(ride);
    EXPECT_EQ(TheCareerSaveData.GetCareerCarReputation(), 10.0f);
    // The key no longer matches the garage car, although the car and its rated part are still
    // there.
    TheCareerSaveData.CareerCarSlot = 0xDEADu;
    EXPECT_EQ(TheCareerSaveData.GetCareerCarReputation(), 0.0f) << "no current career car";
}

TEST_F(CareerUnlocksTest, TheUnlockAllSwitchAnswersExceptForPerformancePartsOutsideTheCareerTable)
{
    // Hood level 2 is closed (no races won), so only the switch opens it.
    const CarPart *closed = Part("LEVEL_2");
    // The masks are bit sets: bit 1 is the value 2 and bit 2 the value 4, so 6 sets both. With the
    // switch off none of them opens the hood level.
    const int masks[] = {1, 2, 4, 6, 8, 0x100};
    for (int mask : masks)
    {
        EXPECT_FALSE(IsPartUnlocked(mask, CARSLOT_HOOD, closed, 0)) << mask;
        EXPECT_FALSE(IsUnlockedByCareer(mask, 11, 2)) << mask;
    }
    gUnlockAllSwitch = 1;
    for (int mask : masks)
    {
        EXPECT_TRUE(IsPartUnlocked(mask, CARSLOT_HOOD, Part("LEVEL_3"), 0)) << mask;
        EXPECT_TRUE(IsPartUnlocked(mask, CARSLOT_HOOD, closed, 0)) << mask;
        EXPECT_TRUE(IsUnlockedByCareer(mask, 11, 2)) << mask;
        // This call takes a package category, here 3, whereas IsUnlockedByCareer above takes the
        // unlock category 11.
        EXPECT_TRUE(IsUnlockedByCareerOrCode(mask, 3, 2)) << mask;
    }
    // The performance part of a closed package level: the switch answers only with bit 2.
    EXPECT_FALSE(IsPerformancePartUnlocked(1, PERFORMANCE_PART, 0));
    EXPECT_TRUE(IsPerformancePartUnlocked(4, PERFORMANCE_PART, 0));
    gCareerLookups.IsCodeUnlocked = [](int kind, int item) { return kind == UNLOCK_CODE_PERFORMANCE_LEVEL && item == 2; };
    EXPECT_TRUE(IsPerformancePartUnlocked(1, PERFORMANCE_PART, 0)) << "the code for its level";
    // The code is withdrawn first, so that the next check can only pass through the won race.
    gCareerLookups.IsCodeUnlocked = [](int, int) { return false; };
    TheCareerSaveData.Stages[0].ZezRaces[0] = 0x77u;
    EXPECT_TRUE(IsPerformancePartUnlocked(1, PERFORMANCE_PART, 0)) << "its career condition met";
}

TEST_F(CareerUnlocksTest, QuickRaceTakesStockPartsAndCodesAndFreeRoamAsksTheCareer)
{
    const CarPart *stock = Part("LEVEL_0");
    const CarPart *closed = Part("LEVEL_2");
    EXPECT_TRUE(IsPartUnlocked(1, CARSLOT_HOOD, stock, 0));
    EXPECT_TRUE(IsPartUnlocked(8, CARSLOT_HOOD, stock, 0));
    EXPECT_FALSE(IsPartUnlocked(1, CARSLOT_HOOD, closed, 0));
    // Item 2 matches the level of the closed part, so the code opens it by level and not by its
    // name or slot.
    gCareerLookups.IsCodeUnlocked = [](int kind, int item) { return kind == UNLOCK_CODE_VISUAL_LEVEL && item == 2; };
    EXPECT_TRUE(IsPartUnlocked(1, CARSLOT_HOOD, closed, 0)) << "the code for visual level 2";
    EXPECT_FALSE(IsPartUnlocked(2, CARSLOT_HOOD, closed, 0)) << "the career car does not own it";
    gCareerLookups.IsCodeUnlocked = [](int, int) { return false; };

    // With mask 2 alone the career table is not asked; mask 6 asks it.
    WinRegularRaces(1, 2);
    EXPECT_FALSE(IsUnlockedByCareer(2, 11, 2));
    EXPECT_TRUE(IsUnlockedByCareer(6, 11, 2));
    // Mask 1 also reaches the career table, so the two races won open the level there too.
    EXPECT_TRUE(IsUnlockedByCareer(1, 11, 2));
    EXPECT_FALSE(IsCareerPartUnlocked(2, CARSLOT_HOOD, closed));
    EXPECT_TRUE(IsCareerPartUnlocked(4, CARSLOT_HOOD, closed));
    EXPECT_TRUE(IsCareerPartUnlocked(2, CARSLOT_HOOD, stock)) << "a stock part is owned";

    // Owning: a bought performance part opens itself and its package with bit 1.
    EXPECT_FALSE(IsCareerPerformancePartUnlocked(2, PERFORMANCE_PART));
    EXPECT_FALSE(IsCareerPackageUnlocked(2, 3, 2));
    // The purchase goes into the record of the current career car. Mask 2 reads ownership from
    // there, so the part and its package open without the race that the table asks for.
    TheFEDatabase.Profiles[0].Garage.CareerCars[0].Purchases.MarkPerformancePart(PERFORMANCE_PART, 1);
    EXPECT_TRUE(IsCareerPerformancePartUnlocked(2, PERFORMANCE_PART));
    EXPECT_TRUE(IsCareerPackageUnlocked(2, 3, 2));
    EXPECT_FALSE(IsCareerPackageUnlocked(4, 3, 2)) << "its table level is still closed";
    EXPECT_TRUE(IsUnlockedByCareerOrCode(2, 3, 2));
    // Mask 1 does not look at ownership, and neither a code nor the table condition opens the
    // level.
    EXPECT_FALSE(IsUnlockedByCareerOrCode(1, 3, 2));
}
