/*
 * Sends a shop entry through a replaceable hook; while the hook is null, the caller's car key
 * comes back.
 */
#include "customization/shops/ShopSession.h"

uint32_t (*gShopSessionEnter)(int kind, const char *package, int player, uint32_t carKey) = nullptr;

uint32_t ShopSession::EnterShop(int kind, const char *package, int player, uint32_t carKey)
{
    return gShopSessionEnter != nullptr ? gShopSessionEnter(kind, package, player, carKey) : carKey;
}
