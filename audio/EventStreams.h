#pragma once
// The event streams as the car sounds ask for them (the nitrous remark and
// its cut), and the small stream players that play a stream of an
// event-stream slot (the road-noise transitions).

#include <cstdint>

enum
{
    EVENT_STREAM_PARAMS = 5,
};

// Asks the event-stream player for a stream that starts as soon as it is
// prepared; 1 when it was queued.
int EventStreamPlay(int kind, uint32_t key, int variant);
// The event channel holds a request that has not started yet.
bool EventStreamSpeechQueued();
// The scene channel, where the event streams play, holds or plays something.
bool EventStreamChannelBusy();
// Cuts the nitrous remark: its stream stops and a queued request is deleted.
void EventStreamCutSpeech();

// A stream player of an event-stream slot.
// STAND-IN: the slot streams of the road-noise transitions have no stream data yet; a player
// keeps its parameters and runs until it is stopped.
struct SlotStreamPlayer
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
SlotStreamPlayer *CreateSlotStreamPlayer(int slot, const char *name);
void DestroySlotStreamPlayer(SlotStreamPlayer *player);
