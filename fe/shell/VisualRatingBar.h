#pragma once
// The reputation meter's screen ("UI_Menu_Asset_Reputation.fng"): the shop screens push the
// package and set its meter themselves, so the screen has nothing of its own to do.
#include "feng/screens/MenuScreen.h"

#define VISUAL_RATING_BAR_PACKAGE "UI_Menu_Asset_Reputation.fng"

class VisualRatingBar : public MenuScreen
{
  public:
    explicit VisualRatingBar(const FEScreenCreateData *data) : MenuScreen(data) {}
    void NotificationMessage(uint32_t, FEObject *, uint32_t, FEPackage *) override {}
};

MenuScreen *CreateVisualRatingBar(const FEScreenCreateData *data);
