// The fuzz targets that build the world from its sources leave the car loader
// out (its bundles and read queue): the traffic models' loads are refused at
// once and the loader is always idle.
#include "cars/loader/CarLoader.h"

CarLoader TheCarLoader;

int CarLoader::QueueCar(const RideInfo *, bool, int) { return 0; }
int CarLoader::StartLoading(CarLoaderCallback, void *) { return 0; }
bool CarLoader::WaitIdle() { return true; }
void CarLoader::ReleaseCar(int) {}
