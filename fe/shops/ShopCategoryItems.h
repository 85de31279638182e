#pragma once
// The items of the shop's category screens: a category item stores its category as the shop's
// start category and starts the screen's exit; a sub-category item stores the accessory mode and
// moves on at once; a paint category item stores the paint category and mode.
#include "feng/widgets/IconOption.h"

#include <cstdint>

enum : uint32_t
{
    SHOP_GROUP_OBJECT = 0x47FF4E7Cu, // the screen's main group, which runs "FORWARD"
};

class ShopCategoryItem : public IconOption
{
  public:
    ShopCategoryItem(uint32_t label, uint32_t icon, int category);
    void Act(const char *package, uint32_t message, FEObject *object, uint32_t param1, uint32_t param2) override;
};

class ShopSubCategoryItem : public IconOption
{
  public:
    ShopSubCategoryItem(uint32_t label, uint32_t icon, int mode);
    void Act(const char *package, uint32_t message, FEObject *object, uint32_t param1, uint32_t param2) override;
};

class PaintCategoryItem : public IconOption
{
  public:
    PaintCategoryItem(uint32_t label, uint32_t icon, int paintCategory, int paintMode);
    void Act(const char *package, uint32_t message, FEObject *object, uint32_t param1, uint32_t param2) override;

    int32_t PaintCategory;
    int32_t PaintMode;
};

// Starts "FORWARD" on the screen's main group unless it runs; true when it started.
bool StartShopForward(const char *package);
bool IsShopForwardRunning(const char *package);
// The cash group of a shop screen: in free roam shown with the cart total, elsewhere hidden.
void ShowShopCash(const char *package);
// The profile's controller port from a message's controller flags (the lowest of bits 0..3,
// -1 for none).
void SetShopControllerPort(uint32_t flags);
