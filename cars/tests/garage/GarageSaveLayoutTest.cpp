// The garage's 39230-byte save layout: a round trip keeps every saved field, the offsets of the
// layout hold, and damaged layouts are refused without touching the garage.
#include "cars/garage/PlayerGarage.h"
#include "cars/garage/SaveBytes.h"
#include "cars/tests/GarageTestData.h"

#include <vector>

// Puts recognisable values into a garage built from the demo data, writes it once into a shared
// byte vector, and lets the tests read, probe or damage those bytes. Write and Read take a pointer
// and a remaining size, and move both on only when the whole layout goes through. The layout is
// stock entries, stock count, tuned cars, career slots, career count, extra cars and extra count.
// Saved and Garage must stay in step after SetUp, since tests compare one with the other.
class GarageSaveLayoutTest : public DemoGarageTest
{
  protected:
    void SetUp() override
    {
        DemoGarageTest::SetUp();
        Garage = new PlayerGarage;
        Garage->Reset(0);
        // Something in every field that is saved.
        TunedCarRecord *tuned = Garage->CreateTunedCar(Garage->CareerCars[0].Key);
        tuned->TrailingWord = 77;
        tuned->Word1 = -5;
        tuned->Ride.TuningSets[4].Values[40] = 199;
        tuned->Ride.Upgrades.Installed[60] = 1;
        tuned->Ride.Upgrades.Level[2] = 1.5f;
        tuned->Ride.Upgrades.FixedFlags[9] = 3;
        GarageCarRecord &career = Garage->CareerCars[2];
        career.Purchases.MoneySpent = 5000;
        career.Purchases.CategoryBits[86] = 0x80000001;
        career.Purchases.NitrousPurgeBits[0] = 4;
        career.Purchases.MarkPerformancePart(33, 9);
        career.TrailingWord = 123;
        career.TrailingBytes[0] = 0xAB;
        Garage->ExtraCars[5].Value = -42;
        Garage->StockCars[47].Key = 0xCAFEF00D;
        Garage->StockCars[47].CarTypeIndex = 2;
        Garage->StockCars[0].PerformanceIndex = 6.25f;
        // The fill is 0xEE, not zero, so a byte that Write skips shows up when the round trip
        // compares these bytes with a second copy written over zeros.
        Saved.assign(GARAGE_SAVE_SIZE, 0xEE);
        uint8_t *at = Saved.data();
        int left = (int)Saved.size();
        ASSERT_TRUE(Garage->Write(&at, &left));
        ASSERT_EQ(left, 0);
        ASSERT_EQ(at, Saved.data() + Saved.size());
    }
    void TearDown() override
    {
        delete Garage;
        DemoGarageTest::TearDown();
    }
    static void ExpectSameHeader(const GarageCar &a, const GarageCar &b)
    {
        EXPECT_EQ(a.Word1, b.Word1);
        EXPECT_EQ(a.Key, b.Key);
        EXPECT_EQ(a.PerformanceIndex, b.PerformanceIndex);
        EXPECT_EQ(a.State, b.State);
        EXPECT_EQ(a.Status, b.Status);
    }
    static void ExpectSameTuned(const TunedCarRecord &a, const TunedCarRecord &b)
    {
        ExpectSameHeader(a, b);
        EXPECT_EQ(memcmp(&a.Ride, &b.Ride, sizeof(StoredRide)), 0);
        EXPECT_EQ(a.TrailingWord, b.TrailingWord);
    }

    PlayerGarage *Garage = nullptr;
    std::vector<uint8_t> Saved;
};

TEST_F(GarageSaveLayoutTest, RoundTripKeepsEverySavedField)
{
    PlayerGarage back;
    const uint8_t *at = Saved.data();
    // Ten spare bytes after the layout show that Read takes exactly GARAGE_SAVE_SIZE bytes and
    // leaves the rest to its caller.
    int left = (int)Saved.size() + 10;
    ASSERT_TRUE(back.Read(&at, &left));
    EXPECT_EQ(left, 10);
    EXPECT_EQ(at, Saved.data() + GARAGE_SAVE_SIZE);

    EXPECT_EQ(back.NumStockCars, Garage->NumStockCars);
    for (int i = 0; i < GARAGE_STOCK_CARS; i++)
    {
        ExpectSameHeader(back.StockCars[i], Garage->StockCars[i]);
        EXPECT_EQ(back.StockCars[i].CarTypeIndex, Garage->StockCars[i].CarTypeIndex);
    }
    for (int i = 0; i < GARAGE_TUNED_CARS; i++)
        ExpectSameTuned(back.TunedCars[i], Garage->TunedCars[i]);
    EXPECT_EQ(back.NumCareerCars, Garage->NumCareerCars);
    for (int i = 0; i < GARAGE_CAREER_CARS; i++)
    {
        ExpectSameTuned(back.CareerCars[i], Garage->CareerCars[i]);
        EXPECT_EQ(memcmp(&back.CareerCars[i].Purchases, &Garage->CareerCars[i].Purchases, PURCHASE_RECORD_SIZE), 0);
        EXPECT_EQ(back.CareerCars[i].TrailingBytes[0], Garage->CareerCars[i].TrailingBytes[0]);
        EXPECT_EQ(back.CareerCars[i].TrailingBytes[1], Garage->CareerCars[i].TrailingBytes[1]);
    }
    EXPECT_EQ(back.NumExtraCars, Garage->NumExtraCars);
    for (int i = 0; i < GARAGE_EXTRA_CARS; i++)
    {
        ExpectSameTuned(back.ExtraCars[i], Garage->ExtraCars[i]);
        EXPECT_EQ(back.ExtraCars[i].Value, Garage->ExtraCars[i].Value);
    }
    // The read garage is relinked and its records keep their kinds.
    EXPECT_EQ(back.FindCar(Garage->TunedCars[0].Key), &back.TunedCars[0]);
    EXPECT_EQ(back.StockCars[1].GetCarTypeIndex(), CarType("HATCH"));

    // Writing what was read gives the same bytes.
    std::vector<uint8_t> again(GARAGE_SAVE_SIZE);
    uint8_t *out = again.data();
    int room = (int)again.size();
    ASSERT_TRUE(back.Write(&out, &room));
    EXPECT_EQ(again, Saved);
}

// The offsets follow from the record sizes: 48 stock entries of 24 bytes end at 1152, where the
// count sits, so tuned cars start at 1156. 20 of those at 1072 bytes end at 22596, and 5 career
// slots of 2034 at 32766. After that count, 6 extra cars of 1076 bytes run from 32770 to 39226,
// and the last count brings the total to 39230.
TEST_F(GarageSaveLayoutTest, FieldsSitAtTheirOffsets)
{
    EXPECT_EQ(ReadSaveWord(&Saved[1152]), 3u);                  // stock count
    EXPECT_EQ(ReadSaveWord(&Saved[47 * 24 + 4]), 0xCAFEF00Du);  // stock entry 47's key
    EXPECT_EQ(ReadSaveWord(&Saved[47 * 24 + 20]), 2u);          // and its car type index
    EXPECT_EQ(ReadSaveWord(&Saved[1156 + 4]), Garage->TunedCars[0].Key);
    EXPECT_EQ(ReadSaveWord(&Saved[1156 + 20]), 1u);             // its stored ride's valid flag
    EXPECT_EQ(ReadSaveWord(&Saved[1156 + 1068]), 77u);          // its trailing word
    // A tuning set takes 41 bytes, so set 4's point 40 is byte 204 of the sets, at 1156 + 20 + 840
    // + 204 = 2220.
    EXPECT_EQ(Saved[1156 + 20 + 840 + 4 * 41 + 40], 199);       // tuning set 4, point 40
    // A career slot is a tuned record of 1072 bytes, two trailing bytes and a 960-byte purchase
    // record, so slot 2 starts at 26664 and its purchases at 27738.
    const size_t career2 = 22596 + 2 * 2034;
    EXPECT_EQ(ReadSaveWord(&Saved[career2 + 1068]), 123u);
    EXPECT_EQ(Saved[career2 + 1072], 0xAB);
    const size_t purchases = career2 + 1074;
    EXPECT_EQ(ReadSaveWord(&Saved[purchases + 660]), 5000u);
    EXPECT_EQ(ReadSaveWord(&Saved[purchases + 86 * 4]), 0x80000001u);
    EXPECT_EQ(ReadSaveWord(&Saved[purchases + 672]), 9u);
    EXPECT_EQ(ReadSaveWord(&Saved[purchases + 944]), 4u);
    EXPECT_EQ(ReadSaveWord(&Saved[32766]), 5u);
    EXPECT_EQ(ReadSaveWord(&Saved[32770 + 5 * 1076 + 1072]), (uint32_t)-42);
    EXPECT_EQ(ReadSaveWord(&Saved[39226]), 6u);
}

TEST_F(GarageSaveLayoutTest, DamagedLayoutsAreRefusedAndTheGarageStays)
{
    PlayerGarage target;
    target.Reset(0);
    const uint32_t careerKey = target.CareerCars[0].Key;
    struct Case
    {
        const char *What;
        int Offset;
        uint32_t Value;
        int Size;
    };
    // The counts lie behind the records they count, so Read has to check them before it copies
    // anything. If it copied as it went, the career key would already be replaced when it met the
    // bad count at 32766.
    const Case cases[] = {
        {"short buffer", 0, 0, GARAGE_SAVE_SIZE - 1},
        {"49 stock cars", 1152, 49, GARAGE_SAVE_SIZE},
        {"negative stock count", 1152, 0xFFFFFFFF, GARAGE_SAVE_SIZE},
        {"6 career cars", 32766, 6, GARAGE_SAVE_SIZE},
        {"7 extra cars", 39226, 7, GARAGE_SAVE_SIZE},
    };
    for (const Case &c : cases)
    {
        std::vector<uint8_t> bytes = Saved;
        // Offset 0 stands for no patch; the short case changes only the size passed in, while the
        // vector keeps its full length.
        if (c.Offset != 0)
            SaveWriter(&bytes[c.Offset]).Word(c.Value);
        // The career key in the damaged bytes differs, so a read would show.
        SaveWriter(&bytes[22596 + 4]).Word(0x11111111);
        const uint8_t *at = bytes.data();
        int left = c.Size;
        EXPECT_FALSE(target.Read(&at, &left)) << c.What;
        EXPECT_EQ(at, bytes.data()) << c.What;
        EXPECT_EQ(left, c.Size) << c.What;
        EXPECT_EQ(target.CareerCars[0].Key, careerKey) << c.What;
    }
    // Too little room to write: nothing is written.
    std::vector<uint8_t> small(100, 0x5A);
    uint8_t *out = small.data();
    int room = 100;
    EXPECT_FALSE(target.Write(&out, &room));
    EXPECT_EQ(room, 100);
    EXPECT_EQ(small, std::vector<uint8_t>(100, 0x5A));
}

// A bad car type index costs only its own entry, unlike a bad count, which refuses the layout: 46
// and 0x80000000, negative as a signed value, both turn into -1, and entry 2 keeps its type.
TEST_F(GarageSaveLayoutTest, StockCarTypeIndicesOutsideTheTableReadAsNone)
{
    SaveWriter(&Saved[0 * 24 + 20]).Word(46);
    SaveWriter(&Saved[1 * 24 + 20]).Word(0x80000000);
    PlayerGarage back;
    const uint8_t *at = Saved.data();
    int left = (int)Saved.size();
    ASSERT_TRUE(back.Read(&at, &left));
    EXPECT_EQ(back.StockCars[0].CarTypeIndex, -1);
    EXPECT_EQ(back.StockCars[1].CarTypeIndex, -1);
    EXPECT_EQ(back.StockCars[2].CarTypeIndex, CarType("MUSCLE"));
}
