#pragma once
// Bookkeeping of device objects shared by the device and its backends
// (inside platform/ only).

#include "platform/RenderDevice.h"

// Gives a new object its serial number and puts it on the device's list.
void RenderObjectLink(RenderResource *object);
// Takes an object off the list, frees its backend object and memory.
void RenderObjectDestroy(RenderResource *object);
// The device's own references of bound objects (a surface binds its texture).
void RenderObjectBind(RenderResource *object);
void RenderObjectUnbind(RenderResource *object);
// The back buffer and the automatic depth surface.
bool RenderObjectIsImplicit(const RenderResource *object);
// The largest of count indices of indexBytes each.
uint32_t RenderLargestIndex(const uint8_t *bytes, uint32_t count, uint32_t indexBytes);
