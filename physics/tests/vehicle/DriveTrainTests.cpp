/*
 * Drives a drivetrain, its engine and four wheels by hand and checks shift points, gear requests,
 * clutch phases, torque split, snapshots and the slide assist. The fixture itself answers the
 * random draws, the replay question and the clock, so shift offsets and time limits come out the
 * same on each run. Make builds the parts from the fixture's own tuning, Engage puts them in gear
 * at matching speeds, and Step then advances clutch and clock. Shift points are worked out at
 * construction, so a test that changes the tuning calls Make before it looks at them.
 */
#include "physics/vehicle/DriveTrain.h"

#include "base/LookupTable.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "physics/CarState.h"
#include "physics/vehicle/Engine.h"
#include "physics/PhysicsLinks.h"
#include "physics/RigidBody.h"
#include "physics/vehicle/Wheel.h"
#include "performance/CarPhysicsData.h"
#include "physics/tests/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace physicstest
{
namespace
{

// The test car's drivetrain with its engine and four wheels, standing on
// the ground; the world's generator answers from a counter.
class DriveTrainTest : public ::testing::Test
{
  protected:
    // A copy, so that a test can zero a ratio without touching the shared record. It is declared
    // before State, which is given its address, because members are built in the order of
    // declaration.
    TuningRecord Tuning = *GetTestTuning();
    CarState State{nullptr, &Tuning};
    Engine *E = nullptr;
    Wheel *W[4] = {nullptr, nullptr, nullptr, nullptr};
    DriveTrain *D = nullptr;
    // Static because the link functions set in SetUp are lambdas without a capture and cannot
    // reach the fixture object.
    static float sDraw;
    static bool sReplay;

    void SetUp() override
    {
        ResetPhysicsLinks();
        sDraw = 0.25f;
        sReplay = false;
        // Has to be in place before Make, since the drivetrain draws its shift offsets while it is
        // constructed.
        gPhysicsLinks.RandomFloat = [](float range) { return sDraw * range; };
        gPhysicsLinks.IsReplaySnapshotRead = [] { return sReplay; };
        gWorldTime.Reset();
        gPhysicsSubStep = kStep;
        Make();
    }
    void TearDown() override
    {
        Free();
        ResetPhysicsLinks();
        gPhysicsSubStep = 1.0f;
    }
    // Replaces all the parts, so pointers taken earlier are dead afterwards. The engine and wheels
    // come first because the drivetrain's constructor takes them; the engine gets its link back
    // once the drivetrain exists.
    void Make()
    {
        Free();
        E = Construct<Engine>(&Tuning.Engine, &State);
        for (int i = 0; i < 4; i++)
        {
            // i / 2 gives wheels 0 and 1 the front tyre record and wheels 2 and 3 the rear one.
            W[i] = Construct<Wheel>(&Tuning.Wheels[i], &Tuning.Tyres[i / 2], &Tuning.Brakes, &State);
            W[i]->onGround = 1;
            W[i]->inertia = 0.01f;
        }
        const float *type = GetDriveTypeRecord(GetDriveTypeRow(Tuning.Drivetrain.RearDriveShare));
        D = Construct<DriveTrain>(&Tuning.Drivetrain, type, E, W, &State);
        E->driveTrain = D;
        E->angularSpeed = Tuning.Engine.IdleRpm * ENGINE_RADIAN_PER_RPM;
    }
    // Make calls this even from SetUp, when the pointers are still null, so Destroy has to accept
    // null. Clearing them here keeps a second call from destroying a part twice.
    void Free()
    {
        Destroy(D);
        Destroy(E);
        for (Wheel *&w : W)
        {
            Destroy(w);
            w = nullptr;
        }
        D = nullptr;
        E = nullptr;
    }
    // In gear, clutch closed, the wheels turning with the engine.
    void Engage(int gear, float rpm)
    {
        D->currentGear = D->targetGear = gear;
        D->clutchPhase = CLUTCH_PHASE_ENGAGED;
        D->clutch = 1.0f;
        E->angularSpeed = rpm * ENGINE_RADIAN_PER_RPM;
        // The wheels turn at engine speed over gear ratio times final drive: in first gear, 4000
        // rpm is 418.9 rad/s, and over 3.2 * 3.7 = 11.84 that makes 35.4 rad/s. Neutral has a
        // ratio of 0, and the wheels are then left standing.
        const float ratio = D->GetRatio(gear) * Tuning.Drivetrain.FinalDrive[1];
        for (Wheel *w : W)
            w->spinSpeed = ratio != 0.0f ? E->angularSpeed / ratio : 0.0f;
        // Comes last, so that it sees gear, clutch, engine and wheel speeds that agree.
        D->Update();
    }
    // Sub-steps of the clutch: integrated and updated as the mover does, the
    // world clock moving on with them.
    void Step(int count)
    {
        for (int i = 0; i < count; i++)
        {
            float rate;
            D->GetDerivative(&rate);
            D->clutch += rate * kStep;
            D->Update();
            SubSteps++;
            // Worked out from the count of sub-steps, not added up: one sub-step is 16.67 ticks,
            // and adding a rounded 17 would run 80 ticks, 0.02 s, ahead in a second. After 3
            // sub-steps the clock reads 4050.
            gWorldTime.Ticks4000 = kClockStart + (int32_t)((float)SubSteps * kStep * 4000.0f + 0.5f);
        }
    }
    int SubSteps = 0;
    static constexpr int32_t kClockStart = 4000;
    float Window(int gear) const { return D->GetShiftWindow(gear); }

    static constexpr float kStep = 1.0f / 240.0f;
};
float DriveTrainTest::sDraw;
bool DriveTrainTest::sReplay;

TEST_F(DriveTrainTest, ShiftPointsAndOffsetsAtConstruction)
{
    const EngineTuning &e = Tuning.Engine;
    const DrivetrainTuning &g = Tuning.Drivetrain;
    EXPECT_FLOAT_EQ(D->upshiftRpm[1], (e.IdleRpm + (e.RedlineRpm - e.IdleRpm) * g.UpshiftFraction) * 1.1f)
        << "the rear-drive record's first-gear scale";
    // The downshift point of a gear is the rpm at which an upshift from the gear below lands: with
    // a shift point of 7000 rpm and ratios of 2.0 and 1.5, that is 5250.
    for (int i = 2; i <= 5; i++)
    {
        EXPECT_FLOAT_EQ(D->upshiftRpm[i], e.RedlineRpm - 100.0f);
        EXPECT_FLOAT_EQ(D->downshiftRpm[i + 1], (e.RedlineRpm - 100.0f) * g.Ratios[i + 1] / g.Ratios[i]);
    }
    EXPECT_FLOAT_EQ(D->upshiftRpm[6], e.MaxRpm + 500.0f) << "the top gear never shifts up";
    EXPECT_FLOAT_EQ(D->upshiftOffset, -75.0f) << "a quarter of the way into [-100, 0]";
    EXPECT_FLOAT_EQ(D->downshiftOffset, -75.0f);
    EXPECT_FLOAT_EQ(D->secondGearOffset, -75.0f);
    // The drawn -75 comes on top of the 100 already taken off the redline, hence 175; with the
    // flag set the point lies another 25 rpm lower.
    EXPECT_FLOAT_EQ(D->GetUpshiftRpm(3, false), e.RedlineRpm - 175.0f);
    EXPECT_FLOAT_EQ(D->GetUpshiftRpm(3, true), e.RedlineRpm - 200.0f);

    // A gear with no ratio is never divided by; a drivetrain made while a
    // snapshot is read draws nothing (the snapshot holds its offsets).
    Tuning.Drivetrain.Ratios[3] = 0.0f;
    sReplay = true;
    Make();
    // Gear 4's downshift point divides by the ratio of gear 3, just zeroed, so it has to read 0
    // and not infinity. Gear 3's own point merely multiplies by it.
    EXPECT_EQ(D->downshiftRpm[4], 0.0f);
    EXPECT_TRUE(std::isfinite(D->downshiftRpm[3]));
    EXPECT_EQ(D->upshiftOffset, 0.0f);
}

TEST_F(DriveTrainTest, NeutralPassesNoTorque)
{
    Engage(GEAR_NEUTRAL, 4000.0f);
    E->throttle = 1.0f;
    // Both ways of passing torque are tried at full throttle, the slipping clutch here and the
    // engaged one in the next line.
    D->ApplyClutchTorque(D->GetEngineTorque());
    D->SolveEngaged(D->GetEngineTorque());
    EXPECT_EQ(D->transmittedTorque, 0.0f);
    EXPECT_EQ(E->loadTorque, 0.0f);
    for (Wheel *w : W)
        EXPECT_EQ(w->driveTorque, 0.0f);
}

TEST_F(DriveTrainTest, WithEveryWheelInTheAirTheEngineFeelsAQuarter)
{
    D->currentGear = D->targetGear = GEAR_FIRST;
    D->clutchPhase = CLUTCH_PHASE_ENGAGING;
    D->clutch = 0.5f;
    E->angularSpeed = 300.0f;
    // The clutch slips by 300 - 100 = 200 rad/s; its torque is that slip times the stiffness times
    // how far it is closed, here 0.5.
    D->wheelSideSpeed = 100.0f;
    const float torque = 200.0f * Tuning.Drivetrain.ClutchStiffness * 0.5f;
    D->ApplyClutchTorque(D->GetEngineTorque());
    EXPECT_FLOAT_EQ(D->transmittedTorque, torque);
    EXPECT_FLOAT_EQ(E->loadTorque, -torque);
    const float atWheels = torque * D->GetRatio(GEAR_FIRST) * Tuning.Drivetrain.FinalDrive[1];
    EXPECT_FLOAT_EQ(W[2]->driveTorque + W[3]->driveTorque, atWheels) << "rear drive";
    EXPECT_EQ(W[0]->driveTorque, 0.0f);

    // Contact is taken away and the torques are cleared, so what the second call leaves can be
    // read by itself. The engine's load is cleared below for the same reason.
    for (Wheel *w : W)
    {
        w->onGround = 0;
        w->driveTorque = 0.0f;
    }
    E->loadTorque = 0.0f;
    D->ApplyClutchTorque(D->GetEngineTorque());
    EXPECT_FLOAT_EQ(E->loadTorque, -torque * 0.25f);
}

TEST_F(DriveTrainTest, TheSlowerWheelOfAnAxleGetsMoreTorque)
{
    D->currentGear = D->targetGear = GEAR_FIRST;
    D->clutchPhase = CLUTCH_PHASE_ENGAGING;
    D->clutch = 1.0f;
    E->angularSpeed = 300.0f;
    W[2]->spinSpeed = 1.0f;  // the axle's first wheel turns slowly
    W[3]->spinSpeed = 9.0f;
    D->ApplyClutchTorque(D->GetEngineTorque());
    const float total = W[2]->driveTorque + W[3]->driveTorque;
    // The slow wheel gets 1 - 0.175 = 82.5 percent and the fast one 17.5, although their speeds
    // differ nine to one.
    EXPECT_FLOAT_EQ(W[2]->driveTorque, total * (1.0f - 0.35f * 0.5f));
    W[2]->driveTorque = W[3]->driveTorque = 0.0f;
    W[2]->spinSpeed = W[3]->spinSpeed = 5.0f;
    D->ApplyClutchTorque(D->GetEngineTorque());
    EXPECT_FLOAT_EQ(W[2]->driveTorque, W[3]->driveTorque) << "an even split";
    W[2]->driveTorque = W[3]->driveTorque = 0.0f;
    W[2]->locked = 1;
    D->ApplyClutchTorque(D->GetEngineTorque());
    EXPECT_EQ(W[2]->driveTorque, 0.0f) << "a locked wheel takes none";
}

TEST_F(DriveTrainTest, AtRestWithoutThrottleTheClutchOpensAndFirstGearGoesIn)
{
    // Neutral and the automatic box: first gear at once.
    Engage(GEAR_NEUTRAL, Tuning.Engine.IdleRpm);
    // In automatic the request code comes back, not a gear; the gear chosen is in targetGear.
    EXPECT_EQ(D->RequestGear(GEAR_REQUEST_AUTOMATIC, -1.0f), GEAR_REQUEST_AUTOMATIC);
    EXPECT_EQ(D->targetGear, GEAR_FIRST);
    E->throttle = 0.1f;
    // Holds changes of phase, not one entry per sub-step. The expected run starts engaged (3),
    // opens (0), is open (1) while first gear goes in, begins to close (2), and opens again (0, 1)
    // because the throttle is too low to pull away.
    std::vector<int> phases{D->clutchPhase};
    for (int i = 0; i < 240; i++)
    {
        Step(1);
        if (phases.back() != D->clutchPhase) phases.push_back(D->clutchPhase);
    }
    EXPECT_EQ(D->currentGear, GEAR_FIRST);
    EXPECT_EQ(phases, (std::vector<int>{3, 0, 1, 2, 0, 1})) << "the clutch closes and opens again rather than stall";
    EXPECT_EQ(D->clutchPhase, CLUTCH_PHASE_DISENGAGED);
    EXPECT_EQ(D->clutch, 0.0f);
    // Gas takes it in again.
    E->throttle = 0.6f;
    Step(1);
    EXPECT_EQ(D->clutchPhase, CLUTCH_PHASE_ENGAGING);
}

TEST_F(DriveTrainTest, ShiftQualityGradesTheUpshiftRpm)
{
    Tuning.Drivetrain.GearCount = 5;
    // The new gear count needs a new drivetrain, as the shift points read below are set at
    // construction.
    Make();
    const int gear = 3;
    const float point = D->upshiftRpm[gear], w = Window(gear);
    // Each rpm is a fraction of the shift window away from the upshift point. Up to a little above
    // it the shift is perfect, 0.06 of a window above it is already late and graded -1, and early
    // shifts fall in steps to 0.
    const struct
    {
        float rpm;
        float quality;
    } cases[] = {
        {point + 0.03f * w, 1.0f},  {point + 0.06f * w, -1.0f}, {point, 0.85f},
        {point - 0.6f * w, 0.5f},   {point - 0.2f * w, 0.85f},  {point - 2.0f * w, 0.0f},
    };
    for (const auto &c : cases)
        EXPECT_EQ(D->GetShiftQuality(c.rpm, gear, true), c.quality) << c.rpm - point;
    // Without the flag the grade falls evenly instead of in steps: 0.6 of a window early gives 1 -
    // 0.6 / 0.95 = 0.37, where the stepped grade was 0.5.
    EXPECT_NEAR(D->GetShiftQuality(point - 0.6f * w, gear, false), 1.0f - 0.6f / 0.95f, 1e-5f);
    EXPECT_EQ(D->GetShiftQuality(point, 7, true), 0.0f) << "no window";

    // Only drag races grade the shift; a late one slows the next engagement
    // from second gear up.
    Engage(gear, point + 0.2f * w);
    D->RequestGear(GEAR_REQUEST_AUTOMATIC, point + 0.2f * w);
    EXPECT_EQ(D->targetGear, gear + 1);
    EXPECT_EQ(D->shiftQuality, 0.0f);
    D->dragRace = 1;
    // Engaged afresh because the request above has already moved the target to the next gear.
    Engage(gear, point + 0.2f * w);
    D->RequestGear(GEAR_REQUEST_AUTOMATIC, point + 0.2f * w);
    EXPECT_EQ(D->shiftQuality, -1.0f);
    float plain, slowed;
    D->clutchPhase = CLUTCH_PHASE_ENGAGING;
    D->shiftQuality = 0.0f;
    D->GetDerivative(&plain);
    D->shiftQuality = -1.0f;
    D->GetDerivative(&slowed);
    EXPECT_FLOAT_EQ(slowed, plain * 0.35f);
    // The quality is still -1 here, so the full rate comes from the target gear alone.
    D->targetGear = GEAR_FIRST;
    D->GetDerivative(&slowed);
    EXPECT_FLOAT_EQ(slowed, plain) << "not into first gear";
}

TEST_F(DriveTrainTest, TheAutomaticBoxShiftsUpOnlyOnGrippingWheels)
{
    Engage(3, 5000.0f);
    const float up = D->GetUpshiftRpm(3, false);
    D->RequestGear(GEAR_REQUEST_AUTOMATIC, up - 1.0f);
    EXPECT_EQ(D->targetGear, 3);
    W[2]->longitudinalSlip = 4.0f;
    D->RequestGear(GEAR_REQUEST_AUTOMATIC, up);
    EXPECT_EQ(D->targetGear, 3) << "a spinning wheel holds the gear";
    W[2]->longitudinalSlip = 0.0f;
    // A front wheel of a rear-drive car: contact is asked of the undriven wheels too.
    W[1]->onGround = 0;
    D->RequestGear(GEAR_REQUEST_AUTOMATIC, up);
    EXPECT_EQ(D->targetGear, 3);
    W[1]->onGround = 1;
    D->RequestGear(GEAR_REQUEST_AUTOMATIC, up);
    EXPECT_EQ(D->targetGear, 4);

    // Down only well below the rpm the lower gear would shift at.
    Engage(4, 5000.0f);
    // 150 rpm under the stored downshift point is not enough; the slack keeps the box from hunting
    // between two gears.
    D->RequestGear(GEAR_REQUEST_AUTOMATIC, D->downshiftRpm[4] - 150.0f);
    EXPECT_EQ(D->targetGear, 4);
    D->RequestGear(GEAR_REQUEST_AUTOMATIC, 1500.0f);
    EXPECT_EQ(D->targetGear, 3);
    Engage(GEAR_FIRST, 1100.0f);
    D->RequestGear(GEAR_REQUEST_AUTOMATIC, 1100.0f);
    EXPECT_EQ(D->targetGear, GEAR_FIRST) << "never below first";
    // A lower gear with no ratio is never divided by.
    Tuning.Drivetrain.Ratios[3] = 0.0f;
    // Make is not called, so the shift points from construction stand and the request itself has
    // to cope with the zero ratio.
    Engage(4, 1500.0f);
    D->RequestGear(GEAR_REQUEST_AUTOMATIC, 1500.0f);
    EXPECT_EQ(D->targetGear, 4);
}

TEST_F(DriveTrainTest, WithThePedalAGearChosenOnAClosedClutchGrinds)
{
    Engage(GEAR_FIRST, 3000.0f);
    // The value is how far the clutch is closed, not how far the pedal is pressed: 1 is a released
    // pedal, 0 a pedal on the floor.
    D->SetClutchPedal(1.0f);
    EXPECT_EQ(D->clutchPhase, CLUTCH_PHASE_ENGAGED);
    EXPECT_EQ(D->RequestGear(3, -1.0f), GEAR_FIRST) << "refused";
    EXPECT_EQ(D->targetGear, GEAR_FIRST);
    EXPECT_NE(D->grindTime, 0.0f);
    Step(1);
    EXPECT_EQ(E->throttleScale, 0.0f) << "the throttle is cut";
    // 107 sub-steps are 0.4458 s, still inside the 0.45 s cut; the two that follow make 0.4542 s.
    // 108 would land right on the limit. The throttle comes back one update after the grind time
    // is cleared.
    Step(106);
    EXPECT_EQ(E->throttleScale, 0.0f) << "0.446 s on";
    Step(2);
    EXPECT_EQ(D->grindTime, 0.0f) << "0.45 s later";
    Step(1);
    EXPECT_EQ(E->throttleScale, 1.0f);

    // With the pedal down the gear goes in.
    D->SetClutchPedal(0.0f);
    EXPECT_EQ(D->clutchPhase, CLUTCH_PHASE_DISENGAGED);
    EXPECT_EQ(D->RequestGear(3, -1.0f), 3);
    Step(1);
    EXPECT_EQ(D->currentGear, 3);
    D->SetClutchPedal(0.5f);
    EXPECT_EQ(D->clutchPhase, CLUTCH_PHASE_ENGAGING);
    // The phase follows the direction of the pedal, not its place: from 0 up to 0.5 the clutch is
    // closing, from 0.5 down to 0.3 it is opening.
    D->SetClutchPedal(0.3f);
    EXPECT_EQ(D->clutchPhase, CLUTCH_PHASE_DISENGAGING);
    float rate = 1.0f;
    D->GetDerivative(&rate);
    EXPECT_EQ(rate, 0.0f) << "the pedal holds the clutch";
}

TEST_F(DriveTrainTest, ManualGearsOutsideTheBoxAreRefused)
{
    Engage(3, 3000.0f);
    // A refused request answers with the gear the box is in, 3, and leaves the target alone.
    for (int request : {7, 99, -3})
    {
        EXPECT_EQ(D->RequestGear(request, -1.0f), 3) << request;
        EXPECT_EQ(D->targetGear, 3);
    }
    EXPECT_EQ(D->RequestGear(GEAR_REVERSE, -1.0f), GEAR_REVERSE);
    EXPECT_EQ(D->targetGear, GEAR_REVERSE);
}

TEST_F(DriveTrainTest, OverrideReturnsToAutomaticAfterTenSeconds)
{
    Engage(3, 4000.0f);
    // The override is timed in frames by the world's time step, not in physics sub-steps, so ten
    // seconds are 600 calls.
    gWorldTime.TimeStep = 1.0f / 60.0f;
    D->wantedGear = 4;
    EXPECT_EQ(D->RequestGear(GEAR_REQUEST_OVERRIDE, 4000.0f), GEAR_REQUEST_OVERRIDE);
    EXPECT_EQ(D->targetGear, 4);
    Engage(4, 4000.0f);
    D->wantedGear = 4;
    // Wanted, start and current gear now agree, so no shift is pending and the loop measures the
    // timeout alone. Its bound of 2000 calls, 33 s, ends the test if the override never runs out.
    D->requestStartGear = 4;
    int frames = 0;
    while (D->RequestGear(GEAR_REQUEST_OVERRIDE, 4000.0f) == GEAR_REQUEST_OVERRIDE && frames < 2000)
        frames++;
    EXPECT_NEAR(frames / 60.0f, 10.0f, 0.05f);
    // A wish for a lower gear at high revs is dropped.
    Engage(4, 7000.0f);
    D->wantedGear = 2;
    D->RequestGear(GEAR_REQUEST_OVERRIDE, 7000.0f);
    EXPECT_EQ(D->targetGear, 4);
    EXPECT_EQ(D->wantedGear, 4);
}

TEST_F(DriveTrainTest, SpinningDrivenWheelsAreHeldToTheEngine)
{
    Engage(GEAR_FIRST, 4000.0f);
    E->throttle = 1.0f;
    // The front wheels slip as well, which shows that it is being driven, and not slip alone, that
    // ties a wheel to the engine.
    for (Wheel *w : W)
        w->longitudinalSlip = 2.0f;
    W[2]->spinSpeed = 10.0f;
    W[3]->spinSpeed = 30.0f;
    D->LockToWheels(D->GetEngineTorque());
    // Taken from the engine after the call, so the check holds whether or not the call changed its
    // speed. The wheels' earlier 10 and 30 rad/s leave no trace.
    const float spin = E->angularSpeed / (D->GetRatio(GEAR_FIRST) * Tuning.Drivetrain.FinalDrive[1]);
    EXPECT_FLOAT_EQ(W[2]->spinSpeed, spin) << "below 40 mph both wheels turn alike";
    EXPECT_FLOAT_EQ(W[3]->spinSpeed, spin);
    EXPECT_EQ(W[0]->spinSpeed, 4000.0f * ENGINE_RADIAN_PER_RPM / (3.2f * 3.7f)) << "the front wheels roll free";
}

// The tyre-force computation relaxes the engaged engine against the wheels in
// passes, with the split and coupling worked out once before them; each pass
// must leave the same bits as the relaxation worked out afresh, whatever the
// drive, gear, differential, contact and locks, while the tyres' forces move
// between the passes.
TEST_F(DriveTrainTest, PreparedRelaxationPassesMatchFreshOnesBitForBit)
{
    struct Case
    {
        const char *Name;
        int Gear;
        float RearShare;
        int DifferentialMode;
        int LockedWheel;   // -1 none
        int WheelInAir;    // -1 none
        float Spin[4];
    };
    const Case cases[] = {
        {"rear drive, even spin", GEAR_FIRST, 1.0f, 0, -1, -1, {20, 20, 20, 20}},
        {"front drive, third gear", GEAR_FIRST + 2, 0.0f, 0, -1, -1, {31, 29, 30, 30}},
        {"four-wheel drive, uneven axles", GEAR_FIRST + 1, 0.4f, 0, -1, -1, {10, 40, 5, 50}},
        {"locked differential setting 1", GEAR_FIRST, 0.6f, 1, -1, -1, {12, 18, 12, 18}},
        {"differential setting 2, a wheel in the air", GEAR_FIRST, 0.6f, 2, -1, 3, {12, 18, 12, 18}},
        {"a locked rear wheel", GEAR_FIRST, 1.0f, 0, 2, -1, {0, 20, 0, 20}},
        {"neutral", GEAR_NEUTRAL, 1.0f, 0, -1, -1, {20, 20, 20, 20}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        struct Result
        {
            float DriveTorque[4], ForceX[4], Load, Transmitted;
        } fresh{}, prepared{};
        for (int way = 0; way < 2; way++)
        {
            // Both ways start from newly built parts, so nothing the first run left behind can
            // reach the second.
            Make();
            Engage(c.Gear, 4000.0f);
            E->throttle = 0.8f;
            // Written after Make, which builds the drivetrain from the tuning's own share and
            // would undo it.
            D->rearShare = c.RearShare;
            State.differentialMode = c.DifferentialMode;
            for (int i = 0; i < 4; i++)
            {
                W[i]->spinSpeed = c.Spin[i];
                W[i]->locked = i == c.LockedWheel ? 1 : 0;
                W[i]->onGround = i == c.WheelInAir ? 0 : 1;
                // Inertia and force differ from wheel to wheel, so a pass that mixed up two wheels
                // would give other numbers.
                W[i]->inertia = 0.8f + 0.1f * (float)i;
                W[i]->forceX = 100.0f * (float)(i + 1);
            }
            const float torque = D->GetEngineTorque();
            D->ApplyClutchTorque(torque);
            DriveTrain::EngagedPasses passes;
            // Prepared in both runs although the first does not use it, so that the two make the
            // same calls up to the passes.
            ASSERT_TRUE(D->PrepareEngagedPasses(&passes)) << "the clutch is engaged";
            for (int pass = 0; pass < 5; pass++)
            {
                for (int i = 0; i < 4; i++)
                    W[i]->forceX = W[i]->forceX * 0.7f + W[i]->driveTorque * 0.01f;
                if (way == 0)
                {
                    D->SolveEngaged(torque);
                }
                else
                {
                    D->SolveEngaged(torque, passes);
                }
            }
            Result &r = way == 0 ? fresh : prepared;
            for (int i = 0; i < 4; i++)
            {
                r.DriveTorque[i] = W[i]->driveTorque;
                r.ForceX[i] = W[i]->forceX;
            }
            r.Load = E->loadTorque;
            r.Transmitted = D->transmittedTorque;
        }
        for (int i = 0; i < 4; i++)
        {
            // Exact on purpose: a comparison within a few units in the last place would let
            // through the very drift this test looks for.
            EXPECT_EQ(fresh.DriveTorque[i], prepared.DriveTorque[i]) << "wheel " << i;
            EXPECT_EQ(fresh.ForceX[i], prepared.ForceX[i]) << "wheel " << i;
        }
        EXPECT_EQ(fresh.Load, prepared.Load);
        EXPECT_EQ(fresh.Transmitted, prepared.Transmitted);
        if (c.Gear != GEAR_NEUTRAL)
        {
            EXPECT_NE(fresh.Transmitted, 0.0f) << "the passes moved torque";
        }
        if (c.LockedWheel >= 0)
        {
            EXPECT_EQ(fresh.DriveTorque[c.LockedWheel], 0.0f) << "a locked wheel takes none";
        }
    }
}

TEST_F(DriveTrainTest, SnapshotKeepsGearsAndPhasesInsideTheBox)
{
    Engage(4, 3000.0f);
    D->shiftQuality = 0.5f;
    D->handbrakeDeclutch = 1;
    uint8_t image[256];
    SnapshotStream s;
    s.SetBuffer(image, (int)sizeof(image));
    s.Start(SNAPSHOT_WRITE);
    D->DoSnapshot(&s);
    s.Finish();
    const float rear = D->rearShare;
    // Changed between writing and reading, so the check below can tell a value restored from the
    // tuning from one that was merely left alone.
    D->rearShare = 0.65f;
    s.Start(SNAPSHOT_READ);
    D->DoSnapshot(&s);
    EXPECT_EQ(D->currentGear, 4);
    EXPECT_EQ(D->shiftQuality, 0.5f);
    EXPECT_EQ(D->handbrakeDeclutch, 1);
    EXPECT_EQ(D->rearShare, rear) << "taken from the tuning again";

    // Bytes from outside: gears beyond the box and an unknown phase.
    D->currentGear = 9;
    D->targetGear = -4;
    D->clutchPhase = 7;
    D->clutchMode = 5;
    s.Start(SNAPSHOT_WRITE);
    D->DoSnapshot(&s);
    s.Finish();
    s.Start(SNAPSHOT_READ);
    D->DoSnapshot(&s);
    // A bad gear falls back to neutral, not to the nearest valid gear: 9 does not become the top
    // gear, nor -4 reverse.
    EXPECT_EQ(D->currentGear, GEAR_NEUTRAL);
    EXPECT_EQ(D->targetGear, GEAR_NEUTRAL);
    EXPECT_EQ(D->clutchPhase, CLUTCH_PHASE_ENGAGING);
    EXPECT_EQ(D->clutchMode, 0);
    // The repaired state has to stand up to an ordinary update and request as well.
    D->Update();
    D->RequestGear(GEAR_REQUEST_AUTOMATIC, -1.0f);
}

TEST_F(DriveTrainTest, SlideAssistTurnsAgainstTheSlideAndLightensTheRear)
{
    RigidBody body(&Tuning.Body);
    State.heading = 0x1000;  // the car points 22.5 degrees left of its travel
    State.SetVelocity(bVector3(20, 0, 0));
    State.angularVelocity = bVector3(0, 0, 1.0f);
    State.wheelsOnGround = 4;
    D->ApplySlideAssist(&body, 1, false);
    const float *type = D->driveType;
    EXPECT_LT(body.torqueAccumulator.z, 0.0f) << "the gain is negative: against the yaw";
    // The rear grip from the blend of slip and yaw on the table 1.1 .. 0.76.
    static const float kGrip[10] = {1.1f, 0.93f, 0.86f, 0.82f, 0.8f, 0.792f, 0.78f, 0.77f, 0.765f, 0.76f};
    const LookupTable grip = {10, 0.0f, 1.0f, 9.0f, kGrip};
    const float slip = 0x1000 * 0.0000958738f;
    // The table is entered with slip and yaw rate mixed by type[13]. The slip is 4096 units, 0.393
    // rad, and the yaw 1 rad/s; a weight of 0.5 would give 0.696 and a grip of 1.1 - 0.696 * 0.17
    // = 0.98, before the factor type[14].
    const float w = slip * (1.0f - type[13]) + type[13] * 1.0f;
    EXPECT_NEAR(W[2]->surfaceGripScale, grip.GetValue(w) * type[14], 1e-5f);
    EXPECT_EQ(W[2]->surfaceGripScale, W[3]->surfaceGripScale);
    EXPECT_EQ(W[0]->surfaceGripScale, 1.0f);
    // Yawing out of the slide: no torque.
    RigidBody calm(&Tuning.Body);
    // The same slide with the yaw reversed, so the car is already swinging back into line with its
    // travel; a new body keeps the earlier torque out of the sum.
    State.angularVelocity = bVector3(0, 0, -1.0f);
    D->ApplySlideAssist(&calm, 1, false);
    EXPECT_EQ(calm.torqueAccumulator.z, 0.0f);
}

} // namespace
} // namespace physicstest
