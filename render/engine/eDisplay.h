#pragma once
// The program's only window ("GameFrame") and the render device, created in
// the order the rest of the renderer depends on, and brought back after the
// device is lost or the player changes resolution or anti-aliasing.
#include "platform/RenderDevice.h"
#include "platform/Window.h"

#include <cstdint>

// The device's capabilities (read at start-up and again by InitRenderCaps).
extern RenderCaps TheDeviceCaps;
// The present parameters of the last create or reset.
extern RenderPresentParameters ThePresentParameters;

// The message the options screen gets when a reset fell back to lower settings.
const uint32_t DISPLAY_FALLBACK_MESSAGE = 0xAF0BBD92;
extern const char *const DISPLAY_OPTIONS_PACKAGE;

// Creates the render system, reads the adapter's resolutions and the render
// options, opens the "GameFrame" window (with the given procedure), creates
// the device (falling back to no anti-aliasing and the first resolution when
// that fails with anti-aliasing on), loads the effects, fixes the options to
// the device, makes the quad batch and opens the system mouse. 0 on success;
// otherwise the result of the failed step, with the reason in
// eGetDisplayFailure.
int eInitDisplay(PlatformWindowProc windowProc);
// Fills the present parameters for a back buffer of that size and records the screen size.
void eBuildPresentParameters(int32_t width, int32_t height);
// Creates the device from the present parameters (hardware, then software
// vertex processing) and shows one black frame; the result of the creation.
RenderResult eCreateDevice();
// Lets every device resource go, resets the device (dropping anti-aliasing,
// three more attempts, then each lower resolution), and makes the resources
// again; the result of the last attempt. When no attempt succeeds the display
// has failed (eGetDisplayFailure says why) and the resources stay released.
RenderResult eResetDevice();
// Lets the device, the system and the device objects go (at program end).
void eShutdownDisplay();

int32_t eGetScreenWidth();
int32_t eGetScreenHeight();
// Sets the texture of stages 0 to 7 to none.
void eUnbindTextures();
RenderDevice *eGetRenderDevice();
// Tests and benchmarks that open a device of their own draw through it, with
// its size as the screen size (null gives the display back its own; the
// display never releases a device it was given).
void eUseRenderDevice(RenderDevice *device, int32_t width, int32_t height);
RenderSystem *eGetRenderSystem();
// The anti-aliasing maximum: the multisample quality levels minus 1.
int32_t eGetAntiAliasingMaximum();
// Reads the device capabilities again.
void eReadDeviceCaps();
// Switches every fixed-function light of the device off.
void eDisableFixedFunctionLights();

// Why the display cannot run (no device could be created, or a reset found no
// working resolution); null while it runs.
const char *eGetDisplayFailure();

// The "GameFrame" window; null before eInitDisplay and after it is destroyed.
PlatformWindow eGetGameFrameWindow();
// Lets the display go, then destroys the window (its procedure sees the destroy message).
void eDestroyGameFrameWindow();

// The next eInitDisplay starts on this system instead of the one
// VX_RENDER_DEVICE names (a test's recording system, say); the display takes
// over its reference.
void eUseRenderSystem(RenderSystem *system);
