#pragma once
// Installs what the race coordinator and the players ask of the front end's
// package stack and database and of the program's game flow, and the entries
// of the HUD, animation, audio and career owners.
void InstallRaceScreenLinks();
