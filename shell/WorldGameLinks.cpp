#include "shell/WorldGameLinks.h"

#include "ai/RoadSegmentQueries.h"
#include "carrender/CarRenderWorldLinks.h"
#include "physics/PhysicsWorldLinks.h"
#include "race/RaceWorldLinks.h"
#include "render/RenderWorldLinks.h"
#include "world/SurfaceType.h"

void InstallWorldGameLinks()
{
    InitSurfaceHashes();
    InstallPhysicsWorldLinks();
    InstallRaceWorldLinks();
    InstallAIWorldLinks();
    InstallRenderWorldLinks();
    InstallCarRenderWorldLinks();
}
