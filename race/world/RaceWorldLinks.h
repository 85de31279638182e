#pragma once
// What the race gives the track world: the coordinator's state and messages,
// the race's participants and the direction it runs in.

// Installs the race's functions in the track world's links.
void InstallRaceWorldLinks();
