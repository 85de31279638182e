#pragma once
// The front end's database: profiles, garage and game settings. The profile records, the user
// record and the profile blob are the car data model's (ProfileDatabase).

#include "cars/garage/ProfileDatabase.h"
#include "feng/RaceOptions.h"

#include <cstdint>

enum
{
    GAME_MODE_CAREER_MENUS = 2,
    GAME_MODE_ONLINE = 8,
    GAME_MODE_ONLINE_LOBBY = 512,
    FE_SUB_STATE_CAREER_RACE = 9,    // game mode 2 with this race type counts as career
    FE_DATABASE_RECORD_SIZE = 3364,  // the records of the current-record table
};

// What the on-screen keyboard is asked to edit: the messages it answers with (cancel -1: back
// does nothing), the maximum length, the text mode, the caller's 256-character buffer and the
// title shown above the keys.
struct FEKeyboardRequest
{
    uint32_t AcceptMessage = 0xAE83B9DBu;
    uint32_t CancelMessage = 0x6A97B51Fu;
    int32_t MaxLength = 64;
    int32_t Mode = 0;
    char *Buffer = nullptr;
    const char *Title = nullptr;
};

enum
{
    FE_RACE_KIND_FREE_ROAM = 9,
    FE_RACE_KIND_BREAKAWAY = 8,
};

enum
{
    FE_DRIVE_CAMERA_DEFAULT = 3,  // a fresh profile's drive camera: the near chase view behind the car
    FE_DRIVE_CAMERA_DRIFT = 4,
};

// One player's launch settings: the controller port and configuration
// index, the drive camera 0..4 (4: the drift camera) and option bytes; with
// them the profile's name (and whether it was set), drag option and difficulty 0..2.
struct FEPlayerSettings
{
    int32_t Port;
    int32_t ConfigIndex;
    int32_t CameraMode = FE_DRIVE_CAMERA_DEFAULT;
    uint8_t OptionBytes[2];
    uint8_t DragOption;
    uint8_t Difficulty;
    char Name[33];
    uint8_t NameSet;
};

struct FEDatabase : ProfileDatabase
{
    const uint8_t *RecordTable;      // the table the current record belongs to, and its count
    int32_t RecordCount;
    const uint8_t *CurrentRecord;    // null when none
    uint8_t ModeFlag;
    FEKeyboardRequest KeyboardRequest;
    FEPlayerSettings PlayerSettings[2];
    uint8_t LanHost = 0;             // this machine hosts the LAN game (set by the LAN pages)
    // The lobby room's search settings beside the room's own (game type, ranked, race breaker and
    // collisions are the user record's): any car class; the filters were changed; 1 while a join
    // from the games list is under way, 0 while a game is being created.
    uint8_t OnlineAnyClass = 0;
    uint8_t OnlineFiltersChanged = 0;
    int32_t OnlineJoinFlag = 0;
    char LanLobbyAddress[32] = "127.0.0.1"; // the LAN lobby the LAN pages chose, as dotted text
    int32_t LanLobbyPort = 9900;

    FEDatabase();
    // The profiles' members the front end constructs: both race options blocks in their
    // construction state.
    void ConstructMembers();

    // The race options the front end sets up: player 1's block of the profile. The race type in
    // it is the race kind of the game mode.
    RaceOptions GetRaceOptions() { return RaceOptions(Profiles[0].RaceOptions); }
    int GetRaceType() const { return RaceOptions(const_cast<uint8_t *>(Profiles[0].RaceOptions)).GetRaceType(); }
    // Player 0's or 1's selected garage car (its key in the race options) fills the ride; null
    // when the player has no car with that key, else what the car's ride building returns.
    const CarPart *GetPlayerRideInfo(int player, RideInfo *ride, int flags);

    // The database defaults at start-up.
    void Init();
    // A fresh profile: both players' parts reset, each named by its language string (player 1
    // 0xD87133BC, player 2 0xD87133BD, the fallback text when missing), with the default jukebox
    // playlist handed to the music. Needs the language loaded for the names.
    void SetDefaults();

    // The chase camera type a player's drive camera asks for: drive cameras 0..4 show the
    // chase camera's types 2, 4, 1, 0 and 5; any other value, or a player other than 0 and 1,
    // shows type 0.
    int GetPlayerChaseView(int player) const;
    // Moves a player's drive camera by direction (+1 next, -1 previous), wrapping over 0..last
    // (3, or 4 where the drift camera is offered).
    void StepPlayerChaseView(int player, int direction, int last);

    // The player's name: the profile's, or, while the profile has none, the text of the player's
    // default-name label ("DEFAULT_PLAYER_NAME_1" for player 0, "..._2" for player 1); "" without
    // either.
    const char *GetPlayerNameOrDefault(int player) const;
    // The name a local human player goes by on the race's screens: the first player's name as
    // above; the second player (who has no profile of its own here) the text of its own label, or
    // its default name's text without one.
    const char *GetLocalPlayerName(int player) const;

    // The package the race-end screens return to: "UI_Main.fng" when forced or in game modes 1
    // and 2, "UI_QRModeSelect.fng" in mode 4, "PC_OL_Lobby.fng" in modes 8 and 512, else
    // "UI_Main.fng".
    const char *GetReturnPackageName(bool forced) const;
    // Career (game mode 1, or 2 with race type 9) with a current record inside its table.
    bool HasCurrentRecordInMode() const;
    // Career (as above) with the mode flag set.
    bool IsModeFlagged() const;
    // Game mode 1, or 2 with race type 9.
    bool IsCareerMode() const;
    // A breakaway of the quick race: game mode 4 with race kind 8 (the race type).
    bool IsQuickRaceBreakaway() const { return GameMode == GAME_MODE_QUICK_RACE && GetRaceType() == FE_RACE_KIND_BREAKAWAY; }
    // Career free roam: game mode 1, or game mode 2 with race kind 9 (the race type).
    bool IsFreeRoamMode() const
    {
        return GameMode == GAME_MODE_CAREER || (GameMode == GAME_MODE_CAREER_MENUS && GetRaceType() == FE_SUB_STATE_CAREER_RACE);
    }
};

extern FEDatabase TheFEDatabase;
