#pragma once
// What the race asks of the career and the tutorial: the in-race menu flag,
// the message box and status screen, the race-in-progress and quit notices,
// the reset after an idle timeout, and the tutorial's questions.
// STAND-IN: the career's and the tutorial's race handling replace this record; it keeps what it
// is asked, and the tutorial answers as a test sets it.
#include <cstdint>

struct CareerRaceRecord
{
    uint8_t Active;
    uint8_t MenuFlag;
    int32_t RaceInProgressNotices;
    int32_t MessageBoxOpens, MessageBoxCloses;
    int32_t StatusOpens, StatusCloses;
    int32_t RaceQuits;
    int32_t IdleResets;
    uint8_t Tutorial;
    uint8_t TutorialAsksTuning, TutorialAsksDyno, TutorialAsksCamera;
    int32_t TutorialAdvances;
};

extern CareerRaceRecord TheCareerRaceRecord;

// Installs the career and tutorial entries of the race links.
void InstallCareerRaceLinks();
