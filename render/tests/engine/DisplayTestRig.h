#pragma once
// The engine's display started the way the program starts it, on a recording
// system or the real (OpenGL) one, with the settings kept in a fresh folder
// so that nothing touches the real ones.
#include "base/MemoryPool.h"
#include "base/core/tests/TempFolder.h"
#include "platform/RenderRecord.h"
#include "platform/Settings.h"
#include "render/RenderEngineLinks.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/eEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

struct DisplayTestRig : ::testing::Test
{
    TempFolder Settings;

    void SetUp() override
    {
        bInitMainPool();
        ASSERT_TRUE(Settings.Make("display"));
        setenv("XDG_CONFIG_HOME", (Settings.Root + "/config").c_str(), 1);
        TheRenderOptions = RenderOptions();
        TheRenderOptions.CarLightingEnable = 0;
        TheRenderOptions.CarDamageEnable = 0;
        TheRenderOptionMaxima = RenderOptionMaxima{};
        // Not a first run, over a level this program chose: the stored options stand (a first run,
        // or a level an older detection stored, detects the level first).
        TheRenderOptions.NotFirstTime = 1;
        ASSERT_TRUE(PlatformSettingsWrite(PLATFORM_SETTINGS_LOCAL_MACHINE, RenderOptionsKey, "g_LevelDetection", "2"));
        gPerformanceLevel = 0;
        gLevelDetection = 0;
        ForceLowestPerformanceFlag = 0;
        ResetRenderEngineLinks();
    }

    void TearDown() override
    {
        eDestroyGameFrameWindow();
        eShutdownEngine();
        ResetRenderEngineLinks();
    }

    // A recording system with the default caps, adapter and modes of the configuration.
    static RenderSystem *Recording(const RenderRecordConfig &config) { return RenderCreateRecordSystem(config); }

    // The caps every backend answers, without the swap-effect capability (so
    // that the display picks the copy swap effect).
    static RenderCaps CapsWithoutDiscard()
    {
        RenderRecordConfig plain;
        RenderSystem *system = RenderCreateRecordSystem(plain);
        RenderCaps caps = {};
        system->GetDeviceCaps(0, RENDER_DEVTYPE_HAL, &caps);
        system->Release();
        caps.Caps3 &= ~(uint32_t)RENDER_CAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD;
        return caps;
    }

    // Starts the engine on the system; the display's result.
    int Start(RenderSystem *system)
    {
        eUseRenderSystem(system);
        return eInitEngine(PlatformDefaultWindowProc);
    }

    std::string Log() const { return RenderRecordLog(eGetRenderSystem()); }

    // Writes one render option as the program stores it.
    void Store(const char *name, const char *value)
    {
        ASSERT_TRUE(PlatformSettingsWrite(PLATFORM_SETTINGS_LOCAL_MACHINE, RenderOptionsKey, name, value));
    }
};
