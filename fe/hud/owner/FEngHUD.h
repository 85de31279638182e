#pragma once
// A player's in-race HUD: creates the HUD elements inside the player's HUD package, switches them
// on and off by a 64-bit feature mask, and updates them once a frame.
#include <cstdint>

class Car;
struct FEObject;
struct Player;
struct WrongWIndi;
struct Coundown;
struct ShowcaseCountdown;
struct GetAwayMeter;
struct Tachometer;
struct DragRaceTachometer;
struct TurboMeter;
struct NitrousGauge;
struct EngineTempGauge;
struct RacePosition;
struct LapCounter;
struct SplitTime;
struct RaceOverMessage;
struct LeaderBoard;
struct EventIndicator;
struct MinimapWrapper;
struct DriftGauge;
struct CunningStuntSpread;
struct UnreadMessageWatcher;
struct OnlineHUDSupport;
class DynoTuningStats;
struct NeighbourhoodIndicator;
struct ShowcaseRewardIndicator;
struct PickedUpBankIndicator;

// The global HUD-off switch: a HUD made while it is set creates no element (nothing in the HUD
// sets it).
extern bool gHudOffMode;

class FEngHUD
{
public:
    uint32_t FeaturesLow = 0, FeaturesHigh = 0;
    char Package[40];
    int32_t PlayerIndex;
    Tachometer *Tach = nullptr;
    TurboMeter *Turbo = nullptr;
    RacePosition *Position = nullptr;
    EngineTempGauge *EngineTemp = nullptr;
    NitrousGauge *Nitrous = nullptr;
    RaceOverMessage *RaceOver = nullptr;
    DragRaceTachometer *DragTach = nullptr;
    LapCounter *Laps = nullptr;
    LeaderBoard *Board = nullptr;
    WrongWIndi *WrongWay = nullptr;
    SplitTime *Split = nullptr;
    Coundown *Countdown = nullptr;
    ShowcaseCountdown *Showcase = nullptr;
    GetAwayMeter *GetAway = nullptr;
    DriftGauge *Drift = nullptr;
    CunningStuntSpread *Spread = nullptr;
    EventIndicator *Popups = nullptr;
    MinimapWrapper *Minimap = nullptr;       // player 0 only
    UnreadMessageWatcher *Messages = nullptr;  // free roam only
    OnlineHUDSupport *Online = nullptr;        // online races only
    DynoTuningStats *Stats = nullptr;
    NeighbourhoodIndicator *Region = nullptr;  // free roam only
    ShowcaseRewardIndicator *Reward = nullptr; // free roam only
    PickedUpBankIndicator *Bank = nullptr;     // free roam only
    bool HudOff = false;                // made in HUD-off mode: no element
    FEObject *LeaderBottom = nullptr;   // the package's "Leader_bottom" image

    FEngHUD(const char *package, int playerIndex);
    virtual ~FEngHUD();
    FEngHUD(const FEngHUD &) = delete;
    FEngHUD &operator=(const FEngHUD &) = delete;

    // Applies a new feature mask (bits 18 and 25 of the low word are dropped); returns the high
    // word.
    uint32_t SetFeatures(Player *player, uint32_t low, uint32_t high);
    // One frame of every element; nothing while the package is not active.
    void Update(Player *player, Car *car);
};

// Whether the race is free roam in the front end's free-roam mode: the free-roam elements are made.
bool HudIsFreeRoam();

// The pop-up entry points of the world map, the career and the player (player 0's HUD for those
// without a player).
struct HudPopupItem
{
    bool HasMarker;
    int MarkerKind;
    bool HasEvent;
    int EventMode;
    uint8_t EventFlag;
    int RaceType;
    bool HasThird, HasFourth;   // the item's third and fourth references
};
// The pop-up key of a free-roam item; 0 for an empty item, which has no pop-up.
int HudPopupKeyForItem(const HudPopupItem &item);
void HUDShowPopupForItem(Player *player, const HudPopupItem &item);
void HUDHidePopupFor(Player *player, const HudPopupItem &item);
void HUDShowPopup9(bool show);
void HUDShowTimedPopup(int seconds);
