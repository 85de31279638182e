#pragma once
// Registers the shop's screens with the screen factory (start-up).
void RegisterShopScreens();
