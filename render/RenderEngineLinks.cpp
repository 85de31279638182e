/*
 * Holds the two global tables of functions through which the renderer calls upward, both started
 * from constant tables of do-nothing entries, so a call needs no null test before an owner
 * installs its function or after a reset.
 */
#include "render/RenderEngineLinks.h"

static void NoMessage(uint32_t, const char *) {}
static void Nothing() {}
// False leaves *value unwritten and tells the caller that no recorded value exists.
static bool NoReplay(uint32_t *) { return false; }
static void NoRecord(uint32_t) {}
static void NoRefresh(TexturePack *, bool) {}
static void NoCache(uint32_t) {}

static const RenderEngineLinks kNeutralRenderEngineLinks = {
    .SendFrontEndMessage = NoMessage,
    .OpenSystemMouse = Nothing,
    .StartAnimGraphics = Nothing,
    .ReplayStartupValue = NoReplay,
    .RecordStartupValue = NoRecord,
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
