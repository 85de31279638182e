/*
 * Updates three free-roam HUD elements, each of which looks up its objects once in its constructor
 * and hides them while it is off. The region message compares the player's region with the last
 * one shown, while the cash and showcase elements consume values left for them by
 * HUDSetPickedUpCash and HUDShowShowcaseReward. Those two calls only store a request; the text and
 * its animation start in a later Update.
 */
#include "fe/hud/freeroam/FreeRoamIndicators.h"

#include <cstdio>

#include "base/FEHashFormat.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/owner/HudServices.h"
#include "fe/hud/owner/HudText.h"
#include "feng/FEObject.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "race/coordinator/Player.h"
#include "world/paths/TrackPathRecords.h"

ShowcaseRewardRequest gShowcaseReward;

namespace
{

const int kCashSound = 17;
const int kShowcaseDelayFrames = 4;

} // namespace

uint32_t HudRegionLabel(const Player *player)
{
    // A zone with key 12 gives the label of NEIGHBOURHOOD_12; 0 is kept for no player or no zone.
    if (player == nullptr || player->neighbourhoodZone == nullptr) return 0;
    return FEHashFormat("NEIGHBOURHOOD_%u", (unsigned)player->neighbourhoodZone->Key);
}

NeighbourhoodIndicator::NeighbourhoodIndicator(const char *package, int playerIndex)
    : HUDElement(package, playerIndex, HudBitMask(0))
{
    Message = List(Find("Region_Message"));
}

void NeighbourhoodIndicator::Update(Player *player)
{
    if (!IsOn())
    {
        FEngHideObject(Message);
        return;
    }
    const uint32_t region = HudRegionLabel(player);
    // LastRegion survives leaving the regions and hiding the element, so driving out and back into
    // the same region does not repeat the message.
    if (region == 0 || region == LastRegion) return;
    // The player resolved the region's text when the car entered it.
    const char *text = FindLanguageString(region);
    HudPrintText(PlayerIndex, Message, "%s", text != nullptr ? text : player->neighbourhoodName);
    FEngShowObject(Message);
    if (Message != nullptr) FEngSetObjectScript(Message, "ZoomIn", true);
    LastRegion = region;
}

PickedUpBankIndicator::PickedUpBankIndicator(const char *package, int playerIndex)
    : HUDElement(package, playerIndex, HudBitMask(51))
{
    Bank = List(Find("Cash_Bank"));
    Data = List(Find("Cash_data"));
    Header = List(Find("Cash_header"));
    Backing = List(FindImage("Show_case_backing"));
}

void PickedUpBankIndicator::Update(Player *)
{
    if (!IsOn() || HudEngageModeOne())
    {
        FEngHideObject(Bank);
        FEngHideObject(Data);
        FEngHideObject(Header);
        Hidden = true;
        return;
    }
    FEngShowObject(Bank);
    FEngShowObject(Data);
    FEngShowObject(Header);
    Hidden = false;
    // The amount is cleared once printed, so the animation starts once per pickup. While the
    // element is hidden the amount stays waiting, because the early return above comes first.
    if (PickedUp != 0)
    {
        HudPrintText(PlayerIndex, Bank, "%s %$d", HudLabelText(HUD_LABEL_CASH_PICKED_UP), PickedUp);
        if (Bank != nullptr) FEngSetObjectScript(Bank, "Cash_Animate", true);
        PickedUp = 0;
        Animated = true;
    }
    HudPrintText(PlayerIndex, Data, "%$d", HudCareerCash());
}

ShowcaseRewardIndicator::ShowcaseRewardIndicator(const char *package, int playerIndex)
    : HUDElement(package, playerIndex, HudBitMask(39))
{
    Reward = List(Find("Cash_Reward"));
}

void ShowcaseRewardIndicator::Update(Player *)
{
    if (!IsOn())
    {
        FEngHideObject(Reward);
        return;
    }
    ShowcaseRewardRequest &r = gShowcaseReward;
    // The countdown runs only while the element is on. From 4 it reaches 0 in the fourth update,
    // and the reward is shown in that same update.
    if (r.Delay > 0) r.Delay--;
    if (!r.Pending || r.Delay != 0) return;
    uint32_t label = 0;
    if (r.Kind == 1 || r.Kind == 3) label = HUD_LABEL_SHOWCASE_REWARD;
    if (r.Kind == 2 || r.Kind == 4) label = HUD_LABEL_SHOWCASE_BONUS;
    // Another kind leaves the old text in place. The two amounts are shown as one sum: 500 and 250
    // print as 750.
    if (label != 0)
        HudPrintText(PlayerIndex, Reward, "%s%s: %$d", HudLabelText(label), GetCurrentLanguage() == 1 ? " " : "",
                     r.Amount1 + r.Amount2);
    FEngShowObject(Reward);
    if (Reward != nullptr) FEngSetObjectScript(Reward, "ZoomIn", true);
    r.Pending = 0;
}

void HUDSetPickedUpCash(FEngHUD *hud, int amount)
{
    if (hud != nullptr && hud->Bank != nullptr) hud->Bank->PickedUp = amount;
    FEPlaySoundId(kCashSound);
}

void HUDShowShowcaseReward(FEngHUD *hud, int kind, int amount1, int amount2)
{
    if (hud == nullptr || hud->Reward == nullptr) return;
    gShowcaseReward = {kind, amount1, amount2, kShowcaseDelayFrames, 1};
}
