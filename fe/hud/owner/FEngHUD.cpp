/*
 * Builds, drives and tears down one player's HUD. The constructor pushes the package and makes the
 * elements that suit the race; those it does not make stay null, which the SetActive and
 * UpdateElement helpers allow for. SetFeatures compares a new two-word feature mask with the
 * stored one and passes it on only to elements whose bit changed, while Update runs the elements
 * as long as the package is active. The popup functions at the end turn an item into a key and
 * reach a player's EventIndicator through the player's HUD pointer.
 */
#include "fe/hud/owner/FEngHUD.h"

#include <cstdio>

#include "base/StringHash.h"
#include "base/bList.h"
#include "fe/hud/gauges/HudGauges.h"
#include "fe/hud/leaderboard/LeaderBoard.h"
#include "fe/hud/position/HudPosition.h"
#include "fe/hud/owner/HudText.h"
#include "fe/hud/freeroam/FreeRoamIndicators.h"
#include "fe/hud/minimap/Minimap.h"
#include "fe/hud/online/OnlineHUDSupport.h"
#include "fe/hud/stats/DynoTuningStats.h"
#include "fe/hud/popups/EventIndicator.h"
#include "fe/hud/style/HudStyle.h"
#include "fe/hud/owner/HUDElement.h"
#include "fe/hud/warnings/HudWarnings.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceSession.h"

// The constructor combines this with the race's own flag into HudOff, which decides whether the
// ordinary elements are made.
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
    // A name longer than the buffer is cut but still terminated, and a null one becomes empty.
    // Everything after this uses the copy, so the caller's string need not outlive the call.
    std::snprintf(Package, sizeof(Package), "%s", package != nullptr ? package : "");
    // The cells must exist before any element is made, because element constructors put their
    // objects into lists.
    bInitPNodeSlotPool(kHudListCells);
    FEngPushPackage(Package, nullptr, 0, nullptr);
    HudOff = RaceHudOff() || gHudOffMode;
    // Every object starts hidden, so that only the elements show their own; a drag race's
    // package is laid out for its tachometer as it stands.
    if (!RaceIsDrag() && !HudOff) FEngShowAllObjects(Package, false);
    if (!HudOff)
    {
        if (RaceIsDrag())
            DragTach = new DragRaceTachometer(Package, PlayerIndex);
        else
            Tach = new Tachometer(Package, PlayerIndex);
        Board = new LeaderBoard(Package, PlayerIndex);
        Turbo = new TurboMeter(Package, PlayerIndex);
        Position = new RacePosition(Package, PlayerIndex);
        EngineTemp = new EngineTempGauge(Package, PlayerIndex);
        Nitrous = new NitrousGauge(Package, PlayerIndex);
        Drift = new DriftGauge(Package, PlayerIndex);
        RaceOver = new RaceOverMessage(Package, PlayerIndex);
        Laps = new LapCounter(Package, PlayerIndex);
        WrongWay = new WrongWIndi(Package, PlayerIndex);
        Split = new SplitTime(Package, PlayerIndex);
        Spread = new CunningStuntSpread(Package, PlayerIndex);
        // The drift gauge and the stunt spread point at each other, so both must be built before
        // they are linked.
        Spread->Gauge = Drift;
        Drift->Spread = Spread;
        Countdown = new Coundown(Package, PlayerIndex);
        Showcase = new ShowcaseCountdown(Package, PlayerIndex);
        Popups = new EventIndicator(Package, PlayerIndex);
        // Only one minimap may exist at a time, so only player 0's HUD makes one.
        if (PlayerIndex == 0) Minimap = new MinimapWrapper(Package, PlayerIndex);
        GetAway = new GetAwayMeter(Package, PlayerIndex);
        if (HudIsFreeRoam())
        {
            Region = new NeighbourhoodIndicator(Package, PlayerIndex);
            Reward = new ShowcaseRewardIndicator(Package, PlayerIndex);
            // The watcher is given the popup element, so Popups has to be made before it.
            Messages = new UnreadMessageWatcher(Popups);
            Bank = new PickedUpBankIndicator(Package, PlayerIndex);
        }
        Stats = new DynoTuningStats(Package, PlayerIndex);
    }
    // This stands outside the HudOff test: an online race gets its online element even when the
    // ordinary elements are not made.
    if (RaceIsOnline())
        Online = new OnlineHUDSupport(Package, PlayerIndex);
    else
    {
        // These objects have no element to hide them offline, and the hide-all above is skipped
        // for a drag race or with the HUD off.
        FEngHideByName(Package, "Online_DATA_01");
        FEngHideByName(Package, "Online_DATA_02");
        FEngHideByName(Package, "Online_Timer");
    }
    LeaderBottom = FEngFindImage(Package, FEHashUpper("Leader_bottom"));
    // Every element is handed the all-off mask once.
    Player *player = playerIndex >= 0 && playerIndex < PLAYER_MAX ? gPlayersByIndex[playerIndex] : nullptr;
    // SetFeatures acts only on bits that differ from the stored mask. Setting the whole low word
    // and then clearing it makes every low bit except 18 and 25 change on the second call,
    // whatever was stored before.
    SetFeatures(player, 0xFFFFFFFFu, 0);
    SetFeatures(player, 0, 0);
}

FEngHUD::~FEngHUD()
{
    delete Tach;
    delete Turbo;
    delete DragTach;
    delete Position;
    delete Nitrous;
    delete EngineTemp;
    delete RaceOver;
    delete Laps;
    delete Board;
    delete WrongWay;
    delete Split;
    delete Countdown;
    delete Showcase;
    delete GetAway;
    delete Popups;
    delete Minimap;
    delete Drift;
    delete Spread;
    delete Messages;
    delete Online;
    delete Stats;
    delete Region;
    delete Reward;
    delete Bank;
    // Runs once the elements are gone and before the package is popped, since the elements refer
    // to objects of that package.
    HudForgetObjects();
    FEngPopPackage(Package);
}

// Each element is tied to one bit of the low or high word, and one bit may serve several: low bit
// 6 covers both tachometers and the turbo meter, low bit 0 the minimap and the region indicator.
// An element receives the full mask, not just its own bit. The online element and the message
// watcher have no bit here and are not switched by it.
uint32_t FEngHUD::SetFeatures(Player *player, uint32_t low, uint32_t high)
{
    // The music label and the letterbox are drawn elsewhere: they never reach an element.
    low &= ~((1u << 18) | (1u << 25));
    // The exclusive-or leaves exactly the bits that differ. The stored words are replaced only at
    // the end of the function, so these comparisons must come before that.
    const uint32_t changedLow = FeaturesLow ^ low;
    const uint32_t changedHigh = FeaturesHigh ^ high;
    if ((changedLow & (1u << 12)) != 0 && player != nullptr) player->SetRearViewMirror((low & (1u << 12)) != 0);
    if (changedLow & (1u << 6))
    {
        SetActive(Tach, low, high);
        SetActive(Turbo, low, high);
        SetActive(DragTach, low, high);
    }
    if (changedLow & (1u << 9)) SetActive(Position, low, high);
    if (changedLow & (1u << 29)) SetActive(EngineTemp, low, high);
    if (changedHigh & (1u << 18)) SetActive(Nitrous, low, high);
    if (changedLow & (1u << 31)) SetActive(Drift, low, high);
    if (changedLow & (1u << 2)) SetActive(RaceOver, low, high);
    if (changedLow & (1u << 10)) SetActive(Laps, low, high);
    if (changedLow & (1u << 23)) SetActive(Board, low, high);
    if (changedLow & (1u << 7)) SetActive(Split, low, high);
    if (changedLow & (1u << 17)) SetActive(Spread, low, high);
    if (changedLow & (1u << 14)) SetActive(WrongWay, low, high);
    if (changedHigh & (1u << 17)) SetActive(Countdown, low, high);
    if (changedHigh & (1u << 2)) SetActive(Showcase, low, high);
    if (changedHigh & (1u << 6)) SetActive(GetAway, low, high);
    if (changedHigh & (1u << 1)) SetActive(Popups, low, high);
    if (changedLow & 1u)
    {
        SetActive(Minimap, low, high);
        SetActive(Region, low, high);
    }
    if (changedLow & (1u << 11)) SetActive(Stats, low, high);
    if (changedHigh & (1u << 7)) SetActive(Reward, low, high);
    if (changedHigh & (1u << 19)) SetActive(Bank, low, high);

    const bool lapInfo = (low & (1u << 10)) != 0;
    const bool leader = (low & (1u << 23)) != 0;
    // The lower edge of the leader board is shown only while lap info is off. In a drift race its
    // visibility is left alone.
    if (!RaceIsDrift())
    {
        if (lapInfo)
            FEngHideObject(LeaderBottom);
        else
            FEngShowObject(LeaderBottom);
    }
    const char *lapScript = lapInfo ? "LapInfoOn" : "LapInfoOff";
    // From here on the scripts are chosen on every call, changed bits or not; StartOnce keeps a
    // script that is already running from starting over.
    StartOnce(FEngFindObject(Package, FEHashUpper("LeaderBoardGroup")), lapScript);
    StartOnce(LeaderBottom, lapScript);
    FEObject *best = FEngFindObject(Package, FEHashUpper("BestTimeCounter"));
    if (leader)
        StartOnce(best, "LeaderOn");
    else
    {
        StartOnce(best, "LeaderOff");
        // Set after LeaderOff so that in this mode the object is left with Getaway.
        if (RaceGameMode() == 7 && best != nullptr) FEngSetObjectScript(best, "Getaway", true);
    }
    static const char *const kStyleScripts[4] = {"LapInfoOffLeaderOff", "LapInfoOnLeaderOff", "LapInfoOffLeaderOn",
                                                 "LapInfoOnLeaderOn"};
    // Lap info adds 1 and the leader board 2 to the index: with only the leader board on it is 2,
    // LapInfoOffLeaderOn, and with both it is 3. The table order must match this sum.
    StartOnce(FEngFindObject(Package, FEHashUpper("StylePointsGroup")), kStyleScripts[(lapInfo ? 1 : 0) + (leader ? 2 : 0)]);

    FeaturesLow = low;
    FeaturesHigh = high;
    return high;
}

void FEngHUD::Update(Player *player, Car *car)
{
    // Nothing is updated while the package is inactive, so timers and messages inside the elements
    // get no update either.
    if (!FEngIsPackageActive(Package)) return;
    UpdateElement(Tach, player);
    UpdateElement(Turbo, player);
    UpdateElement(DragTach, player);
    UpdateElement(Position, player);
    UpdateElement(Nitrous, player);
    UpdateElement(EngineTemp, player);
    UpdateElement(Drift, player);
    UpdateElement(RaceOver, player);
    UpdateElement(Laps, player);
    UpdateElement(Board, player);
    UpdateElement(WrongWay, player);
    UpdateElement(Split, player);
    UpdateElement(Spread, player);
    UpdateElement(Online, player);
    UpdateElement(Countdown, player);
    UpdateElement(Popups, player);
    UpdateElement(Minimap, player);
    UpdateElement(Showcase, player);
    UpdateElement(GetAway, player);
    UpdateElement(Stats, player);
    UpdateElement(Region, player);
    UpdateElement(Reward, player);
    UpdateElement(Messages, player);
    UpdateElement(Bank, player);
}

// Mode 0 alone is not enough; the front-end links must also report the free-roam flow.
bool HudIsFreeRoam()
{
    return RaceGameMode() == 0 && gRaceFrontEndLinks.IsFreeRoamFlow();
}

// The first kind of content found decides, in the order marker, event, third, fourth. An item with
// a marker of kind 2 gives 13 even if it also has an event. For events, mode 2 wins over the flag,
// and the flag over the race type. Marker kinds outside 0 to 5 fall back to 1, and an item with
// none of the four gives 0, which callers treat as no popup.
int HudPopupKeyForItem(const HudPopupItem &item)
{
    if (item.HasMarker)
    {
        static const int kMarkerKeys[6] = {12, 15, 13, 14, 11, 16};
        return item.MarkerKind >= 0 && item.MarkerKind < 6 ? kMarkerKeys[item.MarkerKind] : 1;
    }
    if (item.HasEvent)
    {
        if (item.EventMode == 2) return 7;
        if (item.EventFlag == 1) return 8;
        switch (item.RaceType)
        {
        case 0:
        case 3: return 1;
        case 1: return 4;
        case 4: return 2;
        case 5: return 3;
        default: return 5;
        }
    }
    if (item.HasThird) return 17;
    if (item.HasFourth) return 18;
    return 0;
}

namespace
{

// Null without a player or a HUD, and also when the HUD was built switched off, since Popups is
// then not made.
EventIndicator *PopupsOf(Player *player)
{
    FEngHUD *hud = player != nullptr ? (FEngHUD *)player->hud : nullptr;
    return hud != nullptr ? hud->Popups : nullptr;
}

EventIndicator *FirstPlayerPopups() { return PopupsOf(gPlayersByIndex[0]); }

} // namespace

// Show receives 0 where the timed popup passes its seconds.
void HUDShowPopupForItem(Player *player, const HudPopupItem &item)
{
    const int key = HudPopupKeyForItem(item);
    if (EventIndicator *popups = PopupsOf(player); popups != nullptr && key != 0) popups->Show(key, 0);
}

// The key is worked out again from the item, so the item must still hold the same marker or event
// values as when it was shown, or another key is hidden.
void HUDHidePopupFor(Player *player, const HudPopupItem &item)
{
    const int key = HudPopupKeyForItem(item);
    if (EventIndicator *popups = PopupsOf(player); popups != nullptr && key != 0) popups->Hide(key);
}

// Takes no player: this popup and the timed one go to player 0's HUD, and the request is dropped
// when that has no popup element.
void HUDShowPopup9(bool show)
{
    EventIndicator *popups = FirstPlayerPopups();
    if (popups == nullptr) return;
    if (show)
        popups->Show(POPUP_KEY_SHOW9, 0);
    else
        popups->Hide(POPUP_KEY_SHOW9);
}

void HUDShowTimedPopup(int seconds)
{
    if (EventIndicator *popups = FirstPlayerPopups(); popups != nullptr) popups->Show(POPUP_KEY_TIMED, seconds);
}
