#include "carrender/CarRenderWorldLinks.h"

#include "base/bMatrix.h"
#include "carrender/environment/Precipitation.h"
#include "render/particles/Particles.h"
#include "world/WorldLinks.h"


// A swaying scenery instance: its matrix turned by the wind's sway (in the instance's own space)
// for its phase (the caller's angle in degrees).
static void LinkSpinRotation(int view, bMatrix4 *out, float phaseDegrees, const bMatrix4 *source)
{
    bMatrix4 sway;
    SceneryWindSway(view, &sway, phaseDegrees, *source);
    bMatrix4Multiply(out, sway, *source);
}

// A terrain effect's emitter list (the world's clones) starts at the wheel that raised it.
static int LinkSpawnEmitterList(void *list, const bVector3 *position, const bVector3 *velocity, float strength)
{
    return AcidSpawnEmitterList((bPList *)list, *position, *velocity, strength);
}

void InstallCarRenderWorldLinks()
{
    gWorldCarRenderLinks.GetSpinRotation = LinkSpinRotation;
    gWorldCarRenderLinks.SpawnEmitterList = LinkSpawnEmitterList;
}
