/*
 * Keeps a player's garage cars as heap entries on a ring closed by the sentinel Head, so linking
 * needs no special case for an empty list. Build empties the ring, walks the garage and appends an
 * entry per car that passes the filter; GetRide later finds the garage car by key and fills the
 * ride once. The list owns its entries, so pointers taken from it die at the next Clear or Build.
 * SelectKey and Move change Current and Position together.
 */
#include "fe/garage/SelectableCarList.h"

#include "cars/garage/PlayerGarage.h"
#include "cars/garage/ProfileDatabase.h"
#include "cars/parts/CarTypeInfo.h"

#include <cstring>

SelectableCar::SelectableCar(const CarTypeInfo *carType, int32_t slotValue, int32_t carKey, int32_t player,
                             int32_t needsFill)
    : Player(player), NeedsFill(needsFill), CarType(carType), SlotValue(slotValue), CarKey(carKey)
{
    Ride.Init(-1, 1, 0, 0);
}

RideInfo &SelectableCar::GetRide()
{
    if (NeedsFill != 0 && (Player == 0 || Player == 1))
    {
        GarageCar *car = GetCarListProfiles().Profiles[Player].Garage.FindCar((uint32_t)CarKey);
        if (car != nullptr) car->BuildRide(Player, &Ride, 0);
        // Cleared even when the key is not found: the lookup is not repeated and the ride stays as
        // Init left it.
        NeedsFill = 0;
    }
    return Ride;
}

SelectableCarList::SelectableCarList() : Head(nullptr, 0, 0, 0, 0)
{
    Head.Next = &Head;
    Head.Prev = &Head;
}

SelectableCarList::~SelectableCarList()
{
    Clear();
}

void SelectableCarList::Clear()
{
    SelectableCar *car = Head.Next;
    while (car != &Head)
    {
        // Read before the delete, which takes the link with it.
        SelectableCar *next = car->Next;
        delete car;
        car = next;
    }
    Head.Next = &Head;
    Head.Prev = &Head;
    Count = 0;
    Position = 1;
    Current = nullptr;
}

void SelectableCarList::Append(SelectableCar *car)
{
    car->Prev = Head.Prev;
    car->Next = &Head;
    Head.Prev->Next = car;
    Head.Prev = car;
    Count++;
}

int SelectableCarList::Build(int player, uint32_t mask, CarSelectFilter filter, void *context, bool fillLater)
{
    Clear();
    // Tested after Clear, so another player number leaves an empty list, not the previous cars.
    if (player != 0 && player != 1) return 0;
    const PlayerGarage &garage = GetCarListProfiles().Profiles[player].Garage;
    for (GarageCar *car = garage.GetNextCar(mask, nullptr); car != nullptr; car = garage.GetNextCar(mask, car))
    {
        if (filter != nullptr && !filter(*car, context)) continue;
        const int type = car->GetCarTypeIndex();
        // An index outside the table gives an entry with a null CarType; the car is still listed.
        const CarTypeInfo *carType = type >= 0 && type < CAR_TYPE_COUNT ? GetCarTypeInfoByIndex(type) : nullptr;
        // The slot value is the record's word after its key, kept as its bits.
        int32_t slotValue = 0;
        std::memcpy(&slotValue, &car->PerformanceIndex, sizeof(slotValue));
        SelectableCar *entry = new SelectableCar(carType, slotValue, (int32_t)car->Key, player, 1);
        if (!fillLater) entry->GetRide();
        Append(entry);
    }
    Current = First();
    Position = 1;
    return Count;
}

bool SelectableCarList::SelectKey(uint32_t key)
{
    int position = 1;
    for (SelectableCar *car = First(); car != nullptr && car != &Head; car = car->Next, position++)
        if ((uint32_t)car->CarKey == key)
        {
            Current = car;
            Position = position;
            return true;
        }
    Current = First();
    Position = 1;
    return Current != nullptr;
}

SelectableCar *SelectableCarList::At(int position) const
{
    if (position < 1 || position > Count) return nullptr;
    SelectableCar *car = Head.Next;
    for (int i = 1; i < position && car != &Head; i++) car = car->Next;
    return car != &Head ? car : nullptr;
}

bool SelectableCarList::Move(int direction)
{
    if (Current == nullptr) return false;
    SelectableCar *to = direction < 0 ? Current->Prev : Current->Next;
    // Head lies beyond both ends, so one test stops both directions.
    if (to == &Head) return false;
    Current = to;
    Position += direction < 0 ? -1 : 1;
    return true;
}
