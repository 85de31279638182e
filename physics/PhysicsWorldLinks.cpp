#include "physics/PhysicsWorldLinks.h"

#include "base/bMath.h"
#include "world/WorldLinks.h"

// STAND-IN: the performance model's class table replaces these limits (units per second).
static const float sClassSpeedLimits[4] = {70.0f, 62.0f, 55.0f, 48.0f};

void InitClassLimitRecord(float *record, int carClass)
{
    const int c = bClamp(carClass, 0, 3);
    const float limit = sClassSpeedLimits[c];
    record[0] = 64.0f;
    record[1] = 0.0f;
    record[2] = limit;
    record[3] = 63.0f / limit;
    record[4] = (float)c;
}

void InstallPhysicsWorldLinks()
{
    gWorldPhysicsLinks.InitClassLimitRecord = InitClassLimitRecord;
}
