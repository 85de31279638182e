// The SDL window behind a GL device: its events arrive as the window's
// messages and update the recorded window state.

#include <gtest/gtest.h>

#include "platform/WindowInput.h"
#include "platform/WindowSdl.h"
#include "tools/RenderTestContext.h"

#include <SDL2/SDL.h>

#include <vector>

namespace
{

// The comma expression makes the call during static initialisation, before gtest runs a test body,
// and then yields true whatever the call returns.
const bool kForced = (RenderForceSoftwareGl(), true);

std::vector<PlatformMessage> sSeen;

// Notes the message before passing it on, so the default handling still takes place and the test
// sees the window's real reaction.
int64_t RecordingProc(PlatformWindow window, uint32_t message, uint64_t param1, int64_t param2)
{
    sSeen.push_back({window, message, param1, param2});
    return PlatformDefaultWindowProc(window, message, param1, param2);
}

TEST(WindowSdl, EventsOfTheSdlWindowBecomeTheWindowsMessages)
{
    ASSERT_TRUE(kForced);
    PlatformWindow window = PlatformCreateWindow("GameFrame", "events", 64, 64, RecordingProc);
    RenderTestContext c;
    ASSERT_TRUE(RenderTestOpen(&c, RenderCreateSystemOf(RENDER_BACKEND_GL), 64, 64))
        << "no OpenGL context: " << RenderLastMessage();
    // The device made its own window; this test's window gets one too.
    char error[256] = "";
    SDL_Window *sdl = PlatformSdlWindowForGl(window, 64, 64, false, error, sizeof(error));
    ASSERT_NE(sdl, nullptr) << error;
    EXPECT_EQ(PlatformSdlWindowOf(window), sdl);
    uint32_t id = SDL_GetWindowID(sdl);
    PlatformPollEvents();
    PlatformMessage m;
    // Messages left from creating and opening the windows are removed without dispatch, and the
    // record is emptied, so that what is seen later comes from the events pushed below.
    while (PlatformPeekMessage(&m, true)) {}
    sSeen.clear();

    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.keysym.sym = SDLK_F12;
    SDL_PushEvent(&e);
    // Only the type changes; the window id and the F12 key carry over from the key-down event.
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    // SDL_Event is a union, so it is zeroed before another member is filled; otherwise bytes of
    // the key event would show through.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
    PlatformPollEvents();
    while (PlatformPeekMessage(&m, true)) PlatformDispatchMessage(&m);

    // Matches anywhere in the record, so neither the order of messages nor extra ones in between
    // fail the test.
    auto seen = [](uint32_t message, uint64_t param1) {
        for (const PlatformMessage &s : sSeen)
            if (s.Message == message && s.Param1 == param1) return true;
        return false;
    };
    EXPECT_TRUE(seen(PLATFORM_MSG_KEYDOWN, PLATFORM_VK_F12));
    EXPECT_TRUE(seen(PLATFORM_MSG_KEYUP, PLATFORM_VK_F12));
    EXPECT_TRUE(seen(PLATFORM_MSG_RBUTTONDOWN, 0) || seen(PLATFORM_MSG_RBUTTONDOWN, 1));
    EXPECT_TRUE(seen(PLATFORM_MSG_CLOSE, 0));
    // Follows from the pushed focus-lost event.
    EXPECT_FALSE(PlatformIsWindowActive(window));
    for (const PlatformMessage &s : sSeen) EXPECT_EQ(s.Window, window);

    EXPECT_EQ(RenderTestClose(&c), 0u);
    PlatformDestroyWindow(window);
    EXPECT_EQ(PlatformSdlWindowOf(window), nullptr);
}

} // namespace
