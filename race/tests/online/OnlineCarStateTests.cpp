// The car-state payload written from one car and read into another, the
// remote car's smoothing, the stamp and length checks of the messages, and
// the plausibility check's tolerances and allowances.
#include "race/tests/RaceTestSupport.h"

#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeTables.h"
#include "cars/ride/DriverInfo.h"
#include "race/online/OnlineCarState.h"
#include "race/online/OnlineRaceManager.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "runstate/FrameClock.h"
#include "tools/LoadedDemoCars.h"

#include <cmath>
#include <cstring>

namespace racetest
{
namespace
{

class OnlineCarStateTest : public RaceTest
{
  protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        TheOnlineRaceManager.Quantizers.Init();
    }
    void TearDown() override
    {
        OnlineRaceManager &m = TheOnlineRaceManager;
        m.Stop(false);
        m.State = ONLINE_STATE_OFF;
        m.SkipFrontEnd = 0;
        RaceTest::TearDown();
    }
    // The car's racer in a racing online race that counts problems (the test mode).
    static OnlineRacer *CountingRacer(Car *car)
    {
        OnlineRaceManager &m = TheOnlineRaceManager;
        m.Init(0, nullptr);
        m.SkipFrontEnd = 1;
        m.State = ONLINE_STATE_RACING;
        TheFrameClock.RealTime4000 = 1000;
        OnlineRacer *r = m.AddOrUpdateRacer(car->CarId, false, "PEER");
        r->SetState(2);
        return r;
    }
};

const int kAllGroups = ONLINE_GROUP_POSE | ONLINE_GROUP_MOTION | ONLINE_GROUP_HYDRAULICS | ONLINE_GROUP_DRIVER;

// A car made while an online race runs carries its online state, bound to
// it, from its construction; a car made offline carries none.
TEST_F(OnlineCarStateTest, ACarOfAnOnlineRaceIsMadeWithItsOnlineState)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    for (const bool online : {false, true})
    {
        SCOPED_TRACE(online ? "online" : "offline");
        m.Online = online;
        Car *car = AddCar(online ? 4 : 3, DRIVER_KIND_HUMAN, 10.0f, 20.0f, CONTROLLER_KIND_NULL);
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->OnlineState != nullptr, online);
        if (car->OnlineState != nullptr) EXPECT_EQ(car->OnlineState->OwnerCar, car);
    }
    m.Online = false;
}

// The car's own steps run its online state: before physics a remote car is
// set to its fresh sample, a local car (its own machine's) is not; once the
// race is over a remote car is left alone.
TEST_F(OnlineCarStateTest, ARemoteCarsStepBeforePhysicsTakesItsSamples)
{
    OnlineRaceManager &m = TheOnlineRaceManager;
    m.Online = true;
    Car *sender = AddCar(1, DRIVER_KIND_HUMAN, 10.0f, 20.0f, CONTROLLER_KIND_NULL);
    ASSERT_NE(sender, nullptr);
    sender->Place(bVector3(123.45f, -67.5f, 1.25f), 12.0f, 0x2000);
    uint8_t buffer[128];
    BitWriter w(buffer, sizeof(buffer));
    ASSERT_NE(sender->OnlineState, nullptr);
    sender->OnlineState->Write(w, kAllGroups);
    const struct
    {
        bool Remote;
        int State;  // of the online race
        bool Follows;
    } cases[] = {{true, ONLINE_STATE_RACING, true}, {false, ONLINE_STATE_RACING, false}, {true, ONLINE_STATE_OFF, false}};
    int id = 2;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.Remote) + " " + std::to_string(c.State));
        m.State = c.State;
        Car *car = AddCar(id++, DRIVER_KIND_HUMAN, -50.0f, 5.0f, CONTROLLER_KIND_NULL);
        ASSERT_NE(car->OnlineState, nullptr);
        car->Info->SetRemote(c.Remote);
        BitReader r(buffer, w.GetByteCount());
        ASSERT_TRUE(car->OnlineState->Read(r, gWorldTime.Seconds, kAllGroups));
        car->PrePhysics(1.0f / 60.0f);
        EXPECT_EQ(std::fabs(car->Body.position.x - 123.45f) < 0.02f, c.Follows) << car->Body.position.x;
    }
    m.Online = false;
}

TEST_F(OnlineCarStateTest, AStateWrittenAndReadBackMakesTheRemoteCarFollow)
{
    Car *local = AddCar(1, DRIVER_KIND_HUMAN, 10.0f, 20.0f, CONTROLLER_KIND_NULL);
    Car *remote = AddCar(2, DRIVER_KIND_HUMAN, -50.0f, 5.0f, CONTROLLER_KIND_NULL);
    ASSERT_NE(local, nullptr);
    ASSERT_NE(remote, nullptr);
    local->Place(bVector3(123.45f, -67.5f, 1.25f), 12.0f, 0x2000);
    local->Body.angularVelocity = bVector3(0.0f, 0.0f, 0.5f);
    local->Driver->SetGas(0.6f);
    local->Driver->Steering = 0x1234;

    OnlineCarState sender(local);
    OnlineCarState receiver(remote);
    EXPECT_FLOAT_EQ(remote->Driver->Brake, 1.0f);  // a new remote car holds its brake
    uint8_t buffer[128];
    BitWriter w(buffer, sizeof(buffer));
    sender.Write(w, kAllGroups);
    ASSERT_FALSE(w.Overflow);

    BitReader r(buffer, w.GetByteCount());
    ASSERT_TRUE(receiver.Read(r, gWorldTime.Seconds, kAllGroups));
    EXPECT_EQ(receiver.SampleCount, 1);
    EXPECT_NEAR(remote->Driver->Gas, 0.6f, 0.05f);
    EXPECT_EQ(remote->Driver->Steering, 0x1234);

    // One fresh sample with the whole weight sets the car to it.
    receiver.Extrapolate(1.0f / 60.0f);
    EXPECT_NEAR(remote->Body.position.x, local->Body.position.x, 0.02f);
    EXPECT_NEAR(remote->Body.position.y, local->Body.position.y, 0.02f);
    EXPECT_NEAR(remote->Body.position.z, local->Body.position.z, 0.02f);
    EXPECT_NEAR(remote->Body.position.x, 123.45f, 0.02f);
    // Exactly the sample, not a blend that comes close.
    const OnlineCarDecoded &sample = receiver.Decoded;
    EXPECT_EQ(remote->Body.position.x, sample.Position.x);
    EXPECT_EQ(remote->Body.position.y, sample.Position.y);
    EXPECT_EQ(remote->Body.position.z, sample.Position.z);
    EXPECT_EQ(remote->Body.velocity.x, sample.Velocity.x);
    EXPECT_EQ(remote->Body.velocity.y, sample.Velocity.y);
    EXPECT_EQ(remote->Body.angularVelocity.z, sample.AngularVelocity.z);
    EXPECT_NEAR(remote->Body.velocity.x, local->Body.velocity.x, 0.02f);
    EXPECT_NEAR(remote->Body.velocity.y, local->Body.velocity.y, 0.02f);
    EXPECT_EQ(remote->MoverKind, 3);
    EXPECT_NEAR(remote->Body.matrix.v0.x, local->Body.matrix.v0.x, 0.03f);
    EXPECT_NEAR(remote->Body.matrix.v0.y, local->Body.matrix.v0.y, 0.03f);
}

TEST_F(OnlineCarStateTest, MessagesStampedTooFarAheadOrCutShortAreDropped)
{
    Car *local = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
    Car *remote = AddCar(2, DRIVER_KIND_HUMAN, 10.0f, 0.0f, CONTROLLER_KIND_NULL);
    OnlineCarState sender(local);
    OnlineCarState receiver(remote);
    uint8_t buffer[128];
    BitWriter w(buffer, sizeof(buffer));
    sender.Write(w, kAllGroups);

    const struct
    {
        float Lead;
        int Bytes;
        bool Used;
    } cases[] = {{0.5f, w.GetByteCount(), false}, {0.3f, w.GetByteCount(), true}, {0.0f, 10, false}};
    for (const auto &c : cases)
    {
        receiver.ClearSamples();
        BitReader r(buffer, c.Bytes);
        EXPECT_EQ(receiver.Read(r, gWorldTime.Seconds + c.Lead, kAllGroups), c.Used) << c.Lead << " " << c.Bytes;
        EXPECT_EQ(receiver.SampleCount, c.Used ? 1 : 0);
    }
}

TEST_F(OnlineCarStateTest, WithNoSamplesTheRemoteCarBrakesOnItsOwnPhysics)
{
    Car *remote = AddCar(2, DRIVER_KIND_HUMAN, 10.0f, 0.0f, CONTROLLER_KIND_NULL);
    OnlineCarState receiver(remote);
    remote->Driver->SetGas(1.0f);
    const bVector3 before = remote->Body.position;
    receiver.Extrapolate(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(remote->Driver->Gas, 0.0f);
    EXPECT_FLOAT_EQ(remote->Driver->Brake, 0.7f);
    EXPECT_FLOAT_EQ(remote->Body.position.x, before.x);
}

TEST_F(OnlineCarStateTest, NitrousAllowanceGrowsByScoreUpToTwoTanks)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
    OnlineCarState s(car);
    car->Body.nitrousTank = 4000 * 6;  // a 6 s tank
    const float tank = 6.0f;
    const struct
    {
        float Start;
        float Delta;
        float Expected;
    } cases[] = {
        {tank, 1500.0f, 2.0f * tank},       // one tank's worth on a full tank
        {0.5f * tank, 1500.0f, 1.5f * tank}, // fills the first tank, then half of the second
        {1.8f * tank, 1500.0f, 2.0f * tank}, // never above two tanks
        {2.0f * tank, -1500.0f, tank},       // taking goes down to one tank first
        {0.2f * tank, -1500.0f, 0.0f},       // and then to empty
    };
    for (const auto &c : cases)
    {
        s.NitrousAllowance = c.Start;
        s.AddNitrousAllowance(c.Delta);
        EXPECT_NEAR(s.NitrousAllowance, c.Expected, 1e-3f) << c.Start << " " << c.Delta;
    }
}

// Problem 7 on every frame above 1.2 times the top speed, also while the car
// only rolls downhill.
TEST_F(OnlineCarStateTest, SpeedAboveTheTopSpeedCountsEveryFrameAlsoDownhill)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
    ASSERT_NE(car->Ride, nullptr);
    const float top = car->Ride->GetPerformance().GetTopSpeed();
    ASSERT_GT(top, 10.0f);
    OnlineRacer *racer = CountingRacer(car);
    OnlineCarState s(car);
    const struct
    {
        float Factor;
        float ForwardZ;  // of the forward row
        int Counted;     // over three frames
    } cases[] = {{1.21f, 0.0f, 3}, {1.19f, 0.0f, 0}, {1.21f, -0.1f, 3}, {1.21f, 0.1f, 3}};
    for (const auto &c : cases)
    {
        racer->Problems[ONLINE_PROBLEM_SPEED] = 0;
        const float horizontal = std::sqrt(1.0f - c.ForwardZ * c.ForwardZ);
        car->Body.matrix.v0 = bVector4(horizontal, 0.0f, c.ForwardZ, 0.0f);
        car->Body.forwardSpeed = c.Factor * top;
        for (int frame = 0; frame < 3; frame++)
            s.CheckPlausibility(1.0f / 60.0f);
        EXPECT_EQ(racer->Problems[ONLINE_PROBLEM_SPEED], c.Counted) << c.Factor << " " << c.ForwardZ;
    }
}

// A boosting car whose store is more than 0.5 s above its allowance counts
// problem 3 once (the allowance then takes the store); in drift and
// short-track races on every frame.
TEST_F(OnlineCarStateTest, NitrousAboveTheAllowanceCountsOnceOrEveryFrameInDriftRaces)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
    OnlineRacer *racer = CountingRacer(car);
    const struct
    {
        bool Drift, ShortTrack;
        float Over;   // seconds above the allowance
        int Counted;  // over three frames
    } cases[] = {{false, false, 0.6f, 1}, {true, false, 0.6f, 3}, {false, true, 0.6f, 3},
                 {false, false, 0.4f, 0}, {true, false, 0.4f, 0}};
    for (const auto &c : cases)
    {
        TheRaceParameters.DriftTypeRace = c.Drift ? 1 : 0;
        TheRaceParameters.RaceKindFlags[3] = c.ShortTrack ? 1 : 0;
        racer->Problems[ONLINE_PROBLEM_NITROUS] = 0;
        OnlineCarState s(car);
        s.NitrousAllowance = 2.0f;
        s.NitrousBoostStamp = TheFrameClock.RealTime4000;  // the peer's boost, as its message set it
        s.Decoded.NitrousBoost = 1;
        car->Body.nitrousStart = 0;
        car->Body.nitrousRemaining = (int32_t)std::lround((2.0f + c.Over) * 4000.0f);
        for (int frame = 0; frame < 3; frame++)
            s.CheckPlausibility(1.0f / 60.0f);
        EXPECT_EQ(racer->Problems[ONLINE_PROBLEM_NITROUS], c.Counted) << c.Drift << c.ShortTrack << " " << c.Over;
    }
}

// Problem 9 needs the measured acceleration to pass the limit by the
// tolerance the latency gives: 0.5 m/s² up to 15 ms, 5 from 500 ms, and
// 2.75 at 257.5 ms between them.
TEST_F(OnlineCarStateTest, TheAccelerationToleranceGrowsWithTheLatency)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
    OnlineRacer *racer = CountingRacer(car);
    AdvanceWorldClock(1.0f);  // long past any velocity jump
    const float v0 = 30.0f;
    const struct
    {
        float LatencyMs;
        float Excess;  // m/s² above the limit
        int Counted;
    } cases[] = {{257.5f, 2.70f, 0}, {257.5f, 2.80f, 1}, {15.0f, 0.45f, 0},
                 {15.0f, 0.55f, 1},  {1000.0f, 4.95f, 0}, {1000.0f, 5.05f, 1}};
    for (const auto &c : cases)
    {
        racer->Problems[ONLINE_PROBLEM_ACCELERATION] = 0;
        OnlineCarState s(car);
        s.Latency.Record(c.LatencyMs);
        // The limit is taken at the interval's mean speed.
        float a = s.GetAccelerationLimit(v0) + c.Excess;
        a = s.GetAccelerationLimit(v0 + a * 0.05f) + c.Excess;
        car->Body.wheelsOnGround = 4;
        car->Body.matrix.v0 = bVector4(1.0f, 0.0f, 0.0f, 0.0f);
        car->Body.velocity = bVector3(v0, 0.0f, 0.0f);
        car->Body.forwardSpeed = v0;
        s.CheckPlausibility(1.0f / 60.0f);  // opens the interval
        TheFrameClock.RealTime4000 += 400;   // 0.1 s
        car->Body.forwardSpeed = v0 + a * 0.1f;
        car->Body.velocity = bVector3(car->Body.forwardSpeed, 0.0f, 0.0f);
        s.CheckPlausibility(1.0f / 60.0f);
        EXPECT_EQ(racer->Problems[ONLINE_PROBLEM_ACCELERATION], c.Counted) << c.LatencyMs << " " << c.Excess;
    }
}

// The manager's own quantizers: the bit counts and figures the peers rely on.
TEST_F(OnlineCarStateTest, TheManagersQuantizersClampOnBothSides)
{
    const OnlineQuantizers &q = TheOnlineRaceManager.Quantizers;
    EXPECT_EQ(q.PositionX.Bits, 21);
    EXPECT_EQ(q.PositionX.EncodeFloat(20000.0f), (1u << 21) - 1);
    EXPECT_EQ(q.RPM.EncodeFloat(3000.0f), 17u);
    EXPECT_NEAR(q.RPM.DecodeFloat(17), 3063.49f, 0.01f);
    EXPECT_EQ(q.Gear.EncodeInt(8), 7u);
    EXPECT_EQ(q.CarType.Bits, 6);
    EXPECT_EQ(q.CarType.DecodeInt(63), 46);  // a hostile code decodes inside the range
    EXPECT_EQ(q.PartIndex.Bits, 14);
    EXPECT_EQ(q.PartIndex.DecodeInt(16383), 16000);
}

// Sets n bits at a bit offset of a most-significant-bit-first message.
static void PatchBits(uint8_t *buffer, int offset, int n, uint32_t value)
{
    for (int i = 0; i < n; i++)
    {
        const int bit = offset + i;
        const uint8_t mask = (uint8_t)(0x80 >> (bit & 7));
        if ((value >> (n - 1 - i)) & 1)
            buffer[bit >> 3] |= mask;
        else
            buffer[bit >> 3] &= (uint8_t)~mask;
    }
}

// A car description over the demo's cars: its size, a reading that rebuilds
// the car, and the refusals of what the receiver cannot hold.
TEST_F(OnlineCarStateTest, ACarDescriptionReadsBackAndRefusesWhatItCannotHold)
{
    InstallChunkLoaderTable();
    LoadedDemoCars demo;
    ASSERT_TRUE(demo.Load());
    DriverInfo sender(1, DRIVER_KIND_HUMAN, nullptr, "SENDER", 0, 0);
    RideInfo &ride = sender.GetRide();
    ride.Init(1, 0, 0, 0);
    ride.SetStockPartsDefault();
    // One slot holds another part than the stock one, and one slot a stock part.
    int changed = -1, kept = -1;
    for (int slot = 0; slot < ONLINE_CAR_PARTS && (changed < 0 || kept < 0); slot++)
    {
        const CarPart *stock = ride.GetPart(slot);
        if (stock == nullptr) continue;
        const CarPart *other = TheCarPartDatabase.FindNextPart(stock, 1, slot, 0, -1);
        if (changed < 0 && other != nullptr && other != stock)
        {
            ride.SetPart(slot, other);
            changed = slot;
        }
        else if (kept < 0)
            kept = slot;
    }
    ASSERT_GE(changed, 0);
    ASSERT_GE(kept, 0);
    ride.UpdatePerformance(false, false, true, true);

    uint8_t bare[128];
    BitWriter small(bare, sizeof(bare));
    WriteCarDescription(&sender, small, false);
    EXPECT_EQ(small.GetBitCount(), 472);

    static uint8_t message[512];
    BitWriter w(message, sizeof(message));
    const uint32_t digest = WriteCarDescription(&sender, w, true);
    ASSERT_FALSE(w.Overflow);
    ASSERT_EQ(w.GetBitCount(), 472 + ONLINE_CAR_PARTS * 14);

    DriverInfo receiver(2, DRIVER_KIND_HUMAN, nullptr, "RECEIVER", 0, 0);
    uint32_t read = 0;
    {
        BitReader r(message, w.GetByteCount());
        ASSERT_TRUE(ReadCarDescription(&receiver, r, 0, &read));
    }
    EXPECT_EQ(read, digest);
    EXPECT_EQ(receiver.GetRide().GetCarType(), 1);
    EXPECT_EQ(receiver.GetRide().GetPart(changed), ride.GetPart(changed));
    EXPECT_EQ(receiver.GetRide().GetPart(kept), ride.GetPart(kept));

    // Edited copies: the first car type beyond the table, tuning blocks of 40
    // and 42 bytes, and a part index the database does not hold.
    ASSERT_LE(TheCarTypeTables.NumCarTypes, 46) << "a type beyond the table must fit the 6-bit range";
    const int kTuningLength = 6 + 32 + 10 + 72;
    const int kParts = 472;
    const struct
    {
        int Offset, Bits;
        uint32_t Value;
        bool Read;
    } cases[] = {{0, 6, (uint32_t)TheCarTypeTables.NumCarTypes, false},
                 {kTuningLength, 16, 40, false},
                 {kTuningLength, 16, 42, false},
                 {kParts + 14 * changed, 14, (uint32_t)TheCarPartDatabase.GetNumParts(), true}};
    for (const auto &c : cases)
    {
        uint8_t copy[sizeof(message)];
        std::memcpy(copy, message, sizeof(copy));
        PatchBits(copy, c.Offset, c.Bits, c.Value);
        DriverInfo target(3, DRIVER_KIND_HUMAN, nullptr, "TARGET", 0, 0);
        target.GetRide().Init(2, 0, 0, 0);
        BitReader r(copy, w.GetByteCount());
        EXPECT_EQ(ReadCarDescription(&target, r, 0, &read), c.Read) << c.Offset << " " << c.Value;
        if (!c.Read)
        {
            EXPECT_EQ(target.GetRide().GetCarType(), 2) << "a refused description leaves the car as it was";
            continue;
        }
        // The unknown part leaves the slot's stock part; the other slots read as sent.
        RideInfo stock;
        stock.Init(1, 0, 0, 0);
        stock.SetStockPartsDefault();
        ASSERT_NE(stock.GetPart(changed), nullptr);
        EXPECT_EQ(target.GetRide().GetPart(changed), stock.GetPart(changed));
        EXPECT_EQ(target.GetRide().GetPart(kept), ride.GetPart(kept));
    }
    EXPECT_TRUE(demo.Unload());
    ResetCarPartDatabase();
}

} // namespace
} // namespace racetest
