/*
 * Turns a context's wishes for colour depth, depth and stencil bits, refresh rate and vertical
 * sync into present parameters the hardware device accepts. ChooseContextFormats drives the rest:
 * it picks the colour formats for full-screen or windowed use, then a depth format that fits them.
 * The colour step must come first, because it stores gDevice.DisplayFormat and the back-buffer
 * format that the depth checks read. The choices are also written back into the context, so it
 * ends up describing what was obtained, not what was asked.
 */
#include "gfxlib/device/DeviceFormats.h"

#include "gfxlib/device/AdapterInfo.h"
#include "gfxlib/device/DeviceLayer.h"
#include "gfxlib/device/GraphicsContext.h"

#include <cstring>
#include <initializer_list>

namespace ZJGL
{

static const uint32_t k32BitFormats[] = {RENDER_FMT_A8R8G8B8, RENDER_FMT_X8R8G8B8};
// Order is preference here, and the first two entries have a second role: they alone are tried
// when a 32-bit request falls back to 16 bits.
static const uint32_t k16BitFormats[] = {RENDER_FMT_R5G6B5, RENDER_FMT_A1R5G5B5, RENDER_FMT_X1R5G5B5,
                                         RENDER_FMT_A8R3G3B2, RENDER_FMT_X4R4G4B4};

// A format outside the list gives 0, which ChooseWindowedFormats stores as the working depth
// without failing.
int32_t ColorDepthOfFormat(uint32_t format)
{
    switch (format)
    {
    case RENDER_FMT_R8G8B8:
        return 24;
    case RENDER_FMT_A8R8G8B8:
    case RENDER_FMT_X8R8G8B8:
        return 32;
    case RENDER_FMT_R3G3B2:
    case RENDER_FMT_A8:
        return 8;
    case RENDER_FMT_R5G6B5:
    case RENDER_FMT_X1R5G5B5:
    case RENDER_FMT_A1R5G5B5:
    case RENDER_FMT_A4R4G4B4:
    case RENDER_FMT_A8R3G3B2:
    case RENDER_FMT_X4R4G4B4:
        return 16;
    default:
        return 0;
    }
}

// The first display/back-buffer pair of the formats that the hardware device
// shows full screen.
static bool FindPair(const uint32_t *formats, int count, uint32_t *display, uint32_t *back)
{
    // The back-buffer format varies fastest: for two formats A and B the order is A/A, A/B, B/A,
    // B/B. The outputs are written only on success.
    for (int d = 0; d < count; d++)
    {
        for (int b = 0; b < count; b++)
        {
            if (RENDER_SUCCEEDED(
                    gDevice.System->CheckDeviceType(0, RENDER_DEVTYPE_HAL, formats[d], formats[b], false)))
            {
                *display = formats[d];
                *back = formats[b];
                return true;
            }
        }
    }
    return false;
}

// The highest or lowest refresh rate the full-screen record lists for a mode
// of the size and format; 0 (the default) when none is listed.
static uint32_t ListedRefresh(const GraphicsContext *c, uint32_t format)
{
    const AdapterRecord *record = gDevice.Adapters[ADAPTER_FULL_SCREEN];
    // Selection 1 asks for the highest rate and 2 for the lowest; any other value leaves the rate
    // to the default.
    if (c->RefreshSelection != 1 && c->RefreshSelection != 2)
        return 0;
    if (record == nullptr || !record->Valid)
        return 0;
    for (uint32_t i = 0; i < record->ModeCount; i++)
    {
        const AdapterMode &m = record->Modes[i];
        if (m.Valid && m.Width == c->Width && m.Height == c->Height && m.Format == format)
            return c->RefreshSelection == 1 ? m.HighestRefresh : m.LowestRefresh;
    }
    return 0;
}

bool ChooseFullScreenFormats(GraphicsContext *c, bool probe, RenderPresentParameters *p)
{
    if (gDevice.System == nullptr)
        return false;
    uint32_t display = 0, back = 0;
    bool found;
    // A request for 24 bits takes this path as well as one for 32. When only a 16-bit pair works,
    // the working depth is lowered to 16 to match.
    if (c->ColorDepthWorking > 16)
    {
        found = FindPair(k32BitFormats, 2, &display, &back);
        if (!found && FindPair(k16BitFormats, 2, &display, &back))
        {
            found = true;
            c->ColorDepthWorking = 16;
        }
    }
    else
    {
        found = FindPair(k16BitFormats, 5, &display, &back);
    }
    if (!found)
        return false;
    RenderCaps caps;
    if (RENDER_FAILED(gDevice.System->GetDeviceCaps(0, RENDER_DEVTYPE_HAL, &caps)))
        return false;
    // An interval of one is required even if the immediate one is chosen below, because it is the
    // setting every full-screen choice starts from.
    if (!(caps.PresentationIntervals & RENDER_PRESENT_INTERVAL_ONE))
        return false;
    gDevice.DisplayFormat = display;
    p->BackBufferFormat = back;
    // A probe uses the default rate and keeps the interval of one, whatever the context says about
    // refresh and vertical sync.
    p->FullScreen_RefreshRateInHz = probe ? 0 : ListedRefresh(c, back);
    p->PresentationInterval = RENDER_PRESENT_INTERVAL_ONE;
    if (!probe && !c->VSync && (caps.PresentationIntervals & RENDER_PRESENT_INTERVAL_IMMEDIATE))
        p->PresentationInterval = RENDER_PRESENT_INTERVAL_IMMEDIATE;
    return true;
}

bool ChooseWindowedFormats(GraphicsContext *c, RenderPresentParameters *p)
{
    RenderDisplayMode mode;
    if (gDevice.System == nullptr || RENDER_FAILED(gDevice.System->GetAdapterDisplayMode(0, &mode)))
        return false;
    // A window takes over the desktop's format, so the context's colour depth has no say and is
    // replaced by the depth of that format.
    gDevice.DisplayFormat = mode.Format;
    p->BackBufferFormat = mode.Format;
    c->ColorDepthWorking = ColorDepthOfFormat(mode.Format);
    return true;
}

static bool Supported(uint32_t display, uint32_t format)
{
    return RENDER_SUCCEEDED(gDevice.System->CheckDeviceFormat(0, RENDER_DEVTYPE_HAL, display,
                                                              RENDER_USAGE_DEPTHSTENCIL, RENDER_RTYPE_SURFACE,
                                                              format));
}

static bool Matches(uint32_t display, uint32_t back, uint32_t format)
{
    return RENDER_SUCCEEDED(gDevice.System->CheckDepthStencilMatch(0, RENDER_DEVTYPE_HAL, display, back, format));
}

// Depth and Stencil are the bit counts reported back to the caller when Format is taken.
struct DepthCandidate
{
    uint32_t Format;
    int32_t Depth;
    int32_t Stencil;
};

bool ChooseDepthFormat(uint32_t display, uint32_t back, int32_t *depthBits, int32_t *stencilBits, uint32_t *format)
{
    if (gDevice.System == nullptr)
        return false;
    const int32_t d = *depthBits, s = *stencilBits;
    // Returns true so that it can end a condition or a return statement; until it runs, the
    // caller's values are untouched.
    auto take = [&](const DepthCandidate &c) {
        *format = c.Format;
        *depthBits = c.Depth;
        *stencilBits = c.Stencil;
        return true;
    };
    const DepthCandidate d16 = {RENDER_FMT_D16, 16, 0}, d15s1 = {RENDER_FMT_D15S1, 15, 1},
                         d24 = {RENDER_FMT_D24X8, 24, 0}, d24s8 = {RENDER_FMT_D24S8, 24, 8},
                         d24s4 = {RENDER_FMT_D24X4S4, 24, 4}, d32 = {RENDER_FMT_D32, 32, 0};
    // The nearest formats first, each taken when supported and matching.
    const struct
    {
        bool Asked;
        DepthCandidate Candidate;
    } nearest[] = {{d <= 16 && s == 0, d16},
                   {d <= 15 && s <= 1, d15s1},
                   {d <= 24 && s == 0, d24},
                   {d <= 24 && s <= 8, d24s8},
                   {d <= 24 && s <= 4, d24s4}};
    // Asking for 16 depth bits and no stencil tries D16, D24X8, D24S8 and D24X4S4 in turn. Asking
    // for 24 and 8 leaves only D24S8.
    for (const auto &n : nearest)
    {
        if (!n.Asked || !Supported(display, n.Candidate.Format))
            continue;
        if (Matches(display, back, n.Candidate.Format))
            return take(n.Candidate);
        // D24X4S4 that is supported but does not match falls back to D16. A request for 24 and 4
        // can therefore end as 16 and 0, and the caller must read the bits back.
        if (n.Candidate.Format == RENDER_FMT_D24X4S4 && Supported(display, RENDER_FMT_D16) &&
            Matches(display, back, RENDER_FMT_D16))
            return take(d16);
    }
    if (d > 32)
        return false;
    // Then the first deeper format the device has, if it matches.
    for (const DepthCandidate &c : {d32, d24s8, d24s4, d24})
    {
        // The first supported format decides, even when it does not match; later ones are not
        // tried. A request for 32 bits on a device without D32 but with a matching D24S8 reports
        // 24 and 8.
        if (Supported(display, c.Format))
            return Matches(display, back, c.Format) && take(c);
    }
    return false;
}

bool ChooseContextFormats(GraphicsContext *c, PlatformWindow window, bool probe, RenderPresentParameters *p)
{
    const bool windowed = c->WindowMode == WINDOW_WINDOWED || c->WindowMode == WINDOW_PROBE_WINDOWED;
    // Fields not set below stay 0, among them the refresh rate and presentation interval of a
    // windowed context.
    std::memset(p, 0, sizeof(*p));
    // Each call starts again from the requested depth, so an earlier fallback to 16 bits does not
    // carry over.
    c->ColorDepthWorking = c->ColorDepth;
    if (!(windowed ? ChooseWindowedFormats(c, p) : ChooseFullScreenFormats(c, probe, p)))
        return false;
    // With no depth bits there is no automatic depth surface, and StencilBits is not looked at.
    if (c->DepthBits > 0)
    {
        uint32_t depth = 0;
        if (!ChooseDepthFormat(gDevice.DisplayFormat, p->BackBufferFormat, &c->DepthBits, &c->StencilBits, &depth))
            return false;
        p->EnableAutoDepthStencil = 1;
        p->AutoDepthStencilFormat = depth;
    }
    p->BackBufferWidth = c->Width;
    p->BackBufferHeight = c->Height;
    p->BackBufferCount = c->BackBufferCount;
    p->MultiSampleType = c->MultiSample;
    // The context counts swap effects from 0 and the parameters from 1, so a stored 0 is passed on
    // as 1.
    p->SwapEffect = c->SwapEffect + 1;
    p->hDeviceWindow = window;
    p->Windowed = windowed ? 1 : 0;
    return true;
}

} // namespace ZJGL
