#include "render/passes/RenderFrame.h"

#include "render/engine/eEngine.h"
#include "render/packs/TexturePack.h"
#include "render/passes/RenderFrameLinks.h"

static int sRenderedFrames;

// Nothing is drawn yet; the frame is counted so that callers can see it ran,
// the input layer gets its end-of-frame turn, the animated textures move on
// and the frame memory swaps.
void RenderFrame()
{
    sRenderedFrames++;
    gRenderFrameLinks.ServiceFrameInput();
    eUpdateAnimatedTextures();
    eResetFrameMemory();
}

int eGetRenderedFrameCount() { return sRenderedFrames; }
