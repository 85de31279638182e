/*
 * Builds the option rows of an online room and keeps them in step with the room's settings. The
 * rows hold no settings of their own: their Get and Set work on the one user record that Room
 * returns, and the password rows write into its byte arrays. AddOnlineRaceOptionRows picks rows by
 * race kind and track, and resets the fields whose row is left out. Some constructors also write
 * to the record, so the order in which fields are set and rows are added matters.
 * UpdateOnlinePasswordRows later uses the row numbers kept from the build to enable or disable the
 * password rows.
 */
#include "feng/widgets/OnlineRaceOptionRows.h"

#include <cstring>
#include <new>

#include "base/StringHash.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/RaceOptionRowLinks.h"
#include "feng/widgets/UIWidgetMenu.h"
#include "world/TrackInfo.h"

namespace
{
enum
{
    kPointsRace = 8,
    kShortTrackKind = 2,
    kFourPlayerKind = 4,
    kOnlineUnlockMask = 504, // the career's unlock test of the online direction row
};

const uint32_t kNoYes[2] = {0x0000061Cu, 0x0000F770u};
const uint32_t kPasswordHelp = 0x8BC0B80Cu;
const uint32_t kRoomHelp = 0xDE02CF84u;
const char *const kStars = "*******";

UserRecord &Room()
{
    return TheFEDatabase.User;
}

template <typename Row> int Add(UIWidgetMenu *menu)
{
    // A failed allocation gives 0, the same as a row that was not added, so callers only test for
    // nonzero.
    Row *row = new (std::nothrow) Row(true);
    if (row == nullptr)
        return 0;
    return menu->AddOptionWidget(row, true);
}

template <typename Row> int AddText(UIWidgetMenu *menu)
{
    Row *row = new (std::nothrow) Row(true);
    return row != nullptr ? menu->AddValueWidget(row) : 0;
}

// A toggle that others on the page may show: the package hears of the change.
bool ActAndAnnounce(FERaceOptionRow *row, const char *package, uint32_t message)
{
    // The qualified call runs the base class's Act directly; a plain call would come back through
    // the row's own override to this function and never end.
    if (!row->FERaceOptionRow::Act(package, message))
        return false;
    FEngSendMessageToPackage(RACE_ROW_REFRESH_OPTIONS, package);
    return true;
}
} // namespace

bool IsOnlineRoomMode(int gameMode)
{
    return gameMode == GAME_MODE_ONLINE || gameMode == GAME_MODE_ONLINE_LOBBY;
}

int OnlineLapMinimum(int raceKind)
{
    // The lowest lap count by race kind: kinds 0 and 4 need 2 laps, kinds 3, 5 and 10 need 4, and
    // the rest 1.
    switch (raceKind)
    {
    case 0:
    case 4: return 2;
    case 3:
    case 5:
    case 10: return 4;
    default: return 1;
    }
}

int OnlinePlayersMost()
{
    const UserRecord &room = Room();
    if (room.OnlineRaceKind == kFourPlayerKind)
        return ONLINE_PLAYERS_KIND_4;
    // Kind 2 has the lower limit only on the one short track; on other tracks it falls through to
    // the general maximum.
    if (room.OnlineRaceKind == kShortTrackKind && room.OnlineTrack == RACE_ROW_SHORT_TRACK)
        return ONLINE_PLAYERS_SHORT_TRACK;
    return ONLINE_PLAYERS_MOST;
}

MO_OL_Passworded::MO_OL_Passworded(bool enabled)
    : FERaceOptionRow(ONLINE_ROW_LABEL_PASSWORDED, kNoYes, 1, OPTION_ROW_TOGGLE, enabled)
{
}
bool MO_OL_Passworded::Act(const char *package, uint32_t message) { return ActAndAnnounce(this, package, message); }
int MO_OL_Passworded::Get() const { return Room().Passworded != 0 ? 1 : 0; }
void MO_OL_Passworded::Set(int value) { Room().Passworded = (uint8_t)value; }

// The row keeps a pointer to the field rather than its own copy, so the field must outlive the row
// and have room for ONLINE_PASSWORD_MAX characters plus a terminator.
FEOnlinePasswordRow::FEOnlinePasswordRow(uint32_t label, uint8_t *field, bool enabled)
    : FETextEntryWidget(FE_TEXT_MODE_PASSWORD, 0, 0, 0, 0, 0, 0, 0, 0, (const char *)field, ONLINE_PASSWORD_MAX,
                        enabled),
      RowLabel(label), Field(field)
{
}

void FEOnlinePasswordRow::Refresh()
{
    FEngSetLanguageHash(Main, RowLabel);
    // The same seven stars stand for a password of whatever length, so the row doesn't give its
    // length away.
    if (IsSet())
        FEngPrintfObject(Value, "%s", kStars);
    else
        FEngSetLanguageHash(Value, ONLINE_ROW_NO_PASSWORD);
}

void FEOnlinePasswordRow::Store(const char *typed)
{
    // Clearing one byte more than the copy can fill keeps the text terminated, as strncpy adds no
    // terminator when the source is too long. A null text just clears the password. The text must
    // not point into the field itself, which is wiped first.
    std::memset(Field, 0, ONLINE_PASSWORD_MAX + 1);
    if (typed != nullptr)
        std::strncpy((char *)Field, typed, ONLINE_PASSWORD_MAX);
    Refresh();
}

MO_OL_EnterPassword::MO_OL_EnterPassword(bool enabled)
    : FEOnlinePasswordRow(ONLINE_ROW_LABEL_ENTER_PASSWORD, Room().Block13A, enabled)
{
}

MO_OL_ConfirmPassword::MO_OL_ConfirmPassword(bool enabled)
    : FEOnlinePasswordRow(ONLINE_ROW_LABEL_CONFIRM_PASSWORD, Room().Block13B, enabled)
{
}

MO_OL_PointsToWin::MO_OL_PointsToWin(bool enabled)
    : FERaceOptionRow(RACE_ROW_LABEL_POINTS, nullptr, RACE_OPTIONS_POINTS_INDICES - 1, 0, enabled)
{
}
int MO_OL_PointsToWin::Get() const
{
    const int32_t index = Room().OnlinePointsIndex;
    // The stored index may be out of range, and is then read as the default without being
    // rewritten, so Refresh never looks up a target beyond the table.
    return index >= 0 && index < RACE_OPTIONS_POINTS_INDICES ? index : RACE_OPTIONS_DEFAULT_POINTS_INDEX;
}
void MO_OL_PointsToWin::Set(int value) { Room().OnlinePointsIndex = value; }
void MO_OL_PointsToWin::Refresh()
{
    FEngSetLanguageHash(Main, RowLabel);
    if (Get() == RACE_OPTIONS_NO_POINTS_TARGET)
        FEngSetLanguageHash(Value, RACE_ROW_NO_POINTS_LIMIT);
    else
        FEngPrintfObject(Value, "%$d", RaceOptions::PointsToWinAt(Get()));
}

MO_OL_TimeLimit::MO_OL_TimeLimit(bool enabled)
    : FERaceOptionRow(RACE_ROW_LABEL_TIME_LIMIT, nullptr, RACE_OPTIONS_TIME_INDICES - 1, 0, enabled)
{
}
int MO_OL_TimeLimit::Get() const
{
    const int32_t index = Room().OnlineTimeLimitIndex;
    // An index out of range reads as 0, which Refresh shows as no time limit.
    return index >= 0 && index < RACE_OPTIONS_TIME_INDICES ? index : 0;
}
void MO_OL_TimeLimit::Set(int value) { Room().OnlineTimeLimitIndex = value; }
void MO_OL_TimeLimit::Refresh()
{
    FEngSetLanguageHash(Main, RowLabel);
    if (Get() == 0)
        FEngSetLanguageHash(Value, RACE_ROW_NO_TIME_LIMIT);
    else
        FEngPrintfObject(Value, "%$d %s", RaceOptions::TimeLimitMinutesAt(Get()), GetLanguageString(RACE_ROW_MINUTES));
}

TO_OL_NumLaps::TO_OL_NumLaps(bool enabled) : FERaceOptionRow(RACE_ROW_LABEL_LAPS, nullptr, RACE_ROW_MAX_LAPS, 0, enabled)
{
    // Building the row lifts a stored lap count that is too low for the race kind: with kind 3 and
    // 1 lap stored, First gives 4 and 4 is stored. The kind must therefore be set in the record
    // before the row is made.
    if (Get() < First())
        Set(First());
}
int TO_OL_NumLaps::First() const { return OnlineLapMinimum(Room().OnlineRaceKind); }
int TO_OL_NumLaps::Get() const { return Room().OnlineLaps; }
void TO_OL_NumLaps::Set(int value) { Room().OnlineLaps = (int16_t)value; }

MO_OL_NumPlayers::MO_OL_NumPlayers(bool enabled)
    : FERaceOptionRow(ONLINE_ROW_LABEL_PLAYERS, nullptr, ONLINE_PLAYERS_MOST, 0, enabled)
{
    // Adding this row resets the player maximum to the most the kind and track allow, dropping an
    // earlier choice. The minimum depends on Ranked, which has to be settled beforehand.
    Room().MaxPlayers = (uint8_t)OnlinePlayersMost();
    Room().MinPlayers = Room().Ranked != 0 ? ONLINE_PLAYERS_LEAST_RULES : ONLINE_PLAYERS_LEAST;
}
bool MO_OL_NumPlayers::Act(const char *package, uint32_t message) { return ActAndAnnounce(this, package, message); }
int MO_OL_NumPlayers::First() const { return Room().MinPlayers; }
int MO_OL_NumPlayers::Last() const { return OnlinePlayersMost(); }
int MO_OL_NumPlayers::Get() const { return Room().MaxPlayers; }
void MO_OL_NumPlayers::Set(int value) { Room().MaxPlayers = (uint8_t)value; }
void MO_OL_NumPlayers::Refresh()
{
    // The minimum lives in the record and can change after the row was built, so the value is
    // raised to it before it is shown.
    if (Get() < First())
        Set(First());
    FERaceOptionRow::Refresh();
}

MO_OL_CollisionDetection::MO_OL_CollisionDetection(bool enabled)
    : FERaceOptionRow(ONLINE_ROW_LABEL_COLLISIONS, kNoYes, 1, OPTION_ROW_TOGGLE, enabled)
{
}
bool MO_OL_CollisionDetection::Act(const char *package, uint32_t message)
{
    return ActAndAnnounce(this, package, message);
}
int MO_OL_CollisionDetection::Get() const { return Room().CollisionsOn != 0 ? 1 : 0; }
void MO_OL_CollisionDetection::Set(int value) { Room().CollisionsOn = (uint8_t)value; }

MO_OL_RaceBreaker::MO_OL_RaceBreaker(bool enabled)
    : FERaceOptionRow(ONLINE_ROW_LABEL_RACE_BREAKER, kNoYes, 1, OPTION_ROW_TOGGLE, enabled)
{
}
int MO_OL_RaceBreaker::Get() const { return Room().Rbrkr != 0 ? 1 : 0; }
void MO_OL_RaceBreaker::Set(int value) { Room().Rbrkr = (uint8_t)value; }

// Returns how many rows were added. If each one succeeds, kind 8 gives 8: three password rows,
// points, time limit, players, collisions and race breaker. Kind 3 on a one-way track with another
// layout than 1 gives 6: three password rows, laps, players and collisions. A kind that is turned
// away returns 0 with the kept row numbers already reset.
int AddOnlineRaceOptionRows(UIWidgetMenu *menu, OnlineRoomRows *kept)
{
    UserRecord &room = Room();
    const int kind = room.OnlineRaceKind;
    *kept = OnlineRoomRows();
    // Kinds without an offline builder, and the stunt and free-roam kinds, set nothing up.
    if (kind < 0 || kind > 10 || kind == 6 || kind == 7 || kind == 9)
        return 0;
    int added = 0;
    room.Passworded = 0;
    added += Add<MO_OL_Passworded>(menu) != 0;
    kept->EnterPassword = AddText<MO_OL_EnterPassword>(menu);
    kept->ConfirmPassword = AddText<MO_OL_ConfirmPassword>(menu);
    added += (kept->EnterPassword != 0) + (kept->ConfirmPassword != 0);
    if (kind == kPointsRace)
    {
        added += Add<MO_OL_PointsToWin>(menu) != 0;
        added += Add<MO_OL_TimeLimit>(menu) != 0;
    }
    const TrackInfo *info = TrackInfo::GetTrackInfo(room.OnlineTrack);
    // The direction row needs a known, reversible and unlocked track and a kind other than 8. In
    // the other cases the direction goes back to 0, so a choice made for an earlier track can't
    // linger without a row to change it.
    if (kind == kPointsRace || info == nullptr || !info->Reversible)
        room.OnlineDirection = 0;
    else if (gRaceOptionRowLinks.IsTrackUnlockedByEvents(kOnlineUnlockMask, room.OnlineTrack))
        added += Add<TOTrackDirection>(menu) != 0;
    else
        room.OnlineDirection = 0;
    const int layout = info != nullptr ? info->Layout : 0;
    // These races are fixed at one lap and get no laps row. Kind 3 is fixed only on layout 1; an
    // unknown track counts as layout 0 and so gets the row, with its minimum of 4.
    if (kind == 1 || kind == 2 || kind == kPointsRace || (kind == 3 && layout == 1))
        room.OnlineLaps = 1;
    else
    {
        added += Add<TO_OL_NumLaps>(menu) != 0;
    }
    // Has to come before the players row, whose constructor reads Ranked to choose the minimum.
    room.Ranked = 0;
    added += Add<MO_OL_NumPlayers>(menu) != 0;
    added += Add<MO_OL_CollisionDetection>(menu) != 0;
    room.RoomSetUp = 1;
    if (kind == 3 || kind == 10)
        room.Rbrkr = 0;
    else
        added += Add<MO_OL_RaceBreaker>(menu) != 0;
    return added;
}

void UpdateOnlinePasswordRows(UIWidgetMenu *menu, const OnlineRoomRows &kept)
{
    const UserRecord &room = Room();
    FEWidget *enter = menu->GetRow(kept.EnterPassword);
    FEWidget *confirm = menu->GetRow(kept.ConfirmPassword);
    auto follow = [](FEWidget *row, bool on) {
        // Rows already in the wanted state are left alone, so Enable and Disable run only on a
        // change.
        if (row == nullptr || (row->Enabled != 0) == on)
            return;
        if (on)
            row->Enable();
        else
            row->Disable();
    };
    follow(enter, room.Passworded != 0);
    // Confirming makes sense only once a password has been typed, so this row also waits for a
    // first character in the entered one.
    follow(confirm, room.Passworded != 0 && room.Block13A[0] != 0);
    // The toggle's row number isn't among the kept ones, so it is found by its type; it stays
    // enabled only while PasswordLock is 0.
    for (FEWidget *row = menu->Head; row != nullptr; row = row->Next)
        if (dynamic_cast<MO_OL_Passworded *>(row) != nullptr)
            follow(row, room.PasswordLock == 0);
    // The null check on Current matters: with no current row and a password row that was not
    // found, two nulls would compare equal and bring up the password help.
    const bool onPassword = menu->Current != nullptr && (menu->Current == enter || menu->Current == confirm);
    FEngSetStringLabel(menu->PackageName, FEHashUpper("CAR_STATS"), onPassword ? kPasswordHelp : kRoomHelp);
}
