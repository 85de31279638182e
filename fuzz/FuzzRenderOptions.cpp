// Fuzz target: the render options as the settings file holds them. The
// input's lines become the stored values, in the order the options are
// stored, in the key's section of a settings file; the options are read and
// fitted to maxima of a device on which every effect validates: whatever the
// text, the racing resolution ends in the table and no option stays above its
// maximum.
#include "base/core/PrintChannels.h"
#include "base/core/tests/TempFolder.h"
#include "platform/Settings.h"
#include "render/engine/RenderOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

static const char *const kNames[] = {
    "VERSION", "SIZE", "g_CarEnvironmentMapEnable", "g_CarEnvironmentMapUpdateData", "g_CarShadowEnable",
    "g_CarHeadlightEnable", "g_CarLightingEnable", "g_CarDamageEnable", "g_CrowdEnable", "g_RoadReflectionEnable",
    "g_FogEnable", "g_MotionBlurEnable", "g_LightStreaksEnable", "g_LightGlowEnable", "g_AnimatedTextureEnable",
    "g_ParticleSystemEnable", "g_DepthOfFieldEnable", "g_WorldLodLevel", "g_CarLodLevel", "g_OverBrightEnable",
    "g_BleachByPassEnable", "g_TintingEnable", "g_FSAALevel", "g_HorizonFogEnable", "g_RainEnable",
    "g_TextureFiltering", "g_RacingResolution", "g_PerformanceLevel", "g_VSyncOn"};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TempFolder sFolder;
    static bool ready = (SysSetPrintChannel(PRINT_CH_ALERT, false), sFolder.Make("fuzzoptions"),
                         setenv("XDG_CONFIG_HOME", sFolder.Root.c_str(), 1),
                         mkdir((sFolder.Root + "/vexorun").c_str(), 0700), true);
    if (!ready || size > 4096)
        return 0;
    std::string file = std::string("[HKEY_LOCAL_MACHINE\\") + RenderOptionsKey + "]\n";
    const std::string text((const char *)data, size);
    size_t at = 0;
    for (const char *name : kNames)
    {
        if (at > text.size())
            break;
        const size_t end = text.find('\n', at);
        file += std::string(name) + "=" + text.substr(at, end == std::string::npos ? std::string::npos : end - at) + "\n";
        at = end == std::string::npos ? text.size() + 1 : end + 1;
    }
    FILE *out = std::fopen((sFolder.Root + "/vexorun/settings.ini").c_str(), "wb");
    if (out == nullptr)
        return 0;
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);

    TheRenderOptions = RenderOptions();
    TheRenderOptions.CarLightingEnable = TheRenderOptions.CarDamageEnable = 0;
    LoadRenderOptions();
    if (TheRenderOptions.RacingResolution < 0 || TheRenderOptions.RacingResolution >= RENDER_RESOLUTION_COUNT)
        abort();
    RenderCapsInputs in = {};
    for (bool &valid : in.EffectValid)
        valid = true;
    in.Caps.TextureFilterCaps = 0xFFFFFFFFu;
    in.Caps.SrcBlendCaps = 0xFFFFFFFFu;
    in.AntiAliasingMaximum = 1;
    int32_t quirk = 0;
    ComputeRenderOptionMaximaFrom(in, &TheRenderOptionMaxima, &quirk);
    for (int i = 0; i < RENDER_RESOLUTION_COUNT; i++)
        ResolutionAvailable[i] = ((size > 0 ? data[0] : 0xFF) >> i) & 1;
    ClampRenderOptions();
    if (TheRenderOptions.RacingResolution < 0 || TheRenderOptions.RacingResolution >= RENDER_RESOLUTION_COUNT)
        abort();
    for (int n = RO_FIRST_LIMITED; n <= RO_LAST_LIMITED; n++)
    {
        if (n != RO_TINTING && TheRenderOptions.Field(n) > TheRenderOptionMaxima.Of(n))
            abort();
    }
    return 0;
}
