// Positional controllers: distance and pan from the listener's car and
// camera, the listener chosen in split screen, the Doppler factor and the
// pitch factor per channel, and the pitch gate.
#include "audio/Listener.h"
#include "audio/cars/PositionalControllers.h"
#include "audio/tests/AudioTestSetup.h"

namespace
{

// Places sources on the plane around listener records written by hand and checks what a positional
// controller makes of them. A test sets the listeners, hands the controller a source position and
// calls Compute for one placement, or Update with a time step where the Doppler history matters.
// The listener records and the audio manager are globals, so SetUp starts from one screen with
// listener 0 at the origin, and TearDown puts the split flag back and clears the pause and both
// records. The last test runs the same placement through classes made from the registry.
class PositionalTest : public audiotest::AudioTest
{
  protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        SavedSplit = TheAudioManager->SecondPlayerPresent;
        TheAudioManager->SecondPlayerPresent = 0;
        // Listener 0: car and camera at the origin, both facing +x.
        gListeners[0] = ListenerRecord{};
        gListeners[1] = ListenerRecord{};
        SetListener(0, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        TheAudioManager->SecondPlayerPresent = SavedSplit;
        // The Doppler test ends with the manager still paused and relies on this line to undo it.
        TheAudioManager->Paused = 0;
        gListeners[0] = ListenerRecord{};
        gListeners[1] = ListenerRecord{};
    }

    // A listener whose car and camera stand at (x, y) facing +x.
    static void SetListener(int i, float x, float y)
    {
        ListenerRecord &l = gListeners[i];
        l.CameraCar = (Car *)&l;  // any car: only its presence is read
        l.CameraPosition[0] = l.CarPosition[0] = x;
        l.CameraPosition[1] = l.CarPosition[1] = y;
        l.Facing[0] = l.CarFacing[0] = 1.0f;
        l.Facing[1] = l.CarFacing[1] = 0.0f;
    }

    int32_t SavedSplit = 0;
};

} // namespace

TEST_F(PositionalTest, DistanceAndPanOfASourceAroundTheListener)
{
    // The first side is where v.x * facing.y - v.y * facing.x >= 0: -y when facing +x.
    const struct
    {
        float X, Y;
        int Distance;
        int Pan;
    } cases[] = {
        {10.0f, 0.0f, 10, 0x0000},    // straight ahead
        {0.0f, -10.0f, 10, 0x4000},   // right angles, first side
        {0.0f, 10.0f, 10, 0xBFFF},    // right angles, other side
        {10.0f, 0.0001f, 10, 0xFFFF}, // just ahead, other side
        {-10.0f, 0.0f, 10, 0x8000},   // behind
        {3.0f, -4.0f, 5, 0x4000 - 6712},   // truncated distances; asin(0.6) is 6712 of 65536
        {0.0f, 0.0f, 0, 0x0000},      // on the listener: the facing direction
    };
    SFXCTL_3DObjPos c;
    for (const auto &k : cases)
    {
        const float source[3] = {k.X, k.Y, 0.0f};
        // The controller reads the source through this address at each Compute, so the array must
        // outlive the calls. It is handed over again for each case because the array is local to
        // the loop body.
        c.SetSourcePosition(source);
        ASSERT_EQ(c.Compute(), 1);
        EXPECT_EQ(c.Outputs[POS_OUT_CAR_DISTANCE], k.Distance) << k.X << ", " << k.Y;
        EXPECT_EQ(c.Outputs[POS_OUT_CAMERA_DISTANCE], k.Distance) << k.X << ", " << k.Y;
        // A full turn is 65536, and the other side counts back from 0xFFFF: 0xFFFF - 0x4000 =
        // 0xBFFF. The tolerance does not wrap, so 0 and 0xFFFF, both nearly straight ahead, are
        // still told apart.
        EXPECT_NEAR(c.Outputs[POS_OUT_CAR_PAN], k.Pan, 2) << k.X << ", " << k.Y;
        EXPECT_EQ(c.Outputs[POS_OUT_CAMERA_PAN], c.Outputs[POS_OUT_CAR_PAN]);
    }
}

TEST_F(PositionalTest, CarAndCameraAreMeasuredApart)
{
    // The camera 5 behind the car and looking to +y.
    gListeners[0].CameraPosition[0] = -5.0f;
    gListeners[0].Facing[0] = 0.0f;
    gListeners[0].Facing[1] = 1.0f;
    const float source[3] = {10.0f, 0.0f, 0.0f};
    SFXCTL_3DObjPos c;
    c.SetSourcePosition(source);
    c.Compute();
    EXPECT_EQ(c.Outputs[POS_OUT_CAR_DISTANCE], 10);
    EXPECT_EQ(c.Outputs[POS_OUT_CAMERA_DISTANCE], 15);
    EXPECT_FLOAT_EQ(c.CameraDistance(), 15.0f);
    EXPECT_EQ(c.Outputs[POS_OUT_CAR_PAN], 0);
    // From the camera the source is at v = (15, 0), and with facing (0, 1) the side test gives 15
    // * 1 - 0 * 0 = 15, which is not negative: the first side, a quarter turn.
    EXPECT_EQ(c.Outputs[POS_OUT_CAMERA_PAN], 0x4000) << "to the camera's side";
}

TEST_F(PositionalTest, WithoutSourceOrCameraNothingIsPlaced)
{
    SFXCTL_3DObjPos c;
    // A marker value that a real measurement here would overwrite, so the check below can tell
    // untouched from recomputed.
    c.Outputs[POS_OUT_CAR_DISTANCE] = 77;
    EXPECT_EQ(c.Compute(), 0);
    EXPECT_EQ(c.Outputs[POS_OUT_CAR_DISTANCE], 77) << "no source: nothing is touched";

    const float source[3] = {10.0f, 0.0f, 0.0f};
    c.SetSourcePosition(source);
    c.Outputs[5] = c.Outputs[6] = c.Outputs[10] = 9;
    c.Compute();
    EXPECT_EQ(c.Outputs[5] + c.Outputs[6] + c.Outputs[10], 0) << "cleared each frame";
    c.SetKeepFlag(true);
    c.Outputs[5] = 9;
    c.Compute();
    EXPECT_EQ(c.Outputs[5], 9) << "kept";

    gListeners[0].CameraCar = nullptr;
    EXPECT_EQ(c.Compute(), 0);
    // With a source but no camera car the outputs are written, unlike the case without a source.
    // The -1 cannot be mistaken for a source on the listener, which gives 0.
    EXPECT_EQ(c.Outputs[POS_OUT_CAR_DISTANCE], -1);
    EXPECT_EQ(c.Outputs[POS_OUT_CAMERA_DISTANCE], -1);
    EXPECT_EQ(c.Outputs[POS_OUT_CAR_PAN], 0);
}

TEST_F(PositionalTest, InSplitScreenTheNearerListenerHearsAndATieGoesToTheSecond)
{
    TheAudioManager->SecondPlayerPresent = 1;
    SetListener(1, 20.0f, 0.0f);
    const struct
    {
        float X;
        int Listener;
        // Distance to the chosen listener, with the second at x = 20: at 10 both are 10 away, at 9
        // it is 9 against 11, at 12 it is 12 against 8.
        int Distance;
    } cases[] = {{10.0f, 1, 10}, {9.0f, 0, 9}, {12.0f, 1, 8}};
    SFXCTL_3DObjPos c;
    for (const auto &k : cases)
    {
        const float source[3] = {k.X, 0.0f, 0.0f};
        c.SetSourcePosition(source);
        c.Compute();
        EXPECT_EQ(c.ListenerIndex, k.Listener) << "x " << k.X;
        EXPECT_EQ(c.Outputs[POS_OUT_CAR_DISTANCE], k.Distance) << "x " << k.X;
    }
    // Listener 1 still stands at x = 20 and is the nearer one (8 against 12), so only the flag
    // keeps it from being chosen.
    TheAudioManager->SecondPlayerPresent = 0;
    const float source[3] = {12.0f, 0.0f, 0.0f};
    c.SetSourcePosition(source);
    c.Compute();
    EXPECT_EQ(c.ListenerIndex, 0) << "one screen: always the first";
}

TEST_F(PositionalTest, AnApproachingSourceRaisesThePitch)
{
    // A negative previous distance means there is none yet.
    EXPECT_EQ(SndDopplerFactor(-1.0f, 10.0f, 0.1f), 1.0f) << "first measurement";
    EXPECT_EQ(SndDopplerFactor(10.0f, 9.0f, 0.0f), 1.0f) << "no time step";
    // 40 units in 0.1 s is 400 a second, above the 343 used for sound, so 343 / (343 - 400) would
    // be negative.
    EXPECT_EQ(SndDopplerFactor(50.0f, 10.0f, 0.1f), 1.0f) << "closing faster than sound: no finite factor";
    EXPECT_NEAR(SndDopplerFactor(10.0f, 13.43f, 0.1f), 343.0f / 377.3f, 1e-4f) << "receding";

    // 34.3 units a second toward the listener, a frame of 0.1 s.
    float source[3] = {100.0f, 0.0f, 0.0f};
    SFXCTL_3DObjPos c;
    c.SetSourcePosition(source);
    c.Update(0.1f);
    EXPECT_FLOAT_EQ(c.DopplerFactors.GetMean(), 1.0f) << "the first frame has no history";
    // Four moving frames must push the first frame's factor of 1 out of the mean. Averaged over
    // all five it would be about 1.089, outside the tolerance around 1.111.
    for (int frame = 0; frame < 4; frame++)
    {
        source[0] -= 3.43f;
        c.Update(0.1f);
    }
    EXPECT_NEAR(c.DopplerFactors.GetMean(), 343.0f / 308.7f, 2e-3f);
    // Channel 2 takes 0.6 of the deviation from 1: 1 + 0.1111 * 0.6 = 1.0667. Channel 0 takes 0.35
    // of it.
    EXPECT_NEAR(c.DopplerPitch(2), 1.0667f, 1e-3f);
    EXPECT_NEAR(c.DopplerPitch(0), 1.0f + (343.0f / 308.7f - 1.0f) * 0.35f, 1e-3f);
    EXPECT_EQ(c.DopplerPitch(6), 1.0f) << "no such channel";
    EXPECT_EQ(c.DopplerPitch(-1), 1.0f);

    TheAudioManager->Paused = 1;
    const float before = c.DopplerFactors.GetMean();
    // A zero time step gives a factor of 1, which would pull the mean down if it were added, so an
    // equal mean shows that nothing was.
    source[0] -= 30.0f;
    c.Update(0.0f);
    EXPECT_EQ(c.DopplerFactors.GetMean(), before) << "paused: no Doppler step";
    EXPECT_EQ(c.DopplerPitch(2), 0.0f);
}

TEST_F(PositionalTest, ThePitchFactorIsClampedPerChannel)
{
    const struct
    {
        float Mean;
        int Channel;
        float Pitch;
    } cases[] = {{2.0f, 2, 1.2f}, {0.5f, 2, 0.8f}, {1.5f, 3, 1.15f}, {0.5f, 3, 0.85f}, {1.0f, 5, 1.0f}};
    for (const auto &k : cases)
    {
        SFXCTL_3DObjPos c;
        // Writes the history directly, which reaches the limits without moving a source. At
        // channel 2's share of 0.6 a mean of 2 would give 1.6 and is held at 1.2.
        c.DopplerFactors.Fill(k.Mean);
        c.DopplerFactors.Recompute();
        EXPECT_NEAR(c.DopplerPitch(k.Channel), k.Pitch, 1e-5f) << "mean " << k.Mean << " channel " << k.Channel;
    }
}

TEST_F(PositionalTest, UnityPitchIsGatedAfterASecondOfPause)
{
    AudioManager &m = *TheAudioManager;
    // TearDown does not restore these two times, so the test does. The checks in between are
    // EXPECTs, which carry on after a failure, so the restoring lines are reached.
    const float savedRun = m.RunTime, savedAt = m.TimeAtPause;
    EXPECT_EQ(SndGatePitch(4096), 4096);
    m.Paused = 1;
    m.TimeAtPause = m.RunTime;
    m.RunTime += 0.5f;
    EXPECT_EQ(SndGatePitch(4096), 4096) << "half a second";
    // The pause now lasts 0.5 + 0.6 = 1.1 s, past the one-second limit.
    m.RunTime += 0.6f;
    EXPECT_EQ(SndGatePitch(4096), 0);
    EXPECT_EQ(SndGatePitch(3000), 3000) << "only the unity pitch is gated";
    m.Paused = 0;
    m.RunTime = savedRun;
    m.TimeAtPause = savedAt;
}

TEST_F(PositionalTest, EveryPositionClassOfTheRegistryIsAPositionalController)
{
    const char *names[] = {"SFXCTL_3DCarPos", "SFXCTL_3DTrafficPos", "SFXCTL_3DLeftWheelPos", "SFXCTL_3DRightWheelPos",
                           "SFXCTL_3DLeftWindPos", "SFXCTL_3DRightWindPos", "SFXCTL_3DTunnelPos", "SFXCTL_3DColPos",
                           "SFXCTL_3DScrapePos", "SFXCTL_3DWooshPos", "SFXCTL_3DEnviroObjPos", "SFXCTL_3DTrainObjPos",
                           "SFXCTL_3DFountainPos"};
    for (const char *name : names)
    {
        const SndClassRecord *r = SndFindClassByName(name);
        ASSERT_NE(r, nullptr) << name;
        SndBase *made = (SndBase *)r->Create(0);
        ASSERT_NE(made, nullptr) << name;
        // Catches a registry entry whose Create makes an object of another class.
        EXPECT_STREQ(made->GetClassName(), name);
        SFXCTL_3DObjPos *pos = dynamic_cast<SFXCTL_3DObjPos *>(made);
        ASSERT_NE(pos, nullptr) << name;
        const float source[3] = {0.0f, -7.0f, 0.0f};
        pos->SetSourcePosition(source);
        pos->Compute();
        EXPECT_EQ(pos->Outputs[POS_OUT_CAR_PAN], 0x4000) << name;
        AudioDelete(made);
    }
}
