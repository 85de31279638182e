#include "fe/hud/warnings/HudWarnings.h"

#include <cmath>

#include "base/StringHash.h"
#include "base/Timer.h"
#include "fe/hud/owner/HudServices.h"
#include "fe/hud/owner/HudText.h"
#include "feng/FEObject.h"
#include "feng/FEngPackages.h"
#include "feng/screens/FEngFunctions.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceSession.h"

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
    if (n == 4)
        HudSetLabel(PlayerIndex, Text, HUD_LABEL_GO);
    else
        HudPrintText(PlayerIndex, Text, "%d", n);
    const float alpha = std::cos(t * 1.5707964f) * 255.0f;
    const uint32_t argb = FEngGetObjectARGB(Text);
    FEngSetObjectColor(Text, (argb & 0x00FFFFFFu) | ((uint32_t)(alpha < 0.0f ? 0.0f : alpha) << 24));
    float cx = 0.0f, cy = 0.0f;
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
    Timer((int32_t)(left * 4000.0f + 0.5f)).Print(text, TIME_TEXT_ZEROS);
    HudPrintText(PlayerIndex, Time, "%s", text);
    FEngSetObjectScript(Time, left < 10.0f ? "Animate_RED" : "Animate", false);
}
