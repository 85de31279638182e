#pragma once
// Connects the track world to the subsystems above it: fills its name hashes and
// installs the physics', race's, AI's and renderers' functions in its links,
// and the world animations' objects for the world sounds.
// Start-up calls it once, before the first bundle loads.

void InstallWorldGameLinks();
