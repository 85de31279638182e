#include "render/RenderFrame.h"

static int sRenderedFrames;

// Nothing is drawn yet; the frame is counted so that callers can see it ran.
void RenderFrame() { sRenderedFrames++; }

int eGetRenderedFrameCount() { return sRenderedFrames; }
