#pragma once
// Players: the per-frame player updates the main loop runs.

// Sets each player's control mode from the race coordinator's state.
void UpdatePlayerModes();
// Per-player per-frame update (HUD, cameras).
void UpdatePlayers();
