#pragma once
// The frame render of the main loop, over all views.

// Renders one frame; after drawing it runs the frame's input hook (the device
// scan, the keyboard action map, the mouse and its help). The main loop calls
// it once a frame; the global and track loading call it to show the loading
// screen.
void RenderFrame();
// Frames rendered so far.
int eGetRenderedFrameCount();

// The input layer's work at the end of every rendered frame, installed by the
// program at start-up (the render code does not reach into the shell itself).
// Null removes it.
typedef void (*eFrameInputHook)();
void eSetFrameInputHook(eFrameInputHook hook);
