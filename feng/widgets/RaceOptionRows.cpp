/*
 * Builds the option rows for a race type and lets each one read and write its setting in the
 * front-end database. AddRaceOptionRows chooses the rows and also clears stored settings that the
 * chosen race gives no row for. A left or right press reaches Act, which steps the value from Get
 * within First and Last, stores it with Set and redraws through Refresh. Lap knockout ties rows
 * together: it overwrites laps and opponents, and rows with KnockoutGreys set enable or disable
 * themselves when refreshed.
 */
#include "feng/widgets/RaceOptionRows.h"

#include <new>

#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/OnlineRaceOptionRows.h"
#include "feng/widgets/RaceOptionRowLinks.h"
#include "feng/widgets/UIWidgetMenu.h"
#include "world/TrackInfo.h"

// The first two are compared with the game mode, the last with the race type.
enum
{
    kTwoPlayerMode = 4,
    kQuickRaceMode = 2,
    kPointsRace = 8,
};

// In these tables the position is the stored value, so the last value given to a row's constructor
// must be one less than the table's length, as 3 is for the four traffic labels.
static const uint32_t kOnOff[2] = {FE_LABEL_OFF, FE_LABEL_ON};
static const uint32_t kDirection[2] = {RACE_ROW_FORWARD, RACE_ROW_REVERSED};
static const uint32_t kTraffic[4] = {0x896BCB4Du, 0xB6BD9C95u, 0x907C555Eu, 0xB672F15Au};
static const uint32_t kSkill[3] = {0xDBBB4E8Fu, 0xCAB262DEu, 0xDBBCF37Cu};

// The rows call setters on this returned temporary, so RaceOptions has to write through to the
// database; a detached copy would lose every change.
static RaceOptions Options()
{
    return TheFEDatabase.GetRaceOptions();
}

static bool KnockoutOn()
{
    return Options().GetTrackSettings().GetLapKnockout() != 0;
}

bool FERaceOptionRow::Act(const char *package, uint32_t message)
{
    // Other messages return false, so TOLapKO::Act can tell that nothing changed.
    if (message != FE_PAD_LEFT && message != FE_PAD_RIGHT)
        return false;
    if (Flags & OPTION_ROW_TOGGLE)
        return FEOptionSelectorRow::Act(package, message);
    // The range is asked for on each press because an override may depend on the current mode and
    // player count. Stepping past either end wraps: with a range of 0 to 3, left from 0 gives -1
    // and so 3, and right from 3 gives 4 and so 0.
    const int first = First(), last = Last();
    int value = Get() + (message == FE_PAD_LEFT ? -1 : 1);
    if (value < first)
        value = last;
    else if (value > last)
        value = first;
    // Storing comes before Refresh, which reads the value back through Get.
    Set(value);
    Blink(message);
    Refresh();
    return true;
}

void FERaceOptionRow::Refresh()
{
    // Enabled is tested too, so Disable and Enable run only when the state has to change.
    if (KnockoutGreys)
    {
        if (KnockoutOn() && Enabled)
            Disable();
        else if (!KnockoutOn() && !Enabled)
            Enable();
    }
    // Rows without a label table show the number itself.
    if (ValueLabels != nullptr)
    {
        FEOptionSelectorRow::Refresh();
        return;
    }
    FEngSetLanguageHash(Main, RowLabel);
    FEngPrintfObject(Value, "%d", Get());
}

TOTrackDirection::TOTrackDirection(bool enabled)
    : FERaceOptionRow(RACE_ROW_LABEL_DIRECTION, kDirection, 1, OPTION_ROW_TOGGLE, enabled)
{
}
// Online the row turns the room's track round.
int TOTrackDirection::Get() const
{
    // Any non-zero setting becomes 1, keeping the value inside the two-entry label table.
    if (IsOnlineRoomMode(TheFEDatabase.GameMode))
        return TheFEDatabase.User.OnlineDirection != 0 ? 1 : 0;
    return Options().GetTrackSettings().GetReversed() != 0 ? 1 : 0;
}
void TOTrackDirection::Set(int value)
{
    if (IsOnlineRoomMode(TheFEDatabase.GameMode))
        TheFEDatabase.User.OnlineDirection = value;
    else
        Options().GetTrackSettings().SetReversed(value);
}

TONumLaps::TONumLaps(bool enabled) : FERaceOptionRow(RACE_ROW_LABEL_LAPS, nullptr, RACE_ROW_MAX_LAPS, 0, enabled)
{
    KnockoutGreys = true;
}
int TONumLaps::Get() const { return Options().GetTrackSettings().GetLaps(); }
void TONumLaps::Set(int value) { Options().GetTrackSettings().SetLaps(value); }

TOLapKO::TOLapKO(bool enabled) : FERaceOptionRow(RACE_ROW_LABEL_LAP_KNOCKOUT, kOnOff, 1, OPTION_ROW_TOGGLE, enabled) {}
int TOLapKO::Get() const { return Options().GetTrackSettings().GetLapKnockout() != 0 ? 1 : 0; }
void TOLapKO::Set(int value) { Options().GetTrackSettings().SetLapKnockout(value); }

// Turning knockout on fixes three laps and three opponents; the page's other rows show it.
bool TOLapKO::Act(const char *package, uint32_t message)
{
    if (!FERaceOptionRow::Act(package, message))
        return false;
    // The base Act has already stored the new state, so Get tells whether knockout was just turned
    // on. Turning it off leaves the laps and opponents as knockout set them.
    if (Get() != 0)
    {
        Options().GetTrackSettings().SetLaps(RACE_ROW_KNOCKOUT_LAPS);
        Options().SetNumOpponents(RACE_ROW_KNOCKOUT_OPPONENTS);
    }
    // Sent after the settings are written, so rows refreshing on it read the new values. It goes
    // out on turning off as well, since greyed rows must be enabled again.
    FEngSendMessageToPackage(RACE_ROW_REFRESH_OPTIONS, package);
    return true;
}

MOTrafficLevel::MOTrafficLevel(bool enabled) : FERaceOptionRow(RACE_ROW_LABEL_TRAFFIC, kTraffic, 3, 0, enabled) {}
int MOTrafficLevel::Get() const { return Options().GetTrafficLevel(); }
void MOTrafficLevel::Set(int value) { Options().SetTrafficLevel(value); }

static bool ShortTrackRace()
{
    const RaceOptions options = Options();
    return TheFEDatabase.GameMode == kQuickRaceMode && options.GetRaceType() == 2 &&
           options.GetTrackSettings().GetTrackNumber() == RACE_ROW_SHORT_TRACK;
}

MO_QR_NumOpponents::MO_QR_NumOpponents(bool enabled)
    : FERaceOptionRow(RACE_ROW_LABEL_OPPONENTS, nullptr, 3, 0, enabled)
{
    KnockoutGreys = true;
    // A count of 3 left from another race is cut to 2, the most Last allows one player here.
    if (ShortTrackRace() && Get() > 2)
        Set(2);
}
// A quick race may be run with no opponents; other modes need at least one.
int MO_QR_NumOpponents::First() const { return TheFEDatabase.GameMode == kQuickRaceMode ? 0 : 1; }
int MO_QR_NumOpponents::Last() const
{
    const RaceOptions options = Options();
    // This limit counts the cars besides the first player, so each further player takes an
    // opponent's place. Race type 4 with one player gives 5 - 1 + 1 = 5; type 2 off the short
    // track with two players gives 3 - 2 + 1 = 2.
    const int cars = ShortTrackRace() ? 2 : (options.GetRaceType() == 4 ? 5 : 3);
    return cars - options.GetNumPlayers() + 1;
}
int MO_QR_NumOpponents::Get() const { return Options().GetNumOpponents(); }
void MO_QR_NumOpponents::Set(int value) { Options().SetNumOpponents(value); }

MOAISkill::MOAISkill(bool enabled) : FERaceOptionRow(RACE_ROW_LABEL_AI_SKILL, kSkill, 2, 0, enabled) {}
int MOAISkill::Get() const { return Options().GetAISkill(); }
void MOAISkill::Set(int value) { Options().SetAISkill(value); }

MOCatchUp::MOCatchUp(bool enabled) : FERaceOptionRow(RACE_ROW_LABEL_CATCH_UP, kOnOff, 1, OPTION_ROW_TOGGLE, enabled) {}
int MOCatchUp::Get() const { return Options().GetCatchUp() != 0 ? 1 : 0; }
void MOCatchUp::Set(int value) { Options().SetCatchUp(value); }

MOPointsToWin::MOPointsToWin(bool enabled)
    : FERaceOptionRow(RACE_ROW_LABEL_POINTS, nullptr, RACE_OPTIONS_POINTS_INDICES - 1, 0, enabled)
{
}
int MOPointsToWin::Get() const { return Options().GetPointsToWinIndex(); }
void MOPointsToWin::Set(int value) { Options().SetPointsToWinIndex(value); }
void MOPointsToWin::Refresh()
{
    FEngSetLanguageHash(Main, RowLabel);
    const int index = Get();
    // The setting is an index, so the points shown are looked up, and one index stands for no
    // limit.
    if (index == RACE_OPTIONS_NO_POINTS_TARGET)
        FEngSetLanguageHash(Value, RACE_ROW_NO_POINTS_LIMIT);
    else
        FEngPrintfObject(Value, "%d", RaceOptions::PointsToWinAt(index));
}

MOTimeLimit::MOTimeLimit(bool enabled)
    : FERaceOptionRow(RACE_ROW_LABEL_TIME_LIMIT, nullptr, RACE_OPTIONS_TIME_INDICES - 1, 0, enabled)
{
}
int MOTimeLimit::Get() const { return Options().GetTimeLimitIndex(); }
void MOTimeLimit::Set(int value) { Options().SetTimeLimitIndex(value); }
void MOTimeLimit::Refresh()
{
    FEngSetLanguageHash(Main, RowLabel);
    // Index 0 means no limit; the others print their minutes followed by the localised word.
    if (Get() == 0)
        FEngSetLanguageHash(Value, RACE_ROW_NO_TIME_LIMIT);
    else
        FEngPrintfObject(Value, "%d %s", Options().GetTimeLimitMinutes(), GetLanguageString(RACE_ROW_MINUTES));
}

// Adds a row the pools gave; a refused allocation adds nothing.
template <typename Row> static int Add(UIWidgetMenu *menu, bool enabled = true)
{
    // The nothrow form returns null on failure, which the test below relies on.
    Row *row = new (std::nothrow) Row(enabled);
    if (row == nullptr)
        return 0;
    menu->AddOptionWidget(row, enabled);
    return 1;
}

int AddRaceOptionRows(UIWidgetMenu *menu, int gameMode, int raceType)
{
    RaceOptions options = Options();
    RaceTrackSettings track = options.GetTrackSettings();
    const TrackInfo *info = TrackInfo::GetTrackInfo(track.GetTrackNumber());
    // A track without info counts as layout 0.
    const int layout = info != nullptr ? info->Layout : 0;
    const bool twoPlayer = gameMode == kTwoPlayerMode;
    int added = 0;
    // The direction row, for a track that can be raced in reverse and, beyond the circuit, that
    // the career has opened; else the race runs forward.
    auto direction = [&] {
        // The null test must come first, as Reversible is read through info. Race type 0 skips the
        // unlock test. Clearing the setting otherwise stops a reversed choice from an earlier
        // track carrying over without a row to change it.
        if (info != nullptr && info->Reversible &&
            (raceType == 0 || gRaceOptionRowLinks.IsTrackUnlockedByEvents(1, track.GetTrackNumber())))
            added += Add<TOTrackDirection>(menu);
        else
            track.SetReversed(0);
    };
    auto opponentsAndSkill = [&] {
        if (twoPlayer)
            return;
        // Built greyed when knockout is already on; later changes are followed in Refresh.
        added += Add<MO_QR_NumOpponents>(menu, !KnockoutOn());
        added += Add<MOAISkill>(menu);
    };
    switch (raceType)
    {
    case 0:
        direction();
        if (twoPlayer)
        {
            // Two players get no knockout row, so a leftover setting is cleared first. Otherwise
            // the laps row would grey itself on Refresh with no row here to turn knockout off.
            track.SetLapKnockout(0);
            added += Add<TONumLaps>(menu);
        }
        else
        {
            added += Add<TOLapKO>(menu);
            added += Add<TONumLaps>(menu, !KnockoutOn());
        }
        added += Add<MOTrafficLevel>(menu);
        opponentsAndSkill();
        added += Add<MOCatchUp>(menu);
        break;
    case 1:
    case 2:
        direction();
        // Type 1 always gets traffic; type 2 loses it on track numbers from the first to the last
        // traffic-free one, both included.
        if (raceType == 1 || track.GetTrackNumber() < RACE_ROW_TRAFFIC_FREE_FIRST ||
            track.GetTrackNumber() > RACE_ROW_TRAFFIC_FREE_LAST)
            added += Add<MOTrafficLevel>(menu);
        opponentsAndSkill();
        added += Add<MOCatchUp>(menu);
        break;
    case 3:
        direction();
        // Layout 0 gets laps and, for one player, opponents, while layout 1 gets traffic instead.
        if (layout == 0)
            added += Add<TONumLaps>(menu);
        if (!twoPlayer)
        {
            if (layout == 0)
                added += Add<MO_QR_NumOpponents>(menu);
            added += Add<MOAISkill>(menu);
        }
        if (layout == 1)
            added += Add<MOTrafficLevel>(menu);
        break;
    case 4:
    case 5:
    case 10:
        direction();
        added += Add<TONumLaps>(menu);
        opponentsAndSkill();
        added += Add<MOCatchUp>(menu);
        break;
    case 7:
        direction();
        opponentsAndSkill();
        added += Add<MOCatchUp>(menu);
        break;
    // Direction is not called here, so the stored direction stays as it was.
    case kPointsRace:
        added += Add<MOPointsToWin>(menu);
        added += Add<MOTimeLimit>(menu);
        break;
    case 9:
        direction();
        added += Add<MOTrafficLevel>(menu);
        break;
    default:
        break;
    }
    return added;
}
