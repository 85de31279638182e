/*
 * Loads the music data, opens one streaming part on it and turns game events into play, stop and
 * pause requests for that part. Prepare queues the file read, and its completion allocates the
 * stream memory and opens the player; until then MainPlayer returns null and playback requests do
 * nothing. SetState handles the explicit transitions, while Update checks the stream lock, pauses,
 * movies and the loading screen in that order before it lets the selection code choose what plays.
 * Library callbacks report node changes and release the hold that keeps a second request from
 * being made too early.
 */
#include "audio/music/MusicPathController.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"

#include <new>
#include "audio/banks/BankLoader.h"
#include "audio/music/Mpx.h"
#include "audio/music/MusicObjects.h"
#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "base/files/QueuedFile.h"
#include "base/files/bFile.h"
#include "cars/CarLinks.h"
#include "medialib/FrontEndMovie.h"
#include "race/RaceLinks.h"
#include "race/coordinator/RaceCoordinator.h"

#include <cstdio>
#include <cstring>

const char kMusicDataFolder[] = "sound\\Music\\";
const char kMusicDataFile[] = "MusicSFX.mpf";

uint8_t gMusicStreamLock = 0;

// ChooseRegion compares the hashes by position, so reordering these names changes which region a
// location gets.
static const char *const kLocationNames[6] = {"CARLOT01",    "CRIB01",      "PERFSHOP01",
                                              "PARTSSHOP01", "PAINTSHOP01", "AUDIOSHOP01"};

// The one music data entry: its file, its part's track handle and no second file.
static char sMusicPath[AUDIO_BANK_PATH_BYTES];

float MusicIntensityValue(int intensity)
{
    // STAND-IN: the mix maps' intensity values come with the mixer's music
    // channels; until then every intensity leaves the level unchanged.
    (void)intensity;
    return 1.0f;
}

void MusicInterpolator::Begin(float from, float to, float ms)
{
    StartValue = from;
    EndValue = to;
    TimeMs = ms;
    ElapsedMs = 0.0f;
    // A duration of zero or less jumps straight to the end value, and Advance then keeps it there.
    Value = ms > 0.0f ? from : to;
}

void MusicInterpolator::Advance(float ms)
{
    if (TimeMs <= 0.0f)
    {
        Value = EndValue;
        return;
    }
    ElapsedMs += ms;
    // The clamp makes later calls stay on the end value. Going from 1 to 0 over 300 ms, a call
    // with 100 ms gives about 0.67, and anything past 300 ms gives 0.
    if (ElapsedMs >= TimeMs) ElapsedMs = TimeMs;
    Value = StartValue + (EndValue - StartValue) * (ElapsedMs / TimeMs);
}

MusicPlayer::~MusicPlayer()
{
    if (Opened) PATH_closepart(TrackHandle);
}

bool MusicPlayer::SetupPlay(uint32_t trackHandle, const char *streamFile, void *memory, int32_t size)
{
    std::snprintf(StreamFile, sizeof(StreamFile), "%s", streamFile);
    TrackHandle = LibraryHandle = trackHandle;
    LeadTime = MUSIC_LEAD_TIME_MS;
    if (PATH_openpart(trackHandle, StreamFile, LeadTime, MUSIC_BANK_PARAMETER, MUSIC_SEGMENT_RECORDS, MPX_STREAM_RING,
                      memory, size) != 0)
        return false;
    Slot = PATH_partslot(trackHandle);
    // Set only once the part has opened. After a failed open the track handle is filled in, but
    // MainPlayer and the destructor still see no part.
    Opened = 1;
    return true;
}

// The library leaves a part's node when it would queue the next segment, its look-ahead and the
// part's lead time before the last one ends: the part is idle only once its stream slot has
// played out what was queued on it as well.
bool MusicPlayer::Idle() const
{
    const int32_t state = PATH_partstate(TrackHandle);
    if (state != PATH_STATE_IDLE && state != PATH_STATE_NONE) return false;
    return Slot < 0 || gMpxLinks.GetCount(Slot) <= 0;
}

// The music controller of the audio manager, null without one.
static MusicPathController *Controller()
{
    return TheAudioManager != nullptr ? TheAudioManager->Music : nullptr;
}

void MusicNodeChanged(uint32_t mask, int32_t node)
{
    MusicPathController *c = Controller();
    MusicPlayer *p = c != nullptr ? c->Player : nullptr;
    // Only the top byte identifies the player: handle 0x11000001 matches any mask of the form
    // 0x11xxxxxx. Changes for other handles must not overwrite this player's node history.
    if (p == nullptr || (p->TrackHandle & 0xFF000000u) != (mask & 0xFF000000u)) return;
    p->PreviousNode = p->CurrentNode;
    p->CurrentNode = node;
    p->NodeTimeMs = (int32_t)MPX_TimeMs();
    SysPrint(PRINT_CH_DEBUG, "MusicPath Current Node %d\n", node);
}

// The library has queued the node's first segment: the node request ran.
void MusicSegmentQueued()
{
    MusicPathController *c = Controller();
    // PlayTrack and PlayRegionNode set the hold after a request; until it is cleared here, the
    // selection code does not take an idle part as a reason to start something else.
    if (c != nullptr && c->Player != nullptr) c->Player->SetHold(0);
}

// The location names' hashes are known from the start: the front end's region can be chosen
// before the music data has loaded.
MusicPathController::MusicPathController()
{
    for (int i = 0; i < 6; i++) LocationHashes[i] = FEHashUpper(kLocationNames[i]);
}

MusicPathController::~MusicPathController()
{
    // The player goes first because its destructor closes the part that was opened on TrackMemory.
    // The library is shut down last, after that close has run.
    delete Player;
    Player = nullptr;
    AudioPoolFree(TrackMemory);
    TrackMemory = nullptr;
    AudioPoolFree(FileBuffer);
    FileBuffer = nullptr;
    PATH_shutdown();
}

static void OnMusicRead(void *argument, int failed)
{
    static_cast<MusicPathController *>(argument)->OnMusicFileRead(failed != 0);
}

// Starts the library before anything can use it, then makes the player even if the file turns out
// to be missing. A null check on Player therefore says nothing about whether music can play;
// MainPlayer does.
void MusicPathController::Prepare()
{
    InstallMpx();
    PATH_init();
    PATH_setcallbacks(MusicNodeChanged, nullptr);
    Loaded = 0;
    if (Player == nullptr) Player = new MusicPlayer();
    std::snprintf(sMusicPath, sizeof(sMusicPath), "%s%s", kMusicDataFolder, kMusicDataFile);
    ResolveDataPath(sMusicPath, (int)sizeof(sMusicPath));
    const int size = bFileSizeByName(sMusicPath);
    if (size <= 0)
    {
        SysPrint(PRINT_CH_ALERT, "Music data \"%s\" not found; the music stays silent\n", sMusicPath);
        return;
    }
    FileBuffer = AudioPoolAllocNamed(size, "MusicSFX");
    if (FileBuffer == nullptr) return;
    FileSize = size;
    // The buffer must stay allocated until the read completes. If the read can't be queued no
    // completion is expected, so the buffer is released here.
    if (AddQueuedFile(FileBuffer, sMusicPath, 0, size, OnMusicRead, this) == 0)
    {
        AudioPoolFree(FileBuffer);
        FileBuffer = nullptr;
    }
}

void MusicPathController::OnMusicFileRead(bool failed)
{
    // A completion without a buffer, or one after a successful load, is ignored so that the data
    // isn't loaded and the part isn't opened twice.
    if (FileBuffer == nullptr || Loaded) return;
    const int32_t id = failed ? -1 : PATH_load((const uint8_t *)FileBuffer, (size_t)FileSize);
    if (id < 0)
    {
        SysPrint(PRINT_CH_ALERT, "Music data \"%s\" %s (%d); the music stays silent\n", sMusicPath,
                 failed ? "not read" : "refused", id);
        AudioPoolFree(FileBuffer);
        FileBuffer = nullptr;
        return;
    }
    // Set as soon as the library accepts the data. It stays 1 even if the stream memory or the
    // part fails below, so it doesn't mean that the player is open.
    Loaded = 1;
    const int32_t overhead = PATH_partmemsize(MUSIC_SEGMENT_RECORDS, MUSIC_BANK_PARAMETER);
    SysPrint(PRINT_CH_DEBUG, "Track Handle %x, Track Overhead %d, BufferOverhead = %d\n", (unsigned)MUSIC_TRACK_HANDLE,
             overhead, (int)MUSIC_BUFFER_OVERHEAD_REQUEST);
    // The part needs its own records plus a fixed extra amount, and this block has to outlive the
    // opened part.
    TrackMemorySize = overhead + MUSIC_BUFFER_OVERHEAD_REQUEST;
    TrackMemory = AudioPoolAllocNamed(TrackMemorySize, "MusicTrack");
    if (TrackMemory == nullptr || Player == nullptr) return;
    Player->StreamBufferSize = TrackMemorySize;
    if (!Player->SetupPlay(MUSIC_TRACK_HANDLE, sMusicPath, TrackMemory, TrackMemorySize))
        SysPrint(PRINT_CH_ALERT, "Music part of \"%s\" did not open\n", sMusicPath);
}

MusicPlayer *MusicPathController::MainPlayer() const
{
    return Player != nullptr && Player->Opened ? Player : nullptr;
}

void MusicPathController::StopPlayer()
{
    if (MusicPlayer *p = MainPlayer()) PATH_stop(p->TrackHandle);
}

void MusicPathController::ClearLibraryPause()
{
    if (!Paused) return;
    if (MusicPlayer *p = MainPlayer()) PATH_pause(p->TrackHandle, 0);
    // Cleared even without an open part, so a stale flag can't keep UpdateVolumeAndRegion from
    // running.
    Paused = 0;
}

void MusicPathController::SetStreamVolume(int volume)
{
    // The stream level is on a smaller scale than the mix levels: callers divide 0..32767 by 256,
    // which gives 0..127.
    if (MusicPlayer *p = MainPlayer()) MPX_SetStreamLevel(p->Slot, volume);
}

void MusicPathController::PlayNode(int node)
{
    if (MusicPlayer *p = MainPlayer()) PATH_playevent(p->TrackHandle, node);
}

// The options' levels (master and the category floats), 1 without options.
static float OptionLevel(int index)
{
    const float *o = TheAudioManager != nullptr ? (const float *)TheAudioManager->Options : nullptr;
    return o != nullptr ? o[index] : 1.0f;
}

void MusicPathController::SetState(int state, int argument)
{
    // Asking for the current state does nothing. START and RESUME end in PLAYING, so either can be
    // asked for again later.
    if (state == State) return;
    // An unpause while a front-end movie plays leaves everything as it is.
    if (state == MUSIC_STATE_UNPAUSE && IsMoviePlaying()) return;
    PreviousState = State;
    State = state;
    MusicPlayer *p = MainPlayer();
    switch (state)
    {
    case MUSIC_STATE_STOP:
        ClearLibraryPause();
        StopPlayer();
        // Lets ChooseNextTrack pick tracks in the front end, where it otherwise returns -1.
        JukeboxMode = 1;
        if (argument == -2 && (GetJukeboxTrackSetting(0).Mode & 1) != 0)
        {
            const int track = GetJukeboxTrackSetting(0).TrackIndex;
            // Narrows the current round to the first slot's track. With tracks 0 and 2 left
            // (binary 101) and track 0 in that slot, only 001 remains; if that track has already
            // played, the result is 0 and the next choice refills the round.
            if (track >= 0 && track < MUSIC_JUKEBOX_TRACKS) FrontEndRemaining &= 1u << track;
        }
        break;
    case MUSIC_STATE_START:
        if (Paused)
        {
            ClearLibraryPause();
            CurrentNode = StartNode;
            StopPlayer();
        }
        CurrentNode = StartNode;
        if (Player != nullptr) Player->SetHold(0);
        JukeboxMode = 0;
        State = MUSIC_STATE_PLAYING;
        break;
    case MUSIC_STATE_PAUSE:
        // Without a valid status the library isn't paused and Paused stays 0, although State is
        // already PAUSE. Update therefore tests both when it decides to unpause.
        if (p != nullptr && p->StatusValid())
        {
            PATH_pause(p->TrackHandle, 1);
            Paused = 1;
        }
        break;
    case MUSIC_STATE_UNPAUSE:
        if (p != nullptr && Paused)
        {
            // Silenced before it runs again, so the stream doesn't come back at an old level; the
            // volume update raises it afterwards. State stays UNPAUSE and isn't turned into
            // PLAYING.
            SetStreamVolume(0);
            PATH_pause(p->TrackHandle, 0);
            Paused = 0;
        }
        break;
    case MUSIC_STATE_RESUME:
        if (p != nullptr)
        {
            JukeboxMode = 0;
            ClearLibraryPause();
            const float level = OptionLevel(0) * OptionLevel(3) * OptionLevel(0) * 32767.0f;
            // The level is only tested for zero. Interactive nodes (above 2) go back to the start
            // node, while a track's node is kept.
            if (level != 0.0f && CurrentNode > 2) CurrentNode = StartNode;
            StopPlayer();
            p->SetHold(0);
        }
        State = MUSIC_STATE_PLAYING;
        break;
    case MUSIC_STATE_STOP_RACE:
        ClearLibraryPause();
        StopPlayer();
        break;
    case MUSIC_STATE_SUSPEND_FRONT_END:
        // With jukebox mode off no front-end track is chosen until STOP turns it on again.
        JukeboxMode = 0;
        StopPlayer();
        break;
    default:
        break;
    }
}

void MusicPathController::PauseProcedure()
{
    if (State == MUSIC_STATE_PAUSE) return;
    SetState(MUSIC_STATE_PAUSE);
}

void MusicPathController::UnpauseProcedure()
{
    SetState(MUSIC_STATE_UNPAUSE);
}

void MusicPathController::ResetForRace()
{
    CurrentRegion = 0;
    // Drops a region change and a fade left from before, so neither carries over into the new
    // race.
    IntensityPending = 0;
    SetState(MUSIC_STATE_START);
    if (Player != nullptr) Player->SetHold(0);
    if (AmbienceObject != nullptr) AmbienceObject->FadingOut = 0;
    IntensityMarkers[0] = -1;
    IntensityMarkers[1] = -2;
}

static int GameFlowState()
{
    return gCarLinks.GetGameFlowState != nullptr ? gCarLinks.GetGameFlowState() : 0;
}

bool MusicLoadingScreenShown()
{
    return gRaceFrontEndLinks.IsLoadingScreenActive != nullptr && gRaceFrontEndLinks.IsLoadingScreenActive();
}

void MusicPathController::Update(bool raceFlag, float dt)
{
    (void)raceFlag;
    if (gMusicStreamLock != 0)
    {
        // Stops the part once when the lock is first seen; later locked frames only return.
        if (!StoppedForLock) StopPlayer();
        StoppedForLock = 1;
        return;
    }
    StoppedForLock = 0;
    MpxRunService();
    const AudioManager *m = TheAudioManager;
    if (m != nullptr && m->Paused != 0 && m->PauseReason != 13 && m->PauseReason != 17)
    {
        PauseProcedure();
        return;
    }
    const bool frontEnd = m != nullptr && m->Mode == AUDIO_MODE_FRONT_END;
    // A movie pauses running music but turns STOP into the suspended state. Afterwards the front
    // end goes back from suspended to STOP, which lets the jukebox choose again, and other cases
    // are unpaused.
    if (IsMoviePlaying())
    {
        MoviePause = 1;
        if (State == MUSIC_STATE_PLAYING || State == MUSIC_STATE_UNPAUSE)
            PauseProcedure();
        else if (State == MUSIC_STATE_STOP)
        {
            SetState(MUSIC_STATE_SUSPEND_FRONT_END);
            PreviousState = MUSIC_STATE_STOP;
        }
        return;
    }
    if (MoviePause)
    {
        MoviePause = 0;
        if (frontEnd && State == MUSIC_STATE_SUSPEND_FRONT_END)
            SetState(MUSIC_STATE_STOP);
        else
            UnpauseProcedure();
    }
    const int flow = GameFlowState();
    const bool playingFlow = flow == CAR_GAMEFLOW_IN_FRONTEND || flow == CAR_GAMEFLOW_RACING;
    const RaceCoordinator *rc = TheRaceCoordinator;
    if (MusicLoadingScreenShown())
    {
        // While the race intro is loading or running, the loading screen doesn't pause the music.
        const bool held = rc != nullptr && (rc->IntroLoading != 0 || rc->IntroRunning != 0);
        if (!held && !Paused) PauseProcedure();
    }
    else if ((Paused || State == MUSIC_STATE_PAUSE) && playingFlow)
        SetState(MUSIC_STATE_UNPAUSE);
    if (playingFlow || (rc != nullptr && rc->State == 7))
    {
        // The status has to be read before the volume update, which decides from its current node
        // whether a track or interactive music is playing.
        if (Player != nullptr && Player->Opened)
            Player->StatusResult = PATH_status(Player->TrackHandle, &Player->Status);
        if (MainPlayer() != nullptr) UpdateVolumeAndRegion(dt * 1000.0f);
        Intensity.Advance(dt * 1000.0f);
    }
    else
        PauseProcedure();
}
