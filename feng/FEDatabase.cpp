#include "feng/FEDatabase.h"

FEDatabase TheFEDatabase;

FEDatabase::FEDatabase()
    : SubState(0), RecordTable(nullptr), RecordCount(0), CurrentRecord(nullptr), ModeFlag(0), RaceOptions(),
      PlayerSettings()
{
    for (int i = 0; i < 2; i++) PlayerSettings[i].Port = i;
}

void FEDatabase::Init()
{
    GameMode = 0;
    SubState = 0;
    CurrentRecord = nullptr;
    ModeFlag = 0;
    ResetUserRecord();
}

const char *FEDatabase::GetReturnPackageName(bool forced) const
{
    if (forced || GameMode == GAME_MODE_CAREER || GameMode == GAME_MODE_CAREER_MENUS)
        return "UI_Main.fng";
    if (GameMode == GAME_MODE_QUICK_RACE)
        return "UI_QRModeSelect.fng";
    if (GameMode == GAME_MODE_ONLINE || GameMode == GAME_MODE_ONLINE_LOBBY)
        return "PC_OL_Lobby.fng";
    return "UI_Main.fng";
}

bool FEDatabase::IsCareerMode() const
{
    return GameMode == GAME_MODE_CAREER || (GameMode == GAME_MODE_CAREER_MENUS && SubState == FE_SUB_STATE_CAREER_RACE);
}

bool FEDatabase::HasCurrentRecordInMode() const
{
    if (!IsCareerMode() || CurrentRecord == nullptr || RecordTable == nullptr || RecordCount <= 0)
        return false;
    const uint8_t *end = RecordTable + (size_t)RecordCount * FE_DATABASE_RECORD_SIZE;
    return CurrentRecord >= RecordTable && CurrentRecord < end &&
           (size_t)(CurrentRecord - RecordTable) % FE_DATABASE_RECORD_SIZE == 0;
}

bool FEDatabase::IsModeFlagged() const
{
    return IsCareerMode() && ModeFlag != 0;
}
