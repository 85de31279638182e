#pragma once
// The race's entries of the replay manager's links: a game-state snapshot
// carries the race parameters and the race coordinator's block (the track
// streamer, the world with its cars, the race and the players).

// Start-up: installs both entries in gReplayLinks.
void InstallRaceReplayLinks();
