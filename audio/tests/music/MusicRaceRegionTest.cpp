// The race's music regions: the "Ambience" and "Volumes" records under the
// player's car choose the region and its intensity, and a region change fades
// the ambience out before the new region's music starts.
#include "audio/cars/CarSoundStates.h"
#include "audio/tests/music/MusicTestSetup.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/tests/RaceTestSupport.h"
#include "race/tests/world/LoadedAttributeTables.h"

using namespace musictest;

namespace
{

// Two tables over the square around the origin: the west half is region 1
// at intensity 0, the east half region 2 at intensity 1.
std::vector<AttributeTableDesc> Tables()
{
    std::vector<AttributeTableDesc> tables;
    const char *names[2] = {"Ambience", "Volumes"};
    // Each row is one table and each column one record: record 0 holds region 1 with intensity 0,
    // record 1 holds region 2 with intensity 1.
    const int values[2][2] = {{1, 2}, {0, 1}};
    for (int t = 0; t < 2; t++)
    {
        AttributeTableDesc d;
        d.Name = names[t];
        d.MinX = -200.0f, d.MinY = -200.0f, d.MaxX = 200.0f, d.MaxY = 200.0f;
        d.Types = {1};
        d.Offsets = {0};
        // A record is a single four-byte int at offset 0, so type, offset and size have to change
        // together.
        d.RecordSize = 4;
        for (int v : values[t]) d.Records.push_back(AttributeRecord({AttrInt(v)}));
        d.Tree = {AttributeInner(1, 1, 2, 2), AttributeLeaf(0), AttributeLeaf(1)};
        tables.push_back(d);
    }
    return tables;
}

class MusicRaceRegionTest : public racetest::RaceTest, public MusicRig
{
  protected:
    // The audio suite's set-up is forwarded here because SetUp needs TheAudioManager to exist.
    static void SetUpTestSuite() { audiotest::AudioTest::SetUpTestSuite(); }

    void SetUp() override
    {
        RaceTest::SetUp();
        ASSERT_NE(TheAudioManager, nullptr);
        StartRig();
        // A failed ASSERT inside StartRig returns only from StartRig, so without this check the
        // set-up would run on with a half-built rig.
        if (HasFatalFailure()) return;
        // Mode and flow are set after StartRig, which puts both to the front end.
        M->Mode = AUDIO_MODE_RACE;
        Flow() = CAR_GAMEFLOW_RACING;
        SavedCoordinator = TheRaceCoordinator;
        TheRaceCoordinator = &Coordinator;
        // At x = -50 the car starts in the west half, so with the tables loaded the first region
        // is 1.
        Player = AddCar(1, DRIVER_KIND_HUMAN, -50.0f, 0.0f, CONTROLLER_KIND_REAL);
        ASSERT_NE(Player, nullptr);
        PlayerState = TheAudioManager->StateManagers[SND_KIND_PLAYER_CAR]->CreateState(0);
        ASSERT_NE(PlayerState, nullptr);
        PlayerState->AttachCar(Player);
        // No track for the race: the interactive music plays.
        Profile({{0, 1}, {1, 1}, {2, 1}}, 0);
    }

    void TearDown() override
    {
        // The state attached to the car goes first, and the race fixture is torn down last.
        TheAudioManager->StateManagers[SND_KIND_PLAYER_CAR]->DestroyAll();
        TheRaceCoordinator = SavedCoordinator;
        StopRig();
        RaceTest::TearDown();
    }

    // A frame of the ambience object and the music.
    void RaceFrame()
    {
        // The ambience steps before the music, so the controller sees this frame's fade level;
        // 0.016 s matches Frame's default of 16 ms.
        Ambience->Update(0.016f);
        Frame();
    }

    RaceCoordinator Coordinator;
    RaceCoordinator *SavedCoordinator = nullptr;
    Car *Player = nullptr;
    CSTATE_Base *PlayerState = nullptr;
};

TEST_F(MusicRaceRegionTest, ARegionChangeFadesTheAmbienceOutBeforeTheNewNodeStarts)
{
    LoadedTables tables(Tables());
    C->ResetForRace();
    for (int i = 0; i < 6; i++) RaceFrame();
    EXPECT_EQ(C->CurrentRegion, 1);
    EXPECT_EQ(C->CurrentIntensity, 0);
    EXPECT_EQ(PlayingNode(), kMusicRegionNodes[1].Node);

    // Moving from x = -50 to 50 crosses into the east half, whose records give region 2 and
    // intensity 1.
    Player->Place(bVector3(50.0f, 0.0f, 0.0f), 0.0f, 0);
    RaceFrame();
    EXPECT_EQ(C->CurrentRegion, 2);
    EXPECT_EQ(C->PreviousRegion, 1);
    EXPECT_EQ(C->WantedIntensity, 1);
    EXPECT_EQ(Ambience->FadingOut, 1);
    int framesToSilence = 0;
    bool heldOld = true;
    // The cap of 200 frames, 3.2 s, ends the loop if the fade never reaches 0. The node is sampled
    // before each frame, so the new music may start in the very frame that brings silence.
    while (Ambience->GetMixVolume(MUSIC_CHANNEL_RACE) > 0 && framesToSilence < 200)
    {
        heldOld &= PlayingNode() == kMusicRegionNodes[1].Node;
        RaceFrame();
        framesToSilence++;
    }
    EXPECT_TRUE(heldOld) << "the old region's music plays on while the ambience fades";
    EXPECT_GT(framesToSilence, 10) << "the fade takes its time";
    for (int i = 0; i < 4; i++) RaceFrame();
    EXPECT_EQ(PlayingNode(), kMusicRegionNodes[2].Node);
    EXPECT_EQ(Ambience->FadingOut, 0);
    EXPECT_EQ(C->IntensityPending, 0);
    // With the four frames above, this gives the ambience about one second to return to the full
    // 15-bit level.
    for (int i = 0; i < 60; i++) RaceFrame();
    EXPECT_EQ(Ambience->GetMixVolume(MUSIC_CHANNEL_RACE), 32767) << "the ambience fades back in";
}

TEST_F(MusicRaceRegionTest, WithoutTheRegionTablesTheMusicStaysInTheStartRegion)
{
    C->ResetForRace();
    for (int i = 0; i < 6; i++) RaceFrame();
    EXPECT_EQ(C->CurrentRegion, 0);
    EXPECT_EQ(PlayingNode(), kMusicRegionNodes[0].Node);
}

TEST_F(MusicRaceRegionTest, ARaceTrackPlaysWhenTheRaceHasTracks)
{
    LoadedTables tables(Tables());
    // Mode 2 enables a track for races, unlike the mode 1 of SetUp's profile. Playback mode 0
    // keeps the listed order, so track 2 comes first, and a track's node has the track's own
    // number.
    Profile({{2, 2}, {0, 2}, {1, 2}}, 0);
    C->ResetForRace();
    for (int i = 0; i < 4; i++) RaceFrame();
    EXPECT_EQ(PlayingNode(), 2);
    // A drag race plays the interactive music.
    TheRaceParameters.DragRace = 1;
    // The flag changes while track 2 is playing, and these frames let the interactive music take
    // over. The car has not left the west half, hence region 1's node.
    for (int i = 0; i < 6; i++) RaceFrame();
    EXPECT_EQ(PlayingNode(), kMusicRegionNodes[1].Node);
    // The race parameters are global, so the flag is cleared for later tests; a failed EXPECT
    // above does not skip this line.
    TheRaceParameters.DragRace = 0;
}

} // namespace
