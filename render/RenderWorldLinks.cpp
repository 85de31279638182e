#include "render/RenderWorldLinks.h"

#include "render/passes/WorldPass.h"
#include "world/WorldLinks.h"

// STAND-IN: eModel::Init binding a model instance to its loaded solid replaces
// this: no solids are drawn, so the handle is the name hash itself.
static uint32_t LinkInitModel(uint32_t nameHash)
{
    return nameHash;
}

static void LinkUnInitModel(uint32_t) {}

void InstallRenderWorldLinks()
{
    gWorldRenderLinks.InitModel = LinkInitModel;
    gWorldRenderLinks.UnInitModel = LinkUnInitModel;
    InstallRenderSceneryLinks();
}
