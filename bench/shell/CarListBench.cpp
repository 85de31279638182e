// Building a car list of 48 garage cars: the list's entries made in garage order, each ride built
// from its garage car (stock parts, dummy skin and performance), then the first entry current.
#include "cars/garage/PlayerGarage.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/garage/CarSelectList.h"
#include "feng/FEDatabase.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/LoadedDemoCars.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{

void BuildFortyEightCarList(benchmark::State &state)
{
    InstallChunkLoaderTable();
    LoadedDemoCars cars;
    if (!cars.Load()) std::abort();
    std::vector<int> types;
    for (int t = 0; t < CAR_TYPE_COUNT; t++)
        if (const CarTypeInfo *type = GetCarTypeInfoByIndex(t); type != nullptr && type->Name[0] != '\0' && !type->IsTraffic())
            types.push_back(t);
    if (types.empty()) std::abort();
    PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    garage = PlayerGarage();
    for (int i = 0; i < GARAGE_STOCK_CARS; i++)
    {
        StockCarEntry &car = garage.StockCars[i];
        car.Key = 1000u + (uint32_t)i;
        car.State = 1;
        car.Status = 8;
        car.CarTypeIndex = types[(size_t)i % types.size()];
    }
    garage.NumStockCars = GARAGE_STOCK_CARS;
    garage.LinkCars();
    CarSelectList list;
    for (auto _ : state)
    {
        const int count = list.Build(0, 8, nullptr, nullptr, false);
        if (count != GARAGE_STOCK_CARS) state.SkipWithError("the list lost cars");
        benchmark::DoNotOptimize(list.Current);
    }
    list.Clear();
    garage = PlayerGarage();
}
BENCHMARK(BuildFortyEightCarList)->Unit(benchmark::kMicrosecond);

} // namespace
