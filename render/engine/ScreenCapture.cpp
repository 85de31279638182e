// STAND-IN: see the header.
#include "render/engine/ScreenCapture.h"

static bool sReady = false;
static unsigned char sBuffer[16];

bool ScreenCapture::IsReady()
{
    return sReady;
}

int ScreenCapture::GetBufferSize(int flags)
{
    return (flags & 1) != 0 ? 0x100000 : 0;
}

const void *ScreenCapture::GetBuffer()
{
    return sBuffer;
}

void ScreenCapture::SetReady(bool ready)
{
    sReady = ready;
}
