// SDL2 windows behind the program's window records: creation for the OpenGL
// device and the translation of SDL events into window messages.

#include "platform/WindowSdl.h"

#include "platform/WindowInput.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

// Ties a program window to an SDL window through a fixed table of links, and starts SDL's video
// when the first one is asked for. PlatformSdlWindowForGl fills a link, PlatformSdlPollEvents
// finds it again by SDL's window id and passes the event on as a window message, and
// PlatformSdlForgetWindow destroys the SDL window and empties the link. Creation and resizing also
// record the window's rectangle through PlatformSetWindowRect, and mouse motion is later placed
// relative to it. Until video has started, polling and the cursor call do nothing.
enum
{
    kMaxSdlWindows = 4,
};

struct SdlWindowLink
{
    PlatformWindow Window;
    // Null marks a free slot. Both lookups test it, since the cleared Window or Id of an empty
    // link could otherwise match.
    SDL_Window *Sdl;
    // SDL's events name their window by this id, not by pointer.
    uint32_t Id;
};

static SdlWindowLink sLinks[kMaxSdlWindows];
// Set only after a successful start, so a failed one is tried again at the next request.
static bool sVideoReady;

void PlatformPinGlDrivers()
{
#if defined(__SANITIZE_ADDRESS__)
    // Each module is opened once more with RTLD_NODELETE: an unload by its users leaves it mapped.
    // A module that is not installed is passed over.
    static const bool pinned = [] {
        // Initialising the local static runs this once, however often the function is called. The
        // handles are not kept, as RTLD_NODELETE holds the modules without them.
        static const char *const kModules[] = {
            "libGLX_mesa.so.0",
            "libEGL_mesa.so.0",
            "libGLdispatch.so.0",
            "libglapi.so.0",
            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
            "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so",
        };
        for (const char *module : kModules)
            dlopen(module, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
        return true;
    }();
    (void)pinned;
#endif
}

// A variable that is set but empty counts as not set.
static bool Named(const char *variable)
{
    const char *value = std::getenv(variable);
    return value != nullptr && value[0] != 0;
}

bool PlatformHasScreen()
{
    const char *driver = std::getenv("SDL_VIDEODRIVER");
    // These two drivers show nothing, so they decide the answer even when DISPLAY is set.
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
    return Named("DISPLAY") || Named("WAYLAND_DISPLAY");
}

// Starts SDL's video once: our own SIGINT/SIGTERM handlers stay in place, and
// without a display the offscreen driver draws through EGL.
static bool StartVideo(char *error, size_t errorSize)
{
    if (sVideoReady) return true;
    PlatformPinGlDrivers();
    // Hints must be set before the subsystem starts, because SDL reads them while starting.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char *driver = std::getenv("SDL_VIDEODRIVER");
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    bool noDisplay = (!x11 || !x11[0]) && (!wayland || !wayland[0]);
    // Only when SDL_VIDEODRIVER is unset or empty; a driver named there is left to SDL, and the
    // error text below names it.
    if ((!driver || !driver[0]) && noDisplay) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        std::snprintf(error, errorSize, "SDL video (driver %s) did not start: %s",
                      driver && driver[0] ? driver : (noDisplay ? "offscreen" : "default"), SDL_GetError());
        return false;
    }
    sVideoReady = true;
    return true;
}

static SdlWindowLink *LinkOf(PlatformWindow window)
{
    for (SdlWindowLink &l : sLinks)
        if (l.Window == window && l.Sdl) return &l;
    return nullptr;
}

static SdlWindowLink *LinkOfId(uint32_t id)
{
    for (SdlWindowLink &l : sLinks)
        if (l.Sdl && l.Id == id) return &l;
    return nullptr;
}

SDL_Window *PlatformSdlWindowForGl(PlatformWindow window, int width, int height, bool fullScreen, char *error,
                                   size_t errorSize)
{
    if (!window) return nullptr;
    // A window that already has its SDL window gets it back unchanged: size and fullScreen matter
    // only on the first call.
    if (SdlWindowLink *link = LinkOf(window)) return link->Sdl;
    if (!StartVideo(error, errorSize)) return nullptr;
    SdlWindowLink *free = nullptr;
    // The slot is found before anything is created, so a full table leaves no SDL window to
    // destroy.
    for (SdlWindowLink &l : sLinks)
        if (!l.Sdl && !free) free = &l;
    if (!free)
    {
        std::snprintf(error, errorSize, "too many SDL windows");
        return nullptr;
    }
    // SDL applies these attributes when it creates the window, so they have to come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    // The desktop variant covers the screen without switching the display mode.
    if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window *sdl = SDL_CreateWindow(PlatformWindowTitle(window), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       width, height, flags);
    if (!sdl)
    {
        std::snprintf(error, errorSize, "SDL could not make an OpenGL window (driver %s): %s",
                      SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none", SDL_GetError());
        return nullptr;
    }
    // The link is filled only once the window exists; after a failure the slot is still free.
    free->Window = window;
    free->Sdl = sdl;
    free->Id = SDL_GetWindowID(sdl);
    int x = 0, y = 0;
    // SDL chose the centred position, so it is read back: 800 x 600 placed at (560, 240) is
    // recorded as (560, 240, 1360, 840).
    SDL_GetWindowPosition(sdl, &x, &y);
    PlatformSetWindowRect(window, {x, y, x + width, y + height});
    return sdl;
}

SDL_Window *PlatformSdlWindowOf(PlatformWindow window)
{
    SdlWindowLink *link = LinkOf(window);
    return link ? link->Sdl : nullptr;
}

void PlatformSdlResize(PlatformWindow window, int width, int height)
{
    SdlWindowLink *link = LinkOf(window);
    if (!link) return;
    SDL_SetWindowSize(link->Sdl, width, height);
    // The rectangle is recorded anew, or the client size and later size messages would keep the
    // old numbers.
    int x = 0, y = 0;
    SDL_GetWindowPosition(link->Sdl, &x, &y);
    PlatformSetWindowRect(window, {x, y, x + width, y + height});
}

void PlatformSdlForgetWindow(PlatformWindow window)
{
    SdlWindowLink *link = LinkOf(window);
    if (!link) return;
    // Destroyed before the link is cleared, as the pointer is read from the link.
    SDL_DestroyWindow(link->Sdl);
    *link = SdlWindowLink();
}

void PlatformSdlShowCursor(bool show)
{
    if (sVideoReady) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// The virtual key of an SDL key; 0 for keys the game does not name.
static uint32_t VirtualKey(SDL_Keycode key)
{
    // SDL's letter codes are lower case and the virtual keys upper case: SDLK_c is 2 past SDLK_a
    // and gives 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (uint32_t)(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (uint32_t)(key - SDLK_0);
    // The twelve codes are consecutive on both sides: F12 gives 0x70 + 11 = 0x7B, which is
    // PLATFORM_VK_F12.
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (uint32_t)(key - SDLK_F1);
    switch (key)
    {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN: return 0x0D;
    // Left and right modifiers share one virtual key, so the receiver cannot tell them apart.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return PLATFORM_VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_ESCAPE: return PLATFORM_VK_ESCAPE;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return PLATFORM_VK_END;
    case SDLK_HOME: return PLATFORM_VK_HOME;
    case SDLK_LEFT: return PLATFORM_VK_LEFT;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return PLATFORM_VK_RIGHT;
    case SDLK_DOWN: return 0x28;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    default: return 0;
    }
}

void PlatformSdlPollEvents()
{
    if (!sVideoReady) return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
    {
        SdlWindowLink *link = nullptr;
        switch (e.type)
        {
        case SDL_QUIT:
            // A quit belongs to no single window, so each linked window is asked to close.
            for (SdlWindowLink &l : sLinks)
                if (l.Sdl) PlatformPostMessage(l.Window, PLATFORM_MSG_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT:
            link = LinkOfId(e.window.windowID);
            // Events of a window that has since been destroyed can still be in SDL's queue; they
            // find no link and are dropped.
            if (!link) break;
            switch (e.window.event)
            {
            case SDL_WINDOWEVENT_CLOSE: PlatformPostMessage(link->Window, PLATFORM_MSG_CLOSE, 0, 0); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: PlatformActivateEvent(link->Window, true); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: PlatformActivateEvent(link->Window, false); break;
            case SDL_WINDOWEVENT_MINIMIZED: PlatformMinimizeEvent(link->Window, true); break;
            case SDL_WINDOWEVENT_RESTORED: PlatformMinimizeEvent(link->Window, false); break;
            default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            link = LinkOfId(e.key.windowID);
            // Keys without a virtual key post nothing. Repeats of a held key are not filtered and
            // arrive as further key-down messages.
            if (link && VirtualKey(e.key.keysym.sym))
                PlatformKeyEvent(link->Window, VirtualKey(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT:
            link = LinkOfId(e.text.windowID);
            // The text is UTF-8, and bytes from 0x80 up are pieces of longer characters, so only
            // ASCII is passed on: "aé" posts just 'a'.
            for (const char *c = e.text.text; link && *c; c++)
                if ((unsigned char)*c < 0x80) PlatformCharEvent(link->Window, (uint8_t)*c);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            link = LinkOfId(e.button.windowID);
            // Other buttons are stopped here, because PlatformMouseButtonEvent would report a
            // middle click as a right one.
            if (link && (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT))
                PlatformMouseButtonEvent(link->Window, e.button.button == SDL_BUTTON_LEFT ? 0 : 1,
                                         e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEWHEEL:
            link = LinkOfId(e.wheel.windowID);
            // One wheel step up gives 120, two steps down give -240.
            if (link) PlatformMouseWheelEvent(link->Window, e.wheel.y * 120);
            break;
        case SDL_MOUSEMOTION:
        {
            link = LinkOfId(e.motion.windowID);
            PlatformRect rect;
            // SDL reports motion relative to the window, while the cursor is kept in screen
            // coordinates: (10, 20) in a window at (560, 240) becomes (570, 260). Button messages
            // carry this stored position.
            if (link && PlatformGetWindowRect(link->Window, &rect))
                PlatformSetCursorPos(rect.Left + e.motion.x, rect.Top + e.motion.y);
            break;
        }
        default:
            break;
        }
    }
}
