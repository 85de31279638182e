#pragma once
// Shared by the render device tests of both backends: opening a device on a
// window, the vertex layout of most draws, reading a target back the way
// screenshots do, and the test frame whose image (OpenGL) and log (recording)
// are compared with stored ones.

#include "platform/RenderDevice.h"
#include "platform/RenderEffect.h"
#include "tools/ImageFile.h"

#include <cstdint>

struct TestVertex
{
    float X, Y, Z;
    uint32_t Color; // ARGB
    float U, V;
};

static_assert(sizeof(TestVertex) == 24, "layout A");

struct RenderTestContext
{
    PlatformWindow Window = nullptr;
    RenderSystem *System = nullptr;
    RenderDevice *Device = nullptr;
    RenderVertexDeclaration *Declaration = nullptr; // position, colour, texture coordinates
};

// Opens a window and a device of the given size (A8R8G8B8 with a D24S8
// depth surface) on the system; false with the device's message when it
// cannot. The system's reference passes to the context.
bool RenderTestOpen(RenderTestContext *context, RenderSystem *system, uint32_t width, uint32_t height,
                    uint32_t multiSample = RENDER_MULTISAMPLE_NONE);
// Releases everything and returns the device's last count (0 when nothing leaked).
uint32_t RenderTestClose(RenderTestContext *context);
// The embedded test effects are registered (once).
void RenderTestRegisterEffects();

// A row-vector matrix mapping pixel coordinates of a width x height target
// to clip space (depth passes through).
RenderMatrix RenderTestPixelMatrix(uint32_t width, uint32_t height);
RenderMatrix RenderTestIdentity();
// Copies a surface (the back buffer when null) into a lockable target and
// reads it: rows from the top, RGBA.
bool RenderTestReadBack(RenderDevice *device, RenderSurface *surface, ImageData *out);
// The colour of pixel (x, y) as ARGB.
uint32_t RenderTestPixel(const ImageData &image, uint32_t x, uint32_t y);

enum
{
    TEST_FRAME_WIDTH = 320,
    TEST_FRAME_HEIGHT = 240,
};

// Draws the test frame: a textured quad alpha-tested 95 GREATER by the shaded
// and the fixed-function technique, a BLENDFACTOR quad with REVSUBTRACT, a
// strip, a fan, an indexed mesh drawn from a base vertex, and a texture
// target drawn on a quad and copied with StretchRect. False when a call fails.
bool RenderTestDrawFrame(RenderTestContext *context);
