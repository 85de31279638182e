#pragma once
// Installs what the race coordinator and the players ask of the front end's
// package stack and database and of the program's game flow, and the entries
// of the HUD, animation, audio and career owners.
void InstallRaceScreenLinks();

// The track switch after the old track is unloaded: the career's engaged event, when free roam
// was left for it, becomes the race to load.
void LaunchNextCareerEvent();
