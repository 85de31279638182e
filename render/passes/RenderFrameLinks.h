#pragma once
// What the frame render asks of the program above it: the input layer's work
// at the end of every rendered frame (the device scan, the keyboard action map,
// the mouse and its help). Installed by the program at start-up; until then
// nothing runs.

struct RenderFrameLinks
{
    void (*ServiceFrameInput)();
};

extern RenderFrameLinks gRenderFrameLinks;

// Puts every entry back to its neutral answer.
void ResetRenderFrameLinks();
