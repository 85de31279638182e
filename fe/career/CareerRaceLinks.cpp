/*
 * Connects the race code to the career by filling its table of callbacks. Each callback either
 * answers from one global record of flags and counters or notes the request there; quits, race
 * ends and idle resets are also passed on to the global career record. The career mode is asked at
 * every call rather than at installation, so the table stays right when the mode changes later.
 */
#include "fe/career/CareerRaceLinks.h"

#include "fe/career/CareerSaveData.h"
#include "fe/career/ProfileRaceEnd.h"
#include "feng/FEDatabase.h"
#include "race/RaceLinks.h"

CareerRaceRecord TheCareerRaceRecord;

static CareerRaceRecord &R() { return TheCareerRaceRecord; }

void InstallCareerRaceLinks()
{
    RaceCareerLinks &l = gRaceCareerLinks;
    l.IsActive = [] { return TheFEDatabase.IsCareerMode(); };
    l.SetMenuFlag = [](bool on) { R().MenuFlag = on ? 1 : 0; };
    l.EnterRaceInProgress = [] { R().RaceInProgressNotices++; };
    l.OpenMessageBox = [](int) { R().MessageBoxOpens++; };
    l.CloseMessageBox = [] { R().MessageBoxCloses++; };
    l.OpenStatus = [](int) { R().StatusOpens++; };
    l.CloseStatus = [] { R().StatusCloses++; };
    l.TakeEngageInfo = [](const TrackPathZone *zone) {
        // The mode is tested first, so outside career mode no marker is looked up or selected.
        return TheFEDatabase.IsCareerMode() && TheCareerSaveData.SelectMarkerAtZone(zone);
    };
    l.RaceQuit = [] {
        R().RaceQuits++;
        if (TheFEDatabase.IsCareerMode())
            TheCareerSaveData.AbortCareerRace();
    };
    l.RaceEnded = [] {
        R().RacesEnded++;
        if (TheFEDatabase.IsCareerMode())
        {
            // The scene named for after the race has no player here yet: only the career's
            // settling of the race counts.
            char scene[64];
            // The race is settled before BackInFreeRoam, which rebuilds the markers from the
            // career's state and so must find the result already in.
            TheCareerSaveData.EndCareerRace(scene);
            TheCareerSaveData.BackInFreeRoam();
        }
    };
    // This entry belongs to the front end's table, not to the career table filled around it.
    gRaceFrontEndLinks.TakeRaceResults = TakeFinishedRaceResults;
    l.ResetAfterIdle = [] {
        R().IdleResets++;
        if (TheFEDatabase.IsCareerMode())
            TheCareerSaveData.Reset(true);
    };
    l.IsTutorial = [] { return R().Tutorial != 0; };
    l.GetTutorialPackage = [] { return "UI_Tutorial.fng"; };
    l.TutorialAsksTuning = [] { return R().TutorialAsksTuning != 0; };
    l.TutorialAsksDyno = [] { return R().TutorialAsksDyno != 0; };
    l.TutorialAsksCamera = [] { return R().TutorialAsksCamera != 0; };
    l.AdvanceTutorial = [] { R().TutorialAdvances++; };
}
