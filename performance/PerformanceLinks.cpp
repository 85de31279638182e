#include "performance/PerformanceLinks.h"

static bool NoCarTypeData(int, CarTypePerformanceData *)
{
    return false;
}

static int NoRaceKind()
{
    return 0;
}

static int NoPackages()
{
    return 0;
}

static const PerformancePackage *NoPackage(int)
{
    return nullptr;
}

static const PerformancePackage *NoPackageOfLevel(int, int)
{
    return nullptr;
}

static const PerformancePart *NoPart(int)
{
    return nullptr;
}

// Positional initialiser: its order must match the members of PerformanceLinks, and
// ResetPerformanceLinks must restore the same set.
PerformanceLinks gPerformanceLinks = {NoCarTypeData, NoRaceKind, NoPackages, NoPackage, NoPackageOfLevel, NoPart};

void ResetPerformanceLinks()
{
    gPerformanceLinks.GetCarTypeData = NoCarTypeData;
    gPerformanceLinks.GetRaceKindFlags = NoRaceKind;
    gPerformanceLinks.GetPackageCount = NoPackages;
    gPerformanceLinks.GetPackage = NoPackage;
    gPerformanceLinks.FindPackage = NoPackageOfLevel;
    gPerformanceLinks.GetPart = NoPart;
}

const CarPhysicsData *GetCarPhysicsData(int carType)
{
    // Left uninitialised, so it may be read only after the link returns true.
    CarTypePerformanceData data;
    if (carType < 0 || !gPerformanceLinks.GetCarTypeData(carType, &data))
        return nullptr;
    return data.Physics;
}
