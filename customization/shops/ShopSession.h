#pragma once
// STAND-IN: the shop state of the customisation shops replaces this entry; until then entering a
// shop opens nothing and the car stays the one chosen.
//
// The way into a customisation shop for one garage car: the shop kind (2 quick race, 3 my cars,
// 4 online car lot), the package that asked, the player and the car's key. The answer is the key
// of the car the shop leaves the player with.
#include <cstdint>

struct ShopSession
{
    static uint32_t EnterShop(int kind, const char *package, int player, uint32_t carKey);
};

// Where a shop is entered; null answers with the car's own key.
extern uint32_t (*gShopSessionEnter)(int kind, const char *package, int player, uint32_t carKey);
