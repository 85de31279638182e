#include "fe/hud/owner/HudServices.h"

#include <cstring>

#include "cars/ride/DriverInfo.h"
#include "fe/hud/PlayerHudOptions.h"
#include "feng/FEDatabase.h"
#include "race/coordinator/Player.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceSession.h"
#include "race/world/Car.h"

HudServiceLinks gHudServiceLinks;
HudResultsLinks gHudResultsLinks;

const char *HudRacerName(const Car *car)
{
    if (car == nullptr) return "";
    // In an online race every racer, this machine's and the others', goes by the name its game gave
    // it (the other machines' cars have driver records of their own with no name).
    if (TheOnlineRaceManager.IsOnline())
    {
        const OnlineRacer *racer = TheOnlineRaceManager.FindRacerByDriverIndex(car->CarId);
        if (racer != nullptr && racer->Name[0] != 0)
        {
            static char name[ONLINE_RACER_NAME + 1];
            std::memcpy(name, racer->Name, ONLINE_RACER_NAME);
            name[ONLINE_RACER_NAME] = 0;
            return name;
        }
    }
    if (car->IsLocalHuman())
        return TheFEDatabase.GetLocalPlayerName(car->PlayerOwner != nullptr ? car->PlayerOwner->index : 0);
    const char *name = car->Info != nullptr ? car->Info->GetName() : nullptr;
    return name != nullptr ? name : "";
}

int HudCountdownNumber(float *fraction)
{
    *fraction = 0.0f;
    if (TheRace == nullptr || TheRace->CountdownStep <= 0.0f) return 0;
    const float step = TheRace->CountdownStep;
    int number = 0;
    float since = 0.0f;
    if (TheRace->GoTime.IsSet())
    {
        since = RaceSecondsSinceGo();
        if (since < 0.0f || since >= step) return 0;
        number = 4;
    }
    else if (TheRace->CountdownStartTime.IsSet())
    {
        const float all = RaceSecondsSinceCountdown();
        const int interval = all < 0.0f ? 0 : (int)(all / step);
        number = interval < 3 ? 3 - interval : 4;
        since = all - (interval < 3 ? interval : 3) * step;
    }
    else
        return 0;
    const float part = since / step;
    *fraction = part < 0.0f ? 0.0f : part > 1.0f ? 1.0f : part;
    return number;
}

float HudShowcaseSecondsLeft()
{
    return gHudServiceLinks.ShowcaseSecondsLeft != nullptr ? gHudServiceLinks.ShowcaseSecondsLeft() : 0.0f;
}

bool HudOnlineWrongWayCountdown(float *seconds)
{
    *seconds = 0.0f;
    return gHudServiceLinks.OnlineWrongWayCountdown != nullptr && gHudServiceLinks.OnlineWrongWayCountdown(seconds);
}

int HudUnreadMessages()
{
    return gHudServiceLinks.UnreadMessages != nullptr ? gHudServiceLinks.UnreadMessages() : 0;
}

bool HudEngageEventActive()
{
    return gHudServiceLinks.EngageEventActive != nullptr && gHudServiceLinks.EngageEventActive();
}

bool HudNewestSenderIcon(uint32_t *texture, uint32_t *tint)
{
    return gHudServiceLinks.NewestSenderIcon != nullptr && gHudServiceLinks.NewestSenderIcon(texture, tint);
}

int HudMinimapRotation()
{
    return gHudServiceLinks.MinimapRotation != nullptr ? gHudServiceLinks.MinimapRotation()
                                                       : GetMinimapOption(RaceGameMode() == 0);
}
int HudGpsAvailability() { return gHudServiceLinks.GpsAvailability != nullptr ? gHudServiceLinks.GpsAvailability() : -1; }
bool HudGpsTarget(float *x, float *y) { return gHudServiceLinks.GpsTarget != nullptr && gHudServiceLinks.GpsTarget(x, y); }
bool HudMarkerActive() { return gHudServiceLinks.MarkerActive != nullptr && gHudServiceLinks.MarkerActive(); }
bool HudShopSelected() { return gHudServiceLinks.ShopSelected != nullptr && gHudServiceLinks.ShopSelected(); }
bool HudMarkerPending() { return gHudServiceLinks.MarkerPending != nullptr && gHudServiceLinks.MarkerPending(); }
bool HudEngageModeOne() { return gHudServiceLinks.EngageModeOne != nullptr && gHudServiceLinks.EngageModeOne(); }
int HudCareerCash() { return gHudServiceLinks.CareerCash != nullptr ? gHudServiceLinks.CareerCash() : 0; }
bool HudOnlineNameTags() { return gHudServiceLinks.OnlineNameTags == nullptr || gHudServiceLinks.OnlineNameTags(); }

void HudPostResultsMessage(const char *text)
{
    if (gHudResultsLinks.AddOnlineMessage != nullptr && text != nullptr) gHudResultsLinks.AddOnlineMessage(text);
}
