#include "render/passes/RenderFrame.h"

static int sRenderedFrames;
static eFrameInputHook sFrameInputHook;

// Nothing is drawn yet; the frame is counted so that callers can see it ran,
// and the input layer gets its end-of-frame turn.
void RenderFrame()
{
    sRenderedFrames++;
    if (sFrameInputHook != nullptr) sFrameInputHook();
}

int eGetRenderedFrameCount() { return sRenderedFrames; }

void eSetFrameInputHook(eFrameInputHook hook) { sFrameInputHook = hook; }
