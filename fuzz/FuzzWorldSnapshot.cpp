// Fuzz target: any bytes read as the image of a whole game-state snapshot, as
// the replay restores one: the race set-up, the replay's input stream, the
// race coordinator's block (the track streamer, the world with its cars, the
// race, the player) and the joystick block; then the same bytes as the replay
// manager's own state. The stream bounds every read by the image's size;
// whatever the game state takes in, the race must then run a frame, hash the
// world, take a snapshot of itself again and be torn down without a fault;
// the avoidables the read made go with it. The demo circuit's world animations
// stand in the world, so the image's "WorldAnimations" block is read into
// their controllers.
#include "base/SnapshotStream.h"
#include "base/core/PrintChannels.h"
#include "fuzz/FuzzWorld.h"
#include "fuzz/FuzzWorldAnimationsSetup.h"
#include "race/world/Avoidable.h"

#include <cstdlib>
#include <cstring>

static const int kImageCapacity = 94208;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static uint8_t image[kImageCapacity];
    static bool ready = false;
    if (!ready)
    {
        // A snapshot may name controllers and states the world reports and
        // passes over; a fuzz run prints nothing per input.
        SysEnablePrintDevice(PRINT_DEV_CONSOLE, false);
        PrepareFuzzWorlds();
        PrepareFuzzWorldAnimations();
        ready = true;
    }
    const size_t n = size < (size_t)kImageCapacity ? size : (size_t)kImageCapacity;
    FuzzGameState game;
    game.Make();
    MakeFuzzWorldAnimations();
    game.AddRace();
    game.AddPlayer();
    const char *const names[2] = {"LAP_SNAPSHOT", "REPLAY_MANAGER_STATE"};
    for (const char *name : names)
    {
        SnapshotStream s;
        s.Init(name);
        s.SetBuffer(image, kImageCapacity);
        memcpy(image, data, n);
        s.Size = (int32_t)n;
        TheReplayManager->RestoreSnapshot(&s);
    }
    if (TheReplayManager->SnapshotFrameCount < 0 || TheReplayManager->SnapshotFrameCount > REPLAY_MAX_SNAPSHOT_FRAMES ||
        TheReplayManager->OptionEventCount < 0 || TheReplayManager->OptionEventCount > REPLAY_MAX_OPTION_EVENTS)
        abort();
    game.Frame();
    TheWorld->ComputeHash();
    TheWorld->ComputeDebugHash();
    TheReplayManager->TakeSnapshot("THE_PRESENT");
    game.End();
    EndFuzzWorldAnimations();
    if (!Avoidable::GetList()->IsEmpty()) abort();
    return 0;
}
