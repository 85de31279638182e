/*
 * Runs the game's sound from start-up to shutdown through one manager object in the audio pool.
 * Create makes the pool and the manager, and InitData then mounts the sound archive and makes the
 * bank loader, which LoadInGame cannot do without. Each load clears the global bank list, refills
 * it and hands its records to the loader, with NextBankToLoad as the shared cursor. Update then
 * polls the loader and steps streams, sound states, mixer and music in a fixed order. Unloading
 * silences streams and music first, destroys sound states next and gives up the banks after that.
 */
#include "audio/AudioManager.h"
#include "audio/AudioOptions.h"

#include "audio/AudioMemory.h"
#include "audio/AudioRandom.h"
#include "audio/frontend/InterfaceObjects.h"
#include "audio/streams/StreamManager.h"
#include "audio/Listener.h"
#include "audio/banks/BankLoader.h"
#include "audio/banks/SoundDriver.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/mix/DynMixer.h"
#include "audio/music/MusicObjects.h"
#include "audio/music/MusicPathController.h"
#include "audio/frontend/FrontEndSounds.h"
#include "audio/states/SndClassRegistry.h"
#include "audio/states/SoundStates.h"
#include "audio/stitch/StitchedSound.h"
#include "audio/world/CollisionSounds.h"
#include "base/MemoryPool.h"
#include "base/bRandom.h"
#include "base/core/BigFile.h"
#include "base/core/SysFileSystem.h"
#include "base/core/SysTicks.h"
#include "cars/CarLinks.h"
#include "cars/ride/DriverInfo.h"
#include "medialib/sound/SoundLibrary.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"
#include "race/world/World.h"

#include <new>

AudioManager *TheAudioManager = nullptr;
uint8_t AudioTrackSwitching = 0;

static void *sAudioRegion;
static const char kSoundArchive[] = "sdata/sdat.viv";
static const int kGameFlowInFrontEnd = 3;
static const int kGameFlowRacing = 6;

float AudioClockMs()
{
    return TheAudioManager != nullptr ? TheAudioManager->ClockMs : 0.0f;
}

AudioManager::AudioManager() {}

AudioManager::~AudioManager()
{
    for (void *&file : EngineFiles)
    {
        AudioPoolFree(file);
        file = nullptr;
    }
    // The device was created in FileDeviceMemory, so it is unmounted and taken off the search path
    // and device list before that block is freed below.
    if (FileDevice != nullptr)
    {
        if (ArchiveHandle >= 0) FileDevice->Unmount(ArchiveHandle);
        SysRemoveSearchPath("bf:");
        if (FileDeviceNumber >= 0) SysRemoveDevice(FileDeviceNumber);
        FileDevice = nullptr;
    }
    AudioPoolFree(FileDeviceMemory);
    FileDeviceMemory = nullptr;
}

void AudioManager::Create()
{
    // The region outlives the manager pointer: once allocated, it keeps the size chosen from the
    // setting at that moment, and changing the setting later does not resize the pool. A failed
    // allocation leaves the pointer null, so the next call tries again.
    if (sAudioRegion == nullptr)
    {
        const int size = AudioEnabledSetting != 0 ? AUDIO_MEMORY_SIZE : AUDIO_MEMORY_SIZE_DISABLED;
        sAudioRegion = bMalloc(size, ALLOC_ALIGN(128));
        if (sAudioRegion == nullptr) return;
        bInitMemoryPool(AUDIO_MEMORY_POOL, sAudioRegion, size, "Audio Memory Pool");
    }
    if (TheAudioManager != nullptr) return;
    TheAudioManager = AudioNew<AudioManager>();
    // The global is already set while Init runs, so anything Init calls can reach the manager
    // through it.
    if (TheAudioManager != nullptr) TheAudioManager->Init();
}

void AudioManager::Init()
{
    if (AudioEnabledSetting == 0) return;
    Driver = AudioNew<SoundDriver>();
    if (Driver == nullptr || !Driver->Start())
    {
        // Clearing the setting turns the guarded entry points into no-ops. The listener, streams
        // and state managers are not made in this case and stay null, which is why later code
        // tests each pointer.
        AudioEnabledSetting = 0;
        return;
    }
    Listener = AudioNew<ListenerUpdater>();
    Stitches = AudioNew<StitchRegistry>();
    Streams = AudioNew<StreamManager>();
    OneByteBlock = AudioPoolAlloc(1);
    for (SndStateManager *&m : StateManagers)
        m = nullptr;
    for (int i = 0; i < AUDIO_STATE_MANAGERS; i++)
    {
        StateManagers[i] = AudioNew<SndStateManager>();
        // The slot number doubles as the kind given to the manager and as the kind field that
        // FindByHandle reads from a handle, so a manager must stay in the slot it was made for.
        if (StateManagers[i] != nullptr) StateManagers[i]->Init(i, kSndManagerCapacity[i]);
    }
}

// Mounts the sound archive on a big-file device of its own, first on the
// search path; nothing when the archive is not there.
static void MountSoundArchive(AudioManager *m)
{
    // A device that already exists ends the call here, so repeated initialisation does not mount
    // the archive twice.
    if (m->FileDevice != nullptr || !SysGetFileInfo(kSoundArchive, SYS_OPEN_READ, nullptr, nullptr)) return;
    // The pair 1 and 12 must match the pair given to CreateBigFileDevice below, since it sizes the
    // block that the device is built in.
    m->FileDeviceMemory = AudioPoolAlloc(BigFileDeviceMemorySize(1, 12));
    if (m->FileDeviceMemory == nullptr) return;
    m->FileDevice = CreateBigFileDevice(1, 12, m->FileDeviceMemory);
    // A device that could not be created gets number -1, so the test below handles that failure
    // and a refused registration in one place. The search path is tried only with a valid number.
    m->FileDeviceNumber = m->FileDevice != nullptr ? SysAddDevice(m->FileDevice) : -1;
    if (m->FileDeviceNumber < 0 || !SysAddSearchPath("bf:", true))
    {
        m->FileDevice = nullptr;
        AudioPoolFree(m->FileDeviceMemory);
        m->FileDeviceMemory = nullptr;
        return;
    }
    m->ArchiveHandle = m->FileDevice->Mount(kSoundArchive, 0);
}

void AudioManager::InitData()
{
    // This comes before the enabled test, so the archive is mounted even when audio is off.
    MountSoundArchive(this);
    if (AudioEnabledSetting == 0) return;
    // The music controller needs both the audio and the music setting. It is made once, and a
    // later call keeps it.
    if (MusicEnabledSetting != 0 && Music == nullptr)
    {
        Music = AudioNew<MusicPathController>();
        if (Music != nullptr)
        {
            Music->Prepare();
            UpdateJukeboxPlaylist();
        }
    }
    RegisterMusicSounds();
    if (Loader == nullptr) Loader = AudioNew<BankLoader>();
    // The global shares the manager's loader and does not own it; Shutdown clears it before the
    // loader is deleted.
    TheBankLoader = Loader;
    AudioBanksInFlight = 0;
    if (Loader != nullptr)
        for (int i = 0; i < AUDIO_CSI_FILES; i++)
            Loader->QueueCsi(i);
    SndRegisterClasses();
    RegisterInterfaceObjects();
}

// Hands every record from the next one to load up to the end of the list to the loader.
static void QueueBankList(AudioManager *m)
{
    // The cursor moves on even without a loader, so the loop always ends at AudioBankCount. A
    // second call queues just the records added since the first: with 5 records queued and 2 more
    // added, it starts at index 5.
    for (; m->NextBankToLoad < AudioBankCount; m->NextBankToLoad++)
        if (m->Loader != nullptr) m->Loader->QueueBank(&TheAudioBankList[m->NextBankToLoad]);
}

static void BuildFrontEndBankList(AudioManager *m)
{
    m->RunTime = 0.0f;
    // The list and the cursor are reset together, because NextBankToLoad is an index into this
    // list and an old value would skip new records.
    ClearAudioBankList();
    m->NextBankToLoad = 0;
    // These two objects come from their own named new rather than AudioNew, so
    // DestroyFrontEndStates releases them with delete and not with AudioDelete.
    if (m->FeCommon == nullptr) m->FeCommon = new ("AUD:ZJXFrontEnd") FE_Common();
    if (m->FeFrontEnd == nullptr) m->FeFrontEnd = new ("AUD:ZJXFrontEnd") FE_FrontEnd();
    m->SpeechSeed = (int32_t)AudioRandom(0x7FFFFFFF);
    if (m->Streams != nullptr) m->Streams->Setup(2);
    m->Options = &gSndAudioOptions;
    SndStateManager *main = m->StateManagers[SND_KIND_MAIN];
    // States are created just when the main manager has none, so loading the front end again keeps
    // those that are still there.
    if (main != nullptr && main->StateCount == 0)
    {
        main->CreateStates(m->Mode);
        main->Start();
        // The mixer's loaded map connects the new states' objects.
        DynMixer *mixer = GetDynMixer();
        if (mixer != nullptr && mixer->Map != nullptr) mixer->Map->Bind();
    }
    AddAudioBank(0, AUDIO_BANK_KIND_MAIN_LOW, "FE_MB.abk", "sound\\FE\\");
    AddAudioBank(0, AUDIO_BANK_KIND_MAIN_LOW, "FE_COMMON_MB.abk", kAudioGlobalFolder);
    AddAudioBank(4, AUDIO_BANK_KIND_MAIN_LOW, "Nitrous_00_MB.abk", "sound\\NOS\\");
}

void AudioManager::LoadFrontEnd(AudioLoadCallback callback, int32_t argument)
{
    Mode = AUDIO_MODE_FRONT_END;
    SysPollAlarms();
    AudioBanksInFlight = 0;
    BuildFrontEndBankList(this);
    if (FeCommon != nullptr) FeCommon->Initialise();
    if (FeFrontEnd != nullptr) FeFrontEnd->Initialise();
    if (DynMixer *mixer = GetDynMixer()) mixer->LoadMap(0);
    QueueBankList(this);
    // The callback is called as soon as the banks have been handed over. Unlike in LoadInGame it
    // is not tied to a bank record, so it does not by itself tell the caller that the banks are
    // ready.
    if (callback != nullptr) callback(argument);
    SysPollAlarms();
    // Restarting the pacing here makes the next full update wait until more than 15 ms of frame
    // time have passed since the load.
    LastUpdateMs = ClockMs;
}

static bool RaceIsDrag()
{
    return TheRaceParameters.IsDragRace();
}

static bool RaceIsDrift()
{
    return TheRaceParameters.IsDriftRace();
}

static void BuildInGameBankList(AudioManager *m)
{
    m->RunTime = 0.0f;
    if (m->FeCommon == nullptr) m->FeCommon = new ("AUD:ZJXFrontEnd") FE_Common();
    if (m->FeCommon != nullptr) m->FeCommon->Initialise();
    m->SpeechSeed = (int32_t)AudioRandom(0x7FFFFFFF);
    if (m->Streams != nullptr) m->Streams->Setup(1);
    ClearAudioBankList();
    m->NextBankToLoad = 0;
    // The request flags belong to the list just cleared. They are reset before the managers
    // collect banks, so that no mark from an earlier load carries over.
    for (uint8_t &flag : gSndSharedBankRequested)
        flag = 0;
    // Two separate passes: every manager has created its states before the first one collects its
    // banks. Mode must be final by now, because CreateStates receives it.
    for (SndStateManager *s : m->StateManagers)
        if (s != nullptr) s->CreateStates(m->Mode);
    for (SndStateManager *s : m->StateManagers)
        if (s != nullptr) s->CollectBanks();
    CreateSndCollisionManager();
    // The race kind's map; the race's begin asks for it again.
    if (DynMixer *mixer = GetDynMixer())
        mixer->LoadMap(MixMapIndexForRace(RaceIsDrag(), TheRaceParameters.IsSpecialRace(), RaceIsDrift()));
}

void AudioManager::LoadInGame(AudioLoadCallback callback, int32_t argument)
{
    // Without a bank loader (the data was never initialised) nothing can load.
    if (Loader == nullptr)
    {
        if (callback != nullptr) callback(argument);
        return;
    }
    Mode = AUDIO_MODE_RACE;
    RaceAudio = 1;
    Options = &gSndAudioOptions;
    if (Driver != nullptr)
    {
        // SetOutputMode just stores the player's choice in the driver; loading a race passes it on
        // to the sound library.
        SndSetSpeakerMode(Driver->SpeakerMode != 0 ? SND_SPEAKERS_STEREO : SND_SPEAKERS_MONO);
        SndReconfigure();
    }
    // The tests run in rising priority and the last match wins. A race that is both drag and
    // special goes from 5 to 2 to 4 and ends as AUDIO_MODE_SPECIAL.
    if (RaceIsDrag()) Mode = AUDIO_MODE_DRAG;
    if (RaceIsDrift()) Mode = AUDIO_MODE_DRIFT;
    if (TheRaceParameters.IsSpecialRace()) Mode = AUDIO_MODE_SPECIAL;
    // The audio's own random sequence starts from the world's seed (the
    // global one, read without drawing, before the world exists).
    SeedAudioRandom(TheWorld != nullptr ? TheWorld->RandomSeed : bGetRandomSeed());
    AudioBanksInFlight = 0;
    BuildInGameBankList(this);
    // The callback rides on the last record, so with 12 banks record 11 carries it. It has to be
    // set before QueueBankList hands the records to the loader. An empty list has no record to
    // carry it, and the completion is registered separately.
    if (AudioBankCount > 0)
    {
        TheAudioBankList[AudioBankCount - 1].Callback = callback;
        TheAudioBankList[AudioBankCount - 1].Argument = argument;
    }
    else
        SetAudioBankCompletion(callback, argument);
    QueueBankList(this);
    // This looks at the second place in the player-car manager, so it must come after the states
    // have been created above.
    SecondPlayerPresent = PlayerCarState(1) != nullptr ? 1 : 0;
    LastUpdateMs = ClockMs;
}

void AudioManager::Update(float dt)
{
    if (AudioEnabledSetting == 0) return;
    // The clock advances before any early return below, so it keeps counting during a pause or a
    // track switch.
    ClockMs += dt * 1000.0f;
    // During a track switch the loader is not polled either, so bank loading gets no step from
    // here until the flag is cleared.
    if (AudioTrackSwitching != 0)
    {
        if (Music != nullptr) Music->SetState(MUSIC_STATE_PAUSE);
        return;
    }
    if (Loader != nullptr) Loader->Poll();
    // The comparison is strict. With steps of 8 ms the first call after an update stops here and
    // the second, at 16 ms, goes through; with steps of 5 ms it takes four calls, since exactly 15
    // ms is not enough.
    if (!(ClockMs - LastUpdateMs > AUDIO_UPDATE_PERIOD_MS)) return;
    LastUpdateMs = ClockMs;
    if (Listener != nullptr) Listener->Update();
    if (Streams != nullptr) Streams->Update();
    if (FeFrontEnd != nullptr) FeFrontEnd->Update();
    RunTime += dt;
    // A pause does not stop the calls below. Collisions, state managers and music still run but
    // get a time step of zero, while the mixer is given the real step.
    const float effective = Paused != 0 ? 0.0f : dt;
    if (SndCollisionManager *collisions = GetSndCollisionManager()) collisions->Update(effective);
    for (SndStateManager *m : StateManagers)
        if (m != nullptr) m->Update(effective);
    DynMixerUpdate(dt);
    // PostUpdate needs its own loop, so that it runs after every manager has updated and the mixer
    // has done its work for this frame.
    for (SndStateManager *m : StateManagers)
        if (m != nullptr) m->PostUpdate();
    if (FeCommon != nullptr) FeCommon->Update();
    if (Music != nullptr)
    {
        const int mode = Mode;
        // The first argument is true in drag and special races, and also whenever there is no race
        // coordinator.
        if (TheRaceCoordinator != nullptr) Music->Update(mode == AUDIO_MODE_DRAG || mode == AUDIO_MODE_SPECIAL, effective);
        else Music->Update(true, effective);
    }
    SysPollAlarms();
}

// Pausing for one of these reasons still marks the manager as paused, but leaves the music and the
// streams running.
static bool PauseExempt(int reason)
{
    return reason == 13 || reason == 17 || reason == 18 || reason == 19;
}

void AudioManager::Pause(int reason, bool fromSystem)
{
    if (fromSystem)
    {
        SystemPausePending = 1;
        // A system pause on top of an existing pause just records the nesting. The earlier reason
        // and pause time stay untouched for the Resume that ends the first pause.
        if (Paused != 0)
        {
            SystemPauseNested = 1;
            return;
        }
        SystemPauseNested = 0;
    }
    PauseReason = reason;
    if (!PauseExempt(reason))
    {
        if (Music != nullptr) Music->SetState(MUSIC_STATE_PAUSE);
        if (Streams != nullptr) Streams->PauseAll();
    }
    TimeAtPause = RunTime;
    Paused = 1;
    PausedFlag = 1;
}

void AudioManager::Resume(int reason)
{
    // The first Resume after a system pause uses up its mark. If the game was already paused
    // before it, this call returns with Paused still set: Pause(1, false), Pause(5, true), Resume,
    // Resume becomes unpaused at the second Resume.
    if (SystemPausePending != 0)
    {
        SystemPausePending = 0;
        if (SystemPauseNested != 0)
        {
            SystemPauseNested = 0;
            return;
        }
    }
    Paused = 0;
    PausedFlag = 0;
    // Reason -1 restarts music and streams whatever the game flow or the race coordinator says.
    if (reason == -1)
    {
        if (Music != nullptr) Music->SetState(MUSIC_STATE_UNPAUSE);
        if (Streams != nullptr) Streams->ResumeAll();
        return;
    }
    if (gCarLinks.GetGameFlowState() == kGameFlowInFrontEnd)
    {
        if (Music != nullptr) Music->SetState(MUSIC_STATE_UNPAUSE);
        return;
    }
    // The paused flags are already cleared at this point, so without a coordinator time steps flow
    // again although music and streams are not touched.
    if (TheRaceCoordinator == nullptr) return;
    if (reason == 1 || reason == 2)
    {
        if (PauseReason != 13 && PauseReason != 18 && Music != nullptr) Music->SetState(MUSIC_STATE_RESUME);
        if (Streams != nullptr) Streams->ResumeAll();
        return;
    }
    if (reason == 3 || reason == 6 || reason == 9)
    {
        if (Streams != nullptr)
        {
            // Purging has to come before ResumeAll, otherwise the paused streams would be resumed
            // first. The music is told to stay paused for these reasons.
            if (Streams->IsReady()) Streams->PurgeStreams();
            Streams->ResumeAll();
        }
        if (Music != nullptr) Music->SetState(MUSIC_STATE_PAUSE);
    }
}

void AudioManager::StartStates()
{
    for (SndStateManager *m : StateManagers)
        if (m != nullptr) m->Start();
}

void AudioManager::StartRace()
{
    // Contacts from before the race's begin (the load, an earlier start) are forgotten.
    if (SndCollisionManager *collisions = GetSndCollisionManager()) collisions->Clear();
    if (Music != nullptr) Music->ResetForRace();
    DynMixerSelectRaceMap();
}

// The manager of a car's kind: 1 for a local human, 2 for the computer or a
// remote player, 3 for traffic.
static SndStateManager *ManagerOfCar(const AudioManager *m, Car *car)
{
    if (car == nullptr || car->Info == nullptr) return nullptr;
    const int kind = car->Info->GetKind();
    const bool remote = car->Info->IsRemote();
    if (kind == 1 && !remote) return m->StateManagers[SND_KIND_PLAYER_CAR];
    // The remote test comes before the traffic test, so a remote car goes to this manager whatever
    // its kind.
    if (kind == 2 || remote) return m->StateManagers[SND_KIND_AI_CAR];
    if (kind == 3) return m->StateManagers[SND_KIND_TRAFFIC];
    return nullptr;
}

CSTATE_Base *AudioManager::AddCar(Car *car)
{
    if (AudioEnabledSetting == 0) return nullptr;
    SndStateManager *m = ManagerOfCar(this, car);
    return m != nullptr ? m->AttachCar(car) : nullptr;
}

void AudioManager::RemoveCar(Car *car)
{
    if (AudioEnabledSetting == 0) return;
    // The manager is worked out again from the car's driver info, so the kind and the remote flag
    // must still be what they were in AddCar, and the info must still be attached.
    SndStateManager *m = ManagerOfCar(this, car);
    if (m != nullptr) m->RemoveState(car);
}

int AudioManager::PlayFrontEndSound(int id)
{
    if (AudioEnabledSetting == 0) return 0;
    if (id >= 0 && id < 23) return FeCommon != nullptr ? FeCommon->PlayById(id) : 0;
    // Front-end sounds are numbered from zero in their own object, so id 23 becomes 0 and id 93
    // becomes 70. Ids outside both ranges, negative ones included, fall through and are returned.
    if (id >= 23 && id < AUDIO_FRONT_END_SOUNDS) return FeFrontEnd != nullptr ? FeFrontEnd->PlayById(id - 23) : 0;
    return id;
}

void AudioManager::StopFrontEndSound(int id)
{
    if (AudioEnabledSetting == 0) return;
    if (id >= 0 && id < 23 && FeCommon != nullptr) FeCommon->StopById(id);
    else if (id >= 23 && id < AUDIO_FRONT_END_SOUNDS && FeFrontEnd != nullptr) FeFrontEnd->StopById(id - 23);
}

void AudioManager::PlayShopPurge()
{
    if (AudioEnabledSetting != 0 && FeFrontEnd != nullptr) FeFrontEnd->StartPurge();
}

void AudioManager::StopShopPurge()
{
    if (AudioEnabledSetting != 0 && FeFrontEnd != nullptr) FeFrontEnd->StopPurge();
}

void AudioManager::SetOutputMode(int mode)
{
    if (AudioEnabledSetting != 0 && Driver != nullptr) Driver->SpeakerMode = mode != 0 ? 1 : 0;
}

static void DestroyFrontEndStates(AudioManager *m, bool both)
{
    // A race load makes just the common object, so UnloadInGame passes false and leaves the
    // front-end pointer alone.
    if (both)
    {
        delete m->FeFrontEnd;
        m->FeFrontEnd = nullptr;
    }
    delete m->FeCommon;
    m->FeCommon = nullptr;
}

void AudioManager::UnloadFrontEnd()
{
    if (AudioEnabledSetting == 0) return;
    if (Streams != nullptr) Streams->StopAll();
    if (Music != nullptr) Music->SetState(MUSIC_STATE_SUSPEND_FRONT_END);
    DestroySndCollisionManager();
    // The states go before the loader unloads the list, so that no state is left holding on to
    // sounds from banks that are being removed.
    for (SndStateManager *m : StateManagers)
        if (m != nullptr) m->DestroyAll();
    DestroyFrontEndStates(this, true);
    if (Loader != nullptr) Loader->UnloadList();
    SysPollAlarms();
}

void AudioManager::UnloadInGame()
{
    if (AudioEnabledSetting == 0) return;
    RaceAudio = 0;
    if (Streams != nullptr) Streams->StopAll();
    if (Music != nullptr) Music->SetState(MUSIC_STATE_STOP_RACE);
    SysPollAlarms();
    DynMixerUnload();
    DestroySndCollisionManager();
    // Just the main manager is emptied here. ReleaseRaceSounds empties the managers from index 1
    // up, and does so without unloading the bank list.
    if (StateManagers[SND_KIND_MAIN] != nullptr) StateManagers[SND_KIND_MAIN]->DestroyAll();
    if (Loader != nullptr) Loader->UnloadList();
    // Each pointer is set to null after the free, so the destructor's own loop over the same array
    // does not free a block twice.
    for (void *&file : EngineFiles)
    {
        AudioPoolFree(file);
        file = nullptr;
    }
    SndClearEngineSlots();
    DestroyFrontEndStates(this, false);
    SysPollAlarms();
}

void AudioManager::ReleaseRaceSounds()
{
    RaceAudio = 0;
    DynMixerUnload();
    DestroySndCollisionManager();
    // The loop starts at 1 and leaves the manager in slot 0 with its states; the banks stay loaded
    // as well.
    for (int i = 1; i < AUDIO_STATE_MANAGERS; i++)
        if (StateManagers[i] != nullptr) StateManagers[i]->DestroyAll();
}

void AudioManager::PrepareShutdown()
{
    if (Music != nullptr) Music->SetState(MUSIC_STATE_PAUSE);
    if (Streams != nullptr) Streams->PauseAll();
}

// Takes down what the manager owns, but the manager itself and the pool remain, so TheAudioManager
// is still set afterwards. The pointers are cleared as their objects go.
void AudioManager::Shutdown()
{
    if (AudioEnabledSetting != 0)
    {
        // The game flow decides which unload applies; in any other flow state neither runs and the
        // deletions below do the work alone.
        const int flow = gCarLinks.GetGameFlowState();
        if (flow == kGameFlowInFrontEnd) UnloadFrontEnd();
        else if (flow == kGameFlowRacing) UnloadInGame();
    }
    DynMixerDestroy();
    for (SndStateManager *&m : StateManagers)
    {
        AudioDelete(m);
        m = nullptr;
    }
    if (Driver != nullptr) SndShutdownAtExit();
    // After an unload above these pointers may already be null, and deleting null does nothing.
    DestroyFrontEndStates(this, true);
    AudioDelete(Streams);
    Streams = nullptr;
    AudioDelete(Music);
    Music = nullptr;
    // The global is cleared just when it still points to this manager's loader, and before the
    // loader is freed.
    if (TheBankLoader == Loader) TheBankLoader = nullptr;
    AudioDelete(Loader);
    Loader = nullptr;
    AudioDelete(Stitches);
    Stitches = nullptr;
    AudioDelete(Listener);
    Listener = nullptr;
    AudioPoolFree(OneByteBlock);
    OneByteBlock = nullptr;
    // The driver goes last, after the objects that were created on top of it in Init and InitData.
    AudioDelete(Driver);
    Driver = nullptr;
}

// Splits a handle into its manager, state and class index.
static SndBase *FindByHandle(const AudioManager *m, uint32_t handle, bool controllers)
{
    // For 0x40010830 the kind is 1, the state slot is 1 and the class index is 3. The lowest four
    // bits are ignored.
    const int kind = (int)((handle >> 16) & 0xFF);
    if (kind >= AUDIO_STATE_MANAGERS || m->StateManagers[kind] == nullptr) return nullptr;
    CSTATE_Base *state = m->StateManagers[kind]->StateAt((int)((handle >> 11) & 0x1F));
    if (state == nullptr) return nullptr;
    const int index = (int)((handle >> 4) & 0x7F);
    return controllers ? state->FindController(index) : state->FindObject(index);
}

SndBase *AudioManager::FindSoundObject(uint32_t handle) const
{
    if (handle < 0x40000000u || handle >= 0x60000000u) return nullptr;
    return FindByHandle(this, handle, false);
}

SndBase *AudioManager::FindSoundController(uint32_t handle) const
{
    // There is no upper limit here, but a stray value such as 0xFFFFFFFF gives kind 255 and is
    // turned away by the manager count test.
    if (handle < 0x60000000u) return nullptr;
    return FindByHandle(this, handle, true);
}

CSTATE_Base *AudioManager::FindPlayerCarState(int key) const
{
    SndStateManager *m = StateManagers[SND_KIND_PLAYER_CAR];
    return m != nullptr ? m->FindState(key) : nullptr;
}

CSTATE_Base *AudioManager::PlayerCarState(int player) const
{
    SndStateManager *m = StateManagers[SND_KIND_PLAYER_CAR];
    // Here the number is a position in the manager's list, whereas FindPlayerCarState searches by
    // key. Negative positions are refused before the lookup.
    return m != nullptr && player >= 0 ? m->StateAt(player) : nullptr;
}

void LoadFrontEndAudio(AudioLoadCallback callback, int32_t argument)
{
    if (AudioEnabledSetting != 0 && TheAudioManager != nullptr) TheAudioManager->LoadFrontEnd(callback, argument);
    else if (callback != nullptr) callback(argument);
}

void LoadInGameAudio(AudioLoadCallback callback, int32_t argument)
{
    if (AudioEnabledSetting != 0 && TheAudioManager != nullptr) TheAudioManager->LoadInGame(callback, argument);
    else if (callback != nullptr) callback(argument);
}

void UnloadFrontEndAudio()
{
    if (AudioEnabledSetting != 0 && TheAudioManager != nullptr) TheAudioManager->UnloadFrontEnd();
}

void UnloadInGameAudio()
{
    if (AudioEnabledSetting != 0 && TheAudioManager != nullptr) TheAudioManager->UnloadInGame();
}

void ReleaseRaceAudio()
{
    if (AudioEnabledSetting != 0 && TheAudioManager != nullptr) TheAudioManager->ReleaseRaceSounds();
}

void InitAudioData()
{
    // The audio setting is not tested here, because InitData mounts the archive before it checks
    // the setting itself.
    if (TheAudioManager != nullptr) TheAudioManager->InitData();
}
