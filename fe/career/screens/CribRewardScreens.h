#pragma once
// The crib's rewards: "UI_CribRewardOptionsMain.fng", an icon menu of the three collections the
// career gathers (magazines, DVDs, sponsors), each locked while the career holds none of its
// kind, and "UI_RewardsSponsor.fng", one icon per sponsor signed so far with the sponsor's panel.
// Both stand over the career car in the garage showroom.
#include "fe/career/screens/SponsorDetails.h"
#include "feng/widgets/IconScrollerMenu.h"

#include <cstdint>

#define CRIB_REWARD_OPTIONS_PACKAGE "UI_CribRewardOptionsMain.fng"
#define CRIB_REWARD_SPONSORS_PACKAGE "UI_RewardsSponsor.fng"

enum : uint32_t
{
    CRIB_REWARD_MAGAZINES_ICON = 0xFF293517u,
    CRIB_REWARD_MAGAZINES_LABEL = 0xC7993F9Au,
    CRIB_REWARD_DVDS_ICON = 0x597DF2A7u,
    CRIB_REWARD_DVDS_LABEL = 0x7647B08Cu,
    CRIB_REWARD_SPONSORS_ICON = 0x0878FFDFu,
    CRIB_REWARD_SPONSORS_LABEL = 0xE0004602u,
};

class uiCribRewardOptionsMain : public IconScrollerMenu
{
  public:
    explicit uiCribRewardOptionsMain(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;

    uint8_t LeavingBack = 0;
};

class uiCribReward_Sponsors : public IconScrollerMenu
{
  public:
    explicit uiCribReward_Sponsors(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void UpdateHeaderTexts() override;
    void Setup() override;

    SponsorDetails Details;
    void *UserData;
    uint8_t LeavingBack = 0;
};

// The sponsors signed in stages 0 .. the current stage, in stage order; returns how many (at most
// `capacity`).
int CollectSignedSponsors(const SponsorRecord **out, int capacity);

MenuScreen *CreateCribRewardOptionsMain(const FEScreenCreateData *data);
MenuScreen *CreateCribRewardSponsors(const FEScreenCreateData *data);
