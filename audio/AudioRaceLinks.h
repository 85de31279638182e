#pragma once
// What the race asks of the audio manager: pause and resume with a reason,
// the race's preparation, the cars in place, the first coordinator state, the
// race-end settings and the end of a camera event.
// STAND-IN: the game audio's race handling replaces this record; it keeps what it is asked.
#include <cstdint>

struct AudioRaceRecord
{
    int32_t Pauses;
    int32_t LastPauseReason;
    int32_t Resumes;
    int32_t LastResumeReason;
    int32_t RacesPrepared;
    int32_t CarsPlaced;
    int32_t FirstState;
    int32_t RaceEnds;
    int32_t CameraEventEnds;
};

extern AudioRaceRecord TheAudioRaceRecord;

// Installs the audio entries of the race links.
void InstallAudioRaceLinks();
