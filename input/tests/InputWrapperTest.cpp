/*
 * Drives the force wrapper against scripted devices and checks both its own state and the calls
 * that reach the device. A test adds a device, starts the input system and plays or stops forces
 * through gInputWrapper, then compares the script's counters, the stored effect parameters and the
 * playing flags. Devices must be added before Start to be found at start-up. Time comes from the
 * virtual clock, so the bump limiter can be stepped to the millisecond.
 */
#include "platform/Clock.h"
#include "input/tests/InputTestRig.h"

namespace {

class InputWrapperTest : public InputRig
{
protected:
    void SetUp() override
    {
        InputRig::SetUp();
        PlatformUseVirtualClock(1);
    }

    void TearDown() override
    {
        // The joysticks are shut down while the virtual clock still runs. The real clock comes
        // back last, so that tests after this one do not inherit the virtual one.
        InputRig::TearDown();
        PlatformUseRealClock();
    }

    // The clock takes nanoseconds: 149 ms becomes 149000000. The cast comes before the product to
    // keep it in 64 bits, since 32 bits would wrap from 4295 ms on. A negative ms would turn into
    // a huge step.
    static void AdvanceMs(int ms) { PlatformAdvanceVirtualClock((uint64_t)ms * 1000000u); }

    // Returns the script's device index, which the script functions take. The wrapper calls use
    // channel 0 instead, so the two must not be mixed up.
    int StartWithWheel(bool forceFeedback)
    {
        int wheel = InputScriptAddDevice(MakeWheelInfo(forceFeedback));
        Start();
        // EXPECT and not ASSERT: gtest's fatal checks return without a value and do not compile in
        // a function that returns int.
        EXPECT_NE(gInputWrapper, nullptr);
        // Cleared after Start, so that the counts in a test cover its own force calls and nothing
        // done at start-up.
        InputScriptClearCounters();
        return wheel;
    }
};

TEST_F(InputWrapperTest, CreatePrintsTheBanner)
{
    Start();
    EXPECT_STREQ(GetDebugPrintLine(0), "Wheel Wrapper v4.26\n");
    EXPECT_EQ(gInputWrapper->SineTable[90], 1000);
    // The table holds thousandths by whole degrees. A floating-point 1000 x sin(30) can land just
    // under 500, and cutting it to an integer gives 499. The angled force of a later test relies
    // on this entry.
    EXPECT_EQ(gInputWrapper->SineTable[30], 499) << "sine table truncates";
    EXPECT_EQ(gInputWrapper->SineTable[270], -1000);
}

TEST_F(InputWrapperTest, PlayingWithoutADeviceOnlyReports)
{
    Start();
    gInputWrapper->PlaySpring(0, 0, 100, 100);
    EXPECT_TRUE(DebugPrintContains("ERROR: trying to play a force on channel 0 but no"));
    EXPECT_EQ(InputScriptGetCounters().EffectCreates, 0);
}

TEST_F(InputWrapperTest, IdenticalSpringCausesNoSecondDeviceCall)
{
    int wheel = StartWithWheel(true);
    gInputWrapper->PlaySpring(0, 10, 5000, 6000);
    InputScriptCounters first = InputScriptGetCounters();
    EXPECT_EQ(first.EffectCreates, 1);
    EXPECT_EQ(first.EffectStarts, 1);
    gInputWrapper->PlaySpring(0, 10, 5000, 6000);
    InputScriptCounters second = InputScriptGetCounters();
    // Comparing the whole counter block catches a device call of any counted kind, not just a
    // create or a start.
    EXPECT_EQ(memcmp(&first, &second, sizeof(first)), 0) << "no device call at all";
    gInputWrapper->PlaySpring(0, 10, 5000, 7000);
    EXPECT_EQ(InputScriptGetCounters().EffectUpdates, 1);
    EXPECT_EQ(InputScriptGetCounters().EffectStarts, 1) << "a playing effect is only updated";
    InputEffectParams p;
    bool playing = false;
    ASSERT_TRUE(InputScriptGetEffect(wheel, INPUT_EFFECT_SPRING, &p, &playing));
    EXPECT_TRUE(playing);
    // Shows the argument order of PlaySpring: 10 is the offset, 5000 the saturation and 7000 the
    // coefficient.
    EXPECT_EQ(p.PositiveCoefficient, 7000);
    EXPECT_EQ(p.NegativeSaturation, 5000);
    EXPECT_EQ(p.CondOffset, 10);
    EXPECT_TRUE(gInputWrapper->IsForceEffectPlaying(0, FORCE_SPRING));
    // A stopped spring asked for again with the same numbers starts again.
    gInputWrapper->StopSpring(0);
    EXPECT_FALSE(gInputWrapper->IsForceEffectPlaying(0, FORCE_SPRING));
    gInputWrapper->PlaySpring(0, 10, 5000, 7000);
    EXPECT_TRUE(gInputWrapper->IsForceEffectPlaying(0, FORCE_SPRING));
    // Still 1: the stopped effect already holds these numbers, so it needs a start but no update.
    EXPECT_EQ(InputScriptGetCounters().EffectUpdates, 1);
}

TEST_F(InputWrapperTest, BumpsCloserThanTheLimiterAreDropped)
{
    StartWithWheel(true);
    // Puts a full second between start-up and the first bump, well beyond the limiter.
    AdvanceMs(1000);
    // The wait counts from the last bump that played, not from the last one asked for: after a
    // refusal at 100 ms, another 100 ms makes 200 and plays. The limit is 150 ms: 149 is refused
    // and 1 more plays.
    struct Step
    {
        int WaitMs;
        bool Plays;
    } steps[] = {{0, true}, {100, false}, {100, true}, {149, false}, {1, true}, {2500, true}, {60, false}};
    int starts = 0;
    for (const Step &s : steps)
    {
        AdvanceMs(s.WaitMs);
        gInputWrapper->PlayBump(0, 3000);
        if (s.Plays)
            starts++;
        EXPECT_EQ(InputScriptGetCounters().EffectStarts, starts) << "after " << s.WaitMs << " ms";
    }
    // Four bumps played, all on one effect that was created once and then restarted.
    EXPECT_EQ(InputScriptGetCounters().EffectCreates, 1);
    // The bump ignores a pause.
    gInputWrapper->PlaySpring(0, 0, 100, 100);
    gInputWrapper->PauseForces(0);
    // Gets past the limiter, so that a refusal here could come from the pause alone.
    AdvanceMs(200);
    starts = InputScriptGetCounters().EffectStarts;
    gInputWrapper->PlayBump(0, 3000);
    EXPECT_EQ(InputScriptGetCounters().EffectStarts, starts + 1);
}

TEST_F(InputWrapperTest, NegativeDamperSuspendsAndRestores)
{
    int wheel = StartWithWheel(true);
    gInputWrapper->PlaySpring(0, 0, 4000, 4500);
    gInputWrapper->PlayDamper(0, 2500);
    gInputWrapper->PlayNegativeDamper(0, 1200);
    EXPECT_FALSE(gInputWrapper->IsForceEffectPlaying(0, FORCE_SPRING));
    EXPECT_FALSE(gInputWrapper->IsForceEffectPlaying(0, FORCE_DAMPER));
    EXPECT_TRUE(gInputWrapper->IsForceEffectPlaying(0, FORCE_NEGATIVE_DAMPER));
    // The refused call must not overwrite the saved spring either: 4500 is expected back below,
    // not 9000.
    gInputWrapper->PlaySpring(0, 0, 9000, 9000);
    EXPECT_FALSE(gInputWrapper->IsForceEffectPlaying(0, FORCE_SPRING)) << "ignored while the negative damper plays";
    InputEffectParams p;
    ASSERT_TRUE(InputScriptGetEffect(wheel, INPUT_EFFECT_DAMPER, &p, nullptr));
    // The negative damper borrows the device's damper effect with the sign turned, 1200 becoming
    // -1200. This is why the normal damper has to be suspended meanwhile.
    EXPECT_EQ(p.PositiveCoefficient, -1200);
    gInputWrapper->StopNegativeDamper(0);
    EXPECT_TRUE(gInputWrapper->IsForceEffectPlaying(0, FORCE_SPRING));
    EXPECT_TRUE(gInputWrapper->IsForceEffectPlaying(0, FORCE_DAMPER));
    EXPECT_FALSE(gInputWrapper->IsForceEffectPlaying(0, FORCE_NEGATIVE_DAMPER));
    ASSERT_TRUE(InputScriptGetEffect(wheel, INPUT_EFFECT_SPRING, &p, nullptr));
    EXPECT_EQ(p.PositiveCoefficient, 4500) << "the old spring comes back";
}

TEST_F(InputWrapperTest, ServiceResumesPausedChannelsAndCentresWheels)
{
    StartWithWheel(true);
    gInputWrapper->PlaySineVibration(0, 2000);
    // The angle wraps at 360, so 390 degrees reads the sine table at 30, which holds 499.
    gInputWrapper->PlayConstantForceAtAngle(0, 5000, 390);
    gInputWrapper->PauseForces(0);
    EXPECT_TRUE(gInputWrapper->IsForceEffectPlaying(0, FORCE_PAUSED));
    EXPECT_FALSE(gInputWrapper->IsForceEffectPlaying(0, FORCE_SINE));
    gInputWrapper->PlaySquareVibration(0, 100);
    EXPECT_FALSE(gInputWrapper->IsForceEffectPlaying(0, FORCE_SQUARE)) << "paused channels play nothing";
    gInputWrapper->ServiceForceChannels();
    EXPECT_FALSE(gInputWrapper->IsForceEffectPlaying(0, FORCE_PAUSED));
    EXPECT_TRUE(gInputWrapper->IsForceEffectPlaying(0, FORCE_SINE));
    EXPECT_TRUE(gInputWrapper->IsForceEffectPlaying(0, FORCE_CONSTANT)) << "resumed after the one-frame stop";
    EXPECT_TRUE(gInputWrapper->IsForceEffectPlaying(0, FORCE_SPRING)) << "the centring spring";
    EXPECT_EQ(gInputWrapper->Force[0].ConstantMagnitude, 2495) << "5000 x table[30] / 1000";
    // No channel is paused this time, so nothing restarts the constant force after its stop.
    gInputWrapper->ServiceForceChannels();
    EXPECT_FALSE(gInputWrapper->IsForceEffectPlaying(0, FORCE_CONSTANT)) << "one-frame forces stop";
    EXPECT_TRUE(gInputWrapper->IsForceEffectPlaying(0, FORCE_SINE)) << "vibrations last";
}

TEST_F(InputWrapperTest, GamePadGetsNoCentringSpring)
{
    InputDeviceInfo pad = MakeDeviceInfo(INPUT_DEVTYPE_GAMEPAD, 0x1234, 0x0001, 12, 4);
    pad.ForceFeedback = 1;
    pad.ActuatorAxis[INPUT_AXIS_X] = pad.ActuatorAxis[INPUT_AXIS_Y] = 1;
    InputScriptAddDevice(pad);
    Start();
    // Counts the axes flagged as actuators, here X and Y, not the four axes of the pad.
    EXPECT_EQ(gInputWrapper->Channels[0].Actuators, 2);
    gInputWrapper->ServiceForceChannels();
    EXPECT_FALSE(gInputWrapper->IsForceEffectPlaying(0, FORCE_SPRING));
    // The counters were not cleared after Start, so this covers start-up as well.
    EXPECT_EQ(InputScriptGetCounters().EffectCreates, 0);
}

TEST_F(InputWrapperTest, GainAndWaveforms)
{
    int wheel = StartWithWheel(true);
    gInputWrapper->SetGain(0, 150);
    // A gain over 100 is capped, and 100 percent is 10000 in device units.
    EXPECT_TRUE(DebugPrintContains("Setting gain to 10000"));
    gInputWrapper->SetGain(0, 40);
    EXPECT_EQ(gInputWrapper->GetGain(0), 40);
    gInputWrapper->PlayWaveform(0, 2, 3000, 400);
    InputEffectParams p;
    ASSERT_TRUE(InputScriptGetEffect(wheel, INPUT_EFFECT_TRIANGLE, &p, nullptr));
    // The wrapper takes milliseconds and the device microseconds: 400 ms is cut to 150, then
    // becomes 150000.
    EXPECT_EQ(p.Period, 150000) << "period capped at 150 ms";
    int releases = InputScriptGetCounters().EffectReleases;
    gInputWrapper->PlayWaveform(0, 4, 3000, 100);
    EXPECT_EQ(InputScriptGetCounters().EffectReleases, releases + 1) << "a new kind is a new effect";
    ASSERT_TRUE(InputScriptGetEffect(wheel, INPUT_EFFECT_SAWTOOTHDOWN, &p, nullptr));
    EXPECT_TRUE(gInputWrapper->IsForceEffectPlaying(0, FORCE_WAVEFORM));
    gInputWrapper->Destroy();
    EXPECT_EQ(gInputWrapper, nullptr);
    // The wrapper put the gain back before letting go of the device.
    EXPECT_GE(InputScriptGetCounters().GainSets, 3);
    StopInputDevices();
}

TEST_F(InputWrapperTest, UnpluggedWheelTakesItsEffectsWithIt)
{
    int wheel = StartWithWheel(true);
    // Effects of the condition, constant and periodic groups: all are released with the device
    // (not only the condition group's handles forgotten), and every group's flags cleared.
    gInputWrapper->PlaySpring(0, 0, 1000, 1000);
    gInputWrapper->PlayConstantForce(0, 500);
    gInputWrapper->PlaySineVibration(0, 1000);
    InputScriptRemoveDevice(wheel);
    // The read is what notices the loss: it returns the error, closes the channel and releases the
    // effects.
    EXPECT_EQ(gInputWrapper->ReadChannel(0), INPUT_ERR_INPUTLOST);
    EXPECT_FALSE(gInputWrapper->IsChannelOpen(0));
    // One release for each effect played above: spring, constant and sine.
    EXPECT_EQ(InputScriptGetCounters().EffectReleases, 3);
    const EffectGroup *groups[5] = {&gInputWrapper->Condition, &gInputWrapper->Constant, &gInputWrapper->Periodic,
                                    &gInputWrapper->Spare[0], &gInputWrapper->Spare[1]};
    for (const EffectGroup *g : groups)
    {
        for (int s = 0; s < INPUT_WRAPPER_SLOTS; s++)
        {
            EXPECT_EQ(g->Effects[s], nullptr);
            EXPECT_EQ(g->Playing[s], 0);
        }
    }
    // A new wheel on the same channel starts clean.
    InputScriptAddDevice(MakeWheelInfo(true));
    // The new wheel has index 1 in the script although it takes over channel 0. The callback is
    // called directly, in place of a device search.
    OnGameControllerFound(*InputScriptGetInfo(1));
    ASSERT_TRUE(gInputWrapper->IsChannelOpen(0));
    gInputWrapper->PlaySineVibration(0, 1000);
    EXPECT_TRUE(gInputWrapper->IsForceEffectPlaying(0, FORCE_SINE));
}

} // namespace
