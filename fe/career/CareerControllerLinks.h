#pragma once
// Installs what the race, the HUD and the customisation screens ask of the career controller: the
// player's zones, the free-roam entries of the race rules, the cash and the current event, and the
// HUD's career read-outs. Outside career mode every entry answers as if no career ran.
void InstallCareerControllerLinks();
