// Tunnels and reverb: entry events ahead of a tunnel, the cross-fade to the
// tunnel's preset, the way back to the map's preset, the alternate-frame
// levels, the leading player's car on a shared screen, and presets whose
// blocks are missing.
#include "audio/tests/world/WorldTestSetup.h"
#include "audio/world/Reverb.h"
#include "audio/banks/SoundDriver.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/mix/MixFrame.h"
#include "race/rules/RacingCar.h"
#include "tools/DemoReverbPresets.h"

using namespace audiotest;

namespace
{

struct Box
{
    int Type;
    float X0, Y0, X1, Y1;
};
// The zones of the current test. BoxAt returns addresses of elements in this vector, so a
// push_back in the middle of a drive could move a box and make it look like a different zone. The
// tests here add theirs before the first step.
std::vector<Box> sBoxes;
// The preset EnvironmentAt reports for the whole map, whatever the position; it is the one to
// return to outside the zones.
int sEnvironment = REVERB_PRESET_RACE;

const void *BoxAt(int type, float x, float y, float)
{
    for (const Box &b : sBoxes)
        if (b.Type == type && x >= b.X0 && x <= b.X1 && y >= b.Y0 && y <= b.Y1) return &b;
    return nullptr;
}

bool EnvironmentAt(float, float, int *preset, float *extra)
{
    *preset = sEnvironment;
    *extra = 0.0f;
    return true;
}

// Fixture for the player's tunnel controller. SetUp replaces the world's zone lookups with sBoxes
// and sEnvironment, and starts with the race preset both current and target, so a later change of
// preset comes from the test's own zones. The reverb levels and the tunnel world are global, which
// is why TearDown resets them.
class TunnelTest : public WorldSoundTest
{
  protected:
    void SetUp() override
    {
        WorldSoundTest::SetUp();
        sBoxes.clear();
        sEnvironment = REVERB_PRESET_RACE;
        // Static because SetSndTunnelWorld is given its address, which has to stay valid after
        // SetUp returns.
        static const SndTunnelWorld world = {BoxAt, EnvironmentAt};
        SetSndTunnelWorld(&world);
        ResetSndReverbLevels();
        gSndReverb.CurrentPreset = gSndReverb.TargetPreset = REVERB_PRESET_RACE;
        Drive(Player, -30.0f, 0.0f);
        Tunnel.SetOwner(PlayerState);
        Tunnel.Init();
    }
    void TearDown() override
    {
        SetSndTunnelWorld(nullptr);
        TheAudioManager->SecondPlayerPresent = 0;
        ResetSndReverbLevels();
        WorldSoundTest::TearDown();
    }
    // Places the car at x on the y = 0 line, heading along +x. This is a jump, not a movement: a
    // test uses it to take a car out of a zone or back to a starting point.
    static void Drive(Car *car, float x, float speed)
    {
        car->Body.position = bVector3(x, 0.0f, 0.0f);
        car->Body.matrix.v0 = bVector4(1.0f, 0.0f, 0.0f, 0.0f);
        car->Body.speed = speed;
    }
    // One frame: the car moves on by its speed, then the controller runs.
    void Step(Car *car, SFXCTL_Tunnel &t, float dt)
    {
        // The car moves first, so the controller sees this frame's position. Time advances once
        // per call, so stepping two cars in one frame counts it twice.
        car->Body.position.x += car->Body.speed * dt;
        t.Update(dt);
        Time += dt;
    }

    SFXCTL_Tunnel Tunnel;
    float Time = 0.0f;
};

} // namespace

TEST_F(TunnelTest, DrivingIntoATunnelRaisesOneEntryAndFadesToTheTunnelPreset)
{
    sBoxes.push_back({REVERB_ZONE_TUNNEL, 0.0f, -10.0f, 200.0f, 10.0f});
    Drive(Player, -30.0f, 30.0f);
    // A step of 5 ms moves the car 0.15 units, so the 0.2 tolerance on the entry position covers
    // one step, and 3 * dt below allows 15 ms of frame rounding.
    const float dt = 0.005f;
    int entries = 0;
    float entered = -1.0f, switched = -1.0f, full = -1.0f;
    while (Time < 2.0f)
    {
        Step(Player, Tunnel, dt);
        if (Tunnel.EntryEvent != 0)
        {
            entries++;
            EXPECT_NEAR(Tunnel.EventStrength, 12.0f / 27.0f, 1e-5f);
            // The probe looks 0.3 s ahead: 9 units at 30 m/s.
            EXPECT_NEAR(Player->Body.position.x, -9.0f, 0.2f);
            EXPECT_FLOAT_EQ(Tunnel.EventPoint[2], Player->Body.position.z + 10.0f);
        }
        if (entered < 0.0f && Tunnel.InTunnel != 0) entered = Time;
        if (switched < 0.0f && gSndReverb.CurrentPreset == REVERB_PRESET_TUNNEL) switched = Time;
        // Full level counts only after the switch; otherwise the old preset, still loud before its
        // fade, would be taken for the tunnel's.
        if (switched >= 0.0f && full < 0.0f && Tunnel.Running == 0 && gSndReverb.Output[0] >= 32767) full = Time;
    }
    EXPECT_EQ(entries, 1);
    ASSERT_GE(entered, 0.0f);
    ASSERT_GE(switched, 0.0f);
    EXPECT_GE(switched - entered, 0.14f - 1e-4f) << "the old preset fades out over 140 ms";
    EXPECT_LE(switched - entered, 0.14f + 3 * dt);
    ASSERT_GE(full, 0.0f);
    EXPECT_GE(full - switched, 0.06f - 1e-4f) << "the tunnel fades in over 60 ms";
    EXPECT_LE(full - switched, 0.06f + 3 * dt);

    // Out of the tunnel and straight back in: the zone's entry holds for 3 s.
    Drive(Player, -30.0f, 30.0f);
    Time = 0.0f;
    entries = 0;
    while (Time < 1.0f)
    {
        Step(Player, Tunnel, dt);
        // The event flag lasts for one frame, so summing it over the frames counts entries.
        entries += Tunnel.EntryEvent;
    }
    EXPECT_EQ(entries, 0) << "the same zone within 3 s";
    // Parking outside for 2.5 s lets the hold run out. The next approach raises its entry about
    // 0.7 s after its start, at x = -9, which is 3.2 s after the end of the suppressed run and
    // longer still after the first entry.
    Drive(Player, -100.0f, 0.0f);
    for (Time = 0.0f; Time < 2.5f;)
        Step(Player, Tunnel, dt);
    Drive(Player, -30.0f, 30.0f);
    entries = 0;
    for (Time = 0.0f; Time < 1.0f;)
    {
        Step(Player, Tunnel, dt);
        entries += Tunnel.EntryEvent;
    }
    EXPECT_EQ(entries, 1) << "3 s later the zone raises its entry again";
}

TEST_F(TunnelTest, LeavingAGarageGoesBackToTheMapsPreset)
{
    sEnvironment = 10;
    // The box surrounds the car where SetUp parked it, at x = -30, so the garage is entered
    // without driving.
    sBoxes.push_back({REVERB_ZONE_GARAGE, -40.0f, -10.0f, -20.0f, 10.0f});
    // 60 steps of 10 ms are 0.6 s, three times the 0.2 s that a tunnel's fade out and fade in take
    // together.
    for (int i = 0; i < 60; i++)
        Step(Player, Tunnel, 0.01f);
    EXPECT_EQ(gSndReverb.CurrentPreset, REVERB_PRESET_GARAGE);
    Drive(Player, 50.0f, 0.0f);
    for (int i = 0; i < 60; i++)
        Step(Player, Tunnel, 0.01f);
    EXPECT_EQ(Tunnel.InTunnel, 0);
    EXPECT_EQ(gSndReverb.CurrentPreset, 10);
}

TEST_F(TunnelTest, LevelsAlternateByOneOnEverySecondFrame)
{
    struct Case
    {
        float Level;
        int32_t Outputs[2];
    } cases[] = {
        {0.0f, {0, 1}},
        {1.0f, {32767, 32767}},  // capped
    };
    for (const Case &c : cases)
    {
        ResetSndReverbLevels();
        // Current and target are equal, so no fade is under way and the only change between frames
        // is the alternation.
        gSndReverb.Current[0] = gSndReverb.Target[0] = c.Level;
        int32_t seen[4];
        for (int32_t &s : seen)
        {
            Tunnel.Levels(0.016f);
            s = gSndReverb.Output[0];
        }
        // Which of the two values comes first depends on the frame the alternation is at, so the
        // pair is compared by minimum and maximum.
        EXPECT_EQ(std::min(seen[0], seen[1]), c.Outputs[0]);
        EXPECT_EQ(std::max(seen[0], seen[1]), c.Outputs[1]);
        EXPECT_EQ(seen[0], seen[2]);
        EXPECT_EQ(seen[1], seen[3]);
    }
}

TEST_F(TunnelTest, OnASharedScreenOnlyTheLeadersCarChangesTheReverb)
{
    // At y = 40 the second car is outside the tunnel box, which ends at y = 10.
    Car *second = AddCar(2, DRIVER_KIND_HUMAN, -30.0f, 40.0f, CONTROLLER_KIND_REAL);
    ASSERT_NE(second, nullptr);
    CSTATE_Base *secondState = Manager(SND_KIND_PLAYER_CAR)->CreateState(0);
    ASSERT_NE(secondState, nullptr);
    secondState->AttachCar(second);
    TheAudioManager->SecondPlayerPresent = 1;
    // These standings are locals that both cars point to, so the pointers are cleared at the end
    // of the test.
    RacingCar firstStanding{}, secondStanding{};
    Player->Racing = &firstStanding;
    second->Racing = &secondStanding;
    SFXCTL_Tunnel other;
    other.SetOwner(secondState);
    other.Init();
    EXPECT_EQ(other.Enabled, 0) << "slot 1 starts disabled";
    // The first player's car drives into a tunnel while the second leads.
    sBoxes.push_back({REVERB_ZONE_TUNNEL, -35.0f, -10.0f, 200.0f, 10.0f});
    firstStanding.Position = 2;
    secondStanding.Position = 1;
    for (int i = 0; i < 40; i++)
    {
        Step(Player, Tunnel, 0.01f);
        Step(second, other, 0.01f);
    }
    EXPECT_EQ(Tunnel.Enabled, 0);
    EXPECT_EQ(other.Enabled, 1);
    EXPECT_EQ(gSndReverb.CurrentPreset, REVERB_PRESET_RACE) << "the trailing car's tunnel is not heard";
    // The first player takes the lead: its next zone change is heard.
    firstStanding.Position = 1;
    secondStanding.Position = 2;
    // x = 250 is beyond the tunnel's end at 200, which gives the new leader the zone change that
    // makes its controller act.
    Drive(Player, 250.0f, 0.0f);
    sEnvironment = 11;
    for (int i = 0; i < 40; i++)
    {
        Step(Player, Tunnel, 0.01f);
        Step(second, other, 0.01f);
    }
    EXPECT_EQ(Tunnel.Enabled, 1);
    EXPECT_EQ(other.Enabled, 0);
    EXPECT_EQ(gSndReverb.CurrentPreset, 11);
    Player->Racing = second->Racing = nullptr;
}

TEST_F(TunnelTest, APresetWithoutABlockLeavesThePresetInUse)
{
    // No preset file exists here: nothing is read and the presets count as loaded, all without blocks.
    LoadReverbPresets();
    EXPECT_EQ(gSndReverb.Loaded, 1);
    for (uint8_t *b : gSndReverb.Buffers)
        EXPECT_EQ(b, nullptr);

    std::vector<uint8_t> race = BuildDemoReverbPreset(REVERB_PRESET_RACE);
    // Eight zero bytes: a block that is present, unlike a missing one, but builds no chain.
    std::vector<uint8_t> broken(8, 0);
    gSndReverb.Buffers[REVERB_PRESET_RACE] = race.data();
    gSndReverb.Sizes[REVERB_PRESET_RACE] = (int32_t)race.size();
    gSndReverb.Buffers[6] = broken.data();
    gSndReverb.Sizes[6] = (int32_t)broken.size();
    gSndReverb.ApplyPending = 1;
    // A test run before this one in the same process may have shut the sound library down.
    SndEffect *probe = nullptr;
    if (SndCreateEffect(0, 0, &probe) != SND_OK) ASSERT_TRUE(TheAudioManager->Driver->Start());
    else SndDestroyEffect(probe);
    const int mode = TheAudioManager->Mode;
    TheAudioManager->Mode = AUDIO_MODE_RACE;
    SFXObj_Reverb reverb;
    reverb.SetOwner(nullptr);
    reverb.Owner = PlayerState;
    // The reverb object reads the tunnel controller from this slot; setting Tunnel.Switched below
    // is how the test asks it for a new preset.
    reverb.Attached[7] = &Tunnel;
    reverb.UpdateParams();
    SndEffect *effect = gSndReverb.Effects[0];
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->Chain, nullptr) << "the race preset applied";
    SndEffectChain *chain = effect->Chain;

    struct Case
    {
        int Preset;
        bool Applied;
    } cases[] = {{REVERB_PRESET_TUNNEL, false}, {6, true}};
    // The order matters: the missing block is tried first, while the race preset's chain is still
    // there to compare with, since the broken block then leaves the effect without one.
    for (const Case &c : cases)
    {
        gSndReverb.CurrentPreset = c.Preset;
        Tunnel.Switched = 1;
        reverb.UpdateParams();
        if (c.Applied) EXPECT_EQ(effect->NoChain, 1) << "the broken block was handed over and built nothing";
        else EXPECT_EQ(effect->Chain, chain) << "a missing block is never handed over";
    }
    // The buffers point into the local vectors race and broken, so they are cleared before those
    // go out of scope.
    for (uint8_t *&b : gSndReverb.Buffers)
        b = nullptr;
    reverb.Reset();
    EXPECT_EQ(gSndReverb.Effects[0], nullptr);
    TheAudioManager->Mode = mode;
}

TEST_F(TunnelTest, TheDemoPresetsBuildTheirChainsOnTheEffectBus)
{
    SndEffect *effect = nullptr;
    // Creating an effect fails while the sound library is not running, so the driver is started
    // and the creation tried again.
    if (SndCreateEffect(0, 0, &effect) != SND_OK)
    {
        ASSERT_TRUE(TheAudioManager->Driver->Start());
        ASSERT_EQ(SndCreateEffect(0, 0, &effect), SND_OK);
    }
    for (int i = 0; i < REVERB_PRESETS; i++)
    {
        const std::vector<uint8_t> preset = BuildDemoReverbPreset(i);
        EXPECT_EQ(SndApplyEffectPreset(effect, preset.data(), (int32_t)preset.size()), SND_OK) << kReverbPresets[i].File;
        EXPECT_EQ(effect->NoChain, 0) << kReverbPresets[i].File;
        // Cut short, the block builds nothing.
        EXPECT_NE(SndApplyEffectPreset(effect, preset.data(), (int32_t)preset.size() - 3), SND_OK);
    }
    SndDestroyEffect(effect);
}
