// The car-state payload written from one car and read into another, the
// remote car's smoothing, the stamp and length checks of the messages, and
// the plausibility check's tolerances and allowances.
#include "race/tests/RaceTestSupport.h"

#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "cars/DriverInfo.h"
#include "race/OnlineCarState.h"
#include "race/OnlineRaceManager.h"

#include <cmath>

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
};

const int kAllGroups = ONLINE_GROUP_POSE | ONLINE_GROUP_MOTION | ONLINE_GROUP_HYDRAULICS | ONLINE_GROUP_DRIVER;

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

} // namespace
} // namespace racetest
