#pragma once
// A render device for tests and benchmarks: a window with a device of a given
// size (A8R8G8B8, D24S8), the vertex layout of most test draws, pixel-space
// matrices, and reading a target back the way screenshots do.

#include "platform/RenderDevice.h"
#include "tools/ImageFile.h"

#include <cstdint>

struct TestVertex
{
    float X, Y, Z;
    uint32_t Color; // ARGB
    float U, V;
};

static_assert(sizeof(TestVertex) == 24, "position, colour, texture coordinates");

struct RenderTestContext
{
    PlatformWindow Window = nullptr;
    RenderSystem *System = nullptr;
    RenderDevice *Device = nullptr;
    RenderVertexDeclaration *Declaration = nullptr; // position, colour, texture coordinates
};

// OpenGL on Mesa's software rasteriser with SDL's offscreen driver, whether
// or not the machine has a display or a graphics card (call before the first
// GL device).
void RenderForceSoftwareGl();
// Opens a window and a device of the given size on the system; false with
// the device's message when it cannot. The system's reference passes to the
// context.
bool RenderTestOpen(RenderTestContext *context, RenderSystem *system, uint32_t width, uint32_t height,
                    uint32_t multiSample = RENDER_MULTISAMPLE_NONE);
// Releases everything and returns the device's last count (0 when nothing leaked).
uint32_t RenderTestClose(RenderTestContext *context);

// A row-vector matrix mapping pixel coordinates of a width x height target
// to clip space (depth passes through).
RenderMatrix RenderTestPixelMatrix(uint32_t width, uint32_t height);
RenderMatrix RenderTestIdentity();
// Copies a surface (the back buffer when null) into a lockable target and
// reads it: rows from the top, RGBA.
bool RenderTestReadBack(RenderDevice *device, RenderSurface *surface, ImageData *out);
// The colour of pixel (x, y) as ARGB.
uint32_t RenderTestPixel(const ImageData &image, uint32_t x, uint32_t y);
