/*
 * Gives the frame-input callback a do-nothing default, so the frame calls it without a null test.
 */
#include "render/passes/RenderFrameLinks.h"

static void Nothing() {}

static const RenderFrameLinks kNeutralRenderFrameLinks = {
    .ServiceFrameInput = Nothing,
};

RenderFrameLinks gRenderFrameLinks = kNeutralRenderFrameLinks;

void ResetRenderFrameLinks()
{
    gRenderFrameLinks = kNeutralRenderFrameLinks;
}
