#pragma once
// Registers the shop's screens with the screen factory (start-up).
void RegisterShopScreens();
// Gives the customisation model what the shop screens own (start-up): the reactions of the shop's
// own options and the unique-part menu's list of entries.
void InstallShopScreenLinks();

struct FEScreenRow;
enum
{
    ACCESSORY_SHOP_SCREENS = 10,
};
// The factory rows of the wheel, unique, neon, accessory and custom HUD shops.
extern const FEScreenRow kAccessoryShopScreens[ACCESSORY_SHOP_SCREENS];
