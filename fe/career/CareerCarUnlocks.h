#pragma once
// Which cars and part keys the career holds back. A car of the stock list is held back until the
// career event that unlocks its car type in the player's territory is won; the sponsor cars open
// with their unlock codes; the quick race offers its territory's demo cars besides. Each test
// takes a race-mode mask (bit 0 offline, bits 1-2 free roam, bits 3-8 online) and or-es the
// answers of the groups present; the unlock-all switch answers yes at once.
#include <cstdint>

enum
{
    CAREER_CAR_TYPES = 46,
    TERRITORY_DEMO_CAR_TYPES = 8,
};

// Whether the car with the key in a player's (0 or 1) garage is a stock car whose car type is
// one of the eight demo car types of the current territory.
bool IsTerritoryDemoCar(uint32_t carKey, int player);
// Whether the career lets the car with the key be driven: a sponsor car when its code is
// entered; a stock car when the career event unlocking its car type in the current territory
// is completed (or there is no such event); any other car always.
bool IsCarUnlockedByCareer(int mask, uint32_t carKey);
// Whether a part key is not held back: a key not listed as unlockable always is; a listed key
// once a career car of the first player's garage has bought it.
bool IsKeyCarriedByGarageCar(int mask, uint32_t key);

// The career's wrappers that the lists ask.
bool IsPartKeyUnlockedByGarage(int flags, uint32_t key);
bool IsCarUnlockedForPlayer(int flags, uint32_t carKey, int player);

// Car type indices in the order listed; appending stops at the capacity.
struct CarTypeIndexList
{
    int32_t Count;
    int8_t Types[CAREER_CAR_TYPES];
};
// Appends the car types the career has unlocked (all 46 but those whose unlocking event in the
// current territory exists and is not completed), in index order.
void BuildUnlockedCarTypeList(CarTypeIndexList *list);
