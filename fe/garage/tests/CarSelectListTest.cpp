// The car list over a garage the test fills, with the demo cars loaded: the list keeps the cars of
// the mask that the filter passes, in garage order; rides are filled when they are first asked
// for (or at once); a key finds its entry and position (else the first); stepping stops at both
// ends; and the hand-over waits 0.3 s after the last step, then gives the garage the current car.
#include "cars/garage/PlayerGarage.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/garage/CarSelectList.h"
#include "fe/garage/CarSelectLogos.h"
#include "fe/garage/GarageMainScreen.h"
#include "feng/FEDatabase.h"
#include "feng/input/FEPadMessages.h"
#include "feng/text/LocalisedText.h"
#include "runstate/FrameClock.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/LanguageWriter.h"
#include "tools/LoadedDemoCars.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

// Fills profile 0's garage with five stock cars, keys 10 to 14, before each test. The front-end
// database, the shown garage car and the frame clock are global, so SetUp puts all three into a
// known state.
class CarSelectListTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InstallChunkLoaderTable();
        ASSERT_TRUE(Cars.Load());
        // Collects the first three car types that have a name and are not traffic. The tests
        // compare against these indices instead of fixed numbers, so they do not depend on where
        // the demo cars sit in the table.
        for (int t = 0; t < CAR_TYPE_COUNT && Types.size() < 3; t++)
            if (const CarTypeInfo *type = GetCarTypeInfoByIndex(t); type != nullptr && type->Name[0] != '\0' && !type->IsTraffic())
                Types.push_back(t);
        ASSERT_GE(Types.size(), 3u);
        // Five cars: flags 8, 1, 8, 8|1, 8 of types 0, 1, 2, 0, 1.
        PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
        garage = PlayerGarage();
        // Mask 8 picks the cars with 8 or 9 here and passes over the single 1, which is key 11.
        // That is why the tests expect four entries: 10, 12, 13 and 14.
        const int32_t status[5] = {8, 1, 8, 9, 8};
        for (int i = 0; i < 5; i++)
        {
            StockCarEntry &car = garage.StockCars[i];
            car.Key = 10u + (uint32_t)i;
            car.State = 1;
            car.Status = status[i];
            car.CarTypeIndex = Types[(size_t)i % 3];
        }
        garage.NumStockCars = 5;
        garage.LinkCars();
        const RideInfo none;
        // An empty ride on display, type -1, lets the hand-over test tell that nothing has been
        // handed over yet.
        SetGarageCar(&none, 0, 0);
        TheFrameClock.RealTime4000 = 100;
    }
    void TearDown() override
    {
        // The profile outlives the fixture, so the test cars are taken out of it here.
        TheFEDatabase.Profiles[0].Garage = PlayerGarage();
        EXPECT_TRUE(Cars.Unload());
        ResetCarPartDatabase();
    }

    // Reads the entries through At and Count instead of the links, so a wrong count or position
    // shows up as well.
    static std::vector<int32_t> Keys(const CarSelectList &list)
    {
        std::vector<int32_t> keys;
        for (int p = 1; p <= list.Count; p++) keys.push_back(list.At(p)->CarKey);
        return keys;
    }

    LoadedDemoCars Cars;
    std::vector<int> Types;
};

TEST_F(CarSelectListTest, TheListKeepsTheMasksCarsThatPassTheFilterInGarageOrder)
{
    CarSelectList list;
    EXPECT_EQ(list.Build(0, 8, nullptr, nullptr, true), 4);
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{10, 12, 13, 14}));
    EXPECT_EQ(list.Current, list.First());
    EXPECT_EQ(list.Position, 1);
    // Captures nothing, because only such a lambda converts to the plain function pointer of
    // CarSelectFilter; the type to leave out comes through the context.
    const CarSelectFilter notType0 = [](const GarageCar &car, void *context) {
        return car.GetCarTypeIndex() != *(const int *)context;
    };
    int type0 = Types[0];
    // Keys 10 and 13 are both of type 0, since indices 0 and 3 give the same remainder by 3.
    // Dropping them from the four leaves 12 and 14.
    EXPECT_EQ(list.Build(0, 8, notType0, &type0, true), 2) << "a rebuild starts afresh";
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{12, 14}));
    // None of the statuses 8, 1 and 9 has bit 2, so the list is empty and First gives a null
    // current entry.
    EXPECT_EQ(list.Build(0, 2, nullptr, nullptr, true), 0);
    EXPECT_EQ(list.Current, nullptr);
    EXPECT_EQ(list.Build(2, 8, nullptr, nullptr, true), 0) << "players 0 and 1 only";
}

TEST_F(CarSelectListTest, RidesAreFilledFromTheGarageWhenFirstAskedFor)
{
    CarSelectList list;
    ASSERT_EQ(list.Build(0, 8, nullptr, nullptr, true), 4);
    // Position 2 holds key 12, the car at index 2, which is why its ride must turn out as
    // Types[2].
    SelectableCar *car = list.At(2);
    EXPECT_EQ(car->NeedsFill, 1);
    // Reads the member directly; GetRide would fill the ride and hide the state being checked.
    EXPECT_EQ(car->Ride.GetCarType(), -1) << "nothing built yet";
    EXPECT_EQ(car->GetRide().GetCarType(), Types[2]);
    EXPECT_EQ(car->NeedsFill, 0);
    ASSERT_EQ(list.Build(0, 8, nullptr, nullptr, false), 4);
    for (int p = 1; p <= list.Count; p++)
    {
        EXPECT_EQ(list.At(p)->NeedsFill, 0) << "filled at once";
        EXPECT_GE(list.At(p)->Ride.GetCarType(), 0);
    }
    // A car that left the garage leaves the ride empty instead of failing.
    SelectableCar gone(nullptr, 0, 999, 0, 1);
    // No garage car has key 999, so the type stays at the -1 that the constructor's Init gave it.
    EXPECT_EQ(gone.GetRide().GetCarType(), -1);
}

TEST_F(CarSelectListTest, AKeyFindsItsEntryElseTheFirst)
{
    CarSelectList list;
    ASSERT_EQ(list.Build(0, 8, nullptr, nullptr, true), 4);
    EXPECT_TRUE(list.SelectKey(13));
    // Counted among the listed cars, not the garage's: 10, 12, 13 makes key 13 the third, though
    // it is the fourth stock car.
    EXPECT_EQ(list.Position, 3);
    EXPECT_EQ(list.Current->CarKey, 13);
    // True does not mean the key was found, only that some entry is current; false is kept for an
    // empty list.
    EXPECT_TRUE(list.SelectKey(11)) << "key 11 is not listed";
    EXPECT_EQ(list.Position, 1);
    EXPECT_EQ(list.Current, list.First());
    // 0 and 5 are the nearest positions outside 1..4.
    EXPECT_EQ(list.At(0), nullptr);
    EXPECT_EQ(list.At(5), nullptr);
}

TEST_F(CarSelectListTest, SteppingStopsAtBothEnds)
{
    CarSelectList list;
    ASSERT_EQ(list.Build(0, 8, nullptr, nullptr, true), 4);
    EXPECT_FALSE(list.Step(FE_PAD_LEFT)) << "nothing left of the first";
    EXPECT_FALSE(list.Step(FE_PAD_UP));
    // Starting at 2 also proves that the two refused steps above left the position at 1.
    for (int p = 2; p <= 4; p++)
    {
        EXPECT_TRUE(list.Step(FE_PAD_RIGHT));
        EXPECT_EQ(list.Position, p);
        EXPECT_EQ(list.Current, list.At(p));
    }
    EXPECT_FALSE(list.Step(FE_PAD_RIGHT)) << "nothing right of the last";
    EXPECT_EQ(list.Position, 4);
    // One step back from 4 must land on 3, so the refused step to the right did not move past the
    // last entry.
    EXPECT_TRUE(list.Step(FE_PAD_LEFT));
    EXPECT_EQ(list.Position, 3);
}

TEST_F(CarSelectListTest, TheHandOverWaitsForThreeTenthsOfASecondAfterTheLastStep)
{
    CarSelectList list;
    ASSERT_EQ(list.Build(0, 8, nullptr, nullptr, true), 4);
    EXPECT_FALSE(list.UpdateHandOver()) << "no step, nothing to hand over";
    // Moves to position 2, key 12, whose type is the Types[2] expected on display below.
    list.Step(FE_PAD_RIGHT);
    list.RecordStep();
    // One tick short of the wait; the single tick added below completes it, which pins the limit
    // exactly.
    TheFrameClock.RealTime4000 += CAR_SELECT_HANDOVER_TICKS - 1;
    EXPECT_FALSE(list.UpdateHandOver());
    EXPECT_EQ(GetGarageDisplayRide(0)->GetCarType(), -1);
    TheFrameClock.RealTime4000 += 1;
    EXPECT_TRUE(list.UpdateHandOver());
    EXPECT_EQ(GetGarageDisplayRide(0)->GetCarType(), Types[2]);
    EXPECT_EQ(GetGarageDisplayType(0), 1);
    // The clock still stands past the limit, so only a hand-over that is used up can answer false
    // here.
    EXPECT_FALSE(list.UpdateHandOver()) << "once";
}

TEST_F(CarSelectListTest, DamagedSavedGaragesStillBuildListsWithEveryRideFilled)
{
    // The garage of the fixture with a tuned car, saved; each variant overwrites a stride of the
    // saved bytes (car-type indices, keys, flags, stored rides) before it is read back.
    PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    TunedCarRecord *tuned = garage.CreateTunedCar(10);
    ASSERT_NE(tuned, nullptr);
    // Gives the tuned car the flag too, so the mask 8 lists below can include it along with the
    // stock cars.
    tuned->Status |= 8;
    std::vector<uint8_t> saved(GARAGE_SAVE_SIZE);
    uint8_t *out = saved.data();
    int room = (int)saved.size();
    ASSERT_TRUE(garage.Write(&out, &room));
    int read = 0;
    for (uint32_t variant = 0; variant < 24; variant++)
    {
        std::vector<uint8_t> bytes = saved;
        // Strides run from 7 for variant 0 to 306 for variant 23, so the damage goes from dense to
        // sparse. The start moves with the variant too, and the bytes written depend only on place
        // and variant, which makes a failure repeatable. In variant 0, byte 0 becomes 0x5A and
        // byte 7 becomes 0x83 (0x5A ^ 217).
        const size_t stride = 7 + 13 * (size_t)variant;
        for (size_t at = variant; at < bytes.size(); at += stride) bytes[at] = (uint8_t)(0x5A ^ (at * 31 + variant));
        const uint8_t *in = bytes.data();
        int left = (int)bytes.size();
        // Refusing a damaged garage is a valid outcome; only those that Read accepts go on to the
        // list checks.
        if (!garage.Read(&in, &left)) continue;
        read++;
        for (uint32_t mask : {8u, 0xFFFFFFFFu})
        {
            CarSelectList list;
            // Filling at once makes Build create every ride from the damaged records, which is
            // where a bad type index or key would do harm.
            const int count = list.Build(0, mask, nullptr, nullptr, false);
            ASSERT_GE(count, 0);
            for (int p = 1; p <= count; p++)
            {
                const SelectableCar *car = list.At(p);
                ASSERT_NE(car, nullptr) << "variant " << variant << " entry " << p;
                EXPECT_EQ(car->NeedsFill, 0) << "variant " << variant << " entry " << p;
                // -1 is allowed, as a ride that could not be built keeps its empty type; any other
                // value must be a valid table index.
                EXPECT_GE(car->Ride.GetCarType(), -1);
                EXPECT_LT(car->Ride.GetCarType(), CAR_TYPE_COUNT);
            }
        }
    }
    // Without this the test would pass with nothing checked if Read refused all 24 variants.
    EXPECT_GT(read, 0) << "some variants are readable garages";
}

TEST_F(CarSelectListTest, MouseStepsStandForPadSteps)
{
    const struct
    {
        int Result;
        uint32_t Pad;
        int Times;
    } kCases[] = {{FE_SCROLL_FORWARD, FE_PAD_RIGHT, 1}, {FE_SCROLL_BACK, FE_PAD_LEFT, 1},
                  {FE_SCROLL_PAGE_BACK, FE_PAD_LEFT, 3}, {FE_SCROLL_PAGE_FORWARD, FE_PAD_RIGHT, 3},
                  {FE_SCROLL_NONE, 0, 0},              {2, 0, 0}};
    for (const auto &c : kCases)
    {
        // Starts at a value no case expects, so the cases with 0 times fail unless the call writes
        // the count itself.
        int times = -1;
        EXPECT_EQ(CarSelectMouseStep(c.Result, &times), c.Pad) << c.Result;
        EXPECT_EQ(times, c.Times) << c.Result;
    }
}

// Every demo car type, racing or traffic, has a name of its own in both languages: the car
// screens and the results never fall back on the missing-text label.
TEST_F(CarSelectListTest, EveryDemoCarTypeHasItsOwnNameInBothLanguages)
{
    for (const char *language : {"ENGLISH", "GERMAN"})
    {
        SCOPED_TRACE(language);
        const LanguageTableFixture table(DemoLanguage(language));
        ASSERT_TRUE(table.Loaded());
        const char *missingText = FindLanguageString(0xC01A6F63u);
        ASSERT_NE(missingText, nullptr);
        // Held as a string so that the names are compared by their text, not by pointer.
        const std::string missing = missingText;
        std::set<std::string> names;
        int types = 0;
        for (int t = 0; t < CAR_TYPE_COUNT; t++)
        {
            const CarTypeInfo *type = GetCarTypeInfoByIndex(t);
            // Table slots without a type or a name are not counted, so they cannot upset the
            // comparison with the number of names.
            if (type == nullptr || type->Name[0] == '\0') continue;
            types++;
            const std::string name = GetCarNameText(t);
            EXPECT_NE(name, missing) << type->Name;
            EXPECT_FALSE(name.empty()) << type->Name;
            names.insert(name);
        }
        EXPECT_GE(types, 6) << "three racing and three traffic car types";
        // The set keeps equal names once, so two types sharing a name would make it smaller than
        // the count: six types with one shared name give five.
        EXPECT_EQ((int)names.size(), types) << "no two car types share a name";
    }
}

} // namespace
