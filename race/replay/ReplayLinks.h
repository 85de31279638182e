#pragma once
#include <cstdint>

struct SnapshotStream;

// What the replay manager asks of the subsystems above it: the front end's
// at-present message and in-race options, the replay menu, the cameras and
// players after a restore, and the game state it snapshots beyond its input.
// The owners install their entries at start-up; until then each does nothing.
struct ReplayLinks
{
    void (*SendFrontEndMessage)(uint32_t message);
    // Applies an in-race option change (kinds 0..3) through the in-race screens.
    void (*ApplyOptionEvent)(int kind, int player, int value);
    // The replay menu, when open, returns to the present.
    void (*ReturnMenuToPresent)();
    // A restored snapshot: the camera editor's record is cleared, the players'
    // cameras return to normal and the players stamp their restore time.
    void (*OnSnapshotRestored)();
    // The game state beyond the input stream and the joystick block, in the
    // snapshot's order: the race parameters (before the input stream) and the
    // race coordinator with the world, the race, the cars and the players.
    void (*SnapshotRaceParameters)(SnapshotStream *stream);
    void (*SnapshotRaceCoordinator)(SnapshotStream *stream);
};
extern ReplayLinks gReplayLinks;

// Puts every entry back to its neutral answer.
void ResetReplayLinks();
