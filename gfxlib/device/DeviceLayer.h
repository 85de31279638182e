// The graphics library's own device layer: one device drawn through graphics
// contexts (GraphicsContext.h), with the adapter records of the caps probe
// (AdapterInfo.h), the state caches, buffers and shaders it keeps so that a
// device reset can give them back (DrawState.h, TextureStages.h,
// DeviceBuffers.h, DeviceShaders.h), views, immediate drawing, render
// methods and the profiler. The program never starts it; a host (its tests)
// hands it a render system and opens a context.
#pragma once

#include "platform/RenderDevice.h"

#include <cstdint>

namespace ZJGL
{

struct AdapterRecord;
struct GraphicsContext;
struct View;

enum
{
    ADAPTER_FULL_SCREEN = 0,
    ADAPTER_WINDOWED = 1,
};

struct DeviceLayer
{
    RenderSystem *System;              // the Direct3D object, from the host
    RenderDevice *Device;              // null until a context opens
    RenderPresentParameters Present;   // of the last open or reset
    uint32_t DisplayFormat;            // of the last format choice
    GraphicsContext *CurrentContext;
    View *CurrentView;
    bool HardwareVertexShaders;        // decided after each creation or reset
    bool HardwareTransform;
    int32_t SoftwareVertexProcessing;  // -1 before the first setting
    int64_t VideoMemory;               // bytes; -1 until read
    AdapterRecord *Adapters[2];        // full screen, windowed; null until identified
    bool Lighting;                     // restored after a reset
    uint32_t Ambient;
    uint32_t FrameCounter;             // presents of every context
    uint32_t FrameDraws;               // the frame statistics, cleared by make-current
    uint32_t FramePrimitives;
};

extern DeviceLayer gDevice;

// Starts the layer on a render system (a reference is kept): registers the
// layer's effect files, sets up the batcher and the built-in render methods.
// False when the system is null or memory runs out.
bool DeviceLayerStart(RenderSystem *system);
// Releases the methods, buffers, shaders, contexts, adapter records, the
// device and the system's reference.
void DeviceLayerStop();

// Creates the device for the present parameters in gDevice.Present: mixed
// vertex processing, else software; takes the back buffer and depth surface
// into the context, identifies the adapter into the record of its window
// mode and, outside probe fashion, decides the hardware switches.
RenderResult CreateLayerDevice(GraphicsContext *context, bool probe);
// Resets the device after a loss or a mode change (formats chosen again);
// a failed reset is tried once more only when the device says it may be reset.
RenderResult ResetLayerDevice(GraphicsContext *context);
// Waits while the device is lost (calling the context's idle callback), then
// resets it and the state caches and calls the restored callback.
void LostDeviceLoop(GraphicsContext *context);
// Releases the device and its surfaces (the layer's objects first).
void ReleaseLayerDevice();

// Switches software vertex processing when it differs from the layer's state.
void SetLayerSoftwareVertexProcessing(bool software);

// Counts a draw in the frame statistics.
void CountLayerDraw(uint32_t primitives);

} // namespace ZJGL
