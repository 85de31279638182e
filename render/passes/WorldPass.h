#pragma once
// The world pass and the 2D pass. Between BeginScene and EndScene the frame
// draws the 2D pass under the world, the world pass (road reflection, the
// environment-cube faces, the rear-view mirror, the player view, then the
// post-processing) and the 2D pass over the world (the mirror image, the
// letterbox bars and the front end's top layer).
#include <cstdint>

class RenderBaseTexture;
struct eView;

void eRenderWorld();
// A frame whose world would be hidden under the front end: nothing is drawn, and the
// world pass ends as every frame's does (the sky's time of day moves on).
void eSkipWorld();
// The mirror image and the letterbox bars over the world are drawn only while this is set (1
// normally): the showcase clears it while it grabs its photo.
extern uint8_t RenderOverlaysEnabled;
// before: the front end's under-world layer; otherwise the overlays and its top layer.
void eRender2D(bool before);
// One quad over the whole current target with identity matrices, the texture and blending
// (blending off for ONE / ZERO), depth test and writes off, clamped addressing.
void eDrawOverlayQuad(RenderBaseTexture *texture, uint32_t colour, int sourceBlend, int destBlend);
void eRenderLetterbox();
// Draws the track sections a view sees this frame.
void eRenderViewSections(eView *view);

// The renderer's part of the track world's links: view cameras, visibility, model draws.
void InstallRenderSceneryLinks();
