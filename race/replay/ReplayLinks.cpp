/*
 * Holds the replay code's table of callbacks, preset to functions that do nothing, so an entry can
 * be called before its owner installs a real one.
 */
#include "race/replay/ReplayLinks.h"

static void NoMessage(uint32_t) {}
static void NoOption(int, int, int) {}
static void Nothing() {}
static void NoBlock(SnapshotStream *) {}

static const ReplayLinks kNeutralReplayLinks = {
    .SendFrontEndMessage = NoMessage, .ApplyOptionEvent = NoOption, .ReturnMenuToPresent = Nothing,
    .OnSnapshotRestored = Nothing, .SnapshotRaceParameters = NoBlock, .SnapshotRaceCoordinator = NoBlock,
};

ReplayLinks gReplayLinks = kNeutralReplayLinks;

void ResetReplayLinks()
{
    gReplayLinks = kNeutralReplayLinks;
}
