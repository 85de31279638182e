#pragma once
// The list under every car-picking screen: the cars of a player's garage as entries that build
// their rides from the garage car (at once or when first asked for), kept in garage order with a
// current entry and its 1-based position. It knows nothing of the screen that shows it, so tools
// can build lists from any garage.
#include "cars/ride/RideInfo.h"

#include <cstdint>

struct CarTypeInfo;
class GarageCar;
struct ProfileDatabase;

// One list entry: a garage car of a player and the ride built from it (on demand when NeedsFill).
class SelectableCar
{
  public:
    SelectableCar(const CarTypeInfo *carType, int32_t slotValue, int32_t carKey, int32_t player, int32_t needsFill);
    // The ride, filled from the player's garage car first when it is still due.
    RideInfo &GetRide();

    SelectableCar *Next = nullptr;
    SelectableCar *Prev = nullptr;
    RideInfo Ride;
    int32_t Player;
    int32_t NeedsFill;
    const CarTypeInfo *CarType;
    int32_t SlotValue;
    int32_t CarKey;
};

// The profiles whose garages the lists read: the front end's in the game (CarSelectList.cpp);
// a tool that builds lists without the front end gives its own.
ProfileDatabase &GetCarListProfiles();

// Which garage cars a screen lists (true keeps the car).
typedef bool (*CarSelectFilter)(const GarageCar &car, void *context);

struct SelectableCarList
{
    SelectableCarList();
    ~SelectableCarList();
    SelectableCarList(const SelectableCarList &) = delete;
    SelectableCarList &operator=(const SelectableCarList &) = delete;

    // Deletes every entry: count 0, position 1, no current entry.
    void Clear();
    void Append(SelectableCar *car);
    // Rebuilds from the player's garage cars whose flags match the mask, in garage order, keeping
    // those the filter passes (all without one). Rides are filled now unless fillLater.
    int Build(int player, uint32_t mask, CarSelectFilter filter, void *context, bool fillLater);
    // Makes the entry of the key current (the first when none has it); false on an empty list.
    bool SelectKey(uint32_t key);
    SelectableCar *First() const { return Head.Next != &Head ? Head.Next : nullptr; }
    // The entry at a 1-based position; null outside the list.
    SelectableCar *At(int position) const;
    // Moves the current entry one back (direction < 0) or on; false at that end of the list.
    bool Move(int direction);

    SelectableCar Head; // sentinel of the intrusive list
    int32_t Count = 0;
    int32_t Position = 1;
    SelectableCar *Current = nullptr;
};
