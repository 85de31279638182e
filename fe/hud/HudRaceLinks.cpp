/*
 * Fills the race code's HUD link tables so that a race can drive the HUD without naming its types.
 * Each HUD travels as an untyped pointer that the functions here cast back to FEngHUD, so only
 * pointers made by CreateHud may be passed to them. The remaining entries count events in
 * TheHudRaceServices.
 */
#include "fe/hud/HudRaceLinks.h"

#include "fe/hud/HudRaceServices.h"
#include "fe/hud/PlayerHudOptions.h"
#include "fe/hud/minimap/Minimap.h"
#include "fe/hud/online/OnlineHUDSupport.h"
#include "fe/hud/owner/FEngHUD.h"
#include "race/RaceLinks.h"

static void *CreateHud(const char *package, int index) { return new FEngHUD(package, index); }
static void DestroyHud(void *hud) { delete (FEngHUD *)hud; }

static void SetFeatures(void *hud, Player *player, uint64_t mask)
{
    // The 64-bit mask goes over as two 32-bit halves, low half first: 0x0000000200000001 arrives
    // as 1, then 2.
    if (hud != nullptr) ((FEngHUD *)hud)->SetFeatures(player, (uint32_t)mask, (uint32_t)(mask >> 32));
}

static void UpdateHud(void *hud, Player *player, Car *car)
{
    if (hud != nullptr) ((FEngHUD *)hud)->Update(player, car);
}

static void ClearFinish(void *hud)
{
    // The HUD object itself is left alone; only the shared counter moves, and a null HUD is not
    // counted.
    if (hud != nullptr) TheHudRaceServices.FinishClears++;
}

void InstallHudRaceLinks()
{
    // The minimap's icon and element pools, made once for the program.
    CreateMinimapPools();
    RaceHudLinks &l = gRaceHudLinks;
    l.CreatePlayerHud = CreateHud;
    l.DestroyPlayerHud = DestroyHud;
    l.SetHudFeatures = SetFeatures;
    l.UpdatePlayerHud = UpdateHud;
    l.ClearPlayerFinish = ClearFinish;
    l.PrepareServices = [] {
        // Installing has already made the pools before the first race, so this call must be
        // harmless while they exist.
        CreateMinimapPools();
        TheHudRaceServices.Prepared = 1;
    };
    // The race's end gives the minimap's pools back; the next race makes them again.
    l.ReleaseServices = [] {
        DeleteMinimapPools();
        TheHudRaceServices.Prepared = 0;
    };
    l.Refresh = [] { TheHudRaceServices.Refreshes++; };
    l.PauseEnded = [] { TheHudRaceServices.PauseEnds++; };
    l.DialogEnded = [] { TheHudRaceServices.DialogEnds++; };
    l.ShowRacerLeft = [](const char *name, bool quit) {
        TheHudRaceServices.RacersLeft++;
        HudPrint("HUD: %s %s\n", name != nullptr && name[0] != 0 ? name : "A racer",
                 quit ? "has left the race" : "has lost the connection");
        HUDPostRacerName(name);
    };
    // The players' HUD choices, which decide the race's HUD feature mask.
    gRaceFrontEndLinks.GetHudOptions = GetPlayerHudOptions;
    gRaceFrontEndLinks.GetTrackMapOption = GetMinimapOption;
}
