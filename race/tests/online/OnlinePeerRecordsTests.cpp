// The records the in-race peer messages carry, read by the online race
// manager: a record naming another racer than its sender is refused before
// anything of it is applied.
#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "base/WorldTime.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/ride/DriverInfo.h"
#include "race/online/OnlineCarState.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacerInfo.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/LoadedDemoCars.h"
#include "runstate/FrameClock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

class OnlinePeerRecordsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::memset((void *)&gOnlineNetLinks, 0, sizeof(gOnlineNetLinks));
        OnlineRaceManager &m = TheOnlineRaceManager;
        m.Stop(false);
        m.Init(0, nullptr);
        m.State = ONLINE_STATE_RACING;
        m.SkipFrontEnd = 1;  // problems are counted
        gWorldTime.Reset();
        TheFrameClock.RealTime4000 = 1000;
        m.AddOrUpdateRacer(0, true, "HOST");
        m.AddOrUpdateRacer(1, false, "ONE");
        m.AddOrUpdateRacer(2, false, "TWO");
    }
    void TearDown() override
    {
        TheOnlineRaceManager.SkipFrontEnd = 0;
        TheOnlineRaceManager.Stop(false);
        TheOnlineRaceManager.State = ONLINE_STATE_OFF;
    }
};

// A record of the kind for a racer: a score of no moments, a digest, a driver finish.
std::vector<uint8_t> Record(int kind, int racer)
{
    std::vector<uint8_t> bytes(1024, 0);
    BitWriter w(bytes.data(), (int)bytes.size());
    w.WriteBits((uint32_t)racer, 8);
    if (kind == 0)
    {
        w.WriteBits(1, 32);  // sequence
        w.WriteBits(0, 32);  // total
        w.WriteBits(0, 8);   // moments
    }
    else if (kind == 1)
    {
        w.WriteBits(0xDEADBEEF, 32);
    }
    else
    {
        w.WriteBits(1, 8);  // place
        w.WriteBits(0, 8);
        w.WriteBits(0, 8);  // a kind that ends no racer
        for (int i = 0; i < ONLINE_PROBLEM_KINDS * 2 + (int)sizeof(RacerInfo); i++)
            w.WriteBits(0, 8);
    }
    bytes.resize((size_t)w.GetByteCount());
    return bytes;
}

TEST_F(OnlinePeerRecordsTest, ARecordIsTakenOnlyAsItsSendersRacer)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    const struct
    {
        int Kind;  // 0 score, 1 data check, 2 driver finish
        int Named, From;
        bool Taken;
    } cases[] = {
        {0, 1, 1, true}, {0, 2, 1, false}, {0, 2, -1, true},
        {1, 1, 1, true}, {1, 2, 1, false}, {1, 2, -1, true},
        {2, 1, 1, true}, {2, 2, 1, false}, {2, 2, -1, true},
    };
    for (const auto &c : cases)
    {
        SetUp();
        const std::vector<uint8_t> bytes = Record(c.Kind, c.Named);
        BitReader r(bytes.data(), (int)bytes.size());
        const bool taken = c.Kind == 0   ? m.ReadScore(r, c.From)
                           : c.Kind == 1 ? m.ReadDataCrc(r, c.From)
                                         : m.ReadDriverFinish(r, c.From);
        EXPECT_EQ(taken, c.Taken) << c.Kind << " " << c.Named << " " << c.From;
        // What the record did to the racer it names.
        const OnlineRacer *named = m.GetRacer(c.Named);
        const bool applied = c.Kind == 0   ? named->StyleSequence == 1
                             : c.Kind == 1 ? named->Problems[ONLINE_PROBLEM_DIGEST] == 1
                                           : named->State == 3;
        EXPECT_EQ(applied, c.Taken) << c.Kind << " " << c.Named << " " << c.From;
    }
}

TEST_F(OnlinePeerRecordsTest, ATruncatedRecordIsNotTaken)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    for (int kind = 0; kind < 3; kind++)
    {
        std::vector<uint8_t> bytes = Record(kind, 1);
        bytes.resize(3);
        BitReader r(bytes.data(), (int)bytes.size());
        const bool taken = kind == 0 ? m.ReadScore(r, 1) : kind == 1 ? m.ReadDataCrc(r, 1) : m.ReadDriverFinish(r, 1);
        EXPECT_FALSE(taken) << kind;
    }
    EXPECT_NE(m.GetRacer(1)->State, 3);
}

TEST_F(OnlinePeerRecordsTest, RacersStartWithoutAStampAndARestartForgetsIt)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    OnlineRacer *r = m.GetRacer(1);
    EXPECT_EQ(r->LastStamp, -1.0f);
    r->LastStamp = 12.0f;
    r->State = 3;
    m.RestartRacer(1);
    EXPECT_EQ(r->State, 1);
    EXPECT_EQ(r->LastStamp, -1.0f);
    // Racer numbers the race does not hold change nothing.
    m.RestartRacer(5);
    m.RacerLeft(6, true);
    uint8_t byte = 0;
    BitReader empty(&byte, 1);
    EXPECT_FALSE(m.ApplyCarState(4, empty, 1.0f, 1));
}

// A car description finds its driver by the racer number (the driver's id),
// not by the driver's place in the list; a number met for the first time
// brings in a remote driver and a racer with the sent name; the local
// racer's number and numbers past the six are refused.
TEST_F(OnlinePeerRecordsTest, ADescriptionFindsItsDriverByRacerNumberAndBringsInANewRacer)
{
    InstallChunkLoaderTable();
    LoadedDemoCars demo;
    ASSERT_TRUE(demo.Load());
    RaceParameters &p = TheRaceParameters;
    p.SetDefaults();
    p.ClearDrivers();
    // The list: the local driver 0, then the drivers of racers 4 and 1, each of its own car type.
    const struct
    {
        int Id;
        int CarType;
        bool Remote;
    } listed[] = {{0, 1, false}, {4, 2, true}, {1, 2, true}};
    for (const auto &d : listed)
    {
        RideInfo ride;
        ride.Init(d.CarType, 0, 0, 0);
        DriverInfo driver(d.Id, RACE_DRIVER_HUMAN, &ride, "LISTED", 0, 0);
        driver.SetRemote(d.Remote);
        ASSERT_TRUE(p.AddDriver(driver));
    }
    OnlineRaceManager &m = TheOnlineRaceManager;
    m.AddOrUpdateRacer(4, false, "FOUR");

    const struct
    {
        int Racer;
        bool Taken;
        const char *Name;  // a racer already in the race keeps its name
    } cases[] = {{1, true, "ONE"}, {3, true, "NEWNAME"}, {0, false, ""}, {6, false, ""}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Racer);
        DriverInfo sender(c.Racer, RACE_DRIVER_HUMAN, nullptr, "SENDER", 0, 0);
        sender.GetRide().Init(3, 0, 0, 0);
        sender.GetRide().SetStockPartsDefault();
        static uint8_t message[512];
        BitWriter w(message, sizeof(message));
        w.WriteBits((uint32_t)c.Racer, 8);
        w.WriteBits(255, 8);  // no skin
        WriteCarDescription(&sender, w, true);
        w.WriteString("NEWNAME");
        ASSERT_FALSE(w.Overflow);
        const int before = p.NumDrivers;
        BitReader r(message, w.GetByteCount());
        EXPECT_EQ(m.ReadCarDescription(c.Racer, r), c.Taken);
        const DriverInfo *driver = p.FindDriver(c.Racer);
        if (!c.Taken)
        {
            EXPECT_EQ(p.NumDrivers, before);
            if (driver != nullptr) EXPECT_NE(driver->GetRide().GetCarType(), 3) << "the refused car is not applied";
            continue;
        }
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->GetRide().GetCarType(), 3);
        EXPECT_TRUE(driver->IsRemote());
        ASSERT_NE(m.GetRacer(c.Racer), nullptr);
        EXPECT_EQ(std::strncmp(m.GetRacer(c.Racer)->Name, c.Name, ONLINE_RACER_NAME), 0);
        EXPECT_EQ(p.NumDrivers, before + (c.Racer == 3 ? 1 : 0)) << "only an unknown number adds a driver";
    }
    // The driver at list place 1 (racer 4's) kept its car.
    EXPECT_EQ(p.FindDriver(4)->GetRide().GetCarType(), 2);
    p.SetDefaults();
    p.ClearDrivers();
    EXPECT_TRUE(demo.Unload());
    ResetCarPartDatabase();
}

} // namespace
