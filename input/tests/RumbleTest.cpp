/*
 * Triggers rumble effects under a fake clock and fake game state, then checks the motors' slots,
 * levels and fatigue timers. The fixture points three gInputLinks entries at lambdas that read
 * sNow, sFlow and sRace, so a test changes the conditions by writing those statics. Time moves
 * through Step, which advances the clock and UpdateRumble together. Motors are global, so tests
 * reset them between cases to start from empty slots.
 */
#include "input/InputLinks.h"
#include "input/Rumble.h"

#include <gtest/gtest.h>

namespace {

static uint32_t sNow;
static int sFlow;
static int sRace;

class RumbleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes before the lambdas are installed below; after them it would drop them
        // again.
        ResetInputLinks();
        ResetRumbleMotors();
        gRumbleEnabled = 1;
        sNow = 1000;
        sFlow = INPUT_GAMEFLOW_RACING;
        sRace = 4;
        gInputLinks.GetRealTimeTicks = [] { return sNow; };
        gInputLinks.GetGameFlowState = [] { return sFlow; };
        gInputLinks.GetRaceState = [] { return sRace; };
    }
    void TearDown() override { ResetInputLinks(); }

    // One frame of dt seconds of the main loop.
    void Step(float dt)
    {
        // The clock counts 4000 ticks a second and the cast drops the fraction: a frame of 1/60 s
        // is 66.67, so 66 ticks.
        sNow += (uint32_t)(dt * 4000.0f);
        UpdateRumble(dt);
    }
};

TEST_F(RumbleTest, StrengthIsMappedAndClamped)
{
    const RumbleEffect &e7 = RumbleEffects[7]; // 0..1 -> scale 0.3..3, envelope starts at 255
    TriggerRumble(&e7, 0, 0.5f);
    RumbleMotor &m = gRumbleMotors[0];
    // Strength 0.5 gives 0.3 + 1.35 = 1.65, and 255 x 1.65 = 420.75 is above what a level can
    // hold.
    EXPECT_FLOAT_EQ(m.Slots[0].Scale, 0.3f + 0.5f * 2.7f);
    EXPECT_EQ(m.Slots[0].Priority, 7);
    EXPECT_TRUE(m.Update(0.0f));
    EXPECT_EQ(m.Level, 255) << "255 x 1.65 clamps to 255";
    ResetRumbleMotors();
    TriggerRumble(&e7, 0, 9.0f);
    EXPECT_FLOAT_EQ(gRumbleMotors[0].Slots[0].Scale, 3.0f) << "strength above x1 acts as x1";
    ResetRumbleMotors();
    // Port 1 starts at motor 2. The two strengths lie on either side of x0, and the accepted one
    // fills slot 0, so the disabled effect is looked for in slot 1.
    const RumbleEffect &e2 = RumbleEffects[2]; // x0 = 9
    TriggerRumble(&e2, 1, 8.9f);
    EXPECT_EQ(gRumbleMotors[2].Slots[0].Envelope, nullptr) << "below x0 nothing";
    TriggerRumble(&e2, 1, 9.0f);
    EXPECT_NE(gRumbleMotors[2].Slots[0].Envelope, nullptr) << "port 1 feeds its first motor";
    TriggerRumble(&RumbleEffects[4], 1, 0.5f);
    EXPECT_EQ(gRumbleMotors[2].Slots[1].Envelope, nullptr) << "effect 4 is disabled";
}

TEST_F(RumbleTest, TriggersFollowTheGameState)
{
    struct Case
    {
        // While racing, states 4 and 6 play and 5 does not; flow 5 plays even with race state -1.
        int Flow, Race;
        bool Plays;
    } cases[] = {{INPUT_GAMEFLOW_RACING, 4, true}, {INPUT_GAMEFLOW_RACING, 6, true},
                 {INPUT_GAMEFLOW_RACING, 5, false}, {INPUT_GAMEFLOW_IN_FRONTEND, 4, false},
                 {5, -1, true}};
    for (const Case &c : cases)
    {
        ResetRumbleMotors();
        sFlow = c.Flow;
        sRace = c.Race;
        TriggerRumble(&RumbleEffects[0], 0, 5.0f);
        EXPECT_EQ(gRumbleMotors[0].Slots[0].Envelope != nullptr, c.Plays) << c.Flow << " " << c.Race;
    }
    ResetRumbleMotors();
    gRumbleEnabled = 0;
    TriggerRumble(&RumbleEffects[0], 0, 5.0f);
    EXPECT_EQ(gRumbleMotors[0].Slots[0].Envelope, nullptr);
}

TEST_F(RumbleTest, MotorsMixByPriorityAndOutput)
{
    RumbleMotor &m = gRumbleMotors[0];
    // The graph is level at 100, so a slot's output is 100 times its scale whatever its time: the
    // three slots below give 100, 50 and 200.
    static const GraphPoint flat[] = {{0, 100}, {10, 100}};
    static const Graph g(flat, 2);
    EXPECT_TRUE(m.Add(&g, 1.0f, 5));
    EXPECT_TRUE(m.Add(&g, 0.5f, 5));
    EXPECT_TRUE(m.Add(&g, 2.0f, 3));
    m.Update(0);
    EXPECT_EQ(m.Level, 200) << "the loudest slot";
    EXPECT_FALSE(m.Add(&g, 0.1f, 2)) << "weaker than every slot";
    EXPECT_TRUE(m.Add(&g, 0.1f, 4)) << "replaces the lowest priority";
    EXPECT_EQ(m.Slots[2].Priority, 4);
    // Slot 2 now holds priority 4 against 5 and 5, so it goes although its neighbour in slot 1 has
    // a larger scale than it.
    EXPECT_TRUE(m.Add(&g, 0.7f, 5)) << "the lowest priority among the candidates goes";
    EXPECT_FLOAT_EQ(m.Slots[2].Scale, 0.7f);
    EXPECT_FLOAT_EQ(m.Slots[1].Scale, 0.5f);
    // The scales are now 1.0, 0.5 and 0.7, all at priority 5, so 0.6 takes the place of 0.5 in
    // slot 1.
    EXPECT_TRUE(m.Add(&g, 0.6f, 5)) << "equal priorities: the quietest output goes";
    EXPECT_FLOAT_EQ(m.Slots[1].Scale, 0.6f);
    EXPECT_FALSE(m.Add(&g, 0.6f, 5)) << "equal priority and scale: nothing to replace";
    // Slots free themselves when their time leaves the envelope.
    static const GraphPoint shortPoints[] = {{0, 50}, {0.1f, 0}};
    static const Graph shortGraph(shortPoints, 2);
    RumbleMotor n;
    n.Reset();
    n.Add(&shortGraph, 1.0f, 1);
    EXPECT_TRUE(n.Update(0.05f));
    EXPECT_EQ(n.Level, 50);
    // The level is taken before the time moves on: the first update read 50 at time 0, this one
    // reads half way down the 0.1 s slope.
    n.Update(0.05f);
    EXPECT_EQ(n.Level, 25);
    n.Update(0.05f);
    EXPECT_EQ(n.Slots[0].Envelope, nullptr);
    EXPECT_EQ(n.Slots[0].Priority, -1) << "a freed slot holds 255";
    EXPECT_EQ(n.Level, 0);
}

TEST_F(RumbleTest, TenSecondsOfContinuousRumbleLockOutForFour)
{
    const float dt = 1.0f / 60.0f;
    // The limit of 720 frames ends the loop even if the lockout does not come.
    int frames = 0;
    // Effect 10 is short enough that a slot is free every frame.
    while (GetRumbleFatigue(10, 0) >= 0 && frames < 60 * 12)
    {
        PlayRumbleEffect(10, 0, 10.0f);
        Step(dt);
        frames++;
    }
    EXPECT_NEAR(frames * dt, 10.0f, 0.05f);
    EXPECT_FLOAT_EQ(GetRumbleFatigue(10, 0), -4.0f);
    EXPECT_EQ(GetRumbleFatigue(10, 1), 0.0f) << "per port";
    // Locked out: triggers are refused while the timer runs back to 0 over
    // four seconds.
    int placed = 0;
    // 238 frames stop just short of the four seconds, and the four steps after the check carry the
    // timer past them.
    for (int i = 0; i < 60 * 4 - 2; i++)
    {
        // A slot filled before the lockout would otherwise count as placed.
        for (RumbleMotor &m : gRumbleMotors)
            m.Reset();
        PlayRumbleEffect(10, 0, 10.0f);
        placed += gRumbleMotors[0].Slots[0].Envelope != nullptr;
        Step(dt);
    }
    EXPECT_EQ(placed, 0);
    for (int i = 0; i < 4; i++)
        Step(dt);
    EXPECT_EQ(GetRumbleFatigue(10, 0), 0.0f);
    PlayRumbleEffect(10, 0, 10.0f);
    EXPECT_NE(gRumbleMotors[0].Slots[0].Envelope, nullptr);

    // Pauses longer than a quarter second let the timer recover.
    ResetRumbleMotors();
    // One trigger in 30 frames leaves half a second between them, so twelve seconds of this must
    // not end in a lockout.
    for (int i = 0; i < 60 * 12; i++)
    {
        if (i % 30 == 0)
            PlayRumbleEffect(3, 0, 2.0f);
        Step(dt);
    }
    EXPECT_GE(GetRumbleFatigue(3, 0), 0.0f);
}

TEST_F(RumbleTest, EffectOneRewritesItsPortsFirstLevel)
{
    PlayRumbleEffect(1, 1, 0.025f);
    // The reference is kept across the second trigger, so the last check would see a level written
    // through points shared by both ports.
    const RumbleSlot &s = gRumbleMotors[2].Slots[0];
    ASSERT_NE(s.Envelope, nullptr);
    EXPECT_FLOAT_EQ(s.Envelope->Points[0].Y, 85.0f);
    PlayRumbleEffect(1, 0, 0.001f);
    EXPECT_FLOAT_EQ(gRumbleMotors[0].Slots[0].Envelope->Points[0].Y, 25.0f);
    EXPECT_FLOAT_EQ(s.Envelope->Points[0].Y, 85.0f) << "the other port's copy is untouched";
}

} // namespace
