#pragma once
// The screen capture: a copy of the frame taken for the magazine photos.

// STAND-IN: the render device's capture texture replaces this record; until then the capture is
// ready only when someone has filled it.
struct ScreenCapture
{
    static bool IsReady();
    // The capture buffer's size for the flags (1: 0x100000 bytes).
    static int GetBufferSize(int flags);
    static const void *GetBuffer();
    // Marks the capture taken (a frame was copied into the buffer) or not.
    static void SetReady(bool ready);
};
