#pragma once
// The world models' pass of the player view: every enabled model of the world-model list, drawn
// at its node's transform (times its attached actor transform, for the crowd) or at its own
// matrix; the road-reflection pass draws each model's reflection model upside down.
struct eView;
struct WorldModel;

const int WORLD_MODEL_REFLECTION_PASS = 0x800;

// Draws one model: false when nothing was queued.
bool RenderWorldModel(WorldModel *model, eView *view, int flags);
// The pass over the list, in list order.
void RenderWorldModels(eView *view, int flags);
// The actors of the scripted scene the view's player watches (player views only).
void RenderPlayerScene(eView *view, int flags);
// Installs the pass in the frame render's links.
void InstallWorldModelRenderLinks();
