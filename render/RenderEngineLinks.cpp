#include "render/RenderEngineLinks.h"

static void NoMessage(uint32_t, const char *) {}
static void Nothing() {}
static void NoRefresh(TexturePack *, bool) {}
static void NoCache(uint32_t) {}

static const RenderEngineLinks kNeutralRenderEngineLinks = {
    .SendFrontEndMessage = NoMessage,
    .OpenSystemMouse = Nothing,
    .StartAnimGraphics = Nothing,
};

static const TexturePackLinks kNeutralTexturePackLinks = {
    .RefreshFrontEndTextures = NoRefresh,
    .ClearSkinCompositorCache = NoCache,
};

RenderEngineLinks gRenderEngineLinks = kNeutralRenderEngineLinks;
TexturePackLinks gTexturePackLinks = kNeutralTexturePackLinks;

void ResetRenderEngineLinks()
{
    gRenderEngineLinks = kNeutralRenderEngineLinks;
}

void ResetTexturePackLinks()
{
    gTexturePackLinks = kNeutralTexturePackLinks;
}
