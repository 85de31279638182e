#pragma once
// Installs the HUD's and the race-end screens' entries of the race links.
void InstallHudRaceLinks();
