#include "render/engine/RenderOptions.h"

// Static records are zero before construction, so the two enables that the
// constructor leaves alone start at 0.
RenderOptions TheRenderOptions;
RenderOptions TheRenderOptionLimits;

RenderOptions::RenderOptions()
{
    Version = 1;
    Size = (int32_t)sizeof(RenderOptions);
    CarEnvironmentMapEnable = 0;
    CarEnvironmentMapUpdateData = 0;
    CarShadowEnable = 0;
    CarHeadlightEnable = 0;
    CrowdEnable = 0;
    RoadReflectionEnable = 0;
    FogEnable = 0;
    MotionBlurEnable = 0;
    LightStreaksEnable = 0;
    LightGlowEnable = 0;
    AnimatedTextureEnable = 1;
    ParticleSystemEnable = 0;
    DepthOfFieldEnable = 0;
    WorldLodLevel = 0;
    CarLodLevel = 0;
    OverBrightEnable = 0;
    BleachByPassEnable = 0;
    TintingEnable = 0;
    FSAALevel = 0;
    HorizonFogEnable = 0;
    RainEnable = 0;
    ExtraEnable = 1;
    TextureFiltering = 0;
    RacingResolution = 0;
    NotFirstTime = 0;
    VSyncOn = 0;
}

// The render options arrive with the render device; nothing to write yet.
void SaveRenderOptions() {}
