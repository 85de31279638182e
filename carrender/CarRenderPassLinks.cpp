/*
 * Fills the frame render's link table with this file's two car queries and has the precipitation,
 * sky and showroom code install their own links. The queries read the player table at call time,
 * so cars may come and go after installation.
 */
#include "carrender/CarRenderPassLinks.h"

#include "carrender/CarRenderInfo.h"
#include "carrender/environment/Precipitation.h"
#include "carrender/ShowroomCars.h"
#include "carrender/environment/Sky.h"
#include "race/coordinator/Player.h"
#include "race/world/Car.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eView.h"

static bool GetPlayerCarFrame(int player, float *position, float *forward, float *side)
{
    // The range test must come first, because it guards the array index in the tests after it. On
    // false the outputs are left unwritten.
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

// The first player's car's headlight bulb colour; black without a car or its render data.
static void GetCarHeadlightColour(uint8_t *rgb)
{
    const Car *car = gPlayerCount > 0 && gPlayers[0] != nullptr ? gPlayers[0]->car : nullptr;
    const CarRenderInfo *info = car != nullptr ? (const CarRenderInfo *)car->RenderData : nullptr;
    const uint32_t colour = info != nullptr ? info->HeadlightColour : 0u;
    // The lowest byte goes to rgb[0]: 0x00112233 gives 0x33, 0x22, 0x11.
    for (int i = 0; i < 3; i++) rgb[i] = (uint8_t)(colour >> (8 * i));
}

void InstallCarRenderPassLinks()
{
    gRenderPassLinks.GetPlayerCarFrame = GetPlayerCarFrame;
    InstallPrecipitationLinks();
    InstallSkyLinks();
    InstallShowroomCarLinks();
    gRenderPassLinks.GetCarHeadlightColour = GetCarHeadlightColour;
}
