#include "fe/hud/PlayerHud.h"

#include <cstdarg>
#include <cstdio>

#include "base/core/PrintChannels.h"
#include "race/Player.h"
#include "race/RaceSession.h"

HudRaceServices TheHudRaceServices;

void HudPrint(const char *format, ...)
{
    static bool sRegistered;
    if (!sRegistered)
    {
        SysRegisterPrintChannel(HUD_PRINT_CHANNEL, "print_ch_hud");
        SysEnablePrintChannel(HUD_PRINT_CHANNEL, true);
        sRegistered = true;
    }
    va_list args;
    va_start(args, format);
    SysPrintChannel(HUD_PRINT_CHANNEL, format, args);
    va_end(args);
}

PlayerHud::PlayerHud(const char *package, int index)
    : PlayerIndex(index), Features(0), FeatureChanges(0), Updates(0), FinishCleared(0), ShownCountdown(-1),
      ShownLap(0), ShownPosition(0), ShownFinish(0)
{
    std::snprintf(Package, sizeof(Package), "%s", package != nullptr ? package : "");
}

void PlayerHud::SetFeatures(Player *, uint64_t mask)
{
    Features = mask;
    FeatureChanges++;
}

// The countdown numbers and "GO", then the finish, each printed once.
void PlayerHud::Update(Player *player, Car *)
{
    Updates++;
    const int stage = RaceGetStage();
    int shown = ShownCountdown;
    if (stage == RACE_STAGE_COUNTDOWN)
    {
        const float step = RaceCountdownStep();
        const float since = RaceSecondsSinceCountdown();
        shown = since < step ? 3 : since < 2.0f * step ? 2 : since < 3.0f * step ? 1 : 0;
    }
    else if (stage == RACE_STAGE_RACING && ShownCountdown > 0)
        shown = 0;
    if (shown != ShownCountdown && shown >= 0)
    {
        if (shown > 0)
            HudPrint("HUD %d: countdown %d\n", PlayerIndex + 1, shown);
        else
            HudPrint("HUD %d: GO\n", PlayerIndex + 1);
        ShownCountdown = shown;
    }
    if (player != nullptr && player->finishFrame != 0 && !ShownFinish)
    {
        HudPrint("HUD %d: FINISHED\n", PlayerIndex + 1);
        ShownFinish = 1;
    }
    if (player != nullptr && player->finishFrame == 0) ShownFinish = 0;
}
