#pragma once
// The frame render of the main loop, over all views.

void RenderFrame();
// Frames rendered so far.
int eGetRenderedFrameCount();
