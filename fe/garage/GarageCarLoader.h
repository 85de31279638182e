#pragma once
// The double-buffered loading of the garage's shown car: the car being loaded, the car loaded and
// not yet shown, the shown car and the car shown before it, whose handle stays held until the
// carousel turn that hides it has ended. A request that comes while that car still waits for its
// release is parked and issued once the release is allowed.
#include "cars/ride/RideInfo.h"

#include <cstdint>

// The car loader as the garage uses it: queue a ride and start loading (its handle, 0 when it
// could not be queued), whether a handle is loaded, release a handle. The default goes to the
// game's car loader; tests put their own in.
struct GarageCarLoaderOps
{
    int (*QueueAndStart)(const RideInfo *ride);
    bool (*IsLoaded)(int handle);
    void (*Release)(int handle);
};
extern GarageCarLoaderOps gGarageCarLoaderOps;
void ResetGarageCarLoaderOps();

class GarageCarLoader
{
  public:
    explicit GarageCarLoader(int viewIndex);
    // Releases every handle it holds (the deferred one included).
    ~GarageCarLoader();
    GarageCarLoader(const GarageCarLoader &) = delete;
    GarageCarLoader &operator=(const GarageCarLoader &) = delete;

    // Starts loading a ride (see the class comment for the parked case).
    void Request(const RideInfo &ride);
    // Takes a finished load into the loaded buffer; releases the deferred handle when allowed.
    void Update();
    // The loaded car becomes the shown one; the shown one becomes the previous car, its handle
    // deferred until the release is allowed.
    void Swap();
    // Lets the deferred handle go at the next request or update.
    static void AllowRelease() { sReleaseAllowed = 1; }

    bool HasShown() const { return HasShownFlag != 0; }
    bool IsLoading() const { return LoadingFlag != 0; }
    bool IsLoaded() const { return LoadedFlag != 0; }
    bool HasPending() const { return PendingFlag != 0; }
    bool CarTypeChanged() const { return CarTypeChangedFlag != 0; }
    const RideInfo &GetShown() const { return Shown; }
    const RideInfo &GetLoading() const { return Loading; }
    const RideInfo &GetLoaded() const { return Loaded; }
    const RideInfo &GetPending() const { return Pending; }
    int GetShownHandle() const { return ShownHandle; }
    int GetLoadingHandle() const { return LoadingHandle; }
    static int GetDeferredHandle() { return sDeferredHandle; }
    static bool IsReleaseAllowed() { return sReleaseAllowed != 0; }
    // Forgets the process-wide deferred handle (tests).
    static void ResetDeferred()
    {
        sDeferredHandle = 0;
        sReleaseAllowed = 0;
    }

    // The ride of the pending request (issued by the carousel when its turn ends).
    void IssuePending() { Request(Pending); }

  private:
    static void CopyWithPerformance(RideInfo *to, const RideInfo &from);
    void ReleaseDeferredIfAllowed();

    int32_t ViewIndex;
    RideInfo Shown, Loading, Loaded, Previous, Pending;
    int32_t ShownHandle = 0, LoadingHandle = 0, LoadedHandle = 0;
    uint8_t HasShownFlag = 0, LoadingFlag = 0, LoadedFlag = 0, PendingFlag = 0;
    uint8_t SkinParity = 1;
    uint8_t CarTypeChangedFlag = 1;

    static int32_t sDeferredHandle;
    static uint8_t sReleaseAllowed;
};
