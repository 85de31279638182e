// The demo's mix maps over the demo race's sound states: every car object is
// found and connected, the mixer runs, and unloading disconnects them.
#include "audio/cars/MasterVolume.h"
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
    // Loads the map of ordinary races: the master volume controller whose
    // levels it reads, or null when the map is refused.
    SndBase *LoadOrdinaryMap()
    {
        const std::vector<uint8_t> map = BuildDemoMixMap(0);
        if (!mixer.LoadMapImage(map.data(), (int)map.size(), kMixMapFiles[0]))
        {
            ADD_FAILURE() << mixer.Why;
            return nullptr;
        }
        return TheAudioManager->FindSoundController(0x60000000u);
    }
    // The master volume's outputs for audio options (master, speech,
    // front-end music, race music, effects, engine, tyres).
    static void SetOptions(SndBase *masterVolume, const float *options, bool drag = false)
    {
        MasterVolumeInputs in = {};
        in.Options = options;
        in.VolumeScale = 10.0f;
        in.CoordinatorState = -1;
        in.NetworkQuiet = true;
        in.DragRace = drag;
        ComputeMasterVolume(in, masterVolume->Outputs);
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
    SndBase *masterVolume = LoadOrdinaryMap();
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

// The engines sound at the audio options' defaults (every level full): the
// race music pushes them back by a few decibels, further as it rises, and not
// at all when it is off or in a drag race. The other categories keep their
// levels whatever the music does.
TEST_F(DemoMixMapsTest, AtDefaultOptionsTheEnginesAreHeardAndTheMusicPushesThemBack)
{
    SndBase *masterVolume = LoadOrdinaryMap();
    ASSERT_NE(masterVolume, nullptr);
    CSTATE_Base *player = TheAudioManager->StateManagers[SND_KIND_PLAYER_CAR]->StateAt(0);
    ASSERT_NE(player, nullptr);
    const SFXObj *engine = static_cast<const SFXObj *>(player->FindObject(0));
    const SFXObj *turbo = static_cast<const SFXObj *>(player->FindObject(2));
    SndBase *position = player->FindController(8);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(turbo, nullptr);
    ASSERT_NE(position, nullptr);
    position->Outputs[MIX_POSITION_CAMERA_DISTANCE] = 5;  // the chase camera just behind

    struct Heard
    {
        int Engine, Turbo;
    };
    auto hear = [&](float raceMusic, bool drag) {
        const float options[MASTER_OPTION_ELEMENTS] = {1, 1, 1, raceMusic, 1, 1, 1};
        SetOptions(masterVolume, options, drag);
        mixer.Update(0.016f);
        return Heard{engine->GetMixVolume(0), turbo->GetMixVolume(0)};
    };
    const Heard off = hear(0.0f, false), half = hear(0.5f, false), full = hear(1.0f, false), drag = hear(1.0f, true);
    EXPECT_GT(off.Engine, 30000) << "no music: the engine at its option's level";
    EXPECT_GT(full.Engine, off.Engine / 4) << "the defaults: the engine heard, within 12 dB";
    EXPECT_LT(full.Engine, off.Engine * 3 / 4) << "and pushed back by the music";
    EXPECT_LT(half.Engine, off.Engine);
    EXPECT_GT(half.Engine, full.Engine) << "the louder the music, the quieter the engines";
    EXPECT_EQ(drag.Engine, off.Engine) << "a drag race keeps its engines full";
    for (const Heard &h : {off, half, full, drag})
        EXPECT_EQ(h.Turbo, off.Turbo) << "the effects do not follow the music";
}

// The music's two channels each follow their own option: the front end's
// channel the front-end music's level, the race's channel the race music's,
// set well under the cars (the race's music is a bed for the engines).
TEST_F(DemoMixMapsTest, TheMusicsChannelsFollowTheirOwnOptionsAndTheRaceMusicSitsUnderTheCars)
{
    SndBase *masterVolume = LoadOrdinaryMap();
    ASSERT_NE(masterVolume, nullptr);
    const SFXObj *music = static_cast<const SFXObj *>(TheAudioManager->StateManagers[SND_KIND_MAIN]->StateAt(0)->FindObject(0));
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->MixOutputs[0], nullptr) << "the front end's channel is mixed";
    ASSERT_NE(music->MixOutputs[1], nullptr) << "the race's channel is mixed";
    const float full[MASTER_OPTION_ELEMENTS] = {1, 1, 1, 1, 1, 1, 1};
    SetOptions(masterVolume, full);
    mixer.Update(0.016f);
    const int frontEnd = music->GetMixVolume(0), race = music->GetMixVolume(1);
    EXPECT_GT(frontEnd, 32000);
    EXPECT_LT(race, frontEnd / 4) << "the race's music more than 12 dB under";
    EXPECT_GT(race, frontEnd / 8) << "and less than 18 dB";
    const float halfFrontEnd[MASTER_OPTION_ELEMENTS] = {1, 1, 0.5f, 1, 1, 1, 1};
    SetOptions(masterVolume, halfFrontEnd);
    mixer.Update(0.016f);
    EXPECT_NEAR(music->GetMixVolume(0), frontEnd / 2, frontEnd / 50);
    EXPECT_EQ(music->GetMixVolume(1), race);
    const float halfRace[MASTER_OPTION_ELEMENTS] = {1, 1, 1, 0.5f, 1, 1, 1};
    SetOptions(masterVolume, halfRace);
    mixer.Update(0.016f);
    EXPECT_EQ(music->GetMixVolume(0), frontEnd);
    EXPECT_NEAR(music->GetMixVolume(1), race / 2, race / 50);
}

} // namespace
