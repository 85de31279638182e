// The render test context.

#include "tools/RenderTestContext.h"

#include <cstdlib>
#include <cstring>

void RenderForceSoftwareGl()
{
    // The final argument of 1 replaces values already in the environment, so settings of the
    // calling shell do not win.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

static int64_t TestWindowProc(PlatformWindow window, uint32_t message, uint64_t param1, int64_t param2)
{
    return PlatformDefaultWindowProc(window, message, param1, param2);
}

bool RenderTestOpen(RenderTestContext *c, RenderSystem *system, uint32_t width, uint32_t height,
                    uint32_t multiSample)
{
    // Stored before anything can fail, so RenderTestClose can release the system, and whatever
    // else was created, after a failed open as well.
    c->System = system;
    if (!system) return false;
    c->Window = PlatformCreateWindow("GameFrame", "render test", (int)width, (int)height, TestWindowProc);
    RenderPresentParameters p = {};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = RENDER_FMT_A8R8G8B8;
    p.BackBufferCount = 1;
    p.MultiSampleType = multiSample;
    p.SwapEffect = RENDER_SWAPEFFECT_DISCARD;
    p.hDeviceWindow = c->Window;
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = RENDER_FMT_D24S8;
    p.PresentationInterval = RENDER_PRESENT_INTERVAL_IMMEDIATE;
    if (RENDER_FAILED(system->CreateDevice(0, RENDER_DEVTYPE_HAL, c->Window, RENDER_CREATE_HARDWARE_VERTEXPROCESSING,
                                           &p, &c->Device)))
        return false;
    // The offsets follow TestVertex: three floats put the colour at 12, its 4 bytes put the
    // texture coordinates at 16, and the vertex ends at 24.
    const RenderVertexElement elements[] = {
        {0, 0, RENDER_DECLTYPE_FLOAT3, 0, RENDER_DECLUSAGE_POSITION, 0},
        {0, 12, RENDER_DECLTYPE_D3DCOLOR, 0, RENDER_DECLUSAGE_COLOR, 0},
        {0, 16, RENDER_DECLTYPE_FLOAT2, 0, RENDER_DECLUSAGE_TEXCOORD, 0},
        RENDER_DECL_END(),
    };
    return RENDER_SUCCEEDED(c->Device->CreateVertexDeclaration(elements, &c->Declaration));
}

uint32_t RenderTestClose(RenderTestContext *c)
{
    uint32_t left = 0;
    // The declaration goes before the device, so the count returned is not taken while the context
    // still holds it. The window outlives the device that presents to it, and the reset makes a
    // second close do nothing and return 0.
    if (c->Declaration) c->Declaration->Release();
    if (c->Device) left = c->Device->Release();
    if (c->System) c->System->Release();
    if (c->Window) PlatformDestroyWindow(c->Window);
    *c = RenderTestContext();
    return left;
}

RenderMatrix RenderTestIdentity()
{
    RenderMatrix m = {};
    for (int i = 0; i < 4; i++) m.m[i][i] = 1.0f;
    return m;
}

RenderMatrix RenderTestPixelMatrix(uint32_t width, uint32_t height)
{
    RenderMatrix m = RenderTestIdentity();
    // Maps x to 2x / width - 1 and y to 1 - 2y / height. On a 640 x 480 target, pixel (0, 0) lands
    // at (-1, 1) and (320, 240) at (0, 0). The offsets sit in the last row because vectors
    // multiply from the left.
    m.m[0][0] = 2.0f / (float)width;
    m.m[1][1] = -2.0f / (float)height;
    m.m[3][0] = -1.0f;
    m.m[3][1] = 1.0f;
    return m;
}

bool RenderTestReadBack(RenderDevice *device, RenderSurface *surface, ImageData *out)
{
    RenderSurface *source = surface;
    if (!source && RENDER_FAILED(device->GetBackBuffer(0, 0, RENDER_BACKBUFFER_TYPE_MONO, &source))) return false;
    else if (surface)
        source->AddRef();
    RenderSurface *copy = nullptr;
    bool ok = RENDER_SUCCEEDED(
        device->CreateRenderTarget(source->Width, source->Height, RENDER_FMT_A8R8G8B8, 0, 0, true, &copy));
    // Each step runs only if the ones before it succeeded, while the releases below run either
    // way.
    ok = ok && RENDER_SUCCEEDED(device->StretchRect(source, nullptr, copy, nullptr, RENDER_STRETCH_NONE));
    RenderLockedRect locked = {};
    ok = ok && RENDER_SUCCEEDED(copy->LockRect(&locked, nullptr, RENDER_LOCK_READONLY));
    if (ok)
    {
        out->Width = copy->Width;
        out->Height = copy->Height;
        out->Rgba.resize((size_t)out->Width * out->Height * 4);
        for (uint32_t y = 0; y < out->Height; y++)
        {
            // Rows are found by pitch, which may be larger than width * 4.
            const uint8_t *row = (const uint8_t *)locked.pBits + (size_t)y * (size_t)locked.Pitch;
            for (uint32_t x = 0; x < out->Width; x++)
            {
                uint8_t *d = &out->Rgba[((size_t)y * out->Width + x) * 4];
                // A8R8G8B8 lies in memory as blue, green, red, alpha, so bytes 10 20 30 FF become
                // 30 20 10 FF.
                d[0] = row[x * 4 + 2];
                d[1] = row[x * 4 + 1];
                d[2] = row[x * 4 + 0];
                d[3] = row[x * 4 + 3];
            }
        }
        copy->UnlockRect();
    }
    if (copy) copy->Release();
    source->Release();
    return ok;
}

uint32_t RenderTestPixel(const ImageData &image, uint32_t x, uint32_t y)
{
    // The coordinates are not checked and must lie inside the image. Bytes 30 20 10 FF give
    // 0xFF302010.
    const uint8_t *p = &image.Rgba[((size_t)y * image.Width + x) * 4];
    return (uint32_t)p[3] << 24 | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}
