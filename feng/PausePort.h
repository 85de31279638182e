#pragma once
// Questions about the pad port that paused the race: whose it is, and whether that player may use
// the pause now. The race's input owners are its two players (each with a pad port, a pre-race
// flag and the real time of its last input); the pausing port is the race coordinator's.

// The pad port of player 0 or 1; -1 when the race has no such player.
int GetPortOfPlayer(int index);
// False when the pausing port is player 0's; otherwise true exactly when it is player 1's. True
// when the race has neither player.
bool IsSecondPlayerPausing();
// The player whose port is the pausing port may use the pause unless its pre-race flag is set
// outside free roam; false when no player has that port (or no race runs).
bool CanPausingPlayerUsePause();
// True when the player's last input was not at the current real time and the pausing port's pad
// is connected; false for a player the race does not have.
bool HasPauseInput(int owner);
