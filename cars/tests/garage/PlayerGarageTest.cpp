// The garage built from the demo data: stock and sponsor lists, career slots, extra cars, tuned
// cars, the rides each kind builds, and the lookups by key.
#include "cars/garage/GarageLists.h"
#include "cars/garage/PlayerGarage.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/PresetRide.h"
#include "cars/ride/RideInfo.h"
#include "cars/tests/CarTestData.h"
#include "cars/tests/GarageTestData.h"
#include "tools/DemoGarageData.h"

#include "base/FEHashFormat.h"

// Builds a garage from the demo car data for each fixture test and checks what Reset puts in the
// stock, tuned, career, preset and extra records. One array of pointers, Cars, leads to the
// records, and the search by status goes through it, so some tests edit a record or a pointer and
// search again. Stored rides hold part keys as hashes, which BuildRide turns into the parts of a
// RideInfo. The global FrontEndCurrentCar picks the career slot whose purchases count. The stock
// list test stands apart and loads car types of its own.
class PlayerGarageTest : public DemoGarageTest
{
  protected:
    void SetUp() override
    {
        DemoGarageTest::SetUp();
        Garage = new PlayerGarage;
        Garage->Reset(0);
    }
    void TearDown() override
    {
        delete Garage;
        DemoGarageTest::TearDown();
    }
    PlayerGarage *Garage = nullptr;
};

TEST_F(PlayerGarageTest, ResetListsStockAndSponsorCarsAndLinksEveryRecord)
{
    ASSERT_EQ(Garage->NumStockCars, 3);
    static const char *const cars[3] = {"COUPE", "HATCH", "MUSCLE"};
    for (int i = 0; i < 3; i++)
    {
        const StockCarEntry &entry = Garage->StockCars[i];
        EXPECT_EQ(entry.Key, FEHashFormat("STOCK_%s", cars[i]));
        EXPECT_EQ(entry.CarTypeIndex, CarType(cars[i]));
        EXPECT_EQ(entry.GetCarTypeKey(), bStringHash(cars[i]));
        EXPECT_EQ(entry.State, 1);
        EXPECT_EQ(entry.Status, 1 | GARAGE_CAR_STATUS_STOCK_LIST) << "the car selects list the stock cars";
        EXPECT_FALSE(Garage->HasPresetCar(entry.Key)) << "a stock car is no reserved key";
    }
    EXPECT_EQ(Garage->StockCars[3].CarTypeIndex, -1);
    EXPECT_EQ(Garage->StockCars[3].GetCarTypeKey(), 0xFFFFFFFFu);

    ASSERT_EQ(Garage->NumPresetCars, 4);
    const PresetCarEntry &sponsor = Garage->PresetCars[1];
    EXPECT_EQ(sponsor.Key, FEHashFormat("SPONSOR_%s", kDemoSponsorNames[1]));
    EXPECT_EQ(sponsor.State, 1);
    EXPECT_EQ(sponsor.Status, 8);
    EXPECT_EQ(sponsor.GetCarTypeIndex(), CarType("HATCH"));
    EXPECT_TRUE(Garage->HasPresetCar(sponsor.Key));

    // 48 stock, 20 tuned, 5 career, 12 preset and 6 extra cars, in that order.
    EXPECT_EQ(Garage->Cars[0], &Garage->StockCars[0]);
    // Each group starts where the one before it ends: 48, then 48 + 20 = 68, 68 + 5 = 73 and 73 +
    // 12 = 85. The test that empties pointers relies on these positions.
    EXPECT_EQ(Garage->Cars[48], &Garage->TunedCars[0]);
    EXPECT_EQ(Garage->Cars[68], &Garage->CareerCars[0]);
    EXPECT_EQ(Garage->Cars[73], &Garage->PresetCars[0]);
    EXPECT_EQ(Garage->Cars[85], &Garage->ExtraCars[0]);
    EXPECT_EQ(Garage->FindCar(sponsor.Key), &Garage->PresetCars[1]);
    EXPECT_EQ(Garage->FindCar(0x12345678), nullptr);
}

TEST_F(PlayerGarageTest, CareerSlotZeroIsTheFirstDemoPresetAndTheCurrentCar)
{
    ASSERT_EQ(Garage->NumCareerCars, 5);
    const GarageCarRecord &first = Garage->CareerCars[0];
    EXPECT_EQ(first.Key, FEHashFormat("CAREER_SLOT_%d", 0));
    // The fixture cleared FrontEndCurrentCar before Reset ran, so the key and the flag found here
    // were set by Reset.
    EXPECT_EQ(FrontEndCurrentCar.Key, first.Key);
    EXPECT_EQ(FrontEndCurrentCar.IsSet, 1);
    EXPECT_EQ(first.TrailingBytes[0], 0);
    // This byte marks the slot as owned; HasSUV passes over a slot where it is 0.
    EXPECT_EQ(first.TrailingBytes[1], 1);
    EXPECT_EQ(first.Ride.Valid, 1);
    EXPECT_EQ(first.Ride.CarTypeKey, bStringHash("COUPE"));
    EXPECT_EQ(first.Ride.PartKeys[CARSLOT_FRONT_BUMPER], bStringHash("COUPE_KIT01_FRONT_BUMPER"));
    EXPECT_EQ(first.Ride.PartKeys[CARSLOT_FRONT_WHEEL], bStringHash("RIM_SPORT_17"));
    for (const TuningSettingValues &set : first.Ride.TuningSets)
        EXPECT_EQ(set.Values[0], 100);

    const GarageCarRecord &later = Garage->CareerCars[3];
    EXPECT_EQ(later.Key, FEHashFormat("CAREER_SLOT_%d", 3));
    EXPECT_EQ(later.Status, GARAGE_CAR_STATUS_CAREER);
    EXPECT_EQ(later.TrailingBytes[0], 1);
    EXPECT_EQ(Garage->FindCareerSlot(later.Key), &Garage->CareerCars[3]);
    EXPECT_EQ(Garage->FindCarRecord(first.Key), &Garage->CareerCars[0]);
}

TEST_F(PlayerGarageTest, ExtraCarsComeFromTheCareerTable)
{
    ASSERT_EQ(Garage->NumExtraCars, 6);
    const ExtraCarRecord &third = Garage->ExtraCars[2];
    EXPECT_EQ(third.Key, FEHashFormat("EXTRA_CAR_%d", 2));
    EXPECT_EQ(third.Status, GARAGE_CAR_STATUS_EXTRA);
    EXPECT_EQ(third.Value, 18000);
    EXPECT_EQ(third.Ride.CarTypeKey, bStringHash("MUSCLE"));
    EXPECT_GT(third.PerformanceIndex, 0.0f);
    EXPECT_EQ(Garage->FindExtraCar(third.Key), &Garage->ExtraCars[2]);
}

TEST_F(PlayerGarageTest, TunedCarsTakeTheFirstFreeRecordAndItsIndexForTheirKey)
{
    TunedCarRecord *a = Garage->CreateTunedCar(FEHashFormat("STOCK_%s", "HATCH"));
    TunedCarRecord *b = Garage->CreateTunedCar(Garage->CareerCars[0].Key);
    ASSERT_EQ(a, &Garage->TunedCars[0]);
    ASSERT_EQ(b, &Garage->TunedCars[1]);
    EXPECT_EQ(a->Key, FEHashFormat("TUNED_CAR_%d", 0));
    EXPECT_EQ(a->Ride.CarTypeKey, bStringHash("HATCH"));
    EXPECT_EQ(b->Key, FEHashFormat("TUNED_CAR_%d", 1));
    EXPECT_EQ(memcmp(&b->Ride, &Garage->CareerCars[0].Ride, sizeof(StoredRide)), 0);
    EXPECT_EQ(b->State, GARAGE_CAR_STATE_CREATED);
    EXPECT_EQ(b->Status, GARAGE_CAR_STATUS_TUNED) << "a career car is not on the stock list";
    EXPECT_EQ(a->Status, GARAGE_CAR_STATUS_TUNED | GARAGE_CAR_STATUS_STOCK_LIST) << "tuned from the stock list";
    // A copy of a tuned stock-list car stays on the list.
    TunedCarRecord *copy = Garage->CreateTunedCar(a->Key);
    ASSERT_EQ(copy, &Garage->TunedCars[2]);
    EXPECT_EQ(copy->Status, GARAGE_CAR_STATUS_TUNED | GARAGE_CAR_STATUS_STOCK_LIST);
    // A zero key is what makes a record free; nothing else needs clearing before CreateTunedCar
    // may take it again.
    copy->Key = 0;

    // Freeing the first and tuning again reuses record 0 and its name, not a running number.
    a->Key = 0;
    // Records 0 and 2 are free now and 1 is in use, so the search has to start from 0 again to
    // give TUNED_CAR_0.
    TunedCarRecord *c = Garage->CreateTunedCar(b->Key);
    EXPECT_EQ(c, &Garage->TunedCars[0]);
    EXPECT_EQ(c->Key, FEHashFormat("TUNED_CAR_%d", 0));

    EXPECT_EQ(Garage->CreateTunedCar(0x12345678), nullptr);
    // Record 2 is free and holds key 0, yet zero must not match it as a source.
    EXPECT_EQ(Garage->CreateTunedCar(0), nullptr);
    // Records 0 and 1 are taken, so 18 more copies fill the 20. The assertion also ends the loop
    // if a copy fails, since HasFreeTunedCar would then stay true.
    while (Garage->HasFreeTunedCar())
        ASSERT_NE(Garage->CreateTunedCar(b->Key), nullptr);
    EXPECT_EQ(Garage->CreateTunedCar(b->Key), nullptr);
}

TEST_F(PlayerGarageTest, EachKindBuildsItsRide)
{
    RideInfo ride;
    StockCarEntry &stock = Garage->StockCars[2];
    const CarPart *paint = stock.BuildRide(1, &ride, 0);
    EXPECT_EQ(ride.GetCarType(), CarType("MUSCLE"));
    EXPECT_EQ(paint, ride.GetPart(CARSLOT_BASE_PAINT));
    EXPECT_NE(paint, nullptr);
    EXPECT_EQ(ride.GetDummySkinHash(), bStringHash("DUMMY_SKIN2"));
    EXPECT_GT(stock.PerformanceIndex, 0.0f);

    Garage->PresetCars[2].BuildRide(0, &ride, 0);
    EXPECT_EQ(ride.GetPart(CARSLOT_BASE_PAINT), Part("MUSCLE", CARSLOT_BASE_PAINT, "METAL_L2_COLOR05"));

    GarageCarRecord &career = Garage->CareerCars[0];
    career.Ride.TuningSets[3].Values[TUNING_SETTING_FINAL_DRIVE] = 150;
    // The last argument picks the tuning set: 150 went into set 3 alone, and it reaches the ride
    // because 3 is passed.
    career.BuildRide(0, &ride, 3);
    EXPECT_EQ(ride.GetCarType(), CarType("COUPE"));
    EXPECT_EQ(ride.GetPart(CARSLOT_FRONT_BUMPER), Part("COUPE", CARSLOT_FRONT_BUMPER, "COUPE_KIT01_FRONT_BUMPER"));
    EXPECT_EQ(ride.GetPerformance().GetTuningSettings().GetSliders().Values[TUNING_SETTING_FINAL_DRIVE], 150);
}

TEST_F(PlayerGarageTest, StoredKeysRestoreTheirSlotsAndAZeroKeyEmptiesAStockSlot)
{
    GarageCarRecord &career = Garage->CareerCars[0];
    RideInfo ride;
    career.BuildRide(0, &ride, 0);
    // The hood has to be there first, or the empty slot after the zero key would prove nothing.
    ASSERT_NE(ride.GetPart(CARSLOT_HOOD), nullptr); // the stock hood
    career.Ride.PartKeys[CARSLOT_HOOD] = 0;
    career.Ride.PartKeys[CARSLOT_ROOF] = bStringHash("NO_SUCH_ROOF");
    career.Ride.Upgrades.Installed[3] = 1;
    // The ride still holds the hood from the build before, so BuildRide must empty the slot itself
    // for key 0. A key that finds no part, as NO_SUCH_ROOF does, ends as an empty slot too.
    career.BuildRide(0, &ride, 0);
    EXPECT_EQ(ride.GetPart(CARSLOT_HOOD), nullptr);
    EXPECT_EQ(ride.GetPart(CARSLOT_ROOF), nullptr);
    EXPECT_TRUE(ride.GetUpgrades().IsPartInstalled(3));

    // Stored again, the ride keeps what it was restored with.
    StoredRide again;
    again.Store(ride);
    EXPECT_EQ(again.PartKeys[CARSLOT_HOOD], 0u);
    EXPECT_EQ(again.PartKeys[CARSLOT_FRONT_BUMPER], career.Ride.PartKeys[CARSLOT_FRONT_BUMPER]);

    // An unknown car type gives a ride of no car type.
    career.Ride.CarTypeKey = bStringHash("NO_SUCH_CAR");
    career.BuildRide(0, &ride, 0);
    EXPECT_EQ(ride.GetCarType(), -1);
}

TEST_F(PlayerGarageTest, PurchasesOfTheCurrentCareerCar)
{
    GarageCarRecord &career = Garage->CareerCars[0];
    PerformancePart entry = {};
    entry.Id = 12;
    EXPECT_FALSE(Garage->IsPartUnlockedOnCurrentCar(entry));
    career.Purchases.MarkPerformancePart(12, 1);
    EXPECT_TRUE(Garage->IsPartUnlockedOnCurrentCar(entry));
    // The purchase stays with slot 0; moving FrontEndCurrentCar to slot 1 is enough to lock the
    // same part again.
    FrontEndCurrentCar.Key = Garage->CareerCars[1].Key;
    EXPECT_FALSE(Garage->IsPartUnlockedOnCurrentCar(entry));

    const CarPart *roof = Part("COUPE", CARSLOT_ROOF, "COUPE_ROOF_SCOOP");
    career.MarkPartOwned(CARSLOT_ROOF, roof);
    EXPECT_TRUE(career.IsPartOwned(CARSLOT_ROOF, roof));
    EXPECT_FALSE(Garage->CareerCars[1].IsPartOwned(CARSLOT_ROOF, roof)); // no car type yet
}

// The flag is a byte of the car type record, not of the garage entry: raising byte 2186 of COUPE's
// record changes the answer for stock entry 0, which itself stays as it was. Entry 10 has no car
// type and answers false.
TEST_F(PlayerGarageTest, CarTypeFlagIsReadFromTheCarTypeRecord)
{
    EXPECT_FALSE(IsCarTypeFlagSet(Garage->StockCars[0]));
    ((uint8_t *)GetCarTypeInfoByIndex(CarType("COUPE")))[2186] = 1;
    EXPECT_TRUE(IsCarTypeFlagSet(Garage->StockCars[0]));
    EXPECT_FALSE(IsCarTypeFlagSet(Garage->StockCars[10]));
}

// Three types are left out for three reasons: 5 lacks the stock list flag, 6 is of the other kind
// and 7 has no car file. Types 0 to 4 fill entries 0 to 4, so entry 5 holds type 8.
TEST(StockCarListTest, ListsAtMost48CarsOfTheFlaggedKind)
{
    TestDataFolder folder;
    ASSERT_TRUE(folder.Create("stock"));
    CarDataWriter w;
    for (int i = 0; i < CAR_TYPE_COUNT; i++)
    {
        CarTypeDesc car;
        car.Name = "CAR" + std::to_string(i);
        car.FileName = "CARS\\" + car.Name + ".BIN";
        car.FrontEndFlags = i == 5 ? 0 : CAR_TYPE_FLAG_STOCK_LIST;
        car.Kind = i == 6 ? CAR_TYPE_KIND_WHOLE_SOLID_PACK : 0;
        if (i != 7)
        {
            ASSERT_TRUE(folder.Write(car.FileName.c_str(), "x", 1));
        }
        w.AddCarType(car);
    }
    LoadedCarData data(w);
    PlayerGarage garage;
    StockCarList::Init(&garage);
    EXPECT_EQ(garage.NumStockCars, CAR_TYPE_COUNT - 3);
    EXPECT_LE(garage.NumStockCars, GARAGE_STOCK_CARS);
    EXPECT_EQ(garage.StockCars[5].CarTypeIndex, 8); // 5, 6 and 7 are left out
    // The switch turns the choice to the other kind, which only CAR6 has, and Init starts the list
    // afresh, so the count is 1. The switch is a global and is put back before the checks.
    gStockCarListSecondKind = true;
    StockCarList::Init(&garage);
    gStockCarListSecondKind = false;
    EXPECT_EQ(garage.NumStockCars, 1);
    EXPECT_EQ(garage.StockCars[0].Key, FEHashFormat("STOCK_%s", "CAR6"));
    ResetCarPartDatabase();
}

// HasSUV needs four things of one slot: an SUV car type, the owned byte, the career status and a
// state other than 0. The test brings in the first two one by one, then takes away the status and
// the state in turn.
TEST_F(PlayerGarageTest, AnOwnedCareerCarOfAnSUVTypeMakesTheGarageHaveAnSUV)
{
    const uint32_t suv = 0x03B8D99Eu;
    ASSERT_TRUE(IsSUVCarType(suv));
    EXPECT_FALSE(Garage->HasSUV()); // slot 0 is the demo preset's car
    GarageCarRecord &slot = Garage->CareerCars[2];
    slot.Ride.CarTypeKey = suv;
    EXPECT_FALSE(Garage->HasSUV()) << "the slot is not owned yet";
    slot.TrailingBytes[1] = 1;
    EXPECT_TRUE(Garage->HasSUV());
    slot.Status = GARAGE_CAR_STATUS_TUNED;
    EXPECT_FALSE(Garage->HasSUV()) << "only cars found with the career status count";
    slot.Status = GARAGE_CAR_STATUS_CAREER;
    slot.State = 0;
    EXPECT_FALSE(Garage->HasSUV()) << "a car not in use is not found";
}

TEST_F(PlayerGarageTest, AnEmptyCarPointerIsSteppedOver)
{
    const uint32_t suv = 0x03B8D99Eu;
    GarageCarRecord &slot = Garage->CareerCars[2];
    slot.Ride.CarTypeKey = suv;
    slot.TrailingBytes[1] = 1;
    // Each slot gets a state and the career status, so slots 0, 1, 3 and 4 would be found too and
    // only a missing pointer can make the search pass them.
    for (GarageCarRecord &career : Garage->CareerCars)
    {
        career.State = 1;
        career.Status = GARAGE_CAR_STATUS_CAREER;
    }
    GarageCarRecord *const first = &Garage->CareerCars[0];
    ASSERT_EQ(Garage->GetNextCar(GARAGE_CAR_STATUS_CAREER, nullptr), first);
    ASSERT_TRUE(Garage->HasSUV());

    // The pointers before the owned slot and the one after it are empty.
    Garage->Cars[0] = nullptr;
    Garage->Cars[68] = nullptr;
    Garage->Cars[69] = nullptr;
    Garage->Cars[71] = nullptr;
    // Cars[68] to Cars[72] are the career slots. With 68 and 69 empty the first hit is 70, slot 2;
    // from there 71 is skipped and 72, slot 4, comes next.
    EXPECT_EQ(Garage->GetNextCar(GARAGE_CAR_STATUS_CAREER, nullptr), &slot);
    EXPECT_TRUE(Garage->HasSUV());
    EXPECT_EQ(Garage->GetNextCar(GARAGE_CAR_STATUS_CAREER, &slot), &Garage->CareerCars[4])
        << "after the owned slot the search goes on past the empty entry";

    // A car whose pointer is gone is no longer found, nor counted as the garage's SUV.
    Garage->Cars[70] = nullptr;
    // The record still holds the SUV type and its owned byte, but the search goes by the pointers,
    // so without one the record does not count.
    EXPECT_FALSE(Garage->HasSUV());
    for (GarageCar *&car : Garage->Cars)
        car = nullptr;
    EXPECT_EQ(Garage->GetNextCar(0xFFFFFFFFu, nullptr), nullptr);
}
