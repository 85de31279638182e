// The render options: the record and its storage, the maxima a device
// allows, the performance level chosen from the processor and the adapter,
// the defaults of each level and the clamp.
#include "base/core/SysCPUInfo.h"
#include "base/core/tests/AlertCapture.h"
#include "platform/Settings.h"
#include "render/tests/engine/DisplayTestRig.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace
{

using RenderOptionsTest = DisplayTestRig;

void WriteTextFile(const std::string &path, const char *text)
{
    std::FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
}

// Maxima of a device on which every effect validates, with blend factors and
// anisotropic filtering, and one anti-aliasing level.
RenderOptionMaxima FullMaxima(uint32_t vendor = 0, uint32_t device = 0)
{
    RenderCapsInputs in = {};
    for (bool &valid : in.EffectValid)
        valid = true;
    in.Caps.SrcBlendCaps = RENDER_PBLENDCAPS_BLENDFACTOR;
    in.Caps.TextureFilterCaps = RENDER_PTFILTERCAPS_MINFLINEAR | RENDER_PTFILTERCAPS_MAGFLINEAR |
                                RENDER_PTFILTERCAPS_MIPFLINEAR | RENDER_PTFILTERCAPS_MINFANISOTROPIC;
    in.Caps.TextureCaps = RENDER_PTEXTURECAPS_MIPMAP;
    in.VendorId = vendor;
    in.DeviceId = device;
    in.AntiAliasingMaximum = 1;
    RenderOptionMaxima m;
    int32_t quirk;
    ComputeRenderOptionMaximaFrom(in, &m, &quirk);
    return m;
}

void AllResolutions()
{
    for (int32_t &flag : ResolutionAvailable)
        flag = 1;
}

std::string Stored(const char *name)
{
    char text[32] = "";
    PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, RenderOptionsKey, name, text, sizeof(text));
    return text;
}

TEST(RenderOptionsRecord, StartValuesLeaveTheLightingAndDamageEnables)
{
    alignas(RenderOptions) unsigned char raw[sizeof(RenderOptions)];
    memset(raw, 0x55, sizeof(raw));
    RenderOptions *o = new (raw) RenderOptions();
    EXPECT_EQ(o->Version, 1);
    EXPECT_EQ(o->Size, 120);
    EXPECT_EQ(o->AnimatedTextureEnable, 1);
    EXPECT_EQ(o->SkyMorphEnable, 1);
    EXPECT_EQ(o->CarShadowEnable, 0);
    EXPECT_EQ(o->VSyncOn, 0);
    EXPECT_EQ(o->CarLightingEnable, 0x55555555) << "left to the caller";
    EXPECT_EQ(o->CarDamageEnable, 0x55555555);
    EXPECT_EQ(&o->Field(RO_RACING_RESOLUTION), &o->RacingResolution);
    EXPECT_EQ(&o->Field(RO_SKY_MORPH), &o->SkyMorphEnable);
}

TEST_F(RenderOptionsTest, TheScoreOfAProcessorAndAnAdapter)
{
    // 2.0 GHz is processor class 3, device 0x0342 is GPU class 4: 3 x 0.8 + 4 x 0.19999999.
    EXPECT_EQ(GetGpuClass(0x10DE, 0x0342), 4.0f);
    EXPECT_NEAR(ComputePerformanceScoreFor(0x10DE, 0x0342, 2000), 3.2f, 1e-5f);
    EXPECT_EQ((int)ComputePerformanceScoreFor(0x10DE, 0x0342, 2000), 3);
    // The best processor with the best adapter stays under 4.2: detection never gives 5.
    const float best = ComputePerformanceScoreFor(0x10DE, 0x0045, 4000);
    EXPECT_LT((double)best, 4.2);
    EXPECT_EQ((int)best, 4);
    // Intel and VIA adapters and ATI's 0x5834 score 0 on any processor.
    for (uint32_t vendor : {0x8086u, 0x18CAu})
        EXPECT_EQ(ComputePerformanceScoreFor(vendor, 0, 4000), 0.0f) << std::hex << vendor;
    EXPECT_EQ(ComputePerformanceScoreFor(0x1002, 0x5834, 4000), 0.0f);
    // Pairs not in the table are class 1; the table holds classes 0 to 5 by exact pair.
    EXPECT_EQ(GetGpuClass(0x10DE, 0x9999), 1.0f);
    EXPECT_EQ(GetGpuClass(0x1002, 0x5834), 0.0f);
    EXPECT_EQ(GetGpuClass(0x5333, 0x0000), 0.0f);
    EXPECT_EQ(GetGpuClass(0x1002, 0x4E48), 5.0f);
    const uint64_t clocks[][2] = {{1399, 1}, {1400, 2}, {1799, 2}, {1800, 3}, {2399, 3}, {2400, 4}};
    for (const auto &c : clocks)
        EXPECT_NEAR(ComputePerformanceScoreFor(0x1234, 0x1, c[0]), c[1] * 0.8f + 0.19999999f, 1e-6f) << c[0];
}

TEST_F(RenderOptionsTest, FirstRunOnTwoGigahertzWithAClassFourAdapterIsLevelThree)
{
    // The processor clock is pinned by the setting the clock measurement reads first.
    if (SysGetCPUInfoRecord()->Measured)
        GTEST_SKIP() << "the clock was measured earlier in this process";
    ASSERT_TRUE(PlatformSettingsWrite(PLATFORM_SETTINGS_LOCAL_MACHINE,
                                      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHz", "2000"));
    SysCPUInfo info;
    SysGetCPUInfo(&info);
    if (std::strncmp(info.VendorString, "Genu", 4) != 0 && std::strncmp(info.VendorString, "Auth", 4) != 0)
        GTEST_SKIP() << "the clock is measured only on Intel and AMD processors";
    TheAdapterIdentifier.VendorId = 0x10DE;
    TheAdapterIdentifier.DeviceId = 0x0342;
    TheRenderOptionMaxima = FullMaxima(0x10DE, 0x0342);
    AllResolutions();
    DetectPerformanceLevel();
    EXPECT_EQ(GetProcessorMHz(), 2000u);
    EXPECT_EQ(gPerformanceLevel, 3);
    EXPECT_EQ(TheRenderOptions.RoadReflectionEnable, 2);
    EXPECT_EQ(TheRenderOptions.CarEnvironmentMapEnable, 1);
    EXPECT_EQ(TheRenderOptions.FSAALevel, 0);
    EXPECT_EQ(TheRenderOptions.RacingResolution, 0);

    // An Intel adapter gets level 0 on the same processor.
    TheAdapterIdentifier.VendorId = 0x8086;
    TheAdapterIdentifier.DeviceId = 0;
    DetectPerformanceLevel();
    EXPECT_EQ(gPerformanceLevel, 0);
    EXPECT_EQ(TheRenderOptions.CarShadowEnable, 0);
}

TEST_F(RenderOptionsTest, DefaultsOfEachLevel)
{
    TheRenderOptionMaxima = FullMaxima();
    AllResolutions();
    TheRenderOptions.CarLightingEnable = 7;
    TheRenderOptions.RacingResolution = 4;
    TheRenderOptions.AnimatedTextureEnable = 0;
    const struct
    {
        int Level;
        int Shadow, Environment, Reflection, Filtering, Rain, Fsaa, World;
    } levels[] = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, {2, 2, 0, 0, 0, 0, 0, 1},
        {3, 2, 1, 2, 1, 0, 0, 2},  {4, 2, 2, 3, 1, 1, 1, 2}, {5, 2, 3, 3, 2, 1, 1, 2},
        {9, 2, 3, 3, 2, 1, 1, 2}, // a level beyond 5 from the settings is taken as 5
    };
    for (const auto &l : levels)
    {
        gPerformanceLevel = l.Level;
        SetRenderOptionDefaults();
        const RenderOptions &o = TheRenderOptions;
        EXPECT_EQ(o.CarShadowEnable, l.Shadow) << l.Level;
        EXPECT_EQ(o.CarEnvironmentMapEnable, l.Environment) << l.Level;
        EXPECT_EQ(o.RoadReflectionEnable, l.Reflection) << l.Level;
        EXPECT_EQ(o.TextureFiltering, l.Filtering) << l.Level;
        EXPECT_EQ(o.RainEnable, l.Rain) << l.Level;
        EXPECT_EQ(o.FSAALevel, l.Fsaa) << l.Level;
        EXPECT_EQ(o.WorldLodLevel, l.World) << l.Level;
        // These the defaults keep.
        EXPECT_EQ(o.CarLightingEnable, 7);
        EXPECT_EQ(o.AnimatedTextureEnable, 0);
        EXPECT_EQ(o.RacingResolution, 4);
    }
    // At level 4 a class-5 adapter races at the second resolution.
    TheAdapterIdentifier.VendorId = 0x10DE;
    TheAdapterIdentifier.DeviceId = 0x0045;
    gPerformanceLevel = 4;
    SetRenderOptionDefaults();
    EXPECT_EQ(TheRenderOptions.RacingResolution, 1);
}

TEST_F(RenderOptionsTest, MaximaFollowEffectsCapsAndAdapters)
{
    const RenderOptionMaxima full = FullMaxima();
    EXPECT_EQ(full.Of(RO_ROAD_REFLECTION), 3);
    EXPECT_EQ(full.Of(RO_TEXTURE_FILTERING), 2);
    EXPECT_EQ(full.Of(RO_CAR_LIGHTING), 0);
    EXPECT_EQ(full.Of(RO_CAR_DAMAGE), 0);
    EXPECT_EQ(full.Of(RO_WORLD_LOD), 3);
    EXPECT_EQ(full.Of(RO_FSAA), 1);

    RenderCapsInputs in = {};
    for (bool &valid : in.EffectValid)
        valid = true;
    in.EffectValid[15] = false; // no reflection filter, no over-bright, no blur, no depth of field
    in.EnvironmentMapTechnique = 2;
    in.Caps.TextureCaps = RENDER_PTEXTURECAPS_POW2;
    RenderOptionMaxima m;
    int32_t quirk = 9;
    ComputeRenderOptionMaximaFrom(in, &m, &quirk);
    EXPECT_EQ(m.Of(RO_CAR_ENVIRONMENT_MAP), 0);
    EXPECT_EQ(m.Of(RO_ROAD_REFLECTION), 0) << "power-of-two textures only";
    EXPECT_EQ(m.Of(RO_MOTION_BLUR), 0);
    EXPECT_EQ(m.Of(RO_DEPTH_OF_FIELD), 0);
    EXPECT_EQ(m.Of(RO_TEXTURE_FILTERING), 0);
    EXPECT_EQ(quirk, 0);

    in = {};
    for (bool &valid : in.EffectValid)
        valid = true;
    in.Caps.TextureCaps = RENDER_PTEXTURECAPS_MIPMAP;
    in.AntiAliasingMaximum = 3;
    const struct
    {
        uint32_t Vendor, Device;
        int Option, Expected;
        bool Quirk;
    } quirks[] = {
        {0x1002, 0x5834, RO_ROAD_REFLECTION, 0, false}, {0x18CA, 0, RO_FSAA, 0, false},
        {0x1039, 0, RO_ROAD_REFLECTION, 0, false},      {0x8086, 0x2572, RO_ROAD_REFLECTION, 0, false},
        {0x102B, 0, RO_CAR_ENVIRONMENT_MAP, 0, true},   {0x5333, 0x8E00, RO_BLEACH_BYPASS, 0, false},
        {0x10DE, 0x0171, RO_CROWD, 0, false},           {0x10DE, 0x0200, RO_CROWD, 1, false},
        {0x1002, 0x4E48, RO_FSAA, 3, false},
    };
    for (const auto &q : quirks)
    {
        in.VendorId = q.Vendor;
        in.DeviceId = q.Device;
        ComputeRenderOptionMaximaFrom(in, &m, &quirk);
        EXPECT_EQ(m.Of(q.Option), q.Expected) << std::hex << q.Vendor << " " << q.Device;
        EXPECT_EQ(quirk != 0, q.Quirk) << std::hex << q.Vendor;
    }
}

TEST_F(RenderOptionsTest, TheClampStepsTheResolutionDownToOneTheAdapterLists)
{
    RenderRecordConfig config;
    const uint32_t modes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}};
    for (const auto &mode : modes)
        config.Modes[config.ModeCount++] = {mode[0], mode[1], 60, RENDER_FMT_X8R8G8B8};
    RenderSystem *system = Recording(config);
    EnumerateResolutions(system);
    EXPECT_EQ(ResolutionAvailable[4], 1);
    EXPECT_EQ(ResolutionAvailable[5], 0);
    TheRenderOptionMaxima = FullMaxima();
    TheRenderOptions.RacingResolution = 5;
    ClampRenderOptions();
    EXPECT_EQ(TheRenderOptions.RacingResolution, 4);
    system->Release();

    // VIA adapters are offered the first three sizes at most.
    config.HasIdentifier = true;
    config.Identifier.VendorId = 0x18CA;
    system = Recording(config);
    EnumerateResolutions(system);
    TheRenderOptions.RacingResolution = 5;
    ClampRenderOptions();
    EXPECT_EQ(TheRenderOptions.RacingResolution, 2);
    system->Release();

    // With no size listed at all the index stays.
    for (int32_t &flag : ResolutionAvailable)
        flag = 0;
    TheRenderOptions.RacingResolution = 3;
    ClampRenderOptions();
    EXPECT_EQ(TheRenderOptions.RacingResolution, 3);
}

TEST_F(RenderOptionsTest, StoredValuesLoadClampAndSave)
{
    // Nothing stored: the start values stay.
    LoadRenderOptions();
    EXPECT_EQ(TheRenderOptions.AnimatedTextureEnable, 1);

    Store("g_CarLightingEnable", "1");
    Store("g_RoadReflectionEnable", "5");
    Store("g_TintingEnable", "7");
    Store("g_PerformanceLevel", "4");
    Store("g_FogEnable", "not a number");
    Store("g_VSyncOn", "0x1");
    Store("g_RacingResolution", "9");
    LoadRenderOptions();
    EXPECT_EQ(TheRenderOptions.CarLightingEnable, 1);
    EXPECT_EQ(TheRenderOptions.RoadReflectionEnable, 3) << "past any adapter's highest: brought to it";
    EXPECT_EQ(gPerformanceLevel, 4);
    EXPECT_EQ(TheRenderOptions.FogEnable, 0) << "an unreadable value leaves the field";
    EXPECT_EQ(TheRenderOptions.VSyncOn, 1);
    EXPECT_EQ(TheRenderOptions.RacingResolution, 0) << "no size for index 9";

    TheRenderOptionMaxima = FullMaxima();
    AllResolutions();
    ClampRenderOptions();
    EXPECT_EQ(TheRenderOptions.CarLightingEnable, 0);
    EXPECT_EQ(TheRenderOptions.RoadReflectionEnable, 3);
    EXPECT_EQ(TheRenderOptions.TintingEnable, 7) << "tinting is not clamped";
    ASSERT_EQ(SaveRenderOptions(), 0);
    EXPECT_EQ(Stored("g_CarLightingEnable"), "0");
    EXPECT_EQ(Stored("g_RoadReflectionEnable"), "3");
    EXPECT_EQ(Stored("g_PerformanceLevel"), "4");
    EXPECT_EQ(Stored("SIZE"), "120");
    EXPECT_EQ(Stored("g_SkyMorphEnable"), "") << "never stored";

    Store("g_RacingResolution", "-3");
    LoadRenderOptions();
    EXPECT_EQ(TheRenderOptions.RacingResolution, 0);
}

// A stored value that is no number, or a number outside what any adapter allows, is said in one
// line naming the setting and the value used instead; a value in range loads without a word.
TEST_F(RenderOptionsTest, AStoredValueOutOfRangeIsNamedWithTheValueUsedInstead)
{
    struct Case
    {
        const char *Name;
        const char *Text;
        int32_t Loaded;
        const char *Said; // null: nothing
    };
    const std::string longLine(2000, '9');
    const Case cases[] = {
        {"g_FogEnable", "1", 1, nullptr},
        {"g_FogEnable", "-5", 0, "setting g_FogEnable=-5 is outside 0..1; 0 used instead"},
        {"g_FogEnable", "2147483648", 1, "setting g_FogEnable=2147483648 is outside 0..1; 1 used instead"},
        {"g_CarShadowEnable", "4000000000", 2, "setting g_CarShadowEnable=4000000000 is outside 0..2; 2 used instead"},
        {"g_FSAALevel", "-2147483648", 0, "setting g_FSAALevel=-2147483648 is outside 0..16; 0 used instead"},
        {"g_RacingResolution", "9", 0, "setting g_RacingResolution=9 is outside 0..5; 0 used instead"},
        {"g_PerformanceLevel", "6", 5, "setting g_PerformanceLevel=6 is outside 0..5; 5 used instead"},
        {"g_WorldLodLevel", "three", 0, "setting g_WorldLodLevel=\"three\" is not a number; 0 used instead"},
        {"g_WorldLodLevel", longLine.c_str(), 0, "setting g_WorldLodLevel=\"9999999999"},
        {"g_TintingEnable", "7", 7, nullptr}, // any value: the adapter never limits tinting
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.Name) + "=" + std::string(c.Text).substr(0, 20));
        TheRenderOptions = RenderOptions();
        gPerformanceLevel = 0;
        Store(c.Name, c.Text);
        AlertCapture alerts;
        LoadRenderOptions();
        const int32_t loaded = std::strcmp(c.Name, "g_PerformanceLevel") == 0 ? gPerformanceLevel
                               : std::strcmp(c.Name, "g_FogEnable") == 0 ? TheRenderOptions.FogEnable
                               : std::strcmp(c.Name, "g_CarShadowEnable") == 0 ? TheRenderOptions.CarShadowEnable
                               : std::strcmp(c.Name, "g_FSAALevel") == 0 ? TheRenderOptions.FSAALevel
                               : std::strcmp(c.Name, "g_RacingResolution") == 0 ? TheRenderOptions.RacingResolution
                               : std::strcmp(c.Name, "g_WorldLodLevel") == 0 ? TheRenderOptions.WorldLodLevel
                                                                             : TheRenderOptions.TintingEnable;
        EXPECT_EQ(loaded, c.Loaded);
        if (c.Said == nullptr)
        {
            EXPECT_EQ(alerts.Get(), "");
        }
        else
        {
            EXPECT_NE(alerts.Get().find(c.Said), std::string::npos) << alerts.Get();
        }
        ASSERT_TRUE(PlatformSettingsDelete(PLATFORM_SETTINGS_LOCAL_MACHINE, RenderOptionsKey, c.Name));
    }
}

// Settings that cannot be written (a file where the configuration folder should be) are said once
// with the file's name; the save reports the failure, and a later write that goes through is
// silent again.
TEST_F(RenderOptionsTest, SettingsThatCannotBeWrittenAreSaidOnce)
{
    const std::string folder = Settings.Root + "/config/vexorun";
    std::filesystem::remove_all(folder);
    WriteTextFile(folder, "in the way");
    AlertCapture alerts;
    EXPECT_NE(SaveRenderOptions(), 0);
    EXPECT_NE(SaveRenderOptions(), 0);
    const std::string line = "the settings file \"" + folder + "/settings.ini\" could not be written";
    const size_t at = alerts.Get().find(line);
    ASSERT_NE(at, std::string::npos) << alerts.Get();
    EXPECT_EQ(alerts.Get().find(line, at + 1), std::string::npos) << "said once";
    std::filesystem::remove(folder);
    alerts.Clear();
    EXPECT_EQ(SaveRenderOptions(), 0) << "writable again";
    EXPECT_EQ(alerts.Get(), "");
}

TEST_F(RenderOptionsTest, TheLowestLevelSwitchDetectsLevelZeroAndSaves)
{
    ForceLowestPerformanceFlag = 1;
    TheRenderOptions.NotFirstTime = 1;
    RenderSystem *system = Recording(RenderRecordConfig());
    ASSERT_EQ(Start(system), 0);
    EXPECT_EQ(gPerformanceLevel, 0);
    EXPECT_EQ(Stored("g_PerformanceLevel"), "0");
    // The device's fixed-function lights are switched off.
    EXPECT_NE(Log().find("SetLight 7 off"), std::string::npos) << Log();
}

// The values the choice of the level hands to the run's recording, and those a playback gives back.
std::vector<uint32_t> sRecorded;
std::vector<uint32_t> sReplayed;
size_t sReplayAt;

void InstallRecordingLinks()
{
    sRecorded.clear();
    sReplayAt = 0;
    gRenderEngineLinks.RecordStartupValue = [](uint32_t v) { sRecorded.push_back(v); };
    gRenderEngineLinks.ReplayStartupValue = [](uint32_t *v) {
        if (sReplayAt >= sReplayed.size()) return false;
        *v = sReplayed[sReplayAt++];
        return true;
    };
}

// The options a level an older detection stored: level 1, neither glows nor shadows.
void StoreLevelOne(DisplayTestRig *rig)
{
    rig->Store("g_PerformanceLevel", "1");
    rig->Store("g_LightGlowEnable", "0");
    rig->Store("g_CarShadowEnable", "0");
}

TEST_F(RenderOptionsTest, ALevelAnOlderDetectionStoredIsDetectedAgainOnceAndTheReadingsAreRecorded)
{
    // Not a first run, but the stored level carries no mark of this program's detection (the
    // older one timed the processor against the game's clock).
    StoreLevelOne(this);
    Store("g_LevelDetection", "0");
    InstallRecordingLinks();
    sReplayed.clear();
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    // The decision, the adapter's vendor and device (the recording adapter has none) and the
    // processor's clock in MHz, which gives the level by the score.
    ASSERT_EQ(sRecorded.size(), 4u);
    EXPECT_EQ(sRecorded[0], 1u);
    EXPECT_EQ(sRecorded[1], 0u);
    EXPECT_EQ(sRecorded[2], 0u);
    EXPECT_EQ(sRecorded[3], GetProcessorMHz());
    EXPECT_EQ(gPerformanceLevel, (int)ComputePerformanceScoreFor(0, 0, GetProcessorMHz()));
    ASSERT_EQ(SaveRenderOptions(), 0);
    EXPECT_EQ(Stored("g_LevelDetection"), "2");
    EXPECT_EQ(Stored("g_PerformanceLevel"), std::to_string(gPerformanceLevel));
    TearDown();

    // Stored with the mark, the level stands on the next start: only the decision is recorded.
    TheRenderOptions = RenderOptions();
    TheRenderOptions.NotFirstTime = 1;
    StoreLevelOne(this);
    InstallRecordingLinks();
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    ASSERT_EQ(sRecorded.size(), 1u);
    EXPECT_EQ(sRecorded[0], 0u);
    EXPECT_EQ(gPerformanceLevel, 1);
    EXPECT_EQ(TheRenderOptions.LightGlowEnable, 0);
}

TEST_F(RenderOptionsTest, APlaybackTakesTheRecordedReadingsWithoutMeasuring)
{
    // A first run recorded on a 2.0 GHz processor with a class-4 adapter: level 3, whatever this
    // machine and its adapter are, and the played-back values are recorded again.
    TheRenderOptions.NotFirstTime = 0;
    InstallRecordingLinks();
    sReplayed = {1, 0x10DE, 0x0342, 2000};
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    EXPECT_EQ(sReplayAt, 4u);
    EXPECT_EQ(sRecorded, sReplayed);
    EXPECT_EQ(GetProcessorMHz(), 2000u);
    EXPECT_EQ(gPerformanceLevel, 3);
    EXPECT_EQ(TheRenderOptions.FogEnable, 1);
    TearDown();

    // A recording that kept its stored level: the playback keeps the level it loads, even on a
    // first run.
    TheRenderOptions = RenderOptions();
    TheRenderOptions.NotFirstTime = 0;
    gPerformanceLevel = 0;
    StoreLevelOne(this);
    InstallRecordingLinks();
    sReplayed = {0};
    ASSERT_EQ(Start(Recording(RenderRecordConfig())), 0);
    EXPECT_EQ(sReplayAt, 1u);
    EXPECT_EQ(gPerformanceLevel, 1);
}

TEST_F(RenderOptionsTest, TextureFiltersForTheEffects)
{
    TheDeviceCaps.TextureFilterCaps = RENDER_PTFILTERCAPS_MAGFANISOTROPIC;
    const struct
    {
        int32_t Option;
        uint32_t Vendor, Min, Mag;
    } cases[] = {{0, 0, 1, 1}, {1, 0, 2, 2}, {2, 0, 3, 3}, {2, 0x102B, 2, 2}, {7, 0, 7, 7}};
    for (const auto &c : cases)
    {
        TheRenderOptions.TextureFiltering = c.Option;
        TheAdapterIdentifier.VendorId = c.Vendor;
        EXPECT_EQ(GetTextureMinFilter(), c.Min) << c.Option;
        EXPECT_EQ(GetTextureMagFilter(), c.Mag) << c.Option;
    }
    TheDeviceCaps.TextureFilterCaps = 0;
    TheRenderOptions.TextureFiltering = 2;
    TheAdapterIdentifier.VendorId = 0;
    EXPECT_EQ(GetTextureMagFilter(), 2u);
    TheRenderOptions.SkyMorphEnable = 1;
    EXPECT_TRUE(IsSkyMorphEnabled());
    TheRenderOptions.SkyMorphEnable = 2;
    EXPECT_FALSE(IsSkyMorphEnabled());
}

} // namespace
