#pragma once
// What the cameras read of a road surface: whether the eye may pass through
// it and the road shake it gives the chase camera.
#include <cstdint>

struct SurfaceCameraValues
{
    uint8_t PassThrough;
    float ShakeFrequency;
    float ShakeAmplitude;
};

// The camera values of a surface id; a still, solid row outside 0..28.
const SurfaceCameraValues *GetSurfaceCameraValues(int id);
