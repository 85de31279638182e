#include "render/passes/RenderFrame.h"

#include "render/passes/RenderFrameLinks.h"

static int sRenderedFrames;

// Nothing is drawn yet; the frame is counted so that callers can see it ran,
// and the input layer gets its end-of-frame turn.
void RenderFrame()
{
    sRenderedFrames++;
    gRenderFrameLinks.ServiceFrameInput();
}

int eGetRenderedFrameCount() { return sRenderedFrames; }
