/*
 * Fills the statistics panel of a tuning run. The constructor picks three lines for a drag, drift
 * or other race and ties each to a label and a value object; outside drag a current-time line is
 * added. Update keeps the first player it is given together with that player's racer, and
 * refreshes the lines while the panel is on. In a drag race it goes on to show the speed and
 * raises a message each for the finish, the zero-to time and the launch measure. The lines are
 * created on the heap and belong to the Lines list until the destructor deletes them.
 */
#include "fe/hud/stats/DynoTuningStats.h"

#include <cmath>

#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "base/Timer.h"
#include "base/WorldTime.h"
#include "base/bPrintf.h"
#include "fe/hud/owner/HudText.h"
#include "fe/hud/position/HudPosition.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/UnitsOption.h"
#include "race/rules/Race.h"
#include "race/rules/RaceSession.h"
#include "race/rules/RacingCar.h"
#include "race/world/Car.h"
#include "race/style/DriftManager.h"
#include "race/style/StylePointAccumulator.h"
#include "world/paths/TrackPathManager.h"

namespace
{

const uint32_t kTitleString = 0x7121F270, kTitleObject = 0x0B470B80;
const uint32_t kSpeedValue = 0x72F68CC9, kSpeedUnits = 0x29F91C7C, kMessage = 0xD1B15E68;
// Label i and value i form one row of the panel, so this table and the next must stay in the same
// order.
const uint32_t kLabelStrings[3] = {0xC8D50791, 0xC8D50792, 0xC8D50793};
const uint32_t kValueStrings[3] = {0xF3828848, 0xF3828849, 0xF382884A};
const uint32_t kCurrentLabel = 0x4635CA2C, kCurrentValue = 0xE1FA0DA7;
const uint32_t kDragListed = 0x32EEE5FB, kDragHidden[2] = {0x32EEE5FC, 0x32EEE5FD};
const uint32_t kZeroToMetric = 0xB8CF16FC, kZeroToImperial = 0xCCBC22B3;
const uint32_t kMetres = 0x6BB2D6AF;
const uint32_t kUnitsMetric = 0x6E4D6A2F, kUnitsImperial = 0x6E4D56E2;
const int32_t kThreeSeconds = 3 * 4000;
const float kFeetPerMetre = 3.3f;

int32_t Now() { return gWorldTime.Ticks4000; }

// The panel's fixed labels are set quietly: the panel shows only in the tuning modes, and the
// HUD's trace follows what the player sees.
void SetLabel(FEObject *object, uint32_t label)
{
    // A label of 0 leaves the text alone, which the constructor relies on for race kinds without a
    // title.
    if (object != nullptr && label != 0) FEngSetLanguageHash(object, label);
}

bool IsSet(int32_t ticks) { return Timer(ticks).IsSet(); }

void PrintTime(char out[16], int32_t ticks, int flags) { Timer(ticks).Print(out, flags); }

// The racer's elapsed time: its time at the strip's mark once it has one, else the race's.
int32_t ElapsedTime(const RacingCar *r)
{
    // A negative mark speed means the mark has not been reached, so the running race time is used;
    // from 0 upwards the recorded time is fixed.
    if (r->Stats.DragMarkSpeed >= 0.0f) return r->Stats.DragMarkTime;
    return TheRace != nullptr ? TheRace->RaceTime : 0;
}

// Follows the units option on each call, so the value changes over with the option.
int32_t ZeroToTime(const RacingCar *r) { return UseMetricUnits() ? r->Stats.TimeTo100 : r->Stats.TimeTo60; }

// Negative measures become 0, which Update takes to mean that there is no launch to report yet.
float Reaction(const RacingCar *r) { return r->Stats.LaunchMeasure > 0.0f ? r->Stats.LaunchMeasure : 0.0f; }

// One class serves several kinds of line through the switch on Kind. Cases that fill Text break
// out to the shared print at the end; cases that print a number themselves return, or the old Text
// would be printed over it.
class StatsLine : public CurrentTimeDisplay
{
  public:
    StatsLineKind Kind;

    StatsLine(StatsLineKind kind, FEObject *label, FEObject *value, int playerIndex)
        : CurrentTimeDisplay(label, value, playerIndex), Kind(kind)
    {
    }

    void Update(Player *, RacingCar *r) override
    {
        if (r == nullptr) return;
        switch (Kind)
        {
        case STATS_LINE_BEST_LAP:
        {
            // A lap counter outside the array falls back to slot 0, so the read stays within
            // bounds.
            const int lap = r->LapCounter >= 0 && r->LapCounter < RACE_MAX_LAPS ? r->LapCounter : 0;
            PrintTime(Text, r->LapTime[lap], TIME_TEXT_ZEROS);
            break;
        }
        case STATS_LINE_PEAK_G: HudPrintReadout(Value, "%$2.2f", r->Stats.MaxLateralG); return;
        case STATS_LINE_LATERAL_G: HudPrintReadout(Value, "%$2.2f", r->Stats.LateralG); return;
        case STATS_LINE_DRIFT_BEST:
        {
            float best = 0.0f;
            // Takes the highest BestPoints over the style moments, skipping null ones. Without an
            // accumulator the line shows 0.
            if (r->StyleAccumulator != nullptr)
                for (int i = 0; i < STYLE_MOMENT_COUNT; i++)
                    if (const StyleMoment *m = r->StyleAccumulator->GetMoment(i); m != nullptr && m->BestPoints > best)
                        best = m->BestPoints;
            HudPrintReadout(Value, "%$d", (int)best);
            return;
        }
        case STATS_LINE_DRIFT_TOTAL: HudPrintReadout(Value, "%$d", (int)r->StyleTotal); return;
        case STATS_LINE_DRIFT_TIME:
            PrintTime(Text, r->Drift != nullptr ? r->Drift->LevelTimer : 0, 0);
            break;
        case STATS_LINE_ZERO_TO: PrintTime(Text, ZeroToTime(r), TIME_TEXT_ZEROS); break;
        case STATS_LINE_QUARTER_MILE: PrintTime(Text, ElapsedTime(r), TIME_TEXT_ZEROS); break;
        case STATS_LINE_REACTION:
            if (UseMetricUnits())
                HudPrintReadout(Value, "%$2.1f%s", Reaction(r), "m");
            else
                HudPrintReadout(Value, "%$2.1f%s", Reaction(r) * kFeetPerMetre, HudLabelText(STATS_LABEL_FEET));
            return;
        // MakeStatsLine builds a CurrentTimeLine for this kind, so there is nothing to print here.
        case STATS_LINE_CURRENT_TIME: return;
        }
        HudPrintReadout(Value, "%s", Text);
    }
};

} // namespace

CurrentTimeDisplay::CurrentTimeDisplay(FEObject *label, FEObject *value, int playerIndex)
    : Label(label), Value(value), PlayerIndex(playerIndex)
{
}

// Returns a new object that the caller must own; AddLine hands it to the Lines list. The
// current-time kind has its own class because it keeps a stamp and a held value between updates.
CurrentTimeDisplay *MakeStatsLine(StatsLineKind kind, FEObject *label, FEObject *value, int playerIndex)
{
    if (kind == STATS_LINE_CURRENT_TIME) return new CurrentTimeLine(label, value, playerIndex);
    return new StatsLine(kind, label, value, playerIndex);
}

void CurrentTimeLine::Update(Player *, RacingCar *r)
{
    if (r == nullptr) return;
    const int32_t lapStart = r->GetStartLineTime();
    if (!IsSet(lapStart))
    {
        // Before the start line is crossed only the label changes, and the value object is not
        // written.
        HudSetLabel(PlayerIndex, Label, HUD_LABEL_NO_LAP_TIME);
        return;
    }
    HudSetLabel(PlayerIndex, Label, STATS_LABEL_CURRENT_TIME);
    if (r->LapCompleted) LapStamp = Now();
    // In the frame a lap completes the stamp is new, so Shown keeps the running time of the update
    // before and holds it for 12000 ticks. With a stamp of 50000 the clock moves again at 62000.
    if (LapStamp == 0 || Now() - LapStamp >= kThreeSeconds) Shown = Now() - lapStart;
    PrintTime(Text, Shown, TIME_TEXT_ZEROS);
    HudPrintReadout(Value, "%s", Text);
}

float HudStripPosition(const RacingCar *racer)
{
    if (racer == nullptr || racer->TheCar == nullptr || TheRace == nullptr) return 0.0f;
    const TrackPathManager &path = TheTrackPathManager;
    // The start line is stored as a percentage of the track: 25 on a track of length 4000 lies at
    // 1000.
    const float start = TheRace->Lines.Percent[TheRace->Lines.StartLine] * 0.01f * path.TrackLength;
    // The difference is taken by the path manager's loop function, as plain subtraction would jump
    // where a looped track wraps round. Update uses its absolute value, so either driving
    // direction works.
    return path.LoopDistanceDelta(racer->TheCar->RoadPosition.Distance, start);
}

DynoTuningStats::DynoTuningStats(const char *package, int playerIndex)
    : HUDElement(package, playerIndex, HudBitMask(11))
{
    Title = List(FEngFindString(package, kTitleString));
    List(FEngFindObject(package, kTitleObject));
    const bool metric = UseMetricUnits();
    if (RaceIsDrag())
    {
        // These three are looked up for drag races, the one case in which Update and ShowMessage
        // use them.
        SpeedValue = List(FEngFindString(package, kSpeedValue));
        SpeedUnits = List(FEngFindString(package, kSpeedUnits));
        Message = List(FEngFindString(package, kMessage));
        SetLabel(Title, STATS_TITLE_DRAG);
        AddLine(STATS_LINE_REACTION, kLabelStrings[0], kValueStrings[0]);
        AddLine(STATS_LINE_ZERO_TO, kLabelStrings[1], kValueStrings[1]);
        AddLine(STATS_LINE_QUARTER_MILE, kLabelStrings[2], kValueStrings[2]);
        SetLabel(FEngFindString(package, kLabelStrings[0]), STATS_LABEL_REACTION);
        // This label depends on the units in force when the panel is built, and is printed as
        // text, not set as a language label.
        HudPrintReadout(FEngFindString(package, kLabelStrings[1]), "%s",
                        HudLabelText(metric ? kZeroToMetric : kZeroToImperial));
        SetLabel(FEngFindString(package, kLabelStrings[2]),
                    metric ? STATS_LABEL_QUARTER_METRIC : STATS_LABEL_QUARTER_IMPERIAL);
        List(FEngFindObject(package, kDragListed));
        for (uint32_t hidden : kDragHidden) FEngHideObject(FEngFindObject(package, hidden));
        // Leaves before the current-time line is added, so a drag panel has three lines.
        return;
    }
    if (RaceIsDrift())
    {
        SetLabel(Title, STATS_TITLE_DRIFT);
        const StatsLineKind kinds[3] = {STATS_LINE_DRIFT_BEST, STATS_LINE_DRIFT_TOTAL, STATS_LINE_DRIFT_TIME};
        const uint32_t labels[3] = {STATS_LABEL_BEST_LAP, STATS_LABEL_DRIFT_TOTAL, STATS_LABEL_DRIFT_TIME};
        for (int i = 0; i < 3; i++)
        {
            AddLine(kinds[i], kLabelStrings[i], kValueStrings[i]);
            SetLabel(FEngFindString(package, kLabelStrings[i]), labels[i]);
        }
    }
    else
    {
        // The link may be unset; -1 then matches none of the kinds below, the title label becomes
        // 0 and SetLabel skips it.
        const int type = gRaceFrontEndLinks.GetFrontEndRaceKind != nullptr ? gRaceFrontEndLinks.GetFrontEndRaceKind() : -1;
        SetLabel(Title, type == 0 ? 0x93FDEE74u : type == 3 ? 0x30DA61E1u : type == 4 ? 0x75F903F4u : 0u);
        const StatsLineKind kinds[3] = {STATS_LINE_BEST_LAP, STATS_LINE_PEAK_G, STATS_LINE_LATERAL_G};
        const uint32_t labels[3] = {STATS_LABEL_BEST_LAP, STATS_LABEL_PEAK_G, STATS_LABEL_LATERAL_G};
        for (int i = 0; i < 3; i++)
        {
            AddLine(kinds[i], kLabelStrings[i], kValueStrings[i]);
            SetLabel(FEngFindString(package, kLabelStrings[i]), labels[i]);
        }
    }
    AddLine(STATS_LINE_CURRENT_TIME, kCurrentLabel, kCurrentValue);
}

// Each line is taken off the list before it is deleted, so the list does not hold a node that is
// already gone.
DynoTuningStats::~DynoTuningStats()
{
    while (!Lines.IsEmpty()) delete static_cast<CurrentTimeDisplay *>(Lines.RemoveHead());
}

void DynoTuningStats::AddLine(StatsLineKind kind, uint32_t label, uint32_t value)
{
    FEObject *l = List(FEngFindString(Package, label));
    FEObject *v = List(FEngFindString(Package, value));
    // Added at the tail, so lines are updated in the order they were created.
    Lines.AddTail(MakeStatsLine(kind, l, v, PlayerIndex));
}

// A new message replaces the text of the one before and restarts the zoom script; nothing is
// queued.
void DynoTuningStats::ShowMessage(const char *text)
{
    HudPrintText(PlayerIndex, Message, "%s", text);
    if (Message != nullptr) FEngSetObjectScript(Message, "ZoomIn", true);
}

void DynoTuningStats::Update(Player *player)
{
    // Racer is looked up once, together with the first non-null player. A null player leaves
    // ThePlayer empty, and the lookup is tried again on the next call.
    if (ThePlayer == nullptr)
    {
        ThePlayer = player;
        Racer = HudPlayerRacer(player);
    }
    if (IsOn())
        for (bNode *n = Lines.GetHead(); n != Lines.EndOfList(); n = n->GetNext())
            static_cast<CurrentTimeDisplay *>(n)->Update(ThePlayer, Racer);
    // The drag part below is not tied to IsOn(), so the speed and messages are processed even
    // while the panel is off.
    if (!RaceIsDrag() || Racer == nullptr || Racer->TheCar == nullptr) return;
    const bool metric = UseMetricUnits();
    HudSetLabel(PlayerIndex, SpeedUnits, metric ? kUnitsMetric : kUnitsImperial);
    const float speed = Racer->TheCar->Body.speed;
    // Metres per second become km/h or mph with the fraction dropped: 50 shows as 180 or 111.
    HudPrintReadout(SpeedValue, "%3d", (int)(speed * (metric ? 3.6f : 2.237f)));
    char text[256], time[16];
    // The finish message comes 400 units along the path from the start line. The flag is set in
    // the same step, so it is raised once and not on every later frame.
    if (!FinishShown && std::fabs(HudStripPosition(Racer)) >= 400.0f)
    {
        FinishShown = true;
        PrintTime(time, ElapsedTime(Racer), 0);
        // Prefers the speed recorded at the mark; the current speed stands in when none has been
        // recorded.
        const float trap = Racer->Stats.DragMarkSpeed > 0.0f ? Racer->Stats.DragMarkSpeed : speed;
        bSPrintf(text, HudLabelText(metric ? STATS_MESSAGE_FINISH_METRIC : STATS_MESSAGE_FINISH_IMPERIAL), time,
                 (int)(trap * (metric ? 3.6f : 2.237f)));
        ShowMessage(text);
    }
    const int32_t zeroTo = ZeroToTime(Racer);
    // The time stays unset until the car has reached 100 km/h or 60 mph, so this waits for it and
    // then reports once.
    if (!ZeroToShown && IsSet(zeroTo))
    {
        ZeroToShown = true;
        PrintTime(time, zeroTo, TIME_TEXT_ZEROS);
        bSPrintf(text, HudLabelText(STATS_MESSAGE_ZERO_TO), metric ? 100 : 60, time);
        ShowMessage(text);
    }
    const float reaction = Reaction(Racer);
    // Tested last, so if several messages fall due in one update, this one's text replaces the
    // others.
    if (!ReactionShown && reaction > 0.0f)
    {
        ReactionShown = true;
        if (metric)
            bSPrintf(text, HudLabelText(STATS_MESSAGE_REACTION), reaction, "m");
        else
            bSPrintf(text, HudLabelText(STATS_MESSAGE_REACTION), reaction * kFeetPerMetre, HudLabelText(STATS_LABEL_FEET));
        ShowMessage(text);
    }
}
