#include "carrender/CarRenderWorldLinks.h"

#include "base/bMatrix.h"
#include "render/particles/Particles.h"
#include "world/WorldLinks.h"

#include <cmath>

// STAND-IN: eView::GetSpinRotation with the view's spin phase replaces this
// rotation by the angle alone.
static void LinkSpinRotation(int, bMatrix4 *out, float angleDegrees, const bMatrix4 *source)
{
    const float a = angleDegrees * (3.14159265f / 180.0f);
    const float c = std::cos(a), s = std::sin(a);
    bMatrix4 rotation;
    bIdentity(&rotation);
    rotation.v0 = bVector4(c, s, 0.0f, 0.0f);
    rotation.v1 = bVector4(-s, c, 0.0f, 0.0f);
    bMatrix4Multiply(out, rotation, *source);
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
