/*
 * Turns a racer's drift and style state, and the moments the style code hands over, into texts,
 * colours and scripts of the HUD's drift gauge and point spread. TakeMoments merges each report
 * into the spread's pop-ups or, for a drift race's running drift, writes it into the linked
 * gauge's Current; the spread's next Update draws the points. The two elements hold pointers to
 * each other: the spread draws the gauge's running drift, and the gauge sets the colour used for
 * it. Texts go away by comparing stamps of the world clock inside the Updates, so a text stays up
 * if its element stops being updated.
 */
#include "fe/hud/style/HudStyle.h"

#include <cmath>
#include <initializer_list>

#include "base/WorldTime.h"
#include "fe/hud/gauges/HudGauges.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/owner/HudText.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceSession.h"
#include "race/rules/RacingCar.h"
#include "race/style/DriftManager.h"
#include "race/style/StylePointAccumulator.h"
#include "race/world/Car.h"

namespace
{

int32_t Now() { return gWorldTime.Ticks4000; }
// World time runs at 4000 ticks a second, so a stamp 8000 ticks old gives 2.0.
float SecondsSince(int32_t stamp) { return (float)(Now() - stamp) / 4000.0f; }
// Two values mean that a moment has no start time yet; a stamp of 0 would otherwise look like one
// that ran out long ago.
bool Started(int32_t stamp) { return stamp != 0 && stamp != 0x7FFFFFFF; }

void StartOnce(FEObject *object, const char *script)
{
    // The Updates ask for the same script frame after frame, and the running check keeps those
    // repeats from starting it over. A missing object is skipped.
    if (object != nullptr && !FEngIsScriptRunning(object, script)) FEngSetObjectScript(object, script, true);
}

void ShowIf(FEObject *object, bool show)
{
    if (show)
        FEngShowObject(object);
    else
        FEngHideObject(object);
}

// What the style code keeps for the player's racer.
struct RacerStyle
{
    // These defaults are also what a player without a racer reads: no points, no warnings, level
    // 0.
    float Total = 0.0f;
    bool TooSlow = false, LosingMultiplier = false;
    int Level = 0;
    float Progress = 0.0f, Target = 0.0f;
    float MultiplierFraction = 0.0f;
};

// Takes a copy of the values for one Update, so the drawing code needs no null checks of its own.
// The car, its racer, the accumulator and the drift manager may each be missing, and whatever is
// missing leaves its fields at the defaults.
RacerStyle ReadRacerStyle(const Player *player)
{
    RacerStyle s;
    const Car *car = HudPlayerCar(player);
    const RacingCar *racer = car != nullptr ? car->Racing : nullptr;
    if (racer == nullptr) return s;
    if (racer->StyleAccumulator != nullptr) s.Total = racer->StyleAccumulator->Total;
    if (const DriftManager *drift = racer->Drift)
    {
        s.TooSlow = drift->Slowing != 0;
        s.LosingMultiplier = drift->Dropping != 0;
        s.Level = drift->Level;
        // STAND-IN: the drift level's progress towards its target; the style code keeps no
        // progress value of its own yet, so the furthest progress stands for it.
        s.Progress = drift->FurthestProgress;
        s.Target = (float)drift->Target;
    }
    return s;
}

// A moment's value as its points text shows it: the running drift's points whole, any other
// moment's points per unit of multiplier (a multiplier below 1 counts as 1).
int MomentValue(const HUDStyleMoment &m)
{
    // The result is cut to a whole number: 1500 points at multiplier 3 give 500, shown by
    // DrawMoment as 500x3, and 1000 points at 3 give 333. Counting a multiplier below 1 as 1 also
    // keeps the division away from 0.
    if (m.Label == HUD_LABEL_DRIFT_POINTS) return (int)m.Points;
    return (int)(m.Points / (float)(m.Multiplier < 1 ? 1 : m.Multiplier));
}

} // namespace

// ---------------------------------------------------------------------------
// The drift gauge.

DriftGauge::DriftGauge(const char *package, int playerIndex) : HUDElement(package, playerIndex, HudBitMask(31))
{
    SlowMessage = List(Find("SlowMessage"));
    HudSetLabel(playerIndex, SlowMessage, HUD_LABEL_TOO_SLOW);
    SlowCountdown = List(Find("WrongWay_CountDown"));
    Comment = List(Find("Comment_DATA"));
    SpeedUnits = List(Find("SpeedUnits"));
    // These two are found without List and hidden at once. From here on the spread's Update shows
    // and hides them, and only in a drift race.
    DriftPoints = Find("SP_Drift_Point");
    DriftTitle = Find("SP_Drift_Title");
    FEngHideObject(DriftPoints);
    FEngHideObject(DriftTitle);
    for (const char *n : {"90Degrees", "45Degrees", "0Degrees"}) List(Find(n));
    AngleText = List(Find("Angle_Indicator_DATA"));
    AngleDegrees = List(Find("Angle_degrees"));
    for (const char *n : {"DriftSpeed_Backing", "3rdperson_DriftAngle_Meter", "3rdperson_DriftAngle_Angle_degrees",
                          "CurrentSpeed_Trap_Backing_02", "CurrentSpeed_Trap_Backing_03"})
        List(FindImage(n));
    Driftometer = List(FindImage("3rdperson_driftometer"));
    CommentColour = FEngGetObjectARGB(Comment);
    DriftPointColour = FEngGetObjectARGB(DriftPoints);
    // An index outside the player table gives a null player instead of reading past the array;
    // without a car the turbo choice below is left out.
    Player *player = playerIndex >= 0 && playerIndex < PLAYER_MAX ? gPlayersByIndex[playerIndex] : nullptr;
    if (Car *car = HudPlayerCar(player); car != nullptr)
    {
        bool turbo = false;
        // Only the flag is wanted here, not the returned boost. It picks the script of both angle
        // texts and which of the two backings is listed.
        car->GetTurboBoost(&turbo);
        const char *script = turbo ? "Turbo" : "NoTurbo";
        StartOnce(AngleText, script);
        StartOnce(AngleDegrees, script);
        List(FindImage(turbo ? "Drift_Angle_Backing1" : "Drift_Angle_Backing3"));
    }
}

int DriftGauge::ShownAngle(float slipRadians, int gear, float forwardSpeed)
{
    // Gear 0 or a negative forward speed shows no angle, however large the slip is.
    if (gear == 0 || forwardSpeed < 0.0f) return 0;
    // The side of the slide is dropped and the fraction cut: a slip of -0.5 rad is 28.6 degrees
    // and shows 28, while 2.0 rad is 114.6 degrees and shows 90.
    const float degrees = std::fabs(slipRadians * 57.295776f);
    return (int)(degrees > 90.0f ? 90.0f : degrees);
}

void DriftGauge::Update(Player *player)
{
    if (!IsOn()) return;
    Car *car = HudPlayerCar(player);
    if (car != nullptr)
    {
        const CarState *body = car->GetBody();
        const int angle = ShownAngle(body->GetSlipAngle(), body->gear, body->forwardSpeed);
        HudPrintReadout(AngleText, "%d", angle);
        // The needle is turned a quarter ahead of the number, so the range 0 to 90 becomes a
        // rotation of 90 to 180 degrees.
        FEngSetObjectRotation(Driftometer, (float)angle + 90.0f);
    }
    const RacerStyle style = ReadRacerStyle(player);
    if (!NoWarnings)
    {
        // Both warnings share one text, so losing the multiplier wins when both hold. With
        // NoWarnings set the text is neither shown nor hidden here.
        if (style.LosingMultiplier)
        {
            FEngShowObject(SlowMessage);
            StartOnce(SlowMessage, "LosingMult");
        }
        else if (style.TooSlow)
        {
            FEngShowObject(SlowMessage);
            StartOnce(SlowMessage, "TooSlowToGain");
        }
        else
            FEngHideObject(SlowMessage);
    }
    // DrawMoment reads this colour for a drift race's running drift, so a level above 1 recolours
    // the points that the spread draws.
    if (Spread != nullptr)
        Spread->DriftGainColour = style.MultiplierFraction > 1.0f || style.Level > 1 ? HUD_STYLE_DRIFT_MULTIPLIED_COLOUR
                                                                                     : HUD_STYLE_GAIN_COLOUR;
    // A positive SlowSeconds means that a countdown is running from SlowStamp: with 3.0 s set and
    // 1.2 s gone, 1.8 is shown. Once the time has run out the length goes back to 0, which keeps
    // this block from running again until a new one is set.
    if (SlowSeconds > 0.0f)
    {
        const float remaining = SlowSeconds - SecondsSince(SlowStamp);
        if (remaining < 0.0f)
        {
            SlowSeconds = 0.0f;
            FEngHideObject(SlowCountdown);
        }
        else
        {
            FEngShowObject(SlowCountdown);
            HudPrintReadout(SlowCountdown, "%$1.1f", remaining);
        }
    }
    // Update only ever hides the comment; HUDShowDriftComment shows it and renews the stamp, so a
    // new comment gets its own 2 s.
    if (!CommentShown || SecondsSince(CommentStamp) > 2.0f) FEngHideObject(Comment);
}

// ---------------------------------------------------------------------------
// The style-point spread.

CunningStuntSpread::CunningStuntSpread(const char *package, int playerIndex)
    : HUDElement(package, playerIndex, HudBitMask(17))
{
    // All moments live in Store and only move between Free and Popups, so pop-ups need no
    // allocation and there can be at most HUD_STYLE_POPUPS of them.
    for (HUDStyleMoment &m : Store) Free.AddTail(&m);
    Backing = List(Find("Style_Point_Backing"));
    Title = List(Find("Style_Points_Title"));
    Total = List(Find("SP_DATA"));
    TrickPoint = List(Find("SP_Trick_Point"));
    TrickType = List(Find("SP_Trick_Type"));
    Powerboost = List(Find("Tach_NOS_Powerboost"));
    DriftTotal = List(Find("SP_DRIFT_TOTAL"));
    DriftTotalTitle = List(Find("Style_TotalDrift_Title"));
    NextLevel = List(Find("NextSpeeed_Trap_Indicator"));
    MultiplierText = List(Find("drift_multiplier_text"));
    Progress = List(Find("SpeedTrap_Speed_DATA"));
    for (const char *n : {"Style_Point_Backing_1", "SP_Drift_Point", "SP_Trick_Point_02", "SP_Drift_Title",
                          "Style_Point_Backing_03", "CurrentSpeed_Trap_Backing_01"})
        List(Find(n));
    // Stays null outside drift races, so its users have to check it.
    BestDrift = nullptr;
    if (RaceIsDrift())
    {
        List(Find("BestDriftBacking"));
        List(Find("BestLapTimeText"));
        BestDrift = List(Find("BestDrift"));
    }
    else
    {
        // Points show only in a speed-trap race of the breaker kind.
        // STAND-IN: racers keep no speed-trap timer yet, so no race shows them.
        ShowPoints = false;
        FEngHideObject(Total);
    }
    HudPrintText(playerIndex, Total, "%$d", 0);
    HudPrintText(playerIndex, MultiplierText, "X%$d", 0);
    HudPrintText(playerIndex, Progress, "%$3f", 0.0f);
}

int CunningStuntSpread::PopupCount()
{
    int n = 0;
    for (HUDStyleMoment *m = Popups.GetHead(); m != Popups.EndOfList(); m = m->GetNext()) n++;
    return n;
}

void CunningStuntSpread::TakeMoments(const HudMomentReport *moments, int count)
{
    for (int i = 0; i < count; i++)
    {
        const HudMomentReport &r = moments[i];
        // In a drift race type 0 is the running drift. It has one place in the gauge rather than a
        // pop-up, and without a linked gauge the report is dropped.
        if (RaceIsDrift() && r.TypeIndex == 0)
        {
            if (Gauge == nullptr) continue;
            HUDStyleMoment &c = Gauge->Current;
            // The finishing report does not replace the points: a drift last reported at 850 still
            // shows 850 when it finishes, whatever value comes with the finish.
            const float held = c.Points;
            c.TypeIndex = 0;
            c.Label = r.Label;
            c.DriftType = 1;
            c.State = r.State;
            c.Multiplier = (int)std::lround(r.Multiplier);
            c.Points = r.State == HUD_MOMENT_FINISHED ? held : r.Points;
            c.Start = 0;
            // Update clears this flag after drawing a running drift, so each report keeps it
            // visible for one more Update. For a finished drift the stamp starts its last second
            // on screen.
            Gauge->CurrentActive = true;
            Gauge->CurrentFinished = r.State == HUD_MOMENT_FINISHED;
            Gauge->CurrentStamp = Now();
            if (Gauge->CurrentFinished) FEngHideObject(Gauge->Comment);
            continue;
        }
        // A report of a type that already has a pop-up changes that pop-up instead of adding
        // another. Entries with 0 points do not match.
        HUDStyleMoment *found = nullptr;
        for (HUDStyleMoment *m = Popups.GetHead(); m != Popups.EndOfList(); m = m->GetNext())
            if (m->TypeIndex == r.TypeIndex && m->Points != 0.0f)
            {
                found = m;
                break;
            }
        if (found != nullptr)
        {
            found->Crash = r.State == HUD_MOMENT_FINISHED;
            found->State = r.State;
            found->Points = r.Points;
            // A cancelled moment keeps its earlier multiplier, so its text still shows the factor
            // it had.
            if (r.State != HUD_MOMENT_CANCELLED) found->Multiplier = (int)std::lround(r.Multiplier);
            // Clearing Start and Shown makes DrawMoment treat the pop-up as new: it animates again
            // and its time on screen starts over.
            found->Start = 0;
            found->Shown = 0;
            continue;
        }
        // A new moment worth nothing gets no pop-up, and when every record is in use the report is
        // dropped.
        if (r.Points == 0.0f || Free.IsEmpty()) continue;
        // The record is reset after it leaves Free and before it joins Popups, so nothing of its
        // last use remains.
        HUDStyleMoment *m = Free.RemoveHead();
        *m = HUDStyleMoment{};
        m->DriftType = r.DriftType ? 1 : 0;
        m->Points = r.Points;
        m->Multiplier = (int)std::lround(r.Multiplier);
        m->TypeIndex = r.TypeIndex;
        m->Label = r.Label;
        m->State = r.State;
        m->Crash = r.State == HUD_MOMENT_FINISHED;
        // Losses go to the front, because Update takes the first suitable pop-up from the head;
        // gains wait their turn in order of arrival.
        if (r.Points < 0.0f)
            Popups.AddHead(m);
        else
            Popups.AddTail(m);
    }
}

// Works in two phases told apart by Shown. The first draw starts the entry animation and stamps
// Start; a later draw starts the fade, and setting the state to HUD_MOMENT_FADED keeps that from
// happening twice. Moments with DriftType set fade only when cancelled.
void CunningStuntSpread::DrawMoment(HUDStyleMoment &m, FEObject *typeText, FEObject *pointsText)
{
    const int value = MomentValue(m);
    const bool multiplied = m.Multiplier >= 2 && m.Label != HUD_LABEL_DRIFT_POINTS;
    uint32_t colour;
    const char *sign = "";
    // Losses and finished pop-ups get no plus sign; a negative value brings its own minus. A gain
    // of 600 points at multiplier 3 reads +200x3.
    if (m.Crash != 0 || m.Points < 0.0f)
        colour = HUD_STYLE_LOSS_COLOUR;
    else if (RaceIsDrift() && m.Label == HUD_LABEL_DRIFT_POINTS)
        colour = DriftGainColour;
    else
    {
        colour = GainColour;
        sign = "+";
    }
    FEngSetObjectColor(typeText, colour);
    FEngSetObjectColor(pointsText, colour);
    if (multiplied)
        HudPrintText(PlayerIndex, pointsText, "%s%$dx%$d", sign, value, (int)m.Multiplier);
    else
        HudPrintText(PlayerIndex, pointsText, "%s%$d", sign, value);
    HudSetLabel(PlayerIndex, typeText, m.Label);
    if (m.Shown == 0)
    {
        // While the type text is still fading out, the entry animation is held back so that it
        // does not cut the fade short.
        if (pointsText != nullptr && !FEngIsScriptRunning(typeText, "fadeout"))
        {
            ShowIf(pointsText, ShowPoints);
            StartOnce(pointsText, "animate");
        }
        FEngShowObject(typeText);
        if (!FEngIsScriptRunning(typeText, "fadeout")) StartOnce(typeText, "animate");
    }
    else if (m.State == HUD_MOMENT_CANCELLED || (m.DriftType == 0 && m.State != HUD_MOMENT_FADED))
    {
        StartOnce(typeText, "fadeout");
        StartOnce(pointsText, m.Points < 0.0f ? "fadeoutCrash" : "fadeout");
        m.State = HUD_MOMENT_FADED;
    }
    if (m.Shown == 0)
    {
        m.Shown = 1;
        // Time on screen counts from the first draw, not from the hand-over, so a pop-up waiting
        // behind others does not age.
        m.Start = Now();
    }
}

void CunningStuntSpread::Update(Player *player)
{
    if (!IsOn()) return;
    if (!ShowPoints) FEngHideObject(Total);
    const RacerStyle style = ReadRacerStyle(player);
    PopupDrawn = false;
    if (RaceIsDrift())
    {
        if (Gauge != nullptr)
        {
            // Hidden first on every Update and shown again only for an active drift, so a running
            // drift that is no longer reported disappears on the next Update.
            FEngHideObject(Gauge->DriftTitle);
            FEngHideObject(Gauge->DriftPoints);
            if (Gauge->CurrentActive)
            {
                FEngShowObject(Gauge->DriftTitle);
                FEngShowObject(Gauge->DriftPoints);
                DrawMoment(Gauge->Current, Gauge->DriftTitle, Gauge->DriftPoints);
                // A finished drift stays a second; a running one only while it keeps coming.
                if (!Gauge->CurrentFinished || SecondsSince(Gauge->CurrentStamp) > 1.0f)
                {
                    if (Gauge->CurrentFinished)
                    {
                        FEngHideObject(Gauge->DriftTitle);
                        FEngHideObject(Gauge->DriftPoints);
                    }
                    Gauge->CurrentActive = false;
                    Gauge->CurrentFinished = false;
                }
            }
        }
        const int level = style.Level;
        if (style.Progress < 1.0f)
        {
            HudPrintText(PlayerIndex, MultiplierText, "X%$d", level);
            HudPrintText(PlayerIndex, Progress, "%s", "----");
            HudSetLabel(PlayerIndex, NextLevel, 0xCC62C8BE);
        }
        else
        {
            HudPrintReadout(Progress, "%$d", (int)style.Progress);
            HudPrintText(PlayerIndex, MultiplierText, "X%$d", level);
            const float target = std::trunc(style.Target);
            uint32_t colour = 0xFFAA8000;
            if (target < style.Progress)
            {
                // Past the target the number blinks, more slowly the further it is ahead: progress
                // 400 against target 200 switches colour every 0.1 s, and from ten times the
                // target on it stays at 0.5 s. A target below 1 skips the division, which could be
                // by 0.
                const float period = target < 1.0f ? 0.5f : std::fmin(0.5f, style.Progress / target * 0.05f);
                if (SecondsSince(BlinkStamp) > period)
                {
                    Blink = !Blink;
                    BlinkStamp = Now();
                }
                colour = Blink ? 0xFFCAF48A : 0xFFAA8000;
            }
            FEngSetObjectColor(Progress, colour);
        }
        // Only a rise is highlighted. The level is also remembered when it falls, so climbing back
        // highlights it again.
        if (level > LastLevel) StartOnce(MultiplierText, "Highlight");
        LastLevel = level;
    }
    else
    {
        // Prefers the first pop-up without DriftType and falls back to the head. For an empty list
        // p is not a moment, so it is used only behind the IsEmpty check below.
        HUDStyleMoment *p = Popups.GetHead();
        for (HUDStyleMoment *m = Popups.GetHead(); m != Popups.EndOfList(); m = m->GetNext())
            if (m->DriftType == 0)
            {
                p = m;
                break;
            }
        const bool glow = FEngIsScriptRunning(Powerboost, "GLOW") || FEngIsScriptRunning(Powerboost, "GLOW_2");
        if (!Popups.IsEmpty())
        {
            if (!FEngIsScriptRunning(TrickType, "fadeout") && !glow) DrawMoment(*p, TrickType, TrickPoint);
            // A lone pop-up stays for 1 s; with others waiting each gets 0.5 s, so the queue
            // empties faster. One that was never drawn has no start time and cannot run out.
            const float life = PopupCount() == 1 ? 1.0f : 0.5f;
            if (Started(p->Start) && SecondsSince(p->Start) > life)
            {
                // The record has to leave Popups before it joins Free, since a node can be in one
                // list at a time.
                p->Remove();
                Free.AddTail(p);
            }
            PopupDrawn = true;
        }
        else if (!FEngIsScriptRunning(TrickType, "animate") && !FEngIsScriptRunning(TrickType, "fadeout"))
        {
            FEngHideObject(TrickType);
            FEngHideObject(TrickPoint);
        }
        // The glowing power boost takes precedence: the trick texts are hidden and no moment is
        // drawn while it lasts, though one already drawn goes on ageing.
        if (glow)
        {
            FEngHideObject(TrickType);
            FEngHideObject(TrickPoint);
        }
    }
    // ShownTotal begins at -1, so the first Update prints even a total of 0; after that only a
    // change prints and highlights.
    if (style.Total != ShownTotal)
    {
        ShownTotal = style.Total;
        HudPrintText(PlayerIndex, Total, "%$d", (int)style.Total);
        StartOnce(Total, "Highlight");
        StartOnce(Title, "Highlight");
    }
    if (!ShowPoints)
        for (FEObject *o : {Title, Backing, Total}) FEngHideObject(o);
}

// ---------------------------------------------------------------------------
// Entry points.

void HUDTakeStyleMoments(FEngHUD *hud, const HudMomentReport *moments, int count)
{
    // Bit 17 is the spread's own feature bit, the one its constructor passes on. With it off the
    // reports are dropped, not kept for later.
    if (hud == nullptr || hud->Spread == nullptr || (hud->FeaturesLow & (1u << 17)) == 0) return;
    hud->Spread->TakeMoments(moments, count);
}

void HUDShowDriftComment(FEngHUD *hud, uint32_t label)
{
    DriftGauge *gauge = hud != nullptr ? hud->Drift : nullptr;
    // A comment that arrives while the gauge is off is lost, so it does not turn up late when the
    // gauge comes back.
    if (gauge == nullptr || !gauge->IsOn()) return;
    gauge->CommentShown = true;
    gauge->CommentStamp = Now();
    HudSetLabel(gauge->PlayerIndex, gauge->Comment, label);
    FEngShowObject(gauge->Comment);
}
