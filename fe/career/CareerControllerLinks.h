#pragma once
// Installs what the race, the HUD, the front end's service step and the customisation screens ask
// of the career controller: the player's zones, the free-roam entries of the race rules, the
// career's per-frame update, the cash and the current event, and the HUD's career read-outs.
// Outside career mode every entry answers as if no career ran.
void InstallCareerControllerLinks();
