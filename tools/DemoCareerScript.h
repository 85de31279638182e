// "DemoCareer.inputscript" and "DemoCareerCheck.inputscript": a career played on the pad from the
// main menu, and the run that loads what it saved.
#pragma once

#include "tools/DemoData.h"
#include "tools/DemoRaceDriver.h"

#include <string>
#include <vector>

// The race dialog of the circuit event the career's drive ends in.
#define DEMO_CAREER_RACE_DIALOG "UI_EngageRaceDialog.fng"
// Free roam's drive into the event's start zone begins this many frames after free roam's start,
// when the intro has put the markers up.
constexpr int kDemoCareerRoamDriveStart = 1000;
// The pace the career's race is driven at (vexorun-demodrive --career): a race the player wins.
constexpr DemoDrivePace kDemoCareerRacePace = {34.0f, 22.0f};
// The circuit event's start zone, and the keyboard's engage key (Enter) pressed in it.
extern const char *const kDemoCareerEventZone;
constexpr int kDemoCareerEngageKey = 0x1C;
// The keyboard's world-map key (M) and career-status key (T) in free roam, and the pad's back
// button.
constexpr int kDemoCareerWorldMapKey = 0x32;
constexpr int kDemoCareerStatusKey = 0x14;
constexpr int kDemoCareerBackButton = 3;

// The whole career script: the boot screens pass, the splash is pressed, the menu's strip steps to
// the career, the start screen's new career, the prologue's movie skipped; in free roam the phone
// that opens on the intro's instruction is read and closed, the given drive (frames counted from
// free roam's start) reaches the circuit event's start zone, where the engage key is pressed on
// the given frame (none when negative) and the race dialog is accepted; the race's drive (frames
// from its start); after the race the rest of the run's screens.
std::string BuildDemoCareerInputScript(const std::vector<DemoPadChange> &roam, int engageFrame,
                                       const std::vector<DemoPadChange> &race);

// The recorded drive from free roam's start into the circuit event's start zone
// (vexorun-demodrive <output> --career), and the frame the engage key is pressed on there.
std::vector<DemoPadChange> DemoCareerRoamDrive();
extern const int kDemoCareerEngageFrame;
// The recorded drive of the circuit event's laps, from the race's start.
std::vector<DemoPadChange> DemoCareerRaceDrive();

// The run after it: the save loaded at the splash, the career resumed in free roam, then quit.
std::string BuildDemoCareerCheckInputScript();

// Writes "DemoCareer.inputscript" and "DemoCareerCheck.inputscript" into the demo data set.
void AppendDemoCareerScripts(std::vector<DemoFile> &files);
