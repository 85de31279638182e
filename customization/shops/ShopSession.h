#pragma once
// The way into a customisation shop for one garage car: `ShopSession::EnterShop` with the entry
// kind (2 and 3 quick race, 4 online car select), the package that asked, the player and the
// car's key; the answer is the key of the car the shop leaves the player with.
#include "customization/shops/CustomizationContext.h"

// Where a shop is entered from the car selects; the session's own entry by default. Null answers
// with the car's own key (a front end that runs without the shops).
extern uint32_t (*gShopSessionEnter)(int kind, const char *package, int player, uint32_t carKey);
