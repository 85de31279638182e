#pragma once
// The SDL2 side of the program's window (inside platform/ only). A window
// starts as a plain record of platform/Window.h; the OpenGL render device
// gives it an SDL window with an OpenGL context when it is created on it.
// From then on PlatformPollEvents turns the SDL window's events into the
// window's messages. With no display (no DISPLAY or WAYLAND_DISPLAY and no
// SDL_VIDEODRIVER) SDL's offscreen driver is used.

#include "platform/Window.h"

#include <cstddef>

struct SDL_Window;

// The SDL window of a platform window, made on first use with an OpenGL 3.3
// core context attribute set; null (with the reason in error) when SDL or
// its video driver cannot make one.
SDL_Window *PlatformSdlWindowForGl(PlatformWindow window, int width, int height, bool fullScreen, char *error,
                                   size_t errorSize);
// The SDL window a platform window has, or null.
SDL_Window *PlatformSdlWindowOf(PlatformWindow window);
// Resizes the SDL window of a platform window (when it has one).
void PlatformSdlResize(PlatformWindow window, int width, int height);
// Queues the messages of the SDL events since the last call.
void PlatformSdlPollEvents();
// Destroys the SDL window of a platform window that goes away.
void PlatformSdlForgetWindow(PlatformWindow window);
// Shows or hides the cursor over SDL windows.
void PlatformSdlShowCursor(bool show);

// In a sanitizer build, keeps the system's OpenGL driver modules loaded to the end of the process,
// so the leaks they leave behind still name the module they came from and the leak suppressions
// (cmake/lsan-gl.supp) match them; elsewhere it does nothing. Called before SDL's video starts.
void PlatformPinGlDrivers();

// The title a platform window was created with (Window.cpp).
const char *PlatformWindowTitle(PlatformWindow window);
