// Window focus, activation and input events of the headless backend.

#include "platform/WindowInput.h"

#include "platform/Clock.h"
#include "platform/Thread.h"

#include <cstdlib>

// Keeps a small table of per-window state, plus one cursor position and one capture window shared
// by all windows, and turns raised input into posted messages. The window queries and the
// activation and minimise events reach a record through StateOf, which makes it on first use, so a
// window needs no registration. Those two events change the record before they post, so whoever
// handles the message and queries the window sees the new state. PlatformForgetWindowInput must
// run when a window goes away, or its slot stays taken. The statics have no lock.
enum
{
    kMaxTracked = 8,
    kWaitSliceMs = 5,
};

struct WindowInputState
{
    // Null marks a free slot, which is why StateOf turns a null window away before it searches.
    PlatformWindow Window;
    // Left as it is while the window is minimised, so a restore can report the former size.
    PlatformRect Rect;
    bool Active;
    bool Minimized;
};

static WindowInputState sTracked[kMaxTracked];
static int32_t sCursorX, sCursorY;
static PlatformWindow sCapture;

// The state of a window, made on first use (active, 640 x 480 at the origin).
static WindowInputState *StateOf(PlatformWindow window, bool create)
{
    if (!window)
        return nullptr;
    for (WindowInputState &s : sTracked)
        if (s.Window == window)
            return &s;
    if (!create)
        return nullptr;
    // A second pass, because forgotten windows leave gaps: a free slot can lie before the window's
    // own record. With all eight slots taken the result is null.
    for (WindowInputState &s : sTracked)
    {
        if (s.Window)
            continue;
        s.Window = window;
        s.Rect = {0, 0, 640, 480};
        s.Active = true;
        s.Minimized = false;
        return &s;
    }
    return nullptr;
}

bool PlatformGetWindowRect(PlatformWindow window, PlatformRect *out)
{
    WindowInputState *s = StateOf(window, true);
    if (!s || !out)
        return false;
    *out = s->Rect;
    return true;
}

// No border is taken off: a window at (100, 50, 740, 530) gives (0, 0, 640, 480).
bool PlatformGetClientRect(PlatformWindow window, PlatformRect *out)
{
    WindowInputState *s = StateOf(window, true);
    if (!s || !out)
        return false;
    *out = {0, 0, s->Minimized ? 0 : s->Rect.Right - s->Rect.Left, s->Minimized ? 0 : s->Rect.Bottom - s->Rect.Top};
    return true;
}

void PlatformSetWindowRect(PlatformWindow window, const PlatformRect &rect)
{
    WindowInputState *s = StateOf(window, true);
    if (s)
        s->Rect = rect;
}

void PlatformGetCursorPos(int32_t *x, int32_t *y)
{
    if (x)
        *x = sCursorX;
    if (y)
        *y = sCursorY;
}

void PlatformSetCursorPos(int32_t x, int32_t y)
{
    sCursorX = x;
    sCursorY = y;
}

void PlatformSetCapture(PlatformWindow window) { sCapture = window; }
void PlatformReleaseCapture() { sCapture = nullptr; }
PlatformWindow PlatformGetCapture() { return sCapture; }

bool PlatformIsWindowActive(PlatformWindow window)
{
    WindowInputState *s = StateOf(window, true);
    return s && s->Active;
}

bool PlatformIsWindowMinimized(PlatformWindow window)
{
    WindowInputState *s = StateOf(window, true);
    return s && s->Minimized;
}

bool PlatformMouseButtonsSwapped()
{
    const char *env = getenv("VX_MOUSE_SWAPPED");
    return env && env[0] == '1';
}

bool PlatformActivateEvent(PlatformWindow window, bool active)
{
    WindowInputState *s = StateOf(window, true);
    if (!s)
        return false;
    s->Active = active;
    // The result is kept so that the second message is posted even when the first was refused;
    // true needs both.
    bool ok = PlatformPostMessage(window, PLATFORM_MSG_ACTIVATEAPP, active ? 1 : 0, 0);
    return PlatformPostMessage(window, PLATFORM_MSG_ACTIVATE, active ? 1 : 0, 0) && ok;
}

bool PlatformMinimizeEvent(PlatformWindow window, bool minimized)
{
    WindowInputState *s = StateOf(window, true);
    if (!s)
        return false;
    s->Minimized = minimized;
    int32_t w = minimized ? 0 : s->Rect.Right - s->Rect.Left;
    int32_t h = minimized ? 0 : s->Rect.Bottom - s->Rect.Top;
    // Width goes in the low 16 bits and height above it: 640 x 480 becomes 640 + 480 * 65536 =
    // 31457920.
    return PlatformPostMessage(window, PLATFORM_MSG_SIZE, minimized ? PLATFORM_SIZE_MINIMIZED : PLATFORM_SIZE_RESTORED,
                               (int64_t)(w | (h << 16)));
}

bool PlatformKeyEvent(PlatformWindow window, uint32_t virtualKey, bool down)
{
    return PlatformPostMessage(window, down ? PLATFORM_MSG_KEYDOWN : PLATFORM_MSG_KEYUP, virtualKey, 0);
}

bool PlatformCharEvent(PlatformWindow window, uint8_t character)
{
    return PlatformPostMessage(window, PLATFORM_MSG_CHAR, character, 0);
}

bool PlatformMouseButtonEvent(PlatformWindow window, int button, bool down)
{
    // Any button number other than 0 counts as the right one.
    uint32_t message = button == 0 ? (down ? PLATFORM_MSG_LBUTTONDOWN : PLATFORM_MSG_LBUTTONUP)
                                   : (down ? PLATFORM_MSG_RBUTTONDOWN : PLATFORM_MSG_RBUTTONUP);
    // The cursor as two 16-bit words, x low and y high.
    uint32_t packed = ((uint32_t)sCursorX & 0xFFFFu) | (((uint32_t)sCursorY & 0xFFFFu) << 16);
    // The masks keep a negative x out of the y word: (-1, 2) packs to 0x0002FFFF.
    return PlatformPostMessage(window, message, 0, (int64_t)packed);
}

bool PlatformMouseWheelEvent(PlatformWindow window, int32_t delta)
{
    // Widened as a signed value first, so -120 is still -120 when the parameter is read back as
    // signed.
    return PlatformPostMessage(window, PLATFORM_MSG_MOUSEWHEEL, (uint64_t)(int64_t)delta, 0);
}

bool PlatformSysCommandEvent(PlatformWindow window, uint32_t command)
{
    return PlatformPostMessage(window, PLATFORM_MSG_SYSCOMMAND, command, 0);
}

bool PlatformWaitMessage(int32_t timeoutMilliseconds)
{
    uint64_t start = PlatformReadCounter();
    uint64_t perMs = PlatformCounterFrequency() / 1000;
    for (;;)
    {
        if (PlatformPeekMessage(nullptr, false))
            return true;
        // Polling can itself queue a message, so the queue is looked at again before the time is
        // checked; even a timeout of 0 polls once.
        PlatformPollEvents();
        if (PlatformPeekMessage(nullptr, false))
            return true;
        if (timeoutMilliseconds >= 0 && (PlatformReadCounter() - start) / perMs >= (uint64_t)timeoutMilliseconds)
            return false;
        PlatformSleep(kWaitSliceMs);
    }
}

void PlatformForgetWindowInput(PlatformWindow window)
{
    // Looked up without creating, so forgetting an unknown window takes no slot.
    WindowInputState *s = StateOf(window, false);
    if (s)
        s->Window = nullptr;
    if (sCapture == window)
        sCapture = nullptr;
}
