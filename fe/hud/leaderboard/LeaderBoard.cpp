/*
 * Fills the race's four-row leader board and redraws it on each update. Update rebuilds the
 * entries from the race, lets LeaderBoardWindow pick which places the rows show, and then
 * branches: the get-away mode and split screen draw and return, while a single player sees gaps
 * (or points) and names by turns. The gap and name rows index Entries through Order. One-player
 * drift rows come from Drift instead, which LeaderBoardTakeRanking fills separately. PhaseStamp
 * and NamesPhase carry the alternation from one update to the next.
 */
#include "fe/hud/leaderboard/LeaderBoard.h"

#include <cstdio>
#include <initializer_list>

#include "base/Timer.h"
#include "base/WorldTime.h"
#include "fe/hud/owner/HudServices.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/owner/HudText.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceSession.h"
#include "race/style/StylePoints.h"
#include "race/world/Car.h"

namespace
{

const uint32_t kNameColour = 0xFFC0C0C0u;
// World time runs at 4000 ticks a second, so the phases last 40000 and 8000 ticks.
const int32_t kGapsPhase = 10 * 4000, kNamesPhase = 2 * 4000;

void Hide(FEObject *a, FEObject *b = nullptr)
{
    FEngHideObject(a);
    FEngHideObject(b);
}

} // namespace

// Works on 0-based indices, so `position` itself is the racer behind and position - 2 the one
// ahead. For position 4 of 6 with 4 rows there are 3 picks: index 2 ahead, then 4 and 5 behind.
// With the player's 3 added outside the picks, out becomes 0, 2, 3, 4, 5. That is five entries, so
// callers must cap the rows they draw.
int LeaderBoardWindow(int position, int racers, int rows, int *out)
{
    int count = 0;
    out[count++] = 0;
    int picks = rows - 1;
    int ahead = position - 2, behind = position;
    int taken[8], takenCount = 0;     // ahead indices, nearest first
    int below[8], belowCount = 0;     // behind indices, nearest first
    for (int i = 0; i < racers && picks > 0; i++)
    {
        // Index 0 is not picked here because the leader already stands first. The last pick is
        // kept for a racer behind; at position 6 of 6 it stays unused, and out is 0, 3, 4, 5.
        if (ahead > 0 && picks > 1)
        {
            taken[takenCount++] = ahead--;
            picks--;
        }
        if (behind < racers && picks > 0)
        {
            below[belowCount++] = behind++;
            picks--;
        }
    }
    // The racers ahead were gathered nearest first, so they are written backwards to keep out in
    // race order.
    for (int i = takenCount - 1; i >= 0; i--) out[count++] = taken[i];
    // At position 1 the player is the leader already written, and adding the row would list index
    // 0 twice.
    if (position > 1) out[count++] = position - 1;
    for (int i = 0; i < belowCount; i++) out[count++] = below[i];
    return count;
}

uint32_t LeaderBoardStateLabel(int state)
{
    switch (state)
    {
    case 3: return HUD_LABEL_RACER_KNOCKED_OUT;
    case 8: return HUD_LABEL_RACER_BLOWN_ENGINE;
    case 9: return HUD_LABEL_RACER_TOTALLED;
    case 11: return HUD_LABEL_RACER_TIME_UP;
    case 12: return HUD_LABEL_RACER_DISCONNECTED;
    default: return HUD_LABEL_RACER_DONE;
    }
}

LeaderBoard::LeaderBoard(const char *package, int playerIndex) : HUDElement(package, playerIndex, HudBitMask(23)), Order()
{
    for (int n = 0; n < kRows; n++)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "LBData_%d", n + 1);
        Data[n] = List(Find(name));
        std::snprintf(name, sizeof(name), "LBTextBacking_%d", n + 1);
        TextBacking[n] = List(FindImage(name));
        std::snprintf(name, sizeof(name), "LeaderText_%d", n + 1);
        PositionText[n] = List(Find(name));
        std::snprintf(name, sizeof(name), "LBBacking_%d", n + 1);
        Backing[n] = List(FindImage(name));
        for (FEObject *o : {Data[n], TextBacking[n], PositionText[n], Backing[n]}) FEngShowObject(o);
    }
    Fill = List(FindImage("LeaderBoardFill"));
    Line = List(FindImage("LeaderBoardLine"));
}

// NamesDisplay and GapsDisplay print an entry's index plus one as its place, so this relies on
// GetRacer returning the racers in race order. Every entry is reset first, so a racer without a
// car shows defaults and not the last update's values.
void LeaderBoard::FillEntries(const Player *player)
{
    for (LeaderBoardEntry &e : Entries) e = LeaderBoardEntry{};
    if (TheRace == nullptr) return;
    const RacingCar *own = player != nullptr && player->car != nullptr ? player->car->Racing : nullptr;
    const int n = TheRace->GetRacerCount();
    for (int i = 0; i < n && i < 6; i++)
    {
        const RacingCar *r = TheRace->GetRacer(i);
        if (r == nullptr || r->TheCar == nullptr) continue;
        LeaderBoardEntry &e = Entries[i];
        e.RaceIndex = i + 1;
        e.SecondIndex = r->TheCar->CarId;
        std::snprintf(e.Name, sizeof(e.Name), "%s", HudRacerName(r->TheCar));
        e.State = r->Status;
        e.Active = r->Status == RACING_CAR_NOT_FINISHED || r->Status == RACING_CAR_NORMAL_COMPLETION;
        // The racer goes first and the player second, which makes a positive gap mean the racer is
        // behind. Inactive racers and the player's own entry keep the 0 from the reset.
        if (e.Active && own != nullptr && r != own) TheRace->GetTimeGap(&e.Gap, r, own);
    }
}

void LeaderBoard::ShowRow(int row, bool own)
{
    const char *script = own ? "SetPlayerColor" : "Init";
    FEngSetObjectScript(Backing[row], script, false);
    FEngSetObjectScript(Data[row], script, false);
    FEngSetObjectColor(Data[row], kNameColour);
}

void LeaderBoard::NamesDisplay(int playerRaceIndex, int shown)
{
    // shown can be 5, one more than there are rows, so the loop stops at kRows as well.
    for (int row = 0; row < shown && row < kRows; row++)
    {
        const LeaderBoardEntry &e = Entries[Order[row]];
        ShowRow(row, Order[row] == playerRaceIndex);
        if (e.OnlineLabel != 0)
            HudSetLabel(PlayerIndex, Data[row], e.OnlineLabel);
        else
            HudPrintText(PlayerIndex, Data[row], "%s", e.Name);
        HudPrintText(PlayerIndex, PositionText[row], "%d :", Order[row] + 1);
    }
}

void LeaderBoard::GapsDisplay(int playerRaceIndex, int shown)
{
    for (int row = 0; row < shown && row < kRows; row++)
    {
        const LeaderBoardEntry &e = Entries[Order[row]];
        if (Order[row] == playerRaceIndex)
        {
            ShowRow(row, true);
            HudPrintText(PlayerIndex, Data[row], "%s", e.Name);
            HudPrintText(PlayerIndex, PositionText[row], "%d :", Order[row] + 1);
            continue;
        }
        ShowRow(row, false);
        HudPrintText(PlayerIndex, PositionText[row], "%d :", Order[row] + 1);
        // An inactive racer has no measured gap, so its state label takes the place. In the
        // get-away mode the gap becomes whole seconds with the sign flipped: 10000 ticks behind
        // gives -2, as the division drops the half second.
        if (!e.Active)
            HudSetLabel(PlayerIndex, Data[row], LeaderBoardStateLabel(e.State));
        else if (RaceGameMode() == RACE_MODE_GET_AWAY)
            HudPrintReadout(Data[row], "%$d", -e.Gap / 4000);
        else
        {
            // The gaps change nearly every frame: read-outs, not traced.
            char text[16];
            Timer(e.Gap).Print(text, TIME_TEXT_SIGNED | TIME_TEXT_GROW_SIGN);
            HudPrintReadout(Data[row], "%s", text);
        }
    }
}

void LeaderBoard::DriftDisplay(bool names)
{
    int row = 0;
    for (; row < kRows && row < DriftCount; row++)
    {
        const LeaderBoardDriftEntry &e = Drift[row];
        FEngShowObject(Data[row]);
        FEngShowObject(Backing[row]);
        ShowRow(row, e.IsPlayer != 0);
        HudPrintText(PlayerIndex, PositionText[row], "%d :", row + 1);
        if (names)
        {
            if (e.OnlineLabel != 0)
                HudSetLabel(PlayerIndex, Data[row], e.OnlineLabel);
            else
                HudPrintText(PlayerIndex, Data[row], "%s", e.Name);
        }
        else
            HudPrintText(PlayerIndex, Data[row], "%$d", (int)e.Points);
    }
    for (; row < kRows; row++) Hide(Data[row], Backing[row]);
}

void LeaderBoard::Update(Player *player)
{
    if (!IsOn() || TheRace == nullptr) return;
    const RacingCar *own = player != nullptr && player->car != nullptr ? player->car->Racing : nullptr;
    FillEntries(player);
    const int racers = TheRace->GetRacerCount();
    // Without a car or a valid place the board is laid out as for the leader.
    const int position = own != nullptr && own->Position > 0 ? own->Position : 1;
    const int shown = LeaderBoardWindow(position, racers, kRows, Order);
    const int playerIndex = position - 1;
    if (RaceGameMode() == RACE_MODE_GET_AWAY)
    {
        GapsDisplay(playerIndex, shown < racers ? shown : racers);
        for (int row = racers; row < kRows; row++)
            for (FEObject *o : {Data[row], TextBacking[row], PositionText[row], Backing[row]}) FEngHideObject(o);
        return;
    }
    if (RacePlayerCount() == 2)
    {
        if (RaceIsDrag())
        {
            Hide(Data[0], Backing[0]);
            return;
        }
        for (int row = 0; row < kRows; row++)
            for (FEObject *o : {Data[row], TextBacking[row], PositionText[row], Backing[row]}) FEngHideObject(o);
        FEngShowObject(Data[0]);
        FEngShowObject(Backing[0]);
        Player *other = gPlayersByIndex[PlayerIndex == 0 ? 1 : 0];
        const RacingCar *theirs = other != nullptr && other->car != nullptr ? other->car->Racing : nullptr;
        if (RaceIsDrift())
        {
            const float mine = own != nullptr ? own->StyleTotal : 0.0f;
            const float them = theirs != nullptr ? theirs->StyleTotal : 0.0f;
            const int d = (int)(mine - them);
            HudPrintText(PlayerIndex, Data[0], d >= 0 ? "+%$d" : "%$d", d);
        }
        else if (own != nullptr && theirs != nullptr)
        {
            int gap = 0;
            // The player goes first here, the reverse of FillEntries, so a positive gap means the
            // player trails the other one.
            TheRace->GetTimeGap(&gap, own, theirs);
            char text[16];
            Timer(gap).Print(text, gap < 0 ? TIME_TEXT_NEGATIVE : TIME_TEXT_SIGNED);
            HudPrintReadout(Data[0], "%s", text);
        }
        return;
    }
    // One player: 10 s of gaps (points), 2 s of names, by turns.
    const int32_t now = gWorldTime.Ticks4000;
    // A stamp of 0 means the alternation has not begun. It opens with the gaps, since NamesPhase
    // starts false.
    if (PhaseStamp == 0) PhaseStamp = now;
    const bool drift = RaceIsDrift();
    if (NamesPhase)
        drift ? DriftDisplay(true) : NamesDisplay(playerIndex, shown);
    else
        drift ? DriftDisplay(false) : GapsDisplay(playerIndex, shown);
    // Checked after drawing, so a switch shows on the next update. From a stamp of 100000 the gaps
    // last until at least 140000.
    if (now - PhaseStamp >= (NamesPhase ? kNamesPhase : kGapsPhase))
    {
        NamesPhase = !NamesPhase;
        PhaseStamp = now;
    }
    // DriftDisplay hides its own spare rows by DriftCount, so an offline drift race hides none
    // here.
    const int m = drift && !RaceIsOnline() ? 4 : racers;
    for (int row = m < 1 ? 0 : m; row < kRows; row++) Hide(Data[row], PositionText[row]);
}

void LeaderBoardTakeRanking(FEngHUD *hud, bTList<StyleRankingEntry> *ranking)
{
    if (hud == nullptr || hud->Board == nullptr || ranking == nullptr) return;
    if ((hud->FeaturesLow & (1u << 23)) == 0) return;
    LeaderBoard *board = hud->Board;
    int n = 0;
    for (StyleRankingEntry *e = ranking->GetHead(); e != ranking->EndOfList() && n < 4; e = e->GetNext(), n++)
    {
        LeaderBoardDriftEntry &d = board->Drift[n];
        d.CarId = e->CarId;
        d.Points = e->Score;
        d.IsPlayer = e->PlayerFlag != 0 ? 1 : 0;
        // The name is copied, cut to 31 characters, so the board does not depend on the ranking
        // list after this returns.
        std::snprintf(d.Name, sizeof(d.Name), "%s", e->Name != nullptr ? e->Name : "");
        d.OnlineLabel = 0;
    }
    // Entries past n keep their old contents, but DriftDisplay stops at this count.
    board->DriftCount = n;
}
