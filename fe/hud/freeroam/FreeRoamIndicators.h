#pragma once
// The free-roam HUD elements: the district the player drives into, the player's cash with the
// money just picked up, and a showcase's reward shown for a moment.
#include <cstdint>

#include "fe/hud/owner/HUDElement.h"

class FEngHUD;
struct FEObject;
struct Player;

enum : uint32_t
{
    HUD_LABEL_CASH_PICKED_UP = 0x5D10F6AF,
    HUD_LABEL_SHOWCASE_REWARD = 0xABA1E56F,   // showcase kinds 1 and 3
    HUD_LABEL_SHOWCASE_BONUS = 0x2AB10D61,    // showcase kinds 2 and 4
};

// The language label of the region the player's car is in; 0 outside every region.
uint32_t HudRegionLabel(const Player *player);

struct NeighbourhoodIndicator : HUDElement
{
    FEObject *Message;
    uint32_t LastRegion = 0;

    NeighbourhoodIndicator(const char *package, int playerIndex);
    void Update(Player *player);
};

struct PickedUpBankIndicator : HUDElement
{
    FEObject *Bank, *Data, *Header, *Backing;
    int32_t PickedUp = 0;     // an amount waiting to be shown
    bool Animated = false;
    bool Hidden = false;

    PickedUpBankIndicator(const char *package, int playerIndex);
    void Update(Player *player);
};

// A showcase reward waiting to be shown: its kind, its two amounts and the frames still to wait.
struct ShowcaseRewardRequest
{
    int32_t Kind;
    int32_t Amount1, Amount2;
    int32_t Delay;
    uint8_t Pending;
};
extern ShowcaseRewardRequest gShowcaseReward;

struct ShowcaseRewardIndicator : HUDElement
{
    FEObject *Reward;

    ShowcaseRewardIndicator(const char *package, int playerIndex);
    void Update(Player *player);
};

// The career's entry points: money picked up (plays front-end sound 17) and a showcase's reward
// (shown 4 frames later). Nothing for a HUD without the element.
void HUDSetPickedUpCash(FEngHUD *hud, int amount);
void HUDShowShowcaseReward(FEngHUD *hud, int kind, int amount1, int amount2);
