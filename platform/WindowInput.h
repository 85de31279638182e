#pragma once
// Focus, activation, sizing, keyboard and mouse input of the program's window,
// delivered as window messages through the queue of platform/Window.h, and the
// window queries the game makes (rectangles, cursor, mouse capture).
//
// The headless backend has no system to report these: the program (or a test,
// or a headless script) raises them with the Platform*Event calls, which post
// the same messages a system window would receive. Windows start active, not
// minimised, at (0, 0) and 640 x 480 unless told otherwise.

#include "platform/Window.h"

#include <cstdint>

enum PlatformInputMessageId : uint32_t
{
    PLATFORM_MSG_SIZE = 0x05,           // param1: PLATFORM_SIZE_*; param2: width | height << 16
    PLATFORM_MSG_ACTIVATE = 0x06,       // low word of param1: 0 inactive, 1 active
    PLATFORM_MSG_ACTIVATEAPP = 0x1C,    // param1: 1 the application becomes active, 0 not
    PLATFORM_MSG_KEYDOWN = 0x100,       // param1: virtual key
    PLATFORM_MSG_KEYUP = 0x101,
    PLATFORM_MSG_CHAR = 0x102,          // param1: character code (0..255)
    PLATFORM_MSG_SYSCOMMAND = 0x112,    // param1: PLATFORM_SC_*
    PLATFORM_MSG_LBUTTONDOWN = 0x201,
    PLATFORM_MSG_LBUTTONUP = 0x202,
    PLATFORM_MSG_RBUTTONDOWN = 0x204,
    PLATFORM_MSG_RBUTTONUP = 0x205,
    PLATFORM_MSG_MOUSEWHEEL = 0x20A,    // param1: wheel delta (signed)
    PLATFORM_MSG_QUERYNEWPALETTE = 0x30F,
    PLATFORM_MSG_PALETTECHANGED = 0x311, // param1: the window that caused it
};

enum
{
    PLATFORM_SIZE_RESTORED = 0,
    PLATFORM_SIZE_MINIMIZED = 1,
    PLATFORM_SIZE_MAXIMIZED = 2,
};

enum
{
    PLATFORM_SC_SCREENSAVE = 0xF140,
    PLATFORM_SC_MONITORPOWER = 0xF170,
    PLATFORM_SC_CLOSE = 0xF060,
};

// Virtual keys the game reads.
enum
{
    PLATFORM_VK_CONTROL = 0x11,
    PLATFORM_VK_ESCAPE = 0x1B,
    PLATFORM_VK_END = 0x23,
    PLATFORM_VK_HOME = 0x24,
    PLATFORM_VK_LEFT = 0x25,
    PLATFORM_VK_RIGHT = 0x27,
    PLATFORM_VK_F12 = 0x7B,
};

struct PlatformRect
{
    int32_t Left, Top, Right, Bottom;
};

bool PlatformGetWindowRect(PlatformWindow window, PlatformRect *out);
bool PlatformGetClientRect(PlatformWindow window, PlatformRect *out);
void PlatformSetWindowRect(PlatformWindow window, const PlatformRect &rect);

// The cursor in screen coordinates.
void PlatformGetCursorPos(int32_t *x, int32_t *y);
void PlatformSetCursorPos(int32_t x, int32_t y);

void PlatformSetCapture(PlatformWindow window);
void PlatformReleaseCapture();
PlatformWindow PlatformGetCapture();

bool PlatformIsWindowActive(PlatformWindow window);
bool PlatformIsWindowMinimized(PlatformWindow window);

// Whether the system swaps the left and right mouse buttons.
bool PlatformMouseButtonsSwapped();

// Raising events (headless backend). Each records the new state and posts
// the messages a system window would get; false when the window is unknown
// or the queue is full.
bool PlatformActivateEvent(PlatformWindow window, bool active);
bool PlatformMinimizeEvent(PlatformWindow window, bool minimized);
bool PlatformKeyEvent(PlatformWindow window, uint32_t virtualKey, bool down);
bool PlatformCharEvent(PlatformWindow window, uint8_t character);
bool PlatformMouseButtonEvent(PlatformWindow window, int button, bool down); // 0 left, 1 right
bool PlatformMouseWheelEvent(PlatformWindow window, int32_t delta);
bool PlatformSysCommandEvent(PlatformWindow window, uint32_t command);

// Waits until a message is queued, polling the backend's events meanwhile
// (so that the scripted close still arrives); a negative timeout waits for
// ever. False when the time ran out with the queue empty.
bool PlatformWaitMessage(int32_t timeoutMilliseconds);

// Forgets the recorded state of a window (its destruction).
void PlatformForgetWindowInput(PlatformWindow window);
