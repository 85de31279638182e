#pragma once
// What the race gives the track world: the coordinator's state and messages,
// the race's participants and the direction it runs in, and the cars a streaming
// position follows.

// Installs the race's functions in the track world's links.
void InstallRaceWorldLinks();
