#pragma once
// A renderer on a test device: the device (recording or OpenGL), the 23
// effects, the render targets, the post targets and the mesh queue, as the
// display start-up makes them; released again, with the device's count
// checked, at the end of each test.
#include "platform/RenderDevice.h"
#include "platform/RenderRecord.h"
#include "render/engine/RenderOptions.h"
#include "render/engine/eDisplay.h"
#include "render/packs/PlatformTexture.h"
#include "render/passes/MeshRender.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eEffect.h"
#include "render/views/eRenderTarget.h"
#include "tools/RenderTestContext.h"

#include <gtest/gtest.h>

#include <string>

class RenderDeviceFixture : public ::testing::Test
{
protected:
    RenderTestContext Context;
    RenderRecordConfig Config;
    // The options as the test found them, put back at its end.
    const RenderOptions SavedOptions = TheRenderOptions;
    const RenderOptionMaxima SavedMaxima = TheRenderOptionMaxima;

    // Opens the device of the given system (a recording one when null, made from Config).
    bool Open(RenderSystem *system = nullptr, uint32_t width = 640, uint32_t height = 480)
    {
        if (system == nullptr) system = RenderCreateRecordSystem(Config);
        if (!RenderTestOpen(&Context, system, width, height)) return false;
        eUseRenderDevice(Context.Device, (int)width, (int)height);
        RenderPresentParameters p = {};
        p.BackBufferWidth = width;
        p.BackBufferHeight = height;
        p.BackBufferFormat = RENDER_FMT_A8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = RENDER_SWAPEFFECT_DISCARD;
        p.hDeviceWindow = Context.Window;
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = RENDER_FMT_D24S8;
        p.PresentationInterval = RENDER_PRESENT_INTERVAL_IMMEDIATE;
        ThePresentParameters = p;
        return true;
    }

    // The display start-up's order: effects, targets, cubes, table, post targets, mesh queue.
    void StartRenderer()
    {
        eLoadEffects();
        eCreateTargets();
        eCreateEnvironmentCubes();
        eBuildRenderTargetTable();
        eCreatePostTargets();
        eInitMeshRender();
        eResetDrawCaches();
    }

    std::string Log() const { return Context.System != nullptr ? RenderRecordLog(Context.System) : ""; }
    void ClearLog() { RenderRecordClearLog(Context.System); }

    // Releases the renderer and the device; a test that opens several devices calls it between them.
    void Close()
    {
        eShutdownMeshRender();
        eReleasePostTargets();
        eReleaseTargets();
        eReleaseLookupTextures();
        eReleaseEffects();
        eReleaseAllPlatformTextures();
        eUseRenderDevice(nullptr, 0, 0);
        if (Context.Device != nullptr)
        {
            EXPECT_EQ(RenderTestClose(&Context), 0u) << "device objects left";
        }
        ResetRenderPassLinks();
    }

    void TearDown() override
    {
        Close();
        TheRenderOptions = SavedOptions;
        TheRenderOptionMaxima = SavedMaxima;
    }
};
