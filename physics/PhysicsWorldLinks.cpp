#include "physics/PhysicsWorldLinks.h"

#include "base/LookupTable.h"
#include "base/bMath.h"
#include "performance/CarPerformance.h"
#include "world/WorldLinks.h"

// The class's reference force curve of the car data, as the road network's
// class record: {64 points, from 0, to the curve's top speed (the class's
// speed limit), 63 / top speed, the class}. The last field names the class
// whose curve it is (a record in memory has no room for the curve's address
// in a float). Without car data holding the curve the record stays as it is.
void InitClassLimitRecord(float *record, int carClass)
{
    const int c = bClamp(carClass, 0, 3);
    LookupTable curve;
    if (!CarPerformance::SetReferenceCurve(curve, c)) return;
    record[0] = (float)curve.Count;
    record[1] = curve.MinX;
    record[2] = curve.MaxX;
    record[3] = curve.Scale;
    record[4] = (float)c;
}

void InstallPhysicsWorldLinks()
{
    gWorldPhysicsLinks.InitClassLimitRecord = InitClassLimitRecord;
}
