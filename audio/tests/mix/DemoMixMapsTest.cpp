// The demo's mix maps over the demo race's sound states: every car object is
// found and connected, the mixer runs, and unloading disconnects them.
#include "audio/mix/DynMixer.h"
#include "audio/states/SoundStates.h"
#include "audio/tests/AudioTestSetup.h"
#include "cars/ride/DriverInfo.h"
#include "race/rules/RaceParameters.h"
#include "tools/DemoMixMaps.h"

namespace
{

class DemoMixMapsTest : public audiotest::AudioTest
{
  public:
    void SetUp() override
    {
        audiotest::AudioTest::SetUp();
        TheRaceParameters.SetDefaults();
        TheRaceParameters.ClearDrivers();
        // The demo race: one human racer, three computer racers, six traffic cars.
        const int kinds[10] = {1, 2, 2, 2, 3, 3, 3, 3, 3, 3};
        for (int i = 0; i < 10; i++)
            ASSERT_TRUE(TheRaceParameters.AddDriver(DriverInfo(i + 1, kinds[i], nullptr, "Demo", 0, 0)));
        LoadInGameAudio(nullptr, 0);
        TheAudioManager->StartStates();
    }
    void TearDown() override
    {
        mixer.Unload();
        TheAudioManager->ReleaseRaceSounds();
        UnloadInGameAudio();
        TheRaceParameters.ClearDrivers();
    }
    // Calls f for every object of the car states (player, computer, traffic).
    template <class F> void ForEachCarObject(F f)
    {
        for (int kind : {SND_KIND_PLAYER_CAR, SND_KIND_AI_CAR, SND_KIND_TRAFFIC})
            for (CSTATE_Base *s = TheAudioManager->StateManagers[kind]->States; s != nullptr; s = s->NextState)
                for (SndBase *o = s->Objects; o != nullptr; o = o->Next)
                    f(kind, s, static_cast<SFXObj *>(o));
    }
    DynMixer mixer;
};

TEST_F(DemoMixMapsTest, EveryMapFindsEveryCarObjectOfTheDemoRace)
{
    ASSERT_EQ(TheAudioManager->StateManagers[SND_KIND_AI_CAR]->StateCount, 3);
    ASSERT_EQ(TheAudioManager->StateManagers[SND_KIND_TRAFFIC]->StateCount, 6);
    for (int index = 0; index < MIX_MAP_FILES; index++)
    {
        const std::vector<uint8_t> map = BuildDemoMixMap(index);
        ASSERT_TRUE(mixer.LoadMapImage(map.data(), (int)map.size(), kMixMapFiles[index])) << mixer.Why;
        EXPECT_EQ(mixer.Map->MissingObjects, 0) << index;
        int objects = 0;
        ForEachCarObject([&](int kind, CSTATE_Base *s, SFXObj *o) {
            objects++;
            EXPECT_NE(o->MixOutputs[0], nullptr) << index << " " << kind << " " << s->Slot << " " << o->GetClassName();
        });
        EXPECT_EQ(objects, 14 + 3 * 5 + 6 * 5);
        // The main state's categories feed every car's masters: an engine takes the engine level and
        // the engine option's level.
        EXPECT_EQ(mixer.Map->SetOf(SND_KIND_AI_CAR, 2)->Masters[0]->InputCount, 2);
        for (int frame = 0; frame < 3; frame++)
            mixer.Update(0.016f);
    }
    mixer.Unload();
    ForEachCarObject([&](int, CSTATE_Base *, SFXObj *o) {
        for (const uint32_t *output : o->MixOutputs)
            ASSERT_EQ(output, nullptr) << o->GetClassName();
    });
}

TEST_F(DemoMixMapsTest, TheCategoryLevelsOfTheMasterVolumeReachTheCarsGains)
{
    const std::vector<uint8_t> map = BuildDemoMixMap(0);
    ASSERT_TRUE(mixer.LoadMapImage(map.data(), (int)map.size(), kMixMapFiles[0])) << mixer.Why;
    SndBase *masterVolume = TheAudioManager->FindSoundController(0x60000000u);
    ASSERT_NE(masterVolume, nullptr);
    CSTATE_Base *traffic = TheAudioManager->StateManagers[SND_KIND_TRAFFIC]->StateAt(4);
    ASSERT_NE(traffic, nullptr);
    const SFXObj *horn = static_cast<const SFXObj *>(traffic->FindObject(2));
    SndBase *position = traffic->FindController(0);
    ASSERT_NE(horn, nullptr);
    ASSERT_NE(position, nullptr);
    position->Outputs[MIX_POSITION_CAMERA_DISTANCE] = 5;  // right by the camera
    for (int i = 8; i <= 14; i++)
        masterVolume->Outputs[i] = 32767;
    mixer.Update(0.016f);
    const int loud = horn->GetMixVolume(0);
    EXPECT_GT(loud, 30000);
    masterVolume->Outputs[8 + 3] = 16384;  // the effects' category at half
    mixer.Update(0.016f);
    EXPECT_NEAR(horn->GetMixVolume(0), loud / 2, loud / 50);
    position->Outputs[MIX_POSITION_CAMERA_DISTANCE] = 5000;  // out of hearing
    mixer.Update(0.016f);
    EXPECT_EQ(horn->GetMixVolume(0), 0);
}

} // namespace
