#pragma once
// The render options: thirty 4-byte settings, each saved in the install
// settings under its own name ("VERSION", "SIZE", "g_CarShadowEnable", ...).
// Two records exist for the whole run: the current options and the limits
// that the display code derives from the graphics device.
#include <cstdint>

struct RenderOptions
{
    int32_t Version;                    // "VERSION"
    int32_t Size;                       // "SIZE": the record's size in bytes
    int32_t CarEnvironmentMapEnable;    // "g_CarEnvironmentMapEnable"
    int32_t CarEnvironmentMapUpdateData;
    int32_t CarShadowEnable;
    int32_t CarHeadlightEnable;
    int32_t CarLightingEnable;          // not set by the constructor
    int32_t CarDamageEnable;            // not set by the constructor
    int32_t CrowdEnable;
    int32_t RoadReflectionEnable;
    int32_t FogEnable;
    int32_t MotionBlurEnable;
    int32_t LightStreaksEnable;
    int32_t LightGlowEnable;
    int32_t AnimatedTextureEnable;
    int32_t ParticleSystemEnable;
    int32_t DepthOfFieldEnable;
    int32_t WorldLodLevel;
    int32_t CarLodLevel;
    int32_t OverBrightEnable;
    int32_t BleachByPassEnable;
    int32_t TintingEnable;
    int32_t FSAALevel;
    int32_t HorizonFogEnable;
    int32_t RainEnable;
    int32_t ExtraEnable;                // not stored in the install settings
    int32_t TextureFiltering;
    int32_t RacingResolution;
    int32_t NotFirstTime;               // set at start-up when the settings already exist; not stored
    int32_t VSyncOn;

    // Fills the defaults; the lighting and damage enables keep their values.
    RenderOptions();
};

static_assert(sizeof(RenderOptions) == 120, "render options record");

// The current options and the device limits, built at program start.
extern RenderOptions TheRenderOptions;
extern RenderOptions TheRenderOptionLimits;

// Writes the render options to the install key (when the window is destroyed).
void SaveRenderOptions();
