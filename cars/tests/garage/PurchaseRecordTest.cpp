// What a career car has bought: part bits by group or unlock category, the slots that are never
// recorded, parts that cannot be recorded, and the performance purchase list.
#include "cars/garage/GarageLinks.h"
#include "cars/garage/PurchaseRecord.h"
#include "cars/garage/SaveBytes.h"
#include "cars/tests/CarTestData.h"
#include "fe/career/CareerGarageTables.h"
#include "fe/career/CareerUnlocks.h"

#include <cstdio>

// Checks how bought parts turn into bits of a purchase record and how that record is saved. Each
// test starts from a small car database built in memory and a cleared record, marks parts or sets
// fields, then compares exact words and bits. Part names end in their creation number, which is
// also the ordinal the expected bits are worked out from. The database and the garage links are
// global, so they are installed before a test and reset after it.
class PurchaseRecordTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CarTypeDesc coupe;
        coupe.Name = "COUPE";
        Writer.AddCarType(coupe);
        CarTypeDesc other;
        other.Name = "OTHER";
        Writer.AddCarType(other);
        char name[32];
        // 45 parts per slot pass the 32 bits of one word, so a test can pick ordinals that need a
        // second word or wrap round. Roofs and headlights are added alternately, yet ordinals
        // count within their own slot.
        for (int i = 0; i < 45; i++)
        {
            snprintf(name, sizeof(name), "ROOF_%02d", i);
            Writer.AddPart(TestPart("COUPE", 7, name, 1));
            snprintf(name, sizeof(name), "HEADLIGHT_%02d", i);
            Writer.AddPart(TestPart("COUPE", 14, name, 1));
        }
        // 70 hoods run past the 64 that two words can hold, which gives both a last valid ordinal
        // and ones beyond it.
        for (int i = 0; i < 70; i++)
        {
            snprintf(name, sizeof(name), "HOOD_%02d", i);
            Writer.AddPart(TestPart("COUPE", 9, name, 1));
        }
        Writer.AddPart(TestPaint("COUPE", "GLOSS_PAINT", 1, 1, 2, 3, 4));
        Writer.AddPart(TestPart("OTHER", 7, "OTHER_ROOF", 1));
        // Built only after the writer has received its last part; the fixture owns this object and
        // TearDown deletes it.
        Data = new LoadedCarData(Writer);
        InstallCareerGarageLinks();
        Record.Clear();
    }
    void TearDown() override
    {
        delete Data;
        ResetCarPartDatabase();
        ResetGarageLinks();
    }
    // The car must be a type added in SetUp, because the looked-up type is dereferenced without a
    // check.
    static const CarPart *Find(const char *car, int slot, const char *name)
    {
        return TheCarPartDatabase.FindPart(GetCarTypeInfo(bStringHash(car))->Index, slot, bStringHash(name),
                                           nullptr, -1);
    }
    bool IsClear() const
    {
        // Comparing whole objects with a second cleared record catches a change in any field, with
        // no list of fields to maintain.
        PurchaseRecord empty;
        empty.Clear();
        return memcmp(&empty, &Record, sizeof(Record)) == 0;
    }

    CarDataWriter Writer;
    LoadedCarData *Data = nullptr;
    PurchaseRecord Record;
    // Holds only while COUPE is the first type added in SetUp; the first test asserts it.
    const int Coupe = 0;
};

TEST_F(PurchaseRecordTest, OrdinalChoosesTheWordAndBitOfItsGroupOrCategory)
{
    ASSERT_EQ(GetCarTypeInfo(bStringHash("COUPE"))->Index, Coupe);
    Record.MarkPartOwned(Coupe, CARSLOT_ROOF, Find("COUPE", 7, "ROOF_40"));
    // Ordinal 40 gives word 40 / 32 = 1 and bit 40 % 32 = 8.
    EXPECT_EQ(Record.RoofBits[1], 1u << 8);
    EXPECT_EQ(Record.RoofBits[0], 0u);
    EXPECT_TRUE(Record.IsPartOwned(Coupe, CARSLOT_ROOF, Find("COUPE", 7, "ROOF_40")));
    // ROOF_08 has the same bit number but in word 0, so it must not read as owned.
    EXPECT_FALSE(Record.IsPartOwned(Coupe, CARSLOT_ROOF, Find("COUPE", 7, "ROOF_08")));

    // Headlights have no group of their own: unlock category 15, where ordinals 32 apart share a bit.
    const CarPart *headlight = Find("COUPE", 14, "HEADLIGHT_40");
    ASSERT_EQ(PartSlotToUnlockCategory(CARSLOT_HEADLIGHT, headlight), 15);
    Record.MarkPartOwned(Coupe, CARSLOT_HEADLIGHT, headlight);
    // A category has a single word, so 40 wraps to bit 8, the bit HEADLIGHT_08 also uses.
    EXPECT_EQ(Record.CategoryBits[15], 1u << 8);
    EXPECT_TRUE(Record.IsPartOwned(Coupe, CARSLOT_HEADLIGHT, Find("COUPE", 14, "HEADLIGHT_08")));
}

TEST_F(PurchaseRecordTest, PartsThatCannotBeRecordedChangeNothing)
{
    struct Case
    {
        const char *What;
        int CarType;
        int Slot;
        const CarPart *Part;
    };
    // A new case needs a name that Find can resolve: a misspelt one would yield null and pass
    // merely as another "no part" case.
    const Case cases[] = {
        {"base paint", Coupe, CARSLOT_BASE_PAINT, Find("COUPE", 63, "GLOSS_PAINT")},
        {"engine paint", Coupe, CARSLOT_PAINT_ENGINE, Find("COUPE", 63, "GLOSS_PAINT")},
        {"rim paint", Coupe, CARSLOT_PAINT_RIM, Find("COUPE", 63, "GLOSS_PAINT")},
        {"unknown car type", PURCHASE_UNKNOWN_CAR_TYPE, CARSLOT_ROOF, Find("COUPE", 7, "ROOF_03")},
        {"no car type", -1, CARSLOT_ROOF, Find("COUPE", 7, "ROOF_03")},
        {"another car's part", Coupe, CARSLOT_ROOF, Find("OTHER", 7, "OTHER_ROOF")},
        {"beyond the hood group", Coupe, CARSLOT_HOOD, Find("COUPE", 9, "HOOD_66")},
        {"no part", Coupe, CARSLOT_ROOF, nullptr},
        {"slot outside the ride", Coupe, 170, Find("COUPE", 7, "ROOF_03")},
    };
    for (const Case &c : cases)
    {
        // The record is not cleared between cases, so one that does get recorded makes the later
        // ones fail too; look at the first failure.
        Record.MarkPartOwned(c.CarType, c.Slot, c.Part);
        EXPECT_TRUE(IsClear()) << c.What;
        EXPECT_FALSE(Record.IsPartOwned(c.CarType, c.Slot, c.Part)) << c.What;
    }
    // The last hood inside the group still records.
    Record.MarkPartOwned(Coupe, CARSLOT_HOOD, Find("COUPE", 9, "HOOD_63"));
    // 63 = 32 + 31, the top bit of the second word.
    EXPECT_EQ(Record.HoodBits[1], 1u << 31);
}

TEST_F(PurchaseRecordTest, PerformancePurchasesFillTheListInOrderAndKeepItWhenFull)
{
    Record.MarkPerformancePart(5, 105);
    Record.MarkPerformancePart(67, 167);
    EXPECT_EQ(Record.PerformanceBits[0], 1u << 5);
    // These words carry eight bits each, not 32: 67 = 8 * 8 + 3.
    EXPECT_EQ(Record.PerformanceBits[8], 1u << 3);
    EXPECT_EQ(Record.PurchaseList[0], 105);
    EXPECT_EQ(Record.PurchaseList[1], 167);
    // Entries 0 and 1 are taken, so value 1000 + i lands at index i. Repeating part 1 shows that a
    // repeat purchase still takes a new entry.
    for (int i = 2; i < PURCHASE_LIST_SIZE; i++)
        Record.MarkPerformancePart(1, 1000 + i);
    // With the list full, the bit for part 9 is still set but its value 999 is dropped.
    Record.MarkPerformancePart(9, 999);
    EXPECT_TRUE(Record.IsPerformancePartBought(9));
    EXPECT_EQ(Record.PurchaseList[PURCHASE_LIST_SIZE - 1], 1000 + PURCHASE_LIST_SIZE - 1);
    for (int32_t entry : Record.PurchaseList)
        EXPECT_NE(entry, 999);
    Record.MarkPerformancePart(-1, 5);
    // Valid numbers end at 127, so 128 is the first one refused.
    Record.MarkPerformancePart(128, 5);
    EXPECT_FALSE(Record.IsPerformancePartBought(128));
}

TEST_F(PurchaseRecordTest, SavedOrderPlacesMoneySpentAtBytes660)
{
    Record.MoneySpent = 5000;
    Record.NitrousPurgeBits[3] = 0x11223344;
    Record.HoodBits[0] = 0xAABBCCDD;
    Record.PurchaseList[0] = 7;
    uint8_t saved[PURCHASE_RECORD_SIZE];
    Record.Write(saved);
    EXPECT_EQ(ReadSaveWord(saved + 660), 5000u);
    // The two hood words fill bytes 664 to 671, which puts the purchase list at 672.
    EXPECT_EQ(ReadSaveWord(saved + 664), 0xAABBCCDDu);
    EXPECT_EQ(ReadSaveWord(saved + 672), 7u);
    EXPECT_EQ(ReadSaveWord(saved + 956), 0x11223344u);
    PurchaseRecord back;
    // The target was never cleared here, so the byte comparison also relies on Read filling the
    // whole record.
    back.Read(saved);
    EXPECT_EQ(memcmp(&back, &Record, sizeof(Record)), 0);
}
