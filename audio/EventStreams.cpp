// STAND-IN: see the header.
#include "audio/EventStreams.h"

#include "audio/AudioMemory.h"

#include <new>

static EventStreamRequest sRequests[EVENT_STREAM_REQUESTS];
static int sRequestCount = 0;
static uint8_t sSpeechQueued = 0;

void EventStreamPlay(int kind, uint32_t key, int variant)
{
    if (sRequestCount == EVENT_STREAM_REQUESTS)
    {
        for (int i = 1; i < EVENT_STREAM_REQUESTS; i++)
            sRequests[i - 1] = sRequests[i];
        sRequestCount--;
    }
    sRequests[sRequestCount++] = {kind, key, variant};
}

int EventStreamRequestCount() { return sRequestCount; }

const EventStreamRequest *EventStreamRequestAt(int i)
{
    return i >= 0 && i < sRequestCount ? &sRequests[i] : nullptr;
}

void ClearEventStreamRequests()
{
    sRequestCount = 0;
    sSpeechQueued = 0;
}

bool EventStreamSpeechQueued() { return sSpeechQueued != 0; }

void EventStreamCutSpeech() { sSpeechQueued = 0; }

void EventStreamPlayer::SetParams(const int32_t params[EVENT_STREAM_PARAMS])
{
    for (int i = 0; i < EVENT_STREAM_PARAMS; i++)
        Params[i] = params[i];
}

EventStreamPlayer *CreateEventStreamPlayer(int slot, const char *name)
{
    void *memory = AudioPoolAllocNamed((int)sizeof(EventStreamPlayer), name);
    if (memory == nullptr) return nullptr;
    EventStreamPlayer *player = new (memory) EventStreamPlayer();
    player->Slot = slot;
    return player;
}

void DestroyEventStreamPlayer(EventStreamPlayer *player)
{
    AudioDelete(player);
}
