// The adapter record of the device layer: what the device reports (identifier,
// display modes, the 36 probed texture formats, capabilities) and the quirks
// of known adapters by their key (vendor id << 16 | device id). One record
// serves full-screen use and one windowed use; a missing one is filled by the
// caps probe, which opens a device on a hidden window.
#pragma once

#include "platform/RenderDevice.h"

#include <cstddef>
#include <cstdint>

namespace ZJGL
{

enum
{
    ADAPTER_PROBED_FORMATS = 36,
    ADAPTER_MAX_MODES = 256,
};

// Quirk flags. 0x10: blending by source alpha and one is not offered; 0x80:
// the adapter wants negative fog start and end; 0x01: texture-coordinate
// indices are reset at the start of every render method.
enum : uint32_t
{
    ADAPTER_QUIRK_TEXCOORD_RESET = 0x01,
    ADAPTER_QUIRK_NO_ALPHA_ONE_BLEND = 0x10,
    ADAPTER_QUIRK_NEGATIVE_FOG = 0x80,
};

struct AdapterMode
{
    uint32_t Valid;
    uint32_t Width;
    uint32_t Height;
    uint32_t HighestRefresh;
    uint32_t LowestRefresh;
    uint32_t Format;
};

struct AdapterRecord
{
    int32_t Valid;
    char Description[512];
    uint32_t Key;
    uint32_t VendorId;
    uint32_t DeviceId;
    uint32_t Ordinal;
    RenderDisplayMode CurrentMode;
    RenderCaps Caps;
    uint32_t Quirks;
    uint32_t ModeCount;
    AdapterMode Modes[ADAPTER_MAX_MODES];
    uint32_t Formats[ADAPTER_PROBED_FORMATS]; // each probed format when supported, else 0
};

// The formats probed, in record order.
extern const uint32_t kProbedFormats[ADAPTER_PROBED_FORMATS];

// Fills a record from a device; null (with the reason in message, when given)
// when the device or one of its answers is missing.
AdapterRecord *IdentifyAdapter(RenderDevice *device, AdapterRecord *record, char *message, size_t messageSize);

// The quirks of the record's key: texture count, flags, fog and guard-band caps.
void ApplyAdapterQuirks(AdapterRecord *record);

// Whether the device runs vertex shaders (hardware rasterization, transform
// and lighting and a pure device, a key not listed, version 1 or more) and
// transforms (rasterization and transform) itself.
bool HardwareVertexShadersUsable(const RenderCaps &caps, uint32_t key);
bool HardwareTransformUsable(const RenderCaps &caps);

// The record of the window mode the root asks for, probing once when it is
// missing; null when the probe fails. The first call reads the video memory.
AdapterRecord *GetAdapterInfo();

// Opens a device on a hidden window in probe fashion to fill the record of a
// window mode; the window and its class are gone afterwards. A device the
// layer already has is identified in place instead. False when no device
// opens.
bool RunCapsProbe(bool windowed);

// The record of a window mode (0, 2: full screen; 1, 3: windowed), allocated
// on first use; null when memory runs out.
AdapterRecord *AdapterRecordFor(int32_t windowMode);

} // namespace ZJGL
