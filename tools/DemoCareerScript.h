// "DemoCareer.inputscript" and "DemoCareerCheck.inputscript": a career played on the pad from the
// main menu, and the run that loads what it saved.
#pragma once

#include "tools/DemoData.h"
#include "tools/DemoRaceDriver.h"

#include <string>
#include <vector>

// The career's script up to free roam: the boot screens pass, the splash is pressed, the menu's
// strip steps to the career, the start screen's new career, the prologue's movie skipped, and the
// phone that opens on the intro's instruction read and closed by accept. It ends with the wait
// the free-roam drive counts its frames from.
std::string BuildDemoCareerLeadIn();

void AppendDemoCareerScripts(std::vector<DemoFile> &files);
