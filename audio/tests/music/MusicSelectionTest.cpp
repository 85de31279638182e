// What the music plays: the jukebox masks from the profile's settings, the
// next track in order and at random, licensed tracks against the front end's
// interactive music, and the front end's regions by location.
#include "audio/tests/music/MusicTestSetup.h"
#include "base/StringHash.h"

#include <set>
#include <string>

using namespace musictest;

namespace
{

class MusicSelectionTest : public MusicFixture
{
};

TEST_F(MusicSelectionTest, ThePlaylistMasksFollowTheTrackModes)
{
    struct Case
    {
        int Tracks[3][2];
        uint32_t FrontEnd, Race;
        int FrontEndCount, RaceCount;
    } cases[] = {
        {{{0, 2}, {1, 2}, {2, 2}}, 0u, 7u, 0, 3},
        {{{0, 1}, {1, 3}, {2, 0}}, 3u, 2u, 2, 1},
        {{{2, 3}, {0, 4}, {1, 1}}, 6u, 4u, 2, 1},  // mode 4 is off
        {{{5, 3}, {-1, 3}, {1, 2}}, 0u, 2u, 0, 1}, // no such tracks
    };
    for (const Case &c : cases)
    {
        Profile(c.Tracks, 0);
        EXPECT_EQ(C->FrontEndMask, c.FrontEnd);
        EXPECT_EQ(C->RaceMask, c.Race);
        EXPECT_EQ(C->FrontEndRemaining, c.FrontEnd);
        EXPECT_EQ(C->FrontEndCount, c.FrontEndCount);
        EXPECT_EQ(C->RaceCount, c.RaceCount);
        EXPECT_EQ(C->LastFrontEndPosition, -1);
    }
}

TEST_F(MusicSelectionTest, TheMasksComeFromTheProfilesPlaylistAndTheModeFromTheOptions)
{
    // No profile, or a profile whose playlist was never filled: no track is enabled.
    gJukeboxProfile = nullptr;
    M->UpdateJukeboxPlaylist();
    EXPECT_EQ(C->FrontEndMask | C->RaceMask, 0u);
    PlayerProfile fresh;
    gJukeboxProfile = &fresh;
    M->UpdateJukeboxPlaylist();
    EXPECT_EQ(C->FrontEndMask | C->RaceMask, 0u);

    // A fresh profile's defaults: track n in slot n where the track table places it
    // (the demo table: the first track in the front end, the other two in races).
    SetDefaultJukeboxPlaylist(&fresh);
    for (int n = 0; n < MUSIC_JUKEBOX_TRACKS; n++)
    {
        const JukeboxTrackSetting s = GetJukeboxTrackSetting(n);
        const std::string place = kJukeboxTracks[n].Place;
        EXPECT_EQ(s.TrackIndex, n);
        EXPECT_EQ(s.Mode, place == "FE" ? 1 : place == "IG" ? 2 : place == "AL" ? 3 : 0) << place;
    }
    M->UpdateJukeboxPlaylist();
    EXPECT_EQ(C->FrontEndMask, 1u);
    EXPECT_EQ(C->RaceMask, 6u);

    // The playback mode is the options record's word 12 (in order without options).
    TestOptions.PlaybackMode = 1;
    M->Options = &TestOptions;
    M->UpdateJukeboxPlaylist();
    EXPECT_EQ(C->PlaybackMode, 1);
    M->Options = nullptr;
    M->UpdateJukeboxPlaylist();
    EXPECT_EQ(C->PlaybackMode, 0);
    gJukeboxProfile = &TestProfile;
}

TEST_F(MusicSelectionTest, InOrderTheSettingsOrderRepeats)
{
    M->Mode = AUDIO_MODE_RACE;
    Profile({{2, 2}, {0, 2}, {1, 2}}, 0);
    std::string order;
    for (int i = 0; i < 7; i++) order += std::to_string(C->ChooseNextTrack());
    EXPECT_EQ(order, "2012012");
    // The front end's side plays only in jukebox mode.
    M->Mode = AUDIO_MODE_FRONT_END;
    Profile({{2, 1}, {0, 1}, {1, 1}}, 0);
    C->JukeboxMode = 0;
    EXPECT_EQ(C->ChooseNextTrack(), -1);
    C->JukeboxMode = 1;
    EXPECT_EQ(C->ChooseNextTrack(), 2);
}

TEST_F(MusicSelectionTest, RandomModeRetriesOutOfRangeDrawsAndPlaysEachTrackOnceARound)
{
    M->Mode = AUDIO_MODE_RACE;
    Profile({{0, 2}, {1, 2}, {2, 2}}, 1);
    int retries = 0;
    for (int round = 0; round < 4; round++)
    {
        std::set<int> played;
        for (int i = 0; i < 200 && played.size() < 3; i++)
        {
            const uint32_t before = C->RaceRemaining;
            const int track = C->ChooseNextTrack();
            if (track < 0)
            {
                retries++;
                if (before != 0) EXPECT_EQ(C->RaceRemaining, before) << "a retried draw leaves the remaining tracks";
                continue;
            }
            EXPECT_TRUE(played.insert(track).second) << "track " << track << " twice in round " << round;
        }
        EXPECT_EQ(played.size(), 3u) << round;
        EXPECT_EQ(C->RaceRemaining, 0u);
    }
    EXPECT_GT(retries, 0) << "draws beyond the tracks left pick nothing";
}

TEST_F(MusicSelectionTest, WithEveryTrackRaceOnlyTheFrontEndPlaysInteractiveMusic)
{
    Profile({{0, 2}, {1, 2}, {2, 2}}, 0);
    EXPECT_EQ(C->FrontEndMask, 0u);
    C->SetState(MUSIC_STATE_START);
    Frames(4);
    EXPECT_EQ(PlayingNode(), kMusicRegionNodes[MUSIC_FE_REGION_DEFAULT].Node);
    EXPECT_EQ(C->CurrentRegion, MUSIC_FE_REGION_DEFAULT);
    EXPECT_EQ(C->LastTrackPlayed, -1);
}

TEST_F(MusicSelectionTest, AFrontEndTrackReplacesTheInteractiveMusicInJukeboxMode)
{
    Profile({{1, 1}, {0, 1}, {2, 1}}, 0);
    std::string banner;
    static std::string *sBanner;
    sBanner = &banner;
    gMusicFrontEndLinks.ShowNowPlaying = [](const char *title, const char *artist, const char *) {
        *sBanner = std::string(title) + " / " + artist;
    };
    M->StopMusic(0);
    Frames(4);
    EXPECT_EQ(C->LastTrackPlayed, 1);
    EXPECT_EQ(PlayingNode(), 1);
    EXPECT_EQ(banner, std::string(kJukeboxTracks[1].Title) + " / " + kJukeboxTracks[1].Artist);
    // The options' front-end music level at 0 gives the front end its interactive music.
    const float options[8] = {1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    M->Options = options;
    Frames(4);
    EXPECT_GT(PlayingNode(), 2);
    M->Options = nullptr;
}

TEST_F(MusicSelectionTest, TheFrontEndRegionFollowsTheLocation)
{
    struct Case
    {
        int Screen, Own;
        const char *Location;
        const char *Sub;
        int Region;
    } cases[] = {
        {1, 0, "PARTSSHOP01", "SH_BODYSHOP_01", 23},
        {1, 0, "PARTSSHOP01", "SH_BODYSHOP", 23},
        {1, 0, "PARTSSHOP01", "SH_PAINT", 25},
        {1, 0, "partsshop01.fng", "", 25},  // the hash folds case and stops at '.'
        {1, 0, "PERFSHOP01", "CC_MEGALOW", 24},
        {1, 0, "PERFSHOP01", "", 26},
        {1, 0, "CARLOT01", "", 23},
        {1, 0, "CRIB01", "", 29},
        {1, 0, "PAINTSHOP01", "", 27},
        {1, 0, "AUDIOSHOP01", "", 22},
        {1, 0, "SOMEWHERE", "", 28},
        {1, 0, nullptr, "", 29},
        {2, 9, "PAINTSHOP01", "", 27},
        {2, 3, "PAINTSHOP01", "", 28},
        {0, 0, "PAINTSHOP01", "", 28},
    };
    static const Case *sCase;
    gMusicFrontEndLinks.ScreenState = [] { return sCase->Screen; };
    gMusicFrontEndLinks.ScreenOwnState = [] { return sCase->Own; };
    gMusicFrontEndLinks.LocationName = [] { return sCase->Location; };
    gMusicFrontEndLinks.SubLocationHash = [] { return FEHashUpper(sCase->Sub); };
    for (const Case &c : cases)
    {
        sCase = &c;
        EXPECT_FALSE(C->ChooseRegion());
        EXPECT_EQ(C->WantedRegion, c.Region) << (c.Location != nullptr ? c.Location : "(none)") << " " << c.Sub;
    }
    // Played: the parts shop's music, then the body shop's after the part stops.
    Profile({{0, 2}, {1, 2}, {2, 2}}, 0);
    sCase = &cases[2];
    C->SetState(MUSIC_STATE_START);
    Frames(4);
    EXPECT_EQ(PlayingNode(), kMusicRegionNodes[25].Node);
    sCase = &cases[0];
    Frames(4);
    EXPECT_EQ(C->CurrentRegion, 23);
    EXPECT_EQ(C->PreviousRegion, 25);
    EXPECT_EQ(PlayingNode(), kMusicRegionNodes[23].Node);
}

TEST_F(MusicSelectionTest, PlayingATrackDuringAPauseStopsTheMusicState)
{
    Profile({{0, 3}, {1, 3}, {2, 3}}, 0);
    C->SetState(MUSIC_STATE_START);
    C->SetState(MUSIC_STATE_PAUSE);
    M->PlayJukeboxTrack(2);
    EXPECT_EQ(C->State, MUSIC_STATE_STOP);
    EXPECT_EQ(C->CoolDown, 1);
    EXPECT_EQ(C->LastTrackPlayed, 2);
    M->PlayJukeboxTrack(3);
    EXPECT_EQ(C->LastTrackPlayed, 2) << "only tracks 0..2 play";
}

} // namespace
