/*
 * Passes stream requests to the audio manager and reads the state of the stream manager's scene
 * channel, answering 0 or false when either is absent. It also makes and destroys the slot stream
 * players.
 */
#include "audio/EventStreams.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/streams/EventStreamPlayer.h"
#include "audio/streams/StreamManager.h"

#include <new>

// The nitrous remark starts as soon as its stream is prepared.
static void StartPreparedStream(int32_t)
{
    // Looked up again when the callback runs, since the manager or its scene channel may be gone
    // by then.
    StreamManager *m = TheStreamManager();
    if (m != nullptr && m->Scene != nullptr) m->Scene->StartPrepared();
}

int EventStreamPlay(int kind, uint32_t key, int variant)
{
    return TheAudioManager != nullptr ? TheAudioManager->PlayEventStream(kind, key, variant, StartPreparedStream, 0) : 0;
}

bool EventStreamSpeechQueued()
{
    StreamManager *m = TheStreamManager();
    return m != nullptr && m->Scene != nullptr && m->Scene->Queued != nullptr;
}

bool EventStreamChannelBusy()
{
    StreamManager *m = TheStreamManager();
    return m != nullptr && m->Scene != nullptr && m->Scene->IsBusy();
}

void EventStreamCutSpeech()
{
    StreamManager *m = TheStreamManager();
    if (m != nullptr && m->Player != nullptr) m->Player->Release(1);
}

void SlotStreamPlayer::SetParams(const int32_t params[EVENT_STREAM_PARAMS])
{
    for (int i = 0; i < EVENT_STREAM_PARAMS; i++)
        Params[i] = params[i];
}

SlotStreamPlayer *CreateSlotStreamPlayer(int slot, const char *name)
{
    // The object is constructed in place in pool memory, so it must go back through
    // DestroySlotStreamPlayer and not a plain delete.
    void *memory = AudioPoolAllocNamed((int)sizeof(SlotStreamPlayer), name);
    if (memory == nullptr) return nullptr;
    SlotStreamPlayer *player = new (memory) SlotStreamPlayer();
    player->Slot = slot;
    return player;
}

void DestroySlotStreamPlayer(SlotStreamPlayer *player)
{
    AudioDelete(player);
}
