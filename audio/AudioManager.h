#pragma once
// The audio manager: the one object through which the game reaches sound. It
// owns the audio memory's objects, starts the sound library, owns the sound
// states of cars and world sources, the front-end sound states, the streams,
// the music and the bank loader; it switches them between the front end and a
// race, runs them once per paced frame and pauses and resumes them. Everything
// is skipped while audio is disabled.

#include <cstdint>

struct BankLoader;
struct CSTATE_Base;
struct FE_Common;
struct FE_FrontEnd;
struct ListenerUpdater;
struct MusicPathController;
struct SndBase;
struct SndStateManager;
struct SoundDriver;
struct StitchRegistry;
struct StreamManager;
class BigFileDevice;
class Car;

typedef void (*AudioLoadCallback)(int32_t argument);

enum
{
    AUDIO_STATE_MANAGERS = 9,
    AUDIO_MODE_FRONT_END = 1,
    AUDIO_MODE_DRAG = 2,
    AUDIO_MODE_DRIFT = 3,
    AUDIO_MODE_SPECIAL = 4,
    AUDIO_MODE_RACE = 5,
    AUDIO_FRONT_END_SOUNDS = 94,   // ids 0..22 common, 23..93 front end
};

// The pacing of the per-frame work, in milliseconds of frame time.
const float AUDIO_UPDATE_PERIOD_MS = 15.0f;

struct AudioManager
{
    AudioManager();
    virtual ~AudioManager();

    // Makes the audio pool (4 MB with audio on, 16 KB off) and the manager in
    // it, then runs Init. Later calls keep both.
    static void Create();
    // Starts the driver and makes the owned objects; a driver that does not
    // start disables audio.
    void Init();
    // Mounts the sound archive, queues the interface files and registers the
    // sound classes.
    void InitData();

    void LoadFrontEnd(AudioLoadCallback callback, int32_t argument);
    void LoadInGame(AudioLoadCallback callback, int32_t argument);
    void UnloadFrontEnd();
    void UnloadInGame();
    void ReleaseRaceSounds();
    void PrepareShutdown();
    void Shutdown();

    // Per-frame work with the frame clock's time step in seconds: the bank
    // loader every call, the rest at most once per 15 ms of frame time.
    void Update(float dt);

    void StartStates();
    // At a race's begin: forgets the collision contacts heard so far, resets
    // the music for the race and loads the mix map of the race's kind.
    void StartRace();
    CSTATE_Base *AddCar(Car *car);
    void RemoveCar(Car *car);
    void Pause(int reason, bool fromSystem);
    void Resume(int reason);

    // Ids 0..22 play on the common state, 23..93 on the front-end state; a
    // larger id is ignored and returned; 0 while audio is off.
    int PlayFrontEndSound(int id);
    void StopFrontEndSound(int id);
    void PlayShopPurge();
    void StopShopPurge();
    void ApplyAudioOptions(const void *options) { Options = options; }

    // The event streams and the scene interface (audio/streams): a stream by
    // kind, key and variant (1 when queued); the collision stream; the scene
    // player's status (purge drops a pending scene), ready and skip calls.
    int PlayEventStream(int kind, uint32_t key, int variant, void (*callback)(int32_t), int32_t argument);
    int PlayCollisionStream();
    void NISStreamStatus(bool purge);
    void SetNISReady();
    void RequestNISSkip();
    // The music: stop (with -2 the first track enabled for the front end
    // becomes the next front-end pick), pause and unpause, a licensed track
    // played now (0..2), and the jukebox masks rebuilt from the profile.
    void StopMusic(int argument);
    void PauseMusic(int argument);
    void UnpauseMusic();
    void PlayJukeboxTrack(int index);
    void UpdateJukeboxPlaylist();
    void SetOutputMode(int mode);

    // Sound objects and controllers by handle (kind bits 16..23, state slot
    // bits 11..15, class index bits 4..10; 0x40000000.. objects, 0x60000000..
    // controllers); the player-car state of a key. Null when nothing matches.
    SndBase *FindSoundObject(uint32_t handle) const;
    SndBase *FindSoundController(uint32_t handle) const;
    CSTATE_Base *FindPlayerCarState(int key) const;
    // The car state of local player 0 or 1 (its place in manager 1's list),
    // null when that player has none.
    CSTATE_Base *PlayerCarState(int player) const;

    uint8_t ActiveFlag = 1;
    uint8_t SpareFlags[2] = {};
    uint8_t Paused = 0;
    uint8_t SystemPausePending = 0;
    uint8_t SystemPauseNested = 0;
    float TimeAtPause = 0.0f;
    float RunTime = 0.0f;
    int32_t NextBankToLoad = 0;
    // The speech library's seed, drawn afresh from the audio sequence by each bank list.
    int32_t SpeechSeed = 0;
    const void *Options = nullptr;
    BigFileDevice *FileDevice = nullptr;
    void *FileDeviceMemory = nullptr;
    int32_t FileDeviceNumber = -1;
    int32_t ArchiveHandle = -1;
    int32_t PauseReason = 0;
    uint8_t PausedFlag = 0;
    const char *Name = "SOUND";
    BankLoader *Loader = nullptr;
    FE_FrontEnd *FeFrontEnd = nullptr;
    FE_Common *FeCommon = nullptr;
    void *OneByteBlock = nullptr;
    ListenerUpdater *Listener = nullptr;
    int32_t SecondPlayerPresent = 0;
    int32_t Mode = 0;
    SoundDriver *Driver = nullptr;
    MusicPathController *Music = nullptr;
    StreamManager *Streams = nullptr;
    float LastUpdateMs = 0.0f;
    SndStateManager *StateManagers[AUDIO_STATE_MANAGERS] = {};
    StitchRegistry *Stitches = nullptr;
    void *EngineFiles[4] = {};
    uint8_t RaceAudio = 0;
    // Set by the cameras for a camera effect; the common object plays it.
    uint8_t CameraEffectRequest = 0;
    // Milliseconds of frame time handed to Update so far.
    float ClockMs = 0.0f;
};

// Null until InitAudioMemory has made it.
extern AudioManager *TheAudioManager;
// Set by the game flow while a track is switched without the front end.
extern uint8_t AudioTrackSwitching;

// The audio manager's frame clock in milliseconds (0 without a manager).
float AudioClockMs();

// The game flow's calls: each reaches the manager while audio is enabled;
// the loaders call their callback at once otherwise.
void LoadFrontEndAudio(AudioLoadCallback callback, int32_t argument);
void LoadInGameAudio(AudioLoadCallback callback, int32_t argument);
void UnloadFrontEndAudio();
void UnloadInGameAudio();
void ReleaseRaceAudio();
void InitAudioData();
