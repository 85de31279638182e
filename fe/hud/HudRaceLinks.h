#pragma once
// Installs the HUD's entries of the race links (the race-end screens install theirs).
void InstallHudRaceLinks();
