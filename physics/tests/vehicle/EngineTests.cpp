/*
 * Sets an engine's speed, throttle and gear directly and checks the torque, limiter, over-rev
 * meter, turbo and snapshot that follow. Torque is read at a set speed without stepping; state
 * that builds up over time goes through Run, which holds the rpm while sub-steps pass. Gear and
 * shift quality are written into a drivetrain linked to the engine, which has no wheels and is not
 * stepped by the tests. Tuning that the engine works up at construction, such as the turbo table,
 * takes effect after Make.
 */
#include "physics/vehicle/Engine.h"

#include "base/SnapshotStream.h"
#include "physics/CarState.h"
#include "physics/vehicle/DriveTrain.h"
#include "physics/tests/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace physicstest
{
namespace
{

// The test car's engine beside a drivetrain for its gear, at 1/240 s sub-steps.
class EngineTest : public ::testing::Test
{
  protected:
    TuningRecord Tuning = *GetTestTuning();
    CarState State{nullptr, &Tuning};
    Engine *E = nullptr;
    DriveTrain *D = nullptr;

    void SetUp() override
    {
        gPhysicsSubStep = kStep;
        Make();
    }
    void TearDown() override
    {
        Free();
        gPhysicsSubStep = 1.0f;
    }
    void Make()
    {
        Free();
        E = Construct<Engine>(&Tuning.Engine, &State);
        // Made without a drive type or wheels, so tests may set its fields but must not ask it to
        // move torque.
        D = Construct<DriveTrain>(&Tuning.Drivetrain, (const float *)nullptr, E, (Wheel **)nullptr, &State);
        E->driveTrain = D;
    }
    void Free()
    {
        Destroy(E);
        Destroy(D);
        E = nullptr;
        D = nullptr;
    }
    void SetRpm(float rpm) { E->angularSpeed = rpm * ENGINE_RADIAN_PER_RPM; }
    // Sub-steps at the engine's speed, which stays where it is set.
    void Run(float seconds, float rpm)
    {
        const int steps = (int)(seconds / kStep + 0.5f);
        for (int i = 0; i < steps; i++)
        {
            // Put back before each sub-step, because Update limits the speed and would otherwise
            // carry its own value into the next one.
            SetRpm(rpm);
            E->Update();
        }
    }
    float Braking(float rpm) const
    {
        const EngineTuning &e = Tuning.Engine;
        // Runs from 0 at idle to 2 at the maximum, over three braking points. At 4250 rpm, the
        // middle, it is 1 and the result is Braking[1].
        const float p = (rpm - e.IdleRpm) * 2.0f / (e.MaxRpm - e.IdleRpm);
        const int i = (int)p;
        return e.Braking[i] + (p - (float)i) * (e.Braking[i + 1] - e.Braking[i]);
    }

    static constexpr float kStep = 1.0f / 240.0f;
};

TEST_F(EngineTest, TorqueFollowsTheCurveAndTheThrottle)
{
    SetRpm(4250.0f);  // the middle of the range: the fifth point
    E->throttle = 0.5f;
    // Half throttle gives half the curve's 0.3, and the braking torque counts for the half that is
    // closed. The 5 percent bonus below raises the driving part alone, to 0.1575.
    EXPECT_NEAR(E->GetTorque(), 0.3f * 0.5f - Braking(4250.0f) * 0.5f, 1e-5f);
    E->torqueBonus = 1;
    EXPECT_NEAR(E->GetTorque(), 0.3f * 1.05f * 0.5f - Braking(4250.0f) * 0.5f, 1e-5f);
    E->torqueBonus = 0;
    E->nitrousLevel = 2;
    EXPECT_GT(E->GetTorque(), 0.3f * 0.5f) << "nitrous adds torque";
    E->nitrousLevel = 0;
    E->overRevMeter = 1.0f;
    E->throttle = 1.0f;
    EXPECT_NEAR(E->GetTorque(), 0.3f * 0.25f, 1e-5f) << "a full over-rev meter leaves a quarter";
}

TEST_F(EngineTest, EngineBrakingIsCutOffTheLimiterAndDoubledOnIt)
{
    E->throttle = 0.0f;
    SetRpm(4250.0f);
    D->currentGear = GEAR_NEUTRAL;
    EXPECT_NEAR(E->GetTorque(), -Braking(4250.0f) * 0.65f, 1e-6f);
    D->currentGear = 3;
    EXPECT_NEAR(E->GetTorque(), -Braking(4250.0f) * 0.85f, 1e-6f);
    E->throttle = 1.0f;
    E->revLimiterActive = 1;
    // The limiter overrides the pedal, which is fully down here, so what remains is pure engine
    // braking.
    EXPECT_EQ(E->GetEffectiveThrottle(), 0.0f);
    EXPECT_NEAR(E->GetTorque(), -Braking(4250.0f) * 2.0f, 1e-6f) << "doubled, and not cut";
}

TEST_F(EngineTest, LimiterCutsNearTheMaximumAndLetsGoBelowIt)
{
    const float maximum = Tuning.Engine.MaxRpm;
    Run(kStep, maximum - 30.0f);
    EXPECT_EQ(E->revLimiterActive, 0);
    Run(kStep, maximum - 20.0f);
    EXPECT_EQ(E->revLimiterActive, 1);
    // The limiter lets go 1.25 percent under the maximum, not where it cut in: with a maximum of
    // 8000 rpm that is 7900. The two runs try 5 rpm on each side.
    Run(kStep, maximum - maximum * 0.0125f + 5.0f);
    EXPECT_EQ(E->revLimiterActive, 1) << "hysteresis";
    Run(kStep, maximum - maximum * 0.0125f - 5.0f);
    EXPECT_EQ(E->revLimiterActive, 0);
}

TEST_F(EngineTest, SpeedStaysBetweenIdleAndMaximum)
{
    for (float rpm : {-500.0f, 200.0f, 9000.0f, 1e9f})
    {
        SetRpm(rpm);
        E->loadTorque = 3.0f;
        E->Update();
        EXPECT_GE(E->GetRpm(), Tuning.Engine.IdleRpm - 0.1f);
        EXPECT_LE(E->GetRpm(), Tuning.Engine.MaxRpm + 0.1f);
        // The load counts for one sub-step; left standing, it would be added to the next one's.
        EXPECT_EQ(E->loadTorque, 0.0f);
    }
}

TEST_F(EngineTest, OverRevBlowsTheEngineAfterTwoAndTwoThirdSeconds)
{
    const float over = Tuning.Engine.RedlineRpm + 10.0f;
    Run(3.0f, over);
    EXPECT_EQ(E->overRevMeter, ENGINE_OVER_REV_OFF) << "off until a drag race switches it on";
    E->overRevMeter = 0.0f;
    // 2.65 s at 0.45 a second make 1.1925, just short of the 1.2 that blows the engine; 0.025 s
    // more make 1.204.
    Run(2.65f, over);
    EXPECT_FALSE(E->IsBlown());
    Run(0.025f, over);
    EXPECT_TRUE(E->IsBlown()) << "1.2 / 0.45 = 2.67 s";

    Make();
    E->overRevMeter = 0.0f;
    Run(2.6f, over);
    EXPECT_NEAR(E->overRevMeter, 2.6f * 0.45f, 0.01f);
    Run(1.0f, Tuning.Engine.RedlineRpm - 10.0f);
    EXPECT_NEAR(E->overRevMeter, 2.6f * 0.45f - 0.1f, 0.01f) << "a second below the redline takes 0.1";
    // The meter stands at 1.07 and lacks 0.13, which takes 0.29 s: 0.25 s is too short, and 0.05 s
    // more is enough.
    Run(0.25f, over);
    EXPECT_FALSE(E->IsBlown());
    Run(0.05f, over);
    EXPECT_TRUE(E->IsBlown());
    Run(10.0f, Tuning.Engine.IdleRpm);
    EXPECT_EQ(E->overRevMeter, ENGINE_BLOWN) << "for good";

    // A shift bonus in first gear holds the meter.
    Make();
    E->overRevMeter = 0.5f;
    D->currentGear = GEAR_FIRST;
    D->shiftQuality = 0.5f;
    // Without the bonus this second would add 0.45 to the meter.
    Run(1.0f, over);
    EXPECT_EQ(E->overRevMeter, 0.5f);
}

TEST_F(EngineTest, WithoutATurboThereIsNoBoost)
{
    EXPECT_FALSE(E->HasTurbo());
    E->throttle = 1.0f;
    Run(2.0f, 5000.0f);
    EXPECT_EQ(E->boost, 0.0f);
}

TEST_F(EngineTest, TurboBuildsBlowsOffAndHoldsOnTheLimiter)
{
    for (int i = 0; i < 9; i++)
        Tuning.Engine.Turbo[i] = 0.02f * (float)i;
    Make();
    ASSERT_TRUE(E->HasTurbo());
    const float ceiling = E->turboPeak / 0.19f;
    Run(0.1f, 3000.0f);
    EXPECT_LT(E->boost, 0.0f) << "vacuum at idle throttle";
    E->throttle = 1.0f;
    Run(3.0f, 6000.0f);
    EXPECT_EQ(E->turboState, TURBO_BUILDING);
    EXPECT_NEAR(E->boost, ceiling, 1e-4f);

    // Lifting off: the boost blows off and settles back to idle within 0.5 s.
    E->throttle = 0.0f;
    Run(kStep, 6000.0f);
    EXPECT_EQ(E->turboState, TURBO_BLOW_OFF);
    Run(0.55f, 6000.0f);
    EXPECT_EQ(E->turboState, TURBO_IDLE);

    // On the limiter lifting off holds the boost.
    E->throttle = 1.0f;
    Run(3.0f, 6000.0f);
    const float held = E->boost;
    // The limiter has to be on before the throttle closes, or the first sub-step would start the
    // blow-off; the rpm then stays at the maximum to keep it on.
    Run(kStep, Tuning.Engine.MaxRpm);
    ASSERT_EQ(E->revLimiterActive, 1);
    E->throttle = 0.0f;
    Run(0.2f, Tuning.Engine.MaxRpm);
    EXPECT_EQ(E->turboState, TURBO_BUILDING);
    EXPECT_EQ(E->boost, held);
}

TEST_F(EngineTest, AnEngineWithoutRangeOrInertiaDoesNotAccelerate)
{
    E->throttle = 1.0f;
    SetRpm(3000.0f);
    float out = 0.0f;
    E->GetDerivative(&out);
    EXPECT_GT(out, 0.0f);
    for (int c = 0; c < 3; c++)
    {
        SCOPED_TRACE(c);
        // Starts from good tuning in each round, so that one fault is tried at a time: a maximum
        // equal to idle, a maximum of 500 rpm, and no crank inertia.
        Tuning = *GetTestTuning();
        if (c == 0) Tuning.Engine.MaxRpm = Tuning.Engine.IdleRpm;
        if (c == 1) Tuning.Engine.MaxRpm = 500.0f;
        if (c == 2) Tuning.Engine.CrankInertia = 0.0f;
        Make();
        E->throttle = 1.0f;
        SetRpm(3000.0f);
        // Not zero beforehand, so a derivative that returns without writing its result fails.
        out = 1.0f;
        E->GetDerivative(&out);
        EXPECT_EQ(out, 0.0f);
        EXPECT_TRUE(std::isfinite(E->GetTorque()));
        if (c < 2)
        {
            EXPECT_FLOAT_EQ(E->torqueCurve.GetValue(6000.0f), Tuning.Engine.Torque[0]) << "a flat table";
        }
    }
}

TEST_F(EngineTest, SnapshotCarriesTheStateButNotTheScale)
{
    SetRpm(5000.0f);
    E->throttle = 0.8f;
    E->nitrousLevel = 2;
    E->revLimiterActive = 1;
    E->overRevMeter = 0.7f;
    uint8_t image[128];
    SnapshotStream s;
    s.SetBuffer(image, (int)sizeof(image));
    s.Start(SNAPSHOT_WRITE);
    E->DoSnapshot(&s);
    s.Finish();
    // Writing clears the scale in the engine being saved too, so it has to be set again before
    // that engine runs on.
    EXPECT_EQ(E->torqueScale, 0.0f) << "the mover sets it again before the next step";
    Engine other(&Tuning.Engine, &State);
    s.Start(SNAPSHOT_READ);
    other.DoSnapshot(&s);
    // The read takes exactly as many bytes as the write put down; a field handled in one direction
    // alone would shift what follows it.
    EXPECT_EQ(s.Position, s.Size);
    EXPECT_EQ(other.angularSpeed, E->angularSpeed);
    EXPECT_EQ(other.throttle, 0.8f);
    EXPECT_EQ(other.nitrousLevel, 2);
    EXPECT_EQ(other.revLimiterActive, 1);
    EXPECT_EQ(other.overRevMeter, 0.7f);
}

} // namespace
} // namespace physicstest
