/*
 * Keeps the graphics options: loads and stores them as text settings, derives their upper limits
 * from the device, and picks defaults from a performance level scored on graphics chip and
 * processor clock. InitRenderCaps runs the chain: capabilities are read, limits computed, and,
 * when the stored level is not to be kept, a level is detected, its defaults set and then clamped.
 * EnumerateResolutions fills the adapter identifier and the resolution flags that the limits, the
 * score and the clamp read, so it has to run before them. The results live in globals, which the
 * texture filter getters read at each call.
 */
#include "render/engine/RenderOptions.h"

#include "base/core/PrintChannels.h"
#include "base/core/SysCPUInfo.h"
#include "platform/RenderDevice.h"
#include "platform/Settings.h"
#include "render/RenderEngineLinks.h"
#include "render/engine/eDisplay.h"
#include "render/views/eEffect.h"

#include <cerrno>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Static records are zero before construction, so the two enables that the
// constructor leaves alone start at 0.
RenderOptions TheRenderOptions;
RenderOptionMaxima TheRenderOptionMaxima;
// Stored with the options although it is no field of the record. SetRenderOptionDefaults turns it
// into option values.
int32_t gPerformanceLevel;
// One flag for each row of the size table in GetRacingResolutionSize, 1 when the adapter lists a
// mode of that size.
int32_t ResolutionAvailable[RENDER_RESOLUTION_COUNT];
uint8_t RenderOptionsChanged = 0;
RenderAdapterIdentifier TheAdapterIdentifier;
int32_t gAdapterQuirk;
int32_t ForceLowestPerformanceFlag;
int32_t gLevelDetection;

const char *const RenderOptionsKey = "Software\\ZJ Games\\Quorvane Halvenmoor 2 Demo";

// The clock last measured or played back. 0 stands for an unknown clock and scores as the slowest
// processor class.
static uint64_t sProcessorMHz;
static bool sRenderCapsDone;

enum : uint32_t
{
    VENDOR_NVIDIA = 0x10DE,
    VENDOR_ATI = 0x1002,
    VENDOR_SIS = 0x1039,
    VENDOR_MATROX = 0x102B,
    VENDOR_3DLABS = 0x3D3D,
    VENDOR_INTEL = 0x8086,
    VENDOR_S3 = 0x5333,
    VENDOR_VIA = 0x18CA,
};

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
    // This and SkyMorphEnable start switched on. SetRenderOptionDefaults clears neither, so they
    // keep their value when the level changes.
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
    SkyMorphEnable = 1;
    TextureFiltering = 0;
    RacingResolution = 0;
    NotFirstTime = 0;
    VSyncOn = 0;
}

bool GetRacingResolutionSize(int index, int32_t *width, int32_t *height)
{
    static const int32_t kSizes[RENDER_RESOLUTION_COUNT][2] = {{640, 480},   {800, 600},   {1024, 768},
                                                               {1280, 960},  {1280, 1024}, {1600, 1200}};
    // A bad index leaves the outputs untouched, so a caller must test the result or pass an index
    // known to be in the table.
    if (index < 0 || index >= RENDER_RESOLUTION_COUNT)
        return false;
    *width = kSizes[index][0];
    *height = kSizes[index][1];
    return true;
}

// ---------------------------------------------------------------------------
// The settings

// The stored values in their order: the record's field (0 for the level), the value name and the
// highest value any adapter allows (-1: any 32-bit value is taken).
struct StoredOption
{
    int Number;
    const char *Name;
    int32_t Highest;
};

// Loading and saving both walk this table, so a new row is enough to make an option persistent.
// SkyMorphEnable has no row and is neither stored nor loaded here.
static const StoredOption kStoredOptions[] = {
    {RO_VERSION, "VERSION", -1},
    {RO_SIZE, "SIZE", -1},
    {RO_CAR_ENVIRONMENT_MAP, "g_CarEnvironmentMapEnable", 3},
    {RO_CAR_ENVIRONMENT_MAP_UPDATE, "g_CarEnvironmentMapUpdateData", 1},
    {RO_CAR_SHADOW, "g_CarShadowEnable", 2},
    {RO_CAR_HEADLIGHT, "g_CarHeadlightEnable", 1},
    {RO_CAR_LIGHTING, "g_CarLightingEnable", 1},
    {RO_CAR_DAMAGE, "g_CarDamageEnable", 1},
    {RO_CROWD, "g_CrowdEnable", 1},
    {RO_ROAD_REFLECTION, "g_RoadReflectionEnable", 3},
    {RO_FOG, "g_FogEnable", 1},
    {RO_MOTION_BLUR, "g_MotionBlurEnable", 1},
    {RO_LIGHT_STREAKS, "g_LightStreaksEnable", 1},
    {RO_LIGHT_GLOW, "g_LightGlowEnable", 1},
    {RO_ANIMATED_TEXTURE, "g_AnimatedTextureEnable", 1},
    {RO_PARTICLE_SYSTEM, "g_ParticleSystemEnable", 1},
    {RO_DEPTH_OF_FIELD, "g_DepthOfFieldEnable", 1},
    {RO_WORLD_LOD, "g_WorldLodLevel", 3},
    {RO_CAR_LOD, "g_CarLodLevel", 1},
    {RO_OVER_BRIGHT, "g_OverBrightEnable", 1},
    {RO_BLEACH_BYPASS, "g_BleachByPassEnable", 1},
    {RO_TINTING, "g_TintingEnable", -1}, // never limited by the adapter
    {RO_FSAA, "g_FSAALevel", 16},
    {RO_HORIZON_FOG, "g_HorizonFogEnable", 1},
    {RO_RAIN, "g_RainEnable", 1},
    {RO_TEXTURE_FILTERING, "g_TextureFiltering", 2},
    {RO_RACING_RESOLUTION, "g_RacingResolution", RENDER_RESOLUTION_COUNT - 1},
    {0, "g_PerformanceLevel", PERFORMANCE_LEVEL_MAX},
    {RO_VSYNC, "g_VSyncOn", 1},
};

// Both directions find their variable through this mapping, so a row cannot be loaded into one
// place and saved from another.
static int32_t *StoredField(const StoredOption &o)
{
    return o.Number == 0 ? &gPerformanceLevel : &TheRenderOptions.Field(o.Number);
}

// Stored after the options: how the level was chosen.
static const char kLevelDetectionName[] = "g_LevelDetection";

// A stored value as text: decimal or 0x hexadecimal, from INT32_MIN to UINT32_MAX. False for
// anything else.
static bool ParseValue(const char *text, long long *out)
{
    // strtoll sets errno on overflow but does not clear it, so an old error would otherwise reject
    // a good number.
    errno = 0;
    char *end = nullptr;
    // Base 0 lets the prefix decide: "10" gives 10, "0x10" gives 16, and a leading zero alone
    // means octal.
    const long long v = std::strtoll(text, &end, 0);
    // Refuses empty text, trailing characters and overflow. The upper bound is the unsigned one,
    // so 0xFFFFFFFF passes and later becomes -1 in a signed field.
    if (end == text || *end != 0 || errno != 0 || v < INT32_MIN || v > (long long)UINT32_MAX)
        return false;
    *out = v;
    return true;
}

// A racing resolution the table has no size for is brought back to the first one.
static void NormaliseRacingResolution()
{
    if (TheRenderOptions.RacingResolution < 0 || TheRenderOptions.RacingResolution >= RENDER_RESOLUTION_COUNT)
        TheRenderOptions.RacingResolution = 0;
}

// Reads one stored value into its field. Text that is no number leaves the field as it is and a
// number outside 0..highest is brought to the nearer end (a racing resolution to the first), each
// said in one line; a 32-bit value taken whole keeps its bits (above INT32_MAX, its signed twin).
static void LoadStoredValue(const char *name, int32_t highest, int32_t *field)
{
    // Recognised by address, as this is the one field where too large a value does not go to the
    // highest: a stored 7 for g_WorldLodLevel becomes 3, while a resolution index past the table
    // becomes 0.
    const bool firstWhenAbove = field == &TheRenderOptions.RacingResolution;
    char text[4096];
    // A value that cannot be read leaves the field alone, so an option missing from the settings
    // keeps what it had before loading.
    if (!PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, RenderOptionsKey, name, text, sizeof(text)))
        return;
    long long value;
    if (!ParseValue(text, &value))
    {
        SysPrintAlert("vexorun: setting %s=\"%.40s%s\" is not a number; %d used instead\n", name, text,
                      std::strlen(text) > 40 ? "..." : "", (int)*field);
        return;
    }
    if (highest >= 0 && (value < 0 || value > highest))
    {
        const int32_t used = value < 0 || firstWhenAbove ? 0 : highest;
        SysPrintAlert("vexorun: setting %s=%lld is outside 0..%d; %d used instead\n", name, value, (int)highest,
                      (int)used);
        *field = used;
        return;
    }
    *field = (int32_t)(uint32_t)value;
}

// Says a settings file that was refused or could not be written, once each time it happens.
static void SaySettingsWarning()
{
    if (const char *warning = PlatformSettingsTakeWarning())
        SysPrintAlert("vexorun: %s\n", warning);
}

void LoadRenderOptions()
{
    // Reset ahead of the early return, so a missing key leaves 0 and not the number of an earlier
    // load. IsLevelToDetect compares it with the current detection version.
    gLevelDetection = 0;
    const bool stored = PlatformSettingsKeyExists(PLATFORM_SETTINGS_LOCAL_MACHINE, RenderOptionsKey);
    // Said before the return below, so a refused file is reported even when no key is found.
    SaySettingsWarning();
    if (!stored)
        return;
    for (const StoredOption &o : kStoredOptions)
        LoadStoredValue(o.Name, o.Highest, StoredField(o));
    int32_t detection = 0;
    LoadStoredValue(kLevelDetectionName, -1, &detection);
    gLevelDetection = detection;
    NormaliseRacingResolution();
}

// Returns 0, or EACCES at the first value that cannot be written; the rows before it are then
// already stored and those after it are not. The detection number goes last, so it is written only
// once every option has been.
int SaveRenderOptions()
{
    // Enough for the longest value, "-2147483648", which takes 11 characters and the terminator.
    char text[16];
    for (const StoredOption &o : kStoredOptions)
    {
        std::snprintf(text, sizeof(text), "%d", (int)*StoredField(o));
        if (!PlatformSettingsWrite(PLATFORM_SETTINGS_LOCAL_MACHINE, RenderOptionsKey, o.Name, text))
        {
            SaySettingsWarning();
            return EACCES;
        }
    }
    std::snprintf(text, sizeof(text), "%d", (int)gLevelDetection);
    const bool written = PlatformSettingsWrite(PLATFORM_SETTINGS_LOCAL_MACHINE, RenderOptionsKey, kLevelDetectionName, text);
    SaySettingsWarning();
    return written ? 0 : EACCES;
}

// ---------------------------------------------------------------------------
// The adapter

void EnumerateResolutions(RenderSystem *system)
{
    // Cleared first, so that without a system or an identifier no resolution counts as available.
    for (int32_t &flag : ResolutionAvailable)
        flag = 0;
    if (system == nullptr || system->GetAdapterIdentifier(0, 0, &TheAdapterIdentifier) != RENDER_OK)
        return;
    const uint32_t vendor = TheAdapterIdentifier.VendorId;
    const uint32_t device = TheAdapterIdentifier.DeviceId;
    // How many leading rows of the size table the adapter may offer: 5 leaves out 1600 x 1200, 3
    // stops at 1024 x 768 and 2 at 800 x 600. Modes beyond the count are ignored even if the
    // adapter lists them.
    int entries = 5;
    if (vendor == VENDOR_NVIDIA)
        entries = device == 0x01A0 ? 2 : (device == 0x01F0 ? 5 : 6);
    else if (vendor == VENDOR_ATI)
        entries = 6;
    else if (vendor == VENDOR_VIA)
        entries = 3;
    const uint32_t modes = system->GetAdapterModeCount(0, RENDER_FMT_X8R8G8B8);
    for (uint32_t m = 0; m < modes; m++)
    {
        RenderDisplayMode mode;
        if (system->EnumAdapterModes(0, RENDER_FMT_X8R8G8B8, m, &mode) != RENDER_OK)
            continue;
        // Several modes may share one size; a repeat just sets the same flag again.
        for (int i = 0; i < entries; i++)
        {
            int32_t width, height;
            GetRacingResolutionSize(i, &width, &height);
            if (mode.Width == (uint32_t)width && mode.Height == (uint32_t)height)
                ResolutionAvailable[i] = 1;
        }
    }
}

// ---------------------------------------------------------------------------
// Maxima, defaults and the clamp

void ComputeRenderOptionMaximaFrom(const RenderCapsInputs &in, RenderOptionMaxima *out, int32_t *adapterQuirk)
{
    // Works from its inputs alone, touching no global. The general limits come first, then the
    // cuts for restricted texture sizes, then the exceptions by vendor; each stage overwrites the
    // one before, so their order decides the result.
    RenderOptionMaxima m = {};
    const bool *valid = in.EffectValid;
    const uint32_t vendor = in.VendorId, device = in.DeviceId;
    const bool environment = in.EnvironmentMapTechnique <= 1 && vendor != VENDOR_MATROX;
    m.Of(RO_CAR_ENVIRONMENT_MAP) = environment ? 3 : 0;
    m.Of(RO_CAR_ENVIRONMENT_MAP_UPDATE) = environment ? 1 : 0;
    m.Of(RO_CAR_HEADLIGHT) = valid[1] && valid[3] ? 1 : 0;
    m.Of(RO_CROWD) = valid[4] && !(vendor == VENDOR_NVIDIA && device >= 0x0170 && device <= 0x0182) ? 1 : 0;
    // The limit is 3 with effect 15 and either of effects 2 and 3, 2 when effect 15 is not valid,
    // and 0 when neither 2 nor 3 is.
    m.Of(RO_ROAD_REFLECTION) = valid[2] || valid[3] ? (valid[15] ? 3 : 2) : 0;
    const bool blendFactor = (in.Caps.SrcBlendCaps & RENDER_PBLENDCAPS_BLENDFACTOR) != 0;
    m.Of(RO_OVER_BRIGHT) = valid[15] && valid[16] && blendFactor ? 1 : 0;
    m.Of(RO_MOTION_BLUR) = valid[15] && blendFactor ? 1 : 0;
    // Built from the two limits just set, so it must stay below them: light streaks need
    // over-bright and motion blur both.
    m.Of(RO_LIGHT_STREAKS) = m.Of(RO_OVER_BRIGHT) != 0 ? m.Of(RO_MOTION_BLUR) : 0;
    m.Of(RO_TINTING) = 1;
    m.Of(RO_HORIZON_FOG) = valid[21] ? 1 : 0;
    m.Of(RO_BLEACH_BYPASS) = valid[17] ? 1 : 0;
    m.Of(RO_DEPTH_OF_FIELD) = valid[9] && valid[10] && valid[11] && valid[12] && valid[15] && valid[18] ? 1 : 0;
    m.Of(RO_RAIN) = valid[19] ? 1 : 0;
    m.Of(RO_SKY_MORPH) = 1;
    const uint32_t filters = in.Caps.TextureFilterCaps;
    const uint32_t linear =
        RENDER_PTFILTERCAPS_MINFLINEAR | RENDER_PTFILTERCAPS_MAGFLINEAR | RENDER_PTFILTERCAPS_MIPFLINEAR;
    // Two independent tests are added: all three linear bits give 1 and anisotropic minification
    // gives 1 more, for a range of 0 to 2.
    m.Of(RO_TEXTURE_FILTERING) =
        ((filters & linear) == linear ? 1 : 0) + ((filters & RENDER_PTFILTERCAPS_MINFANISOTROPIC) != 0 ? 1 : 0);
    m.Of(RO_CAR_SHADOW) = 2;
    m.Of(RO_FOG) = 1;
    m.Of(RO_LIGHT_GLOW) = 1;
    m.Of(RO_ANIMATED_TEXTURE) = 1;
    m.Of(RO_PARTICLE_SYSTEM) = 1;
    m.Of(RO_WORLD_LOD) = 3;
    m.Of(RO_CAR_LOD) = 1;
    m.Of(RO_FSAA) = in.AntiAliasingMaximum;
    const uint32_t textureCaps = in.Caps.TextureCaps;
    // True for an adapter tied to power-of-two texture sizes without the conditional exception.
    // One that reports both bits keeps the options below.
    if ((textureCaps & RENDER_PTEXTURECAPS_POW2) != 0 && (textureCaps & RENDER_PTEXTURECAPS_NONPOW2CONDITIONAL) == 0)
    {
        for (int n : {RO_BLEACH_BYPASS, RO_DEPTH_OF_FIELD, RO_FSAA, RO_LIGHT_STREAKS, RO_MOTION_BLUR, RO_OVER_BRIGHT,
                      RO_ROAD_REFLECTION})
            m.Of(n) = 0;
    }
    // With no texture capabilities at all the test above cannot be true, so this case needs its
    // own.
    if (textureCaps == 0)
        m.Of(RO_CAR_HEADLIGHT) = 0;

    *adapterQuirk = 0;
    // Last, so that these exceptions win over the general limits. The quirk number is 1 for a
    // single vendor and 0 for the others.
    if (vendor == VENDOR_ATI)
    {
        if (in.Windows9x)
            m.Of(RO_FSAA) = 0;
        if (device == 0x5834)
            m.Of(RO_ROAD_REFLECTION) = 0;
    }
    else if (vendor == VENDOR_VIA)
        m.Of(RO_FSAA) = 0;
    else if (vendor == VENDOR_SIS)
        m.Of(RO_ROAD_REFLECTION) = 0;
    else if (vendor == VENDOR_INTEL && device == 0x2572)
        m.Of(RO_ROAD_REFLECTION) = 0;
    else if (vendor == VENDOR_MATROX)
        *adapterQuirk = 1;
    else if (vendor == VENDOR_S3 && device == 0x8E00)
        m.Of(RO_BLEACH_BYPASS) = m.Of(RO_OVER_BRIGHT) = m.Of(RO_LIGHT_STREAKS) = 0;
    *out = m;
}

// Gathers the live inputs and stores the result in the globals. The device capabilities and the
// adapter identifier must already be filled in.
void ComputeRenderOptionMaxima()
{
    RenderCapsInputs in = {};
    in.Caps = TheDeviceCaps;
    in.VendorId = TheAdapterIdentifier.VendorId;
    in.DeviceId = TheAdapterIdentifier.DeviceId;
    // Starts at 1, so entry 0 keeps the false it got from the zero initialisation.
    for (int effect = 1; effect < 24; effect++)
        in.EffectValid[effect] = eIsEffectValid(effect);
    in.EnvironmentMapTechnique = eGetEffectTechnique(5);
    in.AntiAliasingMaximum = eGetAntiAliasingMaximum();
    in.Windows9x = IsWindows9x();
    ComputeRenderOptionMaximaFrom(in, &TheRenderOptionMaxima, &gAdapterQuirk);
}

// Builds the options in steps, each threshold adding to or raising what the lower ones set: the
// world detail is 0 up to level 1, 1 at level 2 and 2 from level 3. Values are set without regard
// to the adapter, apart from the anti-aliasing of level 5, so ClampRenderOptions has to follow.
void SetRenderOptionDefaults()
{
    RenderOptions &o = TheRenderOptions;
    static const int kCleared[] = {RO_CAR_ENVIRONMENT_MAP, RO_CAR_ENVIRONMENT_MAP_UPDATE, RO_CAR_SHADOW,
                                   RO_CAR_HEADLIGHT, RO_CROWD, RO_ROAD_REFLECTION, RO_FOG, RO_MOTION_BLUR,
                                   RO_LIGHT_STREAKS, RO_LIGHT_GLOW, RO_PARTICLE_SYSTEM, RO_DEPTH_OF_FIELD,
                                   RO_WORLD_LOD, RO_CAR_LOD, RO_OVER_BRIGHT, RO_BLEACH_BYPASS, RO_TINTING,
                                   RO_FSAA, RO_HORIZON_FOG, RO_RAIN, RO_TEXTURE_FILTERING, RO_VSYNC};
    // The steps below only switch things on, so without this a change from level 4 to level 1
    // would leave rain and bleach bypass enabled. The racing resolution is not in the list;
    // DetectPerformanceLevel resets it itself.
    for (int n : kCleared)
        o.Field(n) = 0;
    const int level = gPerformanceLevel;
    if (level > 1)
    {
        o.CarShadowEnable = 2;
        o.CarHeadlightEnable = 1;
        o.CrowdEnable = 1;
        o.LightGlowEnable = 1;
        o.WorldLodLevel = 1;
        o.TintingEnable = 1;
    }
    if (level > 2)
    {
        o.CarEnvironmentMapEnable = 1;
        o.CarEnvironmentMapUpdateData = 1;
        o.RoadReflectionEnable = 2;
        o.FogEnable = 1;
        o.ParticleSystemEnable = 1;
        o.CarLodLevel = 1;
        o.TextureFiltering = 1;
        o.MotionBlurEnable = 1;
        o.HorizonFogEnable = 1;
        o.WorldLodLevel = 2;
        o.DepthOfFieldEnable = 1;
        o.OverBrightEnable = 1;
        o.LightStreaksEnable = 1;
    }
    if (level > 3)
    {
        o.CarEnvironmentMapEnable = 2;
        o.RainEnable = 1;
        o.RoadReflectionEnable = 3;
        o.BleachByPassEnable = 1;
        // Only class 5 passes this test and starts at 800 x 600; for the other classes the
        // resolution stays as it was.
        if (GetGpuClass(TheAdapterIdentifier.VendorId, TheAdapterIdentifier.DeviceId) > 4.0f)
            o.RacingResolution = 1;
        o.FSAALevel = 1;
    }
    if (level > 4)
    {
        o.TextureFiltering = 2;
        o.CarEnvironmentMapEnable = 3;
        // Copied from the adapter's limits, so ComputeRenderOptionMaxima must have run before
        // level 5 is applied.
        o.FSAALevel = TheRenderOptionMaxima.Of(RO_FSAA);
    }
}

void ClampRenderOptions()
{
    // Only lowers values: an option under its limit is left alone, even where the adapter could do
    // more.
    for (int n = RO_FIRST_LIMITED; n <= RO_LAST_LIMITED; n++)
    {
        if (n != RO_TINTING && TheRenderOptions.Field(n) > TheRenderOptionMaxima.Of(n))
            TheRenderOptions.Field(n) = TheRenderOptionMaxima.Of(n);
    }
    // Has to come before the value is used as an index into ResolutionAvailable.
    NormaliseRacingResolution();
    const int index = TheRenderOptions.RacingResolution;
    if (ResolutionAvailable[index] == 0)
    {
        // Walks down to the nearest smaller size on offer: with the flags 1, 1, 0, 0 an index of 3
        // becomes 1. If no smaller size is available the choice stays unchanged.
        for (int i = index - 1; i >= 0; i--)
        {
            if (ResolutionAvailable[i] != 0)
            {
                TheRenderOptions.RacingResolution = i;
                break;
            }
        }
    }
}

bool IsWindows9x()
{
    return false; // the platform id of this system is never the 9x family
}

// The adapter's own limit on anti-aliasing, applied after the defaults.
static void ApplyAdapterQuirk()
{
    if (TheAdapterIdentifier.VendorId == VENDOR_ATI && IsWindows9x())
        TheRenderOptions.FSAALevel = 0;
}

// Expects gPerformanceLevel to be set. The clamp comes last, so that no default exceeds the
// adapter's limits, and the detection number is brought up to date so that the level no longer
// counts as an older detection's.
void ApplyPerformanceLevel()
{
    gLevelDetection = RENDER_LEVEL_DETECTION_VERSION;
    SetRenderOptionDefaults();
    ApplyAdapterQuirk();
    ClampRenderOptions();
}

// A value the choice of the level reads, passed through the run's recording:
// the recorded one on playback (then nothing is measured), else the live one,
// which a recorded run keeps.
static uint32_t PassDetectionValue(uint32_t (*live)())
{
    // The values carry no name, so only the order of the calls tells them apart. The value is
    // recorded after either source has supplied it, so the recording gets what the run really
    // used.
    uint32_t value = 0;
    if (!gRenderEngineLinks.ReplayStartupValue(&value)) value = live();
    gRenderEngineLinks.RecordStartupValue(value);
    return value;
}

void DetectPerformanceLevel()
{
    uint32_t vendor = TheAdapterIdentifier.VendorId, device = TheAdapterIdentifier.DeviceId;
    int level = 0;
    // With the lowest level forced, nothing is measured or recorded here and the level stays 0.
    if (ForceLowestPerformanceFlag == 0)
    {
        vendor = PassDetectionValue([] { return TheAdapterIdentifier.VendorId; });
        device = PassDetectionValue([] { return TheAdapterIdentifier.DeviceId; });
        // The result is stored again because on playback the measurement is skipped;
        // GetProcessorMHz then reports the clock the level was based on.
        sProcessorMHz = PassDetectionValue([] {
            DetectProcessor();
            return (uint32_t)sProcessorMHz;
        });
        // The cast drops the fraction. The highest score is about 4.2, a class 5 chip with the
        // fastest processor class, so detection gives at most 4 and level 5 has to be chosen
        // another way.
        level = (int)ComputePerformanceScoreFor(vendor, device, sProcessorMHz);
    }
    // Both chips are in class 4 and would reach level 4 with the fastest processor class; they are
    // held at 3.
    if (vendor == VENDOR_NVIDIA && (device == 0x0322 || device == 0x0312) && level > 3)
        level = 3;
    // This chip is in no row of the class table, so it would otherwise be scored as class 1.
    if (vendor == VENDOR_SIS && device == 0x6330)
        level = 0;
    gPerformanceLevel = level;
    TheRenderOptions.RacingResolution = 0;
    ApplyPerformanceLevel();
}

// True when the level in hand is not to be kept: a first run, the lowest-level
// switch, or a level an older detection stored.
static uint32_t IsLevelToDetect()
{
    return TheRenderOptions.NotFirstTime == 0 || ForceLowestPerformanceFlag != 0 ||
                   gLevelDetection < RENDER_LEVEL_DETECTION_VERSION
               ? 1
               : 0;
}

void InitRenderCaps()
{
    if (sRenderCapsDone)
        return;
    // Later calls return at once until ResetRenderCaps clears this.
    sRenderCapsDone = true;
    eReadDeviceCaps();
    // The limits must be ready before a level is applied, since the clamp compares with them.
    ComputeRenderOptionMaxima();
    // The decision itself goes through the recording, so playback takes the same branch whatever
    // settings are stored on the machine.
    if (PassDetectionValue(IsLevelToDetect) != 0)
    {
        DetectPerformanceLevel();
        // Only the forced lowest level is written to the settings here; an ordinary detection
        // changes just the options in memory.
        if (ForceLowestPerformanceFlag != 0)
            SaveRenderOptions();
    }
    eDisableFixedFunctionLights();
}

// Changes no option; it only lets the next InitRenderCaps read the device and compute the limits
// again.
void ResetRenderCaps()
{
    sRenderCapsDone = false;
}

// ---------------------------------------------------------------------------
// The performance score

struct GpuClassRow
{
    // One row holds the chips of a vendor that share a class, so a vendor with several classes has
    // several rows.
    uint32_t Vendor;
    float Class;
    const uint16_t *Devices;
    int Count;
};

// Takes the count from the array's own size, so the list must be a real array; a pointer would
// give a wrong count.
#define GPU_ROW(vendor, gpuClass, list) {vendor, gpuClass, list, (int)(sizeof(list) / sizeof(list[0]))}

static const uint16_t kNvidia5[] = {0x0045, 0x0040, 0x0041};
static const uint16_t kNvidia4[] = {0x0342, 0x0341, 0x0333, 0x0338, 0x0331, 0x0330,
                                    0x0312, 0x0311, 0x0322, 0x0321, 0x0332};
static const uint16_t kNvidia3[] = {0x0282, 0x0280, 0x0302, 0x0309, 0x0301, 0x0308, 0x018A, 0x0180, 0x0181,
                                    0x0182, 0x0281, 0x0289, 0x0288, 0x0286, 0x0176, 0x0179, 0x017A, 0x0178,
                                    0x017B, 0x0253, 0x0251, 0x0250, 0x025B, 0x0259, 0x0258};
static const uint16_t kNvidia2[] = {0x01F0, 0x0170, 0x0171, 0x0172, 0x0173, 0x0174, 0x0175, 0x02A0,
                                    0x0151, 0x01A0, 0x0201, 0x0202, 0x0203, 0x0113, 0x0200};
static const uint16_t kNvidia1[] = {0x0112, 0x0152, 0x0153, 0x0111, 0x0110, 0x0150, 0x0101, 0x0102, 0x0103, 0x0100};
static const uint16_t kAti5[] = {0x4E6A, 0x4E4A, 0x4E48, 0x4E68};
static const uint16_t kAti4[] = {0x4E44, 0x4E64, 0x4E45, 0x4E65, 0x4172, 0x4152, 0x4150, 0x4170, 0x4151, 0x4164};
static const uint16_t kAti3[] = {0x4144, 0x5960, 0x5940, 0x5961, 0x5941, 0x4966, 0x496E,
                                 0x4C66, 0x4C64, 0x514C, 0x514D, 0x514E, 0x514F, 0x4242};
static const uint16_t kAti2[] = {0x5157, 0x4C57, 0x4C58};
static const uint16_t kAti1[] = {0x5144, 0x5145, 0x5146, 0x5147};
static const uint16_t kAti0[] = {0x5834};
static const uint16_t kSis1[] = {0x0315, 0x0000};
static const uint16_t kMatrox1[] = {0x0527};
static const uint16_t kDevice0[] = {0x0000};

static const GpuClassRow kGpuClasses[] = {
    GPU_ROW(VENDOR_NVIDIA, 5.0f, kNvidia5), GPU_ROW(VENDOR_NVIDIA, 4.0f, kNvidia4),
    GPU_ROW(VENDOR_NVIDIA, 3.0f, kNvidia3), GPU_ROW(VENDOR_NVIDIA, 2.0f, kNvidia2),
    GPU_ROW(VENDOR_NVIDIA, 1.0f, kNvidia1), GPU_ROW(VENDOR_ATI, 5.0f, kAti5),
    GPU_ROW(VENDOR_ATI, 4.0f, kAti4),       GPU_ROW(VENDOR_ATI, 3.0f, kAti3),
    GPU_ROW(VENDOR_ATI, 2.0f, kAti2),       GPU_ROW(VENDOR_ATI, 1.0f, kAti1),
    GPU_ROW(VENDOR_ATI, 0.0f, kAti0),       GPU_ROW(VENDOR_SIS, 1.0f, kSis1),
    GPU_ROW(VENDOR_MATROX, 1.0f, kMatrox1), GPU_ROW(VENDOR_3DLABS, 1.0f, kDevice0),
    GPU_ROW(VENDOR_INTEL, 0.0f, kDevice0),  GPU_ROW(VENDOR_S3, 0.0f, kDevice0),
};

float GetGpuClass(uint32_t vendor, uint32_t device)
{
    for (const GpuClassRow &row : kGpuClasses)
    {
        // The search goes on past a row of the right vendor that lacks the chip: 0x5157 is missed
        // in the rows for 5, 4 and 3 and found in the one for 2.
        if (row.Vendor != vendor)
            continue;
        for (int i = 0; i < row.Count; i++)
        {
            if (row.Devices[i] == device)
                return row.Class;
        }
    }
    // A chip in no row, whether its vendor is known or not, counts as class 1.
    return 1.0f;
}

float ComputePerformanceScoreFor(uint32_t vendor, uint32_t device, uint64_t processorMHz)
{
    // Answered before the table is read, so for these adapters the processor does not matter: any
    // clock gives 0.
    if (vendor == VENDOR_VIA || vendor == VENDOR_INTEL || (vendor == VENDOR_ATI && device == 0x5834))
        return 0.0f;
    // The processor weighs four times as much as the chip. A class 5 chip at 2000 MHz gives 3 x
    // 0.8 + 5 x 0.2, about 3.4, and a class 1 chip at 3000 MHz gives 4 x 0.8 + 1 x 0.2, about the
    // same.
    const float gpu = GetGpuClass(vendor, device);
    // Stays 4 from 2400 MHz up. A clock exactly on a limit belongs to the faster class, so 1400
    // counts as 2, while an unknown clock of 0 counts as 1.
    float cpu = 4.0f;
    if (processorMHz < 1400)
        cpu = 1.0f;
    else if (processorMHz < 1800)
        cpu = 2.0f;
    else if (processorMHz < 2400)
        cpu = 3.0f;
    // 0.19999999 is the single-precision value one step below the one nearest 0.2.
    return cpu * 0.8f + gpu * 0.19999999f;
}

// Measures the processor first, so the score follows the live clock and replaces one taken from a
// recording.
float ComputePerformanceScore(const RenderAdapterIdentifier &identifier)
{
    DetectProcessor();
    return ComputePerformanceScoreFor(identifier.VendorId, identifier.DeviceId, sProcessorMHz);
}

void DetectProcessor()
{
    SysCPUInfo info;
    SysGetCPUInfo(&info);
    if (info.VendorString[0] == 0)
        return; // no identification: the clock stays as it was
    // Only the first four characters of the vendor string are compared. A speed of 2,400,000,000
    // becomes 2400; any other vendor gets 0.
    if (std::strncmp(info.VendorString, "Genu", 4) == 0 || std::strncmp(info.VendorString, "Auth", 4) == 0)
        sProcessorMHz = SysGetCPUSpeed() / 1000000ull;
    else
        sProcessorMHz = 0;
}

uint32_t GetProcessorMHz()
{
    return (uint32_t)sProcessorMHz;
}

bool IsSkyMorphEnabled()
{
    // Only exactly 1 counts as on, not any value other than 0.
    return TheRenderOptions.SkyMorphEnable == 1;
}

uint32_t GetTextureMinFilter()
{
    // The filter number is the option plus one: 0, 1 and 2 give 1, 2 and 3. One vendor gets 2 in
    // place of 3, and a value outside 0..2 is returned unchanged.
    const int32_t f = TheRenderOptions.TextureFiltering;
    if (f == 2 && TheAdapterIdentifier.VendorId == VENDOR_MATROX)
        return 2;
    if (f >= 0 && f <= 2)
        return (uint32_t)f + 1;
    return (uint32_t)f;
}

uint32_t GetTextureMagFilter()
{
    const int32_t f = TheRenderOptions.TextureFiltering;
    if (f == 2)
    {
        // The limit for this option tests only the minifying anisotropic bit, so the magnifying
        // one is checked here and the filter falls back to 2 without it. The two getters can
        // therefore differ for the same option.
        const bool anisotropic = (TheDeviceCaps.TextureFilterCaps & RENDER_PTFILTERCAPS_MAGFANISOTROPIC) != 0;
        return anisotropic && TheAdapterIdentifier.VendorId != VENDOR_MATROX ? 3 : 2;
    }
    if (f == 0 || f == 1)
        return (uint32_t)f + 1;
    return (uint32_t)f;
}
