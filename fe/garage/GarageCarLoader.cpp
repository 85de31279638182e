/*
 * Carries a ride and its loader handle through three stages, loading, loaded and shown, and keeps
 * the handle of the replaced car as deferred. The owner calls Request, then Update each frame
 * until IsLoaded, then Swap. The deferred handle and the permission to release it are static, so
 * every loader shares them. While that handle waits without permission, Request parks the newest
 * ride in Pending instead of queuing it.
 */
#include "fe/garage/GarageCarLoader.h"

#include "cars/loader/CarLoader.h"

int32_t GarageCarLoader::sDeferredHandle = 0;
uint8_t GarageCarLoader::sReleaseAllowed = 0;

static int QueueOnCarLoader(const RideInfo *ride)
{
    const int handle = TheCarLoader.QueueCar(ride, false, 0);
    if (handle != 0) TheCarLoader.StartLoading(nullptr, nullptr);
    return handle;
}

static bool IsLoadedOnCarLoader(int handle) { return TheCarLoader.IsCarLoaded(handle); }

static void ReleaseOnCarLoader(int handle) { TheCarLoader.ReleaseCar(handle); }

GarageCarLoaderOps gGarageCarLoaderOps = {QueueOnCarLoader, IsLoadedOnCarLoader, ReleaseOnCarLoader};

void ResetGarageCarLoaderOps() { gGarageCarLoaderOps = {QueueOnCarLoader, IsLoadedOnCarLoader, ReleaseOnCarLoader}; }

static void ReleaseHandle(int32_t *handle)
{
    if (*handle != 0) gGarageCarLoaderOps.Release(*handle);
    *handle = 0;
}

GarageCarLoader::GarageCarLoader(int viewIndex) : ViewIndex(viewIndex) {}

GarageCarLoader::~GarageCarLoader()
{
    if (LoadingFlag) ReleaseHandle(&LoadingHandle);
    if (LoadedFlag) ReleaseHandle(&LoadedHandle);
    if (HasShownFlag) ReleaseHandle(&ShownHandle);
    // The deferred car goes here even without permission, since this garage has no turn left that
    // could allow it.
    ReleaseHandle(&sDeferredHandle);
    sReleaseAllowed = 0;
}

void GarageCarLoader::CopyWithPerformance(RideInfo *to, const RideInfo &from)
{
    *to = from;
    to->GetPerformance().Update(false, true, false);
}

void GarageCarLoader::ReleaseDeferredIfAllowed()
{
    if (sDeferredHandle == 0 || !sReleaseAllowed) return;
    ReleaseHandle(&sDeferredHandle);
    sReleaseAllowed = 0;
}

// A newer request first drops the load in progress and any car loaded but not yet swapped in, so
// one loader holds at most one unshown car.
void GarageCarLoader::Request(const RideInfo &ride)
{
    if (LoadingFlag)
    {
        LoadingFlag = 0;
        ReleaseHandle(&LoadingHandle);
    }
    if (LoadedFlag)
    {
        LoadedFlag = 0;
        ReleaseHandle(&LoadedHandle);
    }
    if (sDeferredHandle != 0)
    {
        if (!sReleaseAllowed)
        {
            // The previous car is still on screen: the newest request waits for the turn's end.
            CopyWithPerformance(&Pending, ride);
            PendingFlag = 1;
            return;
        }
        ReleaseDeferredIfAllowed();
    }
    // A ride without a car type (no car chosen yet) has nothing to load.
    if (ride.GetCarTypeInfo() == nullptr) return;
    CarTypeChangedFlag = !HasShownFlag || ride.GetCarType() != Shown.GetCarType();
    PendingFlag = 0;
    CopyWithPerformance(&Loading, ride);
    // SkinParity starts at 1, so view 2 first takes slot 3 and other views slot 1; after a swap
    // they take 4 and 2.
    LoadingFlag = 1;
    // Two skin slots per view in turn: the new car's textures never replace those of the car
    // still on screen.
    Loading.SetDummySkin((SkinParity ? 0 : 1) + (ViewIndex == 2 ? 3 : 1));
    LoadingHandle = gGarageCarLoaderOps.QueueAndStart(&Loading);
    if (LoadingHandle == 0) LoadingFlag = 0;
}

void GarageCarLoader::Update()
{
    if (LoadingFlag && gGarageCarLoaderOps.IsLoaded(LoadingHandle))
    {
        CopyWithPerformance(&Loaded, Loading);
        LoadedHandle = LoadingHandle;
        LoadingHandle = 0;
        LoadingFlag = 0;
        LoadedFlag = 1;
    }
    ReleaseDeferredIfAllowed();
}

void GarageCarLoader::Swap()
{
    if (HasShownFlag)
    {
        Previous = Shown;
        // Request queues nothing while a deferred handle is held, so with one loader no handle is
        // overwritten here.
        sDeferredHandle = ShownHandle;
        ShownHandle = 0;
        sReleaseAllowed = 0;
    }
    CopyWithPerformance(&Shown, Loaded);
    ShownHandle = LoadedHandle;
    LoadedHandle = 0;
    LoadedFlag = 0;
    HasShownFlag = 1;
    SkinParity = SkinParity ? 0 : 1;
}
