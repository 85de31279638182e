#include "render/RenderWorldLinks.h"

#include "base/bRef32.h"
#include "render/packs/Solids.h"
#include "render/passes/WorldPass.h"
#include "world/WorldLinks.h"

// A scenery model is an eModel of the model pool, handed to the world as its
// 32-bit reference (the scenery records keep it in a 32-bit field).
static uint32_t LinkInitModel(uint32_t nameHash)
{
    eModel *model = eNewModel();
    if (model == nullptr)
        return 0;
    model->Init(nameHash);
    return bRef32Encode(model);
}

static void LinkUnInitModel(uint32_t model)
{
    eFreeModel((eModel *)bRef32Decode(model));
}

// The track streamer loads a section's chunks between context 0 and 1.
static void LinkSetTextureLoadContext(int context)
{
    eSetSectionLoading(context == 0);
}

void InstallRenderWorldLinks()
{
    gWorldRenderLinks.InitModel = LinkInitModel;
    gWorldRenderLinks.UnInitModel = LinkUnInitModel;
    gWorldStreamerLinks.SetTextureLoadContext = LinkSetTextureLoadContext;
    InstallRenderSceneryLinks();
}
