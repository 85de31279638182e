// STAND-IN: see the header.
#include "carrender/CarRenderPassLinks.h"

#include "base/FrameMalloc.h"
#include "base/StringHash.h"
#include "cars/parts/CarTypeInfo.h"
#include "race/coordinator/Player.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "render/packs/Solids.h"
#include "render/passes/MeshRender.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eView.h"

#include <cstdio>

static const float kFogStart = 60.0f;
static const float kFogDensity = 0.55f;
static const uint32_t kFogColour = 0x9AA8B8;
static const uint8_t kHeadlightColour[3] = {255, 240, 214};

static bool GetPlayerCarFrame(int player, float *position, float *forward, float *side)
{
    if (player < 0 || player >= gPlayerCount || gPlayers[player] == nullptr || gPlayers[player]->car == nullptr)
        return false;
    const Car *car = gPlayers[player]->car;
    const bVector3 p = *car->GetPosition(), f = car->GetForwardVector(), s = car->Body.matrix.v1.Vec3();
    for (int i = 0; i < 3; i++)
    {
        position[i] = p[i];
        forward[i] = f[i];
        side[i] = s[i];
    }
    return true;
}

static void GetViewFogState(int, eViewFogState *out) { *out = eViewFogState{kFogStart, kFogDensity, kFogColour}; }

static void GetCarHeadlightColour(uint8_t *rgb)
{
    for (int i = 0; i < 3; i++) rgb[i] = kHeadlightColour[i];
}

// The cube is centred 0.95 m above the first player's car, seen from the player's camera.
static void RenderCarEnvironmentMap()
{
    float p[3], f[3], s[3];
    const Camera *camera = eGetView(1)->GetCamera();
    if (camera == nullptr || !GetPlayerCarFrame(0, p, f, s)) return;
    eUpdateEnvironmentCubeViews(eGetCubeViewList(), camera->position.Vec3(), bVector3(p[0], p[1], p[2] + 0.95f));
}

// The body solid of a car type ("<type>_BODY_A"); null until the car's geometry is loaded.
static eSolid *FindCarBodySolid(const CarTypeInfo *type)
{
    char name[64];
    std::snprintf(name, sizeof(name), "%.32s_BODY_A", type->Name);
    return eFindSolid(bStringHash(name));
}

// Every car of the world: its body solid at the car's drawn matrix, lit by the view's light context.
static void RenderRaceCars(eView *view)
{
    if (TheWorld == nullptr || view == nullptr)
        return;
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        const Car *car = TheWorld->GetCar(i);
        if (car == nullptr || car->CarType == nullptr)
            continue;
        eModelDraw draw;
        if (!eGetSolidDraw(FindCarBodySolid(car->CarType), &draw))
            continue;
        bMatrix4 *matrix = (bMatrix4 *)FrameMallocMatrices(1);
        if (matrix == nullptr)
            return;
        *matrix = *car->GetDrawMatrix();
        const bVector3 origin = *car->GetDrawOrigin();
        matrix->v3 = bVector4(origin.x, origin.y, origin.z, 1.0f);
        eRenderSolid(view, draw, matrix, nullptr, 0, 0);
    }
}

void InstallCarRenderPassLinks()
{
    gRenderPassLinks.RenderRaceCars = RenderRaceCars;
    gRenderPassLinks.RenderCarEnvironmentMap = RenderCarEnvironmentMap;
    gRenderPassLinks.GetPlayerCarFrame = GetPlayerCarFrame;
    gRenderPassLinks.GetViewFogState = GetViewFogState;
    gRenderPassLinks.GetCarHeadlightColour = GetCarHeadlightColour;
}
