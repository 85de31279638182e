#include "fe/hud/PostRaceScreenManager.h"

#include "fe/hud/PlayerHud.h"

cPostRaceScreenManager::cPostRaceScreenManager(const CarState *resultsCopy)
    : ResultsCopy(resultsCopy), Shows(0), Hides(0), Visible(0)
{
}

void cPostRaceScreenManager::ShowScreens()
{
    Shows++;
    if (Visible) return;
    Visible = 1;
    if (Shows == 1) HudPrint("POSTRACE: results\n");
}

void cPostRaceScreenManager::HideScreens()
{
    Hides++;
    Visible = 0;
}
