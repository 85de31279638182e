#pragma once
// The engaged shop as a race launched from it sees it: the scene of the selected shop's marker.
#include <cstdint>

// The scene number (the shop record's key) of the first marker of the career's selected shop,
// when such a marker is up; false otherwise (no shop selected, or its marker gone).
bool GetEngagedShopScene(uint32_t *scene);
