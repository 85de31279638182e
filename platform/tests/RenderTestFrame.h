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
