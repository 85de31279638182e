#pragma once
// The race set-up record: what the next (or the running) race is. There is one
// for the whole run; the front end's launchers and the online code fill it
// before the track loads, and the track loading, the race coordinator, the race
// and much of the simulation read it while the race runs. The driver records
// of everybody taking part live in a separate array of 22 that lasts as long as
// the program.

#include <cstdint>

class DriverInfo;
struct SnapshotStream;

enum
{
    RACE_MAX_DRIVERS = 22,
    RACE_DRIVER_HUMAN = 1,
    RACE_DRIVER_COMPUTER = 2,
    RACE_DRIVER_TRAFFIC = 3,
};

// Game modes of the race set-up.
enum RaceGameMode
{
    RACE_MODE_FREE_ROAM = 0,
    RACE_MODE_RACE = 1,
    RACE_MODE_LAP_TARGET = 2,
    RACE_MODE_KNOCKOUT = 3,
    RACE_MODE_ONLINE = 5,
    RACE_MODE_GET_AWAY = 7,
    RACE_MODE_DYNO = 8,
};

// The car-loading state of one racer (a driver of the array), kept by the track loading.
struct RaceRacerLoad
{
    uint8_t Skipped;           // takes no car in this race
    uint8_t PreloadedTraffic;  // drives a traffic car that is loaded already
    uint8_t Loaded;            // its car has loaded
    int32_t CarHandle;         // the car loader's handle (0: none)
};

struct RaceParameters
{
    // What the front end's race set-up and the track loading keep beside the race's own fields.
    int32_t NumRacers;   // racers in the race, the player included
    int32_t RaceKind;    // 0: free roam; 1: circuit
    int32_t EventId;     // the track the loading streams (-1: chosen from the race kind)

    // The race's set-up, in its stored order.
    int32_t TrackNumber;          // 4000 is the test track
    int32_t Direction;            // 1: the track runs backwards
    int32_t TrafficLevel;         // 0..3
    uint8_t Reserved;
    uint8_t ReplayStart;          // started from a recorded race snapshot
    int32_t GameMode;             // RACE_MODE_*
    int32_t PointToPoint;         // the track does not loop
    int32_t VariantCode;          // the race's variant; 2 and 3 pick the catch-up's second gap graphs (0 by default)
    float RollingStart;           // above 0: human racers start rolling
    int32_t LapCount;             // 0 in free roam and get-away races
    int32_t NumPlayers;           // human players on this machine (1 or 2)
    int32_t OpponentCount;
    int32_t RemoteHumanCount;     // remote online drivers in the array
    int32_t RemoteComputerCount;
    uint8_t LocalRacerNumber;     // the local player's grid number online
    uint8_t ByteAfterRacerNumber;
    uint8_t LaunchFlag;           // set by every launcher; read by the car loader
    int32_t FinishLineKey;        // selects among several finish-line markers
    uint8_t DragRace;
    uint8_t DriftTypeRace;
    float FinishTimeout;          // seconds the others get after the first finisher
    // Race-kind flags of the launchers: the third marks a special race, the
    // fourth a short-track race, the fifth a drift variant.
    uint8_t RaceKindFlags[6];
    uint8_t Tutorial;
    uint8_t EarnedNitrous;        // racers earn nitrous from style points or distance
    int32_t PlayerPorts[2];       // input ports of players 1 and 2 (-1: none)
    float FloatAfterPorts;
    int32_t AiSkill;              // 0..2
    int32_t CatchUp;
    float PlayerScales[2];        // per-player AI tuning values of the launchers
    int32_t IntAfterScales;       // the drag opponents' skill (0..2; 3: not a drag race)
    int32_t PlayerDriverIds[2];   // id bytes of the drivers of players 1 and 2 (-1: unset)
    DriverInfo *Drivers;          // the program's array of RACE_MAX_DRIVERS records
    int32_t NumDrivers;           // records in use
    int32_t TargetTime;           // lap-time target (ticks)
    uint8_t LastByte;

    // What the front end's race set-up and the track loading keep beside the race's own fields.
    int32_t OptionWords[3];
    uint8_t Started;
    uint8_t TrackOption;         // the track's option byte
    uint8_t RaceFlags[2];        // set by the race options kind: [0] for kind 2, [1] for kind 4
    int32_t ModeValue;
    int32_t SecondModeValue;
    int32_t ThirdModeWord;
    int32_t NumHumanDrivers;
    int32_t NumComputerDrivers;
    uint8_t PerformanceTuning;   // a performance-tuning run (the dyno)
    // What the race launch sets beside the kind flags: cars take damage, an
    // online race, the online room's RBRKR setting, drift races take
    // opponents (on by default), and the humans' start positions (1-based, 0: none).
    uint8_t DamageOn;
    uint8_t Online;
    uint8_t Rbrkr;
    uint8_t DriftOpponents;
    uint8_t HumanStartPositions[2];
    // A quick launch: the race camera takes its fixed high placement behind
    // the car and no sway of the eye (off by default; not kept in snapshots).
    uint8_t QuickLaunchFlag;
    RaceRacerLoad RacerLoads[RACE_MAX_DRIVERS];  // by driver index

    // Clears every field and sets the defaults: track 2000, 2 laps, one player,
    // seven opponents, 30 s finish time-out, earned nitrous, drift opponents,
    // no player drivers.
    void SetDefaults();
    // Copies a driver into the next free record; a local human also takes the
    // first free player driver id. False (and nothing changed) when all 22 are in use.
    bool AddDriver(const DriverInfo &driver);
    // Removes the first record with the id byte, keeping the array packed.
    void RemoveDriver(int id);
    void ClearDrivers();
    // The record of an index; null outside the records in use.
    DriverInfo *GetDriverInfo(int index) const;
    // The first record in use with the id byte, or null.
    DriverInfo *FindDriver(int id) const;
    // The driver of player 0 or 1; null when its id is unset or not found.
    DriverInfo *GetPlayerDriverInfo(int player) const;
    int GetPlayerDriverId(int player) const;
    // The race kinds the drivers and the AI ask about.
    bool IsDragRace() const { return DragRace != 0; }
    bool IsDriftRace() const { return DriftTypeRace != 0; }
    bool IsDriftTypeRace() const { return !IsDragRace() && IsDriftRace(); }
    bool IsSpecialRace() const { return RaceKindFlags[2] != 0; }
    bool IsShortTrackRace() const { return RaceKindFlags[3] != 0; }
    bool IsDriftVariantRace() const { return RaceKindFlags[4] != 0; }
    bool IsPointToPoint() const { return PointToPoint != 0; }
    bool IsQuickLaunch() const { return QuickLaunchFlag != 0; }
    // Variants 2 and 3 take their own catch-up gap graphs.
    bool HasCatchUpVariant() const { return VariantCode == 2 || VariantCode == 3; }
    // True when the track loader plays no intro scene: free roam, or a race of no laps.
    bool SkipsIntroScene() const;

    // Block "RaceParameters" with the driver records in use. A driver count
    // outside 0..22 is refused (the stream fails) before any record is read.
    void DoSnapshot(SnapshotStream *stream);
};

extern RaceParameters TheRaceParameters;
// The driver records, constructed at program start.
extern DriverInfo TheRaceDrivers[RACE_MAX_DRIVERS];

// Installs what the performance model reads of the race set-up: its race
// kind (drag, drift-type, short-track), so that a ride computed for a race
// gets that race's profile.
void InstallRacePerformanceLinks();
