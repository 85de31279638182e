// The race-side car operations: the computer car's honk pattern, the shift
// effect of a gear change, the wheel matrices and the clutch reading.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "physics/vehicle/DriveTrain.h"
#include "physics/movers/PhysicsMover.h"
#include "race/RaceLinks.h"
#include <cstring>

#include "cars/ride/CarPartDamage.h"
#include "physics/vehicle/Engine.h"
#include "physics/collision/CarCollisionBody.h"
#include "world/roads/RoadNetwork.h"
#include "race/tests/RaceTestSupport.h"

namespace
{
// Logs the two horn hooks in call order, so a test can check how often and in which order the car
// told its driver, not just the state it ended in.
struct HonkDriver : public racetest::TestDriver
{
    std::vector<int> Calls;  // 1 start honking, 0 stop
    void Hook18() override { Calls.push_back(1); }
    void Hook19() override { Calls.push_back(0); }
};

// One captured EmitCarEffect call. The car and the position are dropped, because the recorder in
// SetUp leaves those two parameters unnamed.
struct Emitted
{
    int Kind;
    float Strength;
    int Parameter;
};
// The recorders installed in SetUp capture nothing, so they write to these two namespace-scope
// lists. The lists outlive a single test, which is why SetUp empties them.
std::vector<Emitted> gEmitted;
std::vector<int> gSounds;

class CarRaceQueriesTest : public racetest::RaceTest
{
  protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        gWorldTime = WorldTime();
        // At the 4000 ticks a second that Wait uses, this starts the clock at 1 s, so a time stamp
        // taken at the start of a test is not zero.
        gWorldTime.Ticks4000 = 4000;
        gEmitted.clear();
        gSounds.clear();
        // The reset has to come before the two assignments below, or it would take the recorders
        // out again.
        ResetRaceLinks();
        gRaceCarRenderLinks.EmitCarEffect = [](Car *, int kind, float strength, int parameter, const bVector3 *) {
            gEmitted.push_back({kind, strength, parameter});
        };
        // Event and level are packed into one number so that a single comparison checks both:
        // event 9 at level 0 is logged as 900. This stays unambiguous for levels 0 to 99.
        gRaceAudioLinks.SendCarSoundEvent = [](void *, int event, int level) { gSounds.push_back(event * 100 + level); };
    }
    void TearDown() override
    {
        // The links are globals. They are reset before the base fixture tears down so that no
        // recorder stays installed for the next test.
        ResetRaceLinks();
        RaceTest::TearDown();
    }
    // Moves the 4000 Hz clock alone and leaves the other clock fields where they are. The product
    // is cut to whole ticks: 0.25 s becomes 1000.
    static void Wait(float seconds) { gWorldTime.Ticks4000 += (int32_t)(seconds * 4000.0f); }
};

TEST_F(CarRaceQueriesTest, ARequestedHonkHoldsTheHornHalfASecondAndTellsTheDriverOnce)
{
    Car *car = AddCar(2, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_RACE_CAR);
    ASSERT_NE(car, nullptr);
    HonkDriver driver;
    // The driver is a local of this test, while the car lives in the world until TearDown. The
    // pointer is therefore cleared at the end of the body.
    car->Driver = &driver;
    car->HonkRequest = 1;
    car->UpdateHonkPattern();
    // The update consumes the request and turns it into a pattern whose first beat lasts 0.5 s.
    EXPECT_EQ(car->HonkRequest, 0);
    EXPECT_EQ(car->HonkTimes[0], 0.5f);
    EXPECT_EQ(car->HonkPattern[3], 1) << "the horn is held in the first beat";
    Wait(0.25f);
    car->UpdateHonkPattern();
    EXPECT_EQ(driver.Calls, (std::vector<int>{1})) << "told once while the horn stays held";
    // A new pattern starts only once its own length (0.4 + 0.3 + 0.2 s) has
    // passed since the last one started.
    car->SetHonkPattern(0.4f, 0.3f, 0.2f, 1, 0, 0);
    // Only 0.25 s have passed since the running pattern started, less than the 0.9 s of the new
    // one, so the call changes nothing.
    EXPECT_EQ(car->HonkTimes[0], 0.5f);
    Wait(0.5f);
    car->UpdateHonkPattern();
    // The clock is now 0.75 s past the start, beyond the 0.5 s first beat, so the horn is released
    // and the driver hears of it through the second hook.
    EXPECT_EQ(car->HonkPattern[3], 0) << "no second beat in this pattern";
    EXPECT_EQ(driver.Calls, (std::vector<int>{1, 0}));
    Wait(0.2f);
    car->SetHonkPattern(0.4f, 0.3f, 0.2f, 1, 0, 0);
    // 0.25 + 0.5 + 0.2 = 0.95 s since the last start is more than 0.9 s, so the same call that was
    // refused above is now accepted.
    EXPECT_EQ(car->HonkTimes[0], 0.4f);
    car->Driver = nullptr;
}

TEST_F(CarRaceQueriesTest, APlayersCarNeverPlaysTheHonkPattern)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
    ASSERT_NE(car, nullptr);
    HonkDriver driver;
    // The car's own driver is kept and put back at the end, because the recording driver is
    // destroyed before the world is torn down.
    CarDriver *own = car->Driver;
    car->Driver = &driver;
    car->HonkRequest = 1;
    car->UpdateHonkPattern();
    // For a human driver the request is left pending rather than consumed, so the flag still reads
    // 1 after the update.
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
    // Without the full-physics mover the 0.5 s rule between gear changes applies, which the last
    // part of this test relies on.
    car->SetMover(MOVER_KIND_NONE);
    // The recorder ignores the object it is handed, so the address of gSounds merely gives the car
    // some sound object.
    car->SoundObject = &gSounds;
    car->OnGearValue(2);
    EXPECT_TRUE(gSounds.empty()) << "the first gear seen is only noted";
    Wait(1.0f);
    car->OnGearValue(3);
    EXPECT_EQ(gSounds, (std::vector<int>{100})) << "message 1: the gear changed";
    EXPECT_TRUE(gEmitted.empty()) << "no gearbox upgrade";

    // Entry 4 is the gearbox upgrade. The waits of 1 s around these changes keep the 0.5 s rule
    // out of the way, so the level alone decides.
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
    // The strength scales with the upgrade level: 2.5 * 0.2857143 is about 0.714.
    EXPECT_FLOAT_EQ(gEmitted[0].Strength, level * 0.2857143f);
    EXPECT_EQ(gEmitted[0].Parameter, 4);
    EXPECT_EQ(gSounds.back(), 900) << "message 9: the gear change's effect";
    Wait(0.25f);
    car->OnGearValue(5);
    EXPECT_EQ(gEmitted.size(), 1u) << "too soon after the last change";
    car->OnGearValue(5);
    // The five messages are 100 for gear 3, 100 for gear 2, 100 and 900 for gear 4, and 100 for
    // the first change to gear 5. That quick change was still announced, just without the effect,
    // and the repeated 5 added nothing.
    EXPECT_EQ(gSounds.size(), 5u) << "an unchanged gear tells nobody";
    car->SoundObject = nullptr;
}

TEST_F(CarRaceQueriesTest, HiddenWheelsAreDrawnUnturnedAtTheirMount)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
    ASSERT_NE(car, nullptr);
    // Steering, spin and compression are set alike for the whole car, so differences between the
    // resulting matrices come from the hidden mask and from which axle a wheel is on.
    car->Body.steeringAngle = 0x1000;
    for (int i = 0; i < CAR_WHEELS; i++)
    {
        car->Body.wheelSpinAngle[i] = 1.0f;
        car->Body.wheelCompression[i] = 0.1f;
    }
    bMatrix4 m[CAR_WHEELS];
    // The mask holds one bit per wheel: 0x2 is bit 1, which hides wheel 1 and leaves the others
    // drawn normally.
    car->BuildWheelMatrices(m, 0x2);
    const float *mount0 = car->Tuning->Wheels[0].Position;
    const float *mount1 = car->Tuning->Wheels[1].Position;
    // Wheel 0 spins and steers; its height takes the suspension offset.
    EXPECT_NEAR(m[0].v3.z, mount0[2] + 0.1f, 1e-6f);
    // A wheel that had not turned would have 1 here. The spin of 1 radian alone brings the entry
    // down to about 0.54, and steering lowers it further.
    EXPECT_LT(m[0](0, 0), 0.99f);
    EXPECT_NE(m[0](0, 1), 0.0f) << "the front wheel is steered";
    // Wheel 1 is hidden: identity rotation at its mount.
    EXPECT_EQ(m[1](0, 0), 1.0f);
    EXPECT_EQ(m[1](0, 1), 0.0f);
    EXPECT_EQ(m[1](0, 2), 0.0f);
    // The height must match the mount exactly: the 0.1 of compression given to this wheel is not
    // added while it is hidden.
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
    // The cast is valid only for a car on the full-physics mover, which is why the kind is
    // asserted first.
    DriveTrain *drive = static_cast<PhysicsMover *>(car->Mover)->driveTrain;
    ASSERT_NE(drive, nullptr);
    // The pairs are the stored clutch and the expected reading: one value inside the range passes
    // unchanged, one above is held to 1 and one below to 0.
    for (const auto &c : {std::pair<float, float>{0.25f, 0.25f}, {1.5f, 1.0f}, {-0.5f, 0.0f}})
    {
        drive->clutch = c.first;
        EXPECT_EQ(car->GetClutch(), c.second) << c.first;
    }
    // The drivetrain pointer came from the mover being replaced here, so it is not used after this
    // call. The reading falls back to 0 instead of keeping the last clutch.
    car->SetMover(MOVER_KIND_NONE);
    EXPECT_EQ(car->GetClutch(), 0.0f);
}

// The engine and drivetrain readings the gauges and the sound take: the
// full-physics mover's values, the light mover's where it has them, nothing
// on the other movers.
TEST_F(CarRaceQueriesTest, EngineAndDrivetrainReadingsComeFromThePhysicsMovers)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
    car->SetMover(MOVER_KIND_PHYSICS);
    PhysicsMover *mover = static_cast<PhysicsMover *>(car->Mover);
    ASSERT_NE(mover->engine, nullptr);
    DriveTrain *drive = mover->driveTrain;
    drive->upshiftRpm[3] = 6800.0f;
    drive->shiftInProgress = 1;
    drive->clutchPhase = CLUTCH_PHASE_ENGAGED;
    drive->bonusStartTime = 2.5f;
    drive->shiftQuality = 0.85f;
    // Above 1 on purpose, so that the reading of exactly 1.0 below can only come from the clamp.
    mover->engine->overRevMeter = 1.4f;
    mover->engine->boost = 0.6f;
    mover->hydraulicState[2] = 3;
    EXPECT_EQ(car->GetEngineValue(3), 6800.0f);
    // The index equals the table's size, one past its last entry, and must give 0 instead of
    // reading beyond the table.
    EXPECT_EQ(car->GetEngineValue(DRIVETRAIN_SHIFT_GEARS), 0.0f) << "outside the table";
    EXPECT_TRUE(car->HasEngineFlag());
    EXPECT_TRUE(car->HasEngineLoad());
    EXPECT_EQ(car->GetEngineFloat(), 1.0f) << "the over-rev meter held to 0..1";
    EXPECT_FALSE(car->IsEngineBlown());
    // The blown state is a special value stored in the over-rev meter itself, so this assignment
    // replaces the 1.4 and has to follow the check of the clamped reading.
    mover->engine->overRevMeter = ENGINE_BLOWN;
    EXPECT_TRUE(car->IsEngineBlown());
    // Preset to true so that a call which failed to write the flag would show up on an engine
    // without a turbo.
    bool turbo = true;
    EXPECT_EQ(car->GetTurboBoost(&turbo), 0.6f);
    EXPECT_EQ(turbo, mover->engine->HasTurbo());
    EXPECT_EQ(car->GetHydraulicState(2), 3);
    EXPECT_TRUE(car->IsShiftBonusRunning());
    EXPECT_EQ(car->GetShiftQuality(), 0.85f);
    car->SetGripFactor(0.7f);
    EXPECT_EQ(mover->gripFactor, 0.7f) << "the mover's copy follows";

    // The same queries are repeated with no physics mover. They must return neutral values and
    // clear the turbo flag, and the engine and drivetrain pointers taken above are no longer used.
    car->SetMover(MOVER_KIND_NONE);
    EXPECT_EQ(car->GetEngineValue(3), 0.0f);
    EXPECT_FALSE(car->HasEngineFlag());
    EXPECT_FALSE(car->HasEngineLoad());
    EXPECT_EQ(car->GetEngineFloat(), 0.0f);
    EXPECT_FALSE(car->IsEngineBlown());
    EXPECT_EQ(car->GetTurboBoost(&turbo), 0.0f);
    EXPECT_FALSE(turbo);
    EXPECT_EQ(car->GetHydraulicState(2), 0);
    EXPECT_FALSE(car->IsShiftBonusRunning());
    EXPECT_EQ(car->GetShiftQuality(), 0.0f);
}

// The body readings: the driver's steering, the wheels down, the slides, the
// shake after a hard contact, the wheel matrices and the damage state.
TEST_F(CarRaceQueriesTest, BodyReadingsFollowTheCarState)
{
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
    car->Driver->Steering = 0x1234;
    EXPECT_EQ(car->GetDriverWord(), 0x1234);
    CarState &b = car->Body;
    for (int down = 0; down <= CAR_WHEELS; down++)
    {
        for (int i = 0; i < CAR_WHEELS; i++)
            b.SetWheelOnGround(i, i < down);
        // Each wheel on the ground adds a quarter, so three wheels give 0.75. Quarters are exact
        // in a float, hence the exact comparison.
        EXPECT_EQ(car->GetFlagFraction(), 0.25f * (float)down);
    }

    // Sliding at 20 m/s: front slip 4 to the left (+), rear 6 to the right.
    b.forwardSpeed = b.speed = 20.0f;
    b.wheelSlip[0][1] = b.wheelSlip[1][1] = 4.0f;
    b.wheelSlip[2][1] = b.wheelSlip[3][1] = -6.0f;
    b.steeringAngle = (uint16_t)-1000;  // to the right: against the slip
    // The front slip over the speed: 4 / 20 = 0.2, counted because the wheels are steered against
    // the slip.
    EXPECT_EQ(car->GetCounterSteerRatio(), 0.2f);
    b.steeringAngle = 1000;
    EXPECT_EQ(car->GetCounterSteerRatio(), 0.0f) << "steering with the slip";
    // The size of the rear slip over the speed: 6 / 20 = 0.3. The slip is negative here, so its
    // sign does not carry into the result.
    EXPECT_EQ(car->GetRearSlideRatio(), 0.3f);
    b.forwardSpeed = -20.0f;
    EXPECT_EQ(car->GetRearSlideRatio(), 0.0f) << "backwards";

    // The shake after a hard contact: up at 0.4 s, down at 2 s, nothing from 4 s.
    ASSERT_NE(car->CarBody, nullptr);
    EXPECT_EQ(car->GetShakeValue(), 0.0f) << "no contact yet";
    const struct
    {
        float Seconds;
        float Shake;
    } shakes[] = {{0.2f, 0.5f}, {0.7f, 1.0f}, {1.5f, 0.5f}, {3.0f, 0.0f}, {5.0f, 0.0f}};
    for (const auto &c : shakes)
    {
        // The contact is dated back instead of moving the clock on. For 5 s ago this gives 4000 -
        // 20000 = -16000 ticks, so the reading has to rest on the difference of the two times, not
        // on a positive stamp.
        car->CarBody->LastSolidContactTime = gWorldTime.Ticks4000 - (int32_t)(c.Seconds * 4000.0f);
        EXPECT_NEAR(car->GetShakeValue(), c.Shake, 1e-5f) << c.Seconds;
    }

    bMatrix4 spin[CAR_WHEELS], still[CAR_WHEELS];
    b.wheelSpinAngle[1] = 1.0f;
    // Setting the spin angle does not refresh the stored matrices. They are rebuilt here before
    // the car's copies are compared with them byte by byte.
    b.UpdateWheelMatrices();
    car->GetWheelMatrices(spin, still);
    EXPECT_EQ(memcmp(&spin[1], &b.wheelMatrix[1], sizeof(bMatrix4)), 0);
    EXPECT_EQ(memcmp(&still[1], &b.wheelMatrixNoSpin[1], sizeof(bMatrix4)), 0);
    EXPECT_EQ(car->GetDamageState(), car->Damage != nullptr ? &car->Damage->GetSectorRecord() : nullptr);

    // On a road segment: the position along it, and the lane's offset for
    // the AI's controllers only.
    RoadSegment segment;
    memset(&segment, 0, sizeof(segment));
    segment.X = 10.0f;
    // The direction is a 16-bit fixed-point vector in which 32767 stands for 1, so the segment
    // heads along +x.
    segment.DirectionX = 32767;
    // Half-widths are stored in 1/256 units, so this is 4 on both sides.
    segment.LeftHalfWidth = segment.RightHalfWidth = 4 * 256;
    segment.LaneOffsets[0] = 64;
    car->Body.position = bVector3(15.0f, 3.0f, 0.0f);
    car->Controller->CurrentSegment = &segment;
    // The distance along +x from the segment's start, 15 - 10 = 5. The sideways offset of 3 plays
    // no part.
    EXPECT_EQ(car->GetSegmentPosition(), 5.0f);
    EXPECT_EQ(car->GetLaneOffset(), 0.0f) << "the player's controller";
    Car *racer = AddCar(2, DRIVER_KIND_RACER, 15.0f, 3.0f, CONTROLLER_KIND_RACE_CAR);
    racer->Controller->CurrentSegment = &segment;
    EXPECT_EQ(racer->GetLaneOffset(), 2.0f) << "half the wider half-width of 4";
    // The segment is a local, so both controllers must drop it before the test ends. The cleared
    // pointer also serves the next check, where no segment reads as 0.
    car->Controller->CurrentSegment = racer->Controller->CurrentSegment = nullptr;
    EXPECT_EQ(car->GetSegmentPosition(), 0.0f);

    // The precipitation where the car stands, from the renderer's system.
    EXPECT_EQ(car->GetPrecipitationAt(), 0.0f) << "none active";
    gRaceCarRenderLinks.GetPrecipitationAt = [](float x, float) { return x + 1.0f; };
    car->Body.position.x = 2.0f;
    EXPECT_EQ(car->GetPrecipitationAt(), 3.0f);
}
} // namespace
