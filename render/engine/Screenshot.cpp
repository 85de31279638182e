/*
 * Builds a whole TGA image in memory and writes it out, from pixels passed in or from a copy of
 * the back buffer. eTakeScreenshot fetches the pixels and hands them to eWriteScreenshotTga, which
 * asks eNextScreenshotName for a name when it gets none. The last name written to is kept in a
 * static buffer.
 */
#include "render/engine/Screenshot.h"

#include "base/core/PrintChannels.h"
#include "platform/RenderDevice.h"
#include "render/engine/eDisplay.h"

#include <cstdio>
#include <cstring>
#include <vector>

static char sLastName[64];

bool eNextScreenshotName(char *out, int size)
{
    // A number counts as taken when its file opens for reading. Gaps are filled first: with 000
    // and 002 present, 001 is chosen.
    for (int n = 0; n <= 999; n++)
    {
        std::snprintf(out, (size_t)size, "qrvh2%03d.tga", n);
        FILE *f = std::fopen(out, "rb");
        if (f == nullptr) return true;
        std::fclose(f);
    }
    SysPrintAlert("screenshots: qrvh2000.tga to qrvh2999.tga exist; move them away to take more\n");
    return false;
}

bool eWriteScreenshotTga(const uint8_t *pixels, int pitch, int width, int height, const char *fileName)
{
    // The header holds width and height in 16 bits each, hence the limit of 0xFFFF.
    if (pixels == nullptr || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
    char name[64];
    if (fileName == nullptr)
    {
        if (!eNextScreenshotName(name, (int)sizeof(name))) return false;
        fileName = name;
    }
    // Header: no id, no colour map, type 2 (true colour), origin 0, the size, 32 bits, 8 alpha bits from the top.
    uint8_t header[18] = {0, 0, 2};
    // Sizes are stored low byte first: a width of 640 (0x0280) becomes 0x80, 0x02.
    header[12] = (uint8_t)width;
    header[13] = (uint8_t)(width >> 8);
    header[14] = (uint8_t)height;
    header[15] = (uint8_t)(height >> 8);
    header[16] = 32;
    header[17] = 0x28;
    // The rows are packed into a separate copy, which drops any pitch padding and lets alpha be
    // set to 255 without changing the caller's pixels.
    std::vector<uint8_t> rows((size_t)width * (size_t)height * 4);
    for (int y = 0; y < height; y++)
    {
        uint8_t *to = &rows[(size_t)y * (size_t)width * 4];
        std::memcpy(to, pixels + (size_t)y * (size_t)pitch, (size_t)width * 4);
        for (int x = 0; x < width; x++) to[x * 4 + 3] = 255;
    }
    static const char kFooter[26] = {0, 0, 0, 0, 0, 0, 0, 0, 'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                                     'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
    FILE *f = std::fopen(fileName, "wb");
    if (f == nullptr)
    {
        SysPrintAlert("screenshots: cannot write %s\n", fileName);
        return false;
    }
    const bool ok = std::fwrite(header, 1, sizeof(header), f) == sizeof(header) &&
                    std::fwrite(rows.data(), 1, rows.size(), f) == rows.size() &&
                    std::fwrite(kFooter, 1, sizeof(kFooter), f) == sizeof(kFooter);
    // Closing flushes buffered data, so a write error such as a full disk may show only here. The
    // file is closed even when a write failed.
    const bool closed = std::fclose(f) == 0;
    // The name is kept even for an incomplete file, but not when the file could not be opened.
    std::snprintf(sLastName, sizeof(sLastName), "%s", fileName);
    if (!ok || !closed) SysPrintAlert("screenshots: %s is incomplete\n", fileName);
    return ok && closed;
}

bool eTakeScreenshot(const char *fileName)
{
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr) return false;
    RenderSurface *back = nullptr;
    if (RENDER_FAILED(device->GetBackBuffer(0, 0, RENDER_BACKBUFFER_TYPE_MONO, &back))) return false;
    RenderSurface *copy = nullptr;
    // The copy has the back buffer's own size, so nothing is scaled, and it is created lockable so
    // that its pixels can be read.
    bool ok = RENDER_SUCCEEDED(device->CreateRenderTarget(back->Width, back->Height, RENDER_FMT_A8R8G8B8, 0, 0, true, &copy));
    ok = ok && RENDER_SUCCEEDED(device->StretchRect(back, nullptr, copy, nullptr, RENDER_STRETCH_NONE));
    RenderLockedRect locked = {};
    ok = ok && RENDER_SUCCEEDED(copy->LockRect(&locked, nullptr, RENDER_LOCK_READONLY));
    if (ok)
    {
        RenderSurfaceDesc desc = {};
        copy->GetDesc(&desc);
        // Only the 32-bit formats are written.
        if (desc.Format == RENDER_FMT_A8R8G8B8 || desc.Format == RENDER_FMT_X8R8G8B8)
            ok = eWriteScreenshotTga((const uint8_t *)locked.pBits, locked.Pitch, (int)copy->Width, (int)copy->Height,
                                     fileName);
        else
            ok = false;
        // The surface is unlocked whatever the format check or the file write returned, because
        // the lock itself had succeeded.
        copy->UnlockRect();
    }
    if (copy != nullptr) copy->Release();
    back->Release();
    return ok;
}

const char *eLastScreenshotName() { return sLastName; }
