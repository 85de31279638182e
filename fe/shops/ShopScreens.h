#pragma once
// Registers the shop's screens with the screen factory (start-up).
void RegisterShopScreens();

struct FEScreenRow;
enum
{
    ACCESSORY_SHOP_SCREENS = 10,
};
// The factory rows of the wheel, unique, neon, accessory and custom HUD shops.
extern const FEScreenRow kAccessoryShopScreens[ACCESSORY_SHOP_SCREENS];
