/*
 * Reads and writes race settings directly in a byte block that the caller owns, so there is no
 * separate copy to load or flush. RaceOptions turns a race type into a record address and hands
 * out small views (RaceTypeSettings, RaceTrackSettings) whose setters change the block itself, so
 * the block must outlive them. Race type and table indexes are stored unchecked and range-checked
 * when read. Points-race state lies in the extended record, whichever race type is current. Init
 * clears the records, track entries included, while SetDefaults lays the per-type defaults over
 * what the block holds.
 */
#include "feng/RaceOptions.h"

#include "cars/garage/PlayerGarage.h"
#include "cars/garage/SaveBytes.h"

#include <cstring>

// Offsets inside the block, a per-type record, the extended record and a track entry.
static const int AT_RACE_TYPE = 0;
static const int AT_SELECTED_CAR = 4;   // two keys
static const int AT_CATEGORY = 12;
static const int RECORD_PLAYERS = 0;
static const int RECORD_OPPONENTS = 1;
static const int RECORD_SKILL = 2;
static const int RECORD_SPARE_FLAG = 3;
static const int RECORD_TRAFFIC = 4;
static const int RECORD_CATCH_UP = 5;
static const int RECORD_SPARE = 6;
static const int RECORD_TRACK = 8;
static const int EXTENDED_SPARE = 5;
static const int EXTENDED_POINTS_INDEX = 8;
static const int EXTENDED_TIME_INDEX = 12;
static const int EXTENDED_POINTS = 20;
static const int EXTENDED_LEADER = 24;
// Byte 5 holds catch-up in a per-type record but a spare in the extended one, so RaceTypeSettings
// takes the catch-up byte as a pointer of its own.
static const int EXTENDED_CATCH_UP = 25;
static const int EXTENDED_SPARE2 = 26;
static const int EXTENDED_TRACKS = 28;
static const int TRACK_NUMBER = 0;
static const int TRACK_LAPS = 2;
static const int TRACK_REVERSED = 4;
static const int TRACK_KNOCKOUT = 8;
static const int TRACK_SPARE = 9;

// Indexed by the stored points index. The last entry, 255, belongs to the index that means no
// target, which PointsLeader tests before it looks at the value.
static const int kPointsToWin[RACE_OPTIONS_POINTS_INDICES] = {10, 20, 30, 40, 50, 100, 255};
static const int kTimeLimitMinutes[RACE_OPTIONS_TIME_INDICES] = {0, 2, 5, 8, 10};

// Built from single bytes, so the result depends neither on the machine's byte order nor on the
// alignment of the address.
static uint16_t ReadHalf(const uint8_t *at) { return (uint16_t)(at[0] | (at[1] << 8)); }

// Keeps the low 16 bits, low byte first: 4601 (0x11F9) is stored as F9 11, and 65536 would be
// stored as 0.
static void WriteHalf(uint8_t *at, int value)
{
    at[0] = (uint8_t)value;
    at[1] = (uint8_t)(value >> 8);
}

static int32_t ReadWord(const uint8_t *at) { return (int32_t)ReadSaveWord(at); }

static void WriteWord(uint8_t *at, int32_t value) { SaveWriter(at).Word((uint32_t)value); }

int RaceTrackSettings::GetTrackNumber() const { return ReadHalf(Bytes + TRACK_NUMBER); }
void RaceTrackSettings::SetTrackNumber(int track) { WriteHalf(Bytes + TRACK_NUMBER, track); }
int RaceTrackSettings::GetLaps() const { return ReadHalf(Bytes + TRACK_LAPS); }
void RaceTrackSettings::SetLaps(int laps) { WriteHalf(Bytes + TRACK_LAPS, laps); }
int32_t RaceTrackSettings::GetReversed() const { return ReadWord(Bytes + TRACK_REVERSED); }
void RaceTrackSettings::SetReversed(int32_t reversed) { WriteWord(Bytes + TRACK_REVERSED, reversed); }
int RaceTrackSettings::GetLapKnockout() const { return Bytes[TRACK_KNOCKOUT]; }
void RaceTrackSettings::SetLapKnockout(int on) { Bytes[TRACK_KNOCKOUT] = (uint8_t)on; }

// A track entry with no track: 3 laps forward, no knockout.
static void ClearTrack(uint8_t *track)
{
    // The view writes bytes 0 to 8 and the last line below byte 9; bytes 10 and 11 of the 12-byte
    // entry keep their content.
    RaceTrackSettings t(track);
    t.SetTrackNumber(0);
    t.SetLaps(3);
    t.SetReversed(0);
    t.SetLapKnockout(0);
    track[TRACK_SPARE] = 0;
}

// The first bytes every record shares, as a reset leaves them.
static void ResetRecordHead(uint8_t *record)
{
    record[RECORD_PLAYERS] = 1;
    record[RECORD_OPPONENTS] = 3;
    record[RECORD_SKILL] = 1;
    record[RECORD_SPARE_FLAG] = 1;
    record[RECORD_TRAFFIC] = 1;
}

// Covers bytes 0 to 6 and leaves the track entry at byte 8 alone; a caller that wants it cleared
// calls ClearTrack as well.
static void ResetTypeRecord(uint8_t *record)
{
    ResetRecordHead(record);
    record[RECORD_CATCH_UP] = 1;
    record[RECORD_SPARE] = 0;
}

int RaceOptions::GetRaceType() const
{
    const int32_t type = ReadWord(Block + AT_RACE_TYPE);
    return type >= 0 && type < RACE_OPTIONS_TYPE_COUNT ? type : 0;
}

// Stores the type as given; GetRaceType does the range check, so 13 is written but reads back as
// 0.
void RaceOptions::SetRaceType(int type) { WriteWord(Block + AT_RACE_TYPE, type); }

uint32_t RaceOptions::GetSelectedCar(int slot) const
{
    // The slot test matters because the keys lie at 4 and 8, and a slot 2 would reach the list
    // category at 12.
    return slot == 0 || slot == 1 ? ReadSaveWord(Block + AT_SELECTED_CAR + 4 * slot) : 0;
}

void RaceOptions::SetSelectedCar(int slot, uint32_t key)
{
    if (slot == 0 || slot == 1) SaveWriter(Block + AT_SELECTED_CAR + 4 * slot).Word(key);
}

int32_t RaceOptions::GetCarListCategory() const { return ReadWord(Block + AT_CATEGORY); }

void RaceOptions::SetCarListCategory(int32_t category) { WriteWord(Block + AT_CATEGORY, category); }

// Returned by value, but the view points into the block, so setters called on a temporary still
// change the stored settings, even though this method is const.
RaceTypeSettings RaceOptions::GetTypeSettings(int type) const
{
    if (type == RACE_OPTIONS_EXTENDED_TYPE)
    {
        uint8_t *extended = Block + RACE_OPTIONS_EXTENDED_AT;
        // Type 12 gets catch-up from block offset 281 (256 + 25) and the first track entry from
        // 284 (256 + 28).
        return RaceTypeSettings(extended, extended + EXTENDED_CATCH_UP, extended + EXTENDED_TRACKS);
    }
    if (type < 0 || type >= RACE_OPTIONS_TYPE_RECORDS) type = 0;
    // Type 4, for example, starts at 16 + 20 * 4 = 96, with its track entry at 104.
    uint8_t *record = Block + RACE_OPTIONS_RECORD_AT + RACE_OPTIONS_RECORD_SIZE * type;
    return RaceTypeSettings(record, record + RECORD_CATCH_UP, record + RECORD_TRACK);
}

int RaceOptions::GetPointsToWinIndex() const
{
    const int32_t index = ReadWord(Block + RACE_OPTIONS_EXTENDED_AT + EXTENDED_POINTS_INDEX);
    // A damaged index would otherwise read outside kPointsToWin, since GetPointsToWin uses this
    // result without a further check.
    return index >= 0 && index < RACE_OPTIONS_POINTS_INDICES ? index : RACE_OPTIONS_DEFAULT_POINTS_INDEX;
}

void RaceOptions::SetPointsToWinIndex(int32_t index)
{
    WriteWord(Block + RACE_OPTIONS_EXTENDED_AT + EXTENDED_POINTS_INDEX, index);
}

int RaceOptions::GetTimeLimitIndex() const
{
    const int32_t index = ReadWord(Block + RACE_OPTIONS_EXTENDED_AT + EXTENDED_TIME_INDEX);
    return index >= 0 && index < RACE_OPTIONS_TIME_INDICES ? index : 0;
}

void RaceOptions::SetTimeLimitIndex(int32_t index)
{
    WriteWord(Block + RACE_OPTIONS_EXTENDED_AT + EXTENDED_TIME_INDEX, index);
}

int RaceOptions::GetPointsToWin() const { return kPointsToWin[GetPointsToWinIndex()]; }

int RaceOptions::GetTimeLimitMinutes() const { return kTimeLimitMinutes[GetTimeLimitIndex()]; }

int RaceOptions::PointsToWinAt(int index)
{
    return kPointsToWin[index >= 0 && index < RACE_OPTIONS_POINTS_INDICES ? index : RACE_OPTIONS_DEFAULT_POINTS_INDEX];
}

int RaceOptions::TimeLimitMinutesAt(int index)
{
    return kTimeLimitMinutes[index >= 0 && index < RACE_OPTIONS_TIME_INDICES ? index : 0];
}

int RaceOptions::GetPlayerPoints(int player) const
{
    if (player < 0 || player >= RACE_OPTIONS_POINT_PLAYERS) return 0;
    return Block[RACE_OPTIONS_EXTENDED_AT + EXTENDED_POINTS + player];
}

// A count is one byte, so 255 is the highest that fits and 256 would be stored as 0.
void RaceOptions::SetPlayerPoints(int player, int points)
{
    if (player >= 0 && player < RACE_OPTIONS_POINT_PLAYERS)
        Block[RACE_OPTIONS_EXTENDED_AT + EXTENDED_POINTS + player] = (uint8_t)points;
}

int RaceOptions::GetLeader() const { return Block[RACE_OPTIONS_EXTENDED_AT + EXTENDED_LEADER]; }

void RaceOptions::SetLeader(int leader) { Block[RACE_OPTIONS_EXTENDED_AT + EXTENDED_LEADER] = (uint8_t)leader; }

// Whether the highest point count reaches the target, with the number of players holding it;
// no target (index 6) is never reached.
bool RaceOptions::PointsLeader(int *holders) const
{
    *holders = 0;
    // Tested by index, because a player with 255 points would otherwise reach the table's 255.
    if (GetPointsToWinIndex() == RACE_OPTIONS_NO_POINTS_TARGET) return false;
    int best = GetPlayerPoints(0);
    *holders = 1;
    // Finds the highest count and its holders in one pass. With counts 20, 30, 30, 10 and a target
    // of 30, player 1 restarts the holders at 1 and player 2 raises them to 2, which makes a tie
    // and no winner.
    for (int i = 1; i < RACE_OPTIONS_POINT_PLAYERS; i++)
    {
        const int points = GetPlayerPoints(i);
        if (points > best)
        {
            best = points;
            *holders = 1;
        }
        else if (points == best)
            (*holders)++;
    }
    return best >= GetPointsToWin();
}

bool RaceOptions::HasPointsWinner() const
{
    int holders;
    // holders needs no start value, since PointsLeader sets it on every path before it returns.
    return PointsLeader(&holders) && holders == 1;
}

bool RaceOptions::HasPointsTie() const
{
    int holders;
    return PointsLeader(&holders) && holders >= 2;
}

void RaceOptions::ResetPoints()
{
    for (int i = 0; i < RACE_OPTIONS_POINT_PLAYERS; i++) SetPlayerPoints(i, 0);
    SetLeader(RACE_OPTIONS_NO_LEADER);
}

// The extended record's reset: its head, spare byte 3, catch-up on, no points and every track
// entry cleared. The points-to-win and time-limit indexes are kept.
void RaceKindSettings::Init()
{
    ResetRecordHead(Record);
    Record[EXTENDED_SPARE] = 3;
    Record[EXTENDED_CATCH_UP] = 1;
    Record[EXTENDED_SPARE2] = 0;
    for (int i = 0; i < RACE_OPTIONS_EXTENDED_TRACKS; i++)
        ClearTrack(Record + EXTENDED_TRACKS + RACE_OPTIONS_TRACK_SIZE * i);
}

void RaceOptions::ResetExtended()
{
    // Init skips the point counts at bytes 20 to 23, so they are cleared separately here.
    RaceKindSettings(Block + RACE_OPTIONS_EXTENDED_AT).Init();
    for (int i = 0; i < RACE_OPTIONS_POINT_PLAYERS; i++) SetPlayerPoints(i, 0);
}

void RaceOptions::Init()
{
    for (int type = 0; type < RACE_OPTIONS_TYPE_RECORDS; type++)
    {
        uint8_t *record = Block + RACE_OPTIONS_RECORD_AT + RACE_OPTIONS_RECORD_SIZE * type;
        ResetTypeRecord(record);
        ClearTrack(record + RECORD_TRACK);
    }
    ResetExtended();
}

void RaceOptions::SetDefaults(const PlayerGarage &garage)
{
    SetRaceType(0);
    // Resets only the head bytes of each record; a track field that the lines below don't set
    // keeps what the block held.
    for (int type = 0; type < RACE_OPTIONS_TYPE_RECORDS; type++)
        ResetTypeRecord(Block + RACE_OPTIONS_RECORD_AT + RACE_OPTIONS_RECORD_SIZE * type);
    ResetRecordHead(Block + RACE_OPTIONS_EXTENDED_AT);

    GetTypeSettings(0).GetTrackSettings().SetTrackNumber(4021);
    GetTypeSettings(1).GetTrackSettings().SetLaps(1);
    GetTypeSettings(2).GetTrackSettings().SetLaps(1);
    // A copy of the view, not of the settings: the calls on it write to type 3's record in the
    // block.
    RaceTypeSettings drift = GetTypeSettings(3);
    drift.GetTrackSettings().SetLaps(3);
    drift.SetTrafficLevel(2);
    GetTypeSettings(4).SetNumOpponents(5);
    RaceTypeSettings five = GetTypeSettings(5);
    five.SetNumOpponents(1);
    five.SetAISkill(0);
    RaceTypeSettings freeRoam = GetTypeSettings(9);
    freeRoam.GetTrackSettings().SetLaps(0);
    freeRoam.SetNumOpponents(0);
    RaceTypeSettings shortTrack = GetTypeSettings(10);
    shortTrack.SetAISkill(0);
    shortTrack.SetTrafficLevel(0);
    shortTrack.GetTrackSettings().SetTrackNumber(4601);
    shortTrack.GetTrackSettings().SetLaps(10);

    SetPointsToWinIndex(RACE_OPTIONS_DEFAULT_POINTS_INDEX);
    SetTimeLimitIndex(0);
    // The null argument starts the search at the first car; if none carries the flag, both slots
    // get key 0.
    const GarageCar *car = garage.GetNextCar(RACE_OPTIONS_DEFAULT_CAR_MASK, nullptr);
    const uint32_t key = car != nullptr ? car->Key : 0;
    SetSelectedCar(0, key);
    SetSelectedCar(1, key);
    // Can follow the two index setters because it leaves their bytes alone; it does clear the
    // extended track list and the point counts.
    ResetExtended();
    SetCarListCategory(RACE_OPTIONS_DEFAULT_CATEGORY);
}
