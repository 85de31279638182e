#pragma once
// The event-stream player as the car sounds ask for it: requests of a stream
// by kind, key and variant, the speech channel's queue, and the small stream
// players that play a stream of an event-stream slot.
// STAND-IN: the event-stream player of the streamed audio replaces these records of what was
// asked; until then a request plays nothing and a player runs until it is stopped.

#include <cstdint>

struct EventStreamRequest
{
    int32_t Kind;
    uint32_t Key;
    int32_t Variant;
};

enum
{
    EVENT_STREAM_REQUESTS = 16,
    EVENT_STREAM_PARAMS = 5,
};

// Asks for a stream; the last EVENT_STREAM_REQUESTS requests are kept.
void EventStreamPlay(int kind, uint32_t key, int variant);
int EventStreamRequestCount();
// Request i of those kept, oldest first.
const EventStreamRequest *EventStreamRequestAt(int i);
void ClearEventStreamRequests();

// The speech channel: a request waits in its queue while another plays.
bool EventStreamSpeechQueued();
// Stops the speech channel's stream and deletes its queued request.
void EventStreamCutSpeech();

// A stream player of an event-stream slot.
struct EventStreamPlayer
{
    void Start() { Running = 1; }
    void Stop() { Running = 0; }
    bool IsRunning() const { return Running != 0; }
    void SetParams(const int32_t params[EVENT_STREAM_PARAMS]);

    int32_t Slot = 0;
    uint8_t Running = 0;
    int32_t Params[EVENT_STREAM_PARAMS] = {};
};

// Makes a player of a slot in the audio pool under an allocation name; null when refused.
EventStreamPlayer *CreateEventStreamPlayer(int slot, const char *name);
void DestroyEventStreamPlayer(EventStreamPlayer *player);
