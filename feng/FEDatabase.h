#pragma once
// The front end's database: profiles, garage and game settings. The profile records, the user
// record and the profile blob are the car data model's (ProfileDatabase).

#include "cars/garage/ProfileDatabase.h"

#include <cstdint>

enum
{
    GAME_MODE_QUICK_RACE = 2,
    GAME_MODE_ONLINE = 8,
    GAME_MODE_ONLINE_LOBBY = 512,
    FE_SUB_STATE_CAREER_RACE = 9,    // game mode 2 in this sub-state counts as career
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

struct FEDatabase : ProfileDatabase
{
    int32_t SubState;                // the race sub-kind of the game mode
    const uint8_t *RecordTable;      // the table the current record belongs to, and its count
    int32_t RecordCount;
    const uint8_t *CurrentRecord;    // null when none
    uint8_t ModeFlag;
    FEKeyboardRequest KeyboardRequest;

    FEDatabase();

    // The database defaults at start-up.
    void Init();

    // The package the race-end screens return to: "UI_Main.fng" when forced or in game modes 1
    // and 2, "UI_QRModeSelect.fng" in mode 4, "PC_OL_Lobby.fng" in modes 8 and 512, else
    // "UI_Main.fng".
    const char *GetReturnPackageName(bool forced) const;
    // Career (game mode 1, or 2 in sub-state 9) with a current record inside its table.
    bool HasCurrentRecordInMode() const;
    // Career (as above) with the mode flag set.
    bool IsModeFlagged() const;
    // Game mode 1, or 2 in sub-state 9.
    bool IsCareerMode() const;
    // Career free roam: game mode 1, or game mode 2 with race kind 9 (the sub-state).
    bool IsFreeRoamMode() const
    {
        return GameMode == GAME_MODE_CAREER || (GameMode == GAME_MODE_QUICK_RACE && SubState == FE_SUB_STATE_CAREER_RACE);
    }
};

extern FEDatabase TheFEDatabase;
