#include "carrender/CarRenderInfo.h"

#include "base/MemoryPool.h"

#include <new>

CarRenderInfo::CarRenderInfo(const RideInfo *ride, void *car) : Car(car), DamageUpdates(0)
{
    if (ride != nullptr)
        Ride = *ride;
}

CarRenderInfo *CreateCarRenderInfo(const RideInfo *ride, void *car)
{
    void *memory = bMallocTagged(sizeof(CarRenderInfo), "CarRenderInfo", __LINE__, 0);
    if (memory == nullptr)
        return nullptr;
    return new (memory) CarRenderInfo(ride, car);
}

void DestroyCarRenderInfo(CarRenderInfo *info)
{
    if (info == nullptr)
        return;
    info->~CarRenderInfo();
    bFree(info);
}

void DrawableCar::SetRideInfo(const RideInfo *ride)
{
    if (ride == nullptr)
        return;
    DestroyCarRenderInfo(RenderInfo);
    RenderInfo = CreateCarRenderInfo(ride, nullptr);
}
