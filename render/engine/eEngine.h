#pragma once
// The render engine's start-up and shut-down and the "GameFrame" window.

#include "platform/Window.h"

// Render start-up: frame buffers and render pools, then the "GameFrame" window
// (with the given window procedure), the device and the input object.
void eInitEngine(PlatformWindowProc windowProc);
// The "GameFrame" window; null before eInitEngine and after it is destroyed.
PlatformWindow eGetGameFrameWindow();
// Destroys the "GameFrame" window (its procedure sees the destroy message).
void eDestroyGameFrameWindow();
// Frees the render-side lists and device objects, then releases the device.
void eShutdownEngine();

// Sets the two view matrices (identity and zero).
void InitViewMatrices();
// Clears the per-frame render counters at the start of a frame.
void eClearFrameCounters();
