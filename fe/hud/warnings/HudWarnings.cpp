/*
 * Drives four parts of the race HUD: a wrong-way image, a start countdown, a showcase clock and a
 * distance meter for getaway races. Each constructor looks its objects up in the package by name
 * or hash, and Update then polls the race state through helpers and writes text, colour, scale and
 * scripts to those objects. Actions that must happen once per change rest on fields kept between
 * updates: FadedIn for the image, and Stage, LeadDelay and LastDistance for the meter.
 */
#include "fe/hud/warnings/HudWarnings.h"

#include <cmath>

#include "base/StringHash.h"
#include "base/Timer.h"
#include "fe/hud/owner/HudServices.h"
#include "fe/hud/owner/HudText.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceSession.h"
#include "race/coordinator/UnitsOption.h"
#include "race/world/Car.h"
#include "fe/hud/gauges/HudGauges.h"
#include "fe/hud/leaderboard/LeaderBoard.h"

WrongWIndi::WrongWIndi(const char *package, int playerIndex)
    : HUDElement(package, playerIndex, HudBitMask(14)), FadedIn(false)
{
    Image = List(FindImage("WrongWayImage"));
    CountDown = Find("WrongWay_CountDown");
    FEngHideObject(CountDown);
}

void WrongWIndi::Update(Player *player)
{
    if (!IsOn()) return;
    float seconds = 0.0f;
    // With an online countdown the image fades in without a look at wrongWay. Otherwise wrongWay
    // decides, and a null player counts as driving the right way.
    if (RaceIsOnline() && HudOnlineWrongWayCountdown(&seconds))
    {
        HudPrintText(PlayerIndex, CountDown, "%$1.1f", seconds);
        FEngShowObject(CountDown);
    }
    else
    {
        FEngHideObject(CountDown);
        if (player == nullptr || player->wrongWay == 0)
        {
            // FadedIn is cleared when a fade-out is really started. If one is still running the
            // flag stays set, and the next update tries again.
            if (FadedIn && !FEngIsScriptRunning(Image, "FadeOut"))
            {
                FEngSetObjectScript(Image, "FadeOut", true);
                FadedIn = false;
            }
            return;
        }
    }
    if (!FadedIn)
    {
        FadedIn = true;
        FEngSetObjectScript(Image, "FadeIn", true);
    }
}

Coundown::Coundown(const char *package, int playerIndex) : HUDElement(package, playerIndex, HudBitMask(49))
{
    Text = List(FEngFindObject(package, HUD_COUNTDOWN_OBJECT_HASH));
    HudNameObject(Text, "Countdown");
}

// Each number grows from one to three times its size about its centre while it fades out.
void Coundown::Update(Player *)
{
    if (!IsOn() || Text == nullptr) return;
    float t = 0.0f;
    const int n = HudCountdownNumber(&t);
    if (n == 0)
    {
        FEngHideObject(Text);
        return;
    }
    // The element is on from the HUD's start, before the race has a countdown, so the text has
    // been hidden by then: each number shows it again.
    FEngShowObject(Text);
    if (n == 4)
        HudSetLabel(PlayerIndex, Text, HUD_LABEL_GO);
    else
        HudPrintText(PlayerIndex, Text, "%d", n);
    // The constant is a quarter turn in radians, so t = 0 gives 255, t = 0.5 gives 180 and t = 1
    // about 0. Past that the cosine is negative, and converting a negative float to unsigned is
    // undefined, so it is held at 0. The low 24 bits keep the text's colour.
    const float alpha = std::cos(t * 1.5707964f) * 255.0f;
    const uint32_t argb = FEngGetObjectARGB(Text);
    FEngSetObjectColor(Text, (argb & 0x00FFFFFFu) | ((uint32_t)(alpha < 0.0f ? 0.0f : alpha) << 24));
    float cx = 0.0f, cy = 0.0f;
    // The centre is read before the scale changes and put back after, so the text grows evenly to
    // all sides.
    FEngGetObjectCenter(Text, &cx, &cy);
    FEngSetObjectScaleX(Text, 2.0f * t + 1.0f);
    FEngSetObjectScaleY(Text, 2.0f * t + 1.0f);
    FEngSetObjectCenter(Text, cx, cy);
}

ShowcaseCountdown::ShowcaseCountdown(const char *package, int playerIndex)
    : HUDElement(package, playerIndex, HudBitMask(34))
{
    Backing = List(FindImage("Show_case_backing"));
    List(Find("CurrentLapTimeText_2"));
    Time = List(Find("CurrentLapTime_2"));
}

void ShowcaseCountdown::Update(Player *)
{
    if (!IsOn()) return;
    const float left = HudShowcaseSecondsLeft();
    if (left <= 0.0f) return;
    char text[16];
    // Seconds become ticks at 4000 a second, and the added half rounds to the nearest: 9.5 s gives
    // 38000.
    Timer((int32_t)(left * 4000.0f + 0.5f)).Print(text, TIME_TEXT_ZEROS);
    HudPrintText(PlayerIndex, Time, "%s", text);
    FEngSetObjectScript(Time, left < 10.0f ? "Animate_RED" : "Animate", false);
}

GetAwayMeter::GetAwayMeter(const char *package, int playerIndex) : HUDElement(package, playerIndex, HudBitMask(38))
{
    Bar = List(FindImage("Getaway_Distance_Bar"));
    Number = List(Find("Distance_Number"));
    Message = List(Find("Out_Run_Message"));
    Text = List(Find("Distance_Text"));
    List(FindImage("Getaway_Distance_Backing"));
    List(FindImage("Getaway_Distance_Lines"));
    State = List(FEngFindObject(package, HUD_GETAWAY_STATE_HASH));
}

// Starts at minus the target and looks through the leader board's window around the player's car.
// A car ahead gives a positive c, and the largest one wins; without any, the negative c nearest
// zero wins. With a target of 300, cars at -50, -20, 15 and 40 move d to -50, -20, 15 and then 40.
// A car at -400 changes nothing, so the result is not below minus the target.
float GetAwayMeter::Distance(const Player *player) const
{
    const float target = GetGetAwayDistance();
    const RacingCar *own = player != nullptr && player->car != nullptr ? player->car->Racing : nullptr;
    if (own == nullptr || TheRace == nullptr) return -target;
    int order[6];
    const int racers = TheRace->GetRacerCount();
    const int shown = LeaderBoardWindow(own->Position > 0 ? own->Position : 1, racers, 4, order);
    float d = -target;
    bool positive = false;
    for (int i = 0; i < shown; i++)
    {
        const RacingCar *r = TheRace->GetRacer(order[i]);
        if (r == nullptr || r == own) continue;
        int gap = 0;
        TheRace->GetTimeGap(&gap, r, own);
        const float c = gap / -4000.0f;
        if ((c > 0.0f && d < c) || (c < 0.0f && d <= 0.0f && d < c && !positive))
        {
            d = c;
            positive = c > 0.0f;
        }
    }
    return d;
}

void GetAwayMeter::Update(Player *player)
{
    if (!IsOn())
    {
        FEngSetObjectScript(State, "InActive", false);
        // During a getaway race Stage survives the element being off, so the start message is not
        // repeated when it comes back on.
        if (RaceGameMode() != RACE_MODE_GET_AWAY) Stage = 0;
        return;
    }
    const bool online = RaceIsOnline();
    const bool quick = RaceIsQuickRaceGetAway();
    Car *car = player != nullptr ? player->car : nullptr;
    const RacingCar *own = car != nullptr ? car->Racing : nullptr;
    const bool leading = own != nullptr && own->Position == 1;
    if (Stage == 4)
    {
        FEngSetObjectScript(State, "Active", false);
        FEngShowObject(State);
    }
    else if (Stage == 3 && !quick)
    {
        const uint32_t label = leading ? (online ? HUD_LABEL_GETAWAY_LEAD_ONLINE : HUD_LABEL_GETAWAY_LEAD)
                                       : (online ? HUD_LABEL_GETAWAY_TRAIL_ONLINE : HUD_LABEL_GETAWAY_TRAIL);
        HudSetLabel(PlayerIndex, Message, label);
        FEngShowObject(Message);
        FEngSetObjectScript(Message, "ZoomIn", true);
    }
    // Stage also advances in quick races and without a car, so the start message has its one
    // chance in the update that finds Stage at 3.
    if (Stage < 4) Stage++;
    if (own == nullptr) return;

    const float target = GetGetAwayDistance();
    float d = Distance(player);
    const bool racing = RaceGetStage() == RACE_STAGE_RACING;
    auto message = [&](uint32_t label) {
        HudSetLabel(PlayerIndex, Message, label);
        FEngShowObject(Message);
        FEngSetObjectScript(Message, "ZoomIn", true);
    };
    if (quick)
    {
        // Before the racing stage a quick race uses a fixed distance whose sign follows Position.
        // After that LeadDelay counts up to 15 and stays there, so a leading player gets this
        // message once, on the 15th racing update.
        if (!racing)
            d = leading ? -7.6175f : 7.6175f;
        else if (LeadDelay < 15 && ++LeadDelay == 15 && leading)
            message(HUD_LABEL_GETAWAY_AHEAD);
    }
    if (d > 0.0f)
    {
        if (!FEngIsScriptRunning(Number, "Behind"))
        {
            FEngSetObjectScript(Number, "Behind", true);
            FEngSetObjectColor(Bar, 0xFF950000u);
        }
        // Compares with the distance of the previous update, so LastDistance must be written after
        // both branches. Its starting 0 is neither side and brings no message.
        if (LastDistance < 0.0f && racing) message(HUD_LABEL_GETAWAY_BEHIND);
    }
    else
    {
        if (!FEngIsScriptRunning(Number, "Ahead"))
        {
            FEngSetObjectScript(Number, "Ahead", true);
            FEngSetObjectColor(Bar, 0xFF30CF30u);
        }
        if (LastDistance > 0.0f && racing) message(HUD_LABEL_GETAWAY_AHEAD);
    }
    LastDistance = d;
    const bool metric = UseMetricUnits();
    HudSetLabel(PlayerIndex, Text, metric ? HUD_LABEL_METRES : HUD_LABEL_FEET);
    // The sign is turned round for display, so a lead reads as positive. The cast drops the
    // fraction: 7.6175 ahead shows 7 in metres and 24 in feet (24.98).
    HudPrintReadout(Number, "%$d", (int)(metric ? -d : -d * 3.28f));
    HUDBarFillHorizontal(Bar, (d < 0.0f ? -d : d) / target, 1.0f, 99.0f, 1.0f);
}
