#pragma once
// Global and front-end loading: what the whole run keeps (loaded during
// start-up) and the game-flow steps that load and unload the front end.

#include <cstdint>

#include "base/files/ResourceFile.h"

enum
{
    NUM_CAR_PART_GEOMETRY_PACKS = 11,
    CAR_LOADER_START_MEMORY = 9000 * 1024,
    // A wheel part whose name is longer than this would not fit the pack name.
    MAX_WHEEL_PACK_PART_NAME = 482,
};

// The car-part geometry packs, in walk order (the wheel packs follow them).
extern const char *const CarPartGeometryPackNames[NUM_CAR_PART_GEOMETRY_PACKS];

// Start-up: the global bundles and the loading screen.
void LoadGlobalA();
void LoadGlobalB();
// Frees the global memory file when it is still held (end of start-up).
void ReleaseGlobalMemoryFile();

// The car-part and wheel geometry packs: 0 queues the car-headers memory file;
// 1 loads the packs and releases that memory file; 2 unloads the packs; 3
// deactivates their models; 4 activates them (waiting for each pack first).
void CarGeometryPacks(int mode);
// Calls visit with every pack name in walk order: the car-part packs, then one
// "CARS\WHEELS\GEOMETRY_%s.BIN" per wheel part of the part database. Returns
// the number of names visited.
int ForEachGeometryPack(void (*visit)(const char *name, void *user), void *user);

// Game-flow steps of the front end, in chain order.
void LoadingFrontEnd(int32_t argument);
void GameFlowLoadingFrontEndPart2(int32_t argument);
void GameFlowLoadFrontEndAudio(int32_t argument);
void BeginWaitForFrontEnd(int32_t argument);
void WaitForFrontEnd(int32_t argument);
void EndGameFlowLoadingFrontEnd(int32_t argument);
void UnloadingFrontEnd(int32_t argument);
// Makes the next front-end load the run's first again (it starts the boot sequence).
void ResetFirstFrontEndStart();

// The showroom platform bundle of the next front-end load, written into the
// buffer: "FRONTEND\PLATFORMS\SHOWROOM.BIN" unless the front end shows another
// package than "UI_Main.fng" and has chosen a platform (or asked once for the
// crib, a request this clears).
const char *ChooseFrontEndPlatformBundle(char *buffer, int size);

// Game data that cannot be loaded is reported on the alert channel, naming the
// file. The global bundles and the front-end bundle are required, and so is
// the track's region bundle when it is there but refused: with the
// exit switch on (the program sets it at start-up) their failure ends the run
// cleanly with exit code 1; with it off the loading goes on without them.
// Reads that never complete (base/files/ReadWait.h) are a required failure of
// the file waited for: the waits give up and the run ends instead of hanging.
void SetExitOnGameDataFailure(bool on);
// A required file failed to load; its name (empty when none failed).
bool HasGameDataFailed();
const char *GetFailedGameDataFile();
void ClearGameDataFailure();
// Shuts the platform down and ends the process with exit code 1.
[[noreturn]] void ExitOnGameDataFailure();
// Says which front-end package could not be loaded (its screen cannot be shown), shuts the platform
// down and ends the process with exit code 1.
[[noreturn]] void ExitOnPackageFailure();
// A wait whose reads stalled: reports the file it waited for as a required failure.
void ReportStalledGameData();
// The game flow's loading stalled: reports it and stops the flow at
// "GameFlowStopForMissingData", which ends the run when the exit switch is on.
// False when the flow was stopped for a stall already.
bool StopGameFlowForStalledRead();
// When a required file has failed and the exit switch is on, stops the game
// flow at "GameFlowStopForMissingData" (which ends the run) and returns true;
// otherwise false, and the loading goes on.
bool StopGameFlowForFailedData();

// Reports a file that cannot be loaded on the alert channel, naming it; a
// required file's failure is remembered (the first one named).
void ReportGameDataFailure(const char *file, const char *why, bool required);
// Creates a bundle and begins its load with a completion. A missing or empty
// file is reported at once (its bundle still finishes, with no chunks); null
// (reported) when no bundle record is free: no completion will come.
ResourceFile *StartGameBundle(const char *name, int category, int flags, ResourceFileCallback callback,
                              void *argument, bool required);
// Looks at a finished bundle: true when it loaded its chunks; a refused one is reported.
bool CheckGameBundle(const ResourceFile *bundle, const char *name, bool required);

// A file read whole and registered so that opens of the files inside it are
// served from memory.
struct HeldMemoryFile
{
    const char *Name;
    void *Image;
    int32_t Size;
    int32_t State;
};
// Queues the whole file into a buffer of its size (a missing file is reported,
// not required: the files inside are also in the data folder).
void QueueMemoryFile(HeldMemoryFile *file);
// Waits for its read, unlinks it from the memory-file list and frees it; when
// the read never completes, the buffer stays.
void ReleaseMemoryFile(HeldMemoryFile *file);

// Whether each memory file is held (queued or registered).
bool IsGlobalMemoryFileHeld();
bool IsFrontEndMemoryFileHeld();
bool IsCarHeadersMemoryFileHeld();
// Front-end bundles loaded and not yet unloaded.
int CountFrontEndBundles();
