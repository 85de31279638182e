// The vertex buffers, index buffers, ring buffers and off-screen targets of
// the device layer, kept in tables so that a device reset can release every
// device object and make it again (index data from the layer's copy). The
// render packets name buffers by their handle in these tables (-1: none).
#pragma once

#include "platform/RenderDevice.h"

#include <cstdint>

namespace ZJGL
{

enum
{
    MAX_LAYER_VERTEX_BUFFERS = 256,
    MAX_LAYER_INDEX_BUFFERS = 256,
    MAX_LAYER_RING_BUFFERS = 8,
    MAX_LAYER_TARGETS = 16,
};

struct VertexBufferRecord
{
    RenderVertexBuffer *Buffer; // null while the device is away
    uint32_t Used;              // bytes written by the last upload
    uint32_t Size;
    uint32_t Stride;
    uint32_t Usage;
    uint32_t FVF;
    int32_t Software;           // made for software vertex processing
    int32_t RefCount;           // 0: the row is free
};

struct IndexBufferRecord
{
    RenderIndexBuffer *Buffer;
    uint32_t Size;
    uint32_t Usage;
    uint32_t Format;            // RENDER_FMT_INDEX16 or INDEX32
    uint8_t *Copy;              // the indices, uploaded again after a reset
    int32_t Live;
};

// A vertex buffer written once a frame from its start, or on from where the
// last write ended.
struct RingBufferRecord
{
    int32_t VertexBuffer;
    uint32_t Cursor;
    uint32_t Frame;             // the layer's frame of the last write
    int32_t Live;
};

// A texture with render-target usage and, when asked, its depth surface.
struct OffscreenTarget
{
    RenderTexture *Texture;
    RenderSurface *Surface;     // level 0 of the texture
    RenderSurface *Depth;
    uint32_t Width;
    uint32_t Height;
    uint32_t Format;
    uint32_t DepthFormat;       // 0: no depth surface
    int32_t Live;
};

// A write-only vertex buffer (dynamic when asked) made for hardware or
// software vertex processing by the layer's switches, again with the
// software flag when the device refuses the hardware one. The handle, or -1.
int32_t CreateLayerVertexBuffer(uint32_t size, uint32_t stride, uint32_t fvf, bool dynamic);
void ReleaseLayerVertexBuffer(int32_t handle);
// The record of a live handle, else null.
VertexBufferRecord *LayerVertexBuffer(int32_t handle);
// Writes size bytes at the start of the buffer (discarding a dynamic one's old bytes).
bool WriteLayerVertexBuffer(int32_t handle, const void *data, uint32_t size);

int32_t CreateLayerIndexBuffer(uint32_t size, uint32_t format, bool dynamic);
void ReleaseLayerIndexBuffer(int32_t handle);
IndexBufferRecord *LayerIndexBuffer(int32_t handle);
// Writes indices at the start of the buffer and into the layer's copy.
bool WriteLayerIndexBuffer(int32_t handle, const void *data, uint32_t size);

int32_t CreateLayerRingBuffer(uint32_t size, uint32_t stride, uint32_t fvf);
void ReleaseLayerRingBuffer(int32_t handle);
RingBufferRecord *LayerRingBuffer(int32_t handle);
// Appends size bytes; the byte offset they start at, or -1 when they do not
// fit the buffer at all. A new frame or a full buffer starts again from 0.
int64_t WriteLayerRingBuffer(int32_t handle, const void *data, uint32_t size);

OffscreenTarget *CreateOffscreenTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t depthFormat);
void ReleaseOffscreenTarget(OffscreenTarget *target);

// Every buffer and target gives its device object back before a reset, and
// takes a new one after it.
void ReleaseBufferDeviceObjects();
void RestoreBufferDeviceObjects();
// Frees every row (the layer's end).
void DestroyLayerBuffers();

// Live rows (for tests).
uint32_t LayerVertexBufferCount();
uint32_t LayerIndexBufferCount();

} // namespace ZJGL
