#pragma once
// The game side of the interactive music ("ZJXS_MPController"): it loads the
// music data, opens the music player's part on the music stream layer, runs
// the stop / start / pause / unpause / resume / suspend states, and each
// paced frame decides what the player plays: a licensed jukebox track (the
// music data's nodes 0..2) or the interactive music of the region the player
// is in (nodes above 2), with the ambience object's fade between regions.

#include "medialib/music/Music.h"

#include <cstdint>

struct PlayerProfile;
struct SFXObj_Music;
struct SFXObj_Ambience;

enum MusicControllerState
{
    MUSIC_STATE_STOP = 1,
    MUSIC_STATE_START = 2,
    MUSIC_STATE_PLAYING = 3,
    MUSIC_STATE_PAUSE = 5,
    MUSIC_STATE_UNPAUSE = 6,
    MUSIC_STATE_RESUME = 7,
    MUSIC_STATE_STOP_RACE = 10,
    MUSIC_STATE_SUSPEND_FRONT_END = 11,
};

enum
{
    MUSIC_JUKEBOX_TRACKS = 3,
    MUSIC_REGIONS = 31,
    MUSIC_TRACK_HANDLE = 0x11000001,
    MUSIC_LEAD_TIME_MS = 2000,
    MUSIC_SEGMENT_RECORDS = 4,
    MUSIC_BANK_PARAMETER = 16,
    MUSIC_BUFFER_OVERHEAD_REQUEST = 4780,
    MUSIC_TRACK_COOL_DOWN_MS = 750,
    MUSIC_INTENSITY_FADE_MS = 300,
    MUSIC_FE_REGION_DEFAULT = 28,
    MUSIC_FE_REGION_CRIB = 29,
};

// The music data folder and the music data file.
extern const char kMusicDataFolder[];
extern const char kMusicDataFile[];

// A jukebox track: title, artist, album and its default place ("FE" or "IG").
struct JukeboxTrack
{
    const char *Title;
    const char *Artist;
    const char *Album;
    const char *Place;
};
extern const JukeboxTrack kJukeboxTracks[MUSIC_JUKEBOX_TRACKS];

// A track setting of the profile's playlist (8 bytes): the track and where it
// plays (1 front end only, 2 race only, 3 both, anything else off).
struct JukeboxTrackSetting
{
    int32_t TrackIndex;
    uint8_t Mode;
    uint8_t Unused[3];
};
static_assert(sizeof(JukeboxTrackSetting) == 8, "a track setting is 8 bytes");

// The profile whose jukebox playlist the music reads (the player's), installed
// at start-up; without one no track is enabled anywhere.
extern const PlayerProfile *gJukeboxProfile;
// Track setting 0..2 of the installed profile's playlist; {-1, 0} without a
// profile or outside 0..2.
JukeboxTrackSetting GetJukeboxTrackSetting(int slot);
// A fresh profile's playlist: track n in slot n, played where the track
// table's place says ("FE" front end, "IG" race, "AL" both, other off).
void SetDefaultJukeboxPlaylist(PlayerProfile *profile);

// The region table: the node a region plays and its second node (-1 none).
struct MusicRegionNodes
{
    int32_t Node;
    int32_t SecondNode;
};
extern const MusicRegionNodes kMusicRegionNodes[MUSIC_REGIONS];

// What the music reads of the front end; neutral until the front end
// installs it (no screen state, no location).
struct MusicFrontEndLinks
{
    // The front end's screen state and the current screen's own state.
    int (*ScreenState)();
    int (*ScreenOwnState)();
    // The current location's name and the hash of its sub-location; null and
    // 0 without a location.
    const char *(*LocationName)();
    uint32_t (*SubLocationHash)();
    // Shows the now-playing banner.
    void (*ShowNowPlaying)(const char *title, const char *artist, const char *album);
};
extern MusicFrontEndLinks gMusicFrontEndLinks;
void ResetMusicFrontEndLinks();

// An interpolation of the intensity value over time.
struct MusicInterpolator
{
    float StartValue = 1.0f;
    float EndValue = 1.0f;
    float TimeMs = 0.0f;
    float ElapsedMs = 0.0f;
    float Rate = 0.001f;
    float Value = 1.0f;

    void Begin(float from, float to, float ms);
    void Advance(float ms);
};

// The music player of the music data: the library's player handle, its
// part's track handle, its stream memory and the status read each frame.
struct MusicPlayer
{
    virtual ~MusicPlayer();
    // Opens the player's part on its stream file; false when it does not open.
    virtual bool SetupPlay(uint32_t trackHandle, const char *streamFile, void *memory, int32_t size);
    virtual void SetBusy() { Busy = 1; }
    virtual void ClearBusy() { Busy = 0; }
    virtual void SetHold(int32_t hold) { Hold = hold; }

    uint32_t LibraryHandle = 0;
    uint32_t TrackHandle = 0;
    int32_t StreamBufferSize = MUSIC_LEAD_TIME_MS;
    PathStatus Status = {};
    int32_t StatusResult = -1;   // PATH_status's answer this frame
    uint8_t Busy = 0;
    int32_t Hold = 0;
    int32_t Slot = -1;
    int32_t LeadTime = 0;
    int32_t CurrentNode = -1;
    int32_t PreviousNode = -1;
    int32_t NodeTimeMs = 0;
    char StreamFile[64] = {};
    uint8_t Opened = 0;

    // The library reports a current segment (a valid status).
    bool StatusValid() const { return StatusResult >= 0; }
    // The library has nothing queued or playing for the part.
    bool Idle() const;
    // The node the player plays: its status's current node.
    int32_t PlayingNode() const { return Status.CurrentNode; }
};

struct MusicPathController
{
    MusicPathController();
    virtual ~MusicPathController();

    // Once at data initialisation: starts the music library and the stream
    // layer, reads the music data file (the read completes through the
    // queued reads) and makes the music player.
    void Prepare();
    // The music data file's read completed: loads it, sizes and allocates
    // the stream memory and opens the player.
    void OnMusicFileRead(bool failed);

    void SetState(int state, int argument = 0);
    void Update(bool raceFlag, float dt);
    void ResetForRace();
    // The pause procedure: remembers the state and pauses the library.
    void PauseProcedure();
    // The unpause procedure (state 6).
    void UnpauseProcedure();

    // Jukebox and regions.
    void SetPlaylist(uint32_t frontEndMask, uint32_t raceMask, int frontEndCount, int raceCount, int mode);
    int ChooseNextTrack();
    bool ChooseRegion();
    void UpdateVolumeAndRegion(float dtMs);
    int JukeboxUpdate();
    void RegionStep();
    // Plays licensed track 0..2 now; larger indexes do nothing.
    void PlayTrack(int index);

    // The music player when its part is open, else null.
    MusicPlayer *MainPlayer() const;
    // Plays a node of the music data through its event of the same number.
    void PlayNode(int node);
    void StopPlayer();
    void ClearLibraryPause();
    void SetStreamVolume(int volume);

    int32_t CurrentNode = 0;
    int32_t PreviousNode = 0;
    int32_t StartNode = 3;
    int32_t IntensityMarkers[2] = {0, 0};
    MusicInterpolator Intensity;
    uint32_t FrontEndMask = 0;
    uint32_t RaceMask = 0;
    uint32_t FrontEndRemaining = 0;
    uint32_t RaceRemaining = 0;
    int32_t FrontEndCount = 0;
    int32_t RaceCount = 0;
    int32_t PlaybackMode = 0;
    int32_t TrackStartMs = 0;
    uint8_t CoolDown = 0;
    uint8_t JukeboxMode = 0;
    uint8_t Paused = 0;
    int32_t LastFrontEndPosition = -1;
    int32_t LastRacePosition = -1;
    int32_t CurrentRegion = 0;
    int32_t WantedRegion = 0;
    int32_t PreviousRegion = 0;
    int32_t CurrentIntensity = -1;
    int32_t WantedIntensity = -1;
    int32_t MusicVolume = 0;
    int32_t State = 0;
    int32_t PreviousState = 0;
    uint8_t IntensityPending = 0;
    uint8_t MoviePause = 0;
    SFXObj_Music *MusicObject = nullptr;
    SFXObj_Ambience *AmbienceObject = nullptr;

    MusicPlayer *Player = nullptr;
    uint8_t Loaded = 0;
    void *FileBuffer = nullptr;
    int32_t FileSize = 0;
    void *TrackMemory = nullptr;
    int32_t TrackMemorySize = 0;
    int32_t LastTrackPlayed = -1;
    uint8_t StoppedForLock = 0;
    // The front-end location names' hashes.
    uint32_t LocationHashes[6] = {};
};

// Set by the stream manager while it holds every stream; the music stops.
extern uint8_t gMusicStreamLock;

// The value of a mix-map intensity for the music's level (1.0 = unchanged).
float MusicIntensityValue(int intensity);

// The node-change callback the music library calls.
void MusicNodeChanged(uint32_t mask, int32_t node);
// The stream layer queued a segment of the music player's part: the node
// request that held the player ran.
void MusicSegmentQueued();
// The loading screen is shown.
bool MusicLoadingScreenShown();
