// The device layer on the recording render device, for the layer's tests: a
// window, a context of 64 x 64 opened on it, and the log of the calls that
// reached the device.
#pragma once

#include <gtest/gtest.h>

#include "gfxlib/device/DeviceLayer.h"
#include "gfxlib/device/GraphicsContext.h"
#include "platform/RenderRecord.h"
#include "platform/Window.h"

#include <string>

class LayerTest : public ::testing::Test
{
protected:
    // Starts the layer on a recording system; with open, a context is opened
    // (windowed or full screen) and made current.
    void Start(const RenderRecordConfig &config = RenderRecordConfig(), bool open = true, bool windowed = true)
    {
        System = RenderCreateRecordSystem(config);
        ASSERT_TRUE(ZJGL::DeviceLayerStart(System));
        System->Release(); // the layer keeps its own reference
        Window = PlatformCreateWindow("GameFrame", "layer test", 64, 64, nullptr);
        ASSERT_NE(Window, nullptr);
        Context = ZJGL::CreateContext(&Window);
        ASSERT_NE(Context, nullptr);
        Context->Width = 64;
        Context->Height = 64;
        Context->WindowMode = windowed ? ZJGL::WINDOW_WINDOWED : ZJGL::WINDOW_FULL_SCREEN;
        if (!open)
            return;
        ASSERT_EQ(ZJGL::ContextOpen(Context, windowed, false), 1) << RenderLastMessage();
        ZJGL::ContextMakeCurrent(Context);
    }

    void TearDown() override
    {
        ZJGL::DeviceLayerStop();
        ZJGL::gRoot.Windowed = 0;
        PlatformDestroyWindow(Window);
        PlatformMessage m;
        while (PlatformPeekMessage(&m, true)) {}
    }

    std::string Log() { return RenderRecordLog(System); }
    void ClearLog() { RenderRecordClearLog(System); }
    size_t Count(const std::string &text)
    {
        const std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            n++;
        return n;
    }
    bool Logged(const std::string &text) { return Log().find(text) != std::string::npos; }

    RenderSystem *System = nullptr;
    PlatformWindow Window = nullptr;
    ZJGL::GraphicsContext *Context = nullptr;
};
