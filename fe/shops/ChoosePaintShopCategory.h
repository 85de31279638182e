#pragma once
// The paint shop's category screen ("UI_ChoosePaintCategory.fng"): body paint and a second,
// informational item. In career free roam it shows the cart total and the cash, and backing out
// asks first whether to leave the shop.
#include "feng/widgets/IconScrollerMenu.h"

enum : uint32_t
{
    PAINT_CATEGORY_MSG_LEAVE = 0x51123592u,
    PAINT_CATEGORY_MSG_STAY = 0x34DC1BCFu,
    PAINT_CATEGORY_MSG_BACK = 0xB4EDEB6Du,
    PAINT_CATEGORY_MSG_PRESETS = 0x34DC1BECu,
    PAINT_CATEGORY_MSG_COMMIT = 0x51A33F36u,
    PAINT_CATEGORY_MSG_DISCARD = 0x562F5DACu,
    PAINT_CATEGORY_MSG_CLEAR = 0xC519BFC0u,
    PAINT_CATEGORY_MSG_CLEAR_YES = 0xE75749D4u,
    PAINT_CATEGORY_MSG_PAY = 0xD05FC3A3u,
};

class ChoosePaintShopCategory : public IconScrollerMenu
{
  public:
    explicit ChoosePaintShopCategory(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;
};

MenuScreen *CreateChoosePaintShopCategory(const FEScreenCreateData *data);
