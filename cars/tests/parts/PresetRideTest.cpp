/*
 * Loads preset rides from chunks, finds them by the hash of their upper-case name and applies them
 * to a RideInfo, which sets its car type, parts and upgrades. A preset that cannot be applied must
 * leave those as they were. Presets name parts of the loaded database, so the fixture's car data
 * has to be in place first. The remaining tests cover how preset and car-data-list chunks are
 * linked and unlinked, and how a DriverInfo carries its name and ride through a snapshot.
 */
#include "cars/parts/PresetRide.h"

#include "cars/tests/CarTestData.h"
#include "base/SnapshotStream.h"
#include "base/StringHash.h"
#include "cars/ride/DriverInfo.h"
#include "cars/ride/RideInfo.h"

#include <gtest/gtest.h>

#include <cstring>

using PresetRideTest = CarDataTest;

TEST_F(PresetRideTest, PresetsApplyByName)
{
    EXPECT_EQ(CountPresetRides(), 3);
    EXPECT_NE(FindPresetRide(FEHashUpper("demo_preset_1")), nullptr);
    EXPECT_NE(FindPresetRide(FEHashUpper("TRUCK_PRESET")), nullptr);
    EXPECT_EQ(FindPresetRide(FEHashUpper("NONE")), nullptr);

    // A preset of another car type resets the ride to stock first, so key 1 keeps stock parts.
    RideInfo ride;
    ride.ApplyPresetRide(FEHashUpper("DEMO_PRESET_1"));
    EXPECT_EQ(ride.GetCarType(), 0);
    EXPECT_EQ(ride.GetPart(CARSLOT_HOOD), FindTestPart(0, CARSLOT_HOOD, "COUPE_HOOD_RACE"));
    EXPECT_EQ(ride.GetPart(CARSLOT_FRONT_BUMPER), FindTestPart(0, CARSLOT_FRONT_BUMPER, "COUPE_KIT00_FRONT_BUMPER"));
    EXPECT_EQ(ride.GetPart(CARSLOT_SPOILER), nullptr);
    EXPECT_EQ(ride.GetPart(CARSLOT_BODY), nullptr); // an unknown key empties the slot
    // Whatever the preset says for slot 8, the ride ends with the first "TOP" part.
    EXPECT_EQ(ride.GetPart(CARSLOT_TOP), FindTestPart(0, CARSLOT_TOP, "COUPE_TOP_A"));
    EXPECT_EQ(ride.GetUpgrades().GetLevel(PERF_PACKAGE_TYPE_ENGINE), 2);

    // A preset of the ride's own car type keeps the parts whose key is 1 without a reset.
    RideInfo own;
    own.Init(0, 0, 0, 0);
    own.SetPart(CARSLOT_FRONT_BUMPER, FindTestPart(0, CARSLOT_FRONT_BUMPER, "COUPE_KIT01_FRONT_BUMPER"));
    own.ApplyPresetRide(FEHashUpper("DEMO_PRESET_1"));
    // The same preset gave the first ride the KIT00 bumper. This ride is already car type 0, so no
    // reset takes place and the KIT01 bumper set by hand survives.
    EXPECT_EQ(own.GetPart(CARSLOT_FRONT_BUMPER), FindTestPart(0, CARSLOT_FRONT_BUMPER, "COUPE_KIT01_FRONT_BUMPER"));
    EXPECT_EQ(own.GetPart(CARSLOT_BASE_PAINT), nullptr);

    RideInfo truck;
    truck.ApplyPresetRide(FEHashUpper("TRUCK_PRESET"));
    EXPECT_EQ(truck.GetCarType(), 1);
    EXPECT_TRUE(truck.GetUpgrades().IsPartInstalled(40));
    // Part 41 is checked because it is the neighbour of the installed one: the preset must mark
    // exactly the part it names.
    EXPECT_FALSE(truck.GetUpgrades().IsPartInstalled(41));
}

TEST_F(PresetRideTest, UnknownCarTypeOrPresetIsRefused)
{
    RideInfo ride;
    ride.Init(0, 0, 0, 0);
    ride.SetStockParts(false);
    RideInfo before = ride;
    // Each refused preset still brings the performance up to date.
    ASSERT_TRUE(ride.GetPerformance().IsStale());
    ride.ApplyPresetRide(FEHashUpper("BAD_PRESET"));
    EXPECT_FALSE(ride.GetPerformance().IsStale());
    // Engine level 3 is installed between the two refusals so that the second would be caught if
    // it reset the upgrades on its way out.
    ride.GetUpgrades().InstallPackage(3, PERF_PACKAGE_TYPE_ENGINE);
    ride.ApplyPresetRide(FEHashUpper("NO_SUCH_PRESET"));
    EXPECT_EQ(ride.GetUpgrades().GetLevel(PERF_PACKAGE_TYPE_ENGINE), 3);
    EXPECT_EQ(ride.GetCarType(), 0);
    for (int s = 0; s < CAR_SLOT_COUNT; s++)
        EXPECT_EQ(ride.GetPart(s), before.GetPart(s));
}

TEST_F(PresetRideTest, UnloadingOnePresetChunkEmptiesTheList)
{
    std::vector<uint8_t> more = Writer.BuildPresetChunk();
    uint8_t *buffer = (uint8_t *)bMalloc((int)more.size(), 0);
    memcpy(buffer, more.data(), more.size());
    EXPECT_EQ(LoadPresetRides((bChunk *)buffer), 1);
    EXPECT_EQ(CountPresetRides(), 6);
    // Unloading either chunk drops the whole list, so the count goes from 6 to 0 and not to 3: the
    // fixture's own presets are gone too, although their chunk was not passed in.
    EXPECT_EQ(UnloadPresetRides((bChunk *)buffer), 1);
    EXPECT_EQ(CountPresetRides(), 0);
    EXPECT_EQ(FindPresetRide(FEHashUpper("DEMO_PRESET_1")), nullptr);
    bFree(buffer);
    uint8_t other[8] = {0x21, 0x02, 0x03, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(LoadPresetRides((bChunk *)other), 0);
    EXPECT_EQ(UnloadCarDataList((bChunk *)other), 0);
}

TEST(CarDataList, LinksAndUnlinks)
{
    uint8_t *buffer = (uint8_t *)bMalloc(8 + 100, 0);
    // The 0xAB filler makes the loader's writes visible: a zero found later can only have been
    // written by LoadCarDataList.
    memset(buffer, 0xAB, 108);
    uint32_t id = CHUNK_CAR_DATA_LIST, size = 100;
    memcpy(buffer, &id, 4);
    memcpy(buffer + 4, &size, 4);
    EXPECT_EQ(LoadCarDataList((bChunk *)buffer), 1);
    uint32_t cleared;
    memcpy(&cleared, buffer + 8 + 80, 4);
    EXPECT_EQ(cleared, 0u);
    bRef32<uint8_t> ref;
    // The two link words take payload bytes 76 to 83. The first is a 32-bit reference to what
    // follows them at byte 84, the second is cleared. A payload of 10 bytes has no room for them,
    // so the loader must not write there.
    memcpy(&ref, buffer + 8 + 76, 4);
    EXPECT_EQ(ref.Get(), buffer + 8 + 84);
    EXPECT_EQ(UnloadCarDataList((bChunk *)buffer), 1);
    // A chunk too short for its links is taken and left alone.
    size = 10;
    memcpy(buffer + 4, &size, 4);
    memset(buffer + 8, 0xAB, 10);
    EXPECT_EQ(LoadCarDataList((bChunk *)buffer), 1);
    EXPECT_EQ(buffer[8], 0xAB);
    EXPECT_EQ(UnloadCarDataList((bChunk *)buffer), 1);
    bFree(buffer);
}

TEST_F(PresetRideTest, DriverInfoNamesAndSnapshot)
{
    RideInfo ride;
    ride.ApplyPresetRide(FEHashUpper("DEMO_PRESET_1"));
    // Sixteen letters are the longest name kept whole, and the terminator needs room beyond them.
    // The 20-letter name below is cut after the P.
    DriverInfo exact(1, 2, &ride, "ABCDEFGHIJKLMNOP", 5, 6);
    EXPECT_STREQ(exact.GetName(), "ABCDEFGHIJKLMNOP");
    DriverInfo longer(1, 2, &ride, "ABCDEFGHIJKLMNOPQRST", 5, 6);
    EXPECT_STREQ(longer.GetName(), "ABCDEFGHIJKLMNOP");
    // A null ride is allowed and leaves the driver with car type -1.
    DriverInfo shorter(0, 1, nullptr, "Bo", 254, 0);
    EXPECT_STREQ(shorter.GetName(), "Bo");
    EXPECT_EQ(shorter.GetCarType(), -1);
    EXPECT_EQ(exact.GetCarType(), 0);

    EXPECT_EQ(exact.GetAIType(), 5);
    // The flag changes the answer, not the stored type: 5 reads as 9 while it is set, 254 is
    // unaffected, and 5 is read again after the snapshot. It is global, so it has to be cleared
    // before the later checks.
    SetDriverAITestFlag(true);
    EXPECT_EQ(exact.GetAIType(), 9);
    EXPECT_EQ(shorter.GetAIType(), 254);
    SetDriverAITestFlag(false);

    SnapshotStream *stream = new SnapshotStream;
    stream->Start(SNAPSHOT_WRITE);
    exact.DoSnapshot(stream);
    stream->Finish();
    stream->Start(SNAPSHOT_READ);
    // DoSnapshot both writes and reads, depending on how the stream was started. Reading into a
    // driver that had another name, kind and no ride proves that these values come from the
    // stream.
    shorter.DoSnapshot(stream);
    EXPECT_FALSE(stream->Failed);
    EXPECT_STREQ(shorter.GetName(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(shorter.GetKind(), 2);
    EXPECT_EQ(shorter.GetCarType(), 0);
    EXPECT_EQ(shorter.GetAIType(), 5);
    // Comparing pointers is enough here, because both rides refer to parts of the same loaded
    // database.
    EXPECT_EQ(shorter.GetRide().GetPart(CARSLOT_HOOD), exact.GetRide().GetPart(CARSLOT_HOOD));
    delete stream;
}

TEST_F(PresetRideTest, MisalignedRecordsAreRefused)
{
    std::vector<uint8_t> presets = Writer.BuildPresetChunk();
    std::vector<uint8_t> pack = Writer.BuildPartPackChunk();
    uint8_t *buffer = (uint8_t *)bMalloc((int)(presets.size() + pack.size() + 16), 0);
    // The offset of 2 breaks the 4-byte alignment of the records. The loaders still return 1 for
    // the known id but link nothing, which is why the buffer can be freed at the end without an
    // unload.
    memcpy(buffer + 2, presets.data(), presets.size());
    EXPECT_EQ(LoadPresetRides((bChunk *)(buffer + 2)), 1);
    EXPECT_EQ(CountPresetRides(), 3); // only the aligned chunk of the fixture
    int parts = TheCarPartDatabase.GetNumParts();
    memcpy(buffer + 2, pack.data(), pack.size());
    EXPECT_EQ(LoadCarPartChunks((bChunk *)(buffer + 2)), 1);
    EXPECT_EQ(TheCarPartDatabase.GetNumParts(), parts);
    bFree(buffer);
}
