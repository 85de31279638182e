// The mixer's per-frame work: mix controls into sub and master channels with
// their limits, the output words the objects read, 3D controls by distance,
// direction and listener mode, and event envelopes.
#include "audio/Listener.h"
#include "audio/mix/DynMixer.h"
#include "audio/mix/MixGain.h"
#include "audio/tests/AudioTestSetup.h"
#include "audio/tests/mix/MixTestSource.h"
#include "tools/MixMapWriter.h"

using namespace mixtest;

namespace
{

class DynMixMapTest : public audiotest::AudioTest
{
  public:
    void SetUp() override
    {
        audiotest::AudioTest::SetUp();
        world.Instances[0] = 1;
        world.Instances[1] = 1;
        world.AddObject(0, 0, 1, &source);
        world.AddObject(0, 0, 2, &mainObject);
        world.AddObject(1, 0, 0, &carObject);
        world.AddController(1, 0, 8, &positional);
        mixer.Source = Source(&world);
        gListeners[0].Environment = 0;
    }
    void TearDown() override
    {
        mixer.Unload();
        gListeners[0].Environment = 0;
    }
    void Load(const MixMapWriter &w)
    {
        image = w.Build();
        ASSERT_TRUE(mixer.LoadMapImage(image.data(), (int)image.size(), "test.mxb")) << mixer.Why;
    }
    MixMapProc *Set(int type) { return mixer.Map->SetOf(type, 0); }
    World world;
    TestObject source, mainObject, carObject;
    TestController positional;
    DynMixer mixer;
    std::vector<uint8_t> image;
};

TEST_F(DynMixMapTest, SubChannelsSumTheirInputsWithinTheirLimits)
{
    MixMapWriter w;
    MixMapWriter::Template &t = w.At(0);
    // Two controls of +29.99 dB each (an offset on a unity input), two following the source's value.
    t.Ctls.push_back({9, MixCtlOffset(3000), MIX_NO_INPUT});
    t.Ctls.push_back({9, MixCtlOffset(3000), MIX_NO_INPUT});
    t.Ctls.push_back({9, MixCtlDepth(-10000), MixObjectOutput(0, 1, 0)});
    t.Ctls.push_back({9, MixCtlDepth(-10000), MixObjectOutput(0, 1, 0)});
    t.Subs.push_back({0, 2000, -10000, {MixCtlRef(0, 0), MixCtlRef(0, 1)}});
    t.Subs.push_back({1, 0, -6000, {MixCtlRef(0, 2), MixCtlRef(0, 3)}});
    // A master of range 300 on sub 1, two outputs: -602 mB in slot 3 for the object's input 5, 0 in slot 0 for input 0.
    t.Masters.push_back({0x100, 300, MixObjectOutput(0, 2, 0), {MixSubRef(0, 1)},
                         {MixOutputEntry(-602, 5, 0, 3), MixOutputEntry(0, 0, 0, 0)}});
    Load(w);
    MixMapProc *set = Set(0);
    MasterChannel *master = set->Masters[0];
    EXPECT_EQ(mainObject.MixOutputs[5], &master->Outputs[3]);
    EXPECT_EQ(mainObject.MixOutputs[0], &master->Outputs[0]);
    EXPECT_EQ(mainObject.MixBase, -300);

    source.Outputs[0] = 0x7FFF;
    mixer.Update(0.016f);
    EXPECT_EQ(set->Ctls[0]->Level, 2998);  // 2999 scaled by the unity input

    EXPECT_EQ(set->Subs[0]->Level, 2000);  // 5996 summed, held at the upper limit
    EXPECT_EQ(set->Subs[1]->Level, -2);
    EXPECT_EQ(master->Level, -302);
    EXPECT_EQ(mainObject.GetMixVolume(5), MixDbToLinear(-302 - 602));
    EXPECT_EQ(mainObject.GetMixVolume(0), MixDbToLinear(-302));
    EXPECT_EQ(mainObject.GetMixPan(0), 0);

    source.Outputs[0] = 0;  // both followers at -10000: the sum is held at the lower limit
    mixer.Update(0.016f);
    EXPECT_EQ(set->Subs[1]->Level, -6000);
    EXPECT_EQ(master->Level, -6300);

    mixer.Mute = 1;
    mixer.Update(0.016f);
    EXPECT_EQ(set->Subs[0]->Level, MIX_SILENCE_MB);
    EXPECT_EQ(mainObject.GetMixVolume(0), 0);
}

class Mix3DTest : public DynMixMapTest
{
  public:
    // A 3D control on the car's positional controller: mode 0 from the camera,
    // mode 1 from the car; corners by quadrant.
    void Build(const uint32_t corners[4], int shape = 8)
    {
        MixMapWriter w;
        MixMapWriter::Template &t = w.At(1);
        MixMapWriter::Control3D c{1, 8, {}};
        c.Records.push_back({MixQuadrantFlags(0, 0, 0), MixQuadrantShapes(shape, shape, shape, shape),
                             {corners[0], corners[1], corners[2], corners[3]}});
        c.Records.push_back({MixQuadrantFlags(1, 1, 1), MixQuadrantShapes(shape, shape, shape, shape),
                             {corners[0], corners[1], corners[2], corners[3]}});
        t.Controls3D.push_back(c);
        t.Masters.push_back({0x100, 0, MixObjectOutput(1, 0, 0), {Mix3DRef(0)}, {MixOutputEntry(0, 0, 0, 0)}});
        Load(w);
    }
    int32_t LevelAt(int cameraDistance, int cameraPan)
    {
        positional.Outputs[MIX_POSITION_CAMERA_DISTANCE] = cameraDistance;
        positional.Outputs[MIX_POSITION_CAMERA_PAN] = cameraPan;
        mixer.Update(0.016f);
        return Set(1)->Ctl3D[0]->Level;
    }
};

TEST_F(Mix3DTest, DistanceAndDirectionAttenuate)
{
    const uint32_t corners[4] = {MixCorner(40, 900), MixCorner(30, 300), MixCorner(30, 600), MixCorner(30, 300)};
    Build(corners);
    EXPECT_EQ(positional.Outputs[MIX_POSITION_AUDIBLE_RANGE], 900);
    EXPECT_EQ(carObject.MixBase, 0);
    EXPECT_EQ(LevelAt(10, 0), -1);                    // inside the near distance ahead
    EXPECT_EQ(carObject.GetMixVolume(0), MixDbToLinear(-1));
    EXPECT_EQ(LevelAt(1000, 0x2000), MIX_SILENCE_MB);  // beyond both far distances
    EXPECT_EQ(carObject.GetMixVolume(0), 0);
    EXPECT_EQ(carObject.GetMixPan(0), 0x2000);
    // Half-way ahead on the straight curve: about -6 dB.
    EXPECT_NEAR(LevelAt(470, 0), -602, 12);
    // Just past 300 to the side: beyond that corner, the front corner still hears it.
    const int32_t side = LevelAt(301, 0x4000);
    EXPECT_LT(side, -5000);
    EXPECT_GT(LevelAt(301, 0x0100), side);
}

TEST_F(Mix3DTest, ACornerWithoutSpanIsAStep)
{
    // Corner 0 ends where it starts; corner 1 is heard far.
    const uint32_t corners[4] = {MixCorner(100, 100), MixCorner(0, 1000), MixCorner(0, 1000), MixCorner(0, 1000)};
    Build(corners);
    EXPECT_EQ(LevelAt(80, 0), -1);
    EXPECT_EQ(LevelAt(100, 0), -1);
    EXPECT_EQ(LevelAt(101, 0), MIX_SILENCE_MB);  // x jumps to 0x7FFF: the straight curve is at 0
    const uint32_t reversed[4] = {MixCorner(100, 50), MixCorner(0, 1000), MixCorner(0, 1000), MixCorner(0, 1000)};
    Build(reversed);
    EXPECT_EQ(LevelAt(90, 0), -1);
    EXPECT_EQ(LevelAt(120, 0), MIX_SILENCE_MB);
}

TEST_F(Mix3DTest, TheListenerModeChoosesTheRecord)
{
    const uint32_t corners[4] = {MixCorner(10, 100), MixCorner(10, 100), MixCorner(10, 100), MixCorner(10, 100)};
    Build(corners);
    positional.Outputs[MIX_POSITION_CAR_DISTANCE] = 5000;  // the car is far away, the camera near
    EXPECT_EQ(LevelAt(5, 0), -1);
    gListeners[0].Environment = 1;  // the car's own view: distances from the car
    EXPECT_EQ(LevelAt(5, 0), MIX_SILENCE_MB);
    EXPECT_EQ(positional.Outputs[MIX_POSITION_SOURCE_SELECTION], 0x11);
    gListeners[0].Environment = 3;  // no record of its own: the last one stays
    EXPECT_EQ(LevelAt(5, 0), MIX_SILENCE_MB);
}

TEST_F(DynMixMapTest, EnvelopesRunAfterTheTriggerAndEnd)
{
    MixMapWriter w;
    MixMapWriter::Template &t = w.At(0);
    // Attack 100 ms and release 200 ms, straight lines; the trigger is the source's value.
    t.Events.push_back({0, -1200, MIX_NO_INPUT, MixObjectOutput(0, 1, 0), MixTime(100, 8), 0, MixTime(200, 8)});
    t.Events.push_back({1, -1200, MIX_NO_INPUT, MixObjectOutput(0, 1, 0), MixTime(100, 8), MixTime(100, 0), MixTime(200, 8)});
    Load(w);
    QRVEvtMixCtl *plain = Set(0)->Evts[0];
    QRVEvtMixCtl *held = Set(0)->Evts[1];
    mixer.Update(0.05f);
    EXPECT_EQ(plain->Level, 0);  // idle without a trigger
    source.Outputs[0] = 1;
    std::vector<int32_t> levels, heldLevels;
    for (int frame = 0; frame < 30; frame++)
    {
        mixer.Update(0.02f);
        source.Outputs[0] = 0;
        levels.push_back(plain->Level);
        heldLevels.push_back(held->Level);
    }
    // Down to the depth over the attack, back over the release, then idle.
    EXPECT_NEAR(levels[1], -480, 2);            // 40 ms into the attack
    EXPECT_NEAR(levels[4], -1200, 1);           // 100 ms
    EXPECT_NEAR(levels[9], -600, 60);           // half-way through the release
    EXPECT_EQ(levels[15], 0);
    EXPECT_EQ(plain->TimeMs, 0.0f);
    EXPECT_NEAR(heldLevels[8], -1200, 1);       // the hold keeps the full depth
    EXPECT_NEAR(heldLevels[14], -600, 60);
    for (int32_t l : levels)
        ASSERT_TRUE(l <= 0 && l >= -1200) << l;
}

} // namespace
