#pragma once
// The test frame of the render device tests, whose image (OpenGL) and log
// (recording) are compared with stored ones, and the test effects.

#include "platform/RenderDevice.h"
#include "platform/RenderEffect.h"
#include "tools/RenderTestContext.h"

#include <cstdint>

// The embedded test effects are registered (once).
void RenderTestRegisterEffects();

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

// The masked clear's cases: a target of kMaskedClearBase whose viewport is
// cleared to kMaskedClearColour in the mask's channels takes Inside there and
// keeps the base outside.
struct MaskedClearCase
{
    uint32_t Mask; // RENDER_COLORWRITEENABLE_* bits
    uint32_t Inside;
};
const uint32_t kMaskedClearBase = 0xC0406080;
const uint32_t kMaskedClearColour = 0x11223344;
const RenderViewport kMaskedClearViewport = {16, 8, 32, 24, 0.0f, 1.0f};
const MaskedClearCase kMaskedClearCases[] = {
    {RENDER_COLORWRITEENABLE_ALPHA, 0x11406080},
    {RENDER_COLORWRITEENABLE_RED, 0xC0226080},
    {RENDER_COLORWRITEENABLE_GREEN, 0xC0403380},
    {RENDER_COLORWRITEENABLE_BLUE, 0xC0406044},
    {RENDER_COLORWRITEENABLE_RED | RENDER_COLORWRITEENABLE_BLUE, 0xC0226044},
    {15, 0x11223344},
    {0, kMaskedClearBase},
};

// Pixels at the corners of the viewport, inside it and just outside.
struct RenderTestSpot
{
    uint32_t X, Y;
    bool Inside;
};
const RenderTestSpot kMaskedClearSpots[] = {{16, 8, true},   {47, 31, true},   {15, 8, false},
                                            {16, 7, false},  {48, 31, false},  {47, 32, false}};

// Clears the current target (at least 64 x 40) to the base colour, then its
// kMaskedClearViewport with the mask, and sets the target's whole viewport back.
// False when a call fails.
bool RenderTestMaskedClear(RenderDevice *device, uint32_t mask);
