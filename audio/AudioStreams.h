#pragma once
// The stream manager (speech and scene channels) and the interactive-music
// controller as the audio manager drives them.
// STAND-IN: the stream manager, the event-stream player and the music controller of the
// streamed audio replace these records of what they were asked.

#include <cstdint>

enum MusicControllerState
{
    MUSIC_STATE_PAUSE = 5,
    MUSIC_STATE_UNPAUSE = 6,
    MUSIC_STATE_RESUME = 7,
    MUSIC_STATE_STOP_RACE = 10,
    MUSIC_STATE_SUSPEND_FRONT_END = 11,
};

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

struct MusicPathController
{
    void SetState(int state) { State = state; }
    void ResetForRace() { RaceResets++; }
    void Update(bool raceFlag, float dt)
    {
        Updates++;
        LastRaceFlag = raceFlag;
        LastDt = dt;
    }

    int32_t State = 0;
    int32_t RaceResets = 0;
    int32_t Updates = 0;
    bool LastRaceFlag = false;
    float LastDt = 0.0f;
};
