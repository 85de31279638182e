#pragma once
// The stream manager (speech and scene channels) as the audio manager drives it.
// STAND-IN: the stream manager and the event-stream player of the streamed audio replace
// these records of what they were asked.

#include <cstdint>

struct AudioStreamManager
{
    void Update() { Updates++; }
    void PauseChannels() { ChannelsPaused = 1; }
    void ResumeChannels() { ChannelsPaused = 0; }
    void StopChannels() { Stops++; }
    // The scene and speech channels purged (their speech stopped).
    void PurgeChannels() { Purges++; }
    bool IsReady() const { return true; }

    uint8_t ChannelsPaused = 0;
    int32_t Updates = 0;
    int32_t Stops = 0;
    int32_t Purges = 0;
};
