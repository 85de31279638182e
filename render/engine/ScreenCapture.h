#pragma once
// The screen capture: the front end asks for a copy of the frame (a magazine
// cover, a showcase shot, a saved car's thumbnail), the frame render grabs a
// rectangle of the back buffer into a 512 x 512 texture at the end of the next
// frame, and the front end finds the picture by name hash as a run-time
// texture. One record holds the full picture and the thumbnail, a request flag
// and a ready flag; flags select the part: 1 the full picture, 2 the thumbnail.
#include <cstdint>

struct TextureInfo;
struct ePlatformTexture;

enum
{
    SCREEN_CAPTURE_FULL = 1,
    SCREEN_CAPTURE_THUMB = 2,
    SCREEN_CAPTURE_SIZE = 512,
    SCREEN_CAPTURE_BUFFER_BYTES = 0x100000,
    SCREEN_CAPTURE_THUMB_WIDTH = 64,
    SCREEN_CAPTURE_THUMB_HEIGHT = 48,
};

// Where a capture buffer came from, so that it goes back there whatever the
// game flow is when it is released.
enum ScreenCaptureAllocator : uint8_t
{
    SCREEN_CAPTURE_NO_BUFFER = 0,
    SCREEN_CAPTURE_FROM_POOL = 1,
    SCREEN_CAPTURE_FROM_STREAMER = 2,
};

// One part of the capture: its buffer, texture and platform record.
struct ScreenCapturePart
{
    void *Buffer;
    TextureInfo *Texture;
    ePlatformTexture *Platform;
    uint32_t NameHash;
    ScreenCaptureAllocator From;
};

// The source rectangle of a grab on a back buffer of w x h for a capture of
// the given size in 640 x 480 screen units: a = (width x w / 640) / 2 and
// b = (height x h / 480) / 2 in whole units; left w/2 - a - 10, right
// a + w/2 + 3, top h/2 - b - 4, bottom b + h/2 - 6, clamped to the back buffer.
struct ScreenCaptureRect
{
    int32_t Left, Top, Right, Bottom;
};
ScreenCaptureRect eGetScreenCaptureRect(int captureWidth, int captureHeight, int backWidth, int backHeight);

struct ScreenCapture
{
    int32_t Width;                 // the capture size in 640 x 480 screen units
    int32_t Height;
    ScreenCapturePart Full;
    ScreenCapturePart Thumb;
    uint8_t Requested;
    uint8_t Ready;

    // Makes the buffers and textures of the parts in flags and registers each
    // texture as a run-time texture under its name hash (the thumbnail under
    // "thumb" followed by the name); 0 when a buffer cannot be had.
    static int Create(int width, int height, int flags, const char *name);
    // The full texture for flag 1 (also with 3), else the thumbnail for flag 2, else null.
    static TextureInfo *GetTexture(int flags);
    // Unregisters the part's texture and gives its buffer back to where it came from.
    static void Release(int flags);
    // Zeroes the record's picture state and the ready flag; the request stays.
    static void Clear();
    static void SetRequested();
    static bool IsRequested();
    static bool IsReady();
    static void SetDone();
    // Sends the full buffer to the full texture's device texture.
    static void CopyBufferToTexture();
    // The back-buffer side: buffers, the grab, their sizes.
    static int CreateBuffers(int width, int height, int flags);
    // Fills the full capture from the back buffer and writes it to "mag.tga";
    // false (reported, the texture left as it was) when the copy fails.
    static bool Grab();
    static void ReleaseBuffers(int flags);
    static int GetBufferSize(int flags);
    static const void *GetBuffer();
    // Marks the capture taken or not (as the frame render's grab does).
    static void SetReady(bool ready);
    // The end of a rendered frame: a pending request is grabbed once and marked done.
    static void ServiceRequest();
    static ScreenCapture *Get();
};
