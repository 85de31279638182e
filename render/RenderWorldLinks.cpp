#include "render/RenderWorldLinks.h"

#include "base/bList.h"
#include "base/bRef32.h"
#include "render/lighting/eLightContext.h"
#include "render/packs/Solids.h"
#include "render/particles/LightFlares.h"
#include "render/particles/Particles.h"
#include "render/passes/MeshRender.h"
#include "render/passes/WorldPass.h"
#include "render/views/eView.h"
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

// A scenery model wants lighting of its own surroundings when its solid carries the flag 0x40.
static bool LinkIsModelLit(uint32_t model)
{
    const eModel *m = (const eModel *)bRef32Decode(model);
    return m != nullptr && m->GetSolidFlag40();
}

// A scenery model's solid queued in the view: nothing while the model waits for its solid or the
// solid for its meshes. The scenery's "wholly inside" bit is the queue's no-cull bit. A model asked
// for local light gets a light context filled for its matrix; any other is lit by the view.
static void LinkRenderModel(int view, uint32_t model, const bMatrix4 *matrix, uint32_t flags, bool localLight)
{
    const eModel *m = (const eModel *)bRef32Decode(model);
    if (m == nullptr || m->Solid == nullptr)
        return;
    eModelDraw draw;
    if (!eGetSolidDraw(m->Solid, &draw))
        return;
    eView *v = eGetView(view);
    eLightContext *context = localLight ? eBuildModelLightContext(v, matrix) : nullptr;
    eRenderSolid(v, draw, matrix, context, flags & ~(uint32_t)DRAW_EXTRA_NO_CULL, flags & DRAW_EXTRA_NO_CULL);
}

// The track streamer loads a section's chunks between context 0 and 1.
static void LinkSetTextureLoadContext(int context)
{
    eSetSectionLoading(context == 0);
}

// A light point of a scenery model glows as a frame flare of the view: a directional point (a
// lamp that shines one way) as a kind-0 flare whose glow follows how directly it faces the camera,
// any other as a two-sided kind-1 flare.
static void LinkAddLightFlare(int view, const bVector3 *position, const bVector3 *direction, bool directional)
{
    eLightFlare *flare = eAllocFrameLightFlare(directional ? 0 : 1, view == 2 ? 2 : 1);
    if (flare == nullptr)
        return;
    flare->PositionX = position->x;
    flare->PositionY = position->y;
    flare->PositionZ = position->z;
    flare->DirectionX = direction->x;
    flare->DirectionY = direction->y;
    flare->DirectionZ = direction->z;
    flare->Type = 0;
    flare->Flags = (uint8_t)(flare->Flags | (directional ? LIGHT_FLARE_POWER : LIGHT_FLARE_TWO_SIDED));
}

// The world's emitter lists: the clones of a group key's world emitters in a list of their own
// (made when an effect is placed, never per frame), null when the key has none.
static void *LinkCloneEmitters(uint32_t groupKey)
{
    if (AcidCountGroupEmitters(groupKey) == 0)
        return nullptr;
    bPList *list = new bPList;
    bMatrix4 identity;
    bIdentity(&identity);
    AcidCloneEmitters(groupKey, identity, list);
    return list;
}

static void LinkDeleteEmitterList(void *list)
{
    AcidDeleteEmitterList((bPList *)list);
    delete (bPList *)list;
}

static int LinkCountEmitters(const void *list)
{
    int n = 0;
    const bPList *l = (const bPList *)list;
    for (bPNode *c = l->GetHead(); c != (const bPNode *)&l->HeadNode; c = c->GetNext())
        n++;
    return n;
}

void InstallRenderWorldLinks()
{
    gWorldRenderLinks.CloneEmitters = LinkCloneEmitters;
    gWorldRenderLinks.DeleteEmitterList = LinkDeleteEmitterList;
    gWorldRenderLinks.CountEmitters = LinkCountEmitters;
    gWorldRenderLinks.AddLightFlare = LinkAddLightFlare;
    gWorldRenderLinks.InitModel = LinkInitModel;
    gWorldRenderLinks.UnInitModel = LinkUnInitModel;
    gWorldRenderLinks.RenderModel = LinkRenderModel;
    gWorldRenderLinks.IsModelLit = LinkIsModelLit;
    gWorldStreamerLinks.SetTextureLoadContext = LinkSetTextureLoadContext;
    InstallRenderSceneryLinks();
}
