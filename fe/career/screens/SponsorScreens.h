#pragma once
// The sponsor screens of the post-race sequence: "UI_SponsorPopup.fng" announces that sponsors
// are on offer, "UI_Sponsorship_new.fng" lists the sponsors the current stage offers and lets the
// player sign one, which is final for the stage.
#include "fe/career/screens/SponsorDetails.h"
#include "feng/widgets/IconScrollerMenu.h"

#include <cstdint>

#define SPONSOR_POPUP_PACKAGE "UI_SponsorPopup.fng"
#define SPONSOR_SCREEN_PACKAGE "UI_Sponsorship_new.fng"
// The question whether to sign, over the post-race walk.
#define SPONSOR_DIALOG_PACKAGE "IG_GenericDialog_SMALL.fng"

enum : uint32_t
{
    SPONSOR_MSG_SIGN = 0xD05FC3A3u,
    SPONSOR_MSG_DECLINED = 0x34DC1BCFu,
    SPONSOR_LABEL_SIGN = 0x88579775u,
    SPONSOR_LABEL_DECLINE = 0xBE503981u,
    SPONSOR_LABEL_QUESTION = 0x39DF9562u,
    SPONSOR_DIALOG_PACKAGE_SMALL = 0,
    SPONSOR_POPUP_FOCUS = 0xB26B6D43u,
};

class uiSponsorsMain : public IconScrollerMenu
{
  public:
    explicit uiSponsorsMain(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void UpdateHeaderTexts() override;
    void Setup() override;

    // The sponsor of the current item; null without items.
    const SponsorRecord *GetCurrentSponsor() const;

    SponsorDetails Details;
    void *UserData;
    uint8_t LeavingBack = 0;
};

class uiSponsorPopup : public MenuScreen
{
  public:
    explicit uiSponsorPopup(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
};

// The average-score limit of the current stage's offers: the previous stage's average score; at
// stage 0, which has no previous stage, 0.0.
float GetSponsorOfferLimit();

MenuScreen *CreateSponsorsMain(const FEScreenCreateData *data);
MenuScreen *CreateSponsorPopup(const FEScreenCreateData *data);
