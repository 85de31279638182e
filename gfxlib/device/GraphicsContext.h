// Graphics contexts of the device layer: what a host window asks of the
// device (size, colour and depth bits, swap effect, fog, vertical sync,
// window mode) and its callbacks while the device is lost. Several contexts
// may exist; one is current. Opening a context chooses the formats
// (DeviceFormats.h) and creates the device, or resets it when it exists.
#pragma once

#include "platform/RenderDevice.h"
#include "platform/Window.h"

#include <cstdint>

namespace ZJGL
{

struct GraphicsContext;
struct View;

enum
{
    SWAP_DISCARD = 0,
    SWAP_FLIP = 1,
    SWAP_COPY = 2,
    SWAP_COPY_VSYNC = 3,
};

// Window modes: 0 and 2 full screen, 1 and 3 windowed; 2 and 3 are the caps probe's.
enum
{
    WINDOW_FULL_SCREEN = 0,
    WINDOW_WINDOWED = 1,
    WINDOW_PROBE_FULL_SCREEN = 2,
    WINDOW_PROBE_WINDOWED = 3,
};

enum
{
    FOG_EXP = 1,
    FOG_EXP2 = 2,
};

// The library's root: its windowed switch says which adapter record the layer
// needs; its contexts, newest first.
struct Root
{
    int32_t Windowed;
    GraphicsContext *Contexts;
};

extern Root gRoot;

typedef void (*ContextCallback)(GraphicsContext *context);

struct GraphicsContext
{
    GraphicsContext *Next;
    int32_t Secondary;
    View *Views;
    uint32_t Width;            // 0 until set: the window's size
    uint32_t Height;
    uint32_t MultiSample;
    uint32_t SwapEffect;       // SWAP_*
    int32_t ColorDepth;        // requested
    int32_t ColorDepthWorking; // what the format choice gave
    int32_t DepthBits;
    int32_t StencilBits;
    uint32_t BackBufferCount;
    int32_t VSync;
    int32_t DepthWrite;
    int32_t FogOn;
    uint32_t FogColor;         // ARGB
    int32_t FogMode;           // FOG_EXP, FOG_EXP2
    float FogStart;
    float FogEnd;
    float FogDensity;
    uint32_t FrameIndex;       // from 1, modulo the back-buffer count + 1
    int32_t RefreshSelection;  // 0 default, 1 highest, 2 lowest listed rate
    int32_t WindowMode;        // WINDOW_*
    int32_t PreviousWindowMode;
    PlatformWindow *HostWindow;
    uint32_t DeviceType;
    uint32_t CreationFlags;
    char Name[256];
    RenderSurface *BackBuffer; // held while the device lives
    RenderSurface *DepthSurface;
    Root *Owner;
    ContextCallback Idle;        // while the device is lost (default: sleep 1 ms)
    ContextCallback Restored;    // after the device is back (default: nothing)
    ContextCallback ResetFailed; // (default: post a close message to the window)
    PlatformWindow UsedWindow;   // the window the device was last opened on
};

// A context with the defaults (32-bit colour, 24-bit depth with 8 stencil
// bits, one back buffer, vertical sync, full screen), linked into the root.
// Null when memory runs out.
GraphicsContext *CreateContext(PlatformWindow *hostWindow);
// Unlinks and frees a context (and its views); it stops being current.
void DestroyContext(GraphicsContext *context);

// Opens the device on the context's window: chooses the formats (windowed or
// full screen; a probe keeps the default refresh rate and interval one),
// fills the present parameters and creates or resets the device. 1 on
// success, 0 when no formats fit or the device cannot be made.
int ContextOpen(GraphicsContext *context, bool windowed, bool probe);

// Ends the profiler's frame, presents, waits out a lost device, and advances
// the frame index and the library's frame counter.
RenderResult ContextPresent(GraphicsContext *context);

// Makes the context current, clears the frame statistics and dispatches the
// window messages waiting.
void ContextMakeCurrent(GraphicsContext *context);

} // namespace ZJGL
