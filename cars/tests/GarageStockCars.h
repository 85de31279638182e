#pragma once
// A garage emptied and given stock cars of the car types, in order, with keys from the first key
// up (listed in the stock list, status 8), as the screens' tests lay out a player's garage. The
// caller links the cars once it has added what else it needs.
#include "cars/garage/GarageLists.h"
#include "cars/garage/PlayerGarage.h"

#include <cstdint>
#include <vector>

inline void FillStockCars(PlayerGarage &garage, const std::vector<int> &types, uint32_t firstKey = 100)
{
    garage = PlayerGarage();
    size_t count = 0;
    for (; count < types.size() && count < GARAGE_STOCK_CARS; count++)
    {
        StockCarEntry &car = garage.StockCars[count];
        car.Key = firstKey + (uint32_t)count;
        car.State = 1;
        car.Status = GARAGE_CAR_STATUS_STOCK_LIST;
        car.CarTypeIndex = types[count];
    }
    garage.NumStockCars = (int32_t)count;
}
