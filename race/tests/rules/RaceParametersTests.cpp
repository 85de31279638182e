// The race set-up record: its defaults, its driver array and its snapshot block.
#include "base/SnapshotStream.h"
#include "cars/ride/DriverInfo.h"
#include "race/rules/RaceParameters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Exercises the global race set-up record: defaults, the packed driver array, player slots, and
// writing and reading its snapshot block. The tests that change the record do so through
// TheRaceParameters, so the fixture resets it before and after each one, and no driver or mode
// leaks into the next. Snapshot tests write the record to a stream, change the record or the
// bytes, then read it back and check both the fields and how far the stream was read.
class RaceParametersTest : public ::testing::Test
{
  protected:
    void SetUp() override { TheRaceParameters.SetDefaults(); }
    void TearDown() override { TheRaceParameters.SetDefaults(); }

    static DriverInfo Driver(int id, int kind, const char *name)
    {
        return DriverInfo(id, kind, nullptr, name, 0, 0);
    }
};

TEST_F(RaceParametersTest, DefaultsAreTheSetUpOfAPlainRace)
{
    const RaceParameters &p = TheRaceParameters;
    EXPECT_EQ(p.TrackNumber, 2000);
    EXPECT_EQ(p.LapCount, 2);
    EXPECT_EQ(p.NumPlayers, 1);
    EXPECT_EQ(p.OpponentCount, 7);
    EXPECT_EQ(p.FinishTimeout, 30.0f);
    EXPECT_EQ(p.EarnedNitrous, 1);
    EXPECT_EQ(p.PlayerDriverIds[0], -1);
    EXPECT_EQ(p.PlayerDriverIds[1], -1);
    EXPECT_EQ(p.GameMode, RACE_MODE_FREE_ROAM);
    EXPECT_EQ(p.NumDrivers, 0);
    EXPECT_EQ(p.Drivers, TheRaceDrivers);
}

TEST_F(RaceParametersTest, PlayersFindTheirDriversById)
{
    RaceParameters &p = TheRaceParameters;
    ASSERT_TRUE(p.AddDriver(Driver(4, RACE_DRIVER_COMPUTER, "CPU")));
    ASSERT_TRUE(p.AddDriver(Driver(7, RACE_DRIVER_HUMAN, "ONE")));
    // The computer was added first, yet slot 0 holds 7: only a human driver claims a player slot.
    EXPECT_EQ(p.GetPlayerDriverId(0), 7);
    ASSERT_NE(p.GetPlayerDriverInfo(0), nullptr);
    EXPECT_STREQ(p.GetPlayerDriverInfo(0)->GetName(), "ONE");
    EXPECT_EQ(p.GetPlayerDriverInfo(1), nullptr) << "one player";
    EXPECT_EQ(p.FindDriver(9), nullptr);

    // A remote human counts as remote and takes no player slot.
    DriverInfo remote = Driver(8, RACE_DRIVER_HUMAN, "FAR");
    remote.SetRemote(true);
    ASSERT_TRUE(p.AddDriver(remote));
    EXPECT_EQ(p.RemoteHumanCount, 1);
    EXPECT_EQ(p.GetPlayerDriverId(1), -1);
    p.RemoveDriver(8);
    EXPECT_EQ(p.RemoteHumanCount, 0);
    EXPECT_EQ(p.NumDrivers, 2);
}

TEST_F(RaceParametersTest, RemovingADriverKeepsTheOthersPackedInOrder)
{
    RaceParameters &p = TheRaceParameters;
    p.AddDriver(Driver(1, RACE_DRIVER_COMPUTER, "A"));
    p.AddDriver(Driver(2, RACE_DRIVER_COMPUTER, "B"));
    p.AddDriver(Driver(3, RACE_DRIVER_COMPUTER, "C"));
    // The argument is a driver id, not an index. Id 1 sits at index 0, so removal by index would
    // take out B and leave A and C.
    p.RemoveDriver(1);
    ASSERT_EQ(p.NumDrivers, 2);
    EXPECT_STREQ(p.GetDriverInfo(0)->GetName(), "B");
    EXPECT_STREQ(p.GetDriverInfo(1)->GetName(), "C");
    EXPECT_EQ(p.GetDriverInfo(2), nullptr);
}

TEST_F(RaceParametersTest, ATwentyThirdDriverIsRefusedBeforeItTakesAPlayerSlot)
{
    RaceParameters &p = TheRaceParameters;
    // Computers fill the array, so both player slots are still free when the human arrives. A slot
    // claimed before the capacity check would show up as id 40.
    for (int i = 0; i < RACE_MAX_DRIVERS; i++)
        ASSERT_TRUE(p.AddDriver(Driver(i, RACE_DRIVER_COMPUTER, "CPU")));
    EXPECT_FALSE(p.AddDriver(Driver(40, RACE_DRIVER_HUMAN, "LATE")));
    EXPECT_EQ(p.NumDrivers, RACE_MAX_DRIVERS);
    EXPECT_EQ(p.GetPlayerDriverId(0), -1) << "no player names a driver that is not there";
}

TEST_F(RaceParametersTest, TheBlockRoundTripsWithItsStoredWidths)
{
    RaceParameters &p = TheRaceParameters;
    p.TrackNumber = 4001;
    p.Direction = 1;
    p.GameMode = RACE_MODE_KNOCKOUT;
    p.LapCount = 5;
    // Read back as unsigned, this byte would return 254 instead of -2.
    p.OpponentCount = -2;    // one signed byte
    p.RollingStart = 1.5f;
    p.FinishLineKey = 0x12345678;
    p.RaceKindFlags[3] = 1;
    p.RaceKindFlags[0] = 1;  // not kept
    p.FinishTimeout = 12.0f; // not kept
    p.AddDriver(Driver(3, RACE_DRIVER_HUMAN, "KEEP"));
    p.AddDriver(Driver(5, RACE_DRIVER_COMPUTER, "ALSO"));
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    p.DoSnapshot(&s);
    s.Finish();
    const int size = s.Size;

    // Wipes the record, so the values checked below must come from the block. The two fields that
    // are not kept stay at their defaults, 0 and 30.
    p.SetDefaults();
    s.Start(SNAPSHOT_READ);
    p.DoSnapshot(&s);
    EXPECT_FALSE(s.Failed);
    // Reading must consume exactly the bytes written, or whatever follows the block in a larger
    // snapshot would be read out of step.
    EXPECT_EQ(s.Position, size);
    EXPECT_EQ(p.TrackNumber, 4001);
    EXPECT_EQ(p.Direction, 1);
    EXPECT_EQ(p.GameMode, RACE_MODE_KNOCKOUT);
    EXPECT_EQ(p.LapCount, 5);
    EXPECT_EQ(p.OpponentCount, -2);
    EXPECT_EQ(p.RollingStart, 1.5f);
    EXPECT_EQ(p.FinishLineKey, 0x12345678);
    EXPECT_EQ(p.RaceKindFlags[3], 1);
    EXPECT_EQ(p.RaceKindFlags[0], 0);
    EXPECT_EQ(p.FinishTimeout, 30.0f);
    EXPECT_EQ(p.GetPlayerDriverId(0), 3);
    ASSERT_EQ(p.NumDrivers, 2);
    EXPECT_STREQ(p.GetDriverInfo(1)->GetName(), "ALSO");
}

TEST_F(RaceParametersTest, ADriverCountOutsideTheArrayIsRefusedBeforeAnyRecord)
{
    RaceParameters &p = TheRaceParameters;
    p.AddDriver(Driver(3, RACE_DRIVER_HUMAN, "KEEP"));
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    p.DoSnapshot(&s);
    s.Finish();
    // The driver count is the four bytes before the driver records.
    SnapshotStream measure;
    RaceParameters empty;
    empty.SetDefaults();
    empty.NumDrivers = 0;
    measure.Start(SNAPSHOT_WRITE);
    empty.DoSnapshot(&measure);
    measure.Finish();
    // With no drivers, nothing follows the count, so it fills the last four bytes. The same offset
    // holds in the longer block, since the records come after it.
    const int countAt = measure.Size - 4;
    // One below the range, one just past the 22 drivers that fit, and the largest positive value.
    for (int32_t bad : {-1, 23, 0x7FFFFFFF})
    {
        memcpy(s.Data + countAt, &bad, 4);
        s.Start(SNAPSHOT_READ);
        p.DoSnapshot(&s);
        EXPECT_TRUE(s.Failed) << bad;
        // The refused count must not reach the record, which still describes its one driver.
        EXPECT_EQ(p.NumDrivers, 1) << bad;
        EXPECT_EQ(s.Position, countAt + 4) << "no driver record read";
        s.Failed = false;
    }
}

} // namespace
