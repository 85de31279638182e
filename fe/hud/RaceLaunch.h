#pragma once
// Races started without the front end.

// Starts a race from the boot-to-race settings (ends by requesting region loading).
void SkipFE();
// Sets the boot-to-race flag and requests region loading for a recorded race.
void StartJoylogSnapshotRace();
