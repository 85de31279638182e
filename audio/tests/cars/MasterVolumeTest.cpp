// The master volume: category levels and attenuations from the audio
// options, the engine level, and the mode flags the mixer reads.
#include "audio/AudioOptions.h"
#include "audio/cars/MasterVolume.h"
#include "audio/tests/AudioTestSetup.h"

namespace
{

// The neutral starting point from which each test changes one or two inputs. A scale of 10 leaves
// the master unchanged, since it is divided by 10, and -1 is a coordinator state that raises none
// of the flags. Options stays null until a test sets it.
MasterVolumeInputs Quiet()
{
    MasterVolumeInputs in = {};
    in.VolumeScale = 10.0f;
    in.CoordinatorState = -1;
    in.NetworkQuiet = true;
    return in;
}

struct Outputs
{
    int32_t V[SND_OUTPUT_VALUES] = {};
};

Outputs Compute(const MasterVolumeInputs &in)
{
    Outputs o;
    ComputeMasterVolume(in, o.V);
    return o;
}

} // namespace

TEST(MasterVolume, FullOptionsGiveFullLevelsAndNoAttenuation)
{
    // Element 0 is the master, which multiplies the other six. Attenuation runs the opposite way
    // to level: a full level of 32767 comes with an attenuation of 0.
    const float full[MASTER_OPTION_ELEMENTS] = {1, 1, 1, 1, 1, 1, 1};
    MasterVolumeInputs in = Quiet();
    in.Options = full;
    const Outputs o = Compute(in);
    for (int i = 0; i < 6; i++)
    {
        EXPECT_EQ(o.V[MASTER_OUT_LEVEL + i], 32767) << "category " << i;
        EXPECT_EQ(o.V[MASTER_OUT_ATTENUATION + i], 0) << "category " << i;
    }
    EXPECT_EQ(o.V[MASTER_OUT_ENGINE], 0) << "the second attenuation level";

    in.Options = nullptr;
    const Outputs none = Compute(in);
    // The sum can reach 2 * 32767 only with both values at their maximum, so without options the
    // level is full and so is the attenuation.
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(none.V[MASTER_OUT_ATTENUATION + i] + none.V[MASTER_OUT_LEVEL + i], 2 * 32767) << "no options record";
}

TEST(MasterVolume, CategoriesReadTheirOwnOptionElementsUnderTheMaster)
{
    // Every category has a different level, so a category reading the wrong element gives a wrong
    // number.
    const float options[MASTER_OPTION_ELEMENTS] = {0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    MasterVolumeInputs in = Quiet();
    in.Options = options;
    const Outputs o = Compute(in);
    // Categories 1..6 read the elements 2, 3, 1, 4, 6, 5.
    const int elements[6] = {2, 3, 1, 4, 6, 5};
    // The linear falling quarter cosine at 0x7FFF - (0.5 x 0x7FFF truncated).
    const float e = 0.70713f;
    // Category 0 reads element 2: 0.2 * 0.5 * 32767 is cut to the level 3276, and its attenuation
    // is about (1 - 0.70713 * 0.1) * 32767 = 30450. The tolerance of 40 absorbs the rounded factor
    // and the truncations.
    for (int i = 0; i < 6; i++)
    {
        const float level = options[elements[i]];
        EXPECT_EQ(o.V[MASTER_OUT_LEVEL + i], (int)(level * 0.5f * 32767.0f)) << "category " << i;
        EXPECT_NEAR(o.V[MASTER_OUT_ATTENUATION + i], (1.0f - e * level * 0.5f) * 32767.0f, 40.0f) << "category " << i;
    }

    // A volume scale of 5 halves the master.
    in.VolumeScale = 5.0f;
    const Outputs half = Compute(in);
    EXPECT_FLOAT_EQ(gSndVolumeScale, 0.5f);
    // Category index 2 reads element 1, which is 0.1. The master is now 0.5 * 0.5 = 0.25, so the
    // level is 819.
    EXPECT_EQ(half.V[MASTER_OUT_LEVEL + 2], (int)(0.1f * 0.25f * 32767.0f));
    EXPECT_EQ(options[0], 0.5f) << "the options record is not changed";
}

TEST(MasterVolume, TheEngineIsAtFullLevelInDragAndSpecialRaces)
{
    const float options[MASTER_OPTION_ELEMENTS] = {1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    const struct
    {
        bool Drag, Special, HudInactive;
        bool Full;
    } cases[] = {{false, false, false, false}, {true, false, false, true}, {false, true, false, true}, {false, false, true, true}};
    for (const auto &c : cases)
    {
        MasterVolumeInputs in = Quiet();
        in.Options = options;
        in.DragRace = c.Drag;
        in.SpecialRace = c.Special;
        in.HudObjectInactive = c.HudInactive;
        const Outputs o = Compute(in);
        EXPECT_EQ(o.V[MASTER_OUT_ENGINE], c.Full ? 32767 : o.V[MASTER_OUT_ATTENUATION + 1]);
        // The global engine level is updated by the same computation and must agree with the
        // output.
        EXPECT_EQ(gSndEngineLevel, o.V[MASTER_OUT_ENGINE]);
    }
}

TEST(MasterVolume, ModeFlags)
{
    const struct
    {
        bool Paused;
        int State;
        bool Scene, Restart;
        // A pause raises the flag in whatever state it is tried, and state 1 does so by itself.
        // State 7 does so unless a scene is in slot one, and state 5 needs a requested restart,
        // which has no effect in state 4.
        int Flag;
    } scenes[] = {{true, 4, false, false, 1}, {false, 1, false, false, 1}, {false, 7, false, false, 1},
                  {false, 7, true, false, 0}, {false, 5, false, true, 1},  {false, 5, false, false, 0},
                  {false, 4, false, true, 0}, {false, -1, false, false, 0}};
    for (const auto &c : scenes)
    {
        MasterVolumeInputs in = Quiet();
        in.AudioPaused = c.Paused;
        in.CoordinatorState = c.State;
        in.SceneInSlotOne = c.Scene;
        in.RestartRequested = c.Restart;
        EXPECT_EQ(Compute(in).V[MASTER_OUT_PAUSED_OR_SCENE], c.Flag) << "state " << c.State << " paused " << c.Paused;
    }

    const struct
    {
        bool Playing;
        int Kind;
        // The kinds 30 to 34 count, both ends included, and just while a movie is playing: kind 32
        // without playback gives 0.
        int Flag;
    } movies[] = {{true, 29, 0}, {true, 30, 1}, {true, 34, 1}, {true, 35, 0}, {false, 32, 0}};
    for (const auto &c : movies)
    {
        MasterVolumeInputs in = Quiet();
        in.MoviePlaying = c.Playing;
        in.MovieKind = c.Kind;
        EXPECT_EQ(Compute(in).V[MASTER_OUT_MOVIE], c.Flag) << "kind " << c.Kind;
    }

    const struct
    {
        int Mode, State;
        bool Quiet;
        // All three conditions must hold together: mode 8, state 4 and a quiet network. Each later
        // row breaks exactly one of them.
        int Flag;
    } online[] = {{8, 4, true, 1}, {8, 3, true, 0}, {8, 4, false, 0}, {1, 4, true, 0}};
    for (const auto &c : online)
    {
        MasterVolumeInputs in = Quiet();
        in.RaceGameMode = c.Mode;
        in.CoordinatorState = c.State;
        in.NetworkQuiet = c.Quiet;
        EXPECT_EQ(Compute(in).V[MASTER_OUT_ONLINE_SPECIAL], c.Flag) << "mode " << c.Mode << " state " << c.State;
    }
}

// The online-special flag reads the network's three status words through the
// link the network installs: quiet only while all three are 0, and quiet
// off line with no link installed.
TEST(MasterVolume, TheNetworkIsQuietOnlyWhileItsThreeStatusWordsAreZero)
{
    gMasterVolumeNetLinks.NetworkStatus = nullptr;
    EXPECT_TRUE(IsNetworkQuiet()) << "no network link: off line";
    EXPECT_TRUE(ReadMasterVolumeInputs().NetworkQuiet);

    // Static, because the lambda captures nothing and still has to read the words that the loop
    // changes.
    static int32_t sWords[3];
    gMasterVolumeNetLinks.NetworkStatus = [](int32_t words[3]) {
        for (int i = 0; i < 3; i++)
            words[i] = sWords[i];
    };
    const struct
    {
        int32_t Words[3];
        bool Quiet;
    } cases[] = {{{0, 0, 0}, true}, {{1, 0, 0}, false}, {{0, 1, 0}, false}, {{0, 0, 1}, false}, {{7, 6, 5}, false}};
    for (const auto &c : cases)
    {
        for (int i = 0; i < 3; i++)
            sWords[i] = c.Words[i];
        // Checked both directly and through the gathered inputs, so that the two cannot drift
        // apart.
        EXPECT_EQ(IsNetworkQuiet(), c.Quiet) << c.Words[0] << " " << c.Words[1] << " " << c.Words[2];
        EXPECT_EQ(ReadMasterVolumeInputs().NetworkQuiet, c.Quiet);
    }
    // The link is global, so it is removed again for the tests that follow.
    gMasterVolumeNetLinks.NetworkStatus = nullptr;
}

class MasterVolumeControllerTest : public audiotest::AudioTest
{
};

TEST_F(MasterVolumeControllerTest, TheRegisteredControllerReadsTheManagersOptions)
{
    const float options[MASTER_OPTION_ELEMENTS] = {1, 0.25f, 1, 1, 1, 1, 1};
    // The manager is shared and is given a record local to this test, so the former one is kept
    // here and applied again before the local goes out of scope.
    const void *saved = TheAudioManager->Options;
    TheAudioManager->ApplyAudioOptions(options);
    // The controller is found by its registered name and made through the record's Create, so the
    // registration is exercised as well as the computation.
    const SndClassRecord *r = SndFindClassByName("SFXCTL_MasterVol");
    ASSERT_NE(r, nullptr);
    SndBase *made = (SndBase *)r->Create(0);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "SFXCTL_MasterVol");
    static_cast<SFXCTL *>(made)->Update(0.016f);
    // With the master at 1, 0.25 * 32767 is cut to 8191.
    EXPECT_EQ(made->Outputs[MASTER_OUT_LEVEL + 2], (int)(0.25f * 32767.0f)) << "element 1 is the third category";
    EXPECT_EQ(made->Outputs[MASTER_OUT_LEVEL + 0], 32767);
    TheAudioManager->ApplyAudioOptions(saved);
    AudioDelete(made);
}

// The run's audio options record, set from a list of levels, turns into the
// category levels each kind of sound is mixed by: only the levels named are
// changed, and a list that is not one of up to seven levels 0..1 changes nothing.
TEST(MasterVolume, TheOptionLevelsOfARunReachTheirCategories)
{
    struct Case
    {
        const char *List;
        bool Accepted;
        float Levels[AUDIO_OPTION_LEVELS];
    } cases[] = {
        {"1,0,0,0,0,1,0", true, {1, 0, 0, 0, 0, 1, 0}},
        {"0.5", true, {0.5f, 1, 1, 1, 1, 1, 1}},
        {"1,0,0,0,0,0,1", true, {1, 0, 0, 0, 0, 0, 1}},
        {"1,0,0,0,0,1,0,1", false, {1, 1, 1, 1, 1, 1, 1}},
        {"1,2", false, {1, 1, 1, 1, 1, 1, 1}},
        {"1,,0", false, {1, 1, 1, 1, 1, 1, 1}},
        {"engine", false, {1, 1, 1, 1, 1, 1, 1}},
        {"", false, {1, 1, 1, 1, 1, 1, 1}},
    };
    const SndAudioOptions saved = gSndAudioOptions;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.List);
        // An accepted list writes into the global record, so every case starts again from the
        // saved one.
        gSndAudioOptions = saved;
        EXPECT_EQ(SetAudioOptionLevels(c.List), c.Accepted);
        for (int i = 0; i < AUDIO_OPTION_LEVELS; i++)
            EXPECT_EQ(gSndAudioOptions.Levels[i], c.Levels[i]) << i;
        MasterVolumeInputs in = Quiet();
        in.Options = gSndAudioOptions.Levels;
        const Outputs o = Compute(in);
        // The categories in order: front-end music, race music, speech, effects, tyres, engine.
        const int element[6] = {AUDIO_OPTION_FE_MUSIC, AUDIO_OPTION_RACE_MUSIC, AUDIO_OPTION_SPEECH,
                                AUDIO_OPTION_EFFECTS, AUDIO_OPTION_TYRES, AUDIO_OPTION_ENGINE};
        // The expected value uses the same product as the mixer's levels, category times master.
        // For "0.5" every category gets 0.5 * 1 * 32767, cut to 16383.
        for (int k = 0; k < 6; k++)
            EXPECT_EQ(o.V[MASTER_OUT_LEVEL + k], (int32_t)(c.Levels[element[k]] * c.Levels[0] * 32767.0f)) << k;
    }
    gSndAudioOptions = saved;
}

// The run's levels are kept and laid over every record applied after them: only the levels the
// list names; a list that is not accepted keeps nothing, and null clears them.
TEST(MasterVolume, TheRunsLevelsLieOverEveryRecordAppliedLater)
{
    // The third level differs from its neighbours, and the values differ from those in the lists,
    // so it shows whether a level came from the record or from the run's list.
    const SndAudioOptions profile = {{0.5f, 0.5f, 0.7f, 0.5f, 0.5f, 0.5f, 0.5f, 1, 1, 1}, 1, 0, 2};
    struct Case
    {
        const char *List;
        bool Accepted;
        float Levels[AUDIO_OPTION_LEVELS];
    } cases[] = {
        {"1,0,0,0,0,1,0", true, {1, 0, 0, 0, 0, 1, 0}},
        {"0.25", true, {0.25f, 0.5f, 0.7f, 0.5f, 0.5f, 0.5f, 0.5f}},
        {"1,2", false, {0.5f, 0.5f, 0.7f, 0.5f, 0.5f, 0.5f, 0.5f}},
        {nullptr, true, {0.5f, 0.5f, 0.7f, 0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.List != nullptr ? c.List : "null");
        // Starts each case from an override of zeros, which would show in the results if it
        // survived. A refused list and null both remove it, so the record's own levels come
        // through.
        ASSERT_TRUE(SetAudioOptionOverride("0,0,0,0,0,0,0")) << "an earlier list is replaced";
        EXPECT_EQ(SetAudioOptionOverride(c.List), c.Accepted);
        // The second round applies the override to a fresh copy of the record, which proves that
        // one application does not use it up.
        for (int round = 0; round < 2; round++)
        {
            SndAudioOptions options = profile;
            ApplyAudioOptionOverride(&options);
            for (int i = 0; i < AUDIO_OPTION_LEVELS; i++)
                EXPECT_EQ(options.Levels[i], c.Levels[i]) << "level " << i << ", application " << round;
            EXPECT_EQ(options.SpeakerMode, 1) << "the speaker mode is the record's";
            EXPECT_EQ(options.PlaybackMode, 2);
        }
    }
    // The override is global and would change the records applied by later tests.
    SetAudioOptionOverride(nullptr);
}
