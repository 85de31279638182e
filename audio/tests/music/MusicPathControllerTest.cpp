// The music controller driven without a device over the demo's music: its
// states (stop, start, pause, unpause, resume, suspend), the movie and the
// stream lock, and the music and ambience objects' links.
#include "audio/tests/music/MusicTestSetup.h"

using namespace musictest;

namespace
{

// Steps the music controller frame by frame and checks its state, its player and the stream header
// beneath it. Tests change state through SetState, or change what the controller watches, such as
// the movie flag, the game flow or the stream lock, and then run frames so that it can react.
// State, PreviousState and Paused show the decision, while the stream's fields and PlayingNode
// show whether it reached the player. StartPlaying must come first where a test needs music that
// is already running.
class MusicControllerTest : public MusicFixture
{
  public:
    // Starts the front end's interactive music (no jukebox track enabled
    // there) and runs until a segment of it is queued on the stream.
    void StartPlaying()
    {
        Profile({{0, 2}, {1, 2}, {2, 2}}, 0);
        C->SetState(MUSIC_STATE_START);
        // The segment need not be there after the first frame, so up to ten frames are allowed
        // before the check below fails.
        for (int i = 0; i < 10 && !C->MainPlayer()->StatusValid(); i++) Frame();
        ASSERT_TRUE(C->MainPlayer()->StatusValid());
    }
    // Looks the header up through the player's current slot at each call, so a test does not hold
    // on to the header of an older slot.
    const MpxStreamHeader *Stream() const { return MpxSlotHeader(C->MainPlayer()->Slot); }
};

TEST_F(MusicControllerTest, StopWithMinus2MakesTheFirstFrontEndTrackTheNextPick)
{
    // Front-end modes 1 and 3 let the first listed track be forced as the next pick. With modes 2
    // and 0 the stop leaves the full set of tracks.
    struct Case
    {
        int FirstMode;
        bool Restricted;
    } cases[] = {{1, true}, {3, true}, {2, false}, {0, false}};
    for (const Case &c : cases)
    {
        // Settings list track 1 first; random mode, so without the stop any track may come.
        Profile({{1, c.FirstMode}, {0, 1}, {2, 1}}, 1);
        C->SetState(MUSIC_STATE_START);
        M->StopMusic(-2);
        EXPECT_EQ(C->JukeboxMode, 1);
        if (!c.Restricted)
        {
            EXPECT_EQ(C->FrontEndRemaining, C->FrontEndMask) << c.FirstMode;
            continue;
        }
        int pick = -1;
        // ChooseNextTrack can return a negative number for no pick, so it is asked up to 50 times.
        // Random mode must still give track 1, because the stop left no other choice.
        for (int i = 0; i < 50 && pick < 0; i++) pick = C->ChooseNextTrack();
        EXPECT_EQ(pick, 1) << c.FirstMode;
    }
    // Any other argument leaves the remaining tracks.
    Profile({{1, 1}, {0, 1}, {2, 1}}, 1);
    C->SetState(MUSIC_STATE_START);
    M->StopMusic(0);
    // All three tracks have mode 1, so bits 0 to 2 are set, which makes 7.
    EXPECT_EQ(C->FrontEndRemaining, 7u);
}

TEST_F(MusicControllerTest, TwoPausesThenAnUnpauseResumeTheMusicOnce)
{
    StartPlaying();
    C->SetState(MUSIC_STATE_PAUSE);
    EXPECT_EQ(C->Paused, 1);
    EXPECT_EQ(Stream()->Paused, 1);
    C->SetState(MUSIC_STATE_PAUSE);
    // A second pause that was carried out would have moved PAUSE into PreviousState, so PLAYING
    // here shows that it was ignored.
    EXPECT_EQ(C->PreviousState, MUSIC_STATE_PLAYING) << "the second pause did nothing";
    C->SetState(MUSIC_STATE_UNPAUSE);
    EXPECT_EQ(C->Paused, 0);
    EXPECT_EQ(Stream()->Paused, 0);
    EXPECT_EQ(Stream()->StreamLevel, 0) << "the unpaused stream starts silent; the frame sets its level";
    EXPECT_EQ(C->PreviousState, MUSIC_STATE_PAUSE);
    C->SetState(MUSIC_STATE_UNPAUSE);
    // The same holds for the repeated unpause: had it run, PreviousState would now be UNPAUSE.
    EXPECT_EQ(C->PreviousState, MUSIC_STATE_PAUSE);
    Frame();
    EXPECT_GT(Stream()->StreamLevel, 0);
}

TEST_F(MusicControllerTest, AnUnpauseDuringAMovieDoesNothing)
{
    StartPlaying();
    C->SetState(MUSIC_STATE_PAUSE);
    SetMoviePlaying(true);
    C->SetState(MUSIC_STATE_UNPAUSE);
    EXPECT_EQ(C->State, MUSIC_STATE_PAUSE);
    EXPECT_EQ(C->Paused, 1);
    EXPECT_EQ(Stream()->Paused, 1);
    Frames(3);
    EXPECT_EQ(C->Paused, 1) << "the music stays paused while the movie plays";
    SetMoviePlaying(false);
    // The unpause refused during the movie is not asked for again. The frame that sees the movie
    // end resumes the music by itself.
    Frame();
    EXPECT_EQ(C->Paused, 0) << "the movie's end unpauses";
    EXPECT_EQ(C->MoviePause, 0);
}

TEST_F(MusicControllerTest, AStoppedFrontEndSuspendsDuringAMovieAndStopsAgainAfter)
{
    Profile({{0, 1}, {1, 1}, {2, 1}}, 0);
    M->StopMusic(0);
    SetMoviePlaying(true);
    Frame();
    EXPECT_EQ(C->State, MUSIC_STATE_SUSPEND_FRONT_END);
    EXPECT_EQ(C->PreviousState, MUSIC_STATE_STOP);
    // The jukebox mode drops to 0 during the suspension and is back at 1 once the stop has been
    // applied again after the movie.
    EXPECT_EQ(C->JukeboxMode, 0);
    SetMoviePlaying(false);
    Frame();
    EXPECT_EQ(C->State, MUSIC_STATE_STOP);
    EXPECT_EQ(C->JukeboxMode, 1);
}

TEST_F(MusicControllerTest, ResumeAndSuspendsStopThePlayerAndEndInTheirStates)
{
    struct Case
    {
        int State;
        int Ends;
        int JukeboxMode;
    } cases[] = {
        {MUSIC_STATE_RESUME, MUSIC_STATE_PLAYING, 0},
        {MUSIC_STATE_STOP_RACE, MUSIC_STATE_STOP_RACE, -1},
        {MUSIC_STATE_SUSPEND_FRONT_END, MUSIC_STATE_SUSPEND_FRONT_END, 0},
        {MUSIC_STATE_STOP, MUSIC_STATE_STOP, 1},
    };
    for (const Case &c : cases)
    {
        StartPlaying();
        C->SetState(MUSIC_STATE_PAUSE);
        // Set by hand so that the cases expecting 0 show the state change clearing it, and do not
        // pass on a value that was 0 already.
        C->JukeboxMode = 1;
        C->SetState(c.State);
        EXPECT_EQ(C->State, c.Ends) << c.State;
        if (c.JukeboxMode >= 0) EXPECT_EQ(C->JukeboxMode, c.JukeboxMode) << c.State;
        if (c.State != MUSIC_STATE_SUSPEND_FRONT_END) EXPECT_EQ(C->Paused, 0) << c.State;
        // This holds for RESUME too: its state is already PLAYING while the player is stopped, and
        // new music has to come from later frames.
        EXPECT_LT(PlayingNode(), 0) << c.State << ": the player was stopped";
    }
}

TEST_F(MusicControllerTest, OutsideTheFrontEndAndTheRaceTheMusicPauses)
{
    StartPlaying();
    Flow() = CAR_GAMEFLOW_LOADING_FRONTEND;
    Frame();
    EXPECT_EQ(C->State, MUSIC_STATE_PAUSE);
    EXPECT_EQ(C->Paused, 1);
    Flow() = CAR_GAMEFLOW_IN_FRONTEND;
    // No SetState call is made here. The frame notices the return to the front end and unpauses
    // the music itself.
    Frame();
    EXPECT_EQ(C->State, MUSIC_STATE_UNPAUSE);
    EXPECT_EQ(C->Paused, 0);
}

TEST_F(MusicControllerTest, TheStreamLockStopsThePlayerOnce)
{
    StartPlaying();
    gMusicStreamLock = 1;
    Frame();
    EXPECT_LT(PlayingNode(), 0);
    // NextId moves on as segments are queued, so an equal value three frames later means that the
    // controller queued nothing.
    const int stops = Stream()->NextId;
    Frames(3);
    EXPECT_EQ(Stream()->NextId, stops) << "nothing is queued while the lock is held";
    gMusicStreamLock = 0;
    for (int i = 0; i < 10 && PlayingNode() < 0; i++) Frame();
    EXPECT_GT(PlayingNode(), 2) << "the region's music plays again after the lock";
}

TEST_F(MusicControllerTest, TheObjectsLinkOnStartAndUnlinkWhenDestroyed)
{
    EXPECT_EQ(C->MusicObject, Music);
    EXPECT_EQ(C->AmbienceObject, Ambience);
    // Set beforehand so that the check below proves that destroying the music object clears a
    // pending intensity change.
    C->IntensityPending = 1;
    AudioDelete(Music);
    Music = nullptr;
    EXPECT_EQ(C->MusicObject, nullptr);
    EXPECT_EQ(C->IntensityPending, 0);
    // Without the music object nothing is chosen: the player stays as it is.
    C->SetState(MUSIC_STATE_START);
    Frames(3);
    EXPECT_LT(PlayingNode(), 0);
    SFXObj_Ambience *other = AudioNew<SFXObj_Ambience>();
    // Destroying an object must clear the controller's link only if the link points to that
    // object. Otherwise this unlinked one would cut off the ambience object in use.
    AudioDelete(other);  // never started: the controller keeps its own
    EXPECT_EQ(C->AmbienceObject, Ambience);
    AudioDelete(Ambience);
    Ambience = nullptr;
    EXPECT_EQ(C->AmbienceObject, nullptr);
}

TEST_F(MusicControllerTest, ResetForRaceStartsAtTheStartNodeWithFreshMarkers)
{
    // The fields are first given values that differ from those of a fresh race, so each check
    // below shows that ResetForRace wrote the field.
    C->CurrentRegion = 7;
    C->IntensityPending = 1;
    Ambience->FadingOut = 1;
    C->MainPlayer()->SetHold(1);
    C->ResetForRace();
    EXPECT_EQ(C->State, MUSIC_STATE_PLAYING);
    EXPECT_EQ(C->CurrentRegion, 0);
    EXPECT_EQ(C->IntensityPending, 0);
    EXPECT_EQ(Ambience->FadingOut, 0);
    EXPECT_EQ(C->MainPlayer()->Hold, 0);
    EXPECT_EQ(C->CurrentNode, C->StartNode);
    // The two markers start at different negative values, so they do not compare equal to each
    // other.
    EXPECT_EQ(C->IntensityMarkers[0], -1);
    EXPECT_EQ(C->IntensityMarkers[1], -2);
}

} // namespace
