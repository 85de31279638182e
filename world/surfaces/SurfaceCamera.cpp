#include "world/surfaces/SurfaceCamera.h"

#include "world/surfaces/SurfaceType.h"

// Rough surfaces shake harder and faster; see-through walls and plants let
// the eye through.
static const SurfaceCameraValues sSurfaceCameraValues[SURFACE_TYPE_COUNT] = {
    {0, 0.0f, 0.0f},    // NONE
    {0, 1.0f, 0.01f},   // ROAD
    {0, 1.0f, 0.01f},   // ROAD_WET
    {0, 1.0f, 0.01f},   // ROAD_DRIFT
    {0, 1.0f, 0.01f},   // ROAD_SMOKE_1
    {0, 1.0f, 0.01f},   // ROAD_SMOKE_2
    {0, 1.0f, 0.01f},   // ROAD_SMOKE_3
    {0, 1.2f, 0.015f},  // ROAD_BRIDGE
    {0, 2.0f, 0.05f},   // DIRT
    {0, 2.5f, 0.06f},   // GRAVEL
    {0, 1.8f, 0.04f},   // ROUGH_ROAD
    {0, 2.2f, 0.05f},   // COBBLESTONE
    {0, 3.0f, 0.08f},   // STAIRS
    {0, 1.0f, 0.02f},   // PUDDLE
    {0, 1.0f, 0.02f},   // DEEP_WATER
    {0, 2.0f, 0.04f},   // GRASS
    {0, 1.5f, 0.02f},   // SIDEWALK
    {0, 1.5f, 0.03f},   // WOOD
    {0, 1.0f, 0.01f},   // PLASTIC
    {0, 1.0f, 0.01f},   // GLASS
    {0, 1.0f, 0.01f},   // SOLID_WALL
    {1, 1.0f, 0.01f},   // SEE_THROUGH_WALL
    {1, 1.0f, 0.01f},   // PLANT
    {0, 1.0f, 0.01f},   // POST
    {0, 1.0f, 0.01f},   // PILLAR
    {0, 1.5f, 0.03f},   // METAL_GRATE
    {0, 1.0f, 0.01f},   // METAL
    {1, 1.0f, 0.01f},   // CHAINLINK
    {1, 1.0f, 0.01f},   // CAR
};

const SurfaceCameraValues *GetSurfaceCameraValues(int id)
{
    static const SurfaceCameraValues kSolid = {0, 0.0f, 0.0f};
    return id >= 0 && id < SURFACE_TYPE_COUNT ? &sSurfaceCameraValues[id] : &kSolid;
}
