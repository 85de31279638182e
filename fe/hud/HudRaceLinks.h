#pragma once
// Installs the HUD's and the race-end screens' entries of the race links.
void InstallHudRaceLinks();

struct PlayerHud;
// The printed-lines part of a player's HUD made by these links (null for null).
PlayerHud *PlayerHudLines(void *hud);
