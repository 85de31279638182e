#include "feng/FEDatabase.h"

#include "audio/AudioNotification.h"
#include "audio/music/MusicPathController.h"
#include "base/FEHashFormat.h"
#include "cars/garage/GarageLinks.h"
#include "cars/garage/GarageLists.h"
#include "feng/text/LocalisedText.h"

// The label of the name the second local player goes by on the race's screens.
static const uint32_t kSecondPlayerNameLabel = 0xD87133BDu;

FEDatabase TheFEDatabase;

FEDatabase::FEDatabase()
    : RecordTable(nullptr), RecordCount(0), CurrentRecord(nullptr), ModeFlag(0), PlayerSettings()
{
    for (int i = 0; i < 2; i++)
        PlayerSettings[i].Port = i;
    ConstructMembers();
}

void FEDatabase::ConstructMembers()
{
    // The options record and the garage are the profile record's own (constructed with it).
    for (PlayerProfile &profile : Profiles)
        RaceOptions(profile.RaceOptions).Init();
}

void FEDatabase::Init()
{
    GameMode = 0;
    GetRaceOptions().SetRaceType(0);
    CurrentRecord = nullptr;
    ModeFlag = 0;
    ResetUserRecord();
}

void FEDatabase::SetDefaults()
{
    // The garages first (the race options take their cars from the sponsor list): the stock and
    // sponsor cars, no tuned car, the career slots and the extra cars.
    for (PlayerProfile &profile : Profiles)
        profile.Garage.Reset(0);
    for (int player = 0; player < 2; player++)
    {
        const char *name = GetLanguageString(0xD87133BCu + (uint32_t)player);
        Profiles[player].Reset(player, name != nullptr ? name : "");
        // Both players' options take their cars from player 1's garage.
        RaceOptions(Profiles[player].RaceOptions).SetDefaults(Profiles[0].Garage);
        // The jukebox starts from the track table's places; the music takes the new playlist.
        SetDefaultJukeboxPlaylist(&Profiles[player]);
        // The profile now holds created data: the shops and menus take their snapshot of it and
        // save what changed, as for a loaded profile (without it a fresh profile's customised
        // car was never saved).
        Profiles[player].Loaded = 1;
    }
    UpdateJukeboxPlaylist();
    // A reset profile starts in the menus, with a fresh career: its stage progress bound to the
    // career's stages, stage 0 open to events. Without it a new career found no stage records and
    // offered no event.
    GameMode = GAME_MODE_CAREER_MENUS;
    gGarageLinks.ResetCareerSaveData();
}

int FEDatabase::GetPlayerChaseView(int player) const
{
    static const int kChaseViews[5] = {2, 4, 1, 0, 5};
    if (player < 0 || player > 1) return 0;
    const int32_t camera = PlayerSettings[player].CameraMode;
    return camera >= 0 && camera < 5 ? kChaseViews[camera] : 0;
}

void FEDatabase::StepPlayerChaseView(int player, int direction, int last)
{
    if (player < 0 || player > 1 || last < 0) return;
    const int count = last + 1;
    int32_t &camera = PlayerSettings[player].CameraMode;
    const int from = camera >= 0 && camera < count ? camera : 0;
    camera = ((from + (direction < 0 ? -1 : 1)) % count + count) % count;
}

// The text of a player's default-name label; "" without one.
static const char *DefaultPlayerName(int player)
{
    const char *text = FindLanguageString(FEHashFormat("DEFAULT_PLAYER_NAME_%d", player == 1 ? 2 : 1));
    return text != nullptr ? text : "";
}

const char *FEDatabase::GetPlayerNameOrDefault(int player) const
{
    const char *name = GetPlayerName();
    return name != nullptr && name[0] != 0 ? name : DefaultPlayerName(player);
}

const char *FEDatabase::GetLocalPlayerName(int player) const
{
    if (player != 1) return GetPlayerNameOrDefault(0);
    const char *text = FindLanguageString(kSecondPlayerNameLabel);
    return text != nullptr ? text : DefaultPlayerName(1);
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
    return GameMode == GAME_MODE_CAREER || (GameMode == GAME_MODE_CAREER_MENUS && GetRaceType() == FE_SUB_STATE_CAREER_RACE);
}

const CarPart *FEDatabase::GetPlayerRideInfo(int player, RideInfo *ride, int flags)
{
    if ((player != 0 && player != 1) || ride == nullptr) return nullptr;
    GarageCar *car = Profiles[player].Garage.FindCar(GetRaceOptions().GetSelectedCar(player));
    return car != nullptr ? car->BuildRide(player, ride, flags) : nullptr;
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
