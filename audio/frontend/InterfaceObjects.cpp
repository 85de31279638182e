/*
 * Links the interface sound objects to the speech and scene stream channels as their volume
 * sources, and runs scene audio frame by frame. Init claims a channel, and the destructor lets go
 * of it. The scene object's Update acts on flags shared through globals: it starts a prepared
 * stream once they are raised, then watches the race coordinator and world time to decide when the
 * backup stream is cleaned up.
 */
#include "audio/frontend/InterfaceObjects.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/states/SndClassRegistry.h"
#include "audio/streams/AudioStream.h"
#include "audio/streams/EventStreamPlayer.h"
#include "audio/streams/StreamManager.h"
#include "base/WorldTime.h"

#include <new>

// World time runs at 4000 ticks a second, so 40000 ticks are 10 seconds.
static const float kSecondsPerTick = 0.00025f;
static const float kBackupCleanupSeconds = 15.0f;

static const SndClassRecord *RecordNamed(const char *name, const SndClassRecord *&cache)
{
    // A failed lookup leaves the cache null, so the search is repeated on the next call until the
    // class is found.
    if (cache == nullptr) cache = SndFindClassByName(name);
    return cache;
}

static StreamChannel *SpeechChannel()
{
    StreamManager *m = TheStreamManager();
    return m != nullptr ? m->Speech : nullptr;
}

static StreamChannel *SceneChannel()
{
    StreamManager *m = TheStreamManager();
    return m != nullptr ? m->Scene : nullptr;
}

static void NISPrint(const char *text)
{
    if (gNISDebugMessages != 0) StreamPrint("%s", text);
}

// ---------------------------------------------------------------------------

SFXObj_Speech::~SFXObj_Speech()
{
    // The channel is released only if this object is still its source; otherwise destroying an old
    // object would unlink a newer one that had taken over.
    if (StreamChannel *c = SpeechChannel(); c != nullptr && c->VolumeSource == this)
    {
        c->AllowedKind = 1;
        c->VolumeSource = nullptr;
    }
}

const SndClassRecord *SFXObj_Speech::GetClassRecord() const
{
    static const SndClassRecord *record;
    return RecordNamed("SFXObj_Speech", record);
}

void SFXObj_Speech::Init()
{
    if (StreamChannel *c = SpeechChannel())
    {
        c->AllowedKind = 1;
        c->VolumeSource = this;
    }
}

void SFXObj_Speech::Update(float)
{
    Outputs[0] = 0;
    Outputs[1] = 0;
}

// ---------------------------------------------------------------------------

SFXObj_NISStream::~SFXObj_NISStream()
{
    if (StreamChannel *c = SceneChannel(); c != nullptr && c->VolumeSource == this) c->VolumeSource = nullptr;
}

const SndClassRecord *SFXObj_NISStream::GetClassRecord() const
{
    static const SndClassRecord *record;
    return RecordNamed("SFXObj_NISStream", record);
}

void SFXObj_NISStream::Init()
{
    // Clearing the shared flags keeps a request left from an earlier scene from starting a stream.
    // Cleaned begins at 1 so that no cleanup is tried before a scene has started.
    SceneReady = 0;
    gNISAudioReady = 0;
    gNISSkipRequested = 0;
    gNISButtonThroughReady = 0;
    Cleaned = 1;
    StreamChannel *scene = SceneChannel();
    if (scene == nullptr) return;
    scene->AllowedKind = 1;
    scene->VolumeSource = this;
    StreamChannel *speech = SpeechChannel();
    // Outside the front end the scene channel borrows the speech channel's stream as its backup,
    // which is why Update checks for playing speech before an early cleanup.
    if (TheAudioManager != nullptr && TheAudioManager->Mode != AUDIO_MODE_FRONT_END && speech != nullptr)
        scene->Backup = speech->Stream;
}

void SFXObj_NISStream::Update(float)
{
    StreamManager *m = TheStreamManager();
    StreamChannel *scene = SceneChannel();
    if (scene != nullptr)
    {
        // Both flags must be up. They are cleared only when the start succeeds, so a stream that
        // is not ready is tried again next frame. A pending normal start also holds back the skip
        // branch below.
        if (SceneReady != 0 && gNISAudioReady != 0)
        {
            if (scene->StartPrepared())
            {
                SceneReady = 0;
                gNISAudioReady = 0;
                Cleaned = 0;
                if (m->Player != nullptr && m->Player->CurrentKind == 2)
                {
                    m->Player->QueueButtonThrough();
                    NISPrint("Queue Button THrough\n");
                }
            }
        }
        else if (gNISSkipRequested != 0 && gNISButtonThroughReady != 0)
        {
            if (scene->StartPrepared())
            {
                NISPrint("Button THrough NIS Playing\n");
                gNISSkipRequested = 0;
                gNISButtonThroughReady = 0;
            }
        }
        const int coordinator = SndRaceCoordinatorState();
        // Cleanup waits for a non-negative coordinator state and a scene started since the last
        // cleanup.
        if (coordinator >= 0 && Cleaned == 0)
        {
            const float seconds = (float)gWorldTime.Ticks4000 * kSecondsPerTick;
            const StreamChannel *speech = SpeechChannel();
            const bool speechPlays = speech != nullptr && speech->Stream != nullptr && !speech->Stream->IsFree();
            // Before 15 seconds the backup is cleaned up only in coordinator state 3 and with no
            // speech playing; from then on neither condition counts. If no backup is playing,
            // Cleaned stays 0 and the test repeats each frame.
            if (seconds < kBackupCleanupSeconds)
            {
                if (coordinator == 3 && scene->BackupPlaying != 0 && !speechPlays)
                {
                    NISPrint("Cleaningup Backup Stream before 15 seconds\n");
                    scene->CleanupBackup();
                    Cleaned = 1;
                }
            }
            else if (scene->BackupPlaying != 0)
            {
                NISPrint("Cleaningup Backup Stream after 15 seconds\n");
                scene->CleanupBackup();
                Cleaned = 1;
            }
        }
    }
    const int coordinator = SndRaceCoordinatorState();
    RaceInState2 = coordinator == 2 ? 1 : 0;
    CoordinatorInState7 = coordinator == 7 ? 1 : 0;
}

// ---------------------------------------------------------------------------

const SndClassRecord *SFXObj_Movies::GetClassRecord() const
{
    static const SndClassRecord *record;
    return RecordNamed("SFXObj_Movies", record);
}

template <class T> static SndBase *Make()
{
    return AudioNew<T>();
}

void RegisterInterfaceObjects()
{
    // These are the same strings that each GetClassRecord looks up, so the creator and the record
    // belong to one registry entry.
    SndSetClassCreator("SFXObj_Speech", Make<SFXObj_Speech>);
    SndSetClassCreator("SFXObj_NISStream", Make<SFXObj_NISStream>);
    SndSetClassCreator("SFXObj_Movies", Make<SFXObj_Movies>);
}
