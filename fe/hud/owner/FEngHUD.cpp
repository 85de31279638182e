#include "fe/hud/owner/FEngHUD.h"

#include <cstdio>

#include "base/StringHash.h"
#include "base/bList.h"
#include "fe/hud/PlayerHud.h"
#include "fe/hud/owner/HUDElement.h"
#include "fe/hud/warnings/HudWarnings.h"
#include "feng/FEObject.h"
#include "feng/FEngPackages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceSession.h"

bool gHudOffMode;

namespace
{

// Cells for the elements' object lists.
const int kHudListCells = 1024;

// The race parameters' own HUD-off flag.
bool RaceHudOff() { return RaceKindFlag(5) != 0; }

template <typename T> void SetActive(T *element, uint32_t low, uint32_t high)
{
    if (element != nullptr) element->SetActiveFeatures(low, high);
}

template <typename T> void UpdateElement(T *element, Player *player)
{
    if (element != nullptr) element->Update(player);
}

// Starts the script unless it already runs on the object.
void StartOnce(FEObject *object, const char *script)
{
    if (object != nullptr && !FEngIsScriptRunning(object, script)) FEngSetObjectScript(object, script, true);
}

} // namespace

FEngHUD::FEngHUD(const char *package, int playerIndex) : PlayerIndex(playerIndex)
{
    std::snprintf(Package, sizeof(Package), "%s", package != nullptr ? package : "");
    bInitPNodeSlotPool(kHudListCells);
    FEngPushPackage(Package, nullptr, 0, nullptr);
    HudOff = RaceHudOff() || gHudOffMode;
    // Every object starts hidden, so that only the elements show their own; a drag race's
    // package is laid out for its tachometer as it stands.
    if (!RaceIsDrag() && !HudOff) FEngShowAllObjects(Package, false);
    if (!HudOff)
    {
        WrongWay = new WrongWIndi(Package, PlayerIndex);
        Countdown = new Coundown(Package, PlayerIndex);
        Showcase = new ShowcaseCountdown(Package, PlayerIndex);
    }
    if (!RaceIsOnline())
    {
        FEngHideByName(Package, "Online_DATA_01");
        FEngHideByName(Package, "Online_DATA_02");
        FEngHideByName(Package, "Online_Timer");
    }
    LeaderBottom = FEngFindImage(Package, FEHashUpper("Leader_bottom"));
    // Every element is handed the all-off mask once.
    Player *player = playerIndex >= 0 && playerIndex < PLAYER_MAX ? gPlayersByIndex[playerIndex] : nullptr;
    SetFeatures(player, 0xFFFFFFFFu, 0);
    SetFeatures(player, 0, 0);
    Lines = new PlayerHud(Package, PlayerIndex);
}

FEngHUD::~FEngHUD()
{
    delete WrongWay;
    delete Countdown;
    delete Showcase;
    delete Lines;
    FEngPopPackage(Package);
}

uint32_t FEngHUD::SetFeatures(Player *player, uint32_t low, uint32_t high)
{
    // The music label and the letterbox are drawn elsewhere: they never reach an element.
    low &= ~((1u << 18) | (1u << 25));
    const uint32_t changedLow = FeaturesLow ^ low;
    const uint32_t changedHigh = FeaturesHigh ^ high;
    if ((changedLow & (1u << 12)) != 0 && player != nullptr) player->SetRearViewMirror((low & (1u << 12)) != 0);
    if (changedLow & (1u << 14)) SetActive(WrongWay, low, high);
    if (changedHigh & (1u << 17)) SetActive(Countdown, low, high);
    if (changedHigh & (1u << 2)) SetActive(Showcase, low, high);

    const bool lapInfo = (low & (1u << 10)) != 0;
    const bool leader = (low & (1u << 23)) != 0;
    if (!RaceIsDrift())
    {
        if (lapInfo)
            FEngHideObject(LeaderBottom);
        else
            FEngShowObject(LeaderBottom);
    }
    const char *lapScript = lapInfo ? "LapInfoOn" : "LapInfoOff";
    StartOnce(FEngFindObject(Package, FEHashUpper("LeaderBoardGroup")), lapScript);
    StartOnce(LeaderBottom, lapScript);
    FEObject *best = FEngFindObject(Package, FEHashUpper("BestTimeCounter"));
    if (leader)
        StartOnce(best, "LeaderOn");
    else
    {
        StartOnce(best, "LeaderOff");
        if (RaceGameMode() == 7 && best != nullptr) FEngSetObjectScript(best, "Getaway", true);
    }
    static const char *const kStyleScripts[4] = {"LapInfoOffLeaderOff", "LapInfoOnLeaderOff", "LapInfoOffLeaderOn",
                                                 "LapInfoOnLeaderOn"};
    StartOnce(FEngFindObject(Package, FEHashUpper("StylePointsGroup")), kStyleScripts[(lapInfo ? 1 : 0) + (leader ? 2 : 0)]);

    FeaturesLow = low;
    FeaturesHigh = high;
    if (Lines != nullptr) Lines->SetFeatures(player, ((uint64_t)high << 32) | low);
    return high;
}

void FEngHUD::Update(Player *player, Car *car)
{
    if (Lines != nullptr) Lines->Update(player, car);
    if (!FEngIsPackageActive(Package)) return;
    UpdateElement(WrongWay, player);
    UpdateElement(Countdown, player);
    UpdateElement(Showcase, player);
}
