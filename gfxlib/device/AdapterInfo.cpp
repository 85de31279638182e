/*
 * Collects what the program needs to know about the display adapter: its identity, display modes,
 * usable texture formats and device capabilities, corrected by a table of known adapters.
 * GetAdapterInfo picks the windowed or the full-screen record and, while that is not valid, runs
 * RunCapsProbe, which asks the existing device or opens a short-lived one. IdentifyAdapter does
 * the querying, applies the corrections and sets Valid as its last step, so a record left half
 * filled by a failure does not count as finished. The records hang on gDevice and are kept between
 * calls.
 */
#include "gfxlib/device/AdapterInfo.h"

#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/device/DeviceLayer.h"
#include "gfxlib/device/GraphicsContext.h"
#include "platform/Window.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ZJGL
{

// The order matters: entry i of a record's Formats answers for entry i here. The array has a fixed
// size, so a value left out would silently become a probe of format 0.
const uint32_t kProbedFormats[ADAPTER_PROBED_FORMATS] = {
    20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 40, 41, 50, 51, 52, 60, 61, 62, 63, 64, 65,
    RENDER_FOURCC('U', 'Y', 'V', 'Y'), RENDER_FOURCC('Y', 'U', 'Y', '2'), RENDER_FOURCC('D', 'X', 'T', '1'),
    RENDER_FOURCC('D', 'X', 'T', '2'), RENDER_FOURCC('D', 'X', 'T', '3'), RENDER_FOURCC('D', 'X', 'T', '4'),
    RENDER_FOURCC('D', 'X', 'T', '5'), 70, 71, 73, 75, 80, 77, 79};

// The display formats whose modes are listed.
static const uint32_t kModeFormats[] = {RENDER_FMT_X8R8G8B8, RENDER_FMT_A8R8G8B8, RENDER_FMT_R5G6B5,
                                        RENDER_FMT_X1R5G5B5, RENDER_FMT_A1R5G5B5};

static const char kProbeClass[] = "ZJGL PC Caps Retrieval";

// One row of the quirk table: the keys first..last and what they change.
struct AdapterQuirkRow
{
    // Both ends of the range belong to it. A key is the vendor id in the upper 16 bits and the
    // device id in the lower 16.
    uint32_t First;
    uint32_t Last;
    // Limits the adapter to one texture at a time, whatever it reports.
    uint8_t OneTexture;
    // Quirk bits to add. The bits in Clear are taken away afterwards, so a bit named in both ends
    // up cleared.
    uint8_t Set;
    uint8_t Clear;
    // Raster capability bits the adapter reports but which are to be treated as absent.
    uint32_t ClearRaster;
    uint8_t NoGuardBand;
};

static const uint32_t kWFog = RENDER_PRASTERCAPS_WFOG;
static const uint32_t kTableFog = RENDER_PRASTERCAPS_FOGTABLE;

// The search stops at the first row that matches, so a key covered by two rows would get the first
// one only. The present ranges do not overlap, and a new row should keep it so or stand before the
// wider one.
static const AdapterQuirkRow kQuirks[] = {
    {0x003D00D1, 0x003D00D1, 1, 0, 0, 0, 0},
    {0x110B0004, 0x110B0004, 1, 0, 0, 0, 0},
    {0x53335631, 0x53335631, 1, 0, 0, 0, 0},
    {0x5333883D, 0x5333883D, 1, 0, 0, 0, 0},
    {0x53338A01, 0x53338A01, 1, 0, 0, 0, 0},
    {0x80867800, 0x80867800, 1, 0, 0, 0, 0},
    {0x10024742, 0x10024742, 1, 0, 0, kWFog, 0},
    {0x10024744, 0x10024744, 1, 0, 0, kWFog, 0},
    {0x10024749, 0x10024749, 1, 0, 0, kWFog, 0},
    {0x1002474D, 0x10024751, 1, 0, 0, kWFog, 0},
    {0x10024C42, 0x10024C42, 1, 0, 0, kWFog, 0},
    {0x10024C44, 0x10024C44, 1, 0, 0, kWFog, 0},
    {0x10024C47, 0x10024C47, 1, 0, 0, kWFog, 0},
    {0x10024C49, 0x10024C53, 1, 0, 0, kWFog, 0},
    {0x10025041, 0x100250FE, 0, 0, 0, kWFog, 0},
    {0x10025241, 0x100252FE, 0, 0, 0, kWFog, 0},
    {0x10025341, 0x100253FE, 0, 0, 0, kWFog, 0},
    {0x10025144, 0x10025144, 0, 0, 0, kWFog | kTableFog, 0},
    {0x10025157, 0x10025157, 0, 0, 0, kWFog | kTableFog, 0},
    {0x1033002A, 0x1033002A, 1, 0x10, 0, 0, 0},
    {0x10330046, 0x10330046, 1, 0x10, 0, 0, 0},
    {0x104C3D07, 0x104C3D07, 1, 0x20, 0, kWFog, 0},
    {0x3D3D0009, 0x3D3D0009, 1, 0x20, 0, kWFog, 0},
    {0x12D20018, 0x12D20019, 1, 0x30, 0, kWFog, 0},
    {0x10DE0020, 0x10DE0020, 0, 0x01, 0, 0, 0},
    {0x10DE0028, 0x10DE002F, 0, 0x01, 0, 0, 0},
    {0x121A0002, 0x121A0002, 0, 0x01, 0, 0, 0},
    {0x3D3D000A, 0x3D3D000A, 0, 0x01, 0, 0, 0},
    {0x121A0001, 0x121A0001, 1, 0x01, 0, 0, 0},
    {0x53338A20, 0x53338A21, 0, 0x03, 0x04, 0, 0},
    {0x53338A22, 0x53338A22, 0, 0x03, 0, 0, 0},
    {0x53339102, 0x53339102, 0, 0x43, 0, 0, 1},
};

// Adapters whose vertex shaders run better on the processor.
static const uint32_t kSoftwareShaderKeys[] = {0x104A0010, 0x10024C57, 0x10025157, 0x10390330, 0x10DE0171, 0x53339102};

// The attribute lets the compiler check the arguments against the format string, which is
// parameter 3.
static void Report(char *message, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));

// Writes a message for callers that gave a buffer. A null buffer or size 0 means that no text is
// wanted, as when RunCapsProbe calls IdentifyAdapter. A long message is cut to fit and still ends
// in a zero.
static void Report(char *message, size_t size, const char *format, ...)
{
    if (message == nullptr || size == 0)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, size, format, args);
    va_end(args);
}

// Needs Key, VendorId, DeviceId and Caps filled in. The flags derived from the capabilities and
// the vendor come first, so a table row has the last word and can clear them again.
void ApplyAdapterQuirks(AdapterRecord *record)
{
    RenderCaps &caps = record->Caps;
    // Additive blending weighted by alpha needs both factors, so the lack of either one sets the
    // flag.
    if (!(caps.SrcBlendCaps & RENDER_PBLENDCAPS_SRCALPHA) || !(caps.DestBlendCaps & RENDER_PBLENDCAPS_ONE))
        record->Quirks |= ADAPTER_QUIRK_NO_ALPHA_ONE_BLEND;
    if (record->VendorId == 0x10DE && record->DeviceId >= 0x100)
        record->Quirks |= ADAPTER_QUIRK_NEGATIVE_FOG;
    for (const AdapterQuirkRow &row : kQuirks)
    {
        if (record->Key < row.First || record->Key > row.Last)
            continue;
        // Only ever lowers the number; a device that reports 0 or 1 keeps its value.
        if (row.OneTexture && caps.MaxSimultaneousTextures > 1)
            caps.MaxSimultaneousTextures = 1;
        // For key 0x53338A20 with quirk 0x04 already set, this gives (0x04 | 0x03) & ~0x04 = 0x03.
        record->Quirks = (record->Quirks | row.Set) & ~(uint32_t)row.Clear;
        caps.RasterCaps &= ~row.ClearRaster;
        if (row.NoGuardBand)
            caps.GuardBandLeft = caps.GuardBandTop = caps.GuardBandRight = caps.GuardBandBottom = 0.0f;
        break;
    }
}

bool HardwareTransformUsable(const RenderCaps &caps)
{
    const uint32_t needed = RENDER_DEVCAPS_HWRASTERIZATION | RENDER_DEVCAPS_HWTRANSFORMANDLIGHT;
    // Both bits have to be present, so the masked value is compared with the whole mask and not
    // with zero.
    return (caps.DevCaps & needed) == needed;
}

// Asks for hardware transform and a pure device, then refuses the listed keys, and last looks at
// the shader version. The key must be built the way IdentifyAdapter builds it.
bool HardwareVertexShadersUsable(const RenderCaps &caps, uint32_t key)
{
    const uint32_t needed =
        RENDER_DEVCAPS_HWRASTERIZATION | RENDER_DEVCAPS_HWTRANSFORMANDLIGHT | RENDER_DEVCAPS_PUREDEVICE;
    if ((caps.DevCaps & needed) != needed)
        return false;
    for (uint32_t refused : kSoftwareShaderKeys)
        if (key == refused)
            return false;
    // The major version sits in bits 8 to 15. 0xFFFE0101, version 1.1, gives 1 and passes, while
    // 0xFFFE0000, no shaders, gives 0.
    return ((caps.VertexShaderVersion >> 8) & 0xFF) >= 1;
}

// Adds a display mode, or widens the refresh range of the same size and format.
static void AddMode(AdapterRecord *record, const RenderDisplayMode &mode)
{
    // The same size and format listed at 60, 85 and 75 Hz ends up as one entry with the range 60
    // to 85.
    for (uint32_t i = 0; i < record->ModeCount; i++)
    {
        AdapterMode &m = record->Modes[i];
        if (m.Width != mode.Width || m.Height != mode.Height || m.Format != mode.Format)
            continue;
        if (mode.RefreshRate > m.HighestRefresh)
            m.HighestRefresh = mode.RefreshRate;
        if (mode.RefreshRate < m.LowestRefresh)
            m.LowestRefresh = mode.RefreshRate;
        return;
    }
    // The limit is tested after the search, so a full list drops new sizes but still widens the
    // entries it has.
    if (record->ModeCount >= ADAPTER_MAX_MODES)
        return;
    record->Modes[record->ModeCount++] = {1, mode.Width, mode.Height, mode.RefreshRate, mode.RefreshRate, mode.Format};
}

// Returns the record, or null on failure with the reason in message if a buffer was given. The
// record is cleared in either case, so its earlier contents are lost even when the query fails.
AdapterRecord *IdentifyAdapter(RenderDevice *device, AdapterRecord *record, char *message, size_t messageSize)
{
    // Also resets Valid and ModeCount. Without this AddMode would add to the modes of an earlier
    // query.
    std::memset((void *)record, 0, sizeof(*record));
    if (device == nullptr)
    {
        Report(message, messageSize, "pDevice is NULL\n");
        return nullptr;
    }
    // GetDirect3D hands out a counted reference, so each way out below this call has to pass a
    // Release.
    RenderSystem *system = nullptr;
    RenderResult result = device->GetDirect3D(&system);
    if (RENDER_FAILED(result))
    {
        Report(message, messageSize, "IDirect3DDevice8_GetDirect3D failed: err = 0x%x\n", (uint32_t)result);
        return nullptr;
    }
    RenderCreationParameters creation;
    result = device->GetCreationParameters(&creation);
    if (RENDER_FAILED(result))
    {
        Report(message, messageSize, "IDirect3DDevice8_GetCreationParameters failed: err = 0x%x\n", (uint32_t)result);
        system->Release();
        return nullptr;
    }
    RenderAdapterIdentifier identifier;
    result = system->GetAdapterIdentifier(creation.AdapterOrdinal, 0, &identifier);
    if (RENDER_FAILED(result))
    {
        Report(message, messageSize, "IDirect3D8_GetAdapterIdentifier failed: err = 0x%x\n", (uint32_t)result);
        system->Release();
        return nullptr;
    }
    record->VendorId = identifier.VendorId;
    record->DeviceId = identifier.DeviceId;
    // Vendor 0x10DE with device 0x0171 gives 0x10DE0171. The mask keeps a larger device id from
    // spilling into the vendor half.
    record->Key = identifier.VendorId << 16 | (identifier.DeviceId & 0xFFFF);
    record->Ordinal = creation.AdapterOrdinal;
    std::memcpy(record->Description, identifier.Description, sizeof(record->Description));
    // The copy takes a fixed number of bytes and may cut the text before its end, so the last byte
    // is always set to zero.
    record->Description[sizeof(record->Description) - 1] = '\0';

    for (uint32_t format : kModeFormats)
    {
        uint32_t count = system->GetAdapterModeCount(creation.AdapterOrdinal, format);
        for (uint32_t i = 0; i < count; i++)
        {
            RenderDisplayMode mode;
            // A mode that cannot be read is skipped and does not fail the whole query.
            if (RENDER_SUCCEEDED(system->EnumAdapterModes(creation.AdapterOrdinal, format, i, &mode)))
                AddMode(record, mode);
        }
    }
    // Has to come before the format checks, which ask whether a texture format works together with
    // the current display format.
    system->GetAdapterDisplayMode(creation.AdapterOrdinal, &record->CurrentMode);
    for (int i = 0; i < ADAPTER_PROBED_FORMATS; i++)
    {
        bool supported = RENDER_SUCCEEDED(system->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType,
                                                                    record->CurrentMode.Format, 0,
                                                                    RENDER_RTYPE_TEXTURE, kProbedFormats[i]));
        // An unsupported format leaves a 0 in its place, so the positions still match the probed
        // list.
        record->Formats[i] = supported ? kProbedFormats[i] : 0;
    }
    // The capabilities below come from the device, so the system reference is no longer needed.
    system->Release();
    result = device->GetDeviceCaps(&record->Caps);
    if (RENDER_FAILED(result))
    {
        Report(message, messageSize, "IDirect3DDevice8_GetDeviceCaps failed: err = 0x%x\n", (uint32_t)result);
        return nullptr;
    }
    // The corrections read the key, the ids and the capabilities, all of which are in place only
    // now.
    ApplyAdapterQuirks(record);
    record->Valid = 1;
    return record;
}

// The probe modes share the record of the mode they stand for, so what a probe finds is what
// GetAdapterInfo later reads. A record is allocated on first use. If that fails the slot stays
// null, and the next call tries again.
AdapterRecord *AdapterRecordFor(int32_t windowMode)
{
    const int which = windowMode == WINDOW_WINDOWED || windowMode == WINDOW_PROBE_WINDOWED ? ADAPTER_WINDOWED
                                                                                           : ADAPTER_FULL_SCREEN;
    if (gDevice.Adapters[which] == nullptr)
    {
        gDevice.Adapters[which] = (AdapterRecord *)Alloc(sizeof(AdapterRecord), "ZJGL::adapter record");
        // New memory has undefined contents; zeroing it makes the record start out as not valid.
        if (gDevice.Adapters[which] != nullptr)
            std::memset((void *)gDevice.Adapters[which], 0, sizeof(AdapterRecord));
    }
    return gDevice.Adapters[which];
}

// Fills the record of one mode and tells whether it is valid. With a device present it queries
// that one, otherwise it opens a hidden setup of its own and takes everything down again.
bool RunCapsProbe(bool windowed)
{
    const int32_t mode = windowed ? WINDOW_PROBE_WINDOWED : WINDOW_PROBE_FULL_SCREEN;
    AdapterRecord *record = AdapterRecordFor(mode);
    if (record == nullptr)
        return false;
    // One device at a time: the one the layer has answers for itself.
    if (gDevice.Device != nullptr)
        return IdentifyAdapter(gDevice.Device, record, nullptr, 0) != nullptr;
    if (gDevice.System == nullptr)
        return false;

    PlatformWindow window = nullptr;
    // The context gets the address of the window variable and not its value, so it sees the handle
    // that is assigned further down. The variable must outlive the context.
    GraphicsContext *context = CreateContext(&window);
    if (context == nullptr)
        return false;
    context->Width = 640;
    context->Height = 480;
    context->ColorDepth = context->ColorDepthWorking = 16;
    context->DepthBits = 16;
    context->StencilBits = 0;
    context->WindowMode = mode;
    // Registration may fail and the window is still tried. The result is kept so that only a class
    // registered here is unregistered.
    const bool registered = PlatformRegisterWindowClass(kProbeClass, 0x40, PlatformDefaultWindowProc);
    window = PlatformCreateWindow(kProbeClass, kProbeClass, 100, 100, nullptr);
    // Without a window the context is not opened. This path does not call IdentifyAdapter itself,
    // so the record has to be filled while ContextOpen runs.
    bool opened = window != nullptr && ContextOpen(context, windowed, true) == 1;
    // Taken down in the reverse order, the device first and the window class last, whether or not
    // the opening succeeded.
    ReleaseLayerDevice();
    DestroyContext(context);
    PlatformDestroyWindow(window);
    if (registered)
        PlatformUnregisterWindowClass(kProbeClass);
    return opened && record->Valid;
}

// Gives the valid record of the current mode, or null. Only the first successful call pays for a
// probe; later calls find the record valid.
AdapterRecord *GetAdapterInfo()
{
    // A negative value means not asked yet. Without a System the amount becomes 0, which is no
    // longer negative, so this function does not ask again.
    if (gDevice.VideoMemory < 0)
        gDevice.VideoMemory = gDevice.System != nullptr ? (int64_t)gDevice.System->GetTotalVideoMemory() : 0;
    const int32_t mode = gRoot.Windowed ? WINDOW_WINDOWED : WINDOW_FULL_SCREEN;
    AdapterRecord *record = AdapterRecordFor(mode);
    if (record == nullptr)
        return nullptr;
    if (!record->Valid && !RunCapsProbe(gRoot.Windowed != 0))
        return nullptr;
    return record->Valid ? record : nullptr;
}

} // namespace ZJGL
