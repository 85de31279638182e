#pragma once
// The interactive-music controller as the audio manager drives them.
// STAND-IN: the music controller of the streamed audio replaces this record of what it was asked.

#include <cstdint>

enum MusicControllerState
{
    MUSIC_STATE_PAUSE = 5,
    MUSIC_STATE_UNPAUSE = 6,
    MUSIC_STATE_RESUME = 7,
    MUSIC_STATE_STOP_RACE = 10,
    MUSIC_STATE_SUSPEND_FRONT_END = 11,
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
