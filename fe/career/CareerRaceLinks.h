#pragma once
// What the race asks of the career and the tutorial: whether a career runs, the in-race menu flag,
// the message box and status screen, the race-in-progress, race-end and quit notices, the reset
// after an idle timeout, and the tutorial's questions. In career mode a quit leaves the career
// race (its result recorded), a finished race left for the world settles the engaged event (won
// or lost) and an idle timeout resets the career; outside it they are only counted. The race's
// results, once final, go through the profile's post-race step (ProfileRaceEnd.h).
// STAND-IN: the mailbox, the status screens and the tutorial replace the rest of this record; it
// keeps what it is asked, and the tutorial answers as a test sets it.
#include <cstdint>

struct CareerRaceRecord
{
    uint8_t MenuFlag;
    int32_t RaceInProgressNotices;
    int32_t MessageBoxOpens, MessageBoxCloses;
    int32_t StatusOpens, StatusCloses;
    int32_t RaceQuits;
    int32_t RacesEnded;
    int32_t IdleResets;
    uint8_t Tutorial;
    uint8_t TutorialAsksTuning, TutorialAsksDyno, TutorialAsksCamera;
    int32_t TutorialAdvances;
};

extern CareerRaceRecord TheCareerRaceRecord;

// Installs the career and tutorial entries of the race links.
void InstallCareerRaceLinks();
