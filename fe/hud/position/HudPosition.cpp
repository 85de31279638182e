/*
 * Turns the race state into HUD text: position and race clock, lap read-outs, split times, the
 * result line and a queue of short messages. Constructors look up the package's objects by name,
 * and those passed to List belong to the element. Each Update returns or winds down when its
 * element is off, then gets the racer through HudPlayerRacer and reads TheRace and
 * TheRaceParameters. Times are world ticks of 1/4000 s, and a stamp of 0 means that nothing has
 * been stamped yet. A read-out is held by not refreshing its value until its stamp is old enough.
 */
#include "fe/hud/position/HudPosition.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "base/bPrintf.h"
#include "fe/hud/owner/HudText.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceSession.h"
#include "race/style/StylePoints.h"
#include "race/world/Car.h"

const uint32_t kHudPositionLabels[7] = {0x37083607, 0xE815BC6D, 0xC9A64EFB, 0x443FAB5A,
                                        0xAC122037, 0x4342D430, 0xEAC720D3};

namespace
{

// 12000 world ticks, the hold used for the race clock, the lap clock and the split time.
const int32_t kThreeSeconds = 3 * 4000;

int32_t Now() { return gWorldTime.Ticks4000; }

// Text of a time in ticks.
void PrintTicks(char out[16], int32_t ticks, int flags) { Timer(ticks).Print(out, flags); }

// In a drift race or an event with an id from 4174 to 4179, both ends included, ranks and racer
// counts on the result line come from the style ranking instead of the race's own positions.
bool IsDriftOrStyleEvent()
{
    const int event = RaceEventId();
    return RaceIsDrift() || (event >= 4174 && event <= 4179);
}

// Counts by walking the ranking from its head to its end marker, so the cost grows with the list.
// A missing ranking counts as 0.
int StyleRankingSize()
{
    int n = 0;
    bTList<StyleRankingEntry> *list = StylePoints::GetRanking();
    if (list != nullptr)
        for (StyleRankingEntry *e = list->GetHead(); e != list->EndOfList(); e = e->GetNext()) n++;
    return n;
}

// The best lap time so far (0 before a lap is completed).
int32_t BestLap(const RacingCar *r)
{
    int32_t best = 0;
    // Laps are stored from slot 1, so the last slot read is RACE_MAX_LAPS - 1 even when more laps
    // are done.
    const int done = r->LapsCompleted < RACE_MAX_LAPS ? r->LapsCompleted : RACE_MAX_LAPS - 1;
    // Slots holding 0 or less are skipped, as they would otherwise win as the lowest. With 90000
    // and 88000 in slots 1 and 2 the result is 88000, which is 22 s.
    for (int lap = 1; lap <= done; lap++)
        if (r->LapTime[lap] > 0 && (best == 0 || r->LapTime[lap] < best)) best = r->LapTime[lap];
    return best;
}

// The time of the lap just finished.
int32_t FinishedLapTime(const RacingCar *r)
{
    // A counter outside 1 to RACE_MAX_LAPS - 1 gives 0, which SplitTime treats as nothing to show.
    return r->LapCounter > 0 && r->LapCounter < RACE_MAX_LAPS ? r->LapTime[r->LapCounter] : 0;
}

// An unknown label becomes an empty text, so the result can go straight to a %s format.
const char *Text(uint32_t label)
{
    const char *t = GetLanguageString(label);
    return t != nullptr ? t : "";
}

bool OnlineFrontEnd() { return RaceIsOnline(); }

} // namespace

// --- HUDMessageQueue ---------------------------------------------------------------------------

int HUDMessageQueue::Push(const char *text)
{
    // Zeroing the clock makes Running() false, so the Update call takes its second branch: it
    // shows the oldest waiting text and frees a slot for the new one. The text on screen at that
    // moment loses the rest of its time.
    if (Count >= Capacity)
    {
        Display = Timer(0);
        Update(0.0f);
    }
    if (Count < Capacity && text != nullptr)
    {
        // A slot holds 64 bytes, so a longer text is cut to 63 characters and its terminator. A
        // null text is not queued and leaves the count as it is.
        std::snprintf(Waiting[Count], sizeof(Waiting[Count]), "%s", text);
        Count++;
    }
    return Count;
}

void HUDMessageQueue::Update(float seconds)
{
    // One call either counts the current text down or starts the next one. A text whose time runs
    // out here is therefore followed by the next waiting one on the following call.
    if (Running())
        Display.CountDown(seconds);
    else if (Count > 0)
    {
        HudPrintText(PlayerIndex, Text, "%s", Waiting[0]);
        // Seconds become ticks, rounded to the nearest: the default 1.5 s gives 6000.
        Display = Timer((int32_t)(DisplaySeconds * 4000.0f + 0.5f));
        // Moves the waiting texts down one slot so the oldest stays in slot 0. Source and
        // destination overlap, which memmove allows and memcpy does not.
        std::memmove(Waiting[0], Waiting[1], sizeof(Waiting[0]) * (Capacity - 1));
        Waiting[Capacity - 1][0] = 0;
        Count--;
    }
    // Hidden once nothing waits and the clock has stopped; with a text still waiting the object
    // stays visible between two messages.
    if (Count == 0 && !Running())
        FEngHideObject(Text);
    else
        FEngShowObject(Text);
}

void HUDMessageQueue::Clear()
{
    // The slots keep their old characters; a Count of 0 is what makes them free, and Push
    // overwrites them.
    FEngHideObject(Text);
    Display = Timer(0);
    Count = 0;
}

// Tests both the player and the car, so callers need one null check on the result before they use
// the racer.
RacingCar *HudPlayerRacer(const Player *player)
{
    return player != nullptr && player->car != nullptr ? player->car->Racing : nullptr;
}

uint32_t RaceOverPositionLabel(const Player *player)
{
    const RacingCar *r = HudPlayerRacer(player);
    // Without a racer the first-place label is returned, so the caller gets a usable label in
    // every case.
    if (r == nullptr) return kHudPositionLabels[0];
    const int rank = IsDriftOrStyleEvent() && player->car != nullptr ? StylePoints::GetCarRank(player->car->CarId)
                                                                      : r->Position;
    const int index = rank - 1;
    const int last = IsDriftOrStyleEvent() ? StyleRankingSize() : (TheRace != nullptr ? TheRace->GetRacerCount() : 0);
    // Tested before the table so that the last racer gets the last-place word: rank 4 of 4 does,
    // while rank 4 of 6 takes entry 3. A lone racer is both first and last, and last > 1 keeps the
    // first-place label for it.
    if (index + 1 == last && last > 1) return HUD_LABEL_LAST_PLACE;
    // A rank below 1 is read as first place. Ranks of 7 and up share entry 6, which has the same
    // value as the last-place label.
    return kHudPositionLabels[index < 0 ? 0 : index > 6 ? 6 : index];
}

// --- RacePosition ------------------------------------------------------------------------------

RacePosition::RacePosition(const char *package, int playerIndex) : HUDElement(package, playerIndex, HudBitMask(9))
{
    Number = List(Find("RacePositionNumber"));
    Nth = List(Find("RacePositionNth"));
    Racers = List(Find("NumberRacers"));
    RaceTime = List(Find("RaceTime"));
    // The hurry text and its counter are not passed to List, so this class hides and shows them
    // itself, starting hidden.
    Hurry = Find("Hurry_Text");
    HurryCounter = Find("Hurry_Counter");
    FEngHideObject(Hurry);
    FEngHideObject(HurryCounter);
    TimeText = List(Find("TimeText"));
    Backing = List(FindImage("PositionBacking"));
    if (RaceIsDrag() && RacePlayerCount() == 1)
    {
        List(Find("Drag_Position_Backing_01"));
        List(Find("Drag_Position_Backing_02"));
    }
    // The queue writes into the hurry text and from here on controls whether it is visible.
    Messages.Text = Hurry;
    Messages.PlayerIndex = playerIndex;
}

void RacePosition::Update(Player *player)
{
    // Returning here also skips Messages.Update, so a message's clock stands still while the
    // element is off.
    if (!IsOn()) return;
    RacingCar *r = HudPlayerRacer(player);
    if (r != nullptr && TheRace != nullptr)
    {
        if (RaceIsDrift())
        {
            const int racers = StyleRankingSize();
            // GetCarRank needs the car; a non-null racer already proves that the player and the
            // car exist.
            const int position = StylePoints::GetCarRank(player->car->CarId);
            HudPrintText(PlayerIndex, Racers, "/%d", racers & 0xFF);
            HudPrintText(PlayerIndex, Nth, "%s", GetOrdinalSuffix(position));
            HudPrintText(PlayerIndex, Number, "%d", position);
            const int32_t limit = TheRaceParameters.TargetTime;
            // The countdown needs an offline race, a limit and a start time that is set; otherwise
            // the counter is hidden.
            if (!RaceIsOnline() && limit > 0 && TheRace->StartTime.IsSet())
            {
                FEngShowObject(HurryCounter);
                // Both terms are turned into seconds: a limit of 240000 ticks with 40000 elapsed
                // leaves 60 - 10 = 50 s. Printing turns the result back into rounded ticks.
                const float remaining = limit * 0.00025f - (Now() - TheRace->StartTime.Ticks) * 0.00025f;
                char text[16];
                PrintTicks(text, (int32_t)(remaining * 4000.0f + 0.5f), 0);
                HudPrintReadout(HurryCounter, "%s", text);
                const int whole = (int)remaining;
                // While time is left, this picks the first frame after the countdown reaches an
                // even second. With a step of 0.033 s, 50.02 left queues the message, as 0.02 is
                // below the step; the next frame has 49.987, an odd whole second, and does not.
                if (whole % 2 == 0 && remaining - whole < gWorldTime.TimeStep)
                    Messages.Push(Text(HUD_LABEL_HURRY));
            }
            else
                FEngHideObject(HurryCounter);
        }
        else
        {
            FEngHideObject(HurryCounter);
            int racers = TheRace->GetRacerCount();
            // In a knockout the total shrinks by the finished count: 4 racers with 1 finished
            // print "/3". In a get-away race the player drops out of the total once the racer's
            // status is no longer unfinished.
            if (RaceGameMode() == RACE_MODE_KNOCKOUT) racers -= TheRace->FinishedCount;
            if (RaceGameMode() == RACE_MODE_GET_AWAY && r->Status != RACING_CAR_NOT_FINISHED) racers--;
            HudPrintText(PlayerIndex, Number, "%d", (int)r->Position);
            HudPrintText(PlayerIndex, Nth, "%s", GetOrdinalSuffix(r->Position));
            HudPrintText(PlayerIndex, Racers, "/%d", racers);
            if (r->LapCompleted) LapStamp = Now();
            // The clock stands at the lap's time for 3 s after each lap.
            if (LapStamp == 0 || Now() - LapStamp >= kThreeSeconds) ShownTime = TheRace->RaceTime;
            char text[16];
            PrintTicks(text, ShownTime, 0);
            HudPrintReadout(RaceTime, "%s", text);
        }
    }
    // Runs after the push above, so a message queued in this frame can appear in the same frame.
    // It also runs without a racer or a race.
    Messages.Update(gWorldTime.TimeStep);
}

// --- LapCounter --------------------------------------------------------------------------------

LapCounter::LapCounter(const char *package, int playerIndex)
    : HUDElement(package, playerIndex, HudBitMask(3) | HudBitMask(8) | HudBitMask(10)), TimeAsLeader(nullptr)
{
    LapNumber = List(Find("LapNumber"));
    NumberLaps = List(Find("NumberLaps"));
    BestLapTime = List(Find("BestLapTime"));
    CurrentLapTime = List(Find("CurrentLapTime"));
    LapText = List(Find("LapText"));
    // Kept out of List because their visibility follows the title stamp and not the element's own
    // switching.
    LapTimeTitle = Find("Lap_Time_Title");
    LapTimeText = Find("Lap_Time_Text");
    FEngHideObject(LapTimeTitle);
    FEngHideObject(LapTimeText);
    List(Find("CurrentLapTimeText"));
    for (int i = 0; i < 3; i++)
    {
        char name[32];
        FEngSPrintf(name, sizeof(name), "LapCounterBacking_%d", i + 1);
        Backings[i] = List(FindImage(name));
    }
    if (!RaceIsDrift()) List(Find("BestLapTimeText"));
}

void LapCounter::Update(Player *player)
{
    // The lap's title and time are not among the element's objects (they start hidden and show
    // for 2 s after a lap): a title up as the lap counter goes off (at the finish) has its 2 s and
    // then goes, where nothing would hide it and it would stay over the screens that follow.
    if (!IsOn())
    {
        // A stamp of 0 means no lap title has been shown, so both objects are hidden at once;
        // otherwise they go 8000 ticks after the stamp.
        if (TitleStamp == 0 || Now() - TitleStamp >= 2 * 4000)
        {
            FEngHideObject(LapTimeTitle);
            FEngHideObject(LapTimeText);
        }
        return;
    }
    RacingCar *r = HudPlayerRacer(player);
    if (r == nullptr || TheRace == nullptr) return;
    const int laps = RaceLapCount();
    // The lap being driven is one more than those completed, held within 1 and the lap count.
    // After 3 of 3 laps the sum is 4 and the display stays at 3. A lap count of 0 sets no upper
    // limit.
    int lap = r->LapsCompleted + 1;
    if (lap < 1) lap = 1;
    if (laps > 0 && lap > laps) lap = laps;
    const int event = RaceEventId();
    // Negative progress reads as 0, and the fraction is dropped: 42.9 shows as 42%.
    const int percent = (int)(r->TrackPercent > 0.0f ? r->TrackPercent : 0.0f);

    // 1. The lap read-out.
    if (TheRaceParameters.SkipsIntroScene() || RaceGameMode() == RACE_MODE_GET_AWAY)
    {
        // These modes show no lap number, though its text is still kept current. The title and lap
        // time hidden here can be shown again by the lap clock further down in the same call.
        for (FEObject *o : {NumberLaps, LapNumber, Backings[0], LapTimeTitle, LapTimeText, LapText}) FEngHideObject(o);
        HudPrintText(PlayerIndex, LapNumber, "%2d", lap);
    }
    else if ((event >= 4174 && event <= 4179) || RaceIsPointToPoint())
    {
        // The lap-total object is reused for the percentage, so the lap number beside it has to be
        // hidden.
        HudPrintText(PlayerIndex, NumberLaps, "%3d%%", percent);
        FEngShowObject(NumberLaps);
        FEngHideObject(LapNumber);
        FEngShowObject(LapText);
        HudSetLabel(PlayerIndex, LapText, HUD_LABEL_PERCENT_DONE);
    }
    else
    {
        HudPrintText(PlayerIndex, NumberLaps, "/%2d", laps);
        FEngShowObject(LapNumber);
        HudPrintText(PlayerIndex, LapNumber, "%2d", lap);
    }

    // 2. The lap clock.
    const int32_t lapStart = r->GetStartLineTime();
    const bool started = Timer(lapStart).IsSet();
    char text[16];
    const int32_t limit = TheRaceParameters.TargetTime;
    if (RaceGameMode() == RACE_MODE_LAP_TARGET && limit > 0)
    {
        if (started)
        {
            // Counts down from the limit: a lap begun at 20000 with a limit of 240000 shows 200000
            // ticks, or 50 s, when the world clock is at 60000.
            PrintTicks(text, lapStart + limit - Now(), TIME_TEXT_ZEROS);
            HudPrintReadout(CurrentLapTime, "%s", text);
        }
        else
            HudSetLabel(PlayerIndex, CurrentLapTime, HUD_LABEL_NO_LAP_TIME);
    }
    else if (started)
    {
        if (r->LapCompleted)
        {
            // Stamped before the hold test below, so that test fails in this frame and the
            // finished lap's time is not overwritten by the new lap's running time.
            LapStamp = TitleStamp = Now();
            ShownTime = FinishedLapTime(r);
            // The best before this lap: a lap no slower than it is a new best.
            int32_t before = 0;
            for (int l = 1; l < r->LapCounter && l < RACE_MAX_LAPS; l++)
                if (r->LapTime[l] > 0 && (before == 0 || r->LapTime[l] < before)) before = r->LapTime[l];
            // The first completed lap has nothing to beat, so CompletedALap is read here before it
            // is set. With laps of 90000 and then 88000, the earlier best is 90000 and the second
            // lap counts as a new best.
            NewBest = CompletedALap && before >= ShownTime;
            CompletedALap = true;
        }
        if (LapStamp == 0 || Now() - LapStamp >= kThreeSeconds) ShownTime = Now() - lapStart;
        PrintTicks(text, ShownTime, TIME_TEXT_ZEROS);
        HudPrintReadout(CurrentLapTime, "%s", text);
        // The title's 2 s lie inside the clock's 3 s hold, so the text copied into it is still the
        // finished lap's time.
        if (TitleStamp != 0 && Now() - TitleStamp < 2 * 4000)
        {
            HudPrintText(PlayerIndex, LapTimeText, "%s", text);
            HudSetLabel(PlayerIndex, LapTimeTitle, NewBest ? HUD_LABEL_NEW_BEST_LAP : HUD_LABEL_LAP_TIME);
            FEngShowObject(LapTimeText);
            FEngShowObject(LapTimeTitle);
        }
        else
        {
            FEngHideObject(LapTimeText);
            FEngHideObject(LapTimeTitle);
        }
    }
    else
        HudSetLabel(PlayerIndex, CurrentLapTime,
                    RaceIsQuickRaceGetAway() ? HUD_LABEL_NO_LAP_TIME_GETAWAY : HUD_LABEL_NO_LAP_TIME);

    // 3. The best lap.
    const int32_t best = BestLap(r);
    // No lap has been completed with a time yet, so dashes stand in for it.
    if (best == 0)
        HudPrintText(PlayerIndex, BestLapTime, "--:--:--");
    else
    {
        PrintTicks(text, best, TIME_TEXT_ZEROS);
        HudPrintText(PlayerIndex, BestLapTime, "%s", text);
    }

    // 4. A two-player drift race has no lap clock.
    if (RacePlayerCount() == 2 && RaceIsDrift())
    {
        // Comes after the lap clock has been written, so these hides have the last word in each
        // update.
        FEngHideByName(Package, "LapCounterBacking_2");
        FEngHideByName(Package, "CurrentLapTimeText");
        FEngHideByName(Package, "CurrentLapTime");
    }
    if (PlayerIndex == 1)
    {
        const float at[3] = {-163.0f, 235.0f, 66.0f};
        FEngSetPositionByName(Package, "Timer_Group_01", at);
    }
}

// --- SplitTime ---------------------------------------------------------------------------------

SplitTime::SplitTime(const char *package, int playerIndex) : HUDElement(package, playerIndex, HudBitMask(7))
{
    Text = List(Find("SplitTimeText"));
    LapTime = List(Find("SplitTimeLapTime"));
}

void SplitTime::Update(Player *player)
{
    // Done before the on/off test, so this object is hidden on every call, whatever state the
    // element is in.
    FEngHideObject(LapTime);
    if (!IsOn()) return;
    RacingCar *r = HudPlayerRacer(player);
    // Values are taken when a lap or checkpoint is reported; the other frames are used to take the
    // text down after 3 s.
    if (r == nullptr || TheRace == nullptr || (!r->LapCompleted && !r->NewCheckpoint))
    {
        if (Shown && Now() - ShownStamp >= kThreeSeconds)
        {
            FEngHideObject(Text);
            FEngHideObject(LapTime);
            Shown = false;
        }
        return;
    }
    // The player's split-time mode of the profile; 4 shows none.
    const int mode = TheFEDatabase.Profiles[0].Game.Players[PlayerIndex == 1 ? 1 : 0].SplitTimeMode;
    if (mode == PLAYER_OPTION_SPLIT_TIME_OFF) return;
    // 0 stands for nothing to show, and each mode leaves it so when it has no value to give.
    int32_t value = 0;
    const int lap = r->LapCounter;
    switch (mode)
    {
    case 0:
        if (TheRace->GetRacerCount() >= 2)
        {
            // A leading player is compared with racer 1, anyone else with racer 0. The check
            // against r avoids a gap between the player and itself.
            const RacingCar *other = TheRace->GetRacer(r->Position == 1 ? 1 : 0);
            if (other != nullptr && other != r) TheRace->GetTimeGap(&value, r, other);
        }
        break;
    case 1:
        if (r->LapCompleted) value = FinishedLapTime(r);
        break;
    case 2:
        if (r->LapCompleted)
        {
            const int32_t reference = TheRaceParameters.TargetTime;
            value = FinishedLapTime(r) - reference;
            // A lap exactly on the target differs by 0, which would read as nothing to show, so
            // the lap time itself is used. A lap of 92000 against 90000 gives +2000, or half a
            // second over.
            if (value == 0) value = FinishedLapTime(r);
        }
        break;
    default:
        // Needs two finished laps, as slot 1 is the first. Laps of 90000 and then 88000 give
        // -2000, which takes the green script.
        if (r->LapCompleted && lap >= 2 && lap < RACE_MAX_LAPS) value = r->LapTime[lap] - r->LapTime[lap - 1];
        break;
    }
    if (value == 0) return;
    Value = value;
    char text[16];
    PrintTicks(text, value, TIME_TEXT_SIGNED);
    HudPrintText(PlayerIndex, Text, "%s", text);
    // A value that arrives while a text is up replaces the text but keeps the first stamp and does
    // not restart the script.
    if (!Shown)
    {
        ShownStamp = Now();
        FEngSetObjectScript(Text, value > 0 ? "ZoominRed" : "ZoominGreen", true);
        FEngShowObject(Text);
        Shown = true;
    }
}

// --- RaceOverMessage ---------------------------------------------------------------------------

RaceOverMessage::RaceOverMessage(const char *package, int playerIndex) : HUDElement(package, playerIndex, HudBitMask(2))
{
    Message = List(Find("RaceOverMessage"));
    Backing = List(FindImage("RaceOverBacking"));
    List(Find("TopVignette"));
    List(Find("TopVignetteLine"));
    List(Find("BottomVignette"));
    List(Find("BottomVignetteLine"));
}

void RaceOverMessage::Update(Player *player)
{
    if (!IsOn())
    {
        // Cleared while the element is off so that the scripts play again the next time it comes
        // on.
        Started = false;
        return;
    }
    RacingCar *r = HudPlayerRacer(player);
    if (r == nullptr) return;
    PrintTicks(Time, r->FinishTime, 0);
    // Update runs every frame, so Started keeps the scripts from being restarted each time.
    if (!Started && !FEngIsScriptRunningHash(Message, HUD_SCRIPT_RACE_OVER))
    {
        FEngSetObjectScriptHash(Message, HUD_SCRIPT_RACE_OVER, true);
        if (RaceGameMode() == RACE_MODE_GET_AWAY)
            FEngSetObjectScript(Backing, "Disable", true);
        else
            FEngSetObjectScriptHash(Backing, HUD_SCRIPT_RACE_OVER, true);
        Started = true;
    }
    const int p = PlayerIndex;
    const int racers = TheRaceParameters.NumPlayers + TheRaceParameters.OpponentCount +
                       TheRaceParameters.RemoteHumanCount + TheRaceParameters.RemoteComputerCount;
    // Local, computer and remote racers are added up; with a total of 1 there is no place to
    // report, and the position line is left out.
    const bool alone = racers == 1;
    const bool online = OnlineFrontEnd();
    switch (r->Status)
    {
    case RACING_CAR_NORMAL_COMPLETION:
    {
        const char *position = Text(RaceOverPositionLabel(player));
        if (IsDriftOrStyleEvent())
        {
            const int points = (int)r->StyleTotal;
            if (alone)
                HudPrintText(p, Message, "%s %$d", Text(HUD_LABEL_STYLE_POINTS), points);
            else
                HudPrintText(p, Message, "%s\n%s %$d", position, Text(HUD_LABEL_STYLE_POINTS), points);
        }
        else if (TheRaceParameters.PerformanceTuning != 0)
        {
            // Tuning runs get a result line in a drag race; in other tuning runs the message is
            // left as it was.
            if (RaceIsDrag()) HudPrintText(p, Message, "%s %s", Text(HUD_LABEL_TIME), Time);
        }
        else if (alone)
            HudPrintText(p, Message, "%s %s", Text(HUD_LABEL_TIME), Time);
        else
            HudPrintText(p, Message, "%s\n%s %s", position, Text(HUD_LABEL_TIME), Time);
        break;
    }
    case RACING_CAR_KNOCKED_OUT: HudSetLabel(p, Message, HUD_LABEL_KNOCKED_OUT); break;
    case RACING_CAR_GET_AWAY_WON:
        HudPrintText(p, Message, "%s\n%s %s", Text(HUD_LABEL_GETAWAY_WON), Text(HUD_LABEL_TIME), Time);
        break;
    case RACING_CAR_GET_AWAY_LOST:
        HudPrintText(p, Message, "%s\n%s %s", Text(HUD_LABEL_GETAWAY_LOST), Text(HUD_LABEL_TIME), Time);
        break;
    case RACING_CAR_DRAG_BLOWNENGINE:
        // Online, the racer who is out also gets the waiting line; offline the plain label is
        // enough.
        if (online)
            HudPrintText(p, Message, "%s\n\n%s", Text(HUD_LABEL_BLOWN_ENGINE), Text(HUD_LABEL_ONLINE_WAIT));
        else
            HudSetLabel(p, Message, HUD_LABEL_BLOWN_ENGINE);
        break;
    case RACING_CAR_DRAG_TOTALLED:
        if (online)
            HudPrintText(p, Message, "%s\n%s", Text(HUD_LABEL_TOTALLED), Text(HUD_LABEL_ONLINE_WAIT));
        else
            HudSetLabel(p, Message, HUD_LABEL_TOTALLED);
        break;
    case RACING_CAR_SMOKESHOW_TIMEUP: break;
    case RACING_CAR_TIMEUP: HudSetLabel(p, Message, HUD_LABEL_TIME_UP); break;
    case RACING_CAR_ONLINE_DISCONNECT: HudSetLabel(p, Message, HUD_LABEL_DISCONNECTED); break;
    default: HudSetLabel(p, Message, HUD_LABEL_RACE_OVER); break;
    }
}
