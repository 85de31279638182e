#include "audio/AudioRaceLinks.h"

#include "race/RaceLinks.h"

AudioRaceRecord TheAudioRaceRecord;

void InstallAudioRaceLinks()
{
    RaceAudioLinks &l = gRaceAudioLinks;
    l.Pause = [](int reason) {
        TheAudioRaceRecord.Pauses++;
        TheAudioRaceRecord.LastPauseReason = reason;
    };
    l.Resume = [](int reason) {
        TheAudioRaceRecord.Resumes++;
        TheAudioRaceRecord.LastResumeReason = reason;
    };
    l.PrepareRace = [] { TheAudioRaceRecord.RacesPrepared++; };
    l.CarsInPlace = [] { TheAudioRaceRecord.CarsPlaced++; };
    l.FirstState = [](int state) { TheAudioRaceRecord.FirstState = state; };
    l.RaceEndSettings = [] { TheAudioRaceRecord.RaceEnds++; };
    l.CameraEventEnded = [](Car *) { TheAudioRaceRecord.CameraEventEnds++; };
}
