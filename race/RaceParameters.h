#pragma once
// The race set-up record: what the next race will be. The front end fills it;
// loading the front end resets it to its defaults.

#include <cstdint>

class DriverInfo;

enum
{
    RACE_MAX_DRIVERS = 22,
    RACE_DRIVER_HUMAN = 1,
    RACE_DRIVER_COMPUTER = 2,
};

// The car-loading state of one racer (a driver of the array), kept by the track loading.
struct RaceRacerLoad
{
    uint8_t Skipped;           // takes no car in this race
    uint8_t PreloadedTraffic;  // drives a traffic car that is loaded already
    uint8_t Loaded;            // its car has loaded
    int32_t CarHandle;         // the car loader's handle (0: none)
};

// STAND-IN: the race rules' race parameters replace the fields from TrackNumber on and the
// driver array; the front end's race set-up writes them as named here, the world reads
// the game mode, the laps, the local players and the race kind flags, the physics mover the
// race kind flags and the AI skill, the region and track loading the direction, the drag,
// drift and tuning flags and the racers' loading state.
struct RaceParameters
{
    int32_t NumRacers;   // racers in the race, the player included
    int32_t RaceKind;    // 0: free roam; 1: circuit
    int32_t EventId;     // -1: chosen from the race kind
    int32_t TrackNumber = 0;
    int32_t OptionWords[3] = {};
    uint8_t Started = 0;
    uint8_t TrackOption = 0;     // the track's option byte
    uint8_t Laps = 0;
    uint8_t Direction = 0;
    uint8_t RaceFlags[2] = {};   // set by the race options kind: [0] for kind 2, [1] for kind 4
    int32_t ModeValue = 0;
    int32_t SecondModeValue = 0;
    int32_t ThirdModeWord = 0;
    DriverInfo *Drivers[RACE_MAX_DRIVERS] = {};
    int32_t NumDrivers = 0;
    int32_t NumHumanDrivers = 0;
    int32_t NumComputerDrivers = 0;
    int32_t GameMode = 1;        // 0 free roam, 1 race, 2 lap-time target, 3 knockout, 5 online, 7 get-away, 8 dyno
    int32_t NumPlayers = 1;      // human players on this machine
    uint8_t DragRace = 0;
    uint8_t DriftTypeRace = 0;
    uint8_t RaceKindFlags[6] = {}; // the third marks a special race, the fourth a short-track race, the fifth a drift variant
    int32_t AiSkill = 0;           // 0..2 of the race options
    uint8_t PerformanceTuning = 0;   // a performance-tuning run (the dyno)
    RaceRacerLoad RacerLoads[RACE_MAX_DRIVERS] = {};  // by driver index

    // Fills the record with its defaults (no drivers).
    void SetDefaults();
    // Copies a driver in (at most 22) and counts the human and computer ones; false when full.
    bool AddDriver(const DriverInfo &driver);
    // The driver of a participant index; null outside the drivers.
    DriverInfo *GetDriverInfo(int index) const;
    // The race kinds the drivers and the AI ask about. The stand-in has one
    // drift flag and no overrides of the race coordinator.
    bool IsDragRace() const { return DragRace != 0; }
    bool IsDriftRace() const { return DriftTypeRace != 0; }
    bool IsDriftTypeRace() const { return !IsDragRace() && IsDriftRace(); }
    bool IsSpecialRace() const { return RaceKindFlags[2] != 0; }
    bool IsDriftVariantRace() const { return RaceKindFlags[4] != 0; }
    // The driver of human player 0 or 1; null when unset.
    DriverInfo *GetPlayerDriverInfo(int player) const;
    void ClearDrivers();
    // True when the race plays no intro scene (free roam).
    bool SkipsIntroNIS() const;
};

extern RaceParameters TheRaceParameters;
