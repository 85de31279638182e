// The cars and part keys the career holds back, and the parts a task offers: a stock car waits
// for the event that unlocks its car type in the player's territory (one whose event is missing
// stays open), sponsor cars for their codes; the quick race adds its territory's demo cars; a
// listed part key waits for a career car that bought it; a visual task lists its categories'
// parts for the career car, a performance task the performance types the car has none of.
#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "cars/tests/CarTestData.h"
#include "fe/career/CareerCarUnlocks.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerLookups.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/PartUnlockTests.h"
#include "fe/career/PerformancePackageTable.h"
#include "fe/career/TaskPartList.h"
#include "feng/FEDatabase.h"
#include "feng/screens/FEScreenLinks.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/CareerDatabaseWriter.h"
#include "tools/ChunkWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Runs the career's unlock and task-part functions against data built in memory: three car types
// with their parts, a career database of two tables, and a garage laid out by hand. The fixture
// points the territory and code lookups at file variables, so a test changes an answer by
// assigning to them, and completes events in the save data. Each test then asks the functions
// again and compares the answers before and after. The unlock-all switch has to be off for all
// this, and TearDown puts the shared globals back for the tests that follow.
const uint32_t kEventA0 = 0xA0A0u; // unlocks CARA in territory 0
const uint32_t kEventA1 = 0xA1A1u; // unlocks CARA elsewhere
const uint32_t kEventC = 0xC0C0u;  // unlocks CARC everywhere
const uint32_t kSponsorCar = 0x5C5Cu;
const uint32_t kCareerSlot = 0x51070u;
const uint32_t kListedKey = 0x7E7Eu;
int sTerritory = 0;
// Pairs of code kind and item; the list starts empty in each test, so no code counts as entered.
std::vector<std::pair<int, int>> sCodes;

// Both the kind and the item must match, so a code entered for one kind does not open the same
// number under another.
bool Coded(int kind, int item)
{
    for (const auto &code : sCodes)
        if (code.first == kind && code.second == item)
            return true;
    return false;
}

class CareerCarUnlocksTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // CARA, CARB, CARC at indices 0..2; CARA carries the task's parts.
        for (const char *name : {"CARA", "CARB", "CARC"})
        {
            CarTypeDesc type;
            type.Name = name;
            type.WheelClass = 2;
            type.MaxRimSize = 18;
            Writer.AddCarType(type);
        }
        // Traced for CARA, with wheel class 2 and limit 18: RIM_ONE enters at 16, rim_one takes
        // its place at 17, the one of 19 is too large, and RIM_TWO stays at 16 because its larger
        // namesake has class 1. The rim task therefore expects rim_one and then RIM_TWO, the
        // replacement keeping the first place.
        AddRim("RIM_ONE", 2, 16);
        AddRim("RIM_TWO", 2, 16);
        AddRim("rim_one", 2, 17);  // replaces the first: same class, larger, within 18
        AddRim("RIM_ONE", 2, 19);  // above the car type's largest rim
        AddRim("RIM_TWO", 1, 18);  // another wheel class
        // Each of the other two vinyls differs from this one in a single value, PLAIN in its level
        // and OTHER in its kit, so the vinyl task fails if either condition is dropped.
        AddPart(CARSLOT_VINYL_LAYER0, "VINYL_UNIQUE", 4, 24);
        AddPart(CARSLOT_VINYL_LAYER0, "VINYL_PLAIN", 1, 24);
        AddPart(CARSLOT_VINYL_LAYER0, "VINYL_OTHER", 4, 3);
        AddPart(CARSLOT_HOOD, "HOOD_A", 1, 0);
        AddPart(CARSLOT_HOOD, "HOOD_B", 2, 0);
        // Created once the writer holds all types and parts; the fixture owns it and deletes it in
        // TearDown.
        Data = new LoadedCarData(Writer);

        CareerEventRecord a0 = {}, a1 = {}, c = {};
        a0.Key = kEventA0;
        a1.Key = kEventA1;
        c.Key = kEventC;
        Events = {a0, a1, c};
        // The first event of a pair counts in territory 0, the second in the others. CARB's 0xDEAD
        // is deliberately absent from Events, which makes it the car whose event is missing.
        Unlocks = {{bStringHash("CARA"), {kEventA0, kEventA1}},
                   {bStringHash("CARB"), {0xDEADu, 0xDEADu}},
                   {bStringHash("CARC"), {kEventC, kEventC}}};
        PassFirstCareerDatabase();
        ChunkWriter w;
        w.BeginChunk(BCHUNK_CAREER_DATABASE);
        AddCareerTable(w, BCHUNK_CAREER_EVENTS, Events);
        AddCareerTable(w, BCHUNK_CAREER_CAR_UNLOCKS, Unlocks);
        w.EndChunk();
        // Kept in a member because Load gets a pointer into this buffer and TearDown passes the
        // same pointer to Unload; the vector must not change in between.
        Bytes = w.Bytes().Bytes();
        ASSERT_TRUE(CareerDatabase::Load((bChunk *)Bytes.data()));

        sTerritory = 0;
        sCodes.clear();
        gFEScreenLinks.Territory = [] { return sTerritory; };
        gCareerLookups.IsCodeUnlocked = Coded;
        // Comes before the garage is filled, because a fresh save would wipe the career car slot
        // assigned there.
        TheCareerSaveData = CareerSaveData();
        TheCareerSaveData.Reset(false);

        // Stock cars: CARA, CARB, CARC and the demo types 5 and 7; a sponsor car; a career car.
        PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
        SavedGarage = garage;
        garage = PlayerGarage();
        // These are car types, not positions: the fourth car gets type 5 and key 0x1005. Type 21
        // is there as a stock car that is not a demo car in territory 0.
        const int types[] = {0, 1, 2, 5, 7, 21};
        for (int i = 0; i < 6; i++)
        {
            garage.StockCars[i].Key = StockKey(types[i]);
            garage.StockCars[i].CarTypeIndex = types[i];
        }
        garage.NumStockCars = 6;
        garage.PresetCars[0].Key = kSponsorCar;
        garage.NumPresetCars = 1;
        // One assignment gives the garage record and the save data the same key, so the career's
        // slot names this very car.
        garage.CareerCars[0].Key = TheCareerSaveData.CareerCarSlot = kCareerSlot;
        garage.CareerCars[0].Ride.CarTypeKey = bStringHash("CARA");
        garage.CareerCars[0].Purchases.Clear();
        garage.CareerCars[0].State = 1;
        garage.CareerCars[0].Status = GARAGE_CAR_STATUS_CAREER;
        garage.NumCareerCars = 1;
        garage.LinkCars();
        // The second profile gets the same cars, so questions asked for player 1 have the same
        // answers as for player 0.
        TheFEDatabase.Profiles[1].Garage = garage;
        // While this switch is on every car and part key counts as unlocked, and the tests that
        // expect a refusal would fail.
        gUnlockAllSwitch = 0;
    }
    void TearDown() override
    {
        gUnlockAllSwitch = 1;
        CareerDatabase::Unload((bChunk *)Bytes.data());
        // Replaces the table that the performance test loads from a local vector, which no longer
        // exists at this point.
        PerformancePackageTable::Load(nullptr, 0);
        TheFEDatabase.Profiles[0].Garage = SavedGarage;
        TheFEDatabase.Profiles[1].Garage = SavedGarage;
        ResetFEScreenLinks();
        ResetCareerLookups();
        TheCareerSaveData = CareerSaveData();
        delete Data;
        ResetCarPartDatabase();
    }
    static uint32_t StockKey(int type) { return 0x1000u + (uint32_t)type; }
    void AddPart(int slot, const std::string &name, int level, int kit, std::vector<CarPartAttributeDesc> a = {})
    {
        CarPartDesc d = TestPart("CARA", GetPartTypeForSlot(slot), name, level, kit);
        d.Attributes = a;
        Writer.AddPart(d);
    }
    void AddRim(const std::string &name, uint32_t wheelClass, uint32_t size)
    {
        AddPart(CARSLOT_FRONT_WHEEL, name, 1, 0,
                {{CARPART_ATTRIB_WHEEL_CLASS, wheelClass, ""}, {CARPART_ATTRIB_RIM_SIZE, size, ""}});
    }
    // Adds the entry when the career has none yet, so a test can complete an event that was never
    // engaged.
    static void Complete(uint32_t key)
    {
        TheCareerSaveData.FindOrAddEventEntry(key)->ProgressState = CAREER_PROGRESS_COMPLETED;
    }
    static std::vector<int> UnlockedTypes()
    {
        // Must start zeroed, because the builder appends behind the current count instead of
        // starting over.
        CarTypeIndexList list = {};
        BuildUnlockedCarTypeList(&list);
        return std::vector<int>(list.Types, list.Types + list.Count);
    }
    static std::vector<std::string> Names(const TaskPartList &list)
    {
        std::vector<std::string> names;
        for (int i = 0; i < list.Count; i++)
            names.push_back(list.Parts[i]->GetName());
        return names;
    }

    CarDataWriter Writer;
    LoadedCarData *Data = nullptr;
    PlayerGarage SavedGarage;
    std::vector<CareerEventRecord> Events;
    std::vector<CarUnlockRecord> Unlocks;
    std::vector<uint8_t> Bytes;
};

TEST_F(CareerCarUnlocksTest, TerritoryZeroOffersCarTypeFiveAndNotSevenAndOthersTheReverse)
{
    for (int player : {0, 1})
    {
        sTerritory = 0;
        EXPECT_TRUE(IsTerritoryDemoCar(StockKey(5), player));
        EXPECT_FALSE(IsTerritoryDemoCar(StockKey(7), player));
        EXPECT_TRUE(IsTerritoryDemoCar(StockKey(0), player));
        EXPECT_FALSE(IsTerritoryDemoCar(StockKey(21), player));
        for (int territory : {1, 3})
        {
            sTerritory = territory;
            EXPECT_FALSE(IsTerritoryDemoCar(StockKey(5), player));
            EXPECT_TRUE(IsTerritoryDemoCar(StockKey(7), player));
        }
    }
    EXPECT_FALSE(IsTerritoryDemoCar(StockKey(0), 2)) << "no third garage";
    EXPECT_FALSE(IsTerritoryDemoCar(kCareerSlot, 0)) << "not a car of the stock list";
    EXPECT_FALSE(IsTerritoryDemoCar(0xBADu, 0));
}

TEST_F(CareerCarUnlocksTest, AStockCarWaitsForItsTerritorysEventAndOneWhoseEventIsMissingStaysOpen)
{
    EXPECT_FALSE(IsCarUnlockedByCareer(1, StockKey(0)));
    EXPECT_TRUE(IsCarUnlockedByCareer(1, StockKey(1))) << "its unlocking event is not in the database";
    EXPECT_FALSE(IsCarUnlockedByCareer(1, StockKey(2)));
    EXPECT_TRUE(IsCarUnlockedByCareer(1, StockKey(5))) << "no unlock record";
    // This is the event for territories other than 0, so CARA stays closed here and opens once the
    // territory becomes 2, with no further event completed.
    Complete(kEventA1);
    EXPECT_FALSE(IsCarUnlockedByCareer(1, StockKey(0))) << "the other territory's event";
    sTerritory = 2;
    EXPECT_TRUE(IsCarUnlockedByCareer(1, StockKey(0)));
    Complete(kEventC);
    EXPECT_TRUE(IsCarUnlockedByCareer(1, StockKey(2)));

    EXPECT_FALSE(IsCarUnlockedByCareer(1, kSponsorCar));
    sCodes.push_back({UNLOCK_CODE_CAR, (int)kSponsorCar});
    EXPECT_TRUE(IsCarUnlockedByCareer(1, kSponsorCar));
    EXPECT_TRUE(IsCarUnlockedByCareer(1, kCareerSlot)) << "not a stock car";
}

TEST_F(CareerCarUnlocksTest, TheCarTypeListLeavesOutTypesWaitingForAnExistingEvent)
{
    std::vector<int> all;
    for (int t = 0; t < CAREER_CAR_TYPES; t++)
        all.push_back(t);
    // Without type 0 the list runs 1, 2, 3 and on, so the second position, erased next, holds type
    // 2.
    std::vector<int> expected(all.begin() + 1, all.end());
    expected.erase(expected.begin() + 1); // CARC (2)
    EXPECT_EQ(UnlockedTypes(), expected) << "CARB's event is missing: it stays listed";
    Complete(kEventA0);
    expected.insert(expected.begin(), 0);
    EXPECT_EQ(UnlockedTypes(), expected);
    sTerritory = 1;
    Complete(kEventC);
    expected = all;
    expected.erase(expected.begin());
    EXPECT_EQ(UnlockedTypes(), expected) << "territory 1 waits for CARA's other event";

    // Appended behind what the list holds, up to its capacity.
    CarTypeIndexList list = {};
    // Territory 1 still leaves out only CARA, so CAREER_CAR_TYPES - 1 types are appended to the
    // one entry already here and the count comes to exactly CAREER_CAR_TYPES.
    list.Count = 1;
    list.Types[0] = 40;
    BuildUnlockedCarTypeList(&list);
    EXPECT_EQ(list.Count, CAREER_CAR_TYPES);
    EXPECT_EQ(list.Types[0], 40);
    EXPECT_EQ(list.Types[1], 1);
    // A null list has to be accepted; the check is simply that the call returns.
    BuildUnlockedCarTypeList(nullptr);
}

TEST_F(CareerCarUnlocksTest, TheCarWrappersOrTheirGroupsAndUnlockAllOpensEveryCar)
{
    sTerritory = 0;
    const uint32_t cara = StockKey(0), demo5 = StockKey(5);
    EXPECT_FALSE(IsCarUnlockedForPlayer(2, cara, 0)) << "free roam asks the career alone";
    EXPECT_FALSE(IsCarUnlockedForPlayer(4, cara, 0));
    EXPECT_TRUE(IsCarUnlockedForPlayer(1, cara, 0)) << "the territory's demo car";
    EXPECT_TRUE(IsCarUnlockedForPlayer(8, cara, 1));
    // Both the career and the territory would open this car, yet with no group bit set nobody is
    // asked and the answer is no.
    EXPECT_FALSE(IsCarUnlockedForPlayer(0, demo5, 0));
    EXPECT_FALSE(IsCarUnlockedForPlayer(1 | 2 | 8, kSponsorCar, 0));

    gUnlockAllSwitch = 1;
    EXPECT_TRUE(IsCarUnlockedForPlayer(1, cara, 0));
    EXPECT_TRUE(IsCarUnlockedForPlayer(0, kSponsorCar, 0));
    EXPECT_TRUE(IsPartKeyUnlockedByGarage(0, kListedKey));
}

TEST_F(CareerCarUnlocksTest, AListedPartKeyWaitsForACareerCarThatBoughtIt)
{
    EXPECT_TRUE(IsKeyCarriedByGarageCar(4, kListedKey)) << "nothing is listed as unlockable";
    gCareerLookups.IsKeyListedAsUnlockable = [](uint32_t key) { return key == kListedKey; };
    EXPECT_FALSE(IsKeyCarriedByGarageCar(4, kListedKey));
    EXPECT_FALSE(IsPartKeyUnlockedByGarage(1, kListedKey));
    EXPECT_TRUE(IsPartKeyUnlockedByGarage(1, 0x1234u));

    GarageCarRecord &car = TheFEDatabase.Profiles[0].Garage.CareerCars[0];
    car.Purchases.PurchaseList[0] = 0x99;
    // Entry 1 is still empty and ends the list, so the key in entry 2 is not reached. Filling
    // entry 1 afterwards makes it count.
    car.Purchases.PurchaseList[2] = (int32_t)kListedKey; // behind the list's end
    EXPECT_FALSE(IsKeyCarriedByGarageCar(4, kListedKey));
    car.Purchases.PurchaseList[1] = (int32_t)kListedKey;
    EXPECT_TRUE(IsKeyCarriedByGarageCar(4, kListedKey));
    EXPECT_TRUE(IsPartKeyUnlockedByGarage(8, kListedKey));
    EXPECT_FALSE(IsPartKeyUnlockedByGarage(0, kListedKey)) << "no group asked";
    car.State = 0;
    EXPECT_FALSE(IsKeyCarriedByGarageCar(4, kListedKey)) << "a career car not in use";
}

TEST_F(CareerCarUnlocksTest, AVisualTaskListsItsCategoriesPartsForTheCareerCar)
{
    CareerTaskRecord task = {};
    task.MessageKind = TASK_MESSAGE_VISUAL;
    EngageContext engage = {};
    engage.Task = &task;
    TaskPartList list;

    // The remaining categories are zero and add nothing. Each build replaces the list's earlier
    // contents, so one list serves all the cases below.
    task.Categories[0] = 62;
    BuildTaskPartList(engage, &list);
    EXPECT_EQ(Names(list), std::vector<std::string>({"VINYL_UNIQUE"}));
    EXPECT_EQ(list.Slot, CARSLOT_VINYL_LAYER0);
    EXPECT_EQ(list.Performance, 0);

    task.Categories[0] = 13;
    BuildTaskPartList(engage, &list);
    EXPECT_EQ(Names(list), std::vector<std::string>({"rim_one", "RIM_TWO"}));
    EXPECT_EQ(list.Slot, CARSLOT_FRONT_WHEEL);

    // Neither 0 nor 255 names a category, and they do not end the search either: the hoods of
    // category 11 behind them are still found.
    task.Categories[0] = 0;
    task.Categories[1] = 255;
    task.Categories[2] = 11;
    BuildTaskPartList(engage, &list);
    EXPECT_EQ(Names(list), std::vector<std::string>({"HOOD_A", "HOOD_B"}));
    EXPECT_EQ(list.Slot, CARSLOT_HOOD);

    engage.Task = nullptr;
    BuildTaskPartList(engage, &list);
    EXPECT_EQ(list.Count, 0);
}

TEST_F(CareerCarUnlocksTest, APerformanceTaskListsTheTypesTheCareerCarHasNoPartOf)
{
    // Package category 3 (unlock category 1) holds part 12; category 0 (unlock category 6) part 20.
    std::vector<PerformancePackage> packages(2, PerformancePackage{});
    packages[0].Category = 3;
    packages[0].Level = 1;
    packages[0].PartCount = 1;
    packages[0].Parts[0].Id = 12;
    packages[1].Category = 0;
    packages[1].Level = 1;
    packages[1].PartCount = 1;
    packages[1].Parts[0].Id = 20;
    ASSERT_TRUE(PerformancePackageTable::Load(packages.data(), (uint32_t)(packages.size() * sizeof(PerformancePackage))));
    EXPECT_EQ(MapCategoryToPerformanceType(1), 3);
    EXPECT_EQ(MapCategoryToPerformanceType(6), 0);
    // Category 11 is the hoods' visual category, so it has no performance type and gives -1.
    EXPECT_EQ(MapCategoryToPerformanceType(11), -1);

    CareerTaskRecord task = {};
    task.MessageKind = TASK_MESSAGE_PERFORMANCE;
    task.Categories[0] = 1;
    task.Categories[1] = 6;
    // Has no performance type and is skipped, which is why three categories give only two entries,
    // in the order of the categories.
    task.Categories[2] = 40;
    EngageContext engage = {};
    engage.Task = &task;
    TaskPartList list;
    BuildTaskPartList(engage, &list);
    ASSERT_EQ(list.Count, 2);
    EXPECT_EQ(list.PerformanceTypes[0], 3);
    EXPECT_EQ(list.PerformanceTypes[1], 0);
    EXPECT_EQ(list.Slot, -1);
    EXPECT_EQ(list.Performance, 1);

    // Part 12 belongs to the package of type 3, so that type drops out and type 0 moves up to the
    // first place.
    TheFEDatabase.Profiles[0].Garage.CareerCars[0].Purchases.MarkPerformancePart(12, 1);
    BuildTaskPartList(engage, &list);
    ASSERT_EQ(list.Count, 1);
    EXPECT_EQ(list.PerformanceTypes[0], 0);
}

} // namespace
