// STAND-IN: see the header.
#include "carrender/CarRenderPassLinks.h"

#include "race/coordinator/Player.h"
#include "race/world/Car.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eView.h"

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
    eUpdateEnvironmentCubeViews(eGetCubeViewList(), camera->Position, bVector3(p[0], p[1], p[2] + 0.95f));
}

void InstallCarRenderPassLinks()
{
    gRenderPassLinks.RenderCarEnvironmentMap = RenderCarEnvironmentMap;
    gRenderPassLinks.GetPlayerCarFrame = GetPlayerCarFrame;
    gRenderPassLinks.GetViewFogState = GetViewFogState;
    gRenderPassLinks.GetCarHeadlightColour = GetCarHeadlightColour;
}
