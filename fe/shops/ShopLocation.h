#pragma once
// The front end's location while the player is in a world shop, which the music reads to play
// the shop's own region: its name follows the shop's kind ("PAINTSHOP01", "PARTSSHOP01",
// "PERFSHOP01", "CARLOT01", "AUDIOSHOP01"; a shop of another kind is named as itself) and its
// sub-location is the shop's key. Outside a world shop (no visit, or the crib's and the car
// selects' shop screens) there is no location.
#include <cstdint>

// The location's name; null without a location.
const char *GetShopLocationName();
// The hash of the location's sub-location; 0 without a location.
uint32_t GetShopSubLocationHash();
// Installs both as the music's front-end location (start-up).
void InstallShopMusicLocation();
