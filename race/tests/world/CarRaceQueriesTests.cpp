// The race-side car operations: the computer car's honk pattern, the shift
// effect of a gear change, the wheel matrices and the clutch reading.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "physics/vehicle/DriveTrain.h"
#include "physics/movers/PhysicsMover.h"
#include "race/RaceLinks.h"
#include "race/tests/RaceTestSupport.h"

namespace
{
struct HonkDriver : public racetest::TestDriver
{
    std::vector<int> Calls;  // 1 start honking, 0 stop
    void Hook18() override { Calls.push_back(1); }
    void Hook19() override { Calls.push_back(0); }
};

struct Emitted
{
    int Kind;
    float Strength;
    int Parameter;
};
std::vector<Emitted> gEmitted;
std::vector<int> gSounds;

class CarRaceQueriesTest : public racetest::RaceTest
{
  protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        gWorldTime = WorldTime();
        gWorldTime.Ticks4000 = 4000;
        gEmitted.clear();
        gSounds.clear();
        ResetRaceLinks();
        gRaceCarRenderLinks.EmitCarEffect = [](Car *, int kind, float strength, int parameter, const bVector3 *) {
            gEmitted.push_back({kind, strength, parameter});
        };
        gRaceAudioLinks.SendCarSoundEvent = [](void *, int event, int level) { gSounds.push_back(event * 100 + level); };
    }
    void TearDown() override
    {
        ResetRaceLinks();
        RaceTest::TearDown();
    }
    static void Wait(float seconds) { gWorldTime.Ticks4000 += (int32_t)(seconds * 4000.0f); }
};

TEST_F(CarRaceQueriesTest, ARequestedHonkHoldsTheHornHalfASecondAndTellsTheDriverOnce)
{
    Car *car = AddCar(2, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_RACE_CAR);
    ASSERT_NE(car, nullptr);
    HonkDriver driver;
    car->Driver = &driver;
    car->HonkRequest = 1;
    car->UpdateHonkPattern();
    EXPECT_EQ(car->HonkRequest, 0);
    EXPECT_EQ(car->HonkTimes[0], 0.5f);
    EXPECT_EQ(car->HonkPattern[3], 1) << "the horn is held in the first beat";
    Wait(0.25f);
    car->UpdateHonkPattern();
    EXPECT_EQ(driver.Calls, (std::vector<int>{1})) << "told once while the horn stays held";
    // A new pattern starts only once its own length (0.4 + 0.3 + 0.2 s) has
    // passed since the last one started.
    car->SetHonkPattern(0.4f, 0.3f, 0.2f, 1, 0, 0);
    EXPECT_EQ(car->HonkTimes[0], 0.5f);
    Wait(0.5f);
    car->UpdateHonkPattern();
    EXPECT_EQ(car->HonkPattern[3], 0) << "no second beat in this pattern";
    EXPECT_EQ(driver.Calls, (std::vector<int>{1, 0}));
    Wait(0.2f);
    car->SetHonkPattern(0.4f, 0.3f, 0.2f, 1, 0, 0);
    EXPECT_EQ(car->HonkTimes[0], 0.4f);
    car->Driver = nullptr;
}

TEST_F(CarRaceQueriesTest, APlayersCarNeverPlaysTheHonkPattern)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
    ASSERT_NE(car, nullptr);
    HonkDriver driver;
    CarDriver *own = car->Driver;
    car->Driver = &driver;
    car->HonkRequest = 1;
    car->UpdateHonkPattern();
    EXPECT_EQ(car->HonkRequest, 1);
    EXPECT_TRUE(driver.Calls.empty());
    car->Driver = own;
}

// The shift effect needs a gearbox upgrade of level 2; off the full-physics
// mover a change within 0.5 s of the last one shows no effect.
TEST_F(CarRaceQueriesTest, AGearChangeFlashesOnlyWithAGearboxUpgrade)
{
    Car *car = AddCar(2, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_RACE_CAR);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->Ride, nullptr);
    car->SetMover(MOVER_KIND_NONE);
    car->SoundObject = &gSounds;
    car->OnGearValue(2);
    EXPECT_TRUE(gSounds.empty()) << "the first gear seen is only noted";
    Wait(1.0f);
    car->OnGearValue(3);
    EXPECT_EQ(gSounds, (std::vector<int>{1801}));
    EXPECT_TRUE(gEmitted.empty()) << "no gearbox upgrade";

    car->Ride->GetUpgrades().Level[4] = 1.5f;
    Wait(1.0f);
    car->OnGearValue(2);
    EXPECT_TRUE(gEmitted.empty()) << "a level of 1.5 is too low";
    const float level = 2.5f;
    car->Ride->GetUpgrades().Level[4] = level;
    Wait(1.0f);
    car->OnGearValue(4);
    ASSERT_EQ(gEmitted.size(), 1u);
    EXPECT_EQ(gEmitted[0].Kind, 10);
    EXPECT_FLOAT_EQ(gEmitted[0].Strength, level * 0.2857143f);
    EXPECT_EQ(gEmitted[0].Parameter, 4);
    EXPECT_EQ(gSounds.back(), 1809);
    Wait(0.25f);
    car->OnGearValue(5);
    EXPECT_EQ(gEmitted.size(), 1u) << "too soon after the last change";
    car->OnGearValue(5);
    EXPECT_EQ(gSounds.size(), 5u) << "an unchanged gear tells nobody";
    car->SoundObject = nullptr;
}

TEST_F(CarRaceQueriesTest, HiddenWheelsAreDrawnUnturnedAtTheirMount)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
    ASSERT_NE(car, nullptr);
    car->Body.steeringAngle = 0x1000;
    for (int i = 0; i < CAR_WHEELS; i++)
    {
        car->Body.wheelSpinAngle[i] = 1.0f;
        car->Body.wheelCompression[i] = 0.1f;
    }
    bMatrix4 m[CAR_WHEELS];
    car->BuildWheelMatrices(m, 0x2);
    const float *mount0 = car->Tuning->Wheels[0].Position;
    const float *mount1 = car->Tuning->Wheels[1].Position;
    // Wheel 0 spins and steers; its height takes the suspension offset.
    EXPECT_NEAR(m[0].v3.z, mount0[2] + 0.1f, 1e-6f);
    EXPECT_LT(m[0](0, 0), 0.99f);
    EXPECT_NE(m[0](0, 1), 0.0f) << "the front wheel is steered";
    // Wheel 1 is hidden: identity rotation at its mount.
    EXPECT_EQ(m[1](0, 0), 1.0f);
    EXPECT_EQ(m[1](0, 1), 0.0f);
    EXPECT_EQ(m[1](0, 2), 0.0f);
    EXPECT_EQ(m[1].v3.z, mount1[2]);
    // A rear wheel spins but is not steered.
    EXPECT_EQ(m[2](0, 1), 0.0f);
    EXPECT_NEAR(m[2](0, 0), cosf(1.0f), 1e-3f);
}
TEST_F(CarRaceQueriesTest, TheClutchIsTheFullPhysicsDrivetrainsWithinZeroToOne)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
    ASSERT_NE(car, nullptr);
    car->SetMover(MOVER_KIND_PHYSICS);
    ASSERT_EQ(car->MoverKind, MOVER_KIND_PHYSICS);
    DriveTrain *drive = static_cast<PhysicsMover *>(car->Mover)->driveTrain;
    ASSERT_NE(drive, nullptr);
    for (const auto &c : {std::pair<float, float>{0.25f, 0.25f}, {1.5f, 1.0f}, {-0.5f, 0.0f}})
    {
        drive->clutch = c.first;
        EXPECT_EQ(car->GetClutch(), c.second) << c.first;
    }
    car->SetMover(MOVER_KIND_NONE);
    EXPECT_EQ(car->GetClutch(), 0.0f);
}
} // namespace
