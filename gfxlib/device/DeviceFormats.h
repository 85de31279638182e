// The formats of a context's device: display and back-buffer formats full
// screen (a 32-bit pair, else the 16-bit list) or in a window (the display's),
// the refresh rate and presentation interval, and the depth-stencil format
// nearest the context's depth and stencil bits.
#pragma once

#include "platform/RenderDevice.h"

#include <cstdint>

namespace ZJGL
{

struct GraphicsContext;

// The colour depth of a back-buffer format: 20 -> 24; 21, 22 -> 32; 27, 28 ->
// 8; 23-26, 29, 30 -> 16; others 0.
int32_t ColorDepthOfFormat(uint32_t format);

// Full screen: with more than 16 bits, a display/back-buffer pair of formats
// 21 and 22, else of the first two of the 16-bit list (the working colour
// depth becomes 16); with 16 or less, of the whole 16-bit list. Sets the
// display format, the back-buffer format, the refresh rate and the
// presentation interval; false when no pair passes or the device has no
// interval one.
bool ChooseFullScreenFormats(GraphicsContext *context, bool probe, RenderPresentParameters *p);
// In a window: the display's format, with the colour depth that follows.
bool ChooseWindowedFormats(GraphicsContext *context, RenderPresentParameters *p);

// Every format of a context's present parameters (windowed for window modes 1
// and 3): the colour formats, the depth format when the context asks for
// depth bits, the size, back buffers, multisampling, swap effect and window.
// False when no format fits.
bool ChooseContextFormats(GraphicsContext *context, PlatformWindow window, bool probe, RenderPresentParameters *p);

// The depth-stencil format for depth and stencil bits on a display and
// back-buffer format; the bits become those of the format taken. False when
// none fits (or more than 32 depth bits are asked for).
bool ChooseDepthFormat(uint32_t displayFormat, uint32_t backBufferFormat, int32_t *depthBits, int32_t *stencilBits,
                       uint32_t *format);

} // namespace ZJGL
