#pragma once
// Race launches: each fills the race set-up record (the race kind's flags,
// counts and track, then the drivers) and asks the game flow for the race.

#include "fe/race/launch/SkipFESettings.h"

#include <cstdint>

enum
{
    // Front-end race kinds (the database's sub-state).
    RACE_KIND_CIRCUIT = 0,
    RACE_KIND_SPRINT = 1,
    RACE_KIND_DRAG = 2,
    RACE_KIND_DRIFT = 3,
    RACE_KIND_HRL = 4,
    RACE_KIND_SHORT_TRACK = 5,
    RACE_KIND_NONE = 6,
    RACE_KIND_LAPS = 7,
    RACE_KIND_BREAKAWAY = 8,
    RACE_KIND_FREE_ROAM = 9,
    RACE_KIND_STREET_CROSS = 10,
    RACE_KIND_DRIFT_RUN = 11,
    RACE_KIND_SPECIAL = 12,
    TEST_TRACK_EVENT = 4000,
};

// 4091..4094 by i & 3: the four free-roam start events of a breakaway.
int RaceSlotPresetId(int32_t i);

// The launch of the race the front end set up (the race kind's routine),
// then the game flow leaves the front end.
void LaunchRaceFromFE();
// The test track in free roam for player 1 with three opponents and traffic
// level 3, then the game flow's call for a race.
void LaunchTestTrack();
// The same set-up without a game-flow call (a track switch outside the front end).
void RelaunchTestTrack();
// The online race from the room's settings (its race kind, track, laps,
// direction and RBRKR): one human, no opponents, no traffic; no game-flow call.
void LaunchOnlineRace();
// The shop's test drive (by the shop's test-drive kind) or its dyno run. The ride carries the
// tuning being edited in the shop when a tuning visit runs (gRaceLaunchLinks).
void LaunchTuningTestDrive(bool dyno, int testDriveKind);

struct TuningSettingValues;
// What the launches read of the shops above them: the tuning values being edited in a tuning
// visit (false when no visit runs: the ride keeps the values of its tuning set). The program
// installs it (shell's InstallShopLinks); until then no visit runs.
struct RaceLaunchLinks
{
    bool (*GetEditedTuning)(TuningSettingValues *values);
};
extern RaceLaunchLinks gRaceLaunchLinks;
void ResetRaceLaunchLinks();
// The launch from the boot record (the program's boot to race).
void SkipFE();
// The same from given settings.
void SkipFE(const SkipFESettings &settings);
// Sets the boot-to-race flag and requests region loading for a recorded race
// whose set-up the joylog's race snapshot has restored.
void StartRaceFromReplaySnapshot();

// The set-up routines of the race kinds.
void SetupCircuitRace();
void SetupShortTrackRace();
void SetupHrlRace();
void SetupDragRace();
void SetupDriftRace();
void SetupRaceKind11();
void SetupBreakawayRace(bool nextRace);
void SetupTestTrackRace();
