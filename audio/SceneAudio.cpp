/*
 * Carries the scene player's requests to the scene channel and the event-stream player, counting
 * each request before it is passed on. The free functions check for a manager or a channel and do
 * nothing more without one, so scenes run the same with audio off. AudioManager's methods do the
 * work on the channel and mark the scene-stream object linked to it as ready or cleaned.
 */
#include "audio/SceneAudio.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/frontend/InterfaceObjects.h"
#include "audio/streams/AudioStream.h"
#include "audio/streams/EventStreamPlayer.h"
#include "audio/streams/StreamManager.h"
#include "base/StringHash.h"

#include <cstring>
#include <new>

SceneAudioCalls gSceneAudioCalls;

static StreamChannel *SceneChannel()
{
    StreamManager *m = TheStreamManager();
    return m != nullptr ? m->Scene : nullptr;
}

// The scene-stream object linked to the scene channel, or null.
static SFXObj_NISStream *SceneObject()
{
    StreamChannel *scene = SceneChannel();
    // The cast is unchecked: it relies on the scene channel's volume source being a scene-stream
    // object whenever it is set.
    return scene != nullptr ? static_cast<SFXObj_NISStream *>(scene->VolumeSource) : nullptr;
}

int AudioManager::PlayEventStream(int kind, uint32_t key, int variant, void (*callback)(int32_t), int32_t argument)
{
    // This is the common gate for event streams; its callers count on it for the enabled setting
    // and a missing player, and take 0 as not queued.
    if (AudioEnabledSetting == 0 || Streams == nullptr || Streams->Player == nullptr) return 0;
    return Streams->Player->Play(kind, key, variant, callback, argument);
}

// The collision objects start the collision stream as soon as it is prepared.
static void StartPreparedCollisionStream(int32_t)
{
    if (StreamChannel *scene = SceneChannel()) scene->StartPrepared();
}

int AudioManager::PlayCollisionStream()
{
    return PlayEventStream(5, bStringHash("CollisionStream"), 4, StartPreparedCollisionStream, 0);
}

void AudioManager::NISStreamStatus(bool purge)
{
    StreamChannel *scene = SceneChannel();
    if (scene == nullptr) return;
    // The backup is cleaned up only once its stream reports itself free, so one still in use is
    // left for a later call.
    if (scene->BackupPlaying != 0 && scene->Stream != nullptr && scene->Stream->IsFree())
    {
        StreamPrint("Cleaningup Backup Stream NIS IS OVER\n");
        scene->CleanupBackup();
        if (SFXObj_NISStream *object = SceneObject()) object->Cleaned = 1;
    }
    // Without the purge flag a queued request stays, and only the finished backup is dealt with.
    if (purge && scene->Queued != nullptr) scene->Purge();
}

void AudioManager::SetNISReady()
{
    StreamPrint("NIS Is Ready to Play\n");
    if (SFXObj_NISStream *object = SceneObject()) object->SceneReady = 1;
}

void AudioManager::RequestNISSkip()
{
    // Only raises a flag; the skip itself is left to whoever reads it.
    gNISSkipRequested = 1;
}

void SetSceneAudioReady()
{
    gSceneAudioCalls.ReadyCalls++;
    if (TheAudioManager != nullptr && AudioEnabledSetting != 0) TheAudioManager->SetNISReady();
}

void StopSceneAudio(int mode)
{
    // The mode is checked because it indexes a two-entry array. Another mode is not counted, but
    // the stop below still goes through.
    if (mode == 0 || mode == 1) gSceneAudioCalls.StopCalls[mode]++;
    if (TheAudioManager != nullptr && AudioEnabledSetting != 0) TheAudioManager->NISStreamStatus(true);
}

void SkipSceneAudio()
{
    gSceneAudioCalls.Skips++;
    if (TheAudioManager != nullptr && AudioEnabledSetting != 0) TheAudioManager->RequestNISSkip();
}

void SceneStreamLoad(int kind, uint32_t sceneHash, int32_t parameter, SceneStreamCallback callback, int32_t argument)
{
    gSceneAudioCalls.StreamLoads++;
    gSceneAudioCalls.LastStreamScene = sceneHash;
    gSceneAudioCalls.LastStreamParameter = parameter;
    if (TheAudioManager != nullptr) TheAudioManager->PlayEventStream(kind, sceneHash, parameter, callback, argument);
}

void SceneStreamPause()
{
    gSceneAudioCalls.Pauses++;
    if (StreamChannel *scene = SceneChannel()) scene->PauseStream();
}

void SceneStreamResume()
{
    gSceneAudioCalls.Resumes++;
    if (StreamChannel *scene = SceneChannel()) scene->ResumeStream();
}

void ResetSceneAudioCalls()
{
    std::memset(&gSceneAudioCalls, 0, sizeof(gSceneAudioCalls));
}
