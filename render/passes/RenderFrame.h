#pragma once
// The frame render of the main loop, over all views.

// Renders one frame; after drawing it runs the input layer's end-of-frame work
// (gRenderFrameLinks). The main loop calls it once a frame; the global and
// track loading call it to show the loading screen.
void RenderFrame();
// Frames rendered so far.
int eGetRenderedFrameCount();
