// What the music plays: the jukebox's licensed tracks (nodes 0..2) picked in
// order or at random from the profile's settings, or the interactive music
// of the player's region: the front end's shop or garage, in a race the map
// region under the player's car, with the ambience object fading between
// regions.
#include "audio/music/MusicPathController.h"

#include "audio/AudioManager.h"
#include "audio/AudioOptions.h"
#include "audio/AudioRandom.h"
#include "audio/music/Mpx.h"
#include "audio/music/MusicObjects.h"
#include "audio/states/SoundStates.h"
#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "cars/garage/ProfileDatabase.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "race/world/AttributeInstance.h"
#include "race/world/Car.h"

#include <cstring>

// A track's index here is also its node in the music data and its bit in the playlist masks, so
// the order can't be changed on its own.
const JukeboxTrack kJukeboxTracks[MUSIC_JUKEBOX_TRACKS] = {
    {"Night Grid", "Vexo Arcade", "Underpass Sessions", "FE"},
    {"Chrome Rain", "The Redline Set", "Underpass Sessions", "IG"},
    {"Last Light Sprint", "Asphalt Choir", "Harbour Lights", "IG"},
};

const PlayerProfile *gJukeboxProfile = nullptr;

static_assert(sizeof(JukeboxTrackSetting) * MUSIC_JUKEBOX_TRACKS == PROFILE_JUKEBOX_PLAYLIST_SIZE,
              "the profile's playlist holds the three track settings");

JukeboxTrackSetting GetJukeboxTrackSetting(int slot)
{
    JukeboxTrackSetting s = {-1, 0, {}};
    if (gJukeboxProfile == nullptr || slot < 0 || slot >= MUSIC_JUKEBOX_TRACKS) return s;
    // The playlist is stored as raw bytes, so the setting is copied out instead of being read
    // through a cast pointer.
    std::memcpy(&s, gJukeboxProfile->JukeboxPlaylist + slot * sizeof(s), sizeof(s));
    return s;
}

void SetDefaultJukeboxPlaylist(PlayerProfile *profile)
{
    if (profile == nullptr) return;
    for (int n = 0; n < MUSIC_JUKEBOX_TRACKS; n++)
    {
        const char *place = kJukeboxTracks[n].Place;
        // Mode starts at 0, so a place that matches none of the three codes leaves the track off.
        JukeboxTrackSetting s = {n, 0, {}};
        if (std::strcmp(place, "FE") == 0)
            s.Mode = 1;
        else if (std::strcmp(place, "IG") == 0)
            s.Mode = 2;
        else if (std::strcmp(place, "AL") == 0)
            s.Mode = 3;
        std::memcpy(profile->JukeboxPlaylist + n * sizeof(s), &s, sizeof(s));
    }
}

// A region's two nodes are neighbours: Pair(23) gives 23 and 24.
static constexpr MusicRegionNodes Pair(int first) { return MusicRegionNodes{first, first + 1}; }
static constexpr MusicRegionNodes kNoNodes = {-1, -1};

// Indexed by region number. Regions 0, 10, 11 and 12 share node 3, and regions 15, 17, 18 and 19
// have no music. Real nodes must stay above 2, because the selection code takes 0..2 as licensed
// tracks.
const MusicRegionNodes kMusicRegionNodes[MUSIC_REGIONS] = {
    Pair(3),  Pair(23), Pair(25), Pair(27), Pair(29), Pair(31), Pair(33), Pair(35), Pair(37), Pair(39), // 0..9
    Pair(3),  Pair(3),  Pair(3),  Pair(47), Pair(49), kNoNodes, Pair(43), kNoNodes, kNoNodes, kNoNodes, // 10..19
    Pair(51), Pair(53), Pair(5),  Pair(7),  Pair(9),  Pair(11), Pair(13), Pair(15), Pair(17), Pair(19), // 20..29
    Pair(21),                                                                                           // 30
};

MusicFrontEndLinks gMusicFrontEndLinks;

void ResetMusicFrontEndLinks()
{
    gMusicFrontEndLinks = MusicFrontEndLinks{[] { return 0; }, [] { return 0; }, []() -> const char * { return nullptr; },
                                             [] { return 0u; }, [](const char *, const char *, const char *) {}};
}

// Runs the reset during static initialisation, so the links hold callable neutral functions before
// the front end installs its own. Real links have to be installed after that, or this would
// overwrite them.
static const bool sLinksReset = (ResetMusicFrontEndLinks(), true);

static bool InFrontEnd()
{
    return TheAudioManager != nullptr && TheAudioManager->Mode == AUDIO_MODE_FRONT_END;
}

// Index 0 is the master level, 2 the front end's music level and 3 the race's.
static float OptionLevel(int index)
{
    const float *o = TheAudioManager != nullptr ? (const float *)TheAudioManager->Options : nullptr;
    return o != nullptr ? o[index] : 1.0f;
}

static int NowMs()
{
    return (int)MPX_TimeMs();
}

void MusicPathController::SetPlaylist(uint32_t frontEndMask, uint32_t raceMask, int frontEndCount, int raceCount,
                                      int mode)
{
    // Starts a fresh round for both lists: each enabled track is available again, and the
    // sequential search restarts at the first slot.
    FrontEndMask = FrontEndRemaining = frontEndMask;
    RaceMask = RaceRemaining = raceMask;
    FrontEndCount = frontEndCount;
    RaceCount = raceCount;
    PlaybackMode = mode;
    CoolDown = 0;
    LastFrontEndPosition = LastRacePosition = -1;
    SysPrint(PRINT_CH_DEBUG, "FE MASK = %x, IG Mask = %x, NUMFE SOngs = %d, Num IG Songs = %d, PBMODE = %d\n",
             (unsigned)frontEndMask, (unsigned)raceMask, frontEndCount, raceCount, mode);
}

// Picks the next track and takes it out of the current round, or returns -1 when none is chosen.
// Races use the race list, except dyno mode, which uses the front end's. The front end itself gets
// a track only in jukebox mode.
int MusicPathController::ChooseNextTrack()
{
    const bool frontEndMode = InFrontEnd();
    const bool dyno = TheRaceParameters.GameMode == RACE_MODE_DYNO;
    bool race;
    if (!frontEndMode && !dyno)
        race = true;
    else if (JukeboxMode || dyno)
        race = false;
    else
        return -1;
    const uint32_t full = race ? RaceMask : FrontEndMask;
    // References, so the changes below go straight into the chosen list's members and the other
    // list keeps its own round.
    uint32_t &remaining = race ? RaceRemaining : FrontEndRemaining;
    int32_t &last = race ? LastRacePosition : LastFrontEndPosition;
    if (full == 0) return -1;
    // The round is used up, so every enabled track becomes available again. Until then a track
    // already taken isn't picked twice.
    if (remaining == 0)
    {
        remaining = full;
        last = -1;
    }
    if (PlaybackMode != 0)
    {
        // The drawn number counts through the tracks still available. With tracks 0 and 2 left
        // (binary 101), a draw of 1 passes track 0, skips track 1 and picks track 2, leaving 001.
        // A draw at or above the number of tracks left matches none.
        const int r = (int)AudioRandom(remaining);
        int ordinal = 0;
        for (int track = 0; track < MUSIC_JUKEBOX_TRACKS; track++)
        {
            if ((remaining >> track & 1) == 0) continue;
            if (ordinal++ != r) continue;
            remaining &= ~(1u << track);
            SysPrint(PRINT_CH_DEBUG, " Random Range %d Random Returned %d Play ZJTRAX Index %d, Title = %s\n",
                     (int)(race ? RaceMask : FrontEndMask), r, track, kJukeboxTracks[track].Title);
            return track;
        }
        return -1;  // a later frame draws again
    }
    // Walks playlist slots, not track numbers, starting after the last slot used. With tracks 0,
    // 1, 2 in order and race mask 110, slot 0 is skipped, then tracks 1 and 2 follow, and the next
    // call refills the round.
    for (int position = last + 1; position < MUSIC_JUKEBOX_TRACKS; position++)
    {
        const int track = GetJukeboxTrackSetting(position).TrackIndex;
        if (track < 0 || track >= MUSIC_JUKEBOX_TRACKS || (remaining >> track & 1) == 0) continue;
        last = position;
        remaining &= ~(1u << track);
        SysPrint(PRINT_CH_DEBUG, " Play ZJTRAX BY SEQUENTIAL %d, Title = %s\n", track, kJukeboxTracks[track].Title);
        return track;
    }
    return -1;
}

void MusicPathController::PlayTrack(int index)
{
    if (index < 0 || index >= MUSIC_JUKEBOX_TRACKS) return;
    // A paused part is released before it is stopped and given the new node.
    ClearLibraryPause();
    StopPlayer();
    PlayNode(index);
    // The new track starts silent; JukeboxUpdate sets the real level after this returns.
    SetStreamVolume(0);
    const JukeboxTrack &t = kJukeboxTracks[index];
    if (gMusicFrontEndLinks.ShowNowPlaying != nullptr) gMusicFrontEndLinks.ShowNowPlaying(t.Title, t.Artist, t.Album);
    SysPrint(PRINT_CH_DEBUG, " Play ZJTRAX BY Index %d, Title = %s\n", index, t.Title);
    JukeboxMode = 1;
    CoolDown = 1;
    TrackStartMs = NowMs();
    LastTrackPlayed = index;
    // Until the library queues the first segment the part can still look idle, and without the
    // hold the next frame would choose another track.
    if (Player != nullptr) Player->SetHold(1);
    if (State == MUSIC_STATE_PAUSE) SetState(MUSIC_STATE_STOP);
}

// Returns 0 while the jukebox is in charge and -1 when it has no player or no track to start. The
// caller answers -1 by running RegionStep, so interactive music can fill the gap.
int MusicPathController::JukeboxUpdate()
{
    MusicPlayer *p = MainPlayer();
    if (p == nullptr) return -1;
    if (InFrontEnd())
    {
        // A new track needs jukebox mode, an expired cool-down, a part that has played out and no
        // request still waiting.
        if (JukeboxMode && !CoolDown && p->Idle() && p->Hold == 0)
        {
            PreviousNode = CurrentNode;
            const int track = ChooseNextTrack();
            if (track < 0) return -1;
            PlayTrack(track);
        }
        SetStreamVolume(MusicVolume / 256);
        // More than 750 ms must have passed since the track was requested. The race branch below
        // neither checks nor clears the cool-down.
        if (CoolDown && NowMs() - TrackStartMs > MUSIC_TRACK_COOL_DOWN_MS) CoolDown = 0;
        return 0;
    }
    // In a race the jukebox needs no jukebox mode, but it waits for the loading screen to go and
    // for a race coordinator to exist.
    if (!MusicLoadingScreenShown() && p->Idle() && TheRaceCoordinator != nullptr && p->Hold == 0)
    {
        PreviousNode = CurrentNode;
        const int track = ChooseNextTrack();
        if (track < 0) return -1;
        PlayTrack(track);
    }
    SetStreamVolume(MusicVolume / 256);
    return 0;
}

// The attribute instances of the race's regions.
static AttributeInstance &AmbienceAttributes()
{
    // Created on first use and then shared by later calls, so the region lookup doesn't build a
    // new instance each frame.
    static AttributeInstance instance("Ambience");
    return instance;
}

static AttributeInstance &VolumesAttributes()
{
    static AttributeInstance instance("Volumes");
    return instance;
}

// The name's front-end hash, up to its end or its first '.'.
static uint32_t LocationHash(const char *name)
{
    // At most 63 characters are kept. "CRIB01.x" gives the same hash as "CRIB01", so a suffix
    // doesn't stop a location from matching.
    char stem[64];
    int n = 0;
    for (; name[n] != 0 && name[n] != '.' && n < (int)sizeof(stem) - 1; n++) stem[n] = name[n];
    stem[n] = 0;
    return FEHashUpper(stem);
}

// Writes only the wanted region and intensity; RegionStep decides when to switch to them. It
// returns false in the front end and true in a race.
bool MusicPathController::ChooseRegion()
{
    if (InFrontEnd())
    {
        // Stays in force when the screen has no location or the location's name matches none of
        // the known hashes.
        WantedRegion = MUSIC_FE_REGION_DEFAULT;
        const MusicFrontEndLinks &l = gMusicFrontEndLinks;
        const int screen = l.ScreenState != nullptr ? l.ScreenState() : 0;
        const int own = l.ScreenOwnState != nullptr ? l.ScreenOwnState() : 0;
        if (screen == 1 || (screen == 2 && own == 9))
        {
            const char *name = l.LocationName != nullptr ? l.LocationName() : nullptr;
            if (name == nullptr)
            {
                WantedRegion = MUSIC_FE_REGION_CRIB;
                return false;
            }
            const uint32_t hash = LocationHash(name);
            const uint32_t sub = l.SubLocationHash != nullptr ? l.SubLocationHash() : 0;
            // The indexes follow the order of the location name table. At PARTSSHOP01 the body
            // shop sub-locations give region 23, which plays node 7, and other sub-locations give
            // region 25, which plays node 11.
            if (hash == LocationHashes[0]) WantedRegion = 23;
            else if (hash == LocationHashes[1]) WantedRegion = 29;
            else if (hash == LocationHashes[2]) WantedRegion = sub == FEHashUpper("CC_MEGALOW") ? 24 : 26;
            else if (hash == LocationHashes[3])
                WantedRegion = sub == FEHashUpper("SH_BODYSHOP") || sub == FEHashUpper("SH_BODYSHOP_01") ? 23 : 25;
            else if (hash == LocationHashes[4]) WantedRegion = 27;
            else if (hash == LocationHashes[5]) WantedRegion = 22;
        }
        return false;
    }
    // The default is to stay where we are, so without a player car, a bound map or a valid region
    // value the music doesn't change.
    WantedRegion = CurrentRegion;
    CSTATE_Base *state = TheAudioManager != nullptr ? TheAudioManager->FindPlayerCarState(0) : nullptr;
    const Car *car = state != nullptr ? (const Car *)state->Emitter : nullptr;
    if (car == nullptr) return true;
    // The map's ground plane is (x, y): z points up in this world.
    const bVector3 *at = car->GetPosition();
    AttributeInstance &ambience = AmbienceAttributes();
    if (ambience.IsBound())
    {
        ambience.SetPosition(at->x, at->y);
        const int region = ambience.GetInt(0);
        // Values outside the table are dropped here because PlayRegionNode indexes it with no
        // check of its own.
        if (region >= 0 && region < MUSIC_REGIONS) WantedRegion = region;
    }
    AttributeInstance &volumes = VolumesAttributes();
    if (volumes.IsBound())
    {
        volumes.SetPosition(at->x, at->y);
        // Without a bound map the last wanted intensity is kept.
        WantedIntensity = volumes.GetInt(0);
    }
    return true;
}

// Moves the region fields to the wanted region.
static void SwitchRegion(MusicPathController *c)
{
    c->PreviousRegion = c->CurrentRegion;
    c->CurrentRegion = c->WantedRegion;
}

// Plays the current region's node; the player waits (held) until the library
// queues the node's first segment.
static void PlayRegionNode(MusicPathController *c)
{
    const int node = kMusicRegionNodes[c->CurrentRegion].Node;
    // A region without music leaves the node fields, the hold and the player as they were.
    if (node < 0) return;
    c->PreviousNode = c->CurrentNode;
    c->CurrentNode = node;
    c->PlayNode(node);
    // Keeps later frames from requesting the node again before the library has queued its first
    // segment.
    if (c->Player != nullptr) c->Player->SetHold(1);
    if (MusicPlayer *p = c->MainPlayer()) PATH_setvolume(p->TrackHandle, 100);
}

static void SwitchAndPlay(MusicPathController *c)
{
    SwitchRegion(c);
    PlayRegionNode(c);
}

// Has three cases. The front end changes region by stopping and restarting, with no fade. A race
// with no interactive node playing starts its region at once. A race already playing one fades the
// ambience out, changes node at silence and fades back in, which takes several frames.
void MusicPathController::RegionStep()
{
    MusicPlayer *p = MainPlayer();
    if (p == nullptr) return;
    const bool interactive = p->PlayingNode() > 2;
    if (InFrontEnd())
    {
        ChooseRegion();
        if (interactive)
        {
            // The stop may not leave the part idle at once. The wanted region still differs on
            // later frames, so the switch happens on the first one that finds the part idle and
            // not held.
            if (WantedRegion != CurrentRegion) StopPlayer();
            if (p->Idle() && p->Hold == 0) SwitchAndPlay(this);
        }
        else if (p->Hold == 0)
            SwitchAndPlay(this);
        return;
    }
    if (MusicLoadingScreenShown()) return;
    if (!interactive)
    {
        if (!ChooseRegion() || p->Hold != 0) return;
        // Begin needs the old intensity, so this comes before CurrentIntensity is overwritten.
        Intensity.Begin(MusicIntensityValue(CurrentIntensity), MusicIntensityValue(WantedIntensity),
                        (float)MUSIC_INTENSITY_FADE_MS);
        CurrentIntensity = WantedIntensity;
        // A fade-out left from an earlier region would hold the new node at silence.
        if (AmbienceObject != nullptr) AmbienceObject->FadingOut = 0;
        SwitchAndPlay(this);
        return;
    }
    if (!ChooseRegion()) return;
    if (WantedIntensity != CurrentIntensity)
    {
        // Starts from the value reached so far, so a change in the middle of a fade goes on
        // without a jump.
        Intensity.Begin(Intensity.Value, MusicIntensityValue(WantedIntensity), (float)MUSIC_INTENSITY_FADE_MS);
        CurrentIntensity = WantedIntensity;
    }
    SFXObj_Ambience *ambience = AmbienceObject;
    // Only marks the change: the region fields move now, but the old node plays on while it fades.
    // If the car crosses into another region meanwhile, this runs again and the last region wins;
    // going from 3 to 5 to 6 before silence plays only region 6's node, 33.
    if (WantedRegion != CurrentRegion)
    {
        if (ambience != nullptr)
        {
            ambience->FadingOut = 1;
            ambience->FadingIn = 0;
        }
        IntensityPending = 1;
        SwitchRegion(this);
        return;
    }
    if (IntensityPending)
    {
        if (ambience != nullptr && ambience->Active)
        {
            const int level = ambience->GetMixVolume(MUSIC_CHANNEL_RACE);
            SetStreamVolume(level / 256);
            // The fade level is clamped to exactly 0, so this wait ends. Without an active
            // ambience object there is nothing to fade and the node changes at once.
            if (level != 0) return;
        }
        // The old node is stopped only at silence, so the cut isn't heard; the fade-in then brings
        // up the new one.
        StopPlayer();
        PlayRegionNode(this);
        if (ambience != nullptr)
        {
            ambience->FadingOut = 0;
            ambience->FadingIn = 1;
        }
        IntensityPending = 0;
        return;
    }
    // The region's music has played out, so its node is requested again.
    if (p->Idle() && TheRaceCoordinator != nullptr && p->Hold == 0) SwitchAndPlay(this);
    if (ambience != nullptr && ambience->Active)
    {
        const float scaled = (float)ambience->GetMixVolume(MUSIC_CHANNEL_RACE) * (Intensity.Value * 32767.0f);
        // The divisor is 32768 times 256, which brings the product down to the stream's scale:
        // level 32767 at intensity 1.0 gives 127, and level 16000 gives 62.
        SetStreamVolume((int)(scaled / 8388608.0f));
    }
}

void MusicPathController::UpdateVolumeAndRegion(float dtMs)
{
    (void)dtMs;
    SFXObj_Music *music = MusicObject;
    SFXObj_Ambience *ambience = AmbienceObject;
    // Both objects must be linked and active, since either one may supply the level. While the
    // library is paused nothing new is chosen.
    if (music == nullptr || ambience == nullptr || !music->Active || !ambience->Active || Paused) return;
    MusicPlayer *p = MainPlayer();
    if (p == nullptr) return;
    const int node = p->PlayingNode();
    bool jukebox;
    int channel;
    if (InFrontEnd())
    {
        // The jukebox needs an audible level and at least one enabled track; otherwise the
        // interactive music is used. Drift and drag races always use the interactive music.
        jukebox = OptionLevel(2) != 0.0f && FrontEndMask != 0;
        channel = MUSIC_CHANNEL_FRONT_END;
    }
    else
    {
        jukebox = OptionLevel(3) != 0.0f && OptionLevel(0) != 0.0f && RaceMask != 0 &&
                  !TheRaceParameters.IsDriftRace() && !TheRaceParameters.IsDragRace();
        channel = MUSIC_CHANNEL_RACE;
    }
    // Stops whichever kind no longer fits, such as a region node after tracks were enabled. A
    // negative node means no current node, so the second test leaves it alone.
    if (jukebox && node > 2) StopPlayer();
    if (!jukebox && node >= 0 && node <= 2) StopPlayer();
    // Stored in the controller because JukeboxUpdate applies the same level after it starts a
    // track.
    MusicVolume = jukebox ? music->GetMixVolume(channel) : ambience->GetMixVolume(channel);
    SetStreamVolume(MusicVolume / 256);
    if (!jukebox || JukeboxUpdate() == -1) RegionStep();
    // Applied again because the steps above may have changed the stream level, for example
    // PlayTrack setting it to 0.
    SetStreamVolume(MusicVolume / 256);
}

// The audio manager's music calls.

void AudioManager::StopMusic(int argument)
{
    if (Music != nullptr) Music->SetState(MUSIC_STATE_STOP, argument);
}

void AudioManager::PauseMusic(int)
{
    if (Music != nullptr) Music->PauseProcedure();
}

void AudioManager::UnpauseMusic()
{
    if (Music != nullptr) Music->UnpauseProcedure();
}

void AudioManager::PlayJukeboxTrack(int index)
{
    if (Music != nullptr) Music->PlayTrack(index);
}

// Turns the profile's settings into one bit mask per place. Track 0 in mode 1, track 1 in mode 2
// and track 2 in mode 3 give front end 101 and race 110, with two tracks each. Without a profile
// both masks are 0, which turns the jukebox off.
void AudioManager::UpdateJukeboxPlaylist()
{
    if (Music == nullptr) return;
    uint32_t frontEnd = 0, race = 0;
    int frontEndCount = 0, raceCount = 0;
    for (int slot = 0; slot < MUSIC_JUKEBOX_TRACKS; slot++)
    {
        const JukeboxTrackSetting s = GetJukeboxTrackSetting(slot);
        // An index outside the track table would set a bit that has no track, so the slot is
        // skipped.
        if (s.TrackIndex < 0 || s.TrackIndex >= MUSIC_JUKEBOX_TRACKS) continue;
        if (s.Mode == 1 || s.Mode == 3)
        {
            frontEnd |= 1u << s.TrackIndex;
            // Counts slots, not bits: a track listed twice sets one bit but counts twice.
            frontEndCount++;
        }
        if (s.Mode == 2 || s.Mode == 3)
        {
            race |= 1u << s.TrackIndex;
            raceCount++;
        }
    }
    // The playback mode is word 12 of the options record (0 in order, other values random).
    const SndAudioOptions *options = (const SndAudioOptions *)Options;
    Music->SetPlaylist(frontEnd, race, frontEndCount, raceCount, options != nullptr ? options->PlaybackMode : 0);
}
