#pragma once
// The render options: one record of thirty 32-bit settings that the whole
// renderer reads every frame, stored in the settings under the program's key
// (one value per option, "VERSION" to "g_VSyncOn"), with the performance level
// beside it. This file also owns the largest value the hardware allows for
// each option (the options screens show and bound their choices by them), the
// automatic choice of a performance level 0..5 from the processor and the
// graphics adapter, and the defaults each level implies.
#include "platform/RenderTypes.h"

#include <cstdint>

class RenderSystem;

// The options by their number in the record (1 to 30).
enum RenderOptionNumber
{
    RO_VERSION = 1,
    RO_SIZE,
    RO_CAR_ENVIRONMENT_MAP,
    RO_CAR_ENVIRONMENT_MAP_UPDATE,
    RO_CAR_SHADOW,
    RO_CAR_HEADLIGHT,
    RO_CAR_LIGHTING,
    RO_CAR_DAMAGE,
    RO_CROWD,
    RO_ROAD_REFLECTION,
    RO_FOG,
    RO_MOTION_BLUR,
    RO_LIGHT_STREAKS,
    RO_LIGHT_GLOW,
    RO_ANIMATED_TEXTURE,
    RO_PARTICLE_SYSTEM,
    RO_DEPTH_OF_FIELD,
    RO_WORLD_LOD,
    RO_CAR_LOD,
    RO_OVER_BRIGHT,
    RO_BLEACH_BYPASS,
    RO_TINTING,
    RO_FSAA,
    RO_HORIZON_FOG,
    RO_RAIN,
    RO_SKY_MORPH,
    RO_TEXTURE_FILTERING,
    RO_RACING_RESOLUTION,
    RO_NOT_FIRST_TIME,
    RO_VSYNC,
    RO_FIRST_LIMITED = RO_CAR_ENVIRONMENT_MAP, // the options that have a maximum: 3 to 27
    RO_LAST_LIMITED = RO_TEXTURE_FILTERING,
};

struct RenderOptions
{
    int32_t Version;                    // "VERSION"
    int32_t Size;                       // "SIZE": the record's size in bytes
    int32_t CarEnvironmentMapEnable;    // "g_CarEnvironmentMapEnable": 0 off, 1..3 faces a frame
    int32_t CarEnvironmentMapUpdateData;
    int32_t CarShadowEnable;
    int32_t CarHeadlightEnable;
    int32_t CarLightingEnable;          // stored, always clamped to 0; not set by the constructor
    int32_t CarDamageEnable;            // the same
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
    int32_t SkyMorphEnable;             // not stored in the settings
    int32_t TextureFiltering;
    int32_t RacingResolution;
    int32_t NotFirstTime;               // set by the install-settings reader; not stored here
    int32_t VSyncOn;

    // Fills the start values; the lighting and damage enables keep theirs.
    RenderOptions();

    // An option by its number (1..30).
    int32_t &Field(int number) { return (&Version)[number - 1]; }
    int32_t Field(int number) const { return (&Version)[number - 1]; }
};

static_assert(sizeof(RenderOptions) == 120, "render options record");

// The largest value of each option 3 to 27, in the record's order; zero until
// computed (options 7 and 8 stay zero).
struct RenderOptionMaxima
{
    int32_t Values[RO_LAST_LIMITED - RO_FIRST_LIMITED + 1];

    int32_t &Of(int number) { return Values[number - RO_FIRST_LIMITED]; }
    int32_t Of(int number) const { return Values[number - RO_FIRST_LIMITED]; }
};

enum
{
    RENDER_RESOLUTION_COUNT = 6,
    PERFORMANCE_LEVEL_MAX = 5,
};

extern RenderOptions TheRenderOptions;
extern RenderOptionMaxima TheRenderOptionMaxima;
// "g_PerformanceLevel", stored with the record.
extern int32_t gPerformanceLevel;
// One flag per racing resolution: the adapter lists a mode of that size.
extern int32_t ResolutionAvailable[RENDER_RESOLUTION_COUNT];
// Set by the options when a change needs the display mode and the device reset at the next
// frame render.
extern uint8_t RenderOptionsChanged;
// The adapter the options were measured on (vendor and device ids drive every quirk).
extern RenderAdapterIdentifier TheAdapterIdentifier;
// Set for adapters that need the discard swap effect and stencil-masked front-end polygons.
extern int32_t gAdapterQuirk;
// Set to 1 by the command-line switch "/s": detection then chooses the lowest level.
extern int32_t ForceLowestPerformanceFlag;

// How the level in hand was chosen, stored beside it as "g_LevelDetection": the
// version of the detection this program runs once a level is detected or
// picked. A store without it holds a level that an older detection chose by
// timing the processor against the game's clock, which on the virtual clock
// (a fixed step a read) measured every machine slow; that level is detected
// again once, on the next start, and the options take its defaults.
enum
{
    RENDER_LEVEL_DETECTION_VERSION = 2,
};
extern int32_t gLevelDetection;

// The settings key of the program (under the local-machine root).
extern const char *const RenderOptionsKey;

// The size of a racing resolution 0..5 (640 x 480, 800 x 600, 1024 x 768,
// 1280 x 960, 1280 x 1024, 1600 x 1200); false, leaving both unwritten, for
// another index.
bool GetRacingResolutionSize(int index, int32_t *width, int32_t *height);

// Reads the options, the performance level and how it was chosen from the
// settings; a missing or unreadable value leaves its field as it was (a
// missing "g_LevelDetection" reads as 0). A racing resolution outside 0..5
// becomes 0.
void LoadRenderOptions();
// Writes them; 0, or the error of the write that failed (nothing after it is written).
int SaveRenderOptions();

// Fills ResolutionAvailable and TheAdapterIdentifier from the system's adapter.
void EnumerateResolutions(RenderSystem *system);

// What the maxima are computed from: the device's capabilities, the adapter,
// which of the 23 effects validate (index 1..23) and the technique the
// environment-map effect (5) chose, and the anti-aliasing maximum the display
// measured.
struct RenderCapsInputs
{
    RenderCaps Caps;
    uint32_t VendorId;
    uint32_t DeviceId;
    bool EffectValid[24];
    int EnvironmentMapTechnique;
    int32_t AntiAliasingMaximum;
    bool Windows9x;
};
// The maxima for those inputs, and whether the adapter needs its quirk.
void ComputeRenderOptionMaximaFrom(const RenderCapsInputs &in, RenderOptionMaxima *out, int32_t *adapterQuirk);
// The maxima of the running device and effects (into TheRenderOptionMaxima).
void ComputeRenderOptionMaxima();

void SetRenderOptionDefaults();
void ClampRenderOptions();
// Defaults of the current level, the adapter quirk, then the clamp (the options screen's pick).
void ApplyPerformanceLevel();
// The level from the hardware, then as ApplyPerformanceLevel. The processor's
// clock and the adapter's ids it reads pass through the run's recording
// (gRenderEngineLinks), so a played-back run takes the recorded level.
void DetectPerformanceLevel();
// Once a run after the effects load: maxima, the detection on a first run, with
// the lowest-level switch (then also a save) or over a level an older detection
// stored (the decision passes through the run's recording as the detection's
// readings do), then the device's fixed-function lights off. A second call does
// nothing.
void InitRenderCaps();
// Allows InitRenderCaps to run again (a new device).
void ResetRenderCaps();

// The GPU class of an adapter (1.0 for one not listed).
float GetGpuClass(uint32_t vendor, uint32_t device);
// The score of an adapter on a processor of the given clock (MHz).
float ComputePerformanceScoreFor(uint32_t vendor, uint32_t device, uint64_t processorMHz);
// The score of the adapter on this processor (identifies the processor first).
float ComputePerformanceScore(const RenderAdapterIdentifier &identifier);
// Identifies the processor and measures its clock (0 for vendors other than
// Intel and AMD).
void DetectProcessor();
// The low 32 bits of the measured clock in MHz.
uint32_t GetProcessorMHz();

// True when the operating system is of the Windows 9x family (never here).
bool IsWindows9x();

bool IsSkyMorphEnabled();
// The minification and magnification filters the effects use for
// "g_TextureFiltering" (1 point, 2 linear, 3 anisotropic).
uint32_t GetTextureMinFilter();
uint32_t GetTextureMagFilter();
