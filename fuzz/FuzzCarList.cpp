// Fuzz target: car lists built from garages read out of arbitrary save bytes. The input is a
// garage target's input (its first byte chooses, the rest is the garage's save layout); a
// garage the layout reader takes is listed for each of the masks the screens use, for every flag
// on its own and for all flags, with the rides filled at once or when first asked for. Every
// entry must then fill its ride (a car type inside the table or none), the count must be the
// entries walked, each entry's key must find an entry with that key, and stepping must walk the
// positions 1..count and stop at both ends.
#include "cars/garage/PlayerGarage.h"
#include "cars/garage/ProfileDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/garage/SelectableCarList.h"

#include <cstdlib>
#include <vector>

static ProfileDatabase *sDatabase = new ProfileDatabase;

ProfileDatabase &GetCarListProfiles()
{
    return *sDatabase;
}

static void CheckList(SelectableCarList &list, int player, uint32_t mask, bool fillLater)
{
    const int count = list.Build(player, mask, nullptr, nullptr, fillLater);
    int walked = 0;
    for (SelectableCar *car = list.First(); car != nullptr && car != &list.Head; car = car->Next)
    {
        walked++;
        if (walked > GARAGE_CAR_POINTERS || list.At(walked) != car) std::abort();
        const int type = car->GetRide().GetCarType();
        if (car->NeedsFill != 0 || type < -1 || type >= CAR_TYPE_COUNT) std::abort();
    }
    if (walked != count || list.Count != count || list.At(0) != nullptr || list.At(count + 1) != nullptr)
        std::abort();
    for (int p = 1; p <= count; p++)
    {
        const uint32_t key = (uint32_t)list.At(p)->CarKey;
        if (!list.SelectKey(key) || (uint32_t)list.Current->CarKey != key || list.At(list.Position) != list.Current)
            std::abort();
    }
    if (count > 0) list.SelectKey((uint32_t)list.First()->CarKey);
    if (count > 0 && (list.Position != 1 || list.Move(-1))) std::abort();
    for (int p = 2; p <= count; p++)
        if (!list.Move(1) || list.Position != p || list.At(p) != list.Current) std::abort();
    if (list.Move(1) && count > 0) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > (1u << 17)) return 0;
    const int player = data[0] & 1;
    const bool fillLater = (data[0] & 2) != 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    const uint8_t *at = bytes.data();
    int left = (int)bytes.size();
    PlayerGarage &garage = sDatabase->Profiles[player].Garage;
    if (!garage.Read(&at, &left)) return 0;
    SelectableCarList list;
    for (uint32_t mask : {8u, 1u, 2u, 4u, 16u, 504u, 0xFFFFFFFFu})
        CheckList(list, player, mask, fillLater);
    // Another player's list is empty.
    if (list.Build(2, 0xFFFFFFFFu, nullptr, nullptr, false) != 0 || list.First() != nullptr) std::abort();
    return 0;
}
