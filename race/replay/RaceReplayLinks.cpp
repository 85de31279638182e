#include "race/replay/RaceReplayLinks.h"

#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "race/replay/ReplayManager.h"

static void SnapshotRaceParameters(SnapshotStream *stream) { TheRaceParameters.DoSnapshot(stream); }

// No coordinator, no race state: the block is left out, as the manager's
// reader and writer then agree on it.
static void SnapshotRaceCoordinator(SnapshotStream *stream)
{
    if (TheRaceCoordinator != nullptr) TheRaceCoordinator->DoSnapshot(stream);
}

void InstallRaceReplayLinks()
{
    gReplayLinks.SnapshotRaceParameters = SnapshotRaceParameters;
    gReplayLinks.SnapshotRaceCoordinator = SnapshotRaceCoordinator;
}
