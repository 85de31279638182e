/*
 * Copies a centred rectangle of the back buffer through a lockable 512 x 512 surface into a memory
 * buffer, and from there into a texture registered by name hash. All state sits in one static
 * record, so the static methods share the same two parts and flags. Create or CreateBuffers has to
 * run first, because Grab refuses to work without the full buffer. A request then passes from
 * SetRequested through ServiceRequest and Grab to SetDone, while the asker polls IsReady. The
 * thumbnail part gets a buffer, texture and name here, but Grab fills the full part alone.
 */
#include "render/engine/ScreenCapture.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "platform/RenderDevice.h"
#include "render/engine/Screenshot.h"
#include "render/engine/eDisplay.h"
#include "render/packs/PlatformTexture.h"
#include "render/packs/TextureInfo.h"
#include "render/passes/RenderPassLinks.h"
#include "world/sections/TrackStreamer.h"

#include <cstdio>
#include <cstring>

static ScreenCapture sCapture;

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Scales the capture size to the back buffer, halves it and sets it around the centre with fixed
// offsets. A 256 x 256 capture on 1280 x 960 gives a = 256 and b = 256, so left 374, right 899,
// top 220 and bottom 730.
ScreenCaptureRect eGetScreenCaptureRect(int captureWidth, int captureHeight, int backWidth, int backHeight)
{
    // The scaled width is cut to a whole number before the integer halving, so an odd result loses
    // its last unit: 101 gives 50.
    const int a = (int)((float)captureWidth * (float)backWidth / 640.0f) / 2;
    const int b = (int)((float)captureHeight * (float)backHeight / 480.0f) / 2;
    ScreenCaptureRect r;
    r.Left = Clamp(backWidth / 2 - a - 10, 0, backWidth);
    r.Right = Clamp(a + backWidth / 2 + 3, 0, backWidth);
    r.Top = Clamp(backHeight / 2 - b - 4, 0, backHeight);
    r.Bottom = Clamp(b + backHeight / 2 - 6, 0, backHeight);
    // The top and bottom offsets can cross on a very small capture: height 0 on 480 lines gives
    // top 236 and bottom 234. Raising the far edge makes the rectangle empty instead of inverted.
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

ScreenCapture *ScreenCapture::Get() { return &sCapture; }

// A buffer from the track streamer's arena while racing, else from the pools on a 128-byte boundary.
static void *AllocateBuffer(int bytes, const char *name, ScreenCaptureAllocator *from)
{
    if (eIsRacing())
    {
        void *p = TheTrackStreamer.AllocateUserMemory(bytes, name, 0);
        *from = p != nullptr ? SCREEN_CAPTURE_FROM_STREAMER : SCREEN_CAPTURE_NO_BUFFER;
        return p;
    }
    void *p = bMalloc(bytes, ALLOC_ALIGN(128));
    *from = p != nullptr ? SCREEN_CAPTURE_FROM_POOL : SCREEN_CAPTURE_NO_BUFFER;
    return p;
}

// Gives the buffer back by its recorded origin and then clears both fields, so a second call on
// the same part frees nothing.
static void FreeBuffer(ScreenCapturePart *part)
{
    if (part->From == SCREEN_CAPTURE_FROM_STREAMER)
        TheTrackStreamer.FreeUserMemory(part->Buffer);
    else if (part->From == SCREEN_CAPTURE_FROM_POOL)
        bFree(part->Buffer);
    part->Buffer = nullptr;
    part->From = SCREEN_CAPTURE_NO_BUFFER;
}

// Builds a part completely or not at all: on failure whatever was obtained is given back, and the
// part is left without buffer, texture or platform record. The name hash is not touched here;
// Create sets it.
static bool MakePart(ScreenCapturePart *part, int width, int height, int bytes, const char *bufferName,
                     const char *textureName)
{
    ScreenCaptureAllocator from = SCREEN_CAPTURE_NO_BUFFER;
    void *buffer = AllocateBuffer(bytes, bufferName, &from);
    if (buffer == nullptr) return false;
    std::memset(buffer, 0, (size_t)bytes);
    part->Buffer = buffer;
    part->From = from;
    part->Texture = (TextureInfo *)bMalloc((int)sizeof(TextureInfo), 0);
    part->Platform = (ePlatformTexture *)bMalloc((int)sizeof(ePlatformTexture), 0);
    // Either allocation may have succeeded alone, so each is tested before it is freed.
    if (part->Texture == nullptr || part->Platform == nullptr)
    {
        if (part->Texture != nullptr) bFree(part->Texture);
        if (part->Platform != nullptr) bFree(part->Platform);
        part->Texture = nullptr;
        part->Platform = nullptr;
        FreeBuffer(part);
        return false;
    }
    part->Texture->Init(textureName, buffer, width, height, TEXTURE_FORMAT_32BIT, nullptr, 0, 0, 0);
    // The format is set after the zeroing, which would otherwise wipe it.
    std::memset(part->Platform, 0, sizeof(ePlatformTexture));
    part->Platform->Format = RENDER_FMT_A8R8G8B8;
    // eCreatePlatformTexture is handed only the TextureInfo, so the platform record and its format
    // are attached beforehand.
    eSetPlatformRecord(part->Texture, part->Platform);
    eCreatePlatformTexture(part->Texture);
    return true;
}

// The device texture goes first, while its TextureInfo still exists, and the buffer that the
// TextureInfo was initialised with goes last. An empty part passes through without effect.
static void ReleasePart(ScreenCapturePart *part)
{
    if (part->Texture != nullptr)
    {
        eReleasePlatformTexture(part->Texture);
        bFree(part->Texture);
    }
    if (part->Platform != nullptr) bFree(part->Platform);
    part->Texture = nullptr;
    part->Platform = nullptr;
    FreeBuffer(part);
}

// Stores the capture size on every call, but makes only the parts that have no buffer yet, so
// repeated calls keep existing buffers. If the thumbnail fails after the full part was made, the
// result is 0 and the full part remains.
int ScreenCapture::CreateBuffers(int width, int height, int flags)
{
    sCapture.Width = width;
    sCapture.Height = height;
    if ((flags & SCREEN_CAPTURE_FULL) != 0 && sCapture.Full.Buffer == nullptr &&
        !MakePart(&sCapture.Full, SCREEN_CAPTURE_SIZE, SCREEN_CAPTURE_SIZE, SCREEN_CAPTURE_BUFFER_BYTES,
                  "ScreenCapMem", "ScreenCap"))
        return 0;
    if ((flags & SCREEN_CAPTURE_THUMB) != 0 && sCapture.Thumb.Buffer == nullptr &&
        !MakePart(&sCapture.Thumb, SCREEN_CAPTURE_THUMB_WIDTH, SCREEN_CAPTURE_THUMB_HEIGHT,
                  GetBufferSize(SCREEN_CAPTURE_THUMB), "ScreenCapThumbMem", "ScreenCapThumb"))
        return 0;
    return 1;
}

int ScreenCapture::Create(int width, int height, int flags, const char *name)
{
    if (CreateBuffers(width, height, flags) == 0) return 0;
    if ((flags & SCREEN_CAPTURE_FULL) != 0)
    {
        // The hash is kept in the part as well as in the texture, because Release unregisters by
        // the part's copy.
        sCapture.Full.NameHash = bStringHash(name);
        sCapture.Full.Texture->NameHash = sCapture.Full.NameHash;
        eRegisterRuntimeTexture(sCapture.Full.NameHash, sCapture.Full.Texture);
    }
    if ((flags & SCREEN_CAPTURE_THUMB) != 0)
    {
        char thumb[96];
        std::snprintf(thumb, sizeof(thumb), "thumb%s", name);
        sCapture.Thumb.NameHash = bStringHash(thumb);
        sCapture.Thumb.Texture->NameHash = sCapture.Thumb.NameHash;
        eRegisterRuntimeTexture(sCapture.Thumb.NameHash, sCapture.Thumb.Texture);
    }
    return 1;
}

TextureInfo *ScreenCapture::GetTexture(int flags)
{
    if ((flags & SCREEN_CAPTURE_FULL) != 0) return sCapture.Full.Texture;
    if ((flags & SCREEN_CAPTURE_THUMB) != 0) return sCapture.Thumb.Texture;
    return nullptr;
}

void ScreenCapture::Release(int flags)
{
    if ((flags & SCREEN_CAPTURE_FULL) != 0 && sCapture.Full.NameHash != 0)
        eUnregisterRuntimeTexture(sCapture.Full.NameHash);
    else if ((flags & SCREEN_CAPTURE_THUMB) != 0 && sCapture.Thumb.NameHash != 0)
        eUnregisterRuntimeTexture(sCapture.Thumb.NameHash);
    // This must follow the unregistering, since it frees the TextureInfo and zeroes the name hash
    // used above.
    ReleaseBuffers(flags);
}

void ScreenCapture::ReleaseBuffers(int flags)
{
    if ((flags & SCREEN_CAPTURE_FULL) != 0)
    {
        ReleasePart(&sCapture.Full);
        sCapture.Full.NameHash = 0;
    }
    if ((flags & SCREEN_CAPTURE_THUMB) != 0)
    {
        ReleasePart(&sCapture.Thumb);
        sCapture.Thumb.NameHash = 0;
    }
}

void ScreenCapture::Clear()
{
    // Only the memory buffer is zeroed; the device texture keeps its old pixels until
    // CopyBufferToTexture runs again.
    if (sCapture.Full.Buffer != nullptr) std::memset(sCapture.Full.Buffer, 0, SCREEN_CAPTURE_BUFFER_BYTES);
    sCapture.Ready = 0;
}

// Dropping the ready flag together with the new request keeps an earlier picture from being taken
// for the answer to this one.
void ScreenCapture::SetRequested()
{
    sCapture.Requested = 1;
    sCapture.Ready = 0;
}

bool ScreenCapture::IsRequested() { return sCapture.Requested != 0; }
bool ScreenCapture::IsReady() { return sCapture.Ready != 0; }

void ScreenCapture::SetDone()
{
    sCapture.Requested = 0;
    sCapture.Ready = 1;
}

// True also ends a pending request, as SetDone does; false clears the ready flag alone and leaves
// the request waiting.
void ScreenCapture::SetReady(bool ready)
{
    if (ready)
        SetDone();
    else
        sCapture.Ready = 0;
}

void ScreenCapture::CopyBufferToTexture()
{
    if (sCapture.Full.Texture == nullptr || sCapture.Full.Buffer == nullptr) return;
    int32_t pitch = 0;
    uint8_t *bits = (uint8_t *)eLockTexture(sCapture.Full.Platform, &pitch);
    if (bits == nullptr) return;
    // A row is 512 * 4 = 2048 bytes, but the locked texture may have a larger pitch, so the rows
    // are copied one by one rather than as one block.
    const int row = SCREEN_CAPTURE_SIZE * 4;
    for (int y = 0; y < SCREEN_CAPTURE_SIZE; y++)
        std::memcpy(bits + (size_t)y * (size_t)pitch, (const uint8_t *)sCapture.Full.Buffer + (size_t)y * row, row);
    eUnlockTexture(sCapture.Full.Platform);
}

// Gives the size of one part, not a sum: flags 3 returns the full size. That is 512 * 512 * 4 =
// 1048576 bytes, and the thumbnail takes 64 * 48 * 4 = 12288.
int ScreenCapture::GetBufferSize(int flags)
{
    if ((flags & SCREEN_CAPTURE_FULL) != 0) return SCREEN_CAPTURE_BUFFER_BYTES;
    if ((flags & SCREEN_CAPTURE_THUMB) != 0) return SCREEN_CAPTURE_THUMB_WIDTH * SCREEN_CAPTURE_THUMB_HEIGHT * 4;
    return 0;
}

const void *ScreenCapture::GetBuffer() { return sCapture.Full.Buffer; }

bool ScreenCapture::Grab()
{
    RenderDevice *device = eGetRenderDevice();
    if (device == nullptr || sCapture.Full.Buffer == nullptr)
    {
        SysPrintAlert("screen capture: no device or no capture buffer; the picture is left as it was\n");
        return false;
    }
    RenderSurface *back = nullptr;
    if (RENDER_FAILED(device->GetBackBuffer(0, 0, RENDER_BACKBUFFER_TYPE_MONO, &back)))
    {
        SysPrintAlert("screen capture: the back buffer cannot be read; the picture is left as it was\n");
        return false;
    }
    // The rectangle follows the actual back buffer size, so the same capture size covers the same
    // share of the screen at each resolution.
    const ScreenCaptureRect r = eGetScreenCaptureRect(sCapture.Width, sCapture.Height, (int)back->Width, (int)back->Height);
    const RenderRect source = {r.Left, r.Top, r.Right, r.Bottom};
    RenderSurface *surface = nullptr;
    // Each step runs only if the one before it succeeded, so the surface is never used unless it
    // was created. StretchRect does the scaling from the source rectangle to 512 x 512.
    bool ok = RENDER_SUCCEEDED(
        device->CreateRenderTarget(SCREEN_CAPTURE_SIZE, SCREEN_CAPTURE_SIZE, RENDER_FMT_A8R8G8B8, 0, 0, true, &surface));
    ok = ok && RENDER_SUCCEEDED(device->StretchRect(back, &source, surface, nullptr, RENDER_STRETCH_NONE));
    RenderLockedRect locked = {};
    ok = ok && RENDER_SUCCEEDED(surface->LockRect(&locked, nullptr, RENDER_LOCK_READONLY));
    if (ok)
    {
        const int row = SCREEN_CAPTURE_SIZE * 4;
        for (int y = 0; y < SCREEN_CAPTURE_SIZE; y++)
            std::memcpy((uint8_t *)sCapture.Full.Buffer + (size_t)y * row,
                        (const uint8_t *)locked.pBits + (size_t)y * (size_t)locked.Pitch, row);
        CopyBufferToTexture();
        // The result of the file write is ignored: the grab counts as good once the buffer is
        // filled. The writer sets alpha to 255 in its own copy, so the buffer keeps the alpha it
        // was given.
        eWriteScreenshotTga((const uint8_t *)sCapture.Full.Buffer, row, SCREEN_CAPTURE_SIZE, SCREEN_CAPTURE_SIZE,
                            "mag.tga");
        surface->UnlockRect();
    }
    else
        SysPrintAlert("screen capture: the copy of the back buffer failed; the picture is left as it was\n");
    // Both surfaces are released on success and failure alike; the target may be null if its
    // creation failed.
    if (surface != nullptr) surface->Release();
    back->Release();
    return ok;
}

void ScreenCapture::ServiceRequest()
{
    if (!IsRequested()) return;
    // The result is dropped, so the ready flag means that the request is over, not that the
    // picture is new. After a failed grab the buffer still holds its earlier content.
    Grab();
    // A failed copy still ends the request: the front end must not wait for ever.
    SetDone();
}
